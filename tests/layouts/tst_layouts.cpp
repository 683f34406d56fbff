#include "app/ayar.h"
#include "records/derstan.h"
#include "records/exceltoogr.h"
#include "records/exceltosnv.h"
#include "records/lgssnv.h"
#include "records/lgssnvalt.h"
#include "records/ogrfrm.h"
#include "records/sbssnv.h"
#include "records/sbssnvalt.h"
#include "sheets/formlar.h"
#include "sms/smssablon.h"
#include "tests/common/controls.h"
#include "tests/common/mdihost.h"
#include "tests/common/readable.h"
#include "tests/readwin/readwinfixture.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<QWidget*()>)

namespace {

using Factory = std::function<QWidget*()>;

// The answer-key edits (fixed pitch, under a ruler of question numbers) too
// narrow to show a key as long as their field allows.
QStringList keysCutShort(QWidget* window) {
    QStringList faults;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(window) || !QFontInfo(edit->font()).fixedPitch() || edit->maxLength() >= 32767)
            continue;
        const int needed = edit->fontMetrics().horizontalAdvance(QString(edit->maxLength(), QLatin1Char('W'))) + 8;
        if (needed > edit->width())
            faults << edit->objectName() + QStringLiteral(" (%1 of %2)").arg(needed).arg(edit->width());
    }
    return faults;
}

} // namespace

// Each window where the program shows it, on a 1366 x 768 screen: MDI
// children maximised in the main window's area, the others at their own size.
class TestLayouts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReadWinFixture> f;
    std::unique_ptr<MdiHost> mdi;

    // Shows a new window where the program puts it: an MDI child maximised
    // in a main window of the given size, any other window at its own size.
    // Null when it could not be shown.
    QWidget* showWindow(const Factory& make, bool mdiChild, QSize mainSize) {
        mdi = std::make_unique<MdiHost>();
        mdi->main.resize(mainSize);
        QWidget* window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (!mdiChild)
            return showActive(window) ? window : nullptr;
        mdi->host(*window);
        return QTest::currentTestFailed() ? nullptr : window;
    }

private slots:
    void init() {
        f = std::make_unique<ReadWinFixture>();
        f->addLesson("TÜRKÇE");
        f->addStudent(42, "7", "A", "Ayşe", "Yılmaz");
    }
    void cleanup() {
        mdi.reset();
        f.reset();
    }

    void everyTextReadable_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<bool>("mdiChild");
        QTest::newRow("students") << Factory([] { return new TOgrFrm; }) << true;
        QTest::newRow("sbs list") << Factory([] { return new TSBSSnv; }) << true;
        QTest::newRow("sbs editor") << Factory([] { return new TSBSSnvAlt; }) << true;
        QTest::newRow("lgs list") << Factory([] { return new TLgsSnv; }) << true;
        QTest::newRow("lgs editor") << Factory([] { return new TLgsSnvAlt; }) << true;
        QTest::newRow("lessons") << Factory([] { return new TDersTan; }) << false;
        QTest::newRow("answer sheets") << Factory([] { return new TFormlar; }) << true;
        QTest::newRow("settings") << Factory([] { return new TAyar; }) << false;
        QTest::newRow("student import") << Factory([] { return new TExcelToOgr; }) << false;
        QTest::newRow("key import") << Factory([] { return new TExcelToSnv; }) << false;
        QTest::newRow("sms template") << Factory([] { return new TSmsSablon; }) << false;
    }

    void everyTextReadable() {
        QFETCH(Factory, make);
        QFETCH(bool, mdiChild);
        QWidget* window = showWindow(make, mdiChild, {1366, 700});
        QVERIFY(window);
        const QStringList unreadable = unreadableTexts(window) + keysCutShort(window);
        window->close();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    }

    // Grids take the width left to them in their window, reaching its right
    // edge, and grow with it: MDI children with the main window, the others
    // when the teacher widens them.
    void gridsGrowWithTheirWindow_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<bool>("mdiChild");
        QTest::newRow("sbs list") << Factory([] { return new TSBSSnv; }) << "RzDBGrid1" << true;
        QTest::newRow("lgs list") << Factory([] { return new TLgsSnv; }) << "RzDBGrid1" << true;
        QTest::newRow("answer sheets") << Factory([] { return new TFormlar; }) << "liste" << true;
        QTest::newRow("lessons") << Factory([] { return new TDersTan; }) << "RxDBGrid1" << false;
    }

    void gridsGrowWithTheirWindow() {
        QFETCH(Factory, make);
        QFETCH(QString, gridName);
        QFETCH(bool, mdiChild);
        QWidget* window = showWindow(make, mdiChild, {1024, 600});
        QVERIFY(window);
        auto* grid = control<QWidget>(window, qPrintable(gridName));
        const auto reachesTheRightEdge = [&] { return grid->geometry().right() >= window->width() - 10; };
        QTRY_VERIFY(reachesTheRightEdge());
        const int narrow = grid->width();
        if (mdiChild)
            mdi->main.resize(1366, 700);
        else
            window->resize(window->width() + 300, window->height() + 100);
        QTRY_VERIFY(grid->width() >= narrow + 300);
        QVERIFY(reachesTheRightEdge());
        QVERIFY(grid->geometry().bottom() >= window->height() - 10);
        const QStringList unreadable = unreadableTexts(window);
        window->close();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    }

    // In the maximised window the control that closes it sits at the right
    // edge, where the teacher looks for it, not in the middle of the window.
    void closeControlAtTheRightEdge_data() {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("closeName");
        QTest::newRow("sbs list") << Factory([] { return new TSBSSnv; }) << "Image3";
        QTest::newRow("sbs editor") << Factory([] { return new TSBSSnvAlt; }) << "Image3";
        QTest::newRow("lgs list") << Factory([] { return new TLgsSnv; }) << "RzToolButton1";
        QTest::newRow("lgs editor") << Factory([] { return new TLgsSnvAlt; }) << "Image3";
    }

    void closeControlAtTheRightEdge() {
        QFETCH(Factory, make);
        QFETCH(QString, closeName);
        QWidget* window = showWindow(make, true, {1366, 700});
        QVERIFY(window);
        auto* closer = control<QWidget>(window, qPrintable(closeName));
        QTRY_VERIFY(closer->mapTo(window, QPoint(closer->width(), 0)).x() >= window->width() - 20);
        window->close();
    }
};

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
