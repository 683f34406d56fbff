#pragma once

#include "platform/capture/video_source.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// A folder of image files as a camera: a document scanner or a phone writes
// sheets into it, and each read takes the oldest image (by modification
// time, then by name) as the frame; one image holds one sheet, a multi-page
// TIFF one sheet per page. The reader of the frame settles it with
// settleSheet(): a stored sheet's file moves to the subfolder "okundu", a
// sheet that could not be read to "okunamadi", and a kept sheet stays to be
// read again. Nothing is deleted or overwritten: a name already present in
// the subfolder gets a number added.
//
// A folder with no image waiting gives no frame and is not failing. A file
// is read only once its size and time have stopped changing (a scanner may
// still be writing it); a file that is no picture, is damaged or too large
// goes to "okunamadi" at once, its reason written beside it, and the next
// file is read.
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
    static constexpr qint64 SettleMilliseconds = 2000;

    explicit FolderSource(const QString& folder = {}, QObject* parent = nullptr);

    void setFolder(const QString& folder);
    QString folder() const;

    // The file (and page) of the current frame; empty when there is none.
    QString currentFile() const;
    int currentPage() const;

    // Settles the current frame's sheet. reason says why a sheet was not
    // read. False when the file could not be moved; errorText() says why.
    bool settleSheet(Outcome outcome, const QString& reason = {});

    // Files moved to "okunamadi" since the folder was chosen.
    int unreadCount() const;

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

private:
    struct Look {
        qint64 size = -1;
        QDateTime modified;
    };
    struct Current {
        QString path;
        Look look;
        int page = 0;
        int pages = 1;
        bool anyNotRead = false;
        QString reason;
    };

    // Image files of the folder ready to be read, oldest first.
    QStringList readyFiles();
    // Decodes the current page; false (the file moved away) when it is no picture.
    bool decodeCurrent();
    bool moveCurrent(const QString& subfolder);
    bool moveToUnread(const QString& path, const QString& reason);

    QString m_folder;
    bool m_connected = false;
    bool m_running = false;
    QHash<QString, Look> m_lastLooks;
    Current m_current;
    QImage m_frame;
    int m_unread = 0;
};
