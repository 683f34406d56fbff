#pragma once

#include "app/appupdate.h"
#include "platform/net/httpclient.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTimer;

namespace net {
class FileDownload;
}

namespace Ui {
class TUpdateFrm;
}

// The update dialog: downloads the files a version file lists, one after
// another (polled by a 500 ms timer), each beside its target, then the new
// main program. Nothing is replaced until every file has arrived whole and
// none is a web page sent in place of a file; then the new program is tried
// ("--version" must print the announced version and end within 5 s). Only
// then are the files put in place, the running program replaced (it stays
// as .BAK) and the new one started. A failed step removes what was
// downloaded, shows the whole reason and a "Kapat" button; start-up then
// goes on with the running program.
class TUpdateFrm : public QDialog {
    Q_OBJECT

public:
    explicit TUpdateFrm(QWidget* parent = nullptr);
    ~TUpdateFrm() override;

    // Counter values shared with the file index: below this the counter is the
    // next file; MainProgramNext and MainProgramLoaded follow the list.
    static constexpr int FileListEnd = 9990;
    static constexpr int MainProgramNext = 9991;
    static constexpr int MainProgramLoaded = 9992;

    qint32 EskiVersiyon = 0; // installed version
    qint32 YeniVersiyon = 0; // announced version
    QString AUrl;            // address of the remote version file
    QString ProgramRoot;     // program folder, with a trailing separator
    QString SiteRoot;
    QString AnaProgramUrl;
    QStringList Dosyalar;
    int InenDosya = 0;
    net::RequestState DownloadState = net::RequestState::None;

    // The running program file; ProgramRoot is its folder. The program's own
    // file unless set.
    void SetProgramFile(const QString& path);
    QString ProgramFile() const;

    // Takes the checked version file and starts the downloads.
    void Start(const UpdateInfo& info);
    // Starts a file download and returns at once.
    void StartFileDownload(const QString& address, const QString& localPath);
    void Timer1Timer();
    void InstallNewVersion();
    void Button1Click();

    // True once a new version is in place and started: the running program
    // is to end.
    bool Installed() const;

    // How long the new program may take to answer "--version" (5 s unless
    // set; tests shorten it).
    static void SetProgramTrialTimeout(int msecs);

protected:
    void reject() override;

private:
    void DownloadTerminated();
    void ShowProgress(qint64 received, qint64 total);
    void SetMaximum(int maximum);
    void Execute();
    void Fail(const QString& text);
    void TrialEnded();
    void PutInPlace();
    void RemoveStaged();

    std::unique_ptr<Ui::TUpdateFrm> ui;
    net::HttpClient* http;
    net::FileDownload* FDownload;
    QTimer* Timer1;
    QTimer* FTrialTimer;
    QProcess* FTrial = nullptr;
    QString FProgramFile;
    QString FLocalName;  // local name of the file being downloaded
    QString FNewProgram; // where the new main program waits
    QList<StagedFile> FStaged;
    bool FInstalled = false;
};
