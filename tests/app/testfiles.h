#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <zip.h>

#include "tests/common/files.h"

// Entry names of a ZIP archive mapped to their contents (empty for folders);
// empty when the archive cannot be opened.
inline QMap<QString, QByteArray> ZipEntries(const QString& path) {
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) < 0)
            continue;
        QByteArray content(qsizetype(stat.size), '\0');
        if (stat.size > 0) {
            zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
            if (file) {
                zip_fread(file, content.data(), stat.size);
                zip_fclose(file);
            }
        }
        entries.insert(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
}
