#pragma once

#include <QList>
#include <QString>

namespace db {
class Database;
}

// Older databases let two programs on one folder store the same student's
// result twice, and two students share a number. At start-up every table of
// uniqueKeys() that lacks its unique index gets it; the rows that share a key
// are merged first: the latest (the highest row id: the one added last) is
// kept, the others move to a side table of the same columns named after the
// table with "Cift" ("SnvSonucCift"), with the time they were set aside in
// `AyrilmaZamani`. Nothing is deleted outright.

struct SetAsideRows {
    QString table;     // "SnvSonuc"
    QString sideTable; // "SnvSonucCift"
    int rows = 0;
    bool operator==(const SetAsideRows&) const = default;
};

// Adds every missing unique key of the tables that exist, each table in one
// transaction: a table whose step fails (the database busy, the disk full)
// keeps its rows as they were and tries again at the next start. Returns
// the tables that had rows set aside.
QList<SetAsideRows> addUniqueKeys(db::Database& database);

// The one message that tells the teacher what was set aside, or "" when
// nothing was.
QString setAsideMessage(const QList<SetAsideRows>& setAside);
