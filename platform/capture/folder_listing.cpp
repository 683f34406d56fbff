/*
 * Tracks the sheet files in one folder, each by name in a table with a state: Waiting while it may
 * still be written, Ready, Taken by a caller, or Aside. Ready files are also held as keys of
 * (modification time, name) in m_ready, and waiting names in m_waiting. next() promotes settled
 * waiting files, relists the folder only when it may have changed (a watcher notification, no
 * listing yet, a fallback interval elapsed, or a different look of the folder itself), and returns
 * the first ready key's file. take, giveBack, setAside and remove move entries between states;
 * every key is built from the look stored in the entry, which is what lets unqueue erase it again.
 */
#include "platform/capture/folder_listing.h"

#include "platform/capture/sheet_file.h"

#include <QDir>
#include <QFileSystemWatcher>

#include <dirent.h>

namespace capture {

FolderListing::FolderListing(QObject* parent) : QObject(parent) {}

// Every state is dropped, and m_notified forces a full listing on the next call; watching resumes
// on the new folder if it was on.
void FolderListing::setFolder(const QString& folder) {
    const bool watching = m_watcher != nullptr;
    setWatching(false);
    m_folder = folder;
    m_entries.clear();
    m_ready.clear();
    m_waiting.clear();
    m_notified = true;
    m_folderLook = FileLook();
    setWatching(watching);
}

QString FolderListing::folder() const { return m_folder; }

// Turning off deletes the watcher; an empty folder is never watched.
void FolderListing::setWatching(bool on) {
    if (!on) {
        delete m_watcher;
        m_watcher = nullptr;
        return;
    }
    if (m_watcher || m_folder.isEmpty())
        return;
    m_watcher = new QFileSystemWatcher(this);
    // A notification only sets the flag; the folder is reread lazily by the next call to next().
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_notified = true; });
    m_watcher->addPath(m_folder);
    // What changed before the watch began is not known.
    m_notified = true;
}

FolderListing::Key FolderListing::keyOf(const QString& name, const FileLook& look) { return {look.modifiedNs, name}; }

// Without these triggers, the folder's own times are compared with the look taken at the last
// listing.
bool FolderListing::folderChanged() const {
    if (m_notified || !m_sinceListing.isValid() || m_sinceListing.elapsed() >= FallbackMilliseconds)
        return true;
    // The folder's own times move with every file made, renamed or removed in it.
    return !(LookAt(m_folder) == m_folderLook);
}

void FolderListing::list() {
    // The folder look and the timer are taken before reading, so a change made during the read is
    // seen next time.
    ++m_listings;
    m_notified = false;
    m_folderLook = LookAt(m_folder);
    m_sinceListing.start();
    // Entries are rebuilt from scratch; names no longer in the folder vanish with before.
    QHash<QString, Entry> before;
    before.swap(m_entries);
    m_ready.clear();
    m_waiting.clear();
    // Read with the system's own calls: a name that is not valid UTF-8
    // must be listed too, to be named to the teacher. Pipes, sockets and
    // devices are listed as well: opening them is what is refused.
    DIR* dir = ::opendir(QFile::encodeName(m_folder).constData());
    if (!dir)
        return;
    while (const struct dirent* item = ::readdir(dir)) {
        // Dot names and entries typed as directories are skipped; an entry whose type is not
        // reported still goes on to the name check.
        if (item->d_name[0] == '.' || item->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(item->d_name);
        if (!SheetFile::hasSheetName(name))
            continue;
        const auto known = before.constFind(name);
        // An unknown name is admitted as new, Waiting or Ready.
        if (known == before.constEnd()) {
            admit(name, LookAt(QDir(m_folder).filePath(name)));
            continue;
        }
        Entry entry = *known;
        // An Aside file whose look changed since it was set aside is admitted afresh; unchanged,
        // it stays Aside.
        if (entry.state == State::Aside) {
            const FileLook now = LookAt(QDir(m_folder).filePath(name));
            if (!(now == entry.look)) {
                admit(name, now);
                continue;
            }
        }
        // Known entries keep their state; Taken ones are kept out of both queues until given back
        // or removed.
        m_entries.insert(name, entry);
        if (entry.state == State::Ready)
            m_ready.insert(keyOf(name, entry.look));
        else if (entry.state == State::Waiting)
            m_waiting << name;
    }
    ::closedir(dir);
}

void FolderListing::admit(const QString& name, const FileLook& look) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The cutoff is in nanoseconds: now minus SettleMilliseconds, scaled by a million to compare
    // with modifiedNs.
    const qint64 settled = (now - SettleMilliseconds) * 1000000;
    Entry entry{look, State::Waiting, now};
    // A file that cannot be looked at (a broken link, a name the system
    // cannot give back) has nothing to settle: reading it tells why.
    if (!look.exists || look.modifiedNs <= settled) {
        // A file last modified before the cutoff is Ready at once; a newer one waits.
        entry.state = State::Ready;
        m_ready.insert(keyOf(name, look));
    } else {
        m_waiting << name;
    }
    m_entries.insert(name, entry);
}

