/*
 * Tests how the main window's buttons and SMS menu open windows. Every name in initTestCase's list
 * gets a factory that builds a plain labelled 300 x 200 widget and records it in `created`, so a
 * test can count the windows a click made and check their order. The exam kind chosen on the main
 * window picks one of three windows for some buttons. Some windows open as maximised MDI children
 * of the main window's area, others as top-level windows. init builds a fresh main window for each
 * test; cleanup deletes every recorded window, then the main window, then flushes deferred
 * deletions so nothing outlives its test.
 */
#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/tmain.h"
#include "recordingservices.h"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Windows made by the test factories, newest last.
QList<QPointer<QWidget>> created;

// Returns a factory, not a window. Each call of the returned lambda builds a new widget named and
// labelled `name` and appends it to `created`, so two calls mean two distinct windows. The
// QPointer kept there turns null once the widget is deleted.
WindowFactory windowNamed(const QString& name) {
    return [name] {
        auto* window = new QWidget;
        window->setObjectName(name);
        // Designed larger than its contents need.
        (new QVBoxLayout(window))->addWidget(new QLabel(name));
        // topLevelWindowAtItsSize expects exactly this size back, so both must change together.
        window->resize(300, 200);
        created << window;
        return window;
    };
}

// Delivers queued deleteLater requests at once, without running the event loop. A deletion queued
// while this runs, such as a subwindow removed after its window, waits for the next call, which is
// why the tests call it twice.
void processDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestLaunchers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void examKindFollowsRGsnv_data();
    void examKindFollowsRGsnv();
    void secondClickShowsSameMdiChild();
    void closingOneChildLeavesTheOthersMaximised();
    void otherKindOpensBeside();
    void lookupIgnoresCase();
    void topLevelWindowAtItsSize();
    void closedWindowIsCreatedAnew_data();
    void closedWindowIsCreatedAnew();
    void settingsIsFreshModalEachTime();
    void accountAndTemplateWindowsOpen();
    void closingMainEndsProgram();

private:
    // One temporary program folder for the whole run; each test's TMain is built on its path.
    QTemporaryDir FProgram;
    RecordingServices FServices;
    // Made before the main window in init and dropped after it in cleanup, so it records every
    // message the main window shows while it lives; examKindFollowsRGsnv checks it stays empty.
    std::unique_ptr<widgets::ScriptedDialogs> FDialogs;
    std::unique_ptr<TMain> FMain;

    // Sends a left click through QTest straight to the main window's tool button of that object
    // name.
    void click(const char* button) { QTest::mouseClick(FMain->findChild<QToolButton*>(button), Qt::LeftButton); }
};

// The factories are registered once for the run; each registration must return 1 for the test to
// go on.
void TestLaunchers::initTestCase() {
    // The web strip's page request must not leave the machine.
    SetMakerServerHost("127.0.0.1:9");
    const QStringList names = {"KTTSNVFRM", "SBSSnv",          "LgsSnv",   "KTTOkuFrm", "SBSOku",
                               "LgsOku",    "KTTRAPFrm",       "SBSRapor", "LgsRapor",  "OgrFrm",
                               "Formlar",   "SMSKullanicifrm", "SmsSablon"};
    for (const QString& name : names)
        QCOMPARE(SetWindowFactory(name, windowNamed(name)), 1);
}

void TestLaunchers::init() {
    // Emptied so that `created` sizes and indexes count only this test's windows.
    created.clear();
    FDialogs = std::make_unique<widgets::ScriptedDialogs>();
    FMain = std::make_unique<TMain>(FProgram.path(), &FServices);
    FMain->show();
}

void TestLaunchers::cleanup() {
    // A window already freed, for example by a close, leaves a null QPointer, and deleting null
    // does nothing.
    for (const QPointer<QWidget>& window : std::as_const(created))
        delete window.data();
    FMain.reset();
    FDialogs.reset();
    processDeletions();
}

// Each row gives a button, an exam kind index 0 to 2, the expected window name and whether that
// window should be an MDI child. The students and answer sheet rows use one kind only, to show
// that those buttons open the same window whatever the kind.
void TestLaunchers::examKindFollowsRGsnv_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("mdiChild");

    QTest::newRow("definitions KTT") << "RzToolButton1" << 0 << "KTTSNVFRM" << true;
    QTest::newRow("definitions SBS") << "RzToolButton1" << 1 << "SBSSnv" << true;
    QTest::newRow("definitions LGS") << "RzToolButton1" << 2 << "LgsSnv" << true;
    QTest::newRow("reading KTT") << "RzToolButton2" << 0 << "KTTOkuFrm" << false;
    QTest::newRow("reading SBS") << "RzToolButton2" << 1 << "SBSOku" << false;
    QTest::newRow("reading LGS") << "RzToolButton2" << 2 << "LgsOku" << false;
    QTest::newRow("reports KTT") << "RzToolButton4" << 0 << "KTTRAPFrm" << true;
    QTest::newRow("reports SBS") << "RzToolButton4" << 1 << "SBSRapor" << true;
    QTest::newRow("reports LGS") << "RzToolButton4" << 2 << "LgsRapor" << true;
    QTest::newRow("students any kind") << "RzToolButton3" << 2 << "OgrFrm" << true;
    QTest::newRow("answer sheets any kind") << "RzToolButton7" << 1 << "Formlar" << true;
}

