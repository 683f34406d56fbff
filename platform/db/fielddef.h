#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

enum class FieldType { String, SmallInt, Integer, Float, Date, AutoInc, Blob, Boolean };

// One column as the application declares it: storage type and size, and how
// grids show it (heading, width in characters, hidden).
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;         // characters, string fields only; 0 = default (20)
    QString label;        // column heading; empty = the field name
    int displayWidth = 0; // characters; 0 = size for strings, 10 otherwise
    bool hidden = false;
    QString displayFormat; // e.g. "0.000" for scores; empty = plain text

    static constexpr int DefaultStringSize = 20;
    int effectiveSize() const { return size > 0 ? size : DefaultStringSize; }
    QString effectiveLabel() const { return label.isEmpty() ? name : label; }
    int effectiveWidth() const;
};

// A named ordering of a table; fields separated by ';'. An index whose only
// field is "RecordID" orders by the row id.
struct IndexDef {
    QString name;
    QString fields;
    bool unique = false;

    QStringList fieldList() const;
    // The index's name in the database file: the table's name, "_", its name.
    QString storedName(const QString& table) const { return table + QLatin1Char('_') + name; }
};

// SQLite column type for a field type, e.g. "VARCHAR(30)", "INTEGER PRIMARY KEY AUTOINCREMENT".
QString sqlColumnType(const FieldDef& def);
// Field type and size for a declared SQL type such as "varchar(40)", "Float", "smallint".
FieldDef fieldDefFromSqlType(const QString& name, const QString& declaredType);

// Index of the definition named `name` (case-insensitive), -1 when missing.
int indexOfField(const QList<FieldDef>& defs, const QString& name);

} // namespace db
