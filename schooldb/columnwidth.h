#pragma once

#include <QString>

namespace db {
class Database;
}

// Widens the declared width of a text column, every stored row kept as it is.
// SQLite stores text whatever the declared width, so only the table's
// declaration is rewritten, in one transaction. A missing table or column,
// or one already as wide, is left alone. False, with the reason on the error
// output, when the declaration could not be changed: the column then keeps
// its width.
bool widenTextColumn(db::Database& database, const QString& table, const QString& column, int size);

// Exams and their results store a lesson's whole name, as long as the lesson
// list allows (older databases cut it at 20 characters).
void widenLessonColumns(db::Database& database);
