#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/launchers.h"
#include "examfixture.h"
#include "records/classexam.h"

// The main window's definition button opens the window of the chosen exam
// kind, once, as a maximised MDI child; the list windows put their editor
// beside them in the same area.
class TestExamLaunchers : public QObject {
    Q_OBJECT

private slots:
    void definitionButtonOpensTheKindsWindow_data() {
        QTest::addColumn<int>("examKind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("editor");
        QTest::newRow("KTT") << 0 << "KTTSNVFRM"
                             << "";
        QTest::newRow("SBS-TEOG") << 1 << "SBSSnv"
                                  << "SBSSnvAlt";
        QTest::newRow("LGS") << 2 << "LgsSnv"
                             << "LgsSnvAlt";
    }

    void definitionButtonOpensTheKindsWindow() {
        QFETCH(int, examKind);
        QFETCH(QString, window);
        QFETCH(QString, editor);
        ExamFixture fx;
        // Windows are looked up in the MDI areas inside top-level windows.
        QWidget frame;
        QMdiArea& area = *new QMdiArea(&frame);
        frame.show();
        const LaunchEntry* entry = FindLaunchEntry(QStringLiteral("RzToolButton1"), examKind);
        QVERIFY(entry && entry->factory);
        QWidget* opened = OpenWindow(entry->windowName, entry->kind, entry->factory, &area);
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), window);
        QCOMPARE(OpenWindow(entry->windowName, entry->kind, entry->factory, &area), opened);
        QCOMPARE(area.subWindowList().size(), 1);
        QVERIFY(area.subWindowList()[0]->isMaximized());
        if (!editor.isEmpty()) {
            click(opened, "RzBitBtn1");
            QCOMPARE(area.subWindowList().size(), 2);
            QCOMPARE(WindowOfSubWindow(area.activeSubWindow())->objectName(), editor);
            QVERIFY(FindWindow(editor.toLower()));
            control<QWidget>(FindWindow(editor), "Image3");
        }
        qDeleteAll(area.subWindowList());
    }
};

QTEST_MAIN(TestExamLaunchers)
#include "tst_exam_launchers.moc"
