#include "app/updatefrm.h"
#include "ui_updatefrm.h"

#include "app/appupdate.h"
#include "platform/net/filedownload.h"
#include "platform/widgets/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

TUpdateFrm::TUpdateFrm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TUpdateFrm>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    http = new net::HttpClient(this);
    http->setObjectName(QStringLiteral("http"));
    http->setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    http->setAccept("text/html, */*");
    http->setHeader("Content-Type", "*/*");
    connect(http, &net::HttpClient::progress, this, &TUpdateFrm::ShowProgress);

    FDownload = new net::FileDownload(http, this);
    connect(FDownload, &net::FileDownload::finished, this, &TUpdateFrm::DownloadTerminated);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TUpdateFrm::Timer1Timer);

    connect(ui->Button1, &QPushButton::clicked, this, &TUpdateFrm::Button1Click);
    connect(ui->BKapat, &QPushButton::clicked, this, &QDialog::reject);

    SetProgramFile(QCoreApplication::applicationFilePath());
}

TUpdateFrm::~TUpdateFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TUpdateFrm::SetProgramFile(const QString& path) { FProgramFile = QFileInfo(path).absoluteFilePath(); }

QString TUpdateFrm::ProgramFile() const { return FProgramFile; }

bool TUpdateFrm::Installed() const { return FInstalled; }

bool TUpdateFrm::GetUpdateEp() {
    bool result = false;
    ui->LPosition->setVisible(true);
    ui->PDosya->setVisible(true);
    ProgramRoot = QFileInfo(FProgramFile).absolutePath() + QLatin1Char('/');

    const QString text = DownloadPage(AUrl);
    if (DownloadState != net::RequestState::Finished) {
        ui->LStatus->setText(QStringLiteral(" Web sitesine bağlanılamıyor!") + CrLf + CrLf +
                             QStringLiteral(" Lütfen Internet bağlantınızı kontrol ediniz."));
    } else {
        // The version file passes through "tmp.ini" in the program folder; a
        // folder that cannot take it still gets the check from the text.
        const QString tmpIni = ProgramRoot + QStringLiteral("tmp.ini");
        UpdateInfo info;
        QFile file(tmpIni);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush()) {
            file.close();
            info = ReadUpdateInfo(tmpIni);
        } else {
            info = ParseUpdateInfo(text.toUtf8());
        }
        file.close();
        QFile::remove(tmpIni);

        YeniVersiyon = info.YeniVersiyon;
        SiteRoot = info.SiteRoot;
        AnaProgramUrl = info.AnaProgramUrl;
        Dosyalar = info.Dosyalar;
        ui->PGenel->setRange(0, Dosyalar.size() + 1);
        ui->PGenel->setValue(0);

        const QString invalid = FirstInvalidEntry();
        if (YeniVersiyon == 0) {
            ui->LStatus->setText(QStringLiteral(" Güncelleme değerleri bulunamıyor!") + CrLf + CrLf +
                                 QStringLiteral(" Lütfen programın sürüm kontrol dosyasını kontrol edin.") + CrLf +
                                 CrLf + QStringLiteral(" (") + AUrl + QStringLiteral(")"));
        } else if (EskiVersiyon < YeniVersiyon && !invalid.isNull()) {
            // A name outside the program folder, or none at all: nothing of
            // this update is downloaded.
            ui->LStatus->setText(QStringLiteral(" Güncelleme dosya listesi geçersiz:") + CrLf + QLatin1Char(' ') +
                                 invalid);
        } else if (EskiVersiyon < YeniVersiyon) {
            result = true;
            ui->Button1->hide();
            ui->Button1->click();
            ui->LStatus->setText(QStringLiteral(" Programın yeni bir sürümü mevcut.") + CrLf +
                                 QStringLiteral(" Bilgisayarınıza indirmek için lütfen \"Yükle\" butonuna tıklayın.") +
                                 CrLf + CrLf + Dosyalar.join(CrLf));
        } else {
            ui->LStatus->setText(QStringLiteral(" Program Zaten Güncel"));
        }
    }
    ui->PDosya->setValue(0);
    return result;
}

QString TUpdateFrm::FirstInvalidEntry() const {
    for (const QString& entry : Dosyalar) {
        if (LocalPathInFolder(ProgramRoot, ParseField(entry, QLatin1Char(';'), 2)).isEmpty())
            return entry;
    }
    const QString program = AnaProgramUrl.trimmed();
    if (!program.isEmpty() && LocalPathInFolder(ProgramRoot, ParseField(program, QLatin1Char(';'), 2)).isEmpty())
        return program;
    return {};
}

