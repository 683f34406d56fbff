#pragma once

#include "platform/capture/folder_listing.h"
#include "platform/capture/folder_lock.h"
#include "platform/capture/sheet_file.h"
#include "platform/capture/video_source.h"

#include <QHash>
#include <QString>
#include <QStringList>

// A folder of image and PDF files as a camera: a document scanner, a copier
// or a phone writes sheets into it, and each read takes the oldest file (by
// modification time, then by name) as the frame; a picture holds one sheet,
// a multi-page TIFF or a PDF one sheet a page. The reader of the frame
// settles it with settleSheet(): a stored sheet's file moves to the
// subfolder "okundu" after its last page, a sheet that could not be read
// to "okunamadi" with its reason in "nedenler.txt", and a kept sheet stays
// to be read again. Nothing is deleted or overwritten: a name already
// present in the subfolder gets a number added.
//
// A folder with no file waiting gives no frame and is not failing. A file
// is read only once its size and time have stopped changing (a scanner may
// still be writing it); a file that is no picture, is damaged or too large
// goes to "okunamadi" at once and the next file is read.
//
// The folder fights back at times. A file that cannot be read at all (no
// permission, a pipe or device, or a link to one, which is never opened) or
// that cannot be moved is named with its reason in notes() and in
// "nedenler.txt", and skipped until it changes. A folder that cannot be
// written is refused before its first sheet is read, and one that stops
// being writable, or whose disk fills up, stops the source with the
// reason. Only one program reads a folder at a time (FolderLock).
class FolderSource : public VideoSource {
    Q_OBJECT

public:
    enum class Outcome {
        Stored,  // the sheet was read and its result stored
        NotRead, // not taken for a sheet, or its student was not found
        Kept,    // scanning stopped on it: it stays for the next start
    };

    // The name of the folder's one input, as the camera list shows it.
    static QString inputName();
    // Subfolders of the chosen folder.
    static QString readFolderName();
    static QString unreadFolderName();
    // The file in "okunamadi" that lists each file moved there and why.
    static QString reasonsFileName();
    // A file younger than this is read only after a look that finds it unchanged.
    static constexpr qint64 SettleMilliseconds = capture::FolderListing::SettleMilliseconds;
    // Notes kept for the window.
    static constexpr int KeptNotes = 20;

    // Why a folder cannot be the source: it is the program's own "okundu"
    // or "okunamadi", or lies inside one. Empty when it can.
    static QString refusalOf(const QString& folder);

    explicit FolderSource(const QString& folder = {}, QObject* parent = nullptr);

    void setFolder(const QString& folder);
    QString folder() const;

    // The file (and page) of the current frame; empty when there is none.
    QString currentFile() const;
    int currentPage() const;

    // Settles the current frame's sheet. reason says why a sheet was not
    // read. False when the folder itself failed (it cannot be written, its
    // disk is full): the source has then stopped and errorText() says why.
    bool settleSheet(Outcome outcome, const QString& reason = {});

    // Reading ahead, as a batch does: files are taken here, opened and
    // drawn elsewhere (any thread, with a SheetFile of its own), and settled
    // here page by page, in the order they were taken. The settling calls
    // return false when the folder itself failed, as settleSheet() does.
    struct Taking {
        QString path; // empty when no file is waiting
        int firstPage = 0;
    };
    // The oldest file waiting, and the page to begin at: a file whose
    // reading stopped part way begins at the page not settled.
    Taking takeFile();
    // A taken file that was not read after all: it is offered again.
    void giveBack(const QString& path);
    // A taken file whose pages changed since its reading stopped part way:
    // it is offered again, to be read whole.
    void readAgainWhole(const QString& path);
    // A taken file that could not be opened, and why.
    bool settleUnopened(const QString& path, capture::SheetFile::Opened opened, const QString& reason);
    // Page `page` of a taken file of `pages` pages. The file moves after
    // its last page; a kept page is given back, to be read first next time.
    bool settlePage(const QString& path, int pages, int page, Outcome outcome, const QString& reason = {});

    // Files moved to "okunamadi" since the folder was chosen.
    int unreadCount() const;
    // Files that could not be read or moved, newest last, each as
    // "name: reason"; at most KeptNotes.
    QStringList notes() const;
    // Sheet files in the folder, and those of them waiting to be read.
    int filesPresent() const;
    int filesWaiting() const;
    const capture::FolderListing& listing() const { return m_listing; }

    QStringList videoInputs() override;
    bool connectInput() override;
    void disconnectInput() override;
    bool isConnected() const override;
    bool run() override;
    bool isRunning() const override;
    QImage newestFrame() override;
    QImage previewFrame() const override;
    QDialog* createSettingsDialog(QWidget* parent = nullptr) override;

    // Moves a file into a folder under its own name, or with " (2)", " (3)"
    // ... before its extension when that name is taken. The new path, or
    // empty when it could not be moved.
    static QString moveWithoutOverwriting(const QString& path, const QString& intoFolder);

signals:
    // A file was named in notes().
    void noted(const QString& note);

private:
    struct Current {
        QString path;
        int page = 0;
    };

    // Opens the next file that can be read; false when no file is waiting
    // or the folder failed.
    bool openNextFile();
    // A file is done: it moves where its pages' outcomes say.
    bool finishFile(const QString& path, const QStringList& reasons);
    // Moves a file aside; false when the folder itself failed.
    bool moveToUnread(const QString& path, const QString& reason);
    bool moveTo(const QString& path, const QString& subfolder, QString* movedPath);
    // A file that cannot be read or moved: named, and skipped until it changes.
    void note(const QString& path, const QString& reason);
    void addNote(const QString& text);
    // Writes a line to "nedenler.txt"; false when the folder failed.
    bool writeReason(const QString& line);
    // The folder failed: the source stops and says why.
    void folderFailed(const QString& reason);
    // Why the folder cannot be written (0 when it can); the subfolders are made.
    QString writeRefusal();

    QString m_folder;
    bool m_connected = false;
    bool m_running = false;
    capture::FolderListing m_listing;
    capture::FolderLock m_lock;
    capture::SheetFile m_file;
    Current m_current;
    QImage m_frame;
    // Files settled part way: the next page, and why pages were not read.
    struct Progress {
        int nextPage = 0;
        QStringList reasons;
    };
    QHash<QString, Progress> m_progress;
    int m_unread = 0;
    QStringList m_notes;
};
