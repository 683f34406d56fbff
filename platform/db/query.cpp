/*
 * Runs a query's SQL text as a read-only dataset, and runs scripts of statements in one
 * transaction. SqlLines holds the text and calls back into its Query on every change, which closes
 * the query. fetch supplies the rows: it rewrites the select (aggregate names, the filter,
 * ambiguous columns), reads every row, and then takes each column's definition from
 * setDefinitions, from the database's field hints, or from a guess based on the values. ExecSQL
 * splits the text into statements, sends Alter Table ones to execAlter and the rest to SQLite, and
 * commits only when all of them succeed.
 */
#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/db/database.h"
#include "platform/db/sqltext.h"
#include "platform/db/transaction.h"

namespace db {

void SqlLines::changed() {
    // Only a Query sets the callback, so a SqlLines without one just keeps its lines.
    if (m_onChange)
        m_onChange();
}

void SqlLines::clear() {
    m_lines.clear();
    changed();
}

void SqlLines::add(const QString& line) {
    m_lines << line;
    changed();
}

void SqlLines::setText(const QString& text) {
    // "\r\n" is tried before a lone "\r", so "a\r\nb" becomes two lines, not three. Empty text
    // becomes no lines rather than one empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    m_lines = text.isEmpty() ? QStringList() : text.split(breaks);
    changed();
}

QString SqlLines::text() const { return m_lines.join('\n'); }

Query::Query(QObject* parent) : Dataset(parent) {
    // The lambda holds `this`, which stays valid because m_sql lives inside the Query.
    m_sql.m_onChange = [this] { Close(); };
}

namespace {

// Guesses a column's type from its non-null values. Integers seen before any text give Integer,
// and a later double widens that to Float. Any text turns the column into a string, and later
// numbers leave it a string. A byte array gives Blob.
FieldDef guessDef(const QString& name, const QList<QVariant>& column) {
    FieldDef def;
    def.name = name;
    def.type = FieldType::String;
    int longest = 0;
    for (const QVariant& v : column) {
        if (v.isNull() || !v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            if (def.type == FieldType::String && longest == 0)
                def.type = FieldType::Integer;
            break;
        case QMetaType::Double:
            if (def.type == FieldType::String && longest == 0)
                def.type = FieldType::Float;
            else if (def.type == FieldType::Integer)
                def.type = FieldType::Float;
            break;
        case QMetaType::QByteArray:
            def.type = FieldType::Blob;
            break;
        default:
            def.type = FieldType::String;
            longest = qMax(longest, int(v.toString().size()));
        }
    }
    // The size is at least 255. The width is kept between the name's length and 50: name "Ad" with
    // a longest value of 80 gives 50, and with no texts it gives 2.
    if (def.type == FieldType::String) {
        def.size = qMax(255, longest);
        def.displayWidth = qBound(int(name.size()), longest, 50);
    }
    return def;
}

} // namespace

bool Query::fetch(bool, QList<FieldDef>* defs, QList<Row>* rows, QString* error) {
    QString sql = m_sql.text().trimmed();
    // Trailing semicolons are removed because the text may be wrapped in a subselect below.
    while (sql.endsWith(';'))
        sql.chop(1);
    if (sql.isEmpty()) {
        *error = tr("Sorgu metni boş.");
        return false;
    }
    sql = nameAggregateColumns(sql);
    const QString filter = activeFilter();
    if (!filter.isEmpty())
        sql = QStringLiteral("SELECT * FROM (%1) WHERE (%2)").arg(sql, filter);
    QSqlQuery q(database()->connection());
    q.setForwardOnly(true);
    // A column that several joined tables hold is read from the first table
    // of the FROM clause, as the program's join texts expect.
    static const QRegularExpression ambiguous(QStringLiteral("ambiguous column name: ([A-Za-z_][A-Za-z0-9_]*)"));
    const QString firstTable = firstFromTable(sql);
    // Each failure that names an ambiguous column qualifies that column with the first FROM table
    // and tries again. The attempt limit stops after at most 52 executions when qualifying does
    // not clear the error.
    for (int attempt = 0; !q.exec(sql); ++attempt) {
        const auto m = ambiguous.match(q.lastError().databaseText());
        if (!m.hasMatch() || firstTable.isEmpty() || attempt > 50) {
            *error = tr("Sorgu çalıştırılamadı: %1").arg(database()->describe(q.lastError()));
            return false;
        }
        sql = qualifyColumn(sql, m.captured(1), firstTable);
    }
    if (!q.isSelect()) {
        *error = tr("Sorgu kayıt döndürmedi.");
        return false;
    }
    const QSqlRecord record = q.record();
    const int n = record.count();
    // All rows are read first, so guessDef can look at a whole column before any value is
    // converted.
    QList<QList<QVariant>> raw;
    while (q.next()) {
        QList<QVariant> values;
        for (int i = 0; i < n; ++i)
            values << q.value(i);
        raw << values;
    }
    QList<FieldDef> shown;
    for (int i = 0; i < n; ++i) {
        const QString name = record.fieldName(i);
        const int known = indexOfField(m_defs, name);
        if (known >= 0) {
            shown << m_defs[known];
            // A known definition takes the spelling of the name that the result uses.
            shown.last().name = name;
            continue;
        }
        if (const FieldDef* hint = database()->fieldHint(name)) {
            FieldDef def = *hint;
            def.name = name;
            if (def.type == FieldType::AutoInc)
                def.type = FieldType::Integer;
            shown << def;
            continue;
        }
        QList<QVariant> column;
        for (const auto& values : raw)
            column << values[i];
        shown << guessDef(name, column);
    }
    for (int r = 0; r < raw.size(); ++r) {
        Row row;
        // Row ids are positions in the result, 0 upwards.
        row.id = r;
        for (int i = 0; i < n; ++i)
            row.values << fromStorage(shown[i], raw[r][i]);
        rows->append(row);
    }
    *defs = shown;
    return true;
}

bool Query::execAlter(const AlterTable& alter, QString* error) {
    Database* d = database();
    const QString table = d->storedTableName(alter.table);
    if (table.isEmpty()) {
        *error = tr("Tablo bulunamadı: %1").arg(alter.table);
        return false;
    }
    for (const ColumnChange& change : alter.changes) {
        // The columns are read again for every change, so a change sees the columns that earlier
        // changes in the same statement added or dropped.
        const bool exists = d->columns(table).contains(change.column, Qt::CaseInsensitive);
        QString sql;
        if (change.kind == ColumnChange::Add) {
            if (exists) {
                // An "IF NOT EXISTS" or "IF EXISTS" change that has nothing to do is skipped
                // silently and is not counted.
                if (change.conditional)
                    continue;
                *error = tr("%1 tablosunda %2 alanı zaten var.").arg(table, change.column);
                return false;
            }
            sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(quoteIdentifier(table), quoteIdentifier(change.column), change.type);
        } else {
            if (!exists) {
                if (change.conditional)
                    continue;
                *error = tr("%1 tablosunda %2 alanı yok.").arg(table, change.column);
                return false;
            }
            sql = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                      .arg(quoteIdentifier(table), quoteIdentifier(change.column));
        }
        if (!d->exec(sql)) {
            *error = d->lastError();
            return false;
        }
        // Each change that runs counts as one affected row.
        ++m_rowsAffected;
    }
    return true;
}

bool Query::execStatement(const QString& statement, QString* error) {
    AlterTable alter;
    if (parseAlterTable(statement, &alter))
        return execAlter(alter, error);
    QSqlQuery q(database()->connection());
    if (!q.exec(statement)) {
        *error = database()->describe(q.lastError());
        return false;
    }
    // Only positive counts are added, because numRowsAffected gives -1 when the count is unknown.
    if (q.numRowsAffected() > 0)
        m_rowsAffected += q.numRowsAffected();
    return true;
}

bool Query::ExecSQL() {
    clearError();
    // Closing first drops any rows read before, so the dataset does not show data from before the
    // script.
    Close();
    m_rowsAffected = 0;
    Database* d = database();
    if (!d || !d->Connected())
        return fail(tr("Veritabanı açık değil."));
    const QStringList statements = splitStatements(m_sql.text());
    if (statements.isEmpty())
        return fail(tr("Sorgu metni boş."));
    Transaction work(d);
    if (!work.begun())
        return fail(work.error());
    for (const QString& statement : statements) {
        QString error;
        if (!execStatement(statement, &error)) {
            // The count goes back to 0 on any failure, since the header says nothing of the script
            // is kept.
            m_rowsAffected = 0;
            // The statement is shown with its whitespace collapsed to one line, which names the
            // failing statement inside the message.
            return fail(tr("SQL çalıştırılamadı: %1 (%2)").arg(error, statement.simplified()));
        }
    }
    if (!work.commit()) {
        m_rowsAffected = 0;
        return fail(work.error());
    }
    return true;
}

} // namespace db
