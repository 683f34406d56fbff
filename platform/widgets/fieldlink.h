#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/db/datasource.h"
#include "platform/db/field.h"

namespace widgets {

// Ties one control to one field of a data source's dataset. It tells the
// control when the shown value may have changed (other row, new data, field
// written elsewhere) and writes the control's value into the current row,
// putting the row into edit state first.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    db::Dataset* dataset() const;
    // nullptr while unbound, the dataset is closed or has no such field.
    db::Field* field() const;
    // True when a field is bound and the dataset has a current row to show.
    bool hasRow() const;
    // The field's value on the current row; an invalid QVariant without a row.
    QVariant value() const;

    // Puts the current row into edit state (a new row on an empty view) and
    // writes value. On failure returns false with the reason in lastError().
    bool write(const QVariant& value);
    QString lastError() const { return m_lastError; }

signals:
    // The control should show the field's value again.
    void changed();

private:
    void attach();
    void onFieldChanged(int fieldIndex);

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    QString m_lastError;
    bool m_writing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace widgets
