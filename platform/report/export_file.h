#pragma once
// Writing helpers the export formats share: whole files written safely, ZIP
// packages, XML escaping, and the "cannot write" message every format gives.

#include <QByteArray>
#include <QList>
#include <QString>

namespace report {

QString cannotWriteMessage(const QString& path, const QString& why);

// Writes `bytes` to `path` through a temporary file, so a failed write leaves
// an older file intact. On failure `error` gets a Turkish message.
bool writeExportFile(const QString& path, const QByteArray& bytes, QString* error);

struct ZipEntry {
    QString name;
    QByteArray data;
    bool stored = false; // kept uncompressed (an OpenDocument mimetype)
};

// A ZIP package of `entries` in the given order, replacing `path`.
bool writeZip(const QString& path, const QList<ZipEntry>& entries, QString* error);
// The entries of the ZIP package in `bytes`, in their order; false when the
// bytes are no package.
bool readZip(const QByteArray& bytes, QList<ZipEntry>* entries);

// Text escaped for XML content and attribute values.
QString xmlText(const QString& text);

} // namespace report
