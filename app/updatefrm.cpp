/*
 * Runs a self-update in steps: asking, downloading, trying and replacing. Start loads the
 * UpdateInfo and shows the question. InstallNow closes the working windows, builds the staged
 * paths and the journal, writes the journal, then starts the 10-minute deadline and Timer1. Each
 * Timer1 tick starts one download, but only while DownloadState is Finished; DownloadTerminated
 * records each result. Once every file is in, the files go into place directly, or the new program
 * is downloaded and InstallNewVersion runs it with --version. TrialEnded then replaces the files
 * and the program together and starts the new program. Every failure goes through Fail and
 * StopAll, which remove what the journal lists. FStep decides which buttons show.
 */
#include "app/updatefrm.h"
#include "ui_updatefrm.h"

#include "platform/net/filedownload.h"
#include "platform/widgets/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Lines of the status text are joined with CR LF.
const QString CrLf = QStringLiteral("\r\n");
const QString NothingChanged = QStringLiteral(" Hiçbir dosya değiştirilmedi.");

// A function-local static shared by every dialog, so SetProgramTrialTimeout changes the limit for
// all later trials. The default is 5000 ms.
int& trialTimeout() {
    static int value = 5000;
    return value;
}

// Update files may be large: a download ends when 30 s pass without a byte,
// when it passes 200 MB, or when the update's 10 minutes are up.
net::Limits DownloadLimits() { return net::Limits{0, 30000, qint64(200) * 1024 * 1024}; }

// Every text that comes from the version file or from the network is shown through
// ShownOutsideText.
QString Shown(const QString& outside) { return widgets::ShownOutsideText({outside}); }

// Example: an error with an empty notRestored list gives the error plus "nothing changed"; two
// paths that were not restored are listed with native separators and joined by commas.
QString InstallFailureText(const ReplaceOutcome& outcome) {
    QString text = QStringLiteral(" Yeni sürüm kurulamadı.") + CrLf + QLatin1Char(' ') + outcome.error + CrLf;
    if (outcome.notRestored.isEmpty())
        return text + NothingChanged;
    QStringList names;
    for (const QString& path : outcome.notRestored)
        names << QDir::toNativeSeparators(path);
    return text + QStringLiteral(" Şu dosyalar eski hallerine döndürülemedi: ") + names.join(QStringLiteral(", "));
}

} // namespace

// Example: with N entries allowed and N+3 given, N lines are shown, followed by one line that
// counts 3 more.
QString ListedEntries(const QStringList& entries) {
    QStringList lines;
    for (qsizetype i = 0; i < entries.size() && i < TUpdateFrm::ListedFiles; ++i)
        lines << Shown(entries.at(i));
    if (entries.size() > TUpdateFrm::ListedFiles)
        lines << QStringLiteral("ve %1 dosya daha").arg(entries.size() - TUpdateFrm::ListedFiles);
    return lines.join(CrLf);
}

// The dialog is created hidden and idle; nothing is fetched until Start and InstallNow have run.
TUpdateFrm::TUpdateFrm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TUpdateFrm>()) {
    ui->setupUi(this);
    // Closing the dialog is a way out like "Sonra" and "İptal".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog takes the size of its contents; the status text scrolls
    // within a bounded area, so no text makes it larger than the screen.
    ui->Layout->setSizeConstraint(QLayout::SetFixedSize);
    // Plain text, so a name from the server is never read as rich text.
    ui->LStatus->setTextFormat(Qt::PlainText);
    ui->LDosya->setTextFormat(Qt::PlainText);
    ui->LStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // A child of the dialog; FDownload fetches through it, and its limits apply to every file.
    http = new net::HttpClient(this);
    http->setObjectName(QStringLiteral("http"));
    http->setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    http->setAccept("text/html, */*");
    http->setLimits(DownloadLimits());

    FDownload = new net::FileDownload(http, this);
    connect(FDownload, &net::FileDownload::progress, this, &TUpdateFrm::ShowProgress);
    connect(FDownload, &net::FileDownload::finished, this, &TUpdateFrm::DownloadTerminated);

    // Polls every 500 ms and starts the next step only once the current download has ended.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TUpdateFrm::Timer1Timer);

    // Single-shot; InstallNow starts it with the scaled deadline, and on expiry the whole update
    // fails and is rolled back.
    FDeadline = new QTimer(this);
    FDeadline->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this, [this] {
        Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf +
             QStringLiteral(" Dosyalar 10 dakika içinde indirilemedi.") + CrLf + NothingChanged);
    });

    FTrialTimer = new QTimer(this);
    FTrialTimer->setSingleShot(true);
    // The negative id kills the trial's whole process group, and kill() ends the process itself;
    // TrialEnded then sees FTrialTimedOut.
    connect(FTrialTimer, &QTimer::timeout, this, [this] {
        FTrialTimedOut = true;
        if (FTrialGroup > 0)
            ::kill(pid_t(-FTrialGroup), SIGKILL);
        if (FTrial)
            FTrial->kill();
    });

    // Button1 stays hidden, but InstallNow clicks it in code to start the download loop.
    connect(ui->Button1, &QPushButton::clicked, this, &TUpdateFrm::Button1Click);
    connect(ui->BSimdiKur, &QPushButton::clicked, this, &TUpdateFrm::InstallNow);
    connect(ui->BSonra, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->BIptal, &QPushButton::clicked, this, &TUpdateFrm::Cancel);
    connect(ui->BKapat, &QPushButton::clicked, this, &QDialog::reject);

    // The running executable is the default; UpdateCheck sets the real program file through
    // SetProgramFile.
    SetProgramFile(QCoreApplication::applicationFilePath());
}

