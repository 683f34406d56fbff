#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/tmain.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/windowregistry.h"
#include "records/lgssnvalt.h"
#include "records/sbssnvalt.h"
#include "tests/app/recordingservices.h"
#include "tests/common/controls.h"
#include "tests/common/readable.h"
#include "tests/readwin/readwinfixture.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// The controls a teacher cannot reach in a window shown in the MDI area:
// a window wider than the area (its right-hand close buttons would need
// sideways scrolling), texts that are cut or reach out of the window, and a
// window taller than the area without a scroll bar to reach its bottom.
QStringList unreachable(QMdiArea* area, QWidget* window) {
    QStringList faults = unreadableTexts(window);
    QMdiSubWindow* sub = SubWindowOf(window);
    if (!sub)
        return faults << QStringLiteral("not an MDI child");
    const QRect visible = area->viewport()->rect();
    if (!visible.contains(QRect(sub->mapTo(area->viewport(), QPoint(0, 0)), sub->size())))
        faults << QStringLiteral("subwindow outside the area");
    auto* scroller = qobject_cast<QAbstractScrollArea*>(sub->widget());
    const QRect shown = scroller ? scroller->viewport()->rect() : sub->contentsRect();
    if (window->width() > shown.width())
        faults << QStringLiteral("wider than the area (%1 of %2)").arg(window->width()).arg(shown.width());
    if (window->height() > shown.height() && !(scroller && scroller->verticalScrollBar()->isVisible()))
        faults << QStringLiteral("taller than the area with no scroll bar");
    return faults;
}

} // namespace

// Every window as the program shows it on a 1024 x 768 screen: the MDI
// children maximised in the main window's area, the others at their size.
class TestSmallScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<ReadWinFixture> f;
    std::unique_ptr<RecordingServices> services;
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;
    std::unique_ptr<TMain> main;

private slots:
    void initTestCase() { SetMakerServerHost("127.0.0.1:9"); }

    void init() {
        f = std::make_unique<ReadWinFixture>();
        f->addLesson("TÜRKÇE");
        f->addStudent(42, "7", "A", "Ayşe", "Yılmaz");
        services = std::make_unique<RecordingServices>();
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        main = std::make_unique<TMain>(f->dir.path(), services.get());
        main->setGeometry(0, 0, 1024, 768);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }

    void cleanup() {
        main.reset();
        dialogs.reset();
        services.reset();
        f.reset();
    }

    void everyMdiWindowFits_data() {
        QTest::addColumn<QString>("name");
        for (const LaunchEntry& entry : LaunchTable())
            if (entry.kind == WindowKind::MdiChild)
                QTest::newRow(qPrintable(entry.windowName)) << entry.windowName;
        QTest::newRow("SBSSnvAlt") << "SBSSnvAlt";
        QTest::newRow("LgsSnvAlt") << "LgsSnvAlt";
    }

    void everyMdiWindowFits() {
        QFETCH(QString, name);
        WindowFactory make;
        for (const LaunchEntry& entry : LaunchTable())
            if (entry.windowName == name)
                make = entry.factory;
        if (name == "SBSSnvAlt")
            make = [] { return new TSBSSnvAlt; };
        if (name == "LgsSnvAlt")
            make = [] { return new TLgsSnvAlt; };
        QVERIFY(make);
        QWidget* window = OpenWindow(name, WindowKind::MdiChild, make, main->MdiArea());
        QVERIFY(window);
        QTest::qWait(50);
        const QStringList faults = unreachable(main->MdiArea(), window);
        // Ctrl+F4 closes it, as its close buttons do.
        QTest::keyClick(main->windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!FindWindow(name));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    // The windows that are not MDI children fit the screen as they are
    // shown, and those opened from the main window stay in front of it.
    void otherWindowsFitTheScreen_data() {
        QTest::addColumn<QString>("name");
        for (const LaunchEntry& entry : LaunchTable())
            if (entry.kind == WindowKind::TopLevel)
                QTest::newRow(qPrintable(entry.windowName)) << entry.windowName;
    }

    void otherWindowsFitTheScreen() {
        QFETCH(QString, name);
        for (const LaunchEntry& entry : LaunchTable()) {
            if (entry.windowName != name)
                continue;
            QWidget* window = OpenWindow(name, entry.kind, entry.factory, main->MdiArea());
            QVERIFY(window);
            QCOMPARE(window->parentWidget(), main.get());
            QVERIFY(window->windowFlags().testFlag(Qt::Tool));
            const QSize size = window->frameGeometry().size();
            const QStringList faults = unreadableTexts(window);
            window->close();
            QVERIFY2(size.width() <= 1024 && size.height() <= 768,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
        }
    }
};

QTEST_MAIN(TestSmallScreen)
#include "tst_small_screen.moc"