QString TUpdateFrm::DownloadPage(const QString& address) {
    QString result;
    SetMaximum(1);
    SetIntProgress(0);
    Execute();
    QCoreApplication::processEvents();

    DownloadState = net::RequestState::Busy;
    SetIntProgress(1);
    const net::HttpResult reply = http->get(QUrl(address));
    DownloadState = reply.state;
    PageText.clear();
    ui->LPosition->clear();
    if (reply.state == net::RequestState::Finished) {
        PageText = QString::fromUtf8(reply.body);
        result = PageText;
        result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        result.replace(QLatin1Char('\n'), CrLf);
    } else if (reply.state == net::RequestState::Failed) {
        widgets::ShowMessage(this, reply.error, widgets::MessageKind::Error);
    }
    QCoreApplication::processEvents();
    return result;
}

void TUpdateFrm::StartFileDownload(const QString& address, const QString& localPath) {
    Execute();
    DownloadState = net::RequestState::Busy;
    FDownload->start(QUrl(address), localPath);
}

void TUpdateFrm::DownloadTerminated() {
    DownloadState = FDownload->state();
    PageText.clear();
    ui->LPosition->clear();
    if (DownloadState == net::RequestState::Finished)
        return;
    if (DownloadState == net::RequestState::Failed)
        widgets::ShowMessage(this, FDownload->error(), widgets::MessageKind::Error);
    Fail(QStringLiteral(" Güncelleme tamamlanamadı.") + CrLf + QStringLiteral(" İndirilemeyen dosya: ") + FLocalName +
         CrLf + QLatin1Char(' ') + FDownload->error());
}

void TUpdateFrm::Fail(const QString& text) {
    Timer1->stop();
    ui->LStatus->setText(text);
    ui->BKapat->show();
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
        StartFileDownload(SiteRoot + ParseField(entry, QLatin1Char(';'), 1),
                          LocalPathInFolder(ProgramRoot, FLocalName));
        ++InenDosya;
        ui->PGenel->setValue(InenDosya);
        if (InenDosya >= Dosyalar.size())
            InenDosya = MainProgramNext;
        return;
    }
    if (InenDosya == MainProgramNext) {
        if (AnaProgramUrl.trimmed().isEmpty()) {
            Timer1->stop();
            accept();
            return;
        }
        QThread::msleep(1000);
        ui->LDosya->setText(QStringLiteral("Programın son hali indirilirken lütfen bekleyiniz."));
        FLocalName = ParseField(AnaProgramUrl, QLatin1Char(';'), 2);
        FNewProgram = LocalPathInFolder(ProgramRoot, FLocalName);
        // Saved under another name when it is to have the running program's:
        // the running file must still be there to become the .BAK.
        if (FNewProgram == FProgramFile)
            FNewProgram += QStringLiteral(".new");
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

void TUpdateFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TUpdateFrm::FormShow() {
    // The shown dialog checks again and shows its own result; when that finds
    // nothing to install the downloads do not go on.
    if (!GetUpdateEp()) {
        Timer1->stop();
        ui->BKapat->show();
    }
}

void TUpdateFrm::reject() {
    // Escape cannot break off an update under way.
    if (Timer1->isActive() || DownloadState == net::RequestState::Busy)
        return;
    QDialog::reject();
}

void TUpdateFrm::ShowProgress(qint64 received, qint64 total) {
    if (!isVisible())
        return;
    if (ui->PDosya->value() <= 1 && total > 0)
        SetMaximum(int(qMin<qint64>(total, INT_MAX)));
    ui->PDosya->setValue(int(qMin<qint64>(received, ui->PDosya->maximum())));
    ui->LPosition->setText(ProgressText(qMax<qint64>(total, 0), received));
    QCoreApplication::processEvents();
}

void TUpdateFrm::SetMaximum(int maximum) { ui->PDosya->setMaximum(maximum); }

void TUpdateFrm::SetIntProgress(int value) {
    const int maximum = ui->PDosya->maximum();
    if (maximum <= 0 || value > maximum)
        return;
    ui->LPosition->setText(PercentText(value, maximum));
    ui->PDosya->setValue(value);
    QCoreApplication::processEvents();
}

void TUpdateFrm::Execute() {
    ui->PDosya->setRange(0, 1);
    ui->PDosya->setValue(0);
}
