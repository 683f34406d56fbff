#pragma once
// A report dataset over a dataset of the database layer: its current row, its
// rows in the current filter and order, fields by name without regard to
// case. Fields may be exposed under other names (aliases: exposed name ->
// the dataset's field name), e.g. the settings row's "logo" as "Logo".

#include "platform/report/report_dataset.h"

#include <QHash>
#include <QPointer>

namespace db {
class Dataset;
}

namespace report {

class DbDataset : public Dataset {
public:
    explicit DbDataset(db::Dataset* source, const QHash<QString, QString>& aliases = {});

    QStringList fieldNames() const override;
    QVariant value(const QString& field) const override;
    void first() override;
    void next() override;
    bool atEnd() const override;
    int rowCount() const override;
    int position() const override;
    void setPosition(int position) override;

private:
    QString sourceName(const QString& field) const;

    QPointer<db::Dataset> m_source;
    QHash<QString, QString> m_aliases;      // lower-case exposed name -> source name
    QHash<QString, QString> m_exposedNames; // lower-case source name -> exposed name
};

} // namespace report
