#pragma once

#include "app/appupdate.h"
#include "platform/net/httpclient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The version check at start. It runs beside the main window, never holding
// it back: the version file is fetched within 10 s in all (a larger file than
// 1 MB is refused); an answer that has not come by then is dropped, and the
// next start tries again. When the file announces a newer version:
// - a program that updates itself shows the update dialog over the owner,
//   once no other dialog is open, and the dialog asks before it does
//   anything; an update whose entries cannot be installed is refused as a
//   whole, and the teacher is told which entry and why;
// - a program installed by the package (noticeMemory set) says so once per
//   version, naming it and the address to download it from, and replaces
//   nothing: the package manager updates it.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // owner also owns the check: closing it ends the check. noticeMemory:
    // the file that remembers the version last announced to a packaged
    // program; empty for a program that updates itself.
    UpdateCheck(QWidget* owner, qint32 installedVersion, const QString& programFile, const QString& noticeMemory = {});
    ~UpdateCheck() override;

    void start();
    bool isRunning() const;

    // Called once an update has been installed and the new program started:
    // the running program is to end.
    std::function<void()> onInstalled;

signals:
    // The check has ended: no newer version, a failed request, a refused
    // update, a notice shown, or the update dialog has closed.
    void finished();

private:
    void versionFileArrived();
    void announce(const UpdateInfo& info);
    void offerUpdate(const UpdateInfo& info);

    QWidget* m_owner;
    qint32 m_installed;
    QString m_programFile;
    QString m_noticeMemory;
    std::unique_ptr<net::HttpClient> m_client;
    std::unique_ptr<net::HttpRequest> m_request;
};

// The message that tells the teacher which entry refused the update, and why.
QString RefusedUpdateMessage(const RefusedEntry& refused);

// What a packaged program says of a newer version: the version and the
// address to download it from.
QString NewVersionNotice(qint32 version, const QString& address);

// The address a newer version is downloaded from: the version file's
// Update/Paket when it is a web address, else the maker's web site.
QString PackageAddress(const UpdateInfo& info);

// The file in a packaged program's writable folder that remembers the
// version last announced.
QString NoticeMemoryFile(const QString& writableFolder);

// The bounds of the version file request.
net::Limits VersionFileLimits();

// Starts the check for a main window when the system does not report the
// machine offline; nullptr when not started.
UpdateCheck* StartAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile,
                            std::function<void()> onInstalled, const QString& noticeMemory = {});
