/*
 * Table fills in Dataset's storage hooks for one table whose rows are addressed by rowid. fetch
 * reads the whole view, refetch and readStored reread one row, and the write methods insert,
 * update and delete by rowid. Every read selects rowid first and then the shown columns, with
 * blobs read only as their length and their bytes loaded later by readBlob. The shown columns come
 * from columnsToShow when definitions are refreshed, and from the open dataset's fields otherwise.
 * Single-row reads and updates use statements kept in m_statements, which is emptied when the
 * database signals connectedChanged or once sixteen texts are held.
 */
#include "platform/db/table.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

namespace db {

Table::Table(QObject* parent) : Dataset(parent) {}

// A rename while the dataset is open is silently ignored.
void Table::setTableName(const QString& name) {
    if (!Active())
        m_tableName = name;
}

void Table::setDefinitions(const QList<FieldDef>& fields, const QList<IndexDef>& indexes) {
    m_defs = fields;
    m_indexes = indexes;
}

bool Table::setIndexName(const QString& name) {
    clearError();
    // An unknown nonempty name fails without changing anything. An empty name always passes and
    // orders the rows by rowid alone.
    if (!name.isEmpty()) {
        bool known = false;
        for (const IndexDef& idx : m_indexes)
            known = known || idx.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            return fail(tr("%1 tablosunda %2 adlı dizin yok.").arg(m_tableName, name));
    }
    // The same name in other letter case only takes the new spelling; the order is unchanged, so
    // no reload is needed.
    if (name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
        m_indexName = name;
        return true;
    }
    // While the dataset is open, CheckBrowseMode must succeed before the order changes; otherwise
    // the index stays as it was.
    if (Active() && !CheckBrowseMode())
        return false;
    // The name is stored before the reload, so it stays even when reload returns false.
    m_indexName = name;
    if (!Active())
        return true;
    // The rows are read again in the new order, passing the current id and index.
    return reload(currentId(), currentIndex());
}

bool Table::Exists() const { return database() && database()->tableExists(m_tableName); }

bool Table::CreateTable() {
    clearError();
    if (!database() || !database()->Connected())
        return fail(tr("Veritabanı açık değil."));
    if (m_defs.isEmpty())
        return fail(tr("%1 tablosunun alanları tanımlı değil.").arg(m_tableName));
    QStringList columns;
    for (const FieldDef& def : m_defs)
        columns << quoteIdentifier(def.name) + ' ' + sqlColumnType(def);
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(m_tableName), columns.join(", "));
    for (const IndexDef& idx : m_indexes) {
        QStringList cols;
        // RecordID is left out of index columns, and an index on RecordID alone produces no
        // statement.
        for (const QString& f : idx.fieldList())
            if (f.compare(QStringLiteral("RecordID"), Qt::CaseInsensitive) != 0)
                cols << quoteIdentifier(f);
        if (cols.isEmpty())
            continue;
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                               quoteIdentifier(idx.storedName(m_tableName)), quoteIdentifier(m_tableName),
                               cols.join(", "));
    }
    Database* d = database();
    // All statements run in one transaction. An early return destroys the guard, which rolls back,
    // so a failing index leaves no half-made table.
    Transaction work(d);
    if (!work.begun())
        return fail(work.error());
    for (const QString& sql : statements) {
        if (!d->exec(sql))
            return fail(tr("%1 tablosu oluşturulamadı: %2").arg(m_tableName, d->lastError()));
    }
    if (!work.commit())
        return fail(work.error());
    // The definitions are registered only after the commit has succeeded.
    d->registerFieldDefs(m_tableName, m_defs);
    return true;
}

QList<FieldDef> Table::columnsToShow(QString* error) const {
    // These are the columns the table really has; the list is empty when the table does not exist.
    const QList<FieldDef> stored = database()->columnDefs(m_tableName);
    if (stored.isEmpty()) {
        *error = tr("Tablo bulunamadı: %1").arg(m_tableName);
        return {};
    }
    // The order is m_fieldOrder first, then the remaining definitions in their own order, then
    // stored columns with no definition, which keep their stored definition. Example: definitions
    // A, B, C, field order C and stored columns A, C, D give C, A, D; B is skipped until the table
    // has it.
    QStringList order = m_fieldOrder;
    for (const FieldDef& def : m_defs)
        if (!order.contains(def.name, Qt::CaseInsensitive))
            order << def.name;
    QList<FieldDef> out;
    for (const QString& name : order) {
        const int s = indexOfField(stored, name);
        if (s < 0)
            continue; // declared but not (yet) in the table file
        FieldDef def = m_defs[indexOfField(m_defs, name)];
        // The declared definition is kept, but its name takes the stored spelling.
        def.name = stored[s].name;
        out << def;
    }
    for (const FieldDef& def : stored)
        if (indexOfField(out, def.name) < 0)
            out << def;
    return out;
}

