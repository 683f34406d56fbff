#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/startpage.h"
#include "app/startroad.h"
#include "app/tmain.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/windowregistry.h"
#include "recordingservices.h"
#include "tests/common/controls.h"
#include "tests/common/datamodule.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(RoadStep)

namespace {

// A stand-in working window, so that the road's buttons can be followed
// without the real windows' data.
WindowFactory stub(const QString& name) {
    return [name] {
        auto* window = new QWidget;
        window->setObjectName(name);
        (new QVBoxLayout(window))->addWidget(new QLabel(name));
        return window;
    };
}

// The main window on an empty school of its own, as the teacher first sees
// it on a 1024 x 768 screen.
struct Started {
    DataModuleFixture f;
    RecordingServices services;
    widgets::ScriptedDialogs dialogs;
    TMain main{f.dir.path(), &services};

    Started() {
        main.resize(1024, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTRY_VERIFY(main.StartPage()->isVisible());
    }
};

} // namespace

class TestStartPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetMakerServerHost("127.0.0.1:9");
        for (const char* name : {"OgrFrm", "KTTSNVFRM", "SBSSnv", "Formlar", "KTTRAPFrm", "KTTOkuFrm"})
            SetWindowFactory(QString::fromLatin1(name), stub(QString::fromLatin1(name)));
    }

    // The step to take next is the first whose need is missing; lessons are
    // the KTT exams' need only, and reading follows the answer sheets once
    // their window has been opened.
    void nextStep_data() {
        QTest::addColumn<QString>("school");
        QTest::addColumn<int>("students");
        QTest::addColumn<int>("lessons");
        QTest::addColumn<int>("definitions");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("sheetsOpened");
        QTest::addColumn<RoadStep>("next");
        QTest::newRow("empty school") << "" << 0 << 0 << 0 << 0 << 0 << false << RoadStep::School;
        QTest::newRow("no students") << "Okul" << 0 << 3 << 1 << 0 << 0 << false << RoadStep::Students;
        QTest::newRow("ktt without lessons") << "Okul" << 20 << 0 << 0 << 0 << 0 << false << RoadStep::Lessons;
        QTest::newRow("sbs needs no lessons") << "Okul" << 20 << 0 << 0 << 0 << 1 << false << RoadStep::Definitions;
        QTest::newRow("no exam") << "Okul" << 20 << 2 << 0 << 0 << 0 << false << RoadStep::Definitions;
        QTest::newRow("sheets first") << "Okul" << 20 << 2 << 1 << 0 << 2 << false << RoadStep::AnswerSheets;
        QTest::newRow("then reading") << "Okul" << 20 << 2 << 1 << 0 << 2 << true << RoadStep::Reading;
        QTest::newRow("results read") << "Okul" << 20 << 2 << 1 << 5 << 0 << false << RoadStep::Reports;
    }
    void nextStep() {
        QFETCH(QString, school);
        QFETCH(int, students);
        QFETCH(int, lessons);
        QFETCH(int, definitions);
        QFETCH(int, results);
        QFETCH(int, kind);
        QFETCH(bool, sheetsOpened);
        QFETCH(RoadStep, next);
        SchoolRoad road{school, students > 0 ? 2 : 0, students, lessons, definitions, results};
        QCOMPARE(NextRoadStep(road, kind, sheetsOpened), next);
    }

    // The page counts what the database holds, for the kind chosen in the
    // main window, and says what is missing in words.
    void statesFromTheDatabase() {
        Started s;
        DataModuleFixture& f = s.f;
        TMain& main = s.main;
        auto* page = main.StartPage();
        const auto state = [&](int n) {
            return control<QLabel>(page, qPrintable(QStringLiteral("Step%1State").arg(n)))->text();
        };
        QCOMPARE(state(2), QStringLiteral("Öğrenci yok"));
        QCOMPARE(state(3), QStringLiteral("Ders yok"));
        QCOMPARE(state(4), QStringLiteral("KTT sınavı yok"));
        QCOMPARE(page->markedStep(), RoadStep::School);
        QVERIFY(!control<QLabel>(page, "Step1Mark")->text().isEmpty());

        QVERIFY(f.exec("INSERT INTO Ayar (OKUL) VALUES ('Atatürk Ortaokulu')"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(f.exec(QStringLiteral("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad, Soyad) VALUES (%1, '%2', '%3', "
                                          "'AD', 'SOYAD')")
                               .arg(100 + i)
                               .arg(i < 3 ? 7 : 8)
                               .arg(i % 2 ? "A" : "B")));
        QVERIFY(f.exec("INSERT INTO SbsSnv (Sinif, SinavKd, SinavAdi) VALUES ('8', 'S1', 'Deneme')"));
        // Changing the kind shows that kind's exams, and no lesson is needed.
        QTest::mouseClick(control<QRadioButton>(&main, "RGsnvItem1"), Qt::LeftButton);
        QCOMPARE(state(1), QStringLiteral("Atatürk Ortaokulu"));
        QCOMPARE(state(2), QStringLiteral("4 sınıf, 5 öğrenci"));
        QCOMPARE(state(4), QStringLiteral("SBS - TEOG sınavı: 1"));
        QCOMPARE(page->markedStep(), RoadStep::AnswerSheets);
        QVERIFY(control<QLabel>(page, "Step1Mark")->text().isEmpty());
        QVERIFY(!control<QLabel>(page, "Step5Mark")->text().isEmpty());
        QVERIFY(control<QPushButton>(page, "Step5")->font().bold());
    }

    // Each step's button opens its window in the MDI area, over the page;
    // when the last window closes (Ctrl+F4 too) the page is back with the
    // counts of that moment.
    void stepsOpenTheirWindows_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("window");
        QTest::newRow("students") << 2 << "OgrFrm";
        QTest::newRow("definitions") << 4 << "KTTSNVFRM";
        QTest::newRow("answer sheets") << 5 << "Formlar";
        QTest::newRow("reports") << 7 << "KTTRAPFrm";
    }
    void stepsOpenTheirWindows() {
        QFETCH(int, step);
        QFETCH(QString, window);
        Started s;
        DataModuleFixture& f = s.f;
        TMain& main = s.main;
        auto* page = main.StartPage();
        QTest::mouseClick(control<QPushButton>(page, qPrintable(QStringLiteral("Step%1").arg(step))), Qt::LeftButton);
        QWidget* opened = FindWindow(window);
        QVERIFY(opened);
        QVERIFY(SubWindowOf(opened));
        QVERIFY(!page->isVisible());

        QVERIFY(f.exec("INSERT INTO Dersler (DersAdi) VALUES ('TÜRKÇE')"));
        QTest::keyClick(main.windowHandle(), Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!FindWindow(window));
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(control<QLabel>(page, "Step3State")->text(), QStringLiteral("1 ders"));
    }

    // The lesson step runs the lesson list modally; the count follows it.
    void lessonStepOpensTheLessonList() {
        Started s;
        DataModuleFixture& f = s.f;
        TMain& main = s.main;
        QString title;
        QTimer::singleShot(0, [&] {
            if (auto* lessons = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                title = lessons->windowTitle();
                QVERIFY(f.exec("INSERT INTO Dersler (DersAdi) VALUES ('FEN')"));
                lessons->reject();
            }
        });
        QTest::mouseClick(control<QPushButton>(main.StartPage(), "Step3"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Ders Tanımları"));
        QCOMPARE(control<QLabel>(main.StartPage(), "Step3State")->text(), QStringLiteral("1 ders"));
    }

    // Reading with no student, or no exam of the kind, is not a dead end:
    // the question says where the missing one is made and opens that
    // window; declined, the reading window opens as asked.
    void readingSaysWhatIsMissing_data() {
        QTest::addColumn<bool>("withStudent");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("asked");
        QTest::newRow("no student, open students") << false << true << "OgrFrm"
                                                   << "ÖĞRENCİ İŞLEMLERİ";
        QTest::newRow("no student, read anyway") << false << false << "KTTOkuFrm"
                                                 << "ÖĞRENCİ İŞLEMLERİ";
        QTest::newRow("no exam, open definitions") << true << true << "KTTSNVFRM"
                                                   << "SINAV TANIMLARI";
    }
    void readingSaysWhatIsMissing() {
        QFETCH(bool, withStudent);
        QFETCH(bool, accept);
        QFETCH(QString, opened);
        QFETCH(QString, asked);
        Started s;
        if (withStudent)
            QVERIFY(s.f.exec("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad) VALUES (1, '7', 'A', 'ALİ')"));
        s.dialogs.answer(accept ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(control<QAbstractButton>(&s.main, "RzToolButton2"), Qt::LeftButton);
        const QStringList asks = s.dialogs.texts();
        QCOMPARE(asks.size(), 1);
        QVERIFY2(asks.first().contains(asked), qPrintable(asks.first()));
        QVERIFY(FindWindow(opened));
        if (QWidget* w = FindWindow(opened))
            w->close();
    }
};

QTEST_MAIN(TestStartPage)
#include "tst_startpage.moc"
