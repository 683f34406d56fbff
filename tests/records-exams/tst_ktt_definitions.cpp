/*
 * Drives the KTT exam definition window through its buttons, combos and fields by object name, as
 * a teacher would. Each test gets a fresh fixture holding three lessons, and a fresh window shown
 * active. ScriptedDialogs records every message text and gives scripted answers, so the tests can
 * check refusals and confirmations. The results check the fixture's database rows, the state of
 * the shared exams dataset and the page the window is on. The tests also cover the lesson list
 * dialog that the window opens.
 */
#include <QAbstractItemView>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>

#include "examfixture.h"
#include "tests/common/mdihost.h"
#include "tests/common/readable.h"
#include "platform/widgets/dbgrid.h"
#include "records/derstan.h"
#include "records/examrules.h"
#include "records/kttsnvfrm.h"

using widgets::ScriptedDialogs;

// The KTT definition window driven as a teacher drives it.
class TestKttDefinitions : public QObject {
    Q_OBJECT

    std::unique_ptr<ExamFixture> fx;
    // Reset before the fixture in cleanup, since closing the window still acts on the fixture's
    // exams table.
    std::unique_ptr<TKTTSNVFRM> window;

    // Stores one result row for a lesson and exam code, so the delete tests can see which results
    // go with an exam.
    void addResult(const QString& lesson, const QString& code, int number) {
        ExamFixture::put(*fx->dm->TSnvSonuc, {{"Ders", lesson}, {"SinavKd", code}, {"OgrNo", number}});
    }

    // Name of the current page: "TabSheet1" is the list and "TabSheet2" is the edit form in these
    // tests.
    QString page() const { return control<QStackedWidget>(window.get(), "Page")->currentWidget()->objectName(); }

    // A new definition with lesson, code and key A typed in.
    void fillNew(const QString& lesson, const QString& code, const QString& keyA) {
        // "RzToolButton1" starts a new definition. An empty lesson leaves the lesson combo
        // untouched, to test the missing-lesson refusal.
        click(window.get(), "RzToolButton1");
        if (!lesson.isEmpty())
            pick(window.get(), "snvtur", lesson);
        type(window.get(), "SinavKd", code);
        type(window.get(), "ACEVAP", keyA);
    }

private slots:
    // The lessons are stored before the window is built, so every test starts with three lessons
    // and no definitions.
    void init() {
        fx = std::make_unique<ExamFixture>();
        for (const char* lesson : {"MATEMATİK", "TÜRKÇE", "FEN BİLİMLERİ VE TEKNOLOJİ"})
            ExamFixture::put(*fx->dm->TDers, {{"DersAdi", QString::fromUtf8(lesson)}});
        window = std::make_unique<TKTTSNVFRM>();
        QVERIFY(showActive(window.get()));
    }

    // The window goes first, while the datasets it uses still exist.
    void cleanup() {
        window.reset();
        fx.reset();
    }

    // The grid's first header and the column widths are fixed by the window itself.
    void opensOnTheListWithTheSharedFilterKept() {
        QCOMPARE(window->objectName(), QStringLiteral("KTTSNVFRM"));
        QCOMPARE(window->windowTitle(), QString());
        QCOMPARE(page(), QStringLiteral("TabSheet1"));
        QCOMPARE(labelText(window.get(), "RzLabel2"), QStringLiteral("SINAV TANIMLAMA İŞLEMLERİ"));
        const auto* grid = control<widgets::DBGrid>(window.get(), "RzDBGrid1");
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ders Adı"));
        QCOMPARE(grid->columnWidth(0), 126);
        QCOMPARE(grid->columnWidth(1), 91);
        QCOMPARE(grid->columnWidth(3), 134);
    }

