#include "platform/capture/folder_source.h"

#include "platform/imaging/picture_decoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QStringList& imagePatterns() {
    static const QStringList patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                         QStringLiteral("*.bmp"), QStringLiteral("*.tif"),  QStringLiteral("*.tiff")};
    return patterns;
}

} // namespace

QString FolderSource::inputName() { return QStringLiteral("Resim Klasörü…"); }

QString FolderSource::readFolderName() { return QStringLiteral("okundu"); }

QString FolderSource::unreadFolderName() { return QStringLiteral("okunamadi"); }

QString FolderSource::reasonsFileName() { return QStringLiteral("nedenler.txt"); }

FolderSource::FolderSource(const QString& folder, QObject* parent) : VideoSource(parent), m_folder(folder) {}

void FolderSource::setFolder(const QString& folder) {
    if (folder == m_folder)
        return;
    disconnectInput();
    m_folder = folder;
    m_lastLooks.clear();
    m_unread = 0;
}

QString FolderSource::folder() const { return m_folder; }

QString FolderSource::currentFile() const { return m_frame.isNull() ? QString() : m_current.path; }

int FolderSource::currentPage() const { return m_current.page; }

int FolderSource::unreadCount() const { return m_unread; }

QStringList FolderSource::videoInputs() { return {inputName()}; }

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
    m_connected = true;
    clearError();
    return true;
}

void FolderSource::disconnectInput() {
    m_connected = false;
    m_running = false;
}

bool FolderSource::isConnected() const { return m_connected; }

bool FolderSource::run() {
    if (!m_connected) {
        fail(QStringLiteral("Resim klasörü bağlı değil."));
        return false;
    }
    m_running = true;
    clearError();
    return true;
}

bool FolderSource::isRunning() const { return m_running; }

QStringList FolderSource::readyFiles() {
    QDir dir(m_folder);
    QFileInfoList found = dir.entryInfoList(imagePatterns(), QDir::Files | QDir::Readable, QDir::NoSort);
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    const QDateTime settled = QDateTime::currentDateTime().addMSecs(-SettleMilliseconds);
    QHash<QString, Look> looks;
    QStringList ready;
    for (const QFileInfo& info : std::as_const(found)) {
        const Look look{info.size(), info.lastModified()};
        const QString path = info.absoluteFilePath();
        looks.insert(path, look);
        // A young file may still be growing: it waits for a look that finds
        // it as it was.
        const auto before = m_lastLooks.constFind(path);
        const bool unchanged =
            before != m_lastLooks.constEnd() && before->size == look.size && before->modified == look.modified;
        if (look.modified <= settled || unchanged)
            ready << path;
    }
    m_lastLooks = looks;
    return ready;
}

bool FolderSource::decodeCurrent() {
    const imaging::DecodedPicture picture =
        imaging::DecodePictureFile(m_current.path, imaging::FrameLimits(), m_current.page);
    if (picture.ok()) {
        m_frame = picture.image.convertToFormat(QImage::Format_RGB32);
        return true;
    }
    m_frame = QImage();
    const QString path = m_current.path;
    m_current = Current();
    moveToUnread(path, picture.errorText);
    return false;
}

QImage FolderSource::newestFrame() {
    if (!m_running) {
        setErrorQuietly(QStringLiteral("Resim klasörü çalışmıyor."));
        return {};
    }
    // A folder taken away (a memory stick pulled out) is a failure: nothing
    // more will arrive.
    if (!QFileInfo(m_folder).isDir()) {
        m_running = false;
        m_frame = QImage();
        fail(QStringLiteral("Resim klasörü bulunamadı: ") + QDir::toNativeSeparators(m_folder));
        return {};
    }
    // A frame not settled yet stays the frame, as long as its file is still there.
    if (!m_frame.isNull() && QFileInfo::exists(m_current.path))
        return m_frame.copy();
    m_frame = QImage();
    if (!m_current.path.isEmpty() && QFileInfo::exists(m_current.path) && decodeCurrent())
        return m_frame.copy();
    m_current = Current();
    for (const QString& path : readyFiles()) {
        m_current.path = path;
        m_current.pages = std::max(1, imaging::PictureFilePages(path));
        if (decodeCurrent()) {
            setErrorQuietly(QString());
            emit newFrame();
            return m_frame.copy();
        }
    }
    setErrorQuietly(QStringLiteral("Klasörde okunacak resim yok."));
    return {};
}

QImage FolderSource::previewFrame() const { return m_frame; }

bool FolderSource::settleSheet(Outcome outcome, const QString& reason) {
    if (m_frame.isNull() || outcome == Outcome::Kept)
        return true;
    if (outcome == Outcome::NotRead) {
        m_current.anyNotRead = true;
        if (m_current.reason.isEmpty())
            m_current.reason = reason;
    }
    m_frame = QImage();
    if (m_current.page + 1 < m_current.pages) {
        ++m_current.page;
        return true;
    }
    const bool moved =
        m_current.anyNotRead ? moveToUnread(m_current.path, m_current.reason) : moveCurrent(readFolderName());
    m_current = Current();
    return moved;
}

bool FolderSource::moveCurrent(const QString& subfolder) {
    if (moveWithoutOverwriting(m_current.path, QDir(m_folder).filePath(subfolder)).isEmpty()) {
        fail(QStringLiteral("Resim dosyası \"%1\" klasörüne taşınamadı: %2")
                 .arg(subfolder, QDir::toNativeSeparators(m_current.path)));
        return false;
    }
    return true;
}

bool FolderSource::moveToUnread(const QString& path, const QString& reason) {
    const QString into = QDir(m_folder).filePath(unreadFolderName());
    const QString moved = moveWithoutOverwriting(path, into);
    if (moved.isEmpty()) {
        fail(QStringLiteral("Resim dosyası \"%1\" klasörüne taşınamadı: %2")
                 .arg(unreadFolderName(), QDir::toNativeSeparators(path)));
        return false;
    }
    ++m_unread;
    QFile reasons(QDir(into).filePath(reasonsFileName()));
    if (reasons.open(QIODevice::Append | QIODevice::Text))
        reasons.write((QFileInfo(moved).fileName() + QStringLiteral(": ") + reason + QLatin1Char('\n')).toUtf8());
    return true;
}

QString FolderSource::moveWithoutOverwriting(const QString& path, const QString& intoFolder) {
    if (!QDir().mkpath(intoFolder))
        return {};
    const QFileInfo info(path);
    const QDir into(intoFolder);
    QString target = into.filePath(info.fileName());
    // Renaming never replaces an existing file: a taken name fails and the
    // next number is tried.
    for (int n = 2; n < 10000; ++n) {
        if (QFile::rename(path, target))
            return target;
        if (!QFileInfo::exists(path) || !QFileInfo::exists(target))
            return {};
        target = into.filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    }
    return {};
}

QDialog* FolderSource::createSettingsDialog(QWidget* parent) {
    return createNothingToSetDialog(QStringLiteral("Resim klasörünün ayarlanacak bir özelliği yok."), parent);
}
