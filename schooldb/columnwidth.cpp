/*
 * Widens a text column's declared width by rewriting the table's CREATE statement in
 * sqlite_master, so the table is never rebuilt. widenTextColumn first checks the column against
 * the database's field definitions and returns early when there is nothing to change. Otherwise,
 * inside one immediate transaction, it reads the table's SQL and swaps the number in the column's
 * declaration. It then writes the SQL back with writable_schema on, raises schema_version by one
 * and commits. widenLessonColumns runs this on the Ders column of the two exam tables and ignores
 * the result.
 */
#include "schooldb/columnwidth.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "schooldb/schema.h"

namespace {

// Every failure path returns through this, so callers get false and the table name and reason
// appear on the warning output.
bool fail(const QString& table, const QString& why) {
    qWarning("widening a column of %s: %s", qPrintable(table), qPrintable(why));
    return false;
}

} // namespace

bool widenTextColumn(db::Database& database, const QString& table, const QString& column, int size) {
    // An empty stored name means the table is not there, which counts as success, so an upgrade
    // may call this on any database.
    const QString stored = database.storedTableName(table);
    if (stored.isEmpty())
        return true;
    const QList<db::FieldDef> defs = database.columnDefs(stored);
    const int at = db::indexOfField(defs, column);
    // Example: a string Ders column declared 20 wide with size 50 goes on; one already 50 or
    // wider, a non-string field or a missing one returns true untouched.
    if (at < 0 || defs[at].type != db::FieldType::String || defs[at].size >= size)
        return true;

    // Immediate mode takes the write lock before the schema text is read, so no other writer can
    // change it between this read and the rewrite below.
    db::Transaction work(&database, db::Transaction::Mode::Immediate);
    if (!work.begun())
        return fail(stored, work.error());
    QSqlQuery q(database.connection());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(stored);
    if (!q.exec() || !q.next())
        return fail(stored, q.lastError().text());
    QString sql = q.value(0).toString();
    // The column's declaration, its name quoted or not: "Ders" VARCHAR(20).
    const QRegularExpression declaration(QStringLiteral("([(,]\\s*[\"`\\[]?%1[\"`\\]]?\\s+\\w*CHAR\\s*\\(\\s*)\\d+")
                                             .arg(QRegularExpression::escape(defs[at].name)),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = declaration.match(sql);
    if (!m.hasMatch())
        return fail(stored, QStringLiteral("no declaration of %1").arg(column));
    // Only the digits are replaced, because capture 1 keeps everything up to the opening
    // parenthesis: "Ders" VARCHAR(20) with size 50 becomes "Ders" VARCHAR(50).
    sql.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QString::number(size));
    if (!q.exec(QStringLiteral("PRAGMA schema_version")) || !q.next())
        return fail(stored, q.lastError().text());
    const qint64 version = q.value(0).toLongLong();
    // SQLite's own way to change a declaration that leaves the stored rows
    // as they are: the schema text is rewritten and its version moved on,
    // so every connection reads it afresh.
    // sqlite_master takes the update only while the schema is writable.
    QSqlQuery update(database.connection());
    bool rewritten = q.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    if (rewritten) {
        update.prepare(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"));
        update.addBindValue(sql);
        update.addBindValue(stored);
        rewritten = update.exec();
    }
    // Runs whether or not the update succeeded, so the schema is not left writable before an early
    // return.
    q.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    if (!rewritten || !q.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1)))
        return fail(stored, update.lastError().text());
    if (!work.commit())
        return fail(stored, work.error());
    return true;
}

void widenLessonColumns(db::Database& database) {
    for (const char* table : {"SnvTanim", "SnvSonuc"})
        widenTextColumn(database, QString::fromLatin1(table), QStringLiteral("Ders"), LessonNameLength);
}
