#include "app/updatefrm.h"
#include "ui_updatefrm.h"

#include "platform/net/filedownload.h"
#include "platform/widgets/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

const QString CrLf = QStringLiteral("\r\n");

int& trialTimeout() {
    static int value = 5000;
    return value;
}

// Update files may be large: a download ends only when 30 s pass without a
// byte, or when it passes 200 MB.
net::Limits DownloadLimits() { return net::Limits{0, 30000, qint64(200) * 1024 * 1024}; }

} // namespace

TUpdateFrm::TUpdateFrm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TUpdateFrm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog grows with its text, so a failure is read whole.
    ui->Layout->setSizeConstraint(QLayout::SetFixedSize);
    ui->LStatus->setTextFormat(Qt::PlainText);
    ui->LDosya->setTextFormat(Qt::PlainText);
    ui->LStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    http = new net::HttpClient(this);
    http->setObjectName(QStringLiteral("http"));
    http->setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    http->setAccept("text/html, */*");
    http->setLimits(DownloadLimits());

    FDownload = new net::FileDownload(http, this);
    connect(FDownload, &net::FileDownload::progress, this, &TUpdateFrm::ShowProgress);
    connect(FDownload, &net::FileDownload::finished, this, &TUpdateFrm::DownloadTerminated);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TUpdateFrm::Timer1Timer);

    FTrialTimer = new QTimer(this);
    FTrialTimer->setSingleShot(true);
    connect(FTrialTimer, &QTimer::timeout, this, [this] {
        if (FTrial)
            FTrial->kill();
    });

    connect(ui->Button1, &QPushButton::clicked, this, &TUpdateFrm::Button1Click);
    connect(ui->BKapat, &QPushButton::clicked, this, &QDialog::reject);

    SetProgramFile(QCoreApplication::applicationFilePath());
}

TUpdateFrm::~TUpdateFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    Timer1->stop();
    FDownload->abort();
    if (FTrial) {
        FTrial->disconnect(this);
        FTrial->kill();
        FTrial->waitForFinished(1000);
    }
    if (!FInstalled)
        RemoveStaged();
}

void TUpdateFrm::SetProgramFile(const QString& path) {
    FProgramFile = QFileInfo(path).absoluteFilePath();
    ProgramRoot = QFileInfo(FProgramFile).absolutePath() + QLatin1Char('/');
}

QString TUpdateFrm::ProgramFile() const { return FProgramFile; }

bool TUpdateFrm::Installed() const { return FInstalled; }

void TUpdateFrm::SetProgramTrialTimeout(int msecs) { trialTimeout() = msecs; }

void TUpdateFrm::Start(const UpdateInfo& info) {
    YeniVersiyon = info.YeniVersiyon;
    SiteRoot = info.SiteRoot;
    AnaProgramUrl = info.AnaProgramUrl;
    Dosyalar = info.Dosyalar;
    ui->PGenel->setRange(0, Dosyalar.size() + 1);
    ui->PGenel->setValue(0);
    ui->LPosition->setVisible(true);
    ui->PDosya->setVisible(true);
    ui->LStatus->setText(QStringLiteral(" Programın yeni bir sürümü mevcut.") + CrLf +
                         QStringLiteral(" Bilgisayarınıza indirmek için lütfen \"Yükle\" butonuna tıklayın.") + CrLf +
                         CrLf + Dosyalar.join(CrLf));
    // The downloads start at once; the button stays hidden.
    DownloadState = net::RequestState::Finished;
    ui->Button1->hide();
    ui->Button1->click();
    ui->PDosya->setValue(0);
}

void TUpdateFrm::StartFileDownload(const QString& address, const QString& localPath) {
    Execute();
    DownloadState = net::RequestState::Busy;
    FDownload->start(QUrl(address), localPath);
}

void TUpdateFrm::DownloadTerminated() {
    DownloadState = FDownload->state();
    ui->LPosition->clear();
    if (DownloadState == net::RequestState::Finished) {
        QFile file(FDownload->path());
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(1024) : QByteArray();
        file.close();
        // A web filter's or captive portal's page is not the file asked for.
        const bool programEntry = FDownload->path() == FNewProgram;
        if (LooksLikeHtml(head, FDownload->contentType()) && (programEntry || !IsHtmlName(FLocalName))) {
            DownloadState = net::RequestState::Failed;
            Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf + QStringLiteral(" İndirilemeyen dosya: ") +
                 FLocalName + CrLf +
                 QStringLiteral(" Dosya yerine bir web sayfası geldi (bir web filtresi ya da giriş sayfası "
                                "olabilir). Hiçbir dosya değiştirilmedi."));
        }
        return;
    }
    Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf + QStringLiteral(" İndirilemeyen dosya: ") + FLocalName +
         CrLf + QLatin1Char(' ') + widgets::ShownOutsideText({FDownload->error()}) + CrLf +
         QStringLiteral(" Hiçbir dosya değiştirilmedi."));
}

void TUpdateFrm::Fail(const QString& text) {
    Timer1->stop();
    FDownload->abort();
    RemoveStaged();
    ui->LStatus->setText(text);
    ui->BKapat->show();
}

