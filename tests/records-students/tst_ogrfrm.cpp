/*
 * Drives the student form TOgrFrm through its widgets and checks the result in the Ogrenci table.
 * The areas covered are title-search filters, adding and editing students whose number must be
 * present, unique and fit its field, photos stored as JPEG, single and listed deletion, grid edits
 * and the modal import. Saves are also run against a second TDM on the same folder that changed
 * the row or holds a write lock. Each test builds a Fixture with five students and a Window around
 * the form. Most tests also create a ScriptedDialogs that records message boxes and answers them,
 * so dialog texts and counts can be asserted.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "schooldb/tdm.h"
#include "platform/db/writeretry.h"
#include "platform/widgets/changedrowquestion.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dbimage.h"
#include "platform/widgets/messages.h"
#include "records/exceltoogr.h"
#include "records/ogrfrm.h"
#include "tests/common/controls.h"
#include "tests/common/datamodule.h"
#include "tests/common/files.h"
#include "tests/common/images.h"
#include "tests/common/fixture.h"

using widgets::ScriptedDialogs;

namespace {

// A fresh data module with five students:
//   OgrNo Sinif Sube Ad
//   1     5     A    ALİ
//   2     5     B    AYŞE
//   3     6     A    CAN
//   4     6     A    DENİZ
//   5     7     C    EMRE
struct Fixture : DataModuleFixture {
    // Returns early when the base fixture already failed a check, so the inserts never run against
    // a data module that did not open; a failing QVERIFY here only returns from the constructor.
    Fixture() {
        if (QTest::currentTestFailed())
            return;
        QSqlQuery q(dm->Data->connection());
        // Sinif and Sube are text columns. Class 6 holds two students (3, 4) and Sube 'A' three
        // (1, 3, 4), counts later tests depend on.
        QVERIFY(q.exec("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad, Soyad) VALUES "
                       "(1, '5', 'A', 'ALİ', 'KAYA'), (2, '5', 'B', 'AYŞE', 'ÖZ'), (3, '6', 'A', 'CAN', 'AK'), "
                       "(4, '6', 'A', 'DENİZ', 'SU'), (5, '7', 'C', 'EMRE', 'TAŞ')"));
        // Refresh makes the table see the raw SQL insert, and First leaves the cursor on student
        // 1, the row the editing tests change when they do not Locate another.
        QVERIFY(dm->Togrenci->Refresh());
        QVERIFY(dm->Togrenci->First());
    }

    // Counts Ogrenci rows matching a raw SQL where clause; the default 1=1 counts every row.
    int count(const QString& where = QStringLiteral("1=1")) const { return DataModuleFixture::count("Ogrenci", where); }
};

// Gives get, click and type by object name over the form. Shown windows are used where focus,
// visibility or a photo view's loading is asserted.
struct Window : FormDriver<TOgrFrm> {
    explicit Window(bool shown = false) {
        if (shown)
            (void)showActive(&form);
    }
    // Index 0 is the list and index 1 the detail page, as the tests' clicks and the list comment
    // below show.
    int page() { return get<QStackedWidget>("Page")->currentIndex(); }
    // Empties the edit through a real keystroke, so the change arrives as user editing rather than
    // a programmatic setText.
    void erase(const char* name) {
        auto* edit = get<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
};

// A small 30x40 blue image in the given format; the photo tests expect 30x40 back when no scaling
// applies.
QByteArray encoded(const char* format) { return encodedImage(format, {30, 40}, Qt::blue); }

} // namespace

class TestStudents : public QObject {
    Q_OBJECT
private slots:
    void searchFilters_data();
    void searchFilters();
    void numberSql();
    void newStudentIsSaved();
    void duplicateNumberRefused_data();
    void duplicateNumberRefused();
    void refusedStudentNeverSavedByAMove_data();
    void refusedStudentNeverSavedByAMove();
    void changedNumberMustStayUnique();
    void emptyNumberRefused();
    void numberTooLongForItsField_data();
    void numberTooLongForItsField();
    void cancelDropsChanges();
    void photoStoredAsJpeg_data();
    void photoStoredAsJpeg();
    void photoCleared();
    void deleteOne();
    void deleteListed();
    void searchFromTitleAndLeaving();
    void nameSearchIgnoresTurkishCase();
    void filterStaysAfterClose();
    void gridEditsAndDeletes();
    void importRunsModally();
    void studentChangedInAnotherProgram_data();
    void studentChangedInAnotherProgram();
    void saveWaitsWhileAnotherProgramWrites();
    void saveStillRefusedKeepsTheStudent();
};

// Each row maps a search edit and its text to the filter StudentSearchFilter must return. Class
// and names use a LIKE prefix and branch an exact match. The number is exact only for digits that
// fit; letters, empty text or eleven digits give an empty filter. Names are folded to lower case
// through TRFOLD and single quotes doubled, so O'B becomes 'o''b%'.
void TestStudents::searchFilters_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::newRow("class") << "sinifara"
                           << "5"
                           << "Sinif like '5%'";
    QTest::newRow("class emptied") << "sinifara"
                                   << ""
                                   << "Sinif like '%'";
    QTest::newRow("branch") << "subeara"
                            << "5"
                            << "Sube='5'";
    QTest::newRow("branch emptied") << "subeara"
                                    << ""
                                    << "Sube=''";
    QTest::newRow("number") << "noara"
                            << "5"
                            << "OgrNo=5";
    QTest::newRow("number letters") << "noara"
                                    << "5a"
                                    << "";
    QTest::newRow("number emptied") << "noara"
                                    << ""
                                    << "";
    QTest::newRow("number too long") << "noara"
                                     << "99999999999"
                                     << "";
    QTest::newRow("name quoted") << "adara"
                                 << "O'B"
                                 << "TRFOLD(Ad) Like 'o''b%'";
    QTest::newRow("name folded") << "adara"
                                 << "ALİ"
                                 << "TRFOLD(Ad) Like 'ali%'";
    QTest::newRow("surname") << "soyadara"
                             << "5"
                             << "TRFOLD(SoyAd) Like '5%'";
}

void TestStudents::searchFilters() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, filter);
    QCOMPARE(StudentSearchFilter(edit, text), filter);
}

// With a REF the query leaves that row out, so an edited student is not its own duplicate; with
// nullopt it matches every student holding the number.
void TestStudents::numberSql() {
    QCOMPARE(StudentNumberSql(12, std::nullopt), QString("Select * From Ogrenci Where OgrNo=12"));
    QCOMPARE(StudentNumberSql(12, 7), QString("Select * From Ogrenci Where OgrNo=12 And REF<>7"));
}

// Lower-case Turkish input must be stored upper-cased by Turkish rules: şirin becomes ŞİRİN and
// ılgaz becomes ILGAZ, and class 8 with branch b read back as 8B.
void TestStudents::newStudentIsSaved() {
    FIXTURE(f);
    Window w;
    ScriptedDialogs dialogs;
    QCOMPARE(w.form.windowTitle(), QString("Öğrenci Bilgileri"));
    QCOMPARE(w.page(), 0);
    // SpeedButton1 switches to the detail page with the table in Insert.
    w.click("SpeedButton1");
    QCOMPARE(w.page(), 1);
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Insert);
    w.type("RzDBEdit1", "12");
    w.type("RzDBEdit2", "şirin");
    w.type("RzDBEdit3", "ılgaz");
    w.type("RzDBEdit4", "8");
    w.type("RzDBEdit5", "b");
    w.type("RzDBEdit10", "05551112233");
    // RzBitBtn1 saves. No message, the list page and Browse state together show the post went
    // through.
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.messages().size(), 0);
    QCOMPARE(w.page(), 0);
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Browse);
    QCOMPARE(f.value("SELECT Ad || ' ' || Soyad || ' ' || Sinif || Sube || ' ' || VeliTel FROM Ogrenci WHERE OgrNo=12")
                 .toString(),
             QString("ŞİRİN ILGAZ 8B 05551112233"));
}

void TestStudents::duplicateNumberRefused_data() {
    QTest::addColumn<QString>("search");
    QTest::newRow("whole list") << "";
    QTest::newRow("other class listed") << "6";
}

// The duplicate check must look at the whole table, not only the listed rows. With class 6 listed,
// student 5 is hidden from the grid yet still refuses number 5.
void TestStudents::duplicateNumberRefused() {
    QFETCH(QString, search);
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    if (!search.isEmpty()) {
        // Opens the class search edit for the Sinif column; typing 6 then lists students 3 and 4.
        w.form.wwDBGrid1TitleButtonClick("Sinif");
        w.type("sinifara", search);
        QCOMPARE(f.dm->Togrenci->RecordCount(), 2);
    }
    w.click("SpeedButton1");
    w.type("RzDBEdit1", "5");
    w.type("RzDBEdit2", "yeni");
    w.click("RzBitBtn1");
    QCOMPARE(
        dialogs.texts(),
        QStringList({"5 Numarası İle Daha Önce Öğrenci Kaydı Yapılmış\rLütfen Numarayı Kontrol Edip Tekrar Deneyin"}));
    // After a refusal the row stays in Insert on the detail page, with focus back on the number
    // edit for correction.
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Insert);
    QCOMPARE(w.page(), 1);
    QVERIFY(w.get("RzDBEdit1")->hasFocus());
    QCOMPARE(f.count(), 5);
    QCOMPARE(f.count("Ad='YENİ'"), 0);

    // Corrected, the same row saves.
    w.type("RzDBEdit1", "6");
    // The same pending row now posts with the free number 6, and no second message appears.
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(f.count("OgrNo=6 AND Ad='YENİ'"), 1);
}

void TestStudents::refusedStudentNeverSavedByAMove_data() {
    QTest::addColumn<QString>("move");
    QTest::newRow("Yeni Kayıt again") << "new";
    QTest::newRow("click on another row") << "row";
    QTest::newRow("an import") << "import";
}

// After a refused save, each move that could post the pending row must not write it. The moves are
// a new insert, clicking another grid row, or an import into the same table. The final counts show
// student 3 is still single, KOPYA never reached the table and no second refusal was shown.
void TestStudents::refusedStudentNeverSavedByAMove() {
    QFETCH(QString, move);
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    w.click("SpeedButton1");
    w.type("RzDBEdit1", "3");
    w.type("RzDBEdit2", "kopya");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.texts(), QStringList{DuplicateNumberMessage("3")});
    if (move == "new") {
        w.click("SpeedButton1");
        QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Insert);
        QVERIFY(w.get<QLineEdit>("RzDBEdit1")->text().isEmpty());
    } else if (move == "row") {
        w.get<QStackedWidget>("Page")->setCurrentIndex(0); // the list, with the row pending
        auto* grid = w.get<widgets::DBGrid>("wwDBGrid1");
        // Clicks the cell of grid row 1 on the viewport, so the move goes through the grid's own
        // mouse handling.
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Browse);
    } else {
        spreadsheet::Sheet sheet;
        sheet.setCellText(0, 0, "77");
        sheet.setCellText(0, 1, "YENİ");
        StudentImport import;
        import.firstRow = import.lastRow = 1;
        import.columns = {{"OgrNo", 1}, { "Ad", 2 }};
        // ImportStudents posts into the same table the refused row is pending in, so it must
        // succeed without carrying KOPYA along.
        const records::ImportResult result =
            ImportStudents(sheet, import, f.dm->Togrenci, [](const QString&) { return false; });
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(f.count("OgrNo=77"), 1);
    }
    QCOMPARE(f.count("OgrNo=3"), 1);
    QCOMPARE(f.count("Ad='KOPYA'"), 0);
    QCOMPARE(dialogs.texts().size(), 1);
}

// Edits student 3. Changing the number to 4 is refused and leaves both rows as they were. Keeping
// 3 passes because the check excludes the edited row, and 30 is free, so the name CEM follows the
// row to 30.
void TestStudents::changedNumberMustStayUnique() {
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    QVERIFY(f.dm->Togrenci->Locate("OgrNo", 3));
    w.click("SpeedButton2");
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Edit);
    w.type("RzDBEdit1", "4");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.lastText(), QString("4 Numarası İle Daha Önce Öğrenci Kaydı Yapılmış\r"
                                         "Lütfen Numarayı Kontrol Edip Tekrar Deneyin"));
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo=4").toString(), QString("DENİZ"));
    QCOMPARE(f.count("OgrNo=3"), 1);
    QVERIFY(w.get("RzDBEdit1")->hasFocus());

    // The row's own number is no duplicate; a free number is taken.
    w.type("RzDBEdit1", "3");
    w.type("RzDBEdit2", "cem");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo=3").toString(), QString("CEM"));
    w.click("SpeedButton2");
    w.type("RzDBEdit1", "30");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo=30").toString(), QString("CEM"));
}

// An erased number is refused while editing, and so is a new student with only a name typed. The
// second refusal brings the message count to 2 and nothing is added.
void TestStudents::emptyNumberRefused() {
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    w.click("SpeedButton2");
    w.erase("RzDBEdit1");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.texts(), QStringList({"Lütfen Öğrenci Numarası Giriniz"}));
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Edit);
    QCOMPARE(f.count("OgrNo IS NULL"), 0);

    // RzBitBtn2 cancels the edit, so SpeedButton1 can start a fresh insert.
    w.click("RzBitBtn2");
    w.click("SpeedButton1");
    w.type("RzDBEdit2", "adsız");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(f.count(), 5);
}

// Three lengths of number. Ten digits do not fit the field and are refused, five digits are stored
// with a warning, and four digits save silently; stored says whether the row reaches the table.
void TestStudents::numberTooLongForItsField_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("stored");
    QTest::newRow("ten digits beyond the field")
        << "9876543210" << QStringList{InvalidNumberMessage("9876543210")} << false;
    QTest::newRow("beyond the sheets") << "12345" << QStringList{NumberBeyondSheetsWarning("12345")} << true;
    QTest::newRow("last number on a sheet") << "9999" << QStringList{} << true;
}

void TestStudents::numberTooLongForItsField() {
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(bool, stored);
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    w.click("SpeedButton1");
    w.type("RzDBEdit1", typed);
    w.type("RzDBEdit2", "uzun");
    w.click("RzBitBtn1");
    QCOMPARE(dialogs.texts(), messages);
    QCOMPARE(f.count("Ad='UZUN'"), stored ? 1 : 0);
    // When stored, the number reads back as exactly the typed digits, so nothing was cut.
    if (stored)
        QCOMPARE(f.value("SELECT OgrNo FROM Ogrenci WHERE Ad='UZUN'").toString(), typed);
}

// RzBitBtn2 drops both an edit and an insert: the name of student 1 stays ALİ and no row 44 is
// added.
void TestStudents::cancelDropsChanges() {
    FIXTURE(f);
    Window w;
    w.click("SpeedButton2");
    w.type("RzDBEdit2", "başka");
    w.click("RzBitBtn2");
    QCOMPARE(w.page(), 0);
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Browse);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo=1").toString(), QString("ALİ"));
    w.click("SpeedButton1");
    w.type("RzDBEdit1", "44");
    w.click("RzBitBtn2");
    QCOMPARE(f.count(), 5);
}

// storedSize is the size after saving. Large images are scaled with their aspect kept: 2000x1000
// to 800x400 and 8000x6000 to 800x600. keptAsIs is true only for the small upright JPEG, whose
// bytes are stored unchanged. The EXIF orientation 6 file is stored turned, 40x30 becoming 30x40.
void TestStudents::photoStoredAsJpeg_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QSize>("storedSize");
    QTest::addColumn<bool>("keptAsIs");
    QTest::newRow("png") << "foto.png" << encoded("png") << QSize(30, 40) << false;
    QTest::newRow("bmp") << "foto.bmp" << encoded("bmp") << QSize(30, 40) << false;
    QTest::newRow("small upright jpeg") << "foto.jpg" << encoded("jpeg") << QSize(30, 40) << true;
    QTest::newRow("large png reduced") << "foto.png" << encodedImage("png", {2000, 1000}, Qt::red) << QSize(800, 400)
                                       << false;
    QTest::newRow("phone jpeg reduced") << "foto.jpg" << encodedImage("jpeg", {8000, 6000}, Qt::green)
                                        << QSize(800, 600) << false;
    QTest::newRow("jpeg turned by EXIF") << "foto.jpg" << jpegWithOrientation({40, 30}, 6) << QSize(30, 40) << false;
}

void TestStudents::photoStoredAsJpeg() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QSize, storedSize);
    QFETCH(bool, keptAsIs);
    FIXTURE(f);
    const QString path = writeFile(f.dir, fileName, fileBytes);
    Window w(true); // a photo view reads its picture when it is shown
    ScriptedDialogs dialogs;
    QVERIFY(f.dm->Togrenci->Locate("OgrNo", 2));
    w.click("SpeedButton2");
    // Queues the path the next file dialog returns; SpeedButton7 opens that dialog.
    dialogs.chooseFile(path);
    w.click("SpeedButton7");
    QCOMPARE(dialogs.fileDialogs(), 1);
    // The chosen photo is held on the form until the save, not written at once.
    QVERIFY(f.value("SELECT RESIMJPG FROM Ogrenci WHERE OgrNo=2").isNull()); // not before Kaydet
    w.click("RzBitBtn1");
    const QByteArray stored = f.value("SELECT RESIMJPG FROM Ogrenci WHERE OgrNo=2").toByteArray();
    // Every stored photo starts with the JPEG start-of-image marker, whatever the source format.
    QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(stored == fileBytes, keptAsIs);
    QCOMPARE(QImage::fromData(stored).size(), storedSize);
    // The list's photo view shows the new picture after the post.
    QVERIFY(!w.get<widgets::DBImage>("ImageEnDBView1")->isEmpty());

    // A file that is no picture, or a cancelled dialog, leaves the photo.
    w.click("SpeedButton2");
    dialogs.chooseFile(writeFile(f.dir, "bozuk.png", "junk"));
    w.click("SpeedButton7");
    QCOMPARE(dialogs.lastText(), QString("Dosya bir resim değil."));
    w.click("SpeedButton7");
    w.click("RzBitBtn1");
    // Saving after both cases writes back the same bytes, so neither one touched the photo.
    QCOMPARE(f.value("SELECT RESIMJPG FROM Ogrenci WHERE OgrNo=2").toByteArray(), stored);
}

// Student 1 gets a JPEG by raw SQL before the window opens. SpeedButton11 then clears the editor's
// photo: cancel keeps the stored bytes, while save writes NULL and empties the list's photo view.
void TestStudents::photoCleared() {
    FIXTURE(f);
    QSqlQuery q(f.dm->Data->connection());
    q.prepare("UPDATE Ogrenci SET RESIMJPG=? WHERE OgrNo=1");
    q.addBindValue(encoded("jpeg"));
    QVERIFY(q.exec());
    // Refresh and Locate make the table carry the new bytes before the window reads them.
    QVERIFY(f.dm->Togrenci->Refresh());
    QVERIFY(f.dm->Togrenci->Locate("OgrNo", 1));
    Window w(true); // a photo view reads its picture when it is shown
    QVERIFY(!w.get<widgets::DBImage>("ImageEnDBView1")->isEmpty());
    w.click("SpeedButton2");
    w.click("SpeedButton11");
    QVERIFY(w.get<widgets::DBImage>("imageEn1")->isEmpty());
    w.click("RzBitBtn2"); // "Vazgeç" keeps the photo
    QVERIFY(!f.value("SELECT RESIMJPG FROM Ogrenci WHERE OgrNo=1").isNull());
    w.click("SpeedButton2");
    w.click("SpeedButton11");
    w.click("RzBitBtn1");
    QVERIFY(f.value("SELECT RESIMJPG FROM Ogrenci WHERE OgrNo=1").isNull());
    QVERIFY(w.get<widgets::DBImage>("ImageEnDBView1")->isEmpty());
}

// SpeedButton3 asks before deleting the current row. The answer No keeps all five rows, and the
// second click removes student 2.
void TestStudents::deleteOne() {
    FIXTURE(f);
    Window w;
    ScriptedDialogs dialogs;
    QVERIFY(f.dm->Togrenci->Locate("OgrNo", 2));
    dialogs.answer(QMessageBox::No);
    w.click("SpeedButton3");
    QCOMPARE(dialogs.texts(), QStringList({"Öğrenci Kaydı Silinecek Onaylıyor musunuz"}));
    QCOMPARE(w.page(), 0);
    QCOMPARE(f.count(), 5);
    w.click("SpeedButton3");
    QCOMPARE(f.count(), 4);
    QCOMPARE(f.count("OgrNo=2"), 0);

    // An empty list: the detail page, no question.
    f.dm->Togrenci->setFilter("OgrNo=99");
    f.dm->Togrenci->setFiltered(true);
    w.click("SpeedButton3");
    // The count staying at 2 shows the click on the empty list asked nothing.
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(w.page(), 1);
}

// SpeedButton5 deletes every listed row after a warning question. With class 6 listed, No keeps
// all five and the next click removes students 3 and 4, leaving 3. A third click on the now empty
// list only reports that no student is left.
void TestStudents::deleteListed() {
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    w.form.wwDBGrid1TitleButtonClick("Sinif");
    w.type("sinifara", "6");
    dialogs.answer(QMessageBox::No);
    w.click("SpeedButton5");
    QCOMPARE(dialogs.lastText(), QString("Listelenen Tüm Öğrenciler Silinecek.\rOnaylıyor musunuz? ......"));
    QCOMPARE(dialogs.messages().last().kind, widgets::MessageKind::Warning);
    QCOMPARE(f.count(), 5);
    w.click("SpeedButton5");
    QCOMPARE(f.count(), 3);
    QCOMPARE(f.count("Sinif='6'"), 0);
    w.click("SpeedButton5");
    QCOMPARE(dialogs.lastText(), QString("Öğrenci Kaydı Yok"));

    // With no filter in force, every student goes.
    f.dm->Togrenci->setFiltered(false);
    w.click("SpeedButton5");
    QCOMPARE(f.count(), 0);
}

// Title clicks show and focus a column's search edit. Clicking TCkimlik leaves noara hidden, while
// OgrNo shows it.
void TestStudents::searchFromTitleAndLeaving() {
    FIXTURE(f);
    Window w(true);
    auto* noara = w.get<QLineEdit>("noara");
    QVERIFY(noara->isHidden());
    w.form.wwDBGrid1TitleButtonClick("TCkimlik");
    QVERIFY(noara->isHidden());
    w.form.wwDBGrid1TitleButtonClick("OgrNo");
    QVERIFY(noara->isVisible());
    QVERIFY(noara->hasFocus());
    // Each keystroke refilters at once. Text that is no number lifts the filter instead of leaving
    // an empty one.
    w.type("noara", "4");
    QCOMPARE(f.dm->Togrenci->Filter(), QString("OgrNo=4"));
    QCOMPARE(f.dm->Togrenci->RecordCount(), 1);
    w.type("noara", "x"); // no number: the whole table
    QVERIFY(!f.dm->Togrenci->Filtered());
    QCOMPARE(f.dm->Togrenci->RecordCount(), 5);

    // Enter moves on; an edit left with text stays, an empty one hides.
    w.type("noara", "5");
    QTest::keyClick(noara, Qt::Key_Return);
    QVERIFY(noara->isVisible());
    QVERIFY(f.dm->Togrenci->Filtered());
    // Opening the name search replaces the number filter; 'a' matches ALİ and AYŞE through TRFOLD.
    w.form.wwDBGrid1TitleButtonClick("Ad");
    w.type("adara", "a");
    QCOMPARE(f.dm->Togrenci->Filter(), QString("TRFOLD(Ad) Like 'a%'"));
    QCOMPARE(f.dm->Togrenci->RecordCount(), 2);
    w.erase("adara");
    // An emptied name edit gives a match-all LIKE that stays until focus leaves. Then the edit
    // hides and the filter is switched off.
    QCOMPARE(f.dm->Togrenci->Filter(), QString("TRFOLD(Ad) Like '%'"));
    w.get("wwDBGrid1")->setFocus();
    QVERIFY(w.get("adara")->isHidden());
    QVERIFY(!f.dm->Togrenci->Filtered());
}

// Mixed-case names check that folding keeps dotted and dotless i apart. 'ali' matches ALİ and
// Ali'nin, 'ıl' only ılgın, and surname 'ışı' only Işık.
void TestStudents::nameSearchIgnoresTurkishCase() {
    FIXTURE(f);
    QVERIFY(f.exec("INSERT INTO Ogrenci (OgrNo, Ad, Soyad) VALUES (20, 'Ali''nin', 'Işık'), (21, 'ılgın', 'İnce')"));
    QVERIFY(f.dm->Togrenci->Refresh());
    Window w(true);
    // Collects the Ad text of the rows the table currently lists, in order.
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < f.dm->Togrenci->rowCount(); ++i)
            names << f.dm->Togrenci->rowText(i, f.dm->Togrenci->field("Ad")->Index());
        return names;
    };
    w.form.wwDBGrid1TitleButtonClick("Ad");
    w.type("adara", "ali"); // the edit makes it "ALİ"
    QCOMPARE(listed(), QStringList({"ALİ", "Ali'nin"}));
    w.type("adara", "ıl");
    QCOMPARE(listed(), QStringList({"ılgın"}));
    w.form.wwDBGrid1TitleButtonClick("Soyad");
    w.type("soyadara", "ışı");
    QCOMPARE(listed(), QStringList({"Ali'nin"}));
}

// Closing the form with a pending insert drops the row but leaves the Sube filter on the table;
// the typed 'a' is stored as Sube='A'. A new window starts with that edit hidden and empty, yet
// its grid still shows the three filtered rows.
void TestStudents::filterStaysAfterClose() {
    FIXTURE(f);
    {
        // Deleted inside the block, so the checks below run after the form is gone.
        auto* w = new Window(true);
        w->form.wwDBGrid1TitleButtonClick("Sube");
        w->type("subeara", "a");
        QCOMPARE(f.dm->Togrenci->RecordCount(), 3);
        w->click("SpeedButton1");
        w->type("RzDBEdit1", "77");
        QVERIFY(w->form.close());
        delete w;
    }
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Browse); // the new row was dropped
    QCOMPARE(f.count(), 5);
    QVERIFY(f.dm->Togrenci->Filtered());
    QCOMPARE(f.dm->Togrenci->Filter(), QString("Sube='A'"));

    Window again;
    QVERIFY(again.get("subeara")->isHidden());
    QVERIFY(again.get<QLineEdit>("subeara")->text().isEmpty());
    QCOMPARE(again.get<widgets::DBGrid>("wwDBGrid1")->gridModel()->rowCount(), 3);
}

// Edits through the grid model post at once. The number column gets the same duplicate check as
// the form, so setData returns false for 2 and true for 21. Delete on row 4, answered Yes, removes
// it after the grid's own question.
void TestStudents::gridEditsAndDeletes() {
    FIXTURE(f);
    Window w;
    ScriptedDialogs dialogs;
    auto* grid = w.get<widgets::DBGrid>("wwDBGrid1");
    widgets::DBGridModel* model = grid->gridModel();
    QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("T.C Kimlik No"));
    const int number = model->columnOf("OgrNo");
    QVERIFY(model->setData(model->index(0, model->columnOf("Ad")), "VELİ"));
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo=1").toString(), QString("VELİ"));

    // A number another student has is refused in the grid too.
    QVERIFY(!model->setData(model->index(0, number), "2"));
    QCOMPARE(dialogs.lastText(), DuplicateNumberMessage("2"));
    QCOMPARE(f.count("OgrNo=1"), 1);
    QVERIFY(model->setData(model->index(0, number), "21"));
    QCOMPARE(f.count("OgrNo=21"), 1);

    dialogs.answer(QMessageBox::Yes);
    grid->setCurrentIndex(model->index(4, 0));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(dialogs.lastText(), widgets::DBGrid::deleteQuestion());
    QCOMPARE(f.count(), 4);
}

// SpeedButton4 opens TExcelToOgr modally. The zero-delay timer runs inside the dialog's event
// loop, records its class and closes it, so the click returns. Flushing deferred deletes then
// shows the dialog was deleted, not left as a top-level widget.
void TestStudents::importRunsModally() {
    FIXTURE(f);
    Window w(true);
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    w.click("SpeedButton4");
    QCOMPARE(opened, QString("TExcelToOgr"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!top->inherits("TExcelToOgr"));
}

namespace {

// A second program on the same folder; the first stays the program's own.
std::unique_ptr<TDM> otherProgram(const Fixture& f) {
    // Global DM is set back to the fixture's module after the second TDM is built, so the form
    // keeps using the first.
    auto other = std::make_unique<TDM>(f.dir.path());
    DM = f.dm.get();
    return other;
}

} // namespace

// Save writes this window's name and returns to the list. Reset keeps the other program's values,
// stays on the detail page and shows one more message.
void TestStudents::studentChangedInAnotherProgram_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("page");
    QTest::newRow("overwrite") << int(QMessageBox::Save) << "BAŞKA" << 0;
    QTest::newRow("reload") << int(QMessageBox::Reset) << "VELİ" << 1;
}

// Both programs change student 1; the second save asks, names what the
// other program changed, and does what the teacher chose. A field only the
// other program changed keeps its value either way.
void TestStudents::studentChangedInAnotherProgram() {
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(int, page);
    FIXTURE(f);
    // Installs the question a post shows when the row changed underneath it;
    // setChangedRowQuestion({}) removes it at the end.
    widgets::InstallChangedRowQuestion();
    Window w;
    ScriptedDialogs dialogs;
    w.click("SpeedButton2");
    w.type("RzDBEdit2", "başka");
    {
        // The other program's edit is posted inside this block, after this window started editing
        // and before it saves.
        const auto other = otherProgram(f);
        db::Table& students = *other->Togrenci;
        QVERIFY(students.Locate("OgrNo", 1) && students.Edit());
        QVERIFY(students.FieldByName("Ad")->setAsString("VELİ") && students.FieldByName("Sube")->setAsString("D"));
        QVERIFY(students.Post());
    }
    dialogs.answer(QMessageBox::StandardButton(answer));
    w.click("RzBitBtn1");
    QVERIFY(!dialogs.messages().isEmpty());
    const widgets::MessageRequest& question = dialogs.messages().first();
    QVERIFY2(question.text.contains("AD: diğer programda \u201cVELİ\u201d, bu pencerede \u201cBAŞKA\u201d"),
             qPrintable(question.text));
    QVERIFY(question.text.contains("ŞUBE: diğer programda \u201cD\u201d, bu pencerede \u201cA\u201d"));
    QCOMPARE(question.captions.size(), 2);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo = 1").toString(), stored);
    // Sube stays D with either answer, since this window never changed it.
    QCOMPARE(f.value("SELECT Sube FROM Ogrenci WHERE OgrNo = 1").toString(), QString("D"));
    // The window shows the student as stored now.
    QCOMPARE(w.get<QLineEdit>("RzDBEdit2")->text(), stored);
    QCOMPARE(w.get<QLineEdit>("RzDBEdit5")->text(), QString("D"));
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Browse);
    QCOMPARE(w.page(), page);
    QCOMPARE(dialogs.messages().size(), page == 0 ? 1 : 2);
    db::Dataset::setChangedRowQuestion({});
}

// "Kaydet" while another program holds the database: the window stays
// usable and says it waits; the student is saved once the database is free.
void TestStudents::saveWaitsWhileAnotherProgramWrites() {
    // BEGIN IMMEDIATE makes the second connection hold the write lock, so the save cannot write
    // yet. The form shows BusyNotice and stays on the detail page instead of blocking. The
    // rollback after 600 ms frees the lock, and QTRY_VERIFY polls until the retry saves and hides
    // the notice.
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    const auto other = otherProgram(f);
    QVERIFY(other->Data->exec("BEGIN IMMEDIATE"));
    w.click("SpeedButton2");
    w.type("RzDBEdit2", "başka");
    w.click("RzBitBtn1");
    auto* notice = w.get<QLabel>("BusyNotice");
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QString("Veritabanı başka bir programda meşgul, bekleniyor…"));
    QCOMPARE(w.page(), 1);
    QTimer::singleShot(600, other->Data, [&] { other->Data->exec("ROLLBACK"); });
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(w.page(), 0);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo = 1").toString(), QString("BAŞKA"));
}

// A database that stays busy: the teacher is told in Turkish, and the typed
// student waits on the page for the next "Kaydet".
void TestStudents::saveStillRefusedKeepsTheStudent() {
    FIXTURE(f);
    Window w(true);
    ScriptedDialogs dialogs;
    // Shortens the retry's patience so the give-up message arrives soon.
    w.form.findChild<db::WriteRetry*>()->setPatience(500);
    const auto other = otherProgram(f);
    QVERIFY(other->Data->exec("BEGIN IMMEDIATE"));
    w.click("SpeedButton2");
    w.type("RzDBEdit2", "başka");
    w.click("RzBitBtn1");
    // Waits until the retries give up and one message is shown.
    QTRY_COMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.lastText().contains("başka bir programda meşgul"), qPrintable(dialogs.lastText()));
    QVERIFY(!w.get<QLabel>("BusyNotice")->isVisible());
    QCOMPARE(w.page(), 1);
    QCOMPARE(f.dm->Togrenci->state(), db::Dataset::State::Edit);
    QCOMPARE(w.get<QLineEdit>("RzDBEdit2")->text(), QString("BAŞKA"));
    // With the lock released, the same pending edit saves on the next click.
    QVERIFY(other->Data->exec("ROLLBACK"));
    w.click("RzBitBtn1");
    QCOMPARE(w.page(), 0);
    QCOMPARE(f.value("SELECT Ad FROM Ogrenci WHERE OgrNo = 1").toString(), QString("BAŞKA"));
}

QTEST_MAIN(TestStudents)
#include "tst_ogrfrm.moc"
