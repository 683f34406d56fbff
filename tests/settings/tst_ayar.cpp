/*
 * Drives the settings window (TAyar) over a test data module and checks what reaches the Ayar
 * table once the window is gone. It covers the defaults written on the first opening, the letter
 * case of typed fields, the city and district lookup with its filter, logos stored as JPEG, the
 * error prompt when saving fails on close, and the reading thresholds filled when the data module
 * starts. Every test starts from FIXTURE, opens a Window and reads stored values back with SQL
 * after closing or destroying it, because closing is what saves. ScriptedDialogs answers message
 * boxes and file dialogs, and a test must set its answers before the click that asks.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QBuffer>
#include <QCompleter>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "app/ayar.h"
#include "app/launchers.h"
#include "records/ogrfrm.h"
#include "schooldb/seed.h"
#include "schooldb/tdm.h"
#include "schooldb/readingdefaults.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/picturebox.h"
#include "tests/common/controls.h"
#include "tests/common/datamodule.h"
#include "tests/common/files.h"
#include "tests/common/images.h"
#include "tests/common/fixture.h"

using widgets::ScriptedDialogs;

namespace {

// stored puts the column name into the SELECT text as it is and returns the value that query
// gives. count counts the rows of Ayar, which the tests expect to be zero or one.
struct Fixture : DataModuleFixture {
    QVariant stored(const QString& column) const { return value("SELECT " + column + " FROM Ayar"); }
    int count() const { return DataModuleFixture::count("Ayar"); }
};

// The form lives inside FormDriver and is shown active as soon as the Window is built, so opening
// behaviour (Insert or Edit state, hidden controls) can be checked at once. The result of
// showActive is dropped.
struct Window : FormDriver<TAyar> {
    Window() { (void)showActive(&form); }
    // Chooses an item of a list with a click on it.
    void choose(const char* combo, const QString& text) { QVERIFY(clickItem(get<QComboBox>(combo), text)); }
};

// A 64×20 dark green picture encoded in the given format. The logo tests check the stored picture
// against these same numbers after conversion.
QByteArray encoded(const char* format) { return encodedImage(format, {64, 20}, Qt::darkGreen); }

} // namespace

// Qt Test runs the private slots in declaration order. Each slot ending in _data supplies rows to
// the slot of the same name without that suffix.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstOpeningCreatesTheRow();
    void editsFollowTheirCase();
    void cityChoiceFiltersDistricts();
    void cityListClosedWithoutCity();
    void logoStoredAsJpeg_data();
    void logoStoredAsJpeg();
    void logoKeptOnFailedLoadAndCleared();
    void launchersCreateTheWindows();
    void refusedSaveKeepsWindowOpen();
    void failedSaveLetsTheWindowClose();
    void startFillsMissingThresholds();
    void cityListMatchesTurkishCase_data();
    void cityListMatchesTurkishCase();
};

// With an empty table, the first opening inserts a row and closing posts it with defaults. The
// second opening edits the existing row and leaves untouched values as they were.
void TestSettings::firstOpeningCreatesTheRow() {
    FIXTURE(f);
    QCOMPARE(f.count(), 0);
    {
        // The window lives in its own block so it is destroyed, and its row saved, before the
        // stored values are read.
        Window w;
        QCOMPARE(w.form.objectName(), QString("Ayar"));
        // Insert because no row exists yet. The second opening below gets Edit instead.
        QCOMPARE(f.dm->TAyar->state(), db::Dataset::State::Insert);
        QCOMPARE(w.get<widgets::DBCheckBox>("RzDBCheckBox3")->text(), QString("Sınav Okurken Sesli  Uyarı Ver"));
        QVERIFY(!w.get<widgets::DBCheckBox>("RzDBCheckBox3")->isChecked());
        // With no city stored, the district combo and its label stay hidden.
        QVERIFY(w.get("ilcecombo")->isHidden());
        QVERIFY(w.get("Label24")->isHidden());
        // close returns true only when the form let itself close, which here includes a successful
        // save.
        QVERIFY(w.form.close());
    }
    QCOMPARE(f.count(), 1);
    QCOMPARE(f.stored("MinOkuma").toInt(), 10);
    QCOMPARE(f.stored("Ciftark").toInt(), readingdefaults::Ciftark);
    // Check boxes are stored as the text False or True, not as numbers.
    QCOMPARE(f.stored("Sesuyari").toString(), QString("False"));
    QCOMPARE(f.stored("OgrKayit").toString(), QString("False"));
    for (const QString& grade : gradePictureFields())
        QCOMPARE(f.stored(grade).toByteArray(), gradePicture(grade));
    QVERIFY(isJpeg(f.stored("kotu").toByteArray()));
    QCOMPARE(f.dm->TAyar->state(), db::Dataset::State::Browse);

    // The next opening edits that row and sets no defaults.
    QSqlQuery(QStringLiteral("UPDATE Ayar SET MinOkuma=25, Sesuyari='True'"), f.dm->Data->connection());
    QVERIFY(f.dm->TAyar->Refresh());
    {
        Window w;
        // Edit, not Insert: a row exists, so no defaults are applied.
        QCOMPARE(f.dm->TAyar->state(), db::Dataset::State::Edit);
        QVERIFY(w.get<widgets::DBCheckBox>("RzDBCheckBox3")->isChecked());
        // This box is bound to ZumreB, which is checked as True after closing.
        w.get<widgets::DBCheckBox>("RzDBCheckBox1")->click();
        w.get<QLabel>("LblBaslik");                       // the heading exists
        w.get<widgets::PictureBox>("Image1a")->clicked(); // the close picture
        // The close picture hides the form by the same close path, so the edit is saved.
        QVERIFY(!w.form.isVisible());
    }
    QCOMPARE(f.count(), 1);
    // 25 from the UPDATE survives, proving that the second opening wrote no default over it.
    QCOMPARE(f.stored("MinOkuma").toInt(), 25);
    QCOMPARE(f.stored("ZumreB").toString(), QString("True"));
}

// Names, the address and the school are upper-cased by Turkish rules (i to İ, ı to I). The e-mail
// address is lower-cased. Phone numbers and the chosen branch are stored as typed.
void TestSettings::editsFollowTheirCase() {
    FIXTURE(f);
    {
        Window w;
        w.type("EdtOgrNo", "ayşe ışık");
        w.type("RzDBEdit4", "istiklal cad.");
        w.type("RzDBEdit7", "0312");
        w.type("RzDBEdit8", "0555");
        w.type("RzDBEdit2", "Ayse.ISIK@Okul.K12.TR");
        w.type("RzDBEdit1", "atatürk ilkokulu");
        w.choose("BransCombo", "Türkçe");
        w.get("EdtOgrNo")->setFocus();
        // Return in a field moves focus to the next field, here RzDBEdit4, as Tab would.
        QTest::keyClick(w.get("EdtOgrNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.get("RzDBEdit4"));
        w.form.reject(); // Esc closes and saves as well
    }
    // Under Turkish upper-casing ş becomes Ş and dotless ı becomes plain I.
    QCOMPARE(f.stored("OGRETMEN").toString(), QString("AYŞE IŞIK"));
    // The leading i of the address becomes dotted İ, not I.
    QCOMPARE(f.stored("Adres1").toString(), QString("İSTİKLAL CAD."));
    // An e-mail address is lower-cased by ASCII rules: its I is an i.
    QCOMPARE(f.stored("EPosta1").toString(), QString("ayse.isik@okul.k12.tr"));
    QCOMPARE(f.stored("OKUL").toString(), QString("ATATÜRK İLKOKULU"));
    // CepTel holds what was typed into RzDBEdit7.
    QCOMPARE(f.stored("CepTel").toString(), QString("0312"));
    QCOMPARE(f.stored("Brans").toString(), QString("Türkçe"));
}

// Choosing a city filters Tilkod to that city's districts and shows the district controls. The
// filter outlasts the window, and the next opening shows the stored district with the filtered
// list at once.
void TestSettings::cityChoiceFiltersDistricts() {
    FIXTURE(f);
    {
        Window w;
        auto* city = w.get<widgets::LookupComboBox>("ilcombo");
        auto* district = w.get<widgets::LookupComboBox>("ilcecombo");
        // The seeded city list has 81 entries.
        QCOMPARE(city->count(), 81);
        w.choose("ilcombo", "Ankara");
        QVERIFY(f.dm->Tilkod->Filtered());
        // The filter is compared as the exact text the form builds, with the space before = and
        // the single quotes.
        QCOMPARE(f.dm->Tilkod->Filter(), QString("iladi ='Ankara'"));
        QVERIFY(district->isVisible());
        QVERIFY(w.get("Label24")->isVisible());
        // The seeded data gives Ankara 25 districts, so this count shows the filter took effect.
        QCOMPARE(district->count(), 25);
        w.choose("ilcecombo", "Çankaya");
        QVERIFY(w.form.close());
    }
    QCOMPARE(f.stored("Sehir").toString(), QString("Ankara"));
    QCOMPARE(f.stored("ilce").toString(), QString("Çankaya"));
    // The district filter and the city list stay as the window left them.
    QCOMPARE(f.dm->Tilkod->Filter(), QString("iladi ='Ankara'"));
    QVERIFY(f.dm->Tilkod->Filtered());
    QVERIFY(f.dm->Qilkod->Active());

    // With a city stored the district controls show at once; the list keeps
    // the filter of the last choice.
    Window again;
    QVERIFY(again.get("ilcecombo")->isVisible());
    QCOMPARE(again.get<widgets::LookupComboBox>("ilcecombo")->currentText(), QString("Çankaya"));
    QCOMPARE(again.get<widgets::LookupComboBox>("ilcecombo")->count(), 25);
}

// Escape closes the city list with no city chosen. Exactly one message asks for a city, the
// district combo stays hidden and Tilkod stays unfiltered.
void TestSettings::cityListClosedWithoutCity() {
    FIXTURE(f);
    Window w;
    ScriptedDialogs dialogs;
    auto* city = w.get<widgets::LookupComboBox>("ilcombo");
    QVERIFY(openList(city));
    QTest::keyClick(city->view(), Qt::Key_Escape);
    // Lets the handling of the closed list run before the shown message texts are read.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.texts(), QStringList({"Lütfen Yaşadığınız Şehri Seçiniz."}));
    QVERIFY(w.get("ilcecombo")->isHidden());
    QVERIFY(!f.dm->Tilkod->Filtered());
}

// Three source formats. Only the jpeg row is expected to be stored byte for byte, while the others
// must be converted.
void TestSettings::logoStoredAsJpeg_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("png") << "logo.png" << QByteArray("png");
    QTest::newRow("bmp") << "logo.bmp" << QByteArray("bmp");
    QTest::newRow("jpeg") << "logo.jpeg" << QByteArray("jpeg");
}

// SpeedButton1 loads the chosen file into Image1 and the close stores it as JPEG. For PNG and BMP
// the stored bytes differ from the file because they were re-encoded, yet the 64×20 size survives,
// and the next opening shows the picture again.
void TestSettings::logoStoredAsJpeg() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    FIXTURE(f);
    const QByteArray fileBytes = encoded(format.constData());
    {
        Window w;
        ScriptedDialogs dialogs;
        // chooseFile sets the path the next file dialog returns, so it must come before the click
        // that opens the dialog.
        dialogs.chooseFile(writeFile(f.dir, fileName, fileBytes));
        w.click("SpeedButton1");
        QVERIFY(!w.get<widgets::PictureBox>("Image1")->isEmpty());
        QVERIFY(w.form.close());
    }
    const QByteArray logo = f.stored("logo").toByteArray();
    QVERIFY(isJpeg(logo));
    QCOMPARE(logo == fileBytes, format == "jpeg");
    QCOMPARE(QImage::fromData(logo).size(), QSize(64, 20));

    Window again;
    QCOMPARE(again.get<widgets::PictureBox>("Image1")->image().size(), QSize(64, 20));
}

// A file that is not a picture and a cancelled dialog both leave the loaded logo and the stored
// bytes unchanged, with no message shown. SpeedButton11 then empties Image1, and closing stores
// NULL.
void TestSettings::logoKeptOnFailedLoadAndCleared() {
    FIXTURE(f);
    const QByteArray jpeg = encoded("jpeg");
    {
        Window w;
        ScriptedDialogs dialogs;
        dialogs.chooseFile(writeFile(f.dir, "logo.jpg", jpeg));
        w.click("SpeedButton1");
        QVERIFY(w.form.close());
    }
    {
        Window w;
        ScriptedDialogs dialogs;
        // The file holds plain text under a picture name, so decoding it fails.
        dialogs.chooseFile(writeFile(f.dir, "bozuk.png", "no picture here"));
        w.click("SpeedButton1");
        w.click("SpeedButton1"); // cancelled dialog
        // Both clicks reached a file dialog, so neither was skipped.
        QCOMPARE(dialogs.fileDialogs(), 2);
        QCOMPARE(dialogs.messages().size(), 0);
        QVERIFY(!w.get<widgets::PictureBox>("Image1")->isEmpty());
        QVERIFY(w.form.close());
    }
    // Still the exact bytes of the first JPEG load: the failed load did not re-encode or replace
    // them.
    QCOMPARE(f.stored("logo").toByteArray(), jpeg);
    {
        Window w;
        // SpeedButton11 empties Image1. Its tooltip text is checked as it stands.
        w.click("SpeedButton11");
        QVERIFY(w.get<widgets::PictureBox>("Image1")->isEmpty());
        QCOMPARE(w.get("SpeedButton11")->toolTip(), QString("Panodaki Resmi Yapıştır"));
        QVERIFY(w.form.close());
    }
    // An emptied picture is stored as NULL, not as zero bytes.
    QVERIFY(f.stored("logo").isNull());
}

// For each of the kinds 0, 1 and 2, RzToolButton5 builds the settings form as a modal window and
// RzToolButton3 builds the students window named OgrFrm.
void TestSettings::launchersCreateTheWindows() {
    FIXTURE(f);
    for (int kind = 0; kind < 3; ++kind) {
        const LaunchEntry* settings = FindLaunchEntry("RzToolButton5", kind);
        QVERIFY(settings && settings->factory);
        QCOMPARE(settings->kind, WindowKind::Modal);
        std::unique_ptr<QWidget> dialog(settings->factory());
        QVERIFY(qobject_cast<TAyar*>(dialog.get()));
        dialog.reset();
        // Cancel drops any edit the destroyed settings form left in TAyar, so the next round opens
        // it from the same state.
        f.dm->TAyar->Cancel();

        const LaunchEntry* students = FindLaunchEntry("RzToolButton3", kind);
        QVERIFY(students && students->factory);
        std::unique_ptr<QWidget> window(students->factory());
        QVERIFY(qobject_cast<TOgrFrm*>(window.get()));
        QCOMPARE(window->objectName(), QString("OgrFrm"));
    }
}

// Renaming the table makes the save on close fail. The answer No keeps the form open and still
// editing after one error message. That message starts with the fixed heading and carries more
// than 60 further characters of reason. Once the table is renamed back, the next close saves.
void TestSettings::refusedSaveKeepsWindowOpen() {
    FIXTURE(f);
    Window w;
    ScriptedDialogs dialogs;
    w.type("EdtOgrNo", "ali");
    QVERIFY(QSqlQuery(f.dm->Data->connection()).exec("ALTER TABLE Ayar RENAME TO AyarYedek"));
    // The teacher is told why, and chooses to stay.
    dialogs.answer(QMessageBox::No);
    QVERIFY(!w.form.close());
    QVERIFY(w.form.isVisible());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().kind, widgets::MessageKind::Error);
    QVERIFY(dialogs.lastText().startsWith("Ayarlar kaydedilemedi.\n"));
    // The text must exceed the heading and blank line by more than 60 characters, so a reason is
    // shown and not just the heading.
    QVERIFY(dialogs.lastText().size() > QString("Ayarlar kaydedilemedi.\n\n").size() + 60);
    QVERIFY(f.dm->TAyar->isEditing());

    // Once the database takes the row again, closing saves it.
    QVERIFY(QSqlQuery(f.dm->Data->connection()).exec("ALTER TABLE AyarYedek RENAME TO Ayar"));
    QVERIFY(w.form.close());
    // The typed ali is stored upper-cased by Turkish rules.
    QCOMPARE(f.stored("OGRETMEN").toString(), QString("ALİ"));
}

// A save that keeps failing never traps the teacher: Yes closes the window
// without saving, and the next opening works on the stored row.
void TestSettings::failedSaveLetsTheWindowClose() {
    FIXTURE(f);
    {
        // A plain open and close first stores the defaults row, so the failing save below is an
        // edit of an existing row.
        Window w;
        QVERIFY(w.form.close());
    }
    {
        Window w;
        ScriptedDialogs dialogs;
        w.type("EdtOgrNo", "veli");
        QVERIFY(QSqlQuery(f.dm->Data->connection()).exec("ALTER TABLE Ayar RENAME TO AyarYedek"));
        // Yes means leave the window without saving.
        dialogs.answer(QMessageBox::Yes);
        QVERIFY(w.form.close());
        QCOMPARE(dialogs.messages().size(), 1);
        // The failed edit is dropped and no longer left pending in the dataset.
        QVERIFY(!f.dm->TAyar->isEditing());
        QVERIFY(QSqlQuery(f.dm->Data->connection()).exec("ALTER TABLE AyarYedek RENAME TO Ayar"));
    }
    // OGRETMEN stays NULL: the typed name was discarded, not saved later.
    QVERIFY(f.stored("OGRETMEN").isNull());
    // Refresh lets the dataset read the table again after the renames.
    f.dm->TAyar->Refresh();
    Window again;
    QCOMPARE(f.dm->TAyar->state(), db::Dataset::State::Edit);
    QVERIFY(again.form.close());
}

// A settings row left with empty reading thresholds by an older program gets
// the defaults at the next start; what was chosen stays.
void TestSettings::startFillsMissingThresholds() {
    FIXTURE(f);
    // Written straight to the table, with both thresholds NULL and the sound warning on.
    QVERIFY(f.exec("INSERT INTO Ayar (OKUL, MinOkuma, Ciftark, Sesuyari) VALUES ('OKUL A', NULL, NULL, 'True')"));
    f.dm.reset();
    // A new TDM on the same directory runs its start-up work, which fills the missing thresholds.
    f.dm = std::make_unique<TDM>(f.dir.path());
    QCOMPARE(f.stored("MinOkuma").toInt(), readingdefaults::MinOkuma);
    QCOMPARE(f.stored("Ciftark").toInt(), readingdefaults::Ciftark);
    QCOMPARE(f.stored("OKUL").toString(), QString("OKUL A"));
    QCOMPARE(f.stored("Sesuyari").toString(), QString("True"));

    // MinOkuma is set and Ciftark is NULL, so only Ciftark should receive its default.
    QVERIFY(f.exec("UPDATE Ayar SET MinOkuma = 17, Ciftark = NULL"));
    f.dm.reset();
    f.dm = std::make_unique<TDM>(f.dir.path());
    QCOMPARE(f.stored("MinOkuma").toInt(), 17);
    QCOMPARE(f.stored("Ciftark").toInt(), readingdefaults::Ciftark);
}

// Slot bodies defined after this macro still belong to the class declared above.
QTEST_MAIN(TestSettings)
#include "tst_ayar.moc"

void TestSettings::cityListMatchesTurkishCase_data() {
    // izm and İZM find İzmir, while ısp and ISP find Isparta: i pairs with İ and ı pairs with I,
    // as Turkish case rules pair them. Each prefix must offer exactly one city.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("city");
    QTest::newRow("izm") << "izm"
                         << "İzmir";
    QTest::newRow("İZM") << "İZM"
                         << "İzmir";
    QTest::newRow("ısp") << "ısp"
                         << "Isparta";
    QTest::newRow("ISP") << "ISP"
                         << "Isparta";
    QTest::newRow("ığd") << "ığd"
                         << "Iğdır";
}

// Typing in the city box offers the cities that begin with the typed text,
// whichever I the keyboard gave; Down and Enter choose the offered city.
void TestSettings::cityListMatchesTurkishCase() {
    QFETCH(QString, typed);
    QFETCH(QString, city);
    FIXTURE(f);
    {
        Window w;
        auto* combo = w.get<widgets::LookupComboBox>("ilcombo");
        combo->setFocus();
        typeKeys(combo->lineEdit(), typed);
        QAbstractItemView* offered = combo->completer()->popup();
        // Waits up to 2 s for the completer popup to appear.
        QVERIFY(QTest::qWaitFor([offered] { return offered->isVisible(); }, 2000));
        QCOMPARE(offered->model()->rowCount(), 1);
        QCOMPARE(offered->model()->index(0, 0).data().toString(), city);
        // Down selects the one offered row and Return accepts it.
        QTest::keyClick(offered, Qt::Key_Down);
        QTest::keyClick(offered, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(combo->currentText(), city);
        // A completer choice sets the same district filter that CityDistrictFilter builds for that
        // city.
        QCOMPARE(f.dm->Tilkod->Filter(), CityDistrictFilter(city));
        QVERIFY(w.form.close());
    }
    QCOMPARE(f.stored("Sehir").toString(), city);
}
