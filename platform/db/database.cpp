/*
 * Opens and runs one SQLite file through a Qt connection whose name is unique to each Database
 * object, so several objects never share a connection. Open() creates the folder, opens the file
 * with a bounded busy wait, proves it readable, then picks the journal mode from the file system
 * the folder lies on. exec() records the failure text and kind, and describe() leaves the kind
 * pending until takeFailureKind() collects it. transaction(), commit() and rollback() keep
 * m_depth, turning inner levels into numbered savepoints; Close() resets the depth to zero.
 */
#include "platform/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <utility>

#include "platform/db/ordering.h"
#include "platform/db/sqltext.h"

namespace db {

namespace {

// Write-ahead logging where every program that opens the file runs on this
// machine; the rollback journal where the file lies on a network disk, since
// the log's shared memory does not reach other machines. A file that cannot
// change its mode (another program has it open) keeps the one it has.
void chooseJournal(const QSqlDatabase& connection, bool local) {
    QSqlQuery q(connection);
    q.exec(local ? QStringLiteral("PRAGMA journal_mode=WAL") : QStringLiteral("PRAGMA journal_mode=DELETE"));
    q.finish();
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

} // namespace

bool isLocalFileSystem(const QByteArray& type) {
    static const QList<QByteArray> network{"nfs",   "nfs4",  "cifs",      "smb",      "smb2",   "smb3",   "smbfs",
                                           "ncpfs", "afs",   "coda",      "9p",       "ceph",   "lustre", "gfs2",
                                           "ocfs2", "davfs", "glusterfs", "orangefs", "beegfs", "gpfs"};
    // Lower-casing first lets "NFS4" or "CIFS" match the list. Examples: "fuse.sshfs" and "fuse"
    // count as remote, "fuseblk" as local, and "ext4" as local because it is not on the network
    // list.
    const QByteArray t = type.toLower();
    // Disks reached through a program in user space (sshfs, rclone, a
    // mounted web folder) are remote more often than not.
    if (t.startsWith("fuse.") || t == "fuse" || t == "fuseblk")
        return t == "fuseblk"; // an NTFS or exFAT disk plugged into this machine
    return !network.contains(t);
}

Database::Database(QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("db-") + QUuid::createUuid().toString(QUuid::Id128)) {
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

Database::~Database() {
    // Close() runs first, and its own handle to the connection is gone once it returns, so
    // removeDatabase() does not run while Close() still holds that handle.
    Close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::setFolder(const QString& folder) {
    // Closing here makes the next Open() use the new folder instead of leaving the old file open
    // under a changed path.
    Close();
    m_folder = folder;
}

void Database::setFileName(const QString& fileName) {
    Close();
    m_fileName = fileName;
}

QString Database::filePath() const { return QDir(m_folder).filePath(m_fileName); }

bool Database::Open() {
    // An open database returns true at once, without clearing lastError or choosing the journal
    // again.
    if (Connected())
        return true;
    m_lastError.clear();
    if (m_folder.isEmpty()) {
        m_lastError = tr("Veritabanı klasörü belirtilmemiş.");
        return false;
    }
    const QFileInfo folderInfo(m_folder);
    // Checked before mkpath() so that a plain file in the folder's place gets its own message.
    if (folderInfo.exists() && !folderInfo.isDir()) {
        m_lastError =
            tr("Veritabanı klasörü oluşturulamadı: %1 bir klasör değil.").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        m_lastError = tr("Veritabanı klasörü oluşturulamadı: %1").arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    QSqlDatabase c = QSqlDatabase::database(m_connectionName, false);
    c.setDatabaseName(filePath());
    // The busy timeout is set before open(), so every statement on this connection waits at most
    // BusyWaitMs for another program's lock.
    c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyWaitMs));
    if (!c.open()) {
        m_lastError =
            tr("Veritabanı açılamadı: %1 (%2)").arg(QDir::toNativeSeparators(filePath()), describe(c.lastError()));
        // takeFailureKind() both reads the kind describe() just set and resets the pending kind to
        // None.
        m_lastErrorKind = takeFailureKind();
        return false;
    }
    // Reading the schema proves the file is a database we can use.
    QSqlQuery probe(c);
    if (!probe.exec(QStringLiteral("PRAGMA schema_version")) || !probe.next()) {
        m_lastError =
            tr("Veritabanı açılamadı: %1 (%2)").arg(QDir::toNativeSeparators(filePath()), describe(probe.lastError()));
        m_lastErrorKind = takeFailureKind();
        probe.finish();
        // The connection is closed again, so Connected() stays false and the next Open() starts
        // from the beginning.
        c.close();
        return false;
    }
    probe.finish();
    // The journal is chosen only after the probe, so a file that is not a usable database never
    // has its mode changed.
    chooseJournal(c, isLocalFileSystem(QStorageInfo(m_folder).fileSystemType()));
    addTurkishRules(c);
    emit connectedChanged(true);
    return true;
}

QString Database::journalMode() const {
    QSqlQuery q(connection());
    if (!q.exec(QStringLiteral("PRAGMA journal_mode")) || !q.next())
        return {};
    // Lower-cased, so callers can compare with "wal" or "delete" whatever case SQLite reports.
    return q.value(0).toString().toLower();
}

void Database::Close() {
    QSqlDatabase c = QSqlDatabase::database(m_connectionName, false);
    // The depth goes back to zero even when nothing was open, since a closed connection has no
    // transaction left to nest in.
    m_depth = 0;
    if (c.isOpen()) {
        c.close();
        emit connectedChanged(false);
    }
}

bool Database::Connected() const { return QSqlDatabase::database(m_connectionName, false).isOpen(); }

QSqlDatabase Database::connection() const { return QSqlDatabase::database(m_connectionName, false); }

QString Database::storedTableName(const QString& table) const {
    if (!Connected())
        return QString();
    QSqlQuery q(connection());
    // The bound parameter keeps the name out of the SQL text; lower() on both sides makes the
    // match blind to case, and the name comes back with its stored case.
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"));
    q.addBindValue(table);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

bool Database::tableExists(const QString& table) const { return !storedTableName(table).isEmpty(); }

bool Database::indexExists(const QString& index) const {
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND lower(name)=lower(?)"));
    q.addBindValue(index);
    return q.exec() && q.next();
}

QList<FieldDef> Database::columnDefs(const QString& table) const {
    QList<FieldDef> out;
    const QString stored = storedTableName(table);
    if (stored.isEmpty())
        return out;
    QSqlQuery q(connection());
    // table_info rows are read by position: 1 is the column name, 2 the declared type, 5 the
    // position in the primary key (0 when the column is not part of it).
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(stored))))
        return out;
    while (q.next()) {
        FieldDef def = fieldDefFromSqlType(q.value(1).toString(), q.value(2).toString());
        // A column that is part of the primary key and maps to Integer is reported as AutoInc.
        if (q.value(5).toInt() > 0 && def.type == FieldType::Integer)
            def.type = FieldType::AutoInc;
        out << def;
    }
    return out;
}

QStringList Database::columns(const QString& table) const {
    QStringList out;
    for (const FieldDef& def : columnDefs(table))
        out << def.name;
    return out;
}

bool Database::checkpoint() {
    // TRUNCATE also shrinks the log file to zero bytes when the checkpoint completes.
    QSqlQuery q(connection());
    // The first column is 1 when a reader or writer kept the log from being
    // emptied.
    return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
}

bool Database::exec(const QString& sql) {
    QSqlQuery q(connection());
    if (!q.exec(sql)) {
        m_lastError = describe(q.lastError());
        // m_failureKind was just set by describe() and is not cleared here, so a dataset reporting
        // this failure can still take the kind.
        m_lastErrorKind = m_failureKind;
        return false;
    }
    return true;
}

QString Database::describe(const QSqlError& error) {
    m_failureKind = errorKind(error);
    return errorMessage(error);
}

ErrorKind Database::takeFailureKind() { return std::exchange(m_failureKind, ErrorKind::None); }

bool Database::transaction(bool immediate) {
    const QString begin = immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    // Worked through: at depth 0 this runs BEGIN and depth becomes 1; the next call runs SAVEPOINT
    // sp1 and depth becomes 2. Each savepoint is named after the depth at which it starts.
    const bool ok = exec(m_depth == 0 ? begin : QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    if (ok)
        ++m_depth;
    return ok;
}

bool Database::commit() {
    // With no transaction counted, COMMIT is still sent, so a transaction begun through exec()
    // directly can be ended here.
    if (m_depth == 0)
        return exec(QStringLiteral("COMMIT"));
    // At depth 2 this releases sp1 and depth drops to 1; at depth 1 it commits the outer
    // transaction and depth drops to 0.
    const bool ok = exec(m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
    // A commit that failed leaves the transaction open, to be rolled back.
    if (ok)
        --m_depth;
    return ok;
}

bool Database::rollback() {
    if (m_depth == 0)
        return exec(QStringLiteral("ROLLBACK"));
    // The depth drops before any statement runs, so the counter goes one level down even when the
    // rollback fails.
    --m_depth;
    if (m_depth == 0)
        return exec(QStringLiteral("ROLLBACK"));
    // ROLLBACK TO undoes the savepoint's work but keeps the savepoint, so RELEASE must follow to
    // remove it; at depth 2 both name sp1. RELEASE runs even when ROLLBACK TO failed, and the
    // result is false if either step failed.
    const bool ok = exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
    return exec(QStringLiteral("RELEASE sp%1").arg(m_depth)) && ok;
}

void Database::registerFieldDefs(const QString& table, const QList<FieldDef>& defs) {
    // Keys are lower-cased so lookups match tables without regard to case; registering a table
    // again replaces its definitions.
    m_registered.insert(table.toLower(), defs);
}

const FieldDef* Database::fieldHint(const QString& column) const {
    const FieldDef* found = nullptr;
    // Example: a column "score" declared Integer in two tables yields one of those definitions,
    // while Integer in one and Date in another yields nullptr. Which table's definition comes back
    // when they agree depends on the hash order.
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        const int i = indexOfField(it.value(), column);
        if (i < 0)
            continue;
        const FieldDef* def = &it.value()[i];
        if (found && found->type != def->type)
            return nullptr;
        if (!found)
            found = def;
    }
    return found;
}

} // namespace db
