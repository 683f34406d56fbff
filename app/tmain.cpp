#include "app/tmain.h"
#include "ui_main.h"

#include "app/appupdate.h"
#include "app/updatecheck.h"
#include "app/backup.h"
#include "schooldb/programplaces.h"
#include "schooldb/programvalues.h"
#include "schooldb/tdm.h"
#include "platform/widgets/imagelist.h"
#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/programfolder.h"
#include "app/programtitle.h"
#include "app/shellservices.h"
#include "app/startpage.h"
#include "records/derstan.h"
#include "app/versionfile.h"
#include "platform/net/httpclient.h"
#include "platform/widgets/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>

#include <algorithm>
#include <optional>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QNetworkInformation>
#include <QShortcut>

TMain* Main = nullptr;

bool IsInternetConnected() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    return QNetworkInformation::instance()->reachability() == QNetworkInformation::Reachability::Online;
}

TMain::TMain(const QString& programFolder, ShellServices* services, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMain>()), FServices(services), FProgramFolder(programFolder) {
    if (!FServices) {
        FOwnServices = std::make_unique<ShellServices>();
        FServices = FOwnServices.get();
    }
    ui->setupUi(this);
    SetUpControls();
    FormCreate();
}

TMain::~TMain() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    if (Main == this)
        Main = nullptr;
}

void TMain::SetUpControls() {
    LoadImageList();
    setWindowTitle(ProgramTitle);
    setWindowIcon(ImageListIcon(ImgProgram));

    FRGsnvGroup = new QButtonGroup(this);
    FRGsnvGroup->addButton(ui->RGsnvItem0, 0);
    FRGsnvGroup->addButton(ui->RGsnvItem1, 1);
    FRGsnvGroup->addButton(ui->RGsnvItem2, 2);

    FPopupMenu2 = new QMenu(this);
    FPopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    FPopupMenu2->addAction(ui->SmsKullancBilgileri1);
    FPopupMenu2->addAction(ui->SMSSnavSonu1);
    FPopupMenu2->addAction(ui->MesajGnderimi1);
    ui->RzToolButton6->setMenu(FPopupMenu2);
    ui->RzToolButton6->setPopupMode(QToolButton::InstantPopup);

    const struct {
        QToolButton* button;
        int image;
        Qt::ToolButtonStyle style;
    } buttons[] = {
        {ui->RzToolButton1, ImgExamDefinitions, Qt::ToolButtonTextUnderIcon},
        {ui->RzToolButton2, ImgReading, Qt::ToolButtonTextUnderIcon},
        {ui->RzToolButton4, ImgReports, Qt::ToolButtonTextUnderIcon},
        {ui->RzToolButton3, ImgStudents, Qt::ToolButtonTextUnderIcon},
        {ui->RzToolButton5, ImgSettings, Qt::ToolButtonTextUnderIcon},
        {ui->RzToolButton7, ImgAnswerSheets, Qt::ToolButtonTextBesideIcon},
        {ui->RzToolButton6, ImgSms, Qt::ToolButtonTextBesideIcon},
        {ui->RzToolButton9, ImgBackup, Qt::ToolButtonTextBesideIcon},
        {ui->RzToolButton8, ImgHelp, Qt::ToolButtonTextBesideIcon},
    };
    for (const auto& b : buttons) {
        SetImageIndex(b.button, b.image);
        b.button->setToolButtonStyle(b.style);
        b.button->setIconSize(QSize(32, 32));
        if (b.style == Qt::ToolButtonTextUnderIcon)
            b.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    connect(ui->RzToolButton1, &QToolButton::clicked, this, &TMain::RzToolButton1Click);
    connect(ui->RzToolButton2, &QToolButton::clicked, this, &TMain::RzToolButton2Click);
    connect(ui->RzToolButton3, &QToolButton::clicked, this, &TMain::RzToolButton3Click);
    connect(ui->RzToolButton4, &QToolButton::clicked, this, &TMain::RzToolButton4Click);
    connect(ui->RzToolButton5, &QToolButton::clicked, this, &TMain::RzToolButton5Click);
    connect(ui->RzToolButton7, &QToolButton::clicked, this, &TMain::RzToolButton7Click);
    connect(ui->RzToolButton8, &QToolButton::clicked, this, &TMain::RzToolButton8Click);
    connect(ui->RzToolButton9, &QToolButton::clicked, this, &TMain::RzToolButton9Click);
    connect(ui->SmsKullancBilgileri1, &QAction::triggered, this, &TMain::SmsKullancBilgileri1Click);
    connect(ui->SMSSnavSonu1, &QAction::triggered, this, &TMain::SMSSnavSonu1Click);
    connect(ui->MesajGnderimi1, &QAction::triggered, this, &TMain::MesajGnderimi1Click);

    // The strip shows the maker's page; without one it takes no room.
    ui->Panel1->hide();

    // Ctrl+F4 closes the working window in front, as on every MDI desktop.
    auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    closeChild->setObjectName(QStringLiteral("CloseChildShortcut"));
    closeChild->setContext(Qt::WindowShortcut);
    // The subwindow passes the close on to its window, which may refuse.
    connect(closeChild, &QShortcut::activated, ui->MdiArea, &QMdiArea::closeActiveSubWindow);

    FStartPage = new TStartPage(ui->MdiArea->viewport());
    ui->MdiArea->viewport()->installEventFilter(this);
    connect(FStartPage, &TStartPage::stepChosen, this, &TMain::OpenStep);
    connect(FRGsnvGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            UpdateStartPage();
    });
    UpdateStartPage();
}

