#pragma once

#include <QLockFile>
#include <QString>
#include <QTimer>

#include <memory>

namespace capture {

// One reader per folder: a program reading a folder holds a lock file in
// it that names the computer and the process. Another program, on this
// computer or another one sharing the folder, is refused with those names;
// a lock whose process is gone (the program was killed, the computer went
// off) is taken over. The holder renews the lock's time while it holds it,
// so the lock of a computer that went off is known as stale after a while.
class FolderLock {
public:
    // The lock file's name in the folder.
    static QString fileName();
    // A lock not renewed for this long belongs to a program that is gone.
    static constexpr int StaleMilliseconds = 60000;
    static constexpr int RenewMilliseconds = 10000;

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty when the folder is now held; otherwise the Turkish reason,
    // naming the holder.
    QString lock(const QString& folder);
    void unlock();
    bool isLocked() const;
    QString folder() const;

private:
    void renew();

    std::unique_ptr<QLockFile> m_lock;
    QString m_folder;
    QTimer m_renewal;
};

} // namespace capture
