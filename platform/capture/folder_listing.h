#pragma once

#include "platform/capture/file_access.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

#include <set>
#include <utility>

class QFileSystemWatcher;

namespace capture {

// The sheet files of a reading folder, oldest first (by modification time,
// then by name), kept from one look to the next. The folder is listed again
// only when it has changed: when the file system says so, when the
// folder's own times moved, or every few seconds in case neither is told
// (a network folder). So a look costs the same with 10 files or 10,000.
//
// A file is offered only once it has settled: modified long enough ago, or
// found unchanged by a later look (a scanner may still be writing it). A
// file set aside is not offered again until it changes.
class FolderListing : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 SettleMilliseconds = 2000;
    // A young file is settled once a look at least this long after the
    // last one finds it unchanged.
    static constexpr qint64 SettleLookMilliseconds = 1000;
    static constexpr int FallbackMilliseconds = 5000;

    explicit FolderListing(QObject* parent = nullptr);

    // Forgets everything known of the last folder.
    void setFolder(const QString& folder);
    QString folder() const;
    // The file system's change notices, while the folder is read.
    void setWatching(bool on);

    // The oldest settled file, not set aside nor taken; empty when there is
    // none. It stays listed until it is removed, set aside or taken.
    QString next();
    // The same file, taken to be read: it is not offered again until it is
    // given back, and no other look changes it.
    QString take();
    // A taken file that was not read after all: it is offered again.
    void giveBack(const QString& path);
    // The file left the folder (it was moved away).
    void remove(const QString& path);
    // The file is skipped until it changes.
    void setAside(const QString& path);
    bool isAside(const QString& path) const;

    // Settled files waiting to be read.
    int readyCount() const;
    // Files of the folder that may be sheets, set aside ones included.
    int fileCount() const;
    // How many times the folder was listed, for the benchmark and the tests.
    int listingCount() const;

private:
    enum class State { Waiting, Ready, Aside, Taken };
    struct Entry {
        FileLook look;
        State state = State::Waiting;
        qint64 lookedAt = 0; // when a waiting file was looked at, in ms since the epoch
    };
    using Key = std::pair<qint64, QString>; // modification time, name

    bool folderChanged() const;
    void list();
    // Files seen for the first time, or changed since they were set aside.
    void admit(const QString& name, const FileLook& look);
    void settleWaiting();
    // Takes a file out of the ready and waiting queues; its entry, or end().
    QHash<QString, Entry>::iterator unqueue(const QString& name);
    static Key keyOf(const QString& name, const FileLook& look);

    QString m_folder;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_notified = true;
    FileLook m_folderLook;
    QElapsedTimer m_sinceListing;
    QHash<QString, Entry> m_entries; // by name
    std::set<Key> m_ready;
    QStringList m_waiting;
    int m_listings = 0;
};

} // namespace capture
