#pragma once

#include <QString>

class QSqlError;

namespace db {

// What went wrong with a statement, as far as a window needs to tell: a
// database that another program holds can be waited for; a full disk or a
// read-only file needs the teacher; the rest is a fault of the file or of
// the statement.
enum class ErrorKind {
    None,
    Busy,      // another program holds the database: try again shortly
    Full,      // the disk (or the database's size limit) is full
    ReadOnly,  // the file or its folder cannot be written
    Disk,      // reading or writing the file failed
    Corrupt,   // the file is damaged or no database
    Duplicate, // a unique key already holds the value
    Changed,   // another program changed the row since it was read
    Other,
};

// The kind of a failed statement's error, from SQLite's result code.
ErrorKind errorKind(const QSqlError& error);

// A Turkish sentence for a failed statement's error that says what to do.
// The engine's own English text never reaches the teacher: it goes to the
// program's log.
QString errorMessage(const QSqlError& error);
// The sentence for a kind; `code` names an error the program has no words for.
QString errorMessage(ErrorKind kind, int code = 0);

// Whether waiting may help: the database is held by another program.
inline bool isBusy(ErrorKind kind) { return kind == ErrorKind::Busy; }

} // namespace db