    // A new row starts with DY 0, MaxPuan 100 and today's date, and the form shows that date in
    // dd.MM.yyyy.
    void newDefinitionTakesItsDefaults() {
        click(window.get(), "RzToolButton1");
        QCOMPARE(page(), QStringLiteral("TabSheet2"));
        db::Table* exams = fx->dm->TSnvTanim;
        QCOMPARE(exams->state(), db::Dataset::State::Insert);
        QCOMPARE(exams->FieldByName("DY")->AsInteger(), 0);
        QCOMPARE(exams->FieldByName("MaxPuan")->AsFloat(), 100.0);
        QCOMPARE(exams->FieldByName("SinavTar")->AsDate(), QDate::currentDate());
        QCOMPARE(control<QLineEdit>(window.get(), "RzDBEdit7")->text(), QStringLiteral("100"));
        QCOMPARE(control<QLineEdit>(window.get(), "RzDBDateTimeEdit1")->text(),
                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    // A value made only of blanks is refused like an empty one, for both the code and key A.
    void saveRefusesIncompleteInput_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("keyA");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no lesson") << ""
                                   << "K1"
                                   << "ABCD"
                                   << "Lütfen Ders Seçin"
                                   << "snvtur";
        QTest::newRow("no code") << "TÜRKÇE"
                                 << ""
                                 << "ABCD"
                                 << "Öncelikle Sınav Kodu Girmelisiniz."
                                 << "SinavKd";
        QTest::newRow("blank code") << "TÜRKÇE"
                                    << "   "
                                    << "ABCD"
                                    << "Öncelikle Sınav Kodu Girmelisiniz."
                                    << "SinavKd";
        QTest::newRow("no key") << "TÜRKÇE"
                                << "K1"
                                << ""
                                << "Lütfen Sınav Cevap Anahtarını Giriniz"
                                << "ACEVAP";
        QTest::newRow("blank key") << "TÜRKÇE"
                                   << "K1"
                                   << "    "
                                   << "Lütfen Sınav Cevap Anahtarını Giriniz"
                                   << "ACEVAP";
    }

    // "RzToolButton7" saves. Every refusal keeps the row in Insert on the form page and stores
    // nothing.
    void saveRefusesIncompleteInput() {
        QFETCH(QString, lesson);
        QFETCH(QString, code);
        QFETCH(QString, keyA);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedDialogs dialogs;
        fillNew(lesson, code, keyA);
        click(window.get(), "RzToolButton7");
        // A missing lesson drops the lesson list down instead.
        auto* lessons = control<QComboBox>(window.get(), "snvtur");
        // Read before hidePopup, which would hide the view; closing the popup also keeps it from
        // catching later input.
        const bool dropped = lessons->view()->isVisible();
        lessons->hidePopup();
        QCOMPARE(dialogs.texts(), QStringList{message});
        if (focus == "snvtur")
            QVERIFY(dropped);
        else
            QCOMPARE(focusName(), focus);
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
        QCOMPARE(page(), QStringLiteral("TabSheet2"));
        QCOMPARE(fx->count("SnvTanim"), 0);
    }

    // A missing code is reported as a Confirmation message with only the Ok button.
    void missingCodeAsksWithAQuestionIconAndOneButton() {
        ScriptedDialogs dialogs;
        fillNew("TÜRKÇE", "", "ABCD");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages()[0].kind, widgets::MessageKind::Confirmation);
        QCOMPARE(dialogs.messages()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // A maximum typed as 0, or emptied, is stored as 100.
    void saveStoresTheDefinition_data() {
        QTest::addColumn<QString>("maxTyped");
        QTest::addColumn<double>("maxStored");
        QTest::newRow("kept") << "85" << 85.0;
        QTest::newRow("zero") << "0" << 100.0;
        QTest::newRow("emptied") << "" << 100.0;
    }

    // Text fields are stored in upper case, so "ara sınav" is stored as ARA SINAV. The untouched
    // key C stays empty and DY keeps 0.
    void saveStoresTheDefinition() {
        QFETCH(QString, maxTyped);
        QFETCH(double, maxStored);
        ScriptedDialogs dialogs;
        fillNew("TÜRKÇE", "ara sınav", "abcde");
        type(window.get(), "RzDBEdit2", "birinci dönem");
        type(window.get(), "RzDBEdit7", maxTyped);
        type(window.get(), "RzDBEdit4", "edcba");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(page(), QStringLiteral("TabSheet1"));
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Browse);
        QCOMPARE(fx->rows("select Ders, SinavKd, SinavAdi, CevapA, CevapB, CevapC, DY from SnvTanim"),
                 QStringList{"TÜRKÇE|ARA SINAV|BİRİNCİ DÖNEM|ABCDE|EDCBA||0"});
        QCOMPARE(fx->rows("select MaxPuan from SnvTanim").value(0).toDouble(), maxStored);
    }

    // 60 characters typed leave 50, turned to upper case.
    void keysAreTypedUpToFiftyCharacters() {
        fillNew("TÜRKÇE", "K1", QString(60, QLatin1Char('a')));
        QCOMPARE(control<QLineEdit>(window.get(), "ACEVAP")->text(), QString(50, QLatin1Char('A')));
    }

    // The same code K1 is accepted under MATEMATİK, giving two rows, and then refused under
    // TÜRKÇE.
    void sameCodeIsRefusedOnlyWithinOneLesson() {
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        ScriptedDialogs dialogs;
        fillNew("MATEMATİK", "K1", "ABC");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(fx->count("SnvTanim"), 2);

        fillNew("TÜRKÇE", "K1", "ABC");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts(), QStringList{"TÜRKÇE Dersi İçin K1 Kodlu Başka Bir Sınav Tanımlanmış\r"
                                              "Lütfen Bu Sınava Başka Bir Kod Vermeyi Deneyin"});
        QCOMPARE(focusName(), QStringLiteral("SinavKd"));
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
        QCOMPARE(fx->count("SnvTanim"), 2);
        // Query1 is left holding the duplicate lookup, the same text that KttDuplicateSql builds.
        QCOMPARE(fx->dm->Query1->text(),
                 QStringLiteral("Select *  from snvtanim where (Ders='TÜRKÇE') and (SinavKd='K1')"));
    }

