#pragma once

#include <QString>

#include "platform/db/sqlerror.h"

namespace db {

class Database;

// One transaction of a database, begun when the guard is made and rolled back
// when the guard goes unless commit() succeeded first; every early return of
// a failing step therefore undoes what the step had written. Guards nest as
// the database's transactions do.
class Transaction {
public:
    // Deferred takes the write lock at the first write; Immediate at once, so
    // a read-then-write sees no other program's write in between.
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Database* database, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not be begun; error() says why.
    bool begun() const { return m_begun; }
    // Makes the changes lasting. A failed commit leaves the reason in error()
    // and the changes are rolled back when the guard goes.
    bool commit();
    QString error() const { return m_error; }
    // Busy when another program held the database: nothing was written.
    ErrorKind errorKind() const { return m_errorKind; }

private:
    Database* m_database;
    bool m_begun = false;
    bool m_committed = false;
    QString m_error;
    ErrorKind m_errorKind = ErrorKind::None;
};

} // namespace db
