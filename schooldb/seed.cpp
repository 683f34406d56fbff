/*
 * Reads the content compiled into the library's Qt resource and hands it out as rows, table
 * inserts or picture bytes. Every path is built by seedPath, which registers the resource once
 * before naming a file under ":/data/". readSeedFile turns a file into rows of cells. seedTable
 * takes the first of those rows as the column list, prepares one parameterised INSERT and runs it
 * once per later row. gradePicture only opens files whose name is one of gradePictureFields.
 */
#include "schooldb/seed.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "platform/db/database.h"
#include "platform/db/sqltext.h"

// The resource lives in a static library: it must be registered by hand,
// once, before its first use.
static void initSeedResources() {
    // A function-local static is initialised once per process, so Q_INIT_RESOURCE runs on the
    // first call only, however many reads follow.
    static const bool registered = [] {
        Q_INIT_RESOURCE(kalevradata);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

QString seedPath(const QString& fileName) {
    initSeedResources();
    return QStringLiteral(":/data/") + fileName;
}

} // namespace

QList<QStringList> readSeedFile(const QString& fileName) {
    QFile file(seedPath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // Stripping '\r' lets files with CRLF endings read the same as LF files; blank or
    // whitespace-only lines are dropped. Cells are split on every ';' with no quoting, so "a;b\r"
    // gives ["a", "b"].
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).remove('\r');
        if (!line.trimmed().isEmpty())
            rows << line.split(';');
    }
    return rows;
}

bool seedTable(db::Database* database, const QString& table, const QString& fileName, QString* error) {
    const QList<QStringList> rows = readSeedFile(fileName);
    // A missing file and an empty file both end here; a file holding only its header line passes,
    // and the loop below inserts nothing.
    if (rows.isEmpty()) {
        *error = QObject::tr("Kurulum verisi bulunamadı: %1").arg(fileName);
        return false;
    }
    QStringList columns;
    QStringList marks;
    // Each header cell is trimmed and quoted, with one "?" per column: a header "Kod;Adi" prepares
    // INSERT INTO table (Kod, Adi) VALUES (?, ?) with the names quoted.
    for (const QString& c : rows.first()) {
        columns << db::quoteIdentifier(c.trimmed());
        marks << QStringLiteral("?");
    }
    QSqlQuery q(database->connection());
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(db::quoteIdentifier(table), columns.join(", "), marks.join(", ")))) {
        *error = QObject::tr("%1 tablosuna kurulum verisi yazılamadı: %2").arg(table, q.lastError().text());
        return false;
    }
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            // value() gives an empty string past the end of a short row, so missing trailing cells
            // bind NULL; cells beyond the header's count are ignored.
            const QString cell = rows[r].value(c);
            q.bindValue(c, cell.isEmpty() ? QVariant() : QVariant(cell));
        }
        // The first failing row ends the load; rows already inserted are only undone if the
        // caller's transaction is rolled back.
        if (!q.exec()) {
            *error = QObject::tr("%1 tablosuna kurulum verisi yazılamadı: %2").arg(table, q.lastError().text());
            return false;
        }
    }
    return true;
}

const QStringList& gradePictureFields() {
    static const QStringList fields{QStringLiteral("kotu"), QStringLiteral("orta"), QStringLiteral("iyi"),
                                    QStringLiteral("pekiyi")};
    return fields;
}

QByteArray gradePicture(const QString& field) {
    if (!gradePictureFields().contains(field, Qt::CaseInsensitive))
        return {};
    // The name is matched without regard to case but lowered for the file, so "Kotu" reads
    // kotu.jpg.
    QFile file(seedPath(field.toLower() + QStringLiteral(".jpg")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
