#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/report/db_dataset.h"

// A report dataset that shows templates a fixed list of a table's fields,
// some under another name, and nothing else. The names belong to the stored
// designs' format: a design reads these names and no others. A listed field
// that the table lacks is not shown.
class ExposedDataset : public report::Dataset {
public:
    // fields: exposed name and the table's field name (empty: the same name).
    ExposedDataset(db::Dataset* source, const QList<QPair<QString, QString>>& fields);

    QStringList fieldNames() const override;
    QVariant value(const QString& field) const override;
    void first() override { m_rows.first(); }
    void next() override { m_rows.next(); }
    bool atEnd() const override { return m_rows.atEnd(); }
    int rowCount() const override { return m_rows.rowCount(); }
    int position() const override { return m_rows.position(); }
    void setPosition(int position) override { m_rows.setPosition(position); }

private:
    // The table's field name of an exposed name, or empty.
    QString sourceName(const QString& exposed) const;

    report::DbDataset m_rows;
    QList<QPair<QString, QString>> m_fields;
};