QStringList Table::indexFieldNames() const {
    QStringList names;
    for (const IndexDef& idx : m_indexes) {
        // Nothing is added when no index is chosen, and fields of other indexes are ignored;
        // RecordID is dropped, as in CreateTable.
        if (idx.name.compare(m_indexName, Qt::CaseInsensitive) != 0 || m_indexName.isEmpty())
            continue;
        for (const QString& f : idx.fieldList())
            if (f.compare(QStringLiteral("RecordID"), Qt::CaseInsensitive) != 0)
                names << f;
    }
    return names;
}

QString Table::orderClause() const {
    QStringList keys;
    for (const QString& f : indexFieldNames())
        keys << quoteIdentifier(f);
    // rowid as the last key settles ties in the index order and is the whole order when no index
    // is chosen. An index on Surname gives "Surname", rowid.
    keys << QStringLiteral("rowid");
    return keys.join(", ");
}

// Field positions of the order keys in the open dataset; a key with no open field is left out.
QList<int> Table::orderFields() const {
    QList<int> fields;
    for (const QString& name : indexFieldNames())
        if (const Field* f = field(name))
            fields << f->Index();
    return fields;
}

QString Table::selectList(const QList<FieldDef>& shown) {
    QStringList cols;
    for (const FieldDef& def : shown) {
        const QString col = quoteIdentifier(def.name);
        cols << (def.type == FieldType::Blob ? QStringLiteral("length(%1)").arg(col) : col);
    }
    return QStringLiteral("rowid, ") + cols.join(", ");
}

Table::Row Table::rowFrom(const QSqlQuery& q, const QList<FieldDef>& shown) const {
    Row row;
    // Column 0 is the rowid that selectList puts first, and shown field i is column i + 1.
    row.id = q.value(0).toLongLong();
    row.values.reserve(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        const QVariant v = q.value(i + 1);
        // A blob's length is read only to tell null from present. A present blob becomes a
        // StoredBlob value rather than its bytes, which readBlob fetches by rowid.
        if (shown[i].type == FieldType::Blob)
            row.values << (v.isNull() ? QVariant() : QVariant::fromValue(StoredBlob{viewRead()}));
        else
            row.values << fromStorage(shown[i], v);
    }
    return row;
}

// readBlob returns an invalid QVariant when the query fails or the row is gone; fieldIndex is a
// position among the open fields.
QVariant Table::readBlob(qint64 id, int fieldIndex) const {
    QSqlQuery q(database()->connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                  .arg(quoteIdentifier(field(fieldIndex)->FieldName()), quoteIdentifier(m_tableName)));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QVariant();
    return fromStorage(field(fieldIndex)->def(), q.value(0));
}

bool Table::fetch(bool withDefs, QList<FieldDef>* defs, QList<Row>* rows, QString* error) {
    // The definitions are registered before columnsToShow reads the stored columns.
    if (withDefs && !m_defs.isEmpty())
        database()->registerFieldDefs(m_tableName, m_defs);
    // Without definitions, the open fields are read again, so a refresh keeps the current columns.
    QList<FieldDef> shown = withDefs ? columnsToShow(error) : fieldDefs();
    if (shown.isEmpty()) {
        // columnsToShow may already have set the reason; otherwise the table is reported missing.
        if (error->isEmpty())
            *error = tr("Tablo bulunamadı: %1").arg(m_tableName);
        return false;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList(shown), quoteIdentifier(m_tableName));
    const QString filter = activeFilter();
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE (%1)").arg(filter);
    sql += QStringLiteral(" ORDER BY ") + orderClause();
    QSqlQuery q(database()->connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        const QString reason = database()->describe(q.lastError());
        // A filter the engine cannot run is the filter's fault; a busy or
        // broken file is not.
        *error = filter.isEmpty() || errorKind(q.lastError()) != ErrorKind::Other
                     ? tr("%1 tablosu okunamadı: %2").arg(m_tableName, reason)
                     : tr("Süzgeç geçersiz: %1 (%2)").arg(filter, reason);
        return false;
    }
    // Rows are appended to whatever *rows already holds, and *defs is written only on success.
    while (q.next())
        rows->append(rowFrom(q, shown));
    *defs = shown;
    return true;
}

