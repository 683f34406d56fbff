/*
 * Writes export data to disk and reads ZIP packages back from memory. writeExportFile and writeZip
 * both leave an existing target untouched when they fail, and put a cannotWriteMessage text into
 * the optional error string. readZip works on bytes already in memory and appends to a list the
 * caller supplies. xmlText is a pure string helper for the XML-based formats.
 */
#include "platform/report/export_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace report {

// The path is shown with the platform's separators, so on Windows "C:/out/a.ods" appears as
// "C:\out\a.ods"; `why` follows it unchanged.
QString cannotWriteMessage(const QString& path, const QString& why) {
    return QCoreApplication::translate("report", "Dosya yazılamadı: %1 (%2)").arg(QDir::toNativeSeparators(path), why);
}

bool writeExportFile(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file, and only commit() replaces `path`. The && chain stops
    // at the first failing step, so a short write never reaches commit, and the temporary file is
    // dropped when `file` goes out of scope.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = cannotWriteMessage(path, file.errorString());
    return false;
}

bool writeZip(const QString& path, const QList<ZipEntry>& entries, QString* error) {
    auto failed = [&](const QString& why) {
        if (error)
            *error = cannotWriteMessage(path, why);
        return false;
    };
    int code = 0;
    // libzip writes into a temporary file beside the target and renames it on
    // close, so an older file survives a failed write.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return failed(why);
    }
    for (const ZipEntry& entry : entries) {
        // The archive reads the bytes only when it is closed, so it gets its own copy.
        void* copy = malloc(size_t(entry.data.size()) + 1);
        memcpy(copy, entry.data.constData(), size_t(entry.data.size()));
        // With the last argument 1, the source owns `copy` and frees it when the source is freed.
        // Until the source exists the copy is still ours, which is why the branch below frees it
        // by hand.
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.data.size()), 1);
        if (!source) {
            free(copy);
            const QString why = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return failed(why);
        }
        // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one; names are
        // stored flagged as UTF-8.
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            const QString why = QString::fromLocal8Bit(zip_strerror(archive));
            zip_discard(archive);
            return failed(why);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // Compression, writing and the rename all happen in zip_close. When it fails the archive stays
    // open, and zip_discard releases it without touching the target.
    if (zip_close(archive) != 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        return failed(why);
    }
    return true;
}

bool readZip(const QByteArray& bytes, QList<ZipEntry>* entries) {
    zip_error_t e;
    zip_error_init(&e);
    // The buffer is not copied (freep is 0), so `bytes` must outlive the archive; this holds
    // because the archive is discarded before returning.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &e);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &e) : nullptr;
    zip_error_fini(&e);
    if (!archive) {
        if (source)
            zip_source_free(source);
        return false;
    }
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_file_t* file = nullptr;
        ok = zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 &&
             (file = zip_fopen_index(archive, zip_uint64_t(i), 0)) != nullptr;
        if (!ok)
            break;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        ok = zip_fread(file, data.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(file);
        entries->append({QString::fromUtf8(st.name), data, st.comp_method == ZIP_CM_STORE});
    }
    zip_discard(archive);
    return ok;
}

// Example: "a<b" followed by a newline becomes "a&lt;b&#10;". The newline goes out as a character
// reference because XML turns a literal newline inside an attribute value into a space.
QString xmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\t':
        case '\r':
            out += c;
            break;
        default:
            // Control characters are not allowed in XML 1.0 at all.
            if (c.unicode() >= 0x20)
                out += c;
        }
    }
    return out;
}

} // namespace report