// A dialog closed before a successful install leaves no staged files behind.
TUpdateFrm::~TUpdateFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    // Timer1 stops first, so no tick can start a new download while the current one is aborted.
    Timer1->stop();
    FDownload->abort();
    EndTrial();
    if (!FInstalled)
        RemoveStaged();
}

// Example: the path /opt/x/prog gives ProgramRoot /opt/x/ with its trailing slash; every target is
// resolved inside this root.
void TUpdateFrm::SetProgramFile(const QString& path) {
    FProgramFile = QFileInfo(path).absoluteFilePath();
    ProgramRoot = QFileInfo(FProgramFile).absolutePath() + QLatin1Char('/');
}

QString TUpdateFrm::ProgramFile() const { return FProgramFile; }

void TUpdateFrm::SetWindowCloser(std::function<bool()> closer) { FWindowCloser = std::move(closer); }

bool TUpdateFrm::Installed() const { return FInstalled; }

void TUpdateFrm::SetProgramTrialTimeout(int msecs) { trialTimeout() = msecs; }

// Example: three files give the overall bar a range of 0 to 4.
void TUpdateFrm::Start(const UpdateInfo& info) {
    YeniVersiyon = info.YeniVersiyon;
    SiteRoot = info.SiteRoot;
    AnaProgramUrl = info.AnaProgramUrl;
    Dosyalar = info.Dosyalar;
    ui->PGenel->setRange(0, Dosyalar.size() + 1);
    ui->PGenel->setValue(0);
    ui->LPosition->setVisible(true);
    ui->PDosya->setVisible(true);
    ui->PDosya->setValue(0);
    ShowFileName(QStringLiteral("Yeni sürüm: %1").arg(VersionText(YeniVersiyon)));
    FAskText = QStringLiteral(" Programın yeni bir sürümü mevcut.") + CrLf +
               QStringLiteral(" Bilgisayarınıza kurmak için lütfen \"Şimdi kur\" butonuna tıklayın: açık "
                              "pencereler kapatılır, yeni sürüm indirilip denenir ve program yeniden açılır. "
                              "\"Sonra\" derseniz program bir sonraki açılışta yeniden sorar.") +
               CrLf + CrLf + ListedEntries(Dosyalar);
    ui->LStatus->setText(FAskText);
    FStep = Step::Asking;
    ShowButtons();
    // Nothing is fetched until the teacher says so; the button that starts
    // the downloads stays hidden.
    ui->Button1->hide();
}

