#pragma once

#include <QList>
#include <QString>

namespace db {
class Database;
}

// Beside each stored result the program keeps the sheet it was read from
// (its picture and what was read on it) and the version of the result that
// it replaced, so that a teacher can show what the reader saw and put a
// replaced result back. They live in one side table, one row per result row,
// never in the result tables themselves:
//
//   OkunanKagit(REF, Tablo, SonucRef, Resim, Okuma, OncekiSatir, OncekiResim,
//               OncekiOkuma), one row per (Tablo, SonucRef)
//
// Tablo names the result table, SonucRef its row id; Resim is the sheet's
// picture (JPEG), Okuma what was read on it (JSON); OncekiSatir holds the
// replaced row's values (JSON), OncekiResim and OncekiOkuma its sheet.
// Deleting a result row deletes its kept sheet, whichever window or
// statement deletes it.
namespace keptsheets {

inline const QString TableName = QStringLiteral("OkunanKagit");

// A result table whose rows keep their sheets, and its row-id field.
struct ResultTable {
    QString name;
    QString idField;
};
const QList<ResultTable>& resultTables();

// Creates the side table and the triggers that delete a result's kept sheet
// with it, where they are missing; the reason when they could not be made,
// else empty.
QString addKeptSheets(db::Database& database);

} // namespace keptsheets
