/*
 * A scope guard over Database's transaction calls: the constructor begins the transaction, and the
 * destructor rolls back whenever it began but commit() did not succeed.
 */
#include "platform/db/transaction.h"

#include "platform/db/database.h"

namespace db {

Transaction::Transaction(Database* database, Mode mode) : m_database(database) {
    m_begun = m_database->transaction(mode == Mode::Immediate);
    if (!m_begun) {
        m_error = m_database->lastError();
        m_errorKind = m_database->lastErrorKind();
    }
}

Transaction::~Transaction() {
    if (m_begun && !m_committed)
        m_database->rollback();
}

bool Transaction::commit() {
    if (!m_begun)
        return false;
    m_committed = m_database->commit();
    // A failed commit leaves m_committed false, so the destructor still rolls back.
    if (!m_committed) {
        m_error = m_database->lastError();
        m_errorKind = m_database->lastErrorKind();
    }
    return m_committed;
}

} // namespace db
