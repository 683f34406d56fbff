#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace capture {

// File steps of a reading folder that a scanner, a teacher or another
// program may have filled with anything: pipes, links to devices, files
// without read permission, a full or read-only disk. Every failure comes
// back as a Turkish reason; nothing here can block on a special file.

// What a file looked like at one look; two equal looks mean it did not change.
struct FileLook {
    qint64 size = -1;
    qint64 modifiedNs = 0; // since the epoch
    qint64 changedNs = 0;  // the status change time: a new permission counts as a change
    qint64 inode = 0;
    bool regular = false;
    bool exists = false;

    QDateTime modified() const { return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000); }
    bool operator==(const FileLook& other) const = default;
};
// Follows a link to what it points at.
FileLook LookAt(const QString& path);

// Opens a regular file (a link only when it points at one) for reading.
// A pipe, socket or device is refused before it is opened, and again after
// it, in case one was put in its place in between. Empty on success,
// otherwise the reason.
QString OpenRegularFile(const QString& path, QFile& file);

// The Turkish words for a system error number, as a reason that follows a
// colon: "okuma ya da yazma izni yok", "diskte yer kalmadı", ...
QString ErrorNumberText(int errorNumber);
// Whether an error number says the disk is full.
bool IsDiskFull(int errorNumber);

// Moves a file into a folder (made when missing) under its own name, or
// with " (2)", " (3)" ... before its extension when that name is taken: an
// existing file is never replaced. The new path, or empty with *errorNumber
// set when it could not be moved.
QString MoveWithoutOverwriting(const QString& path, const QString& intoFolder, int* errorNumber = nullptr);

// Appends a line to a text file, made when missing. 0 on success, else the
// error number; a file that is not a regular one is not written.
int AppendLine(const QString& path, const QString& line);

// Whether files can be made, written and removed in a folder: a small file
// is written, flushed to the disk and removed again. 0 when they can, else
// the error number (a read-only folder, a full disk).
int ProbeWritable(const QString& folder);

} // namespace capture