    // A long lesson name is stored whole, as the lesson list holds it; the
    // uniqueness test looks for what is stored.
    void longLessonNamesAreTestedAsStored() {
        ScriptedDialogs dialogs;
        // The full long name from the lesson list is stored, and the second save with it finds the
        // twin.
        fillNew("FEN BİLİMLERİ VE TEKNOLOJİ", "K1", "ABC");
        click(window.get(), "RzToolButton7");
        QCOMPARE(fx->rows("select Ders from SnvTanim"), QStringList{"FEN BİLİMLERİ VE TEKNOLOJİ"});
        fillNew("FEN BİLİMLERİ VE TEKNOLOJİ", "K1", "ABC");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(fx->count("SnvTanim"), 1);
    }

    // A stored definition changed to the lesson and code of another would
    // share that exam's result rows: it is refused like a new one, while
    // saving it unchanged is not.
    void editingTestsUniquenessWithoutTheRowItself() {
        // Two TÜRKÇE definitions, so an edited row can be given the code of the other.
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K2"}, {"CevapA", "AB"}});
        ScriptedDialogs dialogs;
        // "RzToolButton2" edits the current row. Saving it with its own lesson and code is not
        // refused.
        click(window.get(), "RzToolButton2");
        QCOMPARE(page(), QStringLiteral("TabSheet2"));
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Edit);
        type(window.get(), "RzDBEdit2", "yeni ad");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(page(), QStringLiteral("TabSheet1"));