void TUpdateFrm::InstallNow() {
    // Every window saves or asks through its own close; one that stays open
    // keeps its work, and nothing is fetched.
    if (FWindowCloser && !FWindowCloser()) {
        ui->LStatus->setText(QStringLiteral(" Açık bir pencere kapanmadığı için güncelleme başlamadı. Pencerelerdeki "
                                            "işinizi bitirip yeniden deneyin.") +
                             CrLf + CrLf + FAskText);
        return;
    }
    FStaged.clear();
    FJournal = {};
    // Field 2 of each entry is the local name. The staged files are recorded in the journal, and
    // the folders that do not exist yet are added only once.
    for (const QString& entry : std::as_const(Dosyalar)) {
        const QString target = LocalPathInFolder(ProgramRoot, ParseField(entry, QLatin1Char(';'), 2));
        FStaged.append({StagingPathOf(target), target, {}});
        FJournal.files << FStaged.last().staged;
        for (const QString& folder : MissingFolders(ProgramRoot, target)) {
            if (!FJournal.folders.contains(folder))
                FJournal.folders << folder;
        }
    }
    // The program itself is staged only when AnaProgramUrl is not blank.
    if (!AnaProgramUrl.trimmed().isEmpty()) {
        FNewProgram = StagingPathOf(FProgramFile);
        FJournal.files << FNewProgram;
    }
    FStep = Step::Working;
    ShowButtons();
    // Written before the first byte arrives: a start after a killed update
    // removes what it lists.
    if (const QString error = WriteUpdateJournal(ProgramRoot, FJournal); !error.isEmpty()) {
        Fail(QStringLiteral(" Güncelleme başlatılamadı: program klasörüne yazılamadı.") + CrLf + QLatin1Char(' ') +
             error + CrLf + NothingChanged);
        return;
    }
    ui->LStatus->setText(QStringLiteral(" Yeni sürüm indiriliyor. Durdurmak için \"İptal\" butonuna tıklayın.") + CrLf +
                         CrLf + ListedEntries(Dosyalar));
    // DownloadState is set to Finished so the first tick treats the slot as free; the click resets
    // InenDosya and starts Timer1.
    FDeadline->start(net::ScaledDeadline(DownloadDeadlineMs));
    DownloadState = net::RequestState::Finished;
    ui->Button1->click();
}

// The timers stop first, then the download and the trial, and only then are the staged files
// removed, so nothing writes into a file after it has been deleted.
void TUpdateFrm::StopAll() {
    Timer1->stop();
    FDeadline->stop();
    FDownload->abort();
    EndTrial();
    RemoveStaged();
    FStep = Step::Ended;
}

void TUpdateFrm::Cancel() {
    StopAll();
    QDialog::reject();
}

void TUpdateFrm::StartFileDownload(const QString& address, const QString& localPath) {
    // The file bar is reset to 0..1 for each file, and Busy makes Timer1 skip its ticks until
    // DownloadTerminated runs.
    Execute();
    DownloadState = net::RequestState::Busy;
    FDownload->start(QUrl(address), localPath);
}

void TUpdateFrm::DownloadTerminated() {
    DownloadState = FDownload->state();
    ui->LPosition->clear();
    // On success only the HTML test is made; the next Timer1 tick moves on.
    if (DownloadState == net::RequestState::Finished) {
        QFile file(FDownload->path());
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(HtmlCheckBytes) : QByteArray();
        file.close();
        // A web filter's or captive portal's page is not the file asked for.
        const bool programEntry = FDownload->path() == FNewProgram;
        // Example: a listed help.html that arrives as HTML is kept, but data.db or the program
        // arriving as HTML fails the update.
        if (LooksLikeHtml(head, FDownload->contentType()) && (programEntry || !IsHtmlName(FLocalName))) {
            DownloadState = net::RequestState::Failed;
            FailDownload(QStringLiteral("Dosya yerine bir web sayfası geldi (bir web filtresi ya da giriş sayfası "
                                        "olabilir)."));
        }
        return;
    }
    FailDownload(Shown(FDownload->error()));
}

void TUpdateFrm::FailDownload(const QString& reason) {
    Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf + QStringLiteral(" İndirilemeyen dosya: ") +
         Shown(FLocalName) + CrLf + QLatin1Char(' ') + reason + CrLf + NothingChanged);
}

// StopAll sets Ended, so afterwards only the close button shows.
void TUpdateFrm::Fail(const QString& text) {
    StopAll();
    ui->LStatus->setText(text);
    ShowButtons();
}

// An empty journal returns at once, and the journal is cleared afterwards, so a second call does
// nothing.
void TUpdateFrm::RemoveStaged() {
    if (FJournal.files.isEmpty() && FJournal.folders.isEmpty())
        return;
    RemoveUpdateFiles(ProgramRoot, FJournal);
    FJournal = {};
}

void TUpdateFrm::ShowFileName(const QString& name) {
    // A name from the version file may be of any length.
    ui->LDosya->setText(ui->LDosya->fontMetrics().elidedText(name, Qt::ElideMiddle, 360));
}

