/*
 * Turns Qt's SQLite errors into an ErrorKind and a Turkish sentence that tells the teacher what to
 * do. errorKind reads the native code, reduces an extended code to its primary code and sorts it
 * into a kind. errorMessage for a QSqlError logs the engine's own text, except for a busy
 * database, and then takes the sentence for the kind. errorMessage for a kind holds the sentences
 * themselves, with a numbered fallback for Other.
 */
#include "platform/db/sqlerror.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QtDebug>

#include <sqlite3.h>

namespace db {

namespace {

// Gives -1 when the native code is missing or not a number. An extended code such as 2067 gives
// 2067 & 0xff = 19, SQLITE_CONSTRAINT.
int resultCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Extended codes carry the primary code in their low byte.
    return ok ? code & 0xff : -1;
}

// One shared translation context, because these are free functions with no QObject to supply one.
QString tr(const char* text) { return QCoreApplication::translate("db::SqlError", text); }

} // namespace

ErrorKind errorKind(const QSqlError& error) {
    if (error.type() == QSqlError::NoError)
        return ErrorKind::None;
    // -1 and every code not listed below fall to Other.
    switch (resultCode(error)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_FULL:
        return ErrorKind::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return ErrorKind::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_NOLFS:
        return ErrorKind::Disk;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::Corrupt;
    case SQLITE_CONSTRAINT:
        // Every constraint failure maps to Duplicate, NOT NULL and CHECK included, not only unique
        // keys.
        return ErrorKind::Duplicate;
    default:
        return ErrorKind::Other;
    }
}

QString errorMessage(ErrorKind kind, int code) {
    switch (kind) {
    case ErrorKind::None:
        return {};
    case ErrorKind::Busy:
        return tr("Veritabanı başka bir programda meşgul. Diğer programdaki işlem bitince yeniden deneyin; "
                  "yapılan hiçbir şey kaybolmadı.");
    case ErrorKind::Full:
        return tr("Diskte yer kalmadı, veritabanına yazılamadı. Program klasörünün bulunduğu diskte yer açıp "
                  "yeniden deneyin; yazılmak istenen kayıt değişmeden bekliyor.");
    case ErrorKind::ReadOnly:
        return tr("Veritabanı dosyasına yazılamıyor: dosya ya da klasörü salt okunur, ya da yazma izni yok. "
                  "Program klasörüne yazma izni verip yeniden deneyin.");
    case ErrorKind::Disk:
        return tr("Veritabanı dosyası okunurken ya da yazılırken disk hatası oldu (disk dolmuş ya da çıkarılmış "
                  "olabilir). Diski denetleyip yeniden deneyin.");
    case ErrorKind::Corrupt:
        return tr("Veritabanı dosyası bozuk ya da bir veritabanı değil. Son yedeği geri yükleyin.");
    case ErrorKind::Duplicate:
        return tr("Aynı bilgilerle kayıtlı başka bir kayıt var (başka bir program az önce eklemiş olabilir). "
                  "Listeyi yenileyip yeniden deneyin.");
    // errorKind never returns Changed. Only callers that pass this kind themselves get this
    // sentence.
    case ErrorKind::Changed:
        return tr("Bu kayıt, siz açtıktan sonra başka bir programda değiştirildi. Kaydı yeniden yükleyip "
                  "değişikliğinizi yeniden yapın.");
    case ErrorKind::Other:
        break;
    }
    // The code is shown only when it is not negative, so an error with no numeric code gets the
    // plain sentence.
    return code >= 0 ? tr("Veritabanı işlemi yapılamadı (hata kodu %1). Yeniden deneyin.").arg(code)
                     : tr("Veritabanı işlemi yapılamadı. Yeniden deneyin.");
}

QString errorMessage(const QSqlError& error) {
    if (error.type() == QSqlError::NoError)
        return {};
    const ErrorKind kind = errorKind(error);
    // A busy database is an everyday wait, not a fault worth logging.
    if (kind != ErrorKind::Busy)
        qWarning("SQLite: %s", qPrintable(error.text()));
    // The number that reaches the sentence is the primary code, the low byte, not the extended
    // code.
    return errorMessage(kind, resultCode(error));
}

} // namespace db
