#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/db/fielddef.h"
#include "platform/db/sqlerror.h"

namespace db {

// One SQLite database file in a folder. Table and column names are matched
// without regard to case. Errors come back as Turkish text in lastError(),
// with their kind in lastErrorKind().
//
// Several programs may share the file (two teachers on one program folder).
// A statement waits at most BusyWaitMs for another program's lock, so the
// window thread never stalls: a caller that gets ErrorKind::Busy tries again
// later (WriteRetry). On a local disk the file uses write-ahead logging, so
// one program's long write never stops the other from reading; on a network
// disk, where the shared memory that logging needs does not work between
// machines, it keeps the rollback journal. Both write every commit through
// to the disk (synchronous=FULL): a sheet's file is moved away once its result
// is stored, so a stored result must survive a power cut.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    static constexpr const char* DefaultFileName = "kalevra.sqlite";
    static constexpr int BusyWaitMs = 250;

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder); // closes an open database
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName); // closes an open database
    QString filePath() const;

    // Creates the folder when missing and opens (or creates) the file.
    bool Open();
    void Close();
    bool Connected() const;

    bool tableExists(const QString& table) const;
    bool indexExists(const QString& index) const;
    // The table's name as stored, "" when it does not exist.
    QString storedTableName(const QString& table) const;
    // Column names in table order, as stored.
    QStringList columns(const QString& table) const;
    // Columns with their declared types mapped to field definitions.
    QList<FieldDef> columnDefs(const QString& table) const;

    // "wal" or "delete": the journal mode the open file uses.
    QString journalMode() const;
    // Moves what the write-ahead log holds into the database file and empties
    // the log, so that a copy of the file alone (a backup) holds every
    // commit. False when another program's reader kept part of the log.
    bool checkpoint();

    // Runs one statement that returns no rows.
    bool exec(const QString& sql);
    // Transactions nest: an inner one is a savepoint of the outer one. An
    // immediate outer transaction takes the write lock at once, so what it
    // reads stays true until it commits.
    bool transaction(bool immediate = false);
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Field definitions the application declared, so query columns that are
    // plain table columns can show as dates, scores and so on.
    void registerFieldDefs(const QString& table, const QList<FieldDef>& defs);
    // The declared definition of a column name when every registered table that
    // has it agrees on its type; nullptr otherwise.
    const FieldDef* fieldHint(const QString& column) const;

    QSqlDatabase connection() const;
    QString lastError() const { return m_lastError; }
    ErrorKind lastErrorKind() const { return m_lastErrorKind; }
    void setLastError(const QString& error) { m_lastError = error; }

    // The Turkish text of a failed statement's error; its kind is kept until
    // takeFailureKind() or clearFailure(), so the dataset or guard that
    // reports the failure can tell a busy database from a broken one.
    QString describe(const QSqlError& error);
    ErrorKind takeFailureKind();

signals:
    void connectedChanged(bool connected);

private:
    QString m_connectionName;
    QString m_folder;
    QString m_fileName = QString::fromLatin1(DefaultFileName);
    QString m_lastError;
    ErrorKind m_lastErrorKind = ErrorKind::None;
    ErrorKind m_failureKind = ErrorKind::None;
    int m_depth = 0;
    QHash<QString, QList<FieldDef>> m_registered; // key: lower-case table name
};

// Whether a file system type (as /proc/mounts names it: "ext4", "nfs4",
// "cifs", "fuse.sshfs") keeps its files on this machine.
bool isLocalFileSystem(const QByteArray& type);

} // namespace db
