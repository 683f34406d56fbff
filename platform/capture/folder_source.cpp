/*
 * Makes a folder of scanned files act as a camera. FolderListing picks the oldest settled file,
 * SheetFile opens it and draws its pages as frames, and each finished file moves into the read or
 * unread subfolder. Connecting checks four things in order, stopping at the first refusal: the
 * folder exists, it is not one of the program's own subfolders, it can be written, and it can be
 * locked. A page is settled through settleSheet() for the current frame, or through takeFile(),
 * settlePage() and settleUnopened() when reading ahead. Both paths meet in settlePage(), which
 * keeps per-file progress in m_progress until the last page moves the file. A folder found gone or
 * unwritable goes through folderFailed(), and false is passed up the chain.
 */
#include "platform/capture/folder_source.h"

#include "platform/capture/file_access.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A file that has left the folder, whoever moved it: nothing to tell.
bool isGone(const QString& path) {
    // exists() follows links, so a dangling link reports false yet is still in the folder; the
    // isSymLink() check keeps it from counting as gone.
    const QFileInfo info(path);
    return !info.exists() && !info.isSymLink();
}

} // namespace

QString FolderSource::inputName() { return QStringLiteral("Resim Klasörü…"); }

QString FolderSource::readFolderName() { return QStringLiteral("okundu"); }

QString FolderSource::unreadFolderName() { return QStringLiteral("okunamadi"); }

QString FolderSource::reasonsFileName() { return QStringLiteral("nedenler.txt"); }

QString FolderSource::refusalOf(const QString& folder) {
    // Walks from the folder up to the root, comparing each name case-insensitively with both
    // subfolder names. For example, /scans/okundu/day1 is refused when the walk reaches "okundu".
    // At the root fileName() is empty, which ends the walk with no refusal.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            return {};
        for (const QString& own : {readFolderName(), unreadFolderName()})
            if (name.compare(own, Qt::CaseInsensitive) == 0)
                return QStringLiteral("\"%1\" klasörü okunacak resimlerin klasörü olamaz: program okuduğu resimleri "
                                      "\"okundu\", okuyamadıklarını \"okunamadi\" klasörüne ayırır. Lütfen taranan "
                                      "resimlerin bulunduğu klasörü seçiniz.\n%2")
                    .arg(name, QDir::toNativeSeparators(folder));
        path = QFileInfo(path).path();
    }
}

FolderSource::FolderSource(const QString& folder, QObject* parent) : VideoSource(parent), m_folder(folder) {
    m_listing.setFolder(folder);
}

void FolderSource::setFolder(const QString& folder) {
    if (folder == m_folder)
        return;
    // The lock, the listing, the open file and all progress belong to the old folder, so they are
    // dropped; the caller must connect again.
    disconnectInput();
    m_folder = folder;
    m_listing.setFolder(folder);
    m_file.close();
    m_current = Current();
    m_frame = QImage();
    m_progress.clear();
    m_unread = 0;
    m_notes.clear();
}

QString FolderSource::folder() const { return m_folder; }

QString FolderSource::currentFile() const { return m_frame.isNull() ? QString() : m_current.path; }

int FolderSource::currentPage() const { return m_current.page; }

int FolderSource::unreadCount() const { return m_unread; }

QStringList FolderSource::notes() const { return m_notes; }

int FolderSource::filesPresent() const { return m_listing.fileCount(); }

int FolderSource::filesWaiting() const { return m_listing.readyCount(); }

QStringList FolderSource::videoInputs() { return {inputName()}; }