        click(window.get(), "RzToolButton2");
        // The current row after the first save is not fixed by the test, so the code of whichever
        // row is not current is used.
        const QString other = fx->dm->TSnvTanim->FieldByName("SinavKd")->AsString() == "K1" ? "K2" : "K1";
        type(window.get(), "SinavKd", other);
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts(), QStringList{"TÜRKÇE Dersi İçin " + other +
                                              " Kodlu Başka Bir Sınav Tanımlanmış\r"
                                              "Lütfen Bu Sınava Başka Bir Kod Vermeyi Deneyin"});
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Edit);
        QCOMPARE(fx->rows("select SinavKd from SnvTanim order by SinavKd"), (QStringList{"K1", "K2"}));
        // "RzToolButton8" cancels the refused edit, so cleanup meets a browsing table.
        click(window.get(), "RzToolButton8");
    }

    void cancelDropsTheNewRow() {
        fillNew("TÜRKÇE", "K1", "ABC");
        click(window.get(), "RzToolButton8");
        QCOMPARE(page(), QStringLiteral("TabSheet1"));
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Browse);
        QCOMPARE(fx->count("SnvTanim"), 0);
    }

    // Closing the window leaves a new definition pending on the shared
    // dataset; the next "Yeni Sınav" brings it back instead of posting it.
    void pendingNewDefinitionIsBroughtBack() {
        // An empty key means the save would be refused; the window is closed with the insert still
        // open.
        fillNew("TÜRKÇE", "K7", "");
        window->close();
        window = std::make_unique<TKTTSNVFRM>();
        QVERIFY(showActive(window.get()));
        click(window.get(), "RzToolButton1");
        QCOMPARE(page(), QStringLiteral("TabSheet2"));
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
        QCOMPARE(control<QLineEdit>(window.get(), "SinavKd")->text(), QStringLiteral("K7"));
        QCOMPARE(fx->count("SnvTanim"), 0);
    }

    // A new definition refused as a twin is dropped by a move, never saved,
    // and "Sil" then acts on the stored row.
    void refusedDefinitionIsNeverSavedByAMove_data() {
        // Three ways to leave a refused new row: another new definition, a click on a grid row, or
        // "Sil".
        QTest::addColumn<QString>("move");
        for (const char* move : {"Yeni", "row", "Sil"})
            QTest::newRow(move) << QString(move);
    }
    void refusedDefinitionIsNeverSavedByAMove() {
        QFETCH(QString, move);
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K2"}, {"CevapA", "AB"}});
        addResult("TÜRKÇE", "K1", 1);
        // K2 is made current before the insert, so after the refusal "Sil" must hit K2 and not the
        // K1 twin.
        QVERIFY(fx->dm->TSnvTanim->Locate("SinavKd", "K2"));
        ScriptedDialogs dialogs;
        fillNew("TÜRKÇE", "K1", "ABC");
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts().size(), 1);
        if (move == "Yeni") {
            click(window.get(), "RzToolButton1");
            QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
            QVERIFY(control<QLineEdit>(window.get(), "SinavKd")->text().isEmpty());
        } else if (move == "row") {
            // Shows the list directly while the insert is still pending, and the click on a row
            // then cancels it.
            control<QStackedWidget>(window.get(), "Page")->setCurrentIndex(0); // the list, row pending
            auto* grid = control<widgets::DBGrid>(window.get(), "RzDBGrid1");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 0)).center());
            QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Browse);
        } else {
            dialogs.answer(QMessageBox::Yes);
            click(window.get(), "RzToolButton3");
            QCOMPARE(fx->count("SnvTanim", "SinavKd='K2'"), 0);
        }
        // Whatever the move, K1 stays once, the key ABC is never stored and K1's result survives.
        QCOMPARE(fx->count("SnvTanim", "SinavKd='K1'"), 1);
        QCOMPARE(fx->count("SnvTanim", "CevapA='ABC'"), 0);
        QCOMPARE(fx->count("SnvSonuc", "SinavKd='K1'"), 1);
    }

    // The first answer is No and leaves all four results. Yes then removes TÜRKÇE K1 with its two
    // results, but keeps MATEMATİK K1 and TÜRKÇE K2, because the delete matches both the code and
    // the lesson.
    void deleteRemovesTheExamWithItsResultsOnly() {
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "MATEMATİK"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        addResult("TÜRKÇE", "K1", 1);
        addResult("TÜRKÇE", "K1", 2);
        addResult("MATEMATİK", "K1", 1);
        addResult("TÜRKÇE", "K2", 1);
        fx->dm->TSnvTanim->Locate("Ders", "TÜRKÇE");

        ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::No);
        click(window.get(), "RzToolButton3");
        QCOMPARE(dialogs.texts(), QStringList{"Kaydı Silinecek Onaylıyor musunuz"});
        QCOMPARE(fx->count("SnvSonuc"), 4);

        dialogs.answer(QMessageBox::Yes);
        click(window.get(), "RzToolButton3");
        QCOMPARE(fx->rows("select Ders from SnvTanim"), QStringList{"MATEMATİK"});
        QCOMPARE(fx->rows("select Ders, SinavKd from SnvSonuc order by Ders, SinavKd"),
                 (QStringList{"MATEMATİK|K1", "TÜRKÇE|K2"}));
        // Query1 keeps the two lines that KttResultDeleteSql gives for these values.
        QCOMPARE(fx->dm->Query1->SQL().lines(),
                 (QStringList{"Delete From SnvSonuc Where (SinavKd='K1')", "And (Ders='TÜRKÇE')"}));
        QCOMPARE(page(), QStringLiteral("TabSheet1"));
    }

    // With no row, "RzToolButton3" shows no question at all.
    void deleteOnAnEmptyListAsksNothing() {
        ScriptedDialogs dialogs;
        click(window.get(), "RzToolButton3");
        QCOMPARE(dialogs.messages().size(), 0);
    }

    // Delete pressed in the grid removes only the definition; its result row stays behind.
    void gridDeletionLeavesTheResults() {
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        addResult("TÜRKÇE", "K1", 1);
        ScriptedDialogs dialogs;
        auto* grid = control<widgets::DBGrid>(window.get(), "RzDBGrid1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(fx->count("SnvTanim"), 0);
        QCOMPARE(fx->count("SnvSonuc"), 1);
    }

    // In the MDI area of a main window 1024 pixels wide the window takes the
    // area's width: "ÇIKIŞ" stays in sight, every text of the list page can
    // be read, and the list grows with the window.
    void listPageFitsANarrowMainWindow() {
        // The window is hosted as an MDI child of a main window 1024 pixels wide.
        MdiHost mdi;
        mdi.main.resize(1024, 700);
        auto* hosted = new TKTTSNVFRM;
        mdi.host(*hosted);
        QWidget* exit = control<QWidget>(hosted, "RzToolButton5");
        // The exit button's rectangle in the viewport's coordinates, so it can be checked to lie
        // inside the visible area.
        const QRect exitArea(exit->mapTo(mdi.area->viewport(), QPoint(0, 0)), exit->size());
        QVERIFY(mdi.area->viewport()->rect().contains(exitArea));
        const QStringList unreadable = unreadableTexts(hosted);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
        const int gridWidth = control<QWidget>(hosted, "RzDBGrid1")->width();
        // Layout follows the resize later, hence QTRY on the grid growing wider.
        mdi.main.resize(1366, 768);
        QTRY_VERIFY(control<QWidget>(hosted, "RzDBGrid1")->width() > gridWidth);
        hosted->close();
    }

    // Picking a lesson filters the shared exams table to it, so one of the two rows stays visible.
    void lessonFilterFollowsTheComboAndGoesWithTheWindow() {
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "TÜRKÇE"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        ExamFixture::put(*fx->dm->TSnvTanim, {{"Ders", "MATEMATİK"}, {"SinavKd", "K1"}, {"CevapA", "AB"}});
        db::Table* exams = fx->dm->TSnvTanim;
        pick(window.get(), "Ders", "TÜRKÇE");
        QVERIFY(exams->Filtered());
        QCOMPARE(exams->Filter(), QStringLiteral("Ders ='TÜRKÇE'"));
        QCOMPARE(exams->RecordCount(), 1);

        // Leaving the combo sets the filter again without the blank.
        auto* combo = control<QComboBox>(window.get(), "Ders");
        combo->setFocus();
        control<QWidget>(window.get(), "RzDBGrid1")->setFocus();
        // On leaving, the filter takes the form without a blank, as LessonFilterOnExit builds it.
        QCOMPARE(exams->Filter(), QStringLiteral("Ders='TÜRKÇE'"));

        // Emptied with the clear key and left: every definition again.
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClick(combo, Qt::Key_Delete);
        QCOMPARE(combo->currentText(), QString());
        control<QWidget>(window.get(), "RzDBGrid1")->setFocus();
        QVERIFY(!exams->Filtered());
        QCOMPARE(exams->RecordCount(), 2);

        // Closing the window puts back the table as it found it.
        pick(window.get(), "Ders", "MATEMATİK");
        QCOMPARE(exams->RecordCount(), 1);
        // Closing the window removes the filter, so both rows are counted again.
        window->close();
        window.reset();
        QVERIFY(!exams->Filtered());
        QCOMPARE(exams->RecordCount(), 2);
    }

    // The zero timer fires inside the modal loop of the dialog that "RzToolButton4" opens and
    // rejects it. The null pointer afterwards shows the dialog was deleted, and no TDersTan child
    // is left on the window.
    void lessonListOpensModallyAndIsFreed() {
        QPointer<QDialog> opened;
        QTimer::singleShot(0, [&] {
            opened = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (opened)
                opened->reject();
        });
        click(window.get(), "RzToolButton4");
        QVERIFY(opened.isNull());
        QVERIFY(window->findChildren<TDersTan*>().isEmpty());
    }

    // Insert and post through the navigator add a fourth lesson, and delete removes one without
    // asking.
    void lessonListEditsWithItsNavigator() {
        TDersTan lessons;
        lessons.show();
        const auto* grid = control<widgets::DBGrid>(&lessons, "RxDBGrid1");
        QCOMPARE(grid->model()->columnCount(), 1);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ders Adı"));
        QCOMPARE(grid->columnWidth(0), 276);

        ScriptedDialogs dialogs;
        click(&lessons, "NavInsert");
        fx->dm->TDers->FieldByName("DersAdi")->setAsString("SOSYAL BİLGİLER");
        click(&lessons, "NavPost");
        QCOMPARE(fx->count("Dersler"), 4);
        fx->dm->TDers->Locate("DersAdi", "TÜRKÇE");
        click(&lessons, "NavDelete");
        QCOMPARE(dialogs.messages().size(), 0);
        QCOMPARE(fx->rows("select DersAdi from Dersler where DersAdi = 'TÜRKÇE'"), QStringList());
        QCOMPARE(fx->count("Dersler"), 3);
    }

    // "Yeni Ders" adds the row at the end of the list and opens its cell:
    // what the teacher types goes there, and nothing is lost when the list
    // is closed before "Kaydet". The grid never warns of editors that are
    // not its own.
    void newLessonIsTypedAtTheEndAndKept() {
        // Fails the test if the grid warns about an editor of another view.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        // Run and freed as the program runs it.
        auto owned = std::make_unique<TDersTan>();
        TDersTan& lessons = *owned;
        QVERIFY(showActive(&lessons));
        // Each navigator caption must be readable text: at least three characters, starting with a
        // letter.
        for (const char* name : {"NavInsert", "NavEdit", "NavPost", "NavCancel", "NavDelete", "NavFirst", "NavPrior",
                                 "NavNext", "NavLast", "NavRefresh"}) {
            const QString caption = control<QAbstractButton>(&lessons, name)->text();
            QVERIFY2(caption.size() >= 3 && caption.at(0).isLetter(), name);
        }
        QVERIFY(unreadableTexts(&lessons).isEmpty());

        ScriptedDialogs dialogs;
        auto* grid = control<widgets::DBGrid>(&lessons, "RxDBGrid1");
        click(&lessons, "NavInsert");
        // Three lessons plus the new row, which is current at index 3, the end.
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(grid->currentIndex().row(), 3);
        QTRY_VERIFY(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget()));
        typeKeys(QApplication::focusWidget(), QStringLiteral("Sosyal"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        click(&lessons, "NavPost");
        QCOMPARE(fx->column("select DersAdi from Dersler order by REF").last(), QStringLiteral("Sosyal"));

        // Typed and closed without saving: kept; an empty new row: dropped.
        click(&lessons, "NavInsert");
        QTRY_VERIFY(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget()));
        typeKeys(QApplication::focusWidget(), QStringLiteral("İngilizce"));
        // Rejected without "Kaydet", the typed lesson is still stored, making five rows: three,
        // then Sosyal, then İngilizce.
        lessons.reject();
        owned.reset();
        QCOMPARE(fx->count("Dersler"), 5);
        QCOMPARE(fx->column("select DersAdi from Dersler order by REF").last(), QStringLiteral("İngilizce"));
        TDersTan again;
        QVERIFY(showActive(&again));
        // A new row left empty is dropped on close, so the count stays at five.
        click(&again, "NavInsert");
        again.reject();
        QCOMPARE(fx->count("Dersler"), 5);
        QVERIFY(dialogs.texts().isEmpty());
    }

    // An empty list opens with a row ready: the first lesson typed into
    // it is stored.
    void emptyLessonListOpensReadyToType() {
        // With every lesson deleted and the table refreshed, the list must open with one row ready
        // to type into.
        QVERIFY(fx->exec("delete from Dersler"));
        fx->dm->TDers->Refresh();
        TDersTan lessons;
        QVERIFY(showActive(&lessons));
        auto* grid = control<widgets::DBGrid>(&lessons, "RxDBGrid1");
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QTRY_VERIFY(QApplication::focusWidget() && grid->isAncestorOf(QApplication::focusWidget()));
        typeKeys(QApplication::focusWidget(), QStringLiteral("Türkçe"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        lessons.accept();
        QCOMPARE(fx->column("select DersAdi from Dersler"), QStringList{QStringLiteral("Türkçe")});
    }

    // Saving an exam while no lesson exists says where lessons are made and
    // offers the lesson list; the exam typed so far waits, and takes the new
    // lesson.
    void saveWithoutLessonsOffersTheLessonList() {
        // No lessons exist. The zero timer answers the lesson list opened after the question,
        // adding MATEMATİK and accepting it.
        QVERIFY(fx->exec("delete from Dersler"));
        fx->dm->TDers->Refresh();
        ScriptedDialogs dialogs;
        fillNew({}, QStringLiteral("Y1"), QStringLiteral("ABCDE"));
        bool listShown = false;
        QTimer::singleShot(0, [&] {
            if (auto* lessons = qobject_cast<TDersTan*>(QApplication::activeModalWidget())) {
                listShown = true;
                ExamFixture::put(*fx->dm->TDers, {{"DersAdi", QStringLiteral("MATEMATİK")}});
                lessons->accept();
            }
        });
        click(window.get(), "RzToolButton7");
        // The question is the window's NoLessonQuestion text and names "Ders Tanımları".
        QCOMPARE(dialogs.texts(), QStringList{TKTTSNVFRM::NoLessonQuestion()});
        QVERIFY(dialogs.texts().first().contains(QStringLiteral("\"Ders Tanımları\"")));
        QVERIFY(listShown);
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
        QCOMPARE(control<QLineEdit>(window.get(), "SinavKd")->text(), QStringLiteral("Y1"));
        QCOMPARE(page(), QStringLiteral("TabSheet2"));
        auto* lesson = control<QComboBox>(window.get(), "snvtur");
        // The combo now holds the one new lesson and drops down by itself, so picking it and
        // saving stores Y1 under MATEMATİK.
        QCOMPARE(lesson->count(), 1);
        QTRY_VERIFY(lesson->view()->isVisible());
        QVERIFY(clickItem(lesson, 0));
        click(window.get(), "RzToolButton7");
        QCOMPARE(fx->count("SnvTanim", "SinavKd = 'Y1' and Ders = 'MATEMATİK'"), 1);

        // Declined, nothing opens and the exam still waits.
        dialogs.clear();
        QVERIFY(fx->exec("delete from Dersler"));
        fx->dm->TDers->Refresh();
        // Answering No opens no list; Y2 stays in Insert, unsaved.
        dialogs.answer(QMessageBox::No);
        fillNew({}, QStringLiteral("Y2"), QStringLiteral("ABCDE"));
        click(window.get(), "RzToolButton7");
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(fx->dm->TSnvTanim->state(), db::Dataset::State::Insert);
        QCOMPARE(fx->count("SnvTanim", "SinavKd = 'Y2'"), 0);
    }
};

QTEST_MAIN(TestKttDefinitions)
#include "tst_ktt_definitions.moc"
