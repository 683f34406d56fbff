#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Plain text helpers for the SQL the application writes.

// "name" quoted as an SQL identifier.
QString quoteIdentifier(const QString& name);
// 'value' with inner single quotes doubled.
QString quoteString(const QString& value);

// Splits a script into statements on ';' outside quotes and comments;
// empty statements are dropped, each statement is trimmed.
QStringList splitStatements(const QString& script);

// One column change of an "Alter Table" statement.
struct ColumnChange {
    enum Kind { Add, Drop } kind = Add;
    bool conditional = false; // IF NOT EXISTS / IF EXISTS
    QString column;
    QString type; // declared type of an added column
};

struct AlterTable {
    QString table;
    QList<ColumnChange> changes;
};

// Parses "Alter Table X Add [Column] [IF NOT EXISTS] c type, Drop [Column] [IF EXISTS] c, ...".
// Returns false when the statement is not an Alter Table of that form.
bool parseAlterTable(const QString& statement, AlterTable* out);

// Gives every aggregate column of a select without an alias the name the
// reports read: "Average Of X", "Sum Of X", "Minimum Of X", "Maximum Of X",
// "Count Of X". Other statements come back unchanged.
QString nameAggregateColumns(const QString& select);

// The first table named after the first top-level FROM; "" when none.
QString firstFromTable(const QString& select);

// Puts "table." before every unqualified use of the column outside quotes, so
// a name that several joined tables hold resolves to the given table.
QString qualifyColumn(const QString& sql, const QString& column, const QString& table);

// True when the statement starts with SELECT (or WITH / VALUES / PRAGMA).
bool returnsRows(const QString& statement);

} // namespace db