void FolderListing::settleWaiting() {
    const qint64 time = QDateTime::currentMSecsSinceEpoch();
    const qint64 settled = (time - SettleMilliseconds) * 1000000;
    // The index moves only when the entry stays, since removeAt shifts the rest down.
    for (qsizetype i = 0; i < m_waiting.size();) {
        const QString& name = m_waiting[i];
        Entry& entry = m_entries[name];
        // Each waiting file is looked at again at most once per SettleLookMilliseconds.
        if (time - entry.lookedAt < SettleLookMilliseconds) {
            ++i;
            continue;
        }
        const FileLook now = LookAt(QDir(m_folder).filePath(name));
        // Ready when unchanged since its last look or when old enough; otherwise its new look is
        // stored and its wait starts over.
        if (now == entry.look || now.modifiedNs <= settled) {
            entry.look = now;
            entry.state = State::Ready;
            m_ready.insert(keyOf(name, now));
            m_waiting.removeAt(i);
            continue;
        }
        entry.look = now;
        entry.lookedAt = time;
        ++i;
    }
}

QString FolderListing::next() {
    if (m_folder.isEmpty())
        return {};
    settleWaiting();
    if (folderChanged())
        list();
    if (m_ready.empty())
        return {};
    // The full path of the first key in m_ready, whose key's second part is the file name.
    return QDir(m_folder).filePath(m_ready.begin()->second);
}

QString FolderListing::take() {
    const QString path = next();
    // When next() found nothing, the empty name matches no entry and nothing changes.
    if (const auto found = unqueue(QFileInfo(path).fileName()); found != m_entries.end())
        found->state = State::Taken;
    return path;
}

void FolderListing::giveBack(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto found = m_entries.find(name);
    // Only a Taken entry comes back; any other name is ignored.
    if (found == m_entries.end() || found->state != State::Taken)
        return;
    found->state = State::Ready;
    m_ready.insert(keyOf(name, found->look));
}

QHash<QString, FolderListing::Entry>::iterator FolderListing::unqueue(const QString& name) {
    const auto found = m_entries.find(name);
    if (found != m_entries.end()) {
        // The key is rebuilt from the stored look, the same one used when it was inserted.
        m_ready.erase(keyOf(name, found->look));
        m_waiting.removeOne(name);
    }
    return found;
}

void FolderListing::remove(const QString& path) {
    // The file is forgotten entirely; a later listing that still finds it admits it as new.
    if (const auto found = unqueue(QFileInfo(path).fileName()); found != m_entries.end())
        m_entries.erase(found);
}

void FolderListing::setAside(const QString& path) {
    const auto found = unqueue(QFileInfo(path).fileName());
    if (found == m_entries.end())
        return;
    // The look at the moment of setting aside: a later change brings it back.
    found->look = LookAt(path);
    found->state = State::Aside;
}

bool FolderListing::isAside(const QString& path) const {
    const auto found = m_entries.constFind(QFileInfo(path).fileName());
    return found != m_entries.constEnd() && found->state == State::Aside;
}

// readyCount counts only Ready files; fileCount counts every entry, Taken and Aside included;
// listingCount is the number of list() runs.
int FolderListing::readyCount() const { return int(m_ready.size()); }

int FolderListing::fileCount() const { return int(m_entries.size()); }

int FolderListing::listingCount() const { return m_listings; }

} // namespace capture
