#pragma once

#include <QMainWindow>

#include <memory>

#include "app/startroad.h"

class QButtonGroup;
class QMdiArea;
class QMenu;
class QTextBrowser;
class QUrl;
class ShellServices;
class TStartPage;

namespace Ui {
class TMain;
}

namespace net {
class HttpClient;
}

// The main window: MDI frame of the program, exam-kind choice and launchers
// of every working window, help and backup. Its creation sets the program
// folder and the installed version number and runs the version check.
class TMain : public QMainWindow {
    Q_OBJECT

public:
    // programFolder is the folder of the running program; services gives
    // the save dialog and the browser (the desktop's when nullptr; not owned).
    explicit TMain(const QString& programFolder, ShellServices* services = nullptr, QWidget* parent = nullptr);
    ~TMain() override;

    // Exam kind chosen in RGsnv: 0 KTT, 1 SBS-TEOG, 2 LGS.
    int RGsnvItemIndex() const;
    void SetRGsnvItemIndex(int index);

    QMdiArea* MdiArea() const;
    // The road of the first steps, shown in the MDI area while no working
    // window is open there.
    TStartPage* StartPage() const;
    QMenu* PopupMenu2() const;

    // True once the window has told the application to end (no rights on the
    // program folder, or an installed update); the caller then does not show
    // it, and the event loop ends as soon as it starts.
    bool Terminated() const;
    void TerminateApplication();

    // Version check and optional update dialog, run from the creation.
    void AppUpdate();

    // Fills the web strip web1 with the page at url; every error is ignored
    // and leaves the strip as it was.
    void NavigateWeb1(const QUrl& url);

public slots:
    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton3Click();
    void RzToolButton4Click();
    void RzToolButton5Click();
    void RzToolButton7Click();
    void RzToolButton8Click();
    void RzToolButton9Click();
    void SmsKullancBilgileri1Click();
    void SMSSnavSonu1Click();
    void MesajGnderimi1Click();
    // Opens the window of a step of the start page.
    void OpenStep(RoadStep step);
    // The lesson list, modal.
    void OpenLessons();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void SetUpControls();
    void Launch(const QString& trigger, int examKind);
    void UpdateStartPage();
    // Reading needs students and an exam of the kind: offers to open the
    // window where the missing one is made; false when the teacher took that
    // offer, true to go on to the reading window.
    bool ReadyToRead();

    std::unique_ptr<Ui::TMain> ui;
    std::unique_ptr<ShellServices> FOwnServices;
    ShellServices* FServices;
    QString FProgramFolder;
    QButtonGroup* FRGsnvGroup = nullptr;
    QMenu* FPopupMenu2 = nullptr;
    net::HttpClient* FWebAccess = nullptr;
    bool FTerminated = false;
    bool FShown = false;
    TStartPage* FStartPage = nullptr;
    bool FSheetsOpened = false;
    bool FStartPageQueued = false;
};

// Returns true when the system reports the machine online.
bool IsInternetConnected();

// The one main window of the program.
extern TMain* Main;
