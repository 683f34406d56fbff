/*
 * Gives the student and result tables their unique indexes at start-up. addUniqueKeys skips each
 * key whose table is missing or already has the index, and hands the rest to addKey. For each key,
 * in one transaction, addKey counts the rows that repeat a fully non-NULL key, then copies every
 * row of a group except the highest rowid into a side table that prepareSideTable creates or
 * widens. It then deletes those rows, creates the index and commits. setAsideMessage turns the
 * returned counts into one message.
 */
#include "schooldb/uniquekeys.h"

#include <QSqlQuery>
#include <QStringList>

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"
#include "schooldb/schema.h"

namespace {

const QString SideColumn = QStringLiteral("AyrilmaZamani");

// Logs the failure and returns false, so callers can chain steps with ||.
bool run(db::Database& database, const QString& sql) {
    if (database.exec(sql))
        return true;
    qWarning("unique key upgrade: %s", qPrintable(database.lastError()));
    return false;
}

int count(db::Database& database, const QString& sql) {
    QSqlQuery q(database.connection());
    // -1 when the query fails or returns no row, kept apart from a real count of 0.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << db::quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

// The side table holds every column of the table, however many the upgrades
// have added since it was made, and the time of setting aside.
bool prepareSideTable(db::Database& database, const QString& table, const QString& side, const QStringList& columns) {
    // CREATE TABLE AS SELECT ... WHERE 0 copies the table's column names with no rows and adds the
    // time column. Columns the table gained after the side table was made are added below,
    // compared without regard to case.
    if (!database.tableExists(side) &&
        !run(database, QStringLiteral("CREATE TABLE %1 AS SELECT *, '' AS %2 FROM %3 WHERE 0")
                           .arg(db::quoteIdentifier(side), SideColumn, db::quoteIdentifier(table))))
        return false;
    const QStringList present = database.columns(side);
    for (const QString& column : columns + QStringList{SideColumn})
        if (!present.contains(column, Qt::CaseInsensitive) &&
            !run(database, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                               .arg(db::quoteIdentifier(side), db::quoteIdentifier(column))))
            return false;
    return true;
}

// Merges the rows that share the key and adds the index; the number of rows
// set aside, -1 when the step failed and changed nothing.
int addKey(db::Database& database, const UniqueKey& key) {
    // The name as the database stores it is used in the SQL and in the side table's name.
    const QString table = database.storedTableName(key.table);
    db::Transaction work(&database, db::Transaction::Mode::Immediate);
    if (!work.begun())
        return -1;
    const QStringList fields = key.index.fieldList();
    QStringList present;
    for (const QString& field : fields)
        present << db::quoteIdentifier(field) + QStringLiteral(" IS NOT NULL");
    // Rows with an empty key part may repeat: the index lets them.
    const QString keyed = present.join(QStringLiteral(" AND "));
    const QString t = db::quoteIdentifier(table);
    // Three rows for student 12 in one exam at rowids 4, 9 and 15 keep 15 and select 4 and 9, so
    // setAside is 2. A row with any NULL key part is never selected.
    const QString duplicates =
        QStringLiteral(
            "SELECT rowid FROM %1 WHERE %2 AND rowid NOT IN (SELECT max(rowid) FROM %1 WHERE %2 GROUP BY %3)")
            .arg(t, keyed, quotedList(fields));
    const int setAside = count(database, QStringLiteral("SELECT count(*) FROM (%1)").arg(duplicates));
    if (setAside < 0)
        return -1;
    if (setAside > 0) {
        const QString side = table + QStringLiteral("Cift");
        // The columns are read from the live table, so the side table receives every current
        // column, and the time column gets the local time of the move.
        const QStringList columns = database.columns(table);
        // The copy runs before the delete because both select by the same duplicates subquery, and
        // after the delete those rows are gone.
        if (!prepareSideTable(database, table, side, columns) ||
            !run(database, QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, datetime('now', 'localtime') FROM %4 "
                                          "WHERE rowid IN (%5)")
                               .arg(db::quoteIdentifier(side), quotedList(columns), SideColumn, t, duplicates)) ||
            !run(database, QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(t, duplicates)))
            return -1;
    }
    // The index is created even when nothing was set aside; it is named by the key's stored name.
    if (!run(database, QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                           .arg(db::quoteIdentifier(key.index.storedName(key.table)), t, quotedList(fields))))
        return -1;
    // A commit that fails reports -1 even though rows were counted.
    return work.commit() ? setAside : -1;
}

// Any table not named here is titled as the LGS results.
QString tableTitle(const QString& table) {
    if (table.compare(QLatin1String("Ogrenci"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Öğrenciler (aynı numara)");
    if (table.compare(QLatin1String("SnvSonuc"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("KTT sonuçları");
    if (table.compare(QLatin1String("SBSSonuc"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SBS-TEOG sonuçları");
    return QStringLiteral("LGS sonuçları");
}

} // namespace

QList<SetAsideRows> addUniqueKeys(db::Database& database) {
    QList<SetAsideRows> setAside;
    for (const UniqueKey& key : uniqueKeys()) {
        // Skipping keys whose index exists makes the merge run once per table, and a table that
        // does not exist yet is handled at a later start once it does.
        if (!database.tableExists(key.table) || database.indexExists(key.index.storedName(key.table)))
            continue;
        const int rows = addKey(database, key);
        // Only positive counts are reported; a failed step (-1) and a table without duplicates add
        // nothing. The side table name is formed the same way as in addKey.
        if (rows > 0)
            setAside << SetAsideRows{key.table, database.storedTableName(key.table) + QStringLiteral("Cift"), rows};
    }
    return setAside;
}

QString setAsideMessage(const QList<SetAsideRows>& setAside) {
    if (setAside.isEmpty())
        return {};
    // The sum of all tables goes into the heading, followed by one line per table: SnvSonuc 2 and
    // Ogrenci 1 give a total of 3 and two lines.
    int total = 0;
    QStringList lines;
    for (const SetAsideRows& s : setAside) {
        total += s.rows;
        lines << QStringLiteral("%1: %2 kayıt (%3 tablosuna)").arg(tableTitle(s.table)).arg(s.rows).arg(s.sideTable);
    }
    return QStringLiteral("Veritabanında aynı öğrencinin aynı sınavdan birden çok sonucu, ya da aynı numaralı "
                          "birden çok öğrenci vardı. Her birinin en son kaydı tutuldu; diğer %1 kayıt silinmedi, "
                          "ayrı tablolara taşındı:")
               .arg(total) +
           QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
