/*
 * Fetches the version file once at start and decides whether a newer version is on offer.
 * StartAppUpdate builds an UpdateCheck parented to the owner and calls start, which sends the
 * request. versionFileArrived filters the answer and picks a path: a once-per-version notice for a
 * packaged program, a refusal message, or the update dialog. Each shown message or dialog waits,
 * through WhenNothingIsOpen, until no modal or popup is active. Every path ends by emitting
 * finished; a deferred path emits it only after its action has run.
 */
#include "app/updatecheck.h"

#include "app/makerserver.h"
#include "app/updatefrm.h"
#include "app/workingwindows.h"
#include "platform/net/httpclient.h"
#include "platform/net/reachability.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

namespace {

// Key in the notice memory file that holds the last version announced; announce reads it and
// writes it back.
const QString AnnouncedKey = QStringLiteral("Guncelleme/DuyurulanSurum");

// Runs then on the owner's thread as soon as no dialog, message box or menu
// is open: nothing of the update comes up over work under way.
void WhenNothingIsOpen(QObject* context, std::function<void()> then) {
    // With nothing open, the action runs at once inside the caller, before WhenNothingIsOpen
    // returns.
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
        then();
        return;
    }
    // The timer is a child of context, and its connection uses context too, so destroying the
    // check drops the pending action unrun.
    auto* wait = new QTimer(context);
    wait->setInterval(500);
    QObject::connect(wait, &QTimer::timeout, context, [wait, then = std::move(then)] {
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        // deleteLater rather than delete keeps this lambda, and the then it captured, alive while
        // it runs; stop keeps it from firing again before the deletion.
        wait->deleteLater();
        wait->stop();
        then();
    });
    wait->start();
}

} // namespace

QString RefusedUpdateMessage(const RefusedEntry& refused) {
    // The entry comes from the server: a NUL is shown as such, and a long
    // entry is cut like any text from outside.
    QString entry = refused.entry;
    // A NUL becomes the two characters backslash and zero, so it shows as visible text.
    entry.replace(QChar(0), QStringLiteral("\\0"));
    return QStringLiteral("Programın yeni sürümü kurulmadı: sürüm dosyasındaki bir girdi geçersiz.\n\n"
                          "Girdi: %1\nNeden: %2")
        .arg(widgets::ShownOutsideText({entry}), refused.reason);
}

QString NewVersionNotice(qint32 version, const QString& address) {
    return QStringLiteral("Programın yeni bir sürümü var: %1\n\nİndirme adresi: %2\n\n"
                          "Program kendini güncellemez: yeni sürümü bu adresteki paketle kurunuz.")
        .arg(VersionText(version), widgets::ShownOutsideText({address}));
}

// A blank Paket, or a bare file name that IsWebAddress rejects, falls back to the root of the
// maker's site.
QString PackageAddress(const UpdateInfo& info) {
    const QString address = info.Paket.trimmed();
    if (net::IsWebAddress(QUrl(address)))
        return address;
    return MakerServerUrl(QStringLiteral("/"));
}

QString NoticeMemoryFile(const QString& writableFolder) {
    return QDir(writableFolder).filePath(QStringLiteral("guncelleme.ini"));
}

// The first field bounds the whole request to 10 s and the last caps the body at 1 MB; the middle
// field, the stall bound that downloads use, is 0 here.
net::Limits VersionFileLimits() { return net::Limits{10000, 0, 1024 * 1024}; }

UpdateCheck::UpdateCheck(QWidget* owner, qint32 installedVersion, const QString& programFile,
                         const QString& noticeMemory)
    : QObject(owner), m_owner(owner), m_installed(installedVersion), m_programFile(programFile),
      m_noticeMemory(noticeMemory) {}

UpdateCheck::~UpdateCheck() { m_request.reset(); }

void UpdateCheck::start() {
    m_client = std::make_unique<net::HttpClient>();
    m_client->setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    m_client->setAccept("text/html, */*");
    m_client->setLimits(VersionFileLimits());
    m_request.reset(m_client->get(QUrl(VersionFileUrl())));
    connect(m_request.get(), &net::HttpRequest::finished, this, &UpdateCheck::versionFileArrived);
}