// Each step shows its own buttons: Asking shows install and later, Working shows cancel, Ended
// shows close.
void TUpdateFrm::ShowButtons() {
    ui->BSimdiKur->setVisible(FStep == Step::Asking);
    ui->BSonra->setVisible(FStep == Step::Asking);
    ui->BIptal->setVisible(FStep == Step::Working);
    ui->BKapat->setVisible(FStep == Step::Ended);
}

void TUpdateFrm::Button1Click() {
    InenDosya = 0;
    Timer1->start();
}

// InenDosya indexes Dosyalar while it is below FileListEnd, then holds the markers MainProgramNext
// and MainProgramLoaded. Example with two files: a tick starts entry 0 and sets 1; after that file
// ends, a tick starts entry 1, and 2 turns into MainProgramNext; the next free tick either
// replaces the files or starts the program download.
void TUpdateFrm::Timer1Timer() {
    if (DownloadState != net::RequestState::Finished)
        return;
    if (InenDosya < FileListEnd) {
        // An empty list goes straight to the program stage.
        if (Dosyalar.isEmpty()) {
            InenDosya = MainProgramNext;
            return;
        }
        const QString entry = Dosyalar.at(InenDosya);
        FLocalName = ParseField(entry, QLatin1Char(';'), 2);
        ShowFileName(FLocalName);
        // FStaged was built in the same order as Dosyalar, so the same index gives this entry's
        // staging path.
        StartFileDownload(SiteRoot + ParseField(entry, QLatin1Char(';'), 1), FStaged.at(InenDosya).staged);
        ++InenDosya;
        ui->PGenel->setValue(InenDosya);
        if (InenDosya >= Dosyalar.size())
            InenDosya = MainProgramNext;
        return;
    }
    if (InenDosya == MainProgramNext) {
        // With no program URL, only files are updated, and onInstalled is not called because
        // FInstalled stays false.
        if (AnaProgramUrl.trimmed().isEmpty()) {
            // Files only: they go into place together, and the running
            // program goes on.
            Timer1->stop();
            FDeadline->stop();
            const ReplaceOutcome outcome = ReplaceFiles(FStaged);
            if (!outcome.ok()) {
                Fail(InstallFailureText(outcome));
                return;
            }
            // This empties the journal, so the destructor's RemoveStaged finds nothing to remove.
            RemoveStaged();
            FStep = Step::Ended;
            accept();
            return;
        }
        ShowFileName(QStringLiteral("Programın son hali indirilirken lütfen bekleyiniz."));
        FLocalName = ParseField(AnaProgramUrl, QLatin1Char(';'), 2);
        StartFileDownload(SiteRoot + ParseField(AnaProgramUrl, QLatin1Char(';'), 1), FNewProgram);
        InenDosya = MainProgramLoaded;
        return;
    }
    Timer1->stop();
    FDeadline->stop();
    InstallNewVersion();
}

void TUpdateFrm::InstallNewVersion() {
    // A staged program that is missing fails the update before any trial.
    if (FNewProgram.isEmpty() || !QFile::exists(FNewProgram)) {
        Fail(QStringLiteral(" Yeni program dosyası bulunamadı: ") + Shown(FLocalName) + CrLf + NothingChanged);
        return;
    }
    // The new program is tried before anything is replaced.
    QFile::setPermissions(FNewProgram, QFile::permissions(FNewProgram) | QFile::ExeOwner | QFile::ExeUser |
                                           QFile::ReadOwner | QFile::ReadUser);
    ShowFileName(QStringLiteral("Yeni sürüm deneniyor…"));
    FTrial = new QProcess(this);
    FTrial->setProgram(FNewProgram);
    FTrial->setArguments({QStringLiteral("--version")});
    FTrial->setProcessChannelMode(QProcess::SeparateChannels);
    // A group of its own: whatever it starts ends with its trial.
    FTrial->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(FTrial, &QProcess::finished, this, &TUpdateFrm::TrialEnded);
    connect(FTrial, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            TrialEnded();
    });
    FTrialTimedOut = false;
    FTrialTimer->start(trialTimeout());
    // start() may report FailedToStart at once, which runs TrialEnded and clears FTrial; the
    // comparison then keeps a stale id from being recorded.
    QPointer<QProcess> trial = FTrial;
    trial->start();
    // Known from the fork on, not only once the start has been reported: a
    // stop that comes first still ends the whole group.
    if (trial && trial == FTrial)
        FTrialGroup = trial->processId();
}

