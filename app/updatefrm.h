#pragma once

#include "platform/net/httpclient.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;

namespace net {
class FileDownload;
}

namespace Ui {
class TUpdateFrm;
}

// The update dialog: checks the announced version and, when it is newer,
// downloads the listed files into the program folder one after another
// (polled by a 500 ms timer), then the new main program, puts it in place of
// the running program (which stays as .BAK) and starts it. A failed step
// shows what failed and a "Kapat" button; start-up then goes on with the
// running program and nothing already in place is overwritten by a partial
// file.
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
    QString PageText;

    // The running program file; ProgramRoot is its folder. The program's own
    // file unless set.
    void SetProgramFile(const QString& path);
    QString ProgramFile() const;

    // The check; true when a newer version is announced, which also starts the
    // downloads.
    bool GetUpdateEp();
    // Fetches a page, waiting with window messages running; its text with
    // every line break as CR LF, or empty when the request did not finish.
    QString DownloadPage(const QString& address);
    // Starts a file download and returns at once.
    void StartFileDownload(const QString& address, const QString& localPath);
    void Timer1Timer();
    void InstallNewVersion();
    void Button1Click();

    // True once a new version is in place and started: the running program
    // is to end.
    bool Installed() const;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void DownloadTerminated();
    void ShowProgress(qint64 received, qint64 total);
    void SetMaximum(int maximum);
    void SetIntProgress(int value);
    void Execute();
    void Fail(const QString& text);
    QString FirstInvalidEntry() const;

    std::unique_ptr<Ui::TUpdateFrm> ui;
    net::HttpClient* http;
    net::FileDownload* FDownload;
    QTimer* Timer1;
    QString FProgramFile;
    QString FLocalName;  // local name of the file being downloaded
    QString FNewProgram; // where the new main program is saved
    bool FInstalled = false;
};
