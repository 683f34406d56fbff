#pragma once

#include <QSqlDatabase>
#include <QVariant>

namespace db {

// Compares two stored values the way SQLite orders them with its plain
// collation: empty first, then numbers by value, then texts, then bytes.
// Negative, zero or positive.
int compareValues(const QVariant& a, const QVariant& b);

// The collation that orders names by Turkish rules, for ORDER BY clauses:
// "Order By Ad COLLATE TURKCE".
inline constexpr const char* TurkishCollation = "TURKCE";
// The SQL function that folds a text for matching without regard to case by
// Turkish rules: "TRFOLD(Ad) Like 'ali%'".
inline constexpr const char* FoldFunction = "TRFOLD";

// Adds the Turkish collation and the fold function to an open connection.
// False when the connection is no SQLite connection.
bool addTurkishRules(const QSqlDatabase& connection);

} // namespace db