// The trial is disconnected before kill, so killing it never runs TrialEnded; the wait for it is
// capped at 1 s.
void TUpdateFrm::EndTrial() {
    FTrialTimer->stop();
    if (FTrialGroup > 0)
        ::kill(pid_t(-FTrialGroup), SIGKILL);
    FTrialGroup = 0;
    if (!FTrial)
        return;
    QProcess* trial = FTrial;
    FTrial = nullptr;
    trial->disconnect(this);
    trial->kill();
    trial->waitForFinished(1000);
    trial->deleteLater();
}

void TUpdateFrm::TrialEnded() {
    FTrialTimer->stop();
    QProcess* trial = FTrial;
    FTrial = nullptr;
    trial->disconnect(this);
    // deleteLater defers the deletion, so trial can still be read below.
    trial->deleteLater();
    // Whatever the trial started goes with it.
    if (FTrialGroup > 0)
        ::kill(pid_t(-FTrialGroup), SIGKILL);
    FTrialGroup = 0;
    const QString expected = VersionText(YeniVersiyon);
    const QString printed = QString::fromUtf8(trial->readAllStandardOutput()).trimmed();
    QString reason;
    // The timeout is tested before the crash check, because the timer's SIGKILL makes a timed-out
    // trial look like a crash. Example: exit code 0 with a different version printed is refused as
    // a mismatch.
    if (trial->error() == QProcess::FailedToStart)
        reason = QStringLiteral(" Yeni sürüm çalıştırılamadı: indirilen program başlatılamadı.");
    else if (FTrialTimedOut)
        reason = QStringLiteral(" Yeni sürüm kurulmadı: indirilen program süresi içinde yanıt vermedi.");
    else if (trial->exitStatus() == QProcess::CrashExit)
        reason = QStringLiteral(" Yeni sürüm çalıştırılamadı: indirilen program çöktü.");
    else if (trial->exitCode() != 0 || printed != expected)
        reason =
            QStringLiteral(" Yeni sürüm kurulmadı: indirilen program beklenen sürümü (%1) bildirmedi.").arg(expected);
    if (!reason.isEmpty()) {
        Fail(reason + CrLf + NothingChanged);
        return;
    }
    // The files and the program go into place together, or none of them.
    QList<StagedFile> files = FStaged;
    // The program goes last, with its own backup path, in the same all-or-nothing ReplaceFiles
    // call as the files.
    files.append({FNewProgram, FProgramFile, BackupPathOf(FProgramFile)});
    const ReplaceOutcome outcome = ReplaceFiles(files);
    if (!outcome.ok()) {
        Fail(InstallFailureText(outcome));
        return;
    }
    // FInstalled is set before the start, so Installed() is true and onInstalled ends this program
    // even when the new one failed to start.
    FInstalled = true;
    RemoveStaged();
    FStep = Step::Ended;
    if (!StartInstalledProgram(FProgramFile))
        widgets::ShowMessage(this,
                             QStringLiteral("Yeni sürüm kuruldu, ancak başlatılamadı. Lütfen programı yeniden açınız."),
                             widgets::MessageKind::Warning);
    accept();
}

// During Working, Escape or the close button cancels and rolls the update back, instead of closing
// the dialog over a running update.
void TUpdateFrm::reject() {
    // Escape and the close button: "Sonra" while asking, "İptal" while the
    // update runs, "Kapat" after it failed.
    if (FStep == Step::Working) {
        Cancel();
        return;
    }
    QDialog::reject();
}

void TUpdateFrm::ShowProgress(qint64 received, qint64 total) {
    // The maximum is taken from total only while the bar is at 0 or 1 for the current file.
    // Example: total 5,000,000 gives that maximum; a total above INT_MAX is clamped, and an
    // unknown total keeps the range 0..1.
    if (ui->PDosya->value() <= 1 && total > 0)
        SetMaximum(int(qMin<qint64>(total, INT_MAX)));
    ui->PDosya->setValue(int(qMin<qint64>(received, ui->PDosya->maximum())));
    ui->LPosition->setText(ProgressText(qMax<qint64>(total, 0), received));
}

void TUpdateFrm::SetMaximum(int maximum) { ui->PDosya->setMaximum(maximum); }

void TUpdateFrm::Execute() {
    ui->PDosya->setRange(0, 1);
    ui->PDosya->setValue(0);
}
