/*
 * Creates the side table that keeps each result's read sheet, and one AFTER DELETE trigger for
 * each listed result table that exists, all in one transaction. resultTables pairs each result
 * table with its row-id field, which the trigger reads as old.<field> to find the row to delete.
 */
#include "schooldb/keptsheets.h"

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

namespace keptsheets {

const QList<ResultTable>& resultTables() {
    static const QList<ResultTable> tables{{QStringLiteral("SnvSonuc"), QStringLiteral("REF")},
                                           {QStringLiteral("SBSSonuc"), QStringLiteral("Ref")},
                                           {QStringLiteral("LgsSonuc"), QStringLiteral("Ref")}};
    return tables;
}

QString addKeptSheets(db::Database& database) {
    db::Transaction work(&database);
    if (!work.begun())
        return work.error();
    // UNIQUE (Tablo, SonucRef) allows one side row per result row, and IF NOT EXISTS lets a
    // repeated call pass over what is already there.
    QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (REF INTEGER PRIMARY KEY AUTOINCREMENT, "
                                          "Tablo VARCHAR(20) NOT NULL, SonucRef INTEGER NOT NULL, Resim BLOB, "
                                          "Okuma TEXT, OncekiSatir TEXT, OncekiResim BLOB, OncekiOkuma TEXT, "
                                          "UNIQUE (Tablo, SonucRef))")
                               .arg(TableName)};
    for (const ResultTable& table : resultTables()) {
        // A table absent from this database gets no trigger, since creating one on a missing table
        // would fail the whole call.
        if (!database.tableExists(table.name))
            continue;
        // Example: for SBSSonuc this makes the trigger SBSSonucKagit, which deletes OkunanKagit
        // rows whose Tablo is 'SBSSonuc' and whose SonucRef equals old.Ref.
        statements << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1Kagit AFTER DELETE ON %1 BEGIN "
                                     "DELETE FROM %2 WHERE Tablo = %3 AND SonucRef = old.%4; END")
                          .arg(table.name, TableName, db::quoteString(table.name), table.idField);
    }
    // The first failing statement stops the loop and returns the database's error, without
    // committing.
    for (const QString& sql : statements)
        if (!database.exec(sql))
            return database.lastError();
    if (!work.commit())
        return work.error();
    return {};
}

} // namespace keptsheets