void TestLaunchers::examKindFollowsRGsnv() {
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QString, window);
    QFETCH(bool, mdiChild);

    // The kind is read at the click, not when the window was made.
    FMain->SetRGsnvItemIndex(kind == 0 ? 2 : 0);
    FMain->SetRGsnvItemIndex(kind);
    QCOMPARE(FMain->RGsnvItemIndex(), kind);
    click(button.toLatin1().constData());

    // One click makes exactly one window.
    QCOMPARE(created.size(), 1);
    QWidget* opened = created.first();
    QCOMPARE(opened->objectName(), window);
    QVERIFY(opened->isVisible());
    // Closing must free the window; closedWindowIsCreatedAnew relies on this.
    QVERIFY(opened->testAttribute(Qt::WA_DeleteOnClose));
    // An MDI child adds one subwindow and is not a window itself; a top-level window adds no
    // subwindow.
    QCOMPARE(FMain->MdiArea()->subWindowList().size(), mdiChild ? 1 : 0);
    QCOMPARE(opened->isWindow(), !mdiChild);
    QVERIFY(FDialogs->messages().isEmpty());
}

// Windows opened, maximised and closed in turn: whichever child is left or
// activated is shown maximised, never as a small bar at the top left.
void TestLaunchers::closingOneChildLeavesTheOthersMaximised() {
    // Gives the main window a definite size, so the viewport the maximised subwindows are compared
    // with is a real one.
    FMain->resize(1366, 768);
    FMain->SetRGsnvItemIndex(0);
    // Opens three children with kind 0: the KTT report, the students window and the answer sheets.
    click("RzToolButton4");
    click("RzToolButton3");
    click("RzToolButton7");
    QMdiArea* area = FMain->MdiArea();
    QCOMPARE(area->subWindowList().size(), 3);
    // Closes the answer sheets, then the KTT report, leaving only OgrFrm.
    for (const char* closed : {"Formlar", "KTTRAPFrm"}) {
        QWidget* window = nullptr;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (WindowOfSubWindow(sub) && WindowOfSubWindow(sub)->objectName() == QLatin1String(closed))
                window = WindowOfSubWindow(sub);
        QVERIFY(window);
        window->close();
        // The window goes, then its subwindow.
        processDeletions();
        processDeletions();
        QCoreApplication::processEvents();
        // The child in front, and each child the teacher brings to the front.
        for (int turn = 0; turn < area->subWindowList().size(); ++turn) {
            QMdiSubWindow* active = area->activeSubWindow();
            QVERIFY(active);
            QVERIFY2(active->isMaximized(), qPrintable(WindowOfSubWindow(active)->objectName()));
            QCOMPARE(active->size(), area->viewport()->size());
            area->activateNextSubWindow();
        }
    }
    QCOMPARE(area->subWindowList().size(), 1);
    QCOMPARE(WindowOfSubWindow(area->activeSubWindow())->objectName(), QString("OgrFrm"));
}

// After the child is set back to normal size, a second click with the same kind must reuse it: no
// new window, maximised again and active.
void TestLaunchers::secondClickShowsSameMdiChild() {
    FMain->SetRGsnvItemIndex(0);
    click("RzToolButton4");
    QMdiSubWindow* sub = FMain->MdiArea()->subWindowList().value(0);
    QVERIFY(sub);
    QVERIFY(sub->isMaximized());
    sub->showNormal();

    click("RzToolButton4");
    QCOMPARE(created.size(), 1);
    QCOMPARE(FMain->MdiArea()->subWindowList().size(), 1);
    QVERIFY(sub->isMaximized());
    QCOMPARE(FMain->MdiArea()->activeSubWindow(), sub);
}

// A different kind on the same button opens a second window beside the first instead of replacing
// it.
void TestLaunchers::otherKindOpensBeside() {
    FMain->SetRGsnvItemIndex(0);
    click("RzToolButton4");
    FMain->SetRGsnvItemIndex(1);
    click("RzToolButton4");
    QCOMPARE(created.size(), 2);
    QCOMPARE(FMain->MdiArea()->subWindowList().size(), 2);
    QCOMPARE(WindowOfSubWindow(FMain->MdiArea()->activeSubWindow())->objectName(), QString("SBSRapor"));

    // Back to KTT: the first window comes forward again, nothing new.
    FMain->SetRGsnvItemIndex(0);
    click("RzToolButton4");
    QCOMPARE(created.size(), 2);
    QCOMPARE(WindowOfSubWindow(FMain->MdiArea()->activeSubWindow())->objectName(), QString("KTTRAPFrm"));
}

