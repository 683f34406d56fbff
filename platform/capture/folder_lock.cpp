/*
 * Holds a QLockFile in the chosen folder so that one process at a time reads it, and turns a
 * refusal into a Turkish message naming the holder. lock() releases any earlier hold before trying
 * the new folder, and on success starts a timer. On each tick, renew() moves the lock file's
 * modification time forward, keeping it younger than StaleMilliseconds while this process lives.
 * unlock(), also run by the destructor, stops the timer before dropping the QLockFile, whose
 * destruction removes the file.
 */
#include "platform/capture/folder_lock.h"

#include "platform/capture/file_access.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace capture {

QString FolderLock::fileName() { return QStringLiteral(".kalevra-okuma.kilit"); }

FolderLock::FolderLock() {
    m_renewal.setInterval(RenewMilliseconds);
    QObject::connect(&m_renewal, &QTimer::timeout, [this] { renew(); });
}

FolderLock::~FolderLock() { unlock(); }

QString FolderLock::lock(const QString& folder) {
    // Locking the folder already held succeeds at once; any other folder first releases the old
    // lock, so at most one folder is held.
    if (m_lock && m_folder == folder)
        return {};
    unlock();
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(fileName()));
    // tryLock takes over a lock file older than this as stale, which is how a lock left by a
    // computer that went off is reclaimed after a minute without renewal.
    lock->setStaleLockTime(StaleMilliseconds);
    // A timeout of 0 means no waiting: a lock held elsewhere is refused at once.
    if (!lock->tryLock(0)) {
        switch (lock->error()) {
        case QLockFile::LockFailedError: {
            qint64 pid = 0;
            QString host, program;
            lock->getLockInfo(&pid, &host, &program);
            // Same process and same host means another FolderLock in this very program holds it,
            // so the message points to the other window rather than naming a process.
            if (pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName())
                return QStringLiteral("Bu resim klasörü bu programın başka bir okuma penceresinde okunuyor. Bir "
                                      "klasörü aynı anda yalnız bir pencere okuyabilir: o pencerede kamerayı "
                                      "kapatınız.");
            return QStringLiteral("Bu resim klasörünü başka bir program okuyor (bilgisayar: %1, işlem: %2 %3). "
                                  "Bir klasörü aynı anda yalnız bir program okuyabilir: o programda kamerayı "
                                  "kapatınız ya da başka bir klasör seçiniz.")
                .arg(host.isEmpty() ? QStringLiteral("bilinmiyor") : host)
                .arg(pid)
                .arg(program);
        }
        case QLockFile::PermissionError:
            return QStringLiteral("Resim klasörüne yazılamıyor: izin yok. Okunan resimler taşınamayacağı için "
                                  "klasör okunamaz.");
        // These fall through to the general message below.
        case QLockFile::NoError:
        case QLockFile::UnknownError:
            break;
        }
        return QStringLiteral("Resim klasörüne kilit dosyası yazılamadı; klasör okunamaz.");
    }
    m_lock = std::move(lock);
    m_folder = folder;
    m_renewal.start();
    return {};
}

void FolderLock::unlock() {
    m_renewal.stop();
    m_lock.reset();
    m_folder.clear();
}

bool FolderLock::isLocked() const { return m_lock != nullptr; }

QString FolderLock::folder() const { return m_folder; }

void FolderLock::renew() {
    if (!m_lock)
        return;
    QFile file(QDir(m_folder).filePath(fileName()));
    // ExistingOnly keeps renew() from recreating a lock file removed from outside; it then just
    // does nothing.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

} // namespace capture