// Probes the folder itself plus whichever subfolders already exist. A plain file bearing a
// subfolder's name is refused outright, since nothing could be moved into it.
QString FolderSource::writeRefusal() {
    QStringList folders{m_folder};
    for (const QString& sub : {readFolderName(), unreadFolderName()}) {
        const QString path = QDir(m_folder).filePath(sub);
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            return QStringLiteral("Resim klasöründe \"%1\" adında bir dosya var; okunan resimler oraya taşınamaz. "
                                  "Dosyanın adını değiştiriniz.")
                .arg(sub);
        if (info.isDir())
            folders << path;
    }
    for (const QString& folder : std::as_const(folders)) {
        // A nonzero result is an error code; the first folder that fails decides the message.
        const int error = capture::ProbeWritable(folder);
        if (error == 0)
            continue;
        const QString where = QDir::toNativeSeparators(folder);
        // A full disk gets its own message because its remedy differs from a missing permission.
        if (capture::IsDiskFull(error))
            return QStringLiteral("Resim klasörünün bulunduğu diskte yer kalmadı: %1\nOkunan resimler taşınamayacağı "
                                  "için tarama yapılmıyor; diskte yer açıp yeniden deneyiniz.")
                .arg(where);
        return QStringLiteral("Resim klasörüne yazılamıyor (%1): %2\nOkunan resimler taşınamayacağı için tarama "
                              "yapılmıyor; klasöre yazma izni veriniz ya da başka bir klasör seçiniz.")
            .arg(capture::ErrorNumberText(error), where);
    }
    return {};
}

bool FolderSource::connectInput() {
    if (m_connected)
        return true;
    if (m_folder.isEmpty()) {
        fail(QStringLiteral("Resim klasörü seçilmedi."));
        return false;
    }
    if (!QFileInfo(m_folder).isDir()) {
        fail(QStringLiteral("Resim klasörü bulunamadı: ") + QDir::toNativeSeparators(m_folder));
        return false;
    }
    QString refusal = refusalOf(m_folder);
    if (refusal.isEmpty())
        refusal = writeRefusal();
    // The lock is tried last, so a folder refused for another reason never gets a lock file
    // written into it.
    if (refusal.isEmpty())
        refusal = m_lock.lock(m_folder);
    if (!refusal.isEmpty()) {
        fail(refusal);
        return false;
    }
    m_connected = true;
    clearError();
    return true;
}

void FolderSource::disconnectInput() {
    // Unlike folderFailed(), the current frame, the open file and the progress are kept.
    m_connected = false;
    m_running = false;
    m_listing.setWatching(false);
    m_lock.unlock();
}

bool FolderSource::isConnected() const { return m_connected; }

bool FolderSource::run() {
    if (!m_connected) {
        fail(QStringLiteral("Resim klasörü bağlı değil."));
        return false;
    }
    m_running = true;
    // Change notices are only wanted while frames are being read.
    m_listing.setWatching(true);
    clearError();
    return true;
}

bool FolderSource::isRunning() const { return m_running; }

// m_progress and the listing are kept, so a file settled part way resumes at its next page if the
// same folder is connected again.
void FolderSource::folderFailed(const QString& reason) {
    m_running = false;
    m_frame = QImage();
    m_file.close();
    m_current = Current();
    m_listing.setWatching(false);
    m_lock.unlock();
    m_connected = false;
    fail(reason);
}

QImage FolderSource::newestFrame() {
    if (!m_running) {
        setErrorQuietly(QStringLiteral("Resim klasörü çalışmıyor."));
        return {};
    }
    if (!QFileInfo(m_folder).isDir()) {
        folderFailed(QStringLiteral("Resim klasörü bulunamadı: ") + QDir::toNativeSeparators(m_folder));
        return {};
    }
    // A frame not settled yet stays the frame, as long as its file is still there.
    if (!m_frame.isNull()) {
        // An unsettled frame is returned again on every call, as a deep copy, until settleSheet()
        // or the file's removal clears it.
        if (!isGone(m_current.path))
            return m_frame.copy();
        // The file left while its frame was out: its progress is forgotten and the next file is
        // looked for.
        m_listing.remove(m_current.path);
        m_progress.remove(m_current.path);
        m_file.close();
        m_current = Current();
        m_frame = QImage();
    }
    // A page that cannot be drawn is settled as NotRead and the loop goes on with the next page or
    // file, so one broken page never blocks the folder.
    while (m_file.isOpen() || openNextFile()) {
        QString reason;
        m_frame = m_file.page(m_current.page, &reason);
        if (!m_frame.isNull()) {
            setErrorQuietly(QString());
            emit newFrame();
            return m_frame.copy();
        }
        const QString path = m_current.path;
        const int pages = m_file.pageCount();
        // page keeps the index just tried; once the last page is passed, the file is closed before
        // settlePage() may move it.
        const int page = m_current.page++;
        if (m_current.page >= pages) {
            m_file.close();
            m_current = Current();
        }
        // False only when the folder failed, which has already stopped the source.
        if (!settlePage(path, pages, page, Outcome::NotRead, reason))
            return {};
    }
    // folderFailed() may have run inside the loop; its reason is then left in place rather than
    // overwritten.
    if (m_running)
        setErrorQuietly(QStringLiteral("Klasörde okunacak resim yok."));
    return {};
}