// FindWindow matches a whole name in any case: "SBSOKU" and "sbsoku" both find SBSOku, while
// "SBSOkuX" finds nothing.
void TestLaunchers::lookupIgnoresCase() {
    FMain->SetRGsnvItemIndex(1);
    click("RzToolButton2");
    QCOMPARE(created.size(), 1);
    QCOMPARE(FindWindow("SBSOKU"), created.first().data());
    QCOMPARE(FindWindow("sbsoku"), created.first().data());
    QCOMPARE(FindWindow("SBSOkuX"), nullptr);

    // A second click shows the existing window and makes no new one.
    click("RzToolButton2");
    QCOMPARE(created.size(), 1);
    QVERIFY(created.first()->isVisible());
}

// A top-level window keeps the factory's 300 x 200 size, is not maximised, and is centred on the
// screen's available area within 40 pixels, which leaves room for the window frame.
void TestLaunchers::topLevelWindowAtItsSize() {
    FMain->SetRGsnvItemIndex(2);
    click("RzToolButton2");
    QWidget* reading = created.value(0);
    QVERIFY(reading);
    QVERIFY(reading->isWindow());
    QVERIFY(!reading->isMaximized());
    QCOMPARE(reading->size(), QSize(300, 200));
    const QPoint screenCentre = reading->screen()->availableGeometry().center();
    QVERIFY((reading->frameGeometry().center() - screenCentre).manhattanLength() < 40);
}

// The three ways a window can go: an MDI child closed through its subwindow frame, an MDI child
// closed itself, and a top-level window closed.
void TestLaunchers::closedWindowIsCreatedAnew_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closeFrame");

    QTest::newRow("MDI child closed by its frame") << "RzToolButton3" << true;
    QTest::newRow("MDI child closes itself") << "RzToolButton3" << false;
    QTest::newRow("top-level window") << "RzToolButton2" << false;
}

void TestLaunchers::closedWindowIsCreatedAnew() {
    QFETCH(QString, button);
    QFETCH(bool, closeFrame);
    const QByteArray name = button.toLatin1();

    click(name.constData());
    QPointer<QWidget> first = created.value(0);
    QVERIFY(first);
    // Kept before the close so the test can later see whether the subwindow was freed as well.
    QPointer<QMdiSubWindow> frame = SubWindowOf(first);
    if (closeFrame)
        frame->close();
    else
        first->close();

    // Found no more even before the event loop has freed it.
    click(name.constData());
    QCOMPARE(created.size(), 2);
    QVERIFY(created.at(1) != first);

    // Two rounds: the first frees the window, the second what its freeing queued.
    processDeletions();
    processDeletions();
    QVERIFY(first.isNull());
    QVERIFY(frame.isNull());
    QCOMPARE(FindWindow(created.at(1)->objectName()), created.at(1).data());
    // Only the MDI button's rows check that the area holds one subwindow, the new one.
    if (frame.isNull() && button == "RzToolButton3")
        QCOMPARE(FMain->MdiArea()->subWindowList().size(), 1);
}

void TestLaunchers::settingsIsFreshModalEachTime() {
    QList<QPointer<QDialog>> dialogs;
    bool wasModal = true;
    // A factory for this test only. Its zero timer runs only once an event loop turns, and the
    // check requires the dialog to be modal and shown at that moment. accept then ends it, and the
    // null pointers checked below show each dialog was freed.
    SetWindowFactory("Ayar", [&] {
        auto* dialog = new QDialog;
        dialogs << dialog;
        QTimer::singleShot(0, dialog, [dialog, &wasModal] {
            wasModal = wasModal && dialog->isModal() && dialog->isVisible();
            dialog->accept();
        });
        return dialog;
    });
    click("RzToolButton5");
    click("RzToolButton5");
    // An empty factory drops the registration so later tests do not see this one.
    SetWindowFactory("Ayar", {});

    QCOMPARE(dialogs.size(), 2);
    QVERIFY(wasModal);
    QVERIFY(dialogs.at(0).isNull());
    QVERIFY(dialogs.at(1).isNull());
}

void TestLaunchers::accountAndTemplateWindowsOpen() {
    // The first two SMS menu actions open the account window and the templates window, both as
    // top-level windows.
    FMain->PopupMenu2()->actions().at(0)->trigger();
    FMain->PopupMenu2()->actions().at(1)->trigger();
    QCOMPARE(created.size(), 2);
    QCOMPARE(created.at(0)->objectName(), QString("SMSKullanicifrm"));
    QCOMPARE(created.at(1)->objectName(), QString("SmsSablon"));
    QVERIFY(created.at(0)->isWindow());
    QVERIFY(created.at(1)->isWindow());
}

void TestLaunchers::closingMainEndsProgram() {
    FMain->SetRGsnvItemIndex(0);
    click("RzToolButton2");
    QVERIFY(created.value(0) && created.value(0)->isVisible());

    // Without the main window's own ending, the open reading window would
    // keep the program running until the guard ends it.
    QTimer guard;
    // A single-shot guard that ends the loop with code 1 after 5000 ms, so a program that does not
    // end fails the test instead of hanging it.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    // Queued so the close happens inside exec; only the program's own ending returns 0.
    QTimer::singleShot(0, FMain.get(), &QWidget::close);
    QCOMPARE(QCoreApplication::exec(), 0);
}

QTEST_MAIN(TestLaunchers)
#include "tst_launchers.moc"
