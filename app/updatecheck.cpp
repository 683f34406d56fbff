#include "app/updatecheck.h"

#include "app/updatefrm.h"
#include "platform/net/httpclient.h"
#include "platform/net/reachability.h"
#include "platform/widgets/messages.h"

#include <QWidget>

QString RefusedUpdateMessage(const RefusedEntry& refused) {
    // The entry comes from the server: a NUL is shown as such, and a long
    // entry is cut like any text from outside.
    QString entry = refused.entry;
    entry.replace(QChar(0), QStringLiteral("\\0"));
    return QStringLiteral("Programın yeni sürümü kurulmadı: sürüm dosyasındaki bir girdi geçersiz.\n\n"
                          "Girdi: %1\nNeden: %2")
        .arg(widgets::ShownOutsideText({entry}), refused.reason);
}

net::Limits VersionFileLimits() { return net::Limits{10000, 0, 1024 * 1024}; }

UpdateCheck::UpdateCheck(QWidget* owner, qint32 installedVersion, const QString& programFile)
    : QObject(owner), m_owner(owner), m_installed(installedVersion), m_programFile(programFile) {}

UpdateCheck::~UpdateCheck() { m_request.reset(); }

void UpdateCheck::start() {
    m_client = std::make_unique<net::HttpClient>();
    m_client->setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    m_client->setAccept("text/html, */*");
    m_client->setLimits(VersionFileLimits());
    m_request.reset(m_client->get(QUrl(VersionFileUrl())));
    connect(m_request.get(), &net::HttpRequest::finished, this, &UpdateCheck::versionFileArrived);
}

bool UpdateCheck::isRunning() const { return m_request && m_request->isRunning(); }

void UpdateCheck::versionFileArrived() {
    const net::HttpResult result = m_request->result();
    m_request.release()->deleteLater();
    // A failed check says nothing at start: the program goes on, and the
    // next start tries again.
    if (!result.ok()) {
        emit finished();
        return;
    }
    // A web filter's or captive portal's page is no version file.
    if (LooksLikeHtml(result.body.left(1024), result.contentType)) {
        emit finished();
        return;
    }
    const UpdateInfo info = ParseUpdateInfo(result.body);
    if (info.YeniVersiyon == 0 || m_installed >= info.YeniVersiyon) {
        emit finished();
        return;
    }
    const RefusedEntry refused = FirstRefusedEntry(info, m_programFile);
    if (!refused.entry.isEmpty()) {
        widgets::ShowMessage(m_owner, RefusedUpdateMessage(refused), widgets::MessageKind::Warning);
        emit finished();
        return;
    }
    auto* dialog = new TUpdateFrm(m_owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->SetProgramFile(m_programFile);
    dialog->EskiVersiyon = m_installed;
    dialog->AUrl = VersionFileUrl();
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog->Installed() && onInstalled)
            onInstalled();
        emit finished();
    });
    dialog->Start(info);
    dialog->show();
}

UpdateCheck* StartAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile,
                            std::function<void()> onInstalled) {
    if (!net::MayBeOnline())
        return nullptr;
    auto* check = new UpdateCheck(owner, installedVersion, programFile);
    check->setObjectName(QStringLiteral("UpdateCheck"));
    check->onInstalled = std::move(onInstalled);
    check->start();
    return check;
}
