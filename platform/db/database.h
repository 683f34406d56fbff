#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "platform/db/fielddef.h"

namespace db {

// One SQLite database file in a folder. Table and column names are matched
// without regard to case. Errors come back as text in lastError().
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    static constexpr const char* DefaultFileName = "kalevra.sqlite";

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
    // The table's name as stored, "" when it does not exist.
    QString storedTableName(const QString& table) const;
    // Column names in table order, as stored.
    QStringList columns(const QString& table) const;
    // Columns with their declared types mapped to field definitions.
    QList<FieldDef> columnDefs(const QString& table) const;

    // Runs one statement that returns no rows.
    bool exec(const QString& sql);
    // Transactions nest: an inner one is a savepoint of the outer one.
    bool transaction();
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
    void setLastError(const QString& error) { m_lastError = error; }

signals:
    void connectedChanged(bool connected);

private:
    QString m_connectionName;
    QString m_folder;
    QString m_fileName = QString::fromLatin1(DefaultFileName);
    QString m_lastError;
    int m_depth = 0;
    QHash<QString, QList<FieldDef>> m_registered; // key: lower-case table name
};

} // namespace db
