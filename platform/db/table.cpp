#include "platform/db/table.h"

#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/database.h"
#include "platform/db/sqltext.h"

namespace db {

Table::Table(QObject* parent) : Dataset(parent) {}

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
    if (!name.isEmpty()) {
        bool known = false;
        for (const IndexDef& idx : m_indexes)
            known = known || idx.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            return fail(tr("%1 tablosunda %2 adlı dizin yok.").arg(m_tableName, name));
    }
    if (name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
        m_indexName = name;
        return true;
    }
    if (Active() && !CheckBrowseMode())
        return false;
    m_indexName = name;
    if (!Active())
        return true;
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
        for (const QString& f : idx.fieldList())
            if (f.compare(QStringLiteral("RecordID"), Qt::CaseInsensitive) != 0)
                cols << quoteIdentifier(f);
        if (cols.isEmpty())
            continue;
        statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                          .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(),
                               quoteIdentifier(m_tableName + '_' + idx.name), quoteIdentifier(m_tableName),
                               cols.join(", "));
    }
    Database* d = database();
    if (!d->transaction())
        return fail(d->lastError());
    for (const QString& sql : statements) {
        if (!d->exec(sql)) {
            const QString error = d->lastError();
            d->rollback();
            return fail(tr("%1 tablosu oluşturulamadı: %2").arg(m_tableName, error));
        }
    }
    if (!d->commit())
        return fail(d->lastError());
    d->registerFieldDefs(m_tableName, m_defs);
    return true;
}

QList<FieldDef> Table::columnsToShow(QString* error) const {
    const QList<FieldDef> stored = database()->columnDefs(m_tableName);
    if (stored.isEmpty()) {
        *error = tr("Tablo bulunamadı: %1").arg(m_tableName);
        return {};
    }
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
        def.name = stored[s].name;
        out << def;
    }
    for (const FieldDef& def : stored)
        if (indexOfField(out, def.name) < 0)
            out << def;
    return out;
}

QString Table::orderClause() const {
    QStringList keys;
    for (const IndexDef& idx : m_indexes) {
        if (idx.name.compare(m_indexName, Qt::CaseInsensitive) != 0 || m_indexName.isEmpty())
            continue;
        for (const QString& f : idx.fieldList())
            if (f.compare(QStringLiteral("RecordID"), Qt::CaseInsensitive) != 0)
                keys << quoteIdentifier(f);
    }
    keys << QStringLiteral("rowid");
    return keys.join(", ");
}

bool Table::fetch(bool withDefs, QList<FieldDef>* defs, QList<Row>* rows, QString* error) {
    if (withDefs && !m_defs.isEmpty())
        database()->registerFieldDefs(m_tableName, m_defs);
    QList<FieldDef> shown = withDefs ? columnsToShow(error) : fieldDefs();
    if (shown.isEmpty()) {
        if (error->isEmpty())
            *error = tr("Tablo bulunamadı: %1").arg(m_tableName);
        return false;
    }
    QStringList cols;
    for (const FieldDef& def : shown)
        cols << quoteIdentifier(def.name);
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(cols.join(", "), quoteIdentifier(m_tableName));
    const QString filter = activeFilter();
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE (%1)").arg(filter);
    sql += QStringLiteral(" ORDER BY ") + orderClause();
    QSqlQuery q(database()->connection());
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *error = filter.isEmpty() ? tr("%1 tablosu okunamadı: %2").arg(m_tableName, q.lastError().text())
                                  : tr("Süzgeç geçersiz: %1 (%2)").arg(filter, q.lastError().text());
        return false;
    }
    while (q.next()) {
        Row row;
        row.id = q.value(0).toLongLong();
        for (int i = 0; i < shown.size(); ++i)
            row.values << fromStorage(shown[i], q.value(i + 1));
        rows->append(row);
    }
    *defs = shown;
    return true;
}

QString Table::selectList() const {
    QStringList cols;
    for (int i = 0; i < fieldCount(); ++i)
        cols << quoteIdentifier(field(i)->FieldName());
    return QStringLiteral("rowid, ") + cols.join(", ");
}

bool Table::refetch(qint64 id, Row* row, bool* inView, QString* error) {
    // Under a named index the row may belong elsewhere: the view is read again.
    if (!m_indexName.isEmpty())
        return false;
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(), quoteIdentifier(m_tableName));
    const QString filter = activeFilter();
    if (!filter.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(filter);
    QSqlQuery q(database()->connection());
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    *inView = q.next();
    if (*inView) {
        row->id = id;
        for (int i = 0; i < fieldCount(); ++i)
            row->values << fromStorage(field(i)->def(), q.value(i + 1));
    }
    return true;
}

bool Table::writeInsert(Row& row, QString* error) {
    QStringList cols;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& v = row.values[i];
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
        *error = tr("Kayıt eklenemedi: %1").arg(q.lastError().text());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = tr("Kayıt eklenemedi: %1").arg(q.lastError().text());
        return false;
    }
    row.id = q.lastInsertId().toLongLong();
    return true;
}

bool Table::writeUpdate(const Row& before, const Row& after, QString* error) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        const QVariant& a = before.values[i];
        const QVariant& b = after.values[i];
        if (a == b && a.isNull() == b.isNull())
            continue;
        sets << quoteIdentifier(field(i)->FieldName()) + QStringLiteral(" = ?");
        values << toStorage(field(i)->def(), b);
    }
    if (sets.isEmpty())
        return true;
    QSqlQuery q(database()->connection());
    if (!q.prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteIdentifier(m_tableName), sets.join(", ")))) {
        *error = tr("Kayıt kaydedilemedi: %1").arg(q.lastError().text());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(after.id);
    if (!q.exec()) {
        *error = tr("Kayıt kaydedilemedi: %1").arg(q.lastError().text());
        return false;
    }
    if (q.numRowsAffected() == 0) {
        *error = tr("Kayıt kaydedilemedi: kayıt artık tabloda yok.");
        return false;
    }
    return true;
}

bool Table::writeDelete(const Row& row, QString* error) {
    QSqlQuery q(database()->connection());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_tableName)));
    q.addBindValue(row.id);
    if (!q.exec()) {
        *error = tr("Kayıt silinemedi: %1").arg(q.lastError().text());
        return false;
    }
    return true;
}

} // namespace db
