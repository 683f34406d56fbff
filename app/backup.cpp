#include "app/backup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <zip.h>

namespace {

QString zipErrorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

QString archiveErrorText(zip_t* archive) { return zipErrorText(zip_get_error(archive)); }

// Adds one entry; returns the error text or an empty text.
QString addEntry(zip_t* archive, const QFileInfo& info, const QString& relative) {
    const QByteArray name = relative.toUtf8();
    if (info.isDir()) {
        if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
            return archiveErrorText(archive);
        return {};
    }
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    zip_source_t* source = zip_source_file(archive, path.constData(), 0, -1);
    if (!source)
        return archiveErrorText(archive);
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return archiveErrorText(archive);
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) < 0)
        return archiveErrorText(archive);
    return {};
}

} // namespace

QString ZipFolder(const QString& folder, const QString& archivePath) {
    const QDir base(folder);
    if (folder.isEmpty() || !base.exists())
        return QStringLiteral("Yedeklenecek klasör bulunamadı: %1").arg(folder);
    if (archivePath.isEmpty())
        return QStringLiteral("Yedek dosyasının adı boş.");
    const QFileInfo target(archivePath);
    if (target.isDir())
        return QStringLiteral("Yedek dosyası bir klasörün yerine yazılamaz: %1").arg(archivePath);

    // libzip writes into a temporary file beside the archive and renames it
    // over archivePath only when zip_close succeeds, so a failure leaves any
    // older file untouched and no half-written archive.
    int openError = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(target.absoluteFilePath()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        return QStringLiteral("Yedek dosyası açılamadı: %1 (%2)").arg(archivePath, text);
    }

    // An older archive at the chosen path is being replaced, not backed up.
    const QString oldArchive = target.exists() ? target.canonicalFilePath() : QString();
    int added = 0;
    QDirIterator it(base.absolutePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!oldArchive.isEmpty() && info.canonicalFilePath() == oldArchive)
            continue;
        const QString error = addEntry(archive, info, base.relativeFilePath(info.absoluteFilePath()));
        if (!error.isEmpty()) {
            zip_discard(archive);
            return QStringLiteral("%1: %2").arg(info.absoluteFilePath(), error);
        }
        ++added;
    }
    if (added == 0) {
        // libzip writes no file for an empty archive; say so instead of
        // reporting a backup that does not exist.
        zip_discard(archive);
        return QStringLiteral("Yedeklenecek dosya bulunamadı: %1").arg(folder);
    }
    if (zip_close(archive) < 0) {
        const QString error = archiveErrorText(archive);
        zip_discard(archive);
        return QStringLiteral("Yedek dosyası yazılamadı: %1").arg(error);
    }
    return {};
}