QSqlQuery* Table::prepared(const QString& sql, QString* error) {
    // The SQL text is the key, so each filter and each set of updated columns gets its own
    // statement.
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second.get();
    // The first cached statement links connectedChanged to dropStatements, so statements of a
    // closed connection are thrown away. UniqueConnection keeps that link single after later
    // clears.
    if (m_statements.empty())
        connect(database(), &Database::connectedChanged, this, &Table::dropStatements, Qt::UniqueConnection);
    // Texts differ by filter and by the columns written; a few are enough.
    if (m_statements.size() >= 16)
        m_statements.clear();
    // A clear destroys every cached query, so a pointer returned earlier must not be used after
    // the next call to prepared.
    auto q = std::make_unique<QSqlQuery>(database()->connection());
    q->setForwardOnly(true);
    // A failed prepare is not cached: the reason goes to *error and the caller gets nullptr.
    if (!q->prepare(sql)) {
        *error = database()->describe(q->lastError());
        return nullptr;
    }
    return m_statements.emplace(sql, std::move(q)).first->second.get();
}

bool Table::readRow(qint64 id, const QString& filter, Row* row, bool* found, QString* error) {
    const QList<FieldDef> shown = fieldDefs();
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(shown), quoteIdentifier(m_tableName));
    if (!filter.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(filter);
    QSqlQuery* q = prepared(sql, error);
    if (!q)
        return false;
    q->addBindValue(id);
    if (!q->exec()) {
        *error = database()->describe(q->lastError());
        return false;
    }
    *found = q->next();
    // A true return with *found false means no row has that rowid or the row fails the filter.
    // False is returned only when preparing or running the statement fails.
    if (*found)
        *row = rowFrom(*q, shown);
    // finish() tells the driver that no more rows will be read, so the kept statement holds no
    // open result until its next exec.
    q->finish();
    return true;
}

bool Table::refetch(qint64 id, Row* row, bool* inView, QString* error) {
    // *inView turns false both when the row is gone and when it still exists but no longer passes
    // the active filter.
    return readRow(id, activeFilter(), row, inView, error);
}

bool Table::readStored(qint64 id, Row* row, bool* exists, QString* error) {
    return readRow(id, QString(), row, exists, error);
}

bool Table::writeInsert(Row& row, QString* error) {
    QStringList cols;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& v = row.values[i];
        // row.values is indexed by field position and must hold fieldCount() entries. Null or
        // invalid values are left out so the table's defaults apply; with none left, DEFAULT
        // VALUES inserts a row of defaults.
        if (v.isNull() || !v.isValid())
            continue;
        cols << quoteIdentifier(field(i)->FieldName());
        marks << QStringLiteral("?");
        values << toStorage(field(i)->def(), v);
    }
    QSqlQuery q(database()->connection());
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(m_tableName))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(m_tableName), cols.join(", "), marks.join(", "));
    if (!q.prepare(sql)) {
        *error = tr("Kayıt eklenemedi: %1").arg(database()->describe(q.lastError()));
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = tr("Kayıt eklenemedi: %1").arg(database()->describe(q.lastError()));
        return false;
    }
    // The new rowid becomes the row's id, which later updates and deletes address.
    row.id = q.lastInsertId().toLongLong();
    return true;
}

bool Table::writeUpdate(const Row& before, const Row& after, QString* error) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& a = before.values[i];
        const QVariant& b = after.values[i];
        // Unchanged columns are not written. The isNull test counts a change between null and a
        // value that compares equal to it.
        if (a == b && a.isNull() == b.isNull())
            continue;
        sets << quoteIdentifier(field(i)->FieldName()) + QStringLiteral(" = ?");
        values << toStorage(field(i)->def(), b);
    }
    // When nothing changed, the method succeeds without running any statement.
    if (sets.isEmpty())
        return true;
    QString reason;
    QSqlQuery* q = prepared(
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(m_tableName), sets.join(", ")), &reason);
    if (!q) {
        *error = tr("Kayıt kaydedilemedi: %1").arg(reason);
        return false;
    }
    for (const QVariant& v : values)
        q->addBindValue(v);
    // The rowid is bound last, matching the WHERE placeholder that follows all the SET values.
    q->addBindValue(after.id);
    if (!q->exec()) {
        *error = tr("Kayıt kaydedilemedi: %1").arg(database()->describe(q->lastError()));
        return false;
    }
    // No affected row means the rowid no longer exists, and this is reported as a failure.
    if (q->numRowsAffected() == 0) {
        *error = tr("Kayıt kaydedilemedi: kayıt artık tabloda yok.");
        return false;
    }
    return true;
}

bool Table::writeDelete(const Row& row, QString* error) {
    QSqlQuery q(database()->connection());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_tableName)));
    q.addBindValue(row.id);
    // Deleting a rowid that no longer exists still succeeds; only a failing statement is an error.
    if (!q.exec()) {
        *error = tr("Kayıt silinemedi: %1").arg(database()->describe(q.lastError()));
        return false;
    }
    return true;
}

} // namespace db