bool FolderSource::openNextFile() {
    for (;;) {
        const Taking next = takeFile();
        if (next.path.isEmpty())
            return false;
        const capture::SheetFile::Opened opened = m_file.open(next.path);
        // Pages can have vanished since reading stopped part way. For example, a file stopped at
        // page 5 that now has 3 pages is given back with its progress dropped, and the next take
        // begins it at page 0.
        if (opened == capture::SheetFile::Opened::Yes && next.firstPage < m_file.pageCount()) {
            m_current = Current{next.path, next.firstPage};
            return true;
        }
        const QString reason = m_file.openError();
        m_file.close();
        if (opened == capture::SheetFile::Opened::Yes) {
            readAgainWhole(next.path);
            continue;
        }
        // False when the folder failed; otherwise the file was moved, noted or dropped, and the
        // next one is tried.
        if (!settleUnopened(next.path, opened, reason))
            return false;
    }
}

FolderSource::Taking FolderSource::takeFile() {
    // A folder taken away (a memory stick pulled out) is a failure: nothing
    // more will arrive.
    if (m_running && !QFileInfo(m_folder).isDir()) {
        folderFailed(QStringLiteral("Resim klasörü bulunamadı: ") + QDir::toNativeSeparators(m_folder));
        return {};
    }
    // A name that cannot be opened is set aside by note(), so take() does not return it again
    // until it changes.
    while (m_running) {
        const QString path = m_listing.take();
        if (path.isEmpty())
            break;
        // A name in another encoding than the system's cannot be opened by
        // the name the folder gives back.
        if (QFileInfo(path).fileName().contains(QChar::ReplacementCharacter)) {
            note(path, QStringLiteral("Dosyanın adı okunamıyor (adında geçersiz harfler var); dosyanın adını "
                                      "değiştiriniz."));
            continue;
        }
        // value() gives a default Progress for a file never started, so firstPage is 0.
        return Taking{path, m_progress.value(path).nextPage};
    }
    return {};
}

void FolderSource::giveBack(const QString& path) { m_listing.giveBack(path); }

void FolderSource::readAgainWhole(const QString& path) {
    // Without progress, the next takeFile() gives firstPage 0.
    m_progress.remove(path);
    m_listing.giveBack(path);
}

bool FolderSource::settleUnopened(const QString& path, capture::SheetFile::Opened opened, const QString& reason) {
    // A refused file, one that is no sheet, goes to the unread subfolder. Any other failure to
    // open, such as a missing permission, leaves the file set aside unless it has gone. Returning
    // m_running reports a disk that filled up while the reason was written.
    m_progress.remove(path);
    if (opened == capture::SheetFile::Opened::Refused)
        return moveToUnread(path, reason);
    if (isGone(path))
        m_listing.remove(path);
    else
        note(path, reason);
    return m_running;
}

bool FolderSource::settlePage(const QString& path, int pages, int page, Outcome outcome, const QString& reason) {
    // operator[] creates the entry for a file's first settled page.
    Progress& progress = m_progress[path];
    if (outcome == Outcome::Kept) {
        // A kept page becomes the file's next page, so the file is given back and resumes exactly
        // there.
        progress.nextPage = page;
        m_listing.giveBack(path);
        return true;
    }
    if (outcome == Outcome::NotRead)
        progress.reasons << (pages > 1 ? QStringLiteral("%1. sayfa: %2").arg(page + 1).arg(reason) : reason);
    progress.nextPage = page + 1;
    // For example, with 3 pages the file is finished only once page 2 is settled: nextPage becomes
    // 3. Until then the file stays taken.
    if (progress.nextPage < pages)
        return true;
    // take() removes the progress, so a later file of the same name starts fresh.
    return finishFile(path, m_progress.take(path).reasons);
}

