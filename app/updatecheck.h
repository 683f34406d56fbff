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
// next start tries again. When the file announces a newer version, the
// update dialog is shown over the owner; an update whose entries cannot be
// installed is refused as a whole, and the teacher is told which entry and
// why.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    // owner also owns the check: closing it ends the check.
    UpdateCheck(QWidget* owner, qint32 installedVersion, const QString& programFile);
    ~UpdateCheck() override;

    void start();
    bool isRunning() const;

    // Called once an update has been installed and the new program started:
    // the running program is to end.
    std::function<void()> onInstalled;

signals:
    // The check has ended: no newer version, a failed request, a refused
    // update, or the update dialog has closed.
    void finished();

private:
    void versionFileArrived();

    QWidget* m_owner;
    qint32 m_installed;
    QString m_programFile;
    std::unique_ptr<net::HttpClient> m_client;
    std::unique_ptr<net::HttpRequest> m_request;
};

// The message that tells the teacher which entry refused the update, and why.
QString RefusedUpdateMessage(const RefusedEntry& refused);

// The bounds of the version file request.
net::Limits VersionFileLimits();

// Starts the check for a main window when the system does not report the
// machine offline; nullptr when not started.
UpdateCheck* StartAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile,
                            std::function<void()> onInstalled);
