#pragma once

#include "app/appupdate.h"
#include "platform/net/httpclient.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QTimer;

namespace net {
class FileDownload;
}

namespace Ui {
class TUpdateFrm;
}

// The update dialog. It first asks: "Şimdi kur" or "Sonra"; nothing is
// fetched before the teacher says so. "Şimdi kur" closes the working windows
// through their own close (a window that stays open stops the update), then
// downloads the files a version file lists, one after another (polled by a
// 500 ms timer), each beside its target, then the new main program, within
// 10 minutes in all and 30 s without a byte. Nothing is replaced until every
// file has arrived whole and none is a web page sent in place of a file; then
// the new program is tried in a process group of its own ("--version" must
// print the announced version and end within 5 s; the whole group is ended
// after the trial). Only then do the files and the program go into place, all
// or none (the running program stays as .BAK), and the new one is started.
// "İptal", Escape and the close button stop the update at any moment; a
// stopped or failed update removes every file and folder it made, says why
// and that nothing changed, and start-up goes on with the running program.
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

    // The update's downloads in all, and how many files the dialog lists.
    static constexpr int DownloadDeadlineMs = 10 * 60 * 1000;
    static constexpr int ListedFiles = 20;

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

    // Closes the working windows before the update is fetched; true when
    // none is left open. Without one, there is nothing to close.
    void SetWindowCloser(std::function<bool()> closer);

    // Takes the checked version file and asks whether to install it.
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
    enum class Step { Asking, Working, Ended };

    void InstallNow();
    void Cancel();
    void DownloadTerminated();
    void ShowProgress(qint64 received, qint64 total);
    void SetMaximum(int maximum);
    void Execute();
    void StopAll();
    void Fail(const QString& text);
    void FailDownload(const QString& reason);
    void TrialEnded();
    void EndTrial();
    void RemoveStaged();
    void ShowFileName(const QString& name);
    void ShowButtons();

    std::unique_ptr<Ui::TUpdateFrm> ui;
    net::HttpClient* http;
    net::FileDownload* FDownload;
    QTimer* Timer1;
    QTimer* FDeadline;
    QTimer* FTrialTimer;
    QProcess* FTrial = nullptr;
    qint64 FTrialGroup = 0; // process group of the program being tried
    bool FTrialTimedOut = false;
    std::function<bool()> FWindowCloser;
    Step FStep = Step::Asking;
    QString FAskText;
    QString FProgramFile;
    QString FLocalName;  // local name of the file being downloaded
    QString FNewProgram; // where the new main program waits
    QList<StagedFile> FStaged;
    UpdateJournal FJournal;
    bool FInstalled = false;
};

// The entries as the dialog lists them: at most TUpdateFrm::ListedFiles,
// then "ve N dosya daha"; each cut like any text from outside.
QString ListedEntries(const QStringList& entries);