void TMain::FormCreate() {
    // The program must be able to write where it keeps its data: its own
    // folder, or the teacher's data folder when installed by the package.
    const ProgramPlaces places = ProgramPlacesFor(FProgramFolder);
    if (!ProgramFolderWritable(places.writableFolder)) {
        widgets::ShowMessage(this,
                             places.selfUpdating() ? RightsMessage() : DataFolderRightsMessage(places.writableFolder));
        TerminateApplication();
        return;
    }
    // The grade sounds are read under ExeDir.
    ExeDir = places.contentFolder;
    // Dates need no step here: ShortDateFormat is fixed for the whole process.
    if (places.selfUpdating())
        RemoveUpdateLeftovers(places.programFolder);

    // A packaged program is the version it was built as. One in its own
    // folder looks its version file up in the current directory on purpose:
    // an installation started from elsewhere counts as version 0.
    const LocalVersion version =
        places.selfUpdating() ? ReadLocalVersionFile(LocalVersionFileName) : LocalVersion{ProgramVersionNo, {}};
    LocalVersionNo = version.number;
    if (!version.ok()) {
        widgets::ShowMessage(this, version.error, widgets::MessageKind::Error);
        return;
    }
    AppUpdate();
}

void TMain::AppUpdate() {
    // The check runs beside the window; an installed update has started the
    // new program, and this one ends. The package manager updates a packaged
    // program: it is only told of a newer version.
    const ProgramPlaces places = ProgramPlacesFor(FProgramFolder);
    StartAppUpdate(
        this, LocalVersionNo, RunningProgramFile(places.programFolder), [this] { TerminateApplication(); },
        places.selfUpdating() ? QString() : NoticeMemoryFile(places.writableFolder));
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program, even while top-level working
    // windows (the reading windows, the SMS windows) are still open.
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TMain::FormShow() {
    if (IsInternetConnected())
        NavigateWeb1(QUrl(MakerServerUrl(QStringLiteral("/reklam/zorizizir.html"))));
}

void TMain::NavigateWeb1(const QUrl& url) {
    if (!FWebAccess) {
        // The strip is an extra: a slow or huge page never costs the window.
        FWebAccess = new net::HttpClient(this);
        FWebAccess->setLimits({30000, 0, 1024 * 1024});
    }
    net::HttpRequest* request = FWebAccess->get(url, this);
    connect(request, &net::HttpRequest::finished, this, [this, request] {
        request->deleteLater();
        if (request->result().ok()) {
            ui->web1->setHtml(QString::fromUtf8(request->result().body));
            ui->Panel1->show();
        }
    });
}

int TMain::RGsnvItemIndex() const { return FRGsnvGroup->checkedId(); }

void TMain::SetRGsnvItemIndex(int index) {
    if (QAbstractButton* button = FRGsnvGroup->button(index))
        button->setChecked(true);
}

QMdiArea* TMain::MdiArea() const { return ui->MdiArea; }

TStartPage* TMain::StartPage() const { return FStartPage; }

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->MdiArea->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            FStartPage->setGeometry(ui->MdiArea->viewport()->rect());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // A window coming or going: the page hides at once behind a new
            // window and comes back, with fresh counts, after the last.
            if (qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()) &&
                event->type() == QEvent::ChildAdded)
                FStartPage->hide();
            if (!FStartPageQueued) {
                FStartPageQueued = true;
                QMetaObject::invokeMethod(this, &TMain::UpdateStartPage, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain::UpdateStartPage() {
    FStartPageQueued = false;
    if (!FStartPage)
        return;
    const QList<QMdiSubWindow*> subs = ui->MdiArea->subWindowList();
    const bool windowOpen = std::any_of(subs.begin(), subs.end(), [](QMdiSubWindow* sub) {
        return !sub->isHidden() && sub->widget() && !sub->widget()->isHidden();
    });
    if (windowOpen) {
        FStartPage->hide();
        return;
    }
    FStartPage->showRoad(ReadSchoolRoad(DM ? DM->Data : nullptr, RGsnvItemIndex()), RGsnvItemIndex(), FSheetsOpened);
    FStartPage->setGeometry(ui->MdiArea->viewport()->rect());
    FStartPage->show();
    FStartPage->raise();
}

void TMain::OpenStep(RoadStep step) {
    switch (step) {
    case RoadStep::School:
        RzToolButton5Click();
        break;
    case RoadStep::Students:
        RzToolButton3Click();
        break;
    case RoadStep::Lessons:
        OpenLessons();
        break;
    case RoadStep::Definitions:
        RzToolButton1Click();
        break;
    case RoadStep::AnswerSheets:
        FSheetsOpened = true;
        RzToolButton7Click();
        break;
    case RoadStep::Reading:
        RzToolButton2Click();
        break;
    case RoadStep::Reports:
        RzToolButton4Click();
        break;
    }
    // A modal step has ended by now, and may have changed the counts.
    UpdateStartPage();
}

void TMain::OpenLessons() {
    if (!DM)
        return;
    TDersTan lessons(this);
    lessons.exec();
}

QMenu* TMain::PopupMenu2() const { return FPopupMenu2; }

bool TMain::Terminated() const { return FTerminated; }

void TMain::TerminateApplication() {
    FTerminated = true;
    // Queued, so that it also ends an event loop that has not started yet.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMain::Launch(const QString& trigger, int examKind) {
    const LaunchEntry* entry = FindLaunchEntry(trigger, examKind);
    if (!entry)
        return;
    OpenWindow(entry->windowName, entry->kind, entry->factory, ui->MdiArea);
}

void TMain::RzToolButton1Click() { Launch(QStringLiteral("RzToolButton1"), RGsnvItemIndex()); }

void TMain::RzToolButton2Click() {
    if (ReadyToRead())
        Launch(QStringLiteral("RzToolButton2"), RGsnvItemIndex());
}

bool TMain::ReadyToRead() {
    if (!DM)
        return true;
    const std::optional<MissingStep> missing =
        MissingBeforeReading(ReadSchoolRoad(DM->Data, RGsnvItemIndex()), RGsnvItemIndex());
    if (!missing || !widgets::AskYesNo(this, missing->question))
        return true;
    OpenStep(missing->step);
    return false;
}

void TMain::RzToolButton3Click() { Launch(QStringLiteral("RzToolButton3"), AnyExamKind); }

void TMain::RzToolButton4Click() { Launch(QStringLiteral("RzToolButton4"), RGsnvItemIndex()); }

void TMain::RzToolButton5Click() { Launch(QStringLiteral("RzToolButton5"), AnyExamKind); }

void TMain::RzToolButton7Click() { Launch(QStringLiteral("RzToolButton7"), AnyExamKind); }

void TMain::SmsKullancBilgileri1Click() { Launch(QStringLiteral("SmsKullancBilgileri1"), AnyExamKind); }

void TMain::SMSSnavSonu1Click() { Launch(QStringLiteral("SMSSnavSonu1"), AnyExamKind); }

void TMain::MesajGnderimi1Click() {
    // Sending needs the school's gateway account.
    if (!DM || DM->SMSUSER->RecordCount() <= 0) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen önce SMS Kullanıcı bilgilerinizi tanımlayınız."));
        return;
    }
    Launch(QStringLiteral("MesajGnderimi1"), AnyExamKind);
}

void TMain::RzToolButton8Click() { FServices->OpenUrl(MakerServerUrl(QStringLiteral("/index.php?r=sss"))); }

void TMain::RzToolButton9Click() {
    if (widgets::ShowMessageBox(
            this, widgets::MessageKind::Confirmation,
            QStringLiteral(
                "Yedekleme İşlemi Başlayacaktır. Lütfen yedek dosyasına bir ad verip kaydedileceği yeri seçiniz."),
            QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const QString archivePath =
        FServices->SaveFileName(this, QStringLiteral("Zip dosyası (*.zip)"), QStringLiteral("zip"), QDir::homePath());
    if (archivePath.isEmpty())
        return;
    // The backup holds the folder the program writes in, with its database,
    // whichever folder the archive is saved in.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The database file alone then holds every commit, whatever the log's
    // copy in the archive.
    if (DM)
        DM->Data->checkpoint();
    const QString error = ZipFolder(ProgramPlacesFor(FProgramFolder).writableFolder, archivePath);
    QApplication::restoreOverrideCursor();
    if (error.isEmpty())
        widgets::ShowMessage(this, QStringLiteral("Yedekleme işlemi başarı ile tamamlandı."));
    else
        widgets::ShowMessage(this, QStringLiteral("Exception: ") + error, widgets::MessageKind::Error);
}