// Becomes false once the answer is handled, because versionFileArrived releases m_request.
bool UpdateCheck::isRunning() const { return m_request && m_request->isRunning(); }

void UpdateCheck::versionFileArrived() {
    const net::HttpResult result = m_request->result();
    // The request is not deleted directly, since this slot runs from its own finished signal;
    // releasing it also leaves m_request null.
    m_request.release()->deleteLater();
    // A failed check says nothing at start: the program goes on, and the
    // next start tries again.
    if (!result.ok()) {
        emit finished();
        return;
    }
    // A web filter's or captive portal's page is no version file.
    if (LooksLikeHtml(result.body, result.contentType)) {
        emit finished();
        return;
    }
    const UpdateInfo info = ParseUpdateInfo(result.body);
    // Example: installed 41 and file 41 ends quietly, while file 42 goes on. A parsed version of 0
    // never counts as newer.
    if (info.YeniVersiyon == 0 || m_installed >= info.YeniVersiyon) {
        emit finished();
        return;
    }
    // AppUpdate passes a non-empty notice memory only for a packaged program, which never reaches
    // the refusal check or the dialog.
    if (!m_noticeMemory.isEmpty()) {
        announce(info);
        return;
    }
    // Every entry is checked against the program file before anything is offered; an empty entry
    // means none was refused.
    const RefusedEntry refused = FirstRefusedEntry(info, m_programFile);
    if (!refused.entry.isEmpty()) {
        // refused is captured by value, because the lambda may run after this method has returned.
        WhenNothingIsOpen(this, [this, refused] {
            widgets::ShowMessage(m_owner, RefusedUpdateMessage(refused), widgets::MessageKind::Warning);
            emit finished();
        });
        return;
    }
    WhenNothingIsOpen(this, [this, info] { offerUpdate(info); });
}

void UpdateCheck::announce(const UpdateInfo& info) {
    QSettings memory(m_noticeMemory, QSettings::IniFormat);
    // Example: the memory holds 42 and the file announces 42, so the check ends silently; 43 shows
    // the notice and stores 43. A missing key reads as 0.
    if (memory.value(AnnouncedKey).toInt() >= info.YeniVersiyon) {
        emit finished();
        return;
    }
    WhenNothingIsOpen(this, [this, info] {
        widgets::ShowMessage(m_owner, NewVersionNotice(info.YeniVersiyon, PackageAddress(info)),
                             widgets::MessageKind::Information);
        // The settings are opened again here, because the earlier object is gone by the time the
        // deferred action runs.
        QSettings memory(m_noticeMemory, QSettings::IniFormat);
        memory.setValue(AnnouncedKey, info.YeniVersiyon);
        emit finished();
    });
}

void UpdateCheck::offerUpdate(const UpdateInfo& info) {
    // The dialog deletes itself on close and blocks the whole application, but it is shown without
    // exec, so offerUpdate returns at once.
    auto* dialog = new TUpdateFrm(m_owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->SetProgramFile(m_programFile);
    dialog->EskiVersiyon = m_installed;
    dialog->AUrl = VersionFileUrl();
    // QPointer turns to null if the main window is destroyed before the closer runs.
    QPointer<QWidget> mainWindow = m_owner->window();
    dialog->SetWindowCloser([mainWindow, dialog] { return CloseWorkingWindows(mainWindow, dialog); });
    // finished is emitted however the dialog closes; onInstalled runs only after a real install.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog->Installed() && onInstalled)
            onInstalled();
        emit finished();
    });
    dialog->Start(info);
    dialog->show();
}

UpdateCheck* StartAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile,
                            std::function<void()> onInstalled, const QString& noticeMemory) {
    // When the system reports the machine offline, no check is made and onInstalled is dropped.
    if (!net::MayBeOnline())
        return nullptr;
    // QObject(owner) makes the owner delete the check, so the caller does not have to keep the
    // returned pointer.
    auto* check = new UpdateCheck(owner, installedVersion, programFile, noticeMemory);
    check->setObjectName(QStringLiteral("UpdateCheck"));
    check->onInstalled = std::move(onInstalled);
    check->start();
    return check;
}