bool FolderSource::finishFile(const QString& path, const QStringList& reasons) {
    // Files with no unread page go to the read subfolder; all others go to the unread one with
    // their reasons joined by "; ".
    if (reasons.isEmpty())
        return moveTo(path, readFolderName(), nullptr);
    return moveToUnread(path, reasons.join(QStringLiteral("; ")));
}

bool FolderSource::settleSheet(Outcome outcome, const QString& reason) {
    // A kept sheet leaves m_frame in place, so newestFrame() returns the same frame again.
    if (m_frame.isNull() || outcome == Outcome::Kept)
        return true;
    // The frame is cleared first, so the next newestFrame() draws the following page instead of
    // repeating this one.
    m_frame = QImage();
    const QString path = m_current.path;
    const int pages = m_file.pageCount();
    const int page = m_current.page++;
    if (m_current.page >= pages) {
        m_file.close();
        m_current = Current();
    }
    return settlePage(path, pages, page, outcome, reason);
}

bool FolderSource::moveTo(const QString& path, const QString& subfolder, QString* movedPath) {
    int error = 0;
    const QString moved = capture::MoveWithoutOverwriting(path, QDir(m_folder).filePath(subfolder), &error);
    if (movedPath)
        *movedPath = moved;
    // A file that someone else already moved away also counts as done.
    if (!moved.isEmpty() || isGone(path)) {
        m_listing.remove(path);
        return true;
    }
    // One file that will not move does not stop the reading; a folder that
    // cannot be written does, before anything more is stored.
    if (const QString refusal = writeRefusal(); !refusal.isEmpty()) {
        folderFailed(refusal);
        return false;
    }
    note(path, QStringLiteral("Dosya \"%1\" klasörüne taşınamadı: %2").arg(subfolder, capture::ErrorNumberText(error)));
    // m_running turns false if writing the note's reason line found the disk full.
    return m_running;
}

bool FolderSource::moveToUnread(const QString& path, const QString& reason) {
    QString moved;
    if (!moveTo(path, unreadFolderName(), &moved))
        return false;
    // moveTo() succeeded without moving: the file was gone, or it was noted and set aside. Either
    // way nothing is counted.
    if (moved.isEmpty())
        return true;
    ++m_unread;
    // The reason names the file as it is now called in the subfolder, which may carry an added
    // number.
    return writeReason(QFileInfo(moved).fileName() + QStringLiteral(": ") + reason);
}

bool FolderSource::writeReason(const QString& line) {
    const QString into = QDir(m_folder).filePath(unreadFolderName());
    // The subfolder is made here because a file noted in place can need a reason line before any
    // file was moved there.
    QDir().mkpath(into);
    const int error = capture::AppendLine(QDir(into).filePath(reasonsFileName()), line);
    if (error == 0)
        return true;
    if (capture::IsDiskFull(error)) {
        folderFailed(QStringLiteral("Resim klasörünün bulunduğu diskte yer kalmadı: %1\nTarama durduruldu; diskte "
                                    "yer açıp yeniden başlatınız. Okunan sonuçlar kaydedildi.")
                         .arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    // addNote(), not note(): note() itself writes a reason line, so a failing write would recurse
    // through it.
    addNote(QStringLiteral("%1 yazılamadı: %2").arg(reasonsFileName(), capture::ErrorNumberText(error)));
    return true;
}

void FolderSource::addNote(const QString& text) {
    m_notes << text;
    // Only the newest KeptNotes, 20, are kept; the oldest go first.
    while (m_notes.size() > KeptNotes)
        m_notes.removeFirst();
    emit noted(text);
}

void FolderSource::note(const QString& path, const QString& reason) {
    // Set aside first, so the listing does not offer the file again until it changes. A failure
    // while writing the reason shows up in m_running, which callers check.
    m_listing.setAside(path);
    const QString text = QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
    addNote(text);
    writeReason(text + QStringLiteral(" (Dosya klasörde bırakıldı; değişince yeniden denenecek.)"));
}

QImage FolderSource::previewFrame() const { return m_frame; }

QString FolderSource::moveWithoutOverwriting(const QString& path, const QString& intoFolder) {
    return capture::MoveWithoutOverwriting(path, intoFolder);
}

QDialog* FolderSource::createSettingsDialog(QWidget* parent) {
    return createNothingToSetDialog(QStringLiteral("Resim klasörünün ayarlanacak bir özelliği yok."), parent);
}