void TUpdateFrm::RemoveStaged() {
    for (const StagedFile& file : std::as_const(FStaged))
        QFile::remove(file.staged);
    if (!FNewProgram.isEmpty())
        QFile::remove(FNewProgram);
}

void TUpdateFrm::Button1Click() {
    InenDosya = 0;
    Timer1->start();
}

void TUpdateFrm::Timer1Timer() {
    if (DownloadState != net::RequestState::Finished)
        return;
    if (InenDosya < FileListEnd) {
        if (Dosyalar.isEmpty()) {
            InenDosya = MainProgramNext;
            return;
        }
        const QString entry = Dosyalar.at(InenDosya);
        FLocalName = ParseField(entry, QLatin1Char(';'), 2);
        ui->LDosya->setText(FLocalName);
        const QString target = LocalPathInFolder(ProgramRoot, FLocalName);
        FStaged.append({StagingPathOf(target), target});
        StartFileDownload(SiteRoot + ParseField(entry, QLatin1Char(';'), 1), FStaged.last().staged);
        ++InenDosya;
        ui->PGenel->setValue(InenDosya);
        if (InenDosya >= Dosyalar.size())
            InenDosya = MainProgramNext;
        return;
    }
    if (InenDosya == MainProgramNext) {
        if (AnaProgramUrl.trimmed().isEmpty()) {
            Timer1->stop();
            PutInPlace();
            if (ui->BKapat->isHidden())
                accept();
            return;
        }
        ui->LDosya->setText(QStringLiteral("Programın son hali indirilirken lütfen bekleyiniz."));
        FLocalName = ParseField(AnaProgramUrl, QLatin1Char(';'), 2);
        FNewProgram = StagingPathOf(FProgramFile);
        StartFileDownload(SiteRoot + ParseField(AnaProgramUrl, QLatin1Char(';'), 1), FNewProgram);
        InenDosya = MainProgramLoaded;
        return;
    }
    Timer1->stop();
    InstallNewVersion();
}

void TUpdateFrm::InstallNewVersion() {
    if (FNewProgram.isEmpty() || !QFile::exists(FNewProgram)) {
        Fail(QStringLiteral(" Yeni program dosyası bulunamadı: ") + FLocalName);
        return;
    }
    // The new program is tried before anything is replaced.
    QFile::setPermissions(FNewProgram, QFile::permissions(FNewProgram) | QFile::ExeOwner | QFile::ExeUser |
                                           QFile::ReadOwner | QFile::ReadUser);
    ui->LDosya->setText(QStringLiteral("Yeni sürüm deneniyor…"));
    FTrial = new QProcess(this);
    FTrial->setProgram(FNewProgram);
    FTrial->setArguments({QStringLiteral("--version")});
    FTrial->setProcessChannelMode(QProcess::SeparateChannels);
    connect(FTrial, &QProcess::finished, this, &TUpdateFrm::TrialEnded);
    connect(FTrial, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            TrialEnded();
    });
    FTrialTimer->start(trialTimeout());
    FTrial->start();
}

void TUpdateFrm::TrialEnded() {
    FTrialTimer->stop();
    QProcess* trial = FTrial;
    FTrial = nullptr;
    trial->disconnect(this);
    trial->deleteLater();
    const QString expected = VersionText(YeniVersiyon);
    const QString printed = QString::fromUtf8(trial->readAllStandardOutput()).trimmed();
    const bool ran = trial->error() != QProcess::FailedToStart && trial->exitStatus() == QProcess::NormalExit &&
                     trial->state() == QProcess::NotRunning;
    if (!ran || trial->exitCode() != 0 || printed != expected) {
        QString reason;
        if (trial->error() == QProcess::FailedToStart)
            reason = QStringLiteral("çalıştırılamadı");
        else if (!ran)
            reason = QStringLiteral("süresi içinde yanıt vermedi");
        else
            reason = QStringLiteral("beklenen sürümü (%1) bildirmedi").arg(expected);
        Fail(QStringLiteral(" Yeni sürüm kurulmadı: indirilen program ") + reason +
             QStringLiteral(". Hiçbir dosya değiştirilmedi."));
        return;
    }
    PutInPlace();
    if (!ui->BKapat->isHidden())
        return;
    const QString error = ReplaceProgramFile(FProgramFile, FNewProgram);
    if (!error.isEmpty()) {
        Fail(QStringLiteral(" Yeni sürüm kurulamadı.") + CrLf + QLatin1Char(' ') + error);
        return;
    }
    FInstalled = true;
    if (!StartInstalledProgram(FProgramFile))
        widgets::ShowMessage(this,
                             QStringLiteral("Yeni sürüm kuruldu, ancak başlatılamadı. Lütfen programı yeniden açınız."),
                             widgets::MessageKind::Warning);
    accept();
}

void TUpdateFrm::PutInPlace() {
    const QString error = ReplaceFiles(FStaged);
    if (!error.isEmpty()) {
        Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf + QLatin1Char(' ') + error);
        return;
    }
    FStaged.clear();
}

void TUpdateFrm::reject() {
    // Escape cannot break off an update under way.
    if (Timer1->isActive() || DownloadState == net::RequestState::Busy || FTrial)
        return;
    QDialog::reject();
}

void TUpdateFrm::ShowProgress(qint64 received, qint64 total) {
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
