/*
 * Maps between the application's column declarations and SQLite's declared column types, and finds
 * definitions by name. sqlColumnType writes the type text for a FieldDef. fieldDefFromSqlType
 * reads a declared type back by substring tests, so each of the eight types that sqlColumnType
 * writes reads back as the same type.
 */
#include "platform/db/fielddef.h"

#include <QRegularExpression>

namespace db {

// Fields with no width of their own: a string of size 0 gives 20 (the default size), and a date
// gives 10.
int FieldDef::effectiveWidth() const {
    if (displayWidth > 0)
        return displayWidth;
    return type == FieldType::String ? effectiveSize() : 10;
}

QStringList IndexDef::fieldList() const {
    QStringList out;
    // Pieces that are empty are dropped before trimming, so "Name;Surname;" gives two names.
    for (const QString& f : fields.split(';', Qt::SkipEmptyParts))
        out << f.trimmed();
    return out;
}

QString sqlColumnType(const FieldDef& def) {
    switch (def.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(def.effectiveSize());
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("FLOAT");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    }
    // Reached only for a value outside the enumeration, which yields an empty type text.
    return QString();
}

FieldDef fieldDefFromSqlType(const QString& name, const QString& declaredType) {
    FieldDef def;
    def.name = name;
    const QString t = declaredType.trimmed().toUpper();
    static const QRegularExpression sizeRe(QStringLiteral("\\(\\s*(\\d+)"));
    // The size comes from the first number in parentheses: "VARCHAR(40)" gives 40. A bare "TEXT"
    // gets 255, while a bare "CHAR" or an empty type keeps size 0, which means 20.
    if (t.contains("CHAR") || t.contains("TEXT") || t.contains("CLOB") || t.isEmpty()) {
        def.type = FieldType::String;
        const auto m = sizeRe.match(t);
        if (m.hasMatch())
            def.size = m.captured(1).toInt();
        else if (!t.isEmpty() && !t.contains("CHAR"))
            def.size = 255;
    } else if (t.contains("AUTOINC")) {
        def.type = FieldType::AutoInc;
    } else if (t.contains("SMALLINT") || t.contains("WORD")) {
        def.type = FieldType::SmallInt;
    } else if (t.contains("INT")) {
        def.type = FieldType::Integer;
    } else if (t.contains("FLOA") || t.contains("REAL") || t.contains("DOUB") || t.contains("NUMERIC") ||
               t.contains("DECIMAL") || t.contains("BCD") || t.contains("MONEY")) {
        def.type = FieldType::Float;
    } else if (t.contains("DATE")) {
        def.type = FieldType::Date;
    } else if (t.contains("BLOB") || t.contains("GRAPHIC") || t.contains("BINARY")) {
        def.type = FieldType::Blob;
    } else if (t.contains("BOOL")) {
        def.type = FieldType::Boolean;
    } else {
        // An unrecognised type, for example "TIMESTAMP", falls back to a string.
        def.type = FieldType::String;
    }
    return def;
}

// When names repeat, the first match wins.
int indexOfField(const QList<FieldDef>& defs, const QString& name) {
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace db
