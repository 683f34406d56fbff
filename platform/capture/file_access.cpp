/*
 * POSIX file helpers for a folder that may hold anything: a stat-based look at a file, an open
 * that checks the file is regular both before and after opening, a move that never replaces an
 * existing file, a one-line append and a write probe. Failures come back either as an errno value
 * or as Turkish reason text, and ErrorNumberText turns the common errno values into such text.
 * Every path is converted with QFile::encodeName before reaching the system calls.
 */
#include "platform/capture/file_access.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace capture {

namespace {

// For example tv_sec 2 and tv_nsec 5 give 2000000005.
qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

QString specialFileText() {
    return QStringLiteral("dosya bir resim dosyası değil, özel bir sistem dosyası (boru, aygıt ya da soket); açılmadı");
}

// Renames without ever replacing: the system's own no-replace rename where
// the file system has it, else a hard link and an unlink, else a look
// before the rename.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    // With RENAME_NOREPLACE the call fails with EEXIST instead of replacing an existing target.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these errors mean the call or flag is unavailable here; any other, EEXIST included, is
    // returned as it is.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // link() fails with EEXIST on an existing target, so nothing is replaced; once linked, the old
    // name is removed and its unlink result is not checked.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return errno;
    // lstat rather than stat, so a link at the target that points nowhere still counts as taken.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

// stat follows links; on failure the default look is returned, with exists false and size -1.
FileLook LookAt(const QString& path) {
    FileLook look;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return look;
    look.exists = true;
    look.regular = S_ISREG(st.st_mode);
    look.size = st.st_size;
    look.modifiedNs = nanoseconds(st.st_mtim);
    look.changedNs = nanoseconds(st.st_ctim);
    look.inode = qint64(st.st_ino);
    return look;
}

QString OpenRegularFile(const QString& path, QFile& file) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QStringLiteral("Dosya açılamadı: ") + ErrorNumberText(errno);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("Dosya okunmadı: ") + specialFileText();
    // Not blocking: a pipe put in the file's place since the look above
    // must not hold the window.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Dosya açılamadı: ") + ErrorNumberText(errno);
    // The check on the open descriptor covers whatever sat at the path when it was opened, not
    // what was looked at before.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("Dosya okunmadı: ") + specialFileText();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor after success; on failure it is closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("Dosya açılamadı.");
    }
    return {};
}

// Unlisted numbers become "sistem hatası" followed by the number.
QString ErrorNumberText(int errorNumber) {
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("izin yok");
    case ENOENT:
        return QStringLiteral("dosya ya da klasör bulunamadı");
    case ENOSPC:
        return QStringLiteral("diskte yer kalmadı");
    case EDQUOT:
        return QStringLiteral("kullanıcının disk kotası doldu");
    case EROFS:
        return QStringLiteral("disk yalnız okunabilir");
    case EEXIST:
        return QStringLiteral("aynı adda bir dosya zaten var");
    case EISDIR:
        return QStringLiteral("bir klasör");
    case ENOTDIR:
        return QStringLiteral("yolun bir parçası klasör değil");
    case EIO:
        return QStringLiteral("diskten okunamadı ya da diske yazılamadı (disk hatası)");
    case ENAMETOOLONG:
        return QStringLiteral("dosya adı çok uzun");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("dosya başka bir programda kullanılıyor");
    case EXDEV:
        return QStringLiteral("dosya başka bir diskte");
    default:
        break;
    }
    return QStringLiteral("sistem hatası %1").arg(errorNumber);
}

bool IsDiskFull(int errorNumber) { return errorNumber == ENOSPC || errorNumber == EDQUOT; }

QString MoveWithoutOverwriting(const QString& path, const QString& intoFolder, int* errorNumber) {
    int dummy = 0;
    // Writes go to the caller's int when one is given, otherwise to a local, so the body can
    // always set error.
    int& error = errorNumber ? *errorNumber : dummy;
    error = 0;
    // An existing folder (EEXIST) is accepted; any other mkdir failure is returned with its errno.
    if (const QByteArray folder = QFile::encodeName(intoFolder);
        ::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    const QFileInfo info(path);
    const QDir into(intoFolder);
    const QByteArray from = QFile::encodeName(path);
    QString target = into.filePath(info.fileName());
    // The plain name is tried first, then " (2)" up to " (9999)"; for example "scan.pdf" taken
    // gives "scan (2).pdf". When every name is taken the result is empty with error left at
    // EEXIST.
    for (int n = 2; n < 10000; ++n) {
        error = renameNoReplace(from, QFile::encodeName(target));
        if (error == 0)
            return target;
        if (error != EEXIST)
            return {};
        // completeBaseName and suffix split at the last dot: "a.tar.gz" becomes "a.tar (2).gz",
        // and a name without a dot gets no suffix.
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        target = into.filePath(QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(suffix));
    }
    return {};
}

int AppendLine(const QString& path, const QString& line) {
    const QByteArray name = QFile::encodeName(path);
    // O_APPEND puts the write at the end; a file made here gets mode 0644 before the umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno;
    struct stat st;
    // A path that opened as anything but a regular file is closed unwritten and reported as EPERM.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EPERM;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    // One write call only: a short write is reported as ENOSPC, a failed one by its errno.
    int error = written == ssize_t(bytes.size()) ? 0 : (written < 0 ? errno : ENOSPC);
    // A close error counts only when the write itself succeeded.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int ProbeWritable(const QString& folder) {
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".kalevra-yazma-XXXXXX")));
    // mkstemp rewrites the XXXXXX part of name in place, so the unlink below removes the file
    // actually made.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    int error = 0;
    // fsync pushes the byte to the disk, so a full or failing disk shows up here rather than
    // later.
    if (::write(fd, "k", 1) != 1 || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    ::close(fd);
    if (::unlink(name.constData()) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace capture
