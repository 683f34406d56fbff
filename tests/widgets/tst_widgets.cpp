/*
 * Exercises the data-aware controls (edits, check box, date edit, lookup and value combos, picture
 * views and the grid) against a temporary database. Each test builds its own Fixture through
 * FIXTURE, binds controls to the shared DataSource over the Kisi table, and drives them by keys,
 * clicks or directly emitted signals. It then checks both the table's field values and state and,
 * through stored(), what the database really holds after a post. While a ScriptedDialogs object
 * lives, it captures the messages and file choices the controls raise, so a test can count them
 * and set their answers.
 */
#include <QApplication>
#include <QBuffer>
#include <QCompleter>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/dbimage.h"
#include "platform/widgets/jpegblob.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/textcase.h"
#include "platform/widgets/valuecombo.h"
#include "tests/common/controls.h"
#include "tests/common/files.h"
#include "tests/common/fixture.h"
#include "tests/common/images.h"
#include "tests/common/sql.h"

using namespace widgets;
using db::FieldType;

namespace {

// Pupils (Kisi) and a city list (Il) in a temporary database:
//   No Ad    Sinif
//   1  ALİ   5
//   2  AYŞE  6
//   3  ZEKİ  5
struct Fixture {
    // The database files go in a "Data" folder under this directory, which QTemporaryDir removes
    // when the fixture is destroyed.
    QTemporaryDir dir;
    db::Database database;
    db::Table table;
    // Every bound control in these tests reaches the table through this one source, so a row move
    // or edit made by one control shows in all the others.
    db::DataSource source{&table};
    // Two of the four cities have Bolge 'M' (BURSA and EDİRNE); the filter tests rely on exactly
    // those two remaining.
    db::Table cities;

    Fixture() {
        // The folder must be set before Open, since Open works in that folder.
        database.setFolder(dir.filePath("Data"));
        QVERIFY(database.Open());
        table.setDatabase(&database);
        table.setTableName("Kisi");
        // The fifth item is a width in characters (No gets 6) and a final true hides the field
        // from the grid's default columns; the grid test checks that REF, Aktif, Il and Foto, the
        // four marked true, are absent.
        table.setDefinitions({
            {"REF", FieldType::AutoInc, 0, {}, 0, true},
            {"No", FieldType::Integer, 0, "Numara", 6},
            {"Ad", FieldType::String, 20, "AD"},
            {"Sinif", FieldType::String, 10, "SINIF"},
            {"Tar", FieldType::Date, 0, "Tarih"},
            {"Aktif", FieldType::String, 10, {}, 0, true},
            {"Il", FieldType::String, 20, {}, 0, true},
            {"Foto", FieldType::Blob, 0, {}, 0, true},
        });
        // The table is created empty and filled by plain SQL; Open comes only after the insert so
        // the dataset reads all three rows.
        QVERIFY(table.CreateTable());
        QSqlQuery q(database.connection());
        // Tar, Aktif, Il and Foto stay null in every row; tests rely on an unticked Aktif, an
        // empty Il and no picture at the start.
        QVERIFY(q.exec("INSERT INTO Kisi (No, Ad, Sinif) VALUES (1, 'ALİ', '5'), (2, 'AYŞE', '6'), (3, 'ZEKİ', '5')"));
        // After Open the dataset stands on the first row (ALİ), which most tests take as the
        // current row.
        QVERIFY(table.Open());

        cities.setDatabase(&database);
        cities.setTableName("Il");
        // These fields carry no titles, so list titles fall back to the field names, as
        // lookupListColumns shows with "Ad".
        cities.setDefinitions({{"Ad", FieldType::String, 20}, {"Bolge", FieldType::String, 10}});
        QVERIFY(cities.CreateTable());
        QVERIFY(q.exec(
            "INSERT INTO Il (Ad, Bolge) VALUES ('ADANA', 'A'), ('BURSA', 'M'), ('İZMİR', 'E'), ('EDİRNE', 'M')"));
        QVERIFY(cities.Open());
    }

    // Reads straight from the connection, so it sees only what was posted and not values still
    // pending in the table.
    QVariant stored(const QString& sql) const { return selectValue(database.connection(), sql); }
};

// A 40×30 red picture in the given format; tests compare decoded sizes against 40×30 to show the
// stored picture was read back.
QByteArray encoded(const char* format) { return encodedImage(format, {40, 30}, Qt::red); }

} // namespace

// QTest runs the private slots in declaration order; each test makes a fresh fixture, so none
// depends on another's changes.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void caseRules_data();
    void caseRules();
    void editWritesTypedTextInForcedCase();
    void editFollowsRowAndLimitsInput();
    void enterMovesFocusToNextControl();
    void checkBoxWritesTrueFalse();
    void dateEditShowsAndWritesDates();
    void dateEditComplainsAboutNoDate();
    void lookupChoiceMovesLookupAndWritesField();
    void lookupTypedTextAndClearKey();
    void lookupChoiceIsByRow();
    void lookupListFollowsFilter();
    void lookupListColumns();
    void valueComboValues_data();
    void valueComboValues();
    void valueComboBound();
    void valueComboTextClickOpensList_data();
    void valueComboTextClickOpensList();
    void jpegFromFile_data();
    void jpegFromFile();
    void failedLoadKeepsStoredPicture();
    void blobToPicture();
    void photoViewReadsWhenShown();
    void gridColumnsFromSchemaOrOwnList();
    void gridEditPostsRow();
    void gridCellCheckRefuses();
    void gridDeleteAsksFirst();
    void gridFollowsAndMovesCurrentRow();
    void gridTitleClickNamesField();
    void scriptedDialogsNest();
    void messageBoxKeepsItsTitleWhole();
};

void TestWidgets::caseRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("charCase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper i") << "istanbul ılgaz" << int(CharCase::Upper) << "İSTANBUL ILGAZ";
    QTest::newRow("upper keeps others") << "çağrı şükrü ödev" << int(CharCase::Upper) << "ÇAĞRI ŞÜKRÜ ÖDEV";
    QTest::newRow("lower dotless") << "ISPARTA İZMİR" << int(CharCase::Lower) << "ısparta izmir";
    QTest::newRow("lower Turkish I") << "ALI@OKUL.K12.TR" << int(CharCase::Lower) << "alı@okul.k12.tr";
    QTest::newRow("e-mail ASCII") << "ALI.VELI@OKUL.K12.TR" << int(CharCase::AsciiLower) << "ali.veli@okul.k12.tr";
    QTest::newRow("e-mail keeps others") << "İz_Çağ@X.TR" << int(CharCase::AsciiLower) << "İz_Çağ@x.tr";
    QTest::newRow("normal") << "Ali ılık" << int(CharCase::Normal) << "Ali ılık";
}

void TestWidgets::caseRules() {
    QFETCH(QString, typed);
    QFETCH(int, charCase);
    QFETCH(QString, expected);
    // The column holds the case as an int; CharCase(charCase) turns it back into the enum for
    // applyCase.
    QCOMPARE(applyCase(typed, CharCase(charCase)), expected);
}

void TestWidgets::editWritesTypedTextInForcedCase() {
    FIXTURE(f);
    DBEdit edit;
    edit.setCharCase(CharCase::Upper);
    edit.bind(&f.source, "Ad");
    QCOMPARE(edit.text(), QString("ALİ"));
    // Selecting first makes typing replace "ALİ" instead of adding to it.
    edit.selectAll();
    // Lower-case letters typed come out upper case, and the first key puts the table into Edit
    // with the forced-case text.
    typeKeys(&edit, "şirin");
    QCOMPARE(edit.text(), QString("ŞİRİN"));
    QCOMPARE(f.table.state(), db::Dataset::State::Edit);
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("ŞİRİN"));
    QVERIFY(f.table.Post());
    QCOMPARE(f.stored("SELECT Ad FROM Kisi WHERE No = 1").toString(), QString("ŞİRİN"));

    // Cancelling brings the stored text back into the edit.
    QTest::keyClicks(&edit, "x");
    // The typed "x" started a new edit after the post; Cancel drops it and the edit shows the
    // posted text again.
    f.table.Cancel();
    QCOMPARE(edit.text(), QString("ŞİRİN"));
}

void TestWidgets::editFollowsRowAndLimitsInput() {
    FIXTURE(f);
    DBEdit name, number;
    name.bind(&f.source, "Ad");
    number.bind(&f.source, "No");
    // The limit is the Ad field's size of 20 from the definitions.
    QCOMPARE(name.maxLength(), 20);
    // Both edits follow the row move to AYŞE without being told.
    QVERIFY(f.table.Next());
    QCOMPARE(name.text(), QString("AYŞE"));
    QCOMPARE(number.text(), QString("2"));

    number.selectAll();
    // The number edit rejects the letter, so "4a7" gives "47", and the field holds the integer 47.
    QTest::keyClicks(&number, "4a7");
    QCOMPARE(number.text(), QString("47"));
    QCOMPARE(f.table.FieldByName("No")->AsInteger(), 47);
    number.selectAll();
    // An emptied number edit writes null, not 0.
    QTest::keyClick(&number, Qt::Key_Backspace);
    QVERIFY(f.table.FieldByName("No")->IsNull());

    // A new row empties the edits; typing fills the new row.
    QVERIFY(f.table.CheckBrowseMode());
    // The new row has no values, so every bound edit is emptied.
    QVERIFY(f.table.Append());
    QCOMPARE(name.text(), QString());
    QTest::keyClicks(&name, "Can");
    // Typing into the new row keeps the state Insert rather than switching to Edit.
    QCOMPARE(f.table.state(), db::Dataset::State::Insert);
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Can"));
}

void TestWidgets::enterMovesFocusToNextControl() {
    FIXTURE(f);
    QWidget window;
    auto* first = new DBEdit(&window);
    auto* second = new DBEdit(&window);
    auto* date = new DBDateEdit(&window);
    auto* last = new DBEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    // The casts give the braced list one element type; with four different pointer types the loop
    // variable's list type could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(last)})
        layout->addWidget(w);
    // Only the first edit is bound; Enter moves focus whether or not a control is bound.
    first->bind(&f.source, "Ad");
    window.show();
    // The window must be active before keys are sent, or focus changes would not be seen by
    // focusWidget.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Return here and Enter (keypad) below both move to the next control in the layout order.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), date);

    // A date edit holding no date keeps the focus so it can be corrected.
    ScriptedDialogs dialogs;
    // "31.02" is no real date; on Return exactly one message is raised and focus stays on the date
    // edit.
    QTest::keyClicks(date, "31.02");
    QTest::keyClick(date, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), date);
    QCOMPARE(dialogs.messages().size(), 1);
}

void TestWidgets::checkBoxWritesTrueFalse() {
    FIXTURE(f);
    DBCheckBox box;
    box.bind(&f.source, "Aktif");
    // The null Aktif shows unticked.
    QVERIFY(!box.isChecked());
    // The box writes the strings "True" and "False" into the String field rather than a boolean.
    box.click();
    QCOMPARE(f.table.FieldByName("Aktif")->Value().toString(), QString("True"));
    box.click();
    QCOMPARE(f.table.FieldByName("Aktif")->Value().toString(), QString("False"));
    QVERIFY(f.table.Post());
    QCOMPARE(f.stored("SELECT Aktif FROM Kisi WHERE No = 1").toString(), QString("False"));

    // Any letter case of "true" shows as ticked.
    QVERIFY(f.table.Next());
    QVERIFY(f.table.Edit());
    // Setting the field while bound updates the box at once, and lower-case "true" still ticks it.
    QVERIFY(f.table.FieldByName("Aktif")->setAsString("true"));
    QVERIFY(box.isChecked());
}

void TestWidgets::dateEditShowsAndWritesDates() {
    FIXTURE(f);
    QVERIFY(f.table.Edit());
    // The date is set before binding; binding shows it as dd.MM.yyyy, so 5 March 2024 reads
    // "05.03.2024".
    QVERIFY(f.table.FieldByName("Tar")->setAsDate(QDate(2024, 3, 5)));
    DBDateEdit edit;
    edit.bind(&f.source, "Tar");
    QCOMPARE(edit.text(), QString("05.03.2024"));

    edit.selectAll();
    // A day typed without its leading zero is accepted: "7.11.2025" is 7 November 2025.
    QTest::keyClicks(&edit, "7.11.2025");
    QCOMPARE(f.table.FieldByName("Tar")->AsDate(), QDate(2025, 11, 7));
    edit.selectAll();
    // Deleting the whole text makes the field null.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(f.table.FieldByName("Tar")->IsNull());
    // setDate both shows the date in the same format and writes it, so the post keeps 2 January
    // 2026.
    edit.setDate(QDate(2026, 1, 2));
    QCOMPARE(edit.text(), QString("02.01.2026"));
    QVERIFY(f.table.Post());
    QCOMPARE(f.table.FieldByName("Tar")->AsDate(), QDate(2026, 1, 2));
}

void TestWidgets::dateEditComplainsAboutNoDate() {
    FIXTURE(f);
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Tar")->setAsDate(QDate(2024, 3, 5)));
    DBDateEdit edit;
    edit.bind(&f.source, "Tar");
    ScriptedDialogs dialogs;
    edit.selectAll();
    QTest::keyClicks(&edit, "30.02.2024");
    // The signal is emitted directly to run the end-of-editing check without moving focus. The 30
    // February text raises one message, stays for correction and leaves the field at 5 March.
    emit edit.editingFinished();
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(edit.text(), QString("30.02.2024"));
    QCOMPARE(f.table.FieldByName("Tar")->AsDate(), QDate(2024, 3, 5));
}

void TestWidgets::lookupChoiceMovesLookupAndWritesField() {
    FIXTURE(f);
    QWidget window;
    // The combo sits in a window so it can be shown active and clicked.
    auto* combo = new LookupComboBox(&window);
    combo->setLookup(&f.cities, "Ad");
    combo->bind(&f.source, "Il");
    QVERIFY(showActive(&window));
    // The four cities fill the list; the row's null Il shows as empty text.
    QCOMPARE(combo->count(), 4);
    QCOMPARE(combo->currentText(), QString());
    QSignalSpy chosen(combo, &LookupComboBox::valueChosen);
    QStringList seenAtCloseUp;
    // withChoice false would add " (none)", so the one entry "İZMİR" proves the close-up notice
    // saw the choice.
    connect(combo, &CloseUpComboBox::closedUp,
            [&](bool withChoice) { seenAtCloseUp << combo->value() + (withChoice ? "" : " (none)"); });

    // A click on an item closes the list before the combo takes the item;
    // the close-up notice still sees the item chosen.
    QVERIFY(clickItem(combo, 2));
    QCOMPARE(seenAtCloseUp, QStringList({"İZMİR"}));
    // Item 2 counted from 0 is İZMİR, the third city; RecNo counts from 1, hence 3, and the
    // lookup's Bolge follows to 'E'.
    QCOMPARE(f.cities.RecNo(), 3);
    QCOMPARE(f.cities.FieldByName("Bolge")->AsString(), QString("E"));
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("İZMİR"));
    QCOMPARE(combo->value(), QString("İZMİR"));
    QCOMPARE(chosen.size(), 1);

    // Another row shows its own value; a value outside the list still shows.
    QVERIFY(f.table.Post());
    // AYŞE's Il is null, so the combo empties.
    QVERIFY(f.table.Next());
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(f.table.Edit());
    // "VAN" is not among the cities yet the combo shows it as the field holds it.
    QVERIFY(f.table.FieldByName("Il")->setAsString("VAN"));
    QCOMPARE(combo->currentText(), QString("VAN"));
}

// Two rows show the same text: the one the teacher picks is the one chosen,
// by click or by keys in the completion list, and leaving the box, coming
// back, or a filter rebuilding the list never chooses the other.
void TestWidgets::lookupChoiceIsByRow() {
    FIXTURE(f);
    // A second BURSA, with Bolge 'X', makes two items with the same text; Refresh lets the open
    // lookup see it.
    QVERIFY(QSqlQuery(f.database.connection()).exec("INSERT INTO Il (Ad, Bolge) VALUES ('BURSA', 'X')"));
    QVERIFY(f.cities.Refresh());
    QWidget window;
    auto* combo = new LookupComboBox(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    combo->setLookup(&f.cities, "Ad");
    // Ad and Bolge together tell the two BURSA rows apart, so chosenText can report which one was
    // picked.
    combo->setKeyFields({"Ad", "Bolge"});
    QVERIFY(showActive(&window));
    QSignalSpy chosen(combo, &LookupComboBox::valueChosen);

    // This picks the BURSA row whose Bolge is X, as the checks after it show.
    QVERIFY(clickItem(combo, "BURSA", 1));
    QCOMPARE(combo->chosenText("Bolge"), QString("X"));
    QCOMPARE(f.cities.FieldByName("Bolge")->AsString(), QString("X"));
    // Leaving with Tab must not change the choice.
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    // A click on the text opens the list; the click outside that closes it
    // (the window system's part, not the offscreen test's) chooses nothing.
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QVERIFY(combo->view()->isVisible());
    combo->hidePopup();
    QTest::mouseClick(other, Qt::LeftButton);
    // Neither Tab, reopening nor closing the list sent another valueChosen; only the first click
    // counts.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(combo->chosenText("Bolge"), QString("X"));

    // Another filter moves the lookup away; the choice stays, and is found again.
    QVERIFY(f.cities.setFilter("Bolge <> 'E'"));
    QVERIFY(f.cities.setFiltered(true));
    QVERIFY(f.cities.First());
    QCOMPARE(combo->chosenText("Bolge"), QString("X"));
    QVERIFY(combo->locateChosen());
    QCOMPARE(f.cities.FieldByName("Bolge")->AsString(), QString("X"));

    // Its own text typed again keeps the chosen row.
    combo->lineEdit()->selectAll();
    // The text "bursa" matches both rows; the box keeps the row already chosen instead of taking
    // the first match.
    typeKeys(combo->lineEdit(), "bursa");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(combo->chosenText("Bolge"), QString("X"));

    // In the completion list the row moved to is the one chosen.
    QVERIFY(clickItem(combo, "BURSA", 0));
    QCOMPARE(combo->chosenText("Bolge"), QString("M"));
    combo->lineEdit()->selectAll();
    // "bu" offers both BURSA rows, which the row count of 2 confirms.
    typeKeys(combo->lineEdit(), "bu");
    QAbstractItemView* offered = combo->completer()->popup();
    QVERIFY(QTest::qWaitFor([offered] { return offered->isVisible(); }, 2000));
    QCOMPARE(offered->model()->rowCount(), 2);
    // Two Down presses land on the second offered row; the checks show it is the X row, so the
    // choice follows the completion list's row, not its text.
    QTest::keyClick(offered, Qt::Key_Down);
    QTest::keyClick(offered, Qt::Key_Down);
    QTest::keyClick(offered, Qt::Key_Return);
    // Lets the completer's activation reach the combo before the checks read the choice.
    QCoreApplication::processEvents();
    QCOMPARE(combo->chosenText("Bolge"), QString("X"));
    QCOMPARE(f.cities.FieldByName("Bolge")->AsString(), QString("X"));
}

void TestWidgets::lookupTypedTextAndClearKey() {
    FIXTURE(f);
    LookupComboBox combo;
    combo.setLookup(&f.cities, "Ad");
    combo.bind(&f.source, "Il");

    // A typed name equal to an item, in any case, chooses it.
    QTest::keyClicks(combo.lineEdit(), "bursa");
    // The match ignores case: "bursa" writes "BURSA" to Il and moves the lookup to that city.
    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("BURSA"));
    QCOMPARE(f.cities.FieldByName("Ad")->AsString(), QString("BURSA"));

    // A name not in the list falls back to the stored value.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), "Yok");
    // "Yok" matches no city, so the text returns to the stored value and the field keeps BURSA.
    QTest::keyClick(&combo, Qt::Key_Return);
    QCOMPARE(combo.currentText(), QString("BURSA"));
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("BURSA"));

    // Ctrl+Delete clears the field to null and empties the text.
    QTest::keyClick(&combo, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(f.table.FieldByName("Il")->IsNull());
    QCOMPARE(combo.currentText(), QString());
}

void TestWidgets::lookupListFollowsFilter() {
    FIXTURE(f);
    LookupComboBox combo;
    combo.setLookup(&f.cities, "Ad");
    // Only BURSA and EDİRNE have Bolge 'M', so the list shrinks to 2, with EDİRNE at index 1.
    QVERIFY(f.cities.setFilter("Bolge = 'M'"));
    QVERIFY(f.cities.setFiltered(true));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QString("EDİRNE"));
    // Emitting activated chooses the item as a click would: the value and the lookup row both
    // follow.
    emit combo.activated(1);
    QCOMPARE(combo.value(), QString("EDİRNE"));
    QCOMPARE(f.cities.FieldByName("Ad")->AsString(), QString("EDİRNE"));
}

void TestWidgets::lookupListColumns() {
    FIXTURE(f);
    LookupComboBox combo;
    combo.setLookup(&f.cities, "Ad");
    combo.bind(&f.source, "Il");
    // Bolge gets the title "Bölge"; a width of 0 for Ad takes its field size, so Ad comes out
    // wider than the 4-character Bolge, as checked below.
    combo.setListColumns({GridColumn::chars("Bolge", 4, "Bölge"), GridColumn::chars("Ad", 0)});
    QCOMPARE(combo.listTitles(), QStringList({"Bölge", "Ad"}));
    QCOMPARE(combo.listRow(1), QStringList({"M", "BURSA"}));
    auto* table = qobject_cast<QTableView*>(combo.view());
    QVERIFY(table);
    // Column 0 of the view is hidden, so the two list columns are columns 1 and 2.
    QVERIFY(table->isColumnHidden(0));
    QVERIFY(table->columnWidth(2) > table->columnWidth(1));

    // The columns follow the lookup's view; the list field is still what is
    // chosen, stored and shown.
    QVERIFY(f.cities.setFilter("Bolge = 'M'"));
    QVERIFY(f.cities.setFiltered(true));
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.listRow(1), QStringList({"M", "EDİRNE"}));
    // Indexes start at 0, and a row past the filtered end gives empty strings.
    QCOMPARE(combo.listRow(2), QStringList({"", ""}));
    emit combo.activated(1);
    QCOMPARE(combo.currentText(), QString("EDİRNE"));
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("EDİRNE"));
    QCOMPARE(f.cities.FieldByName("Ad")->AsString(), QString("EDİRNE"));
    // RecNo counts within the filtered rows: EDİRNE is second of BURSA and EDİRNE.
    QCOMPARE(f.cities.RecNo(), 2);

    // A click on a shown column of the open list chooses that row.
    combo.show();
    combo.showPopup();
    QVERIFY(QTest::qWaitFor([table] { return table->isVisible(); }));
    // Row 0, column 2 is the Ad cell of BURSA, the first filtered row, whose RecNo is 1.
    const QModelIndex bursa = table->model()->index(0, 2);
    // The popup is wide enough for the columns, and the titles take no room
    // from the rows: every row is in sight.
    QVERIFY(table->viewport()->width() >= table->columnWidth(1) + table->columnWidth(2));
    for (int row : {0, 1})
        QVERIFY(table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 2))));
    // The click goes to the centre of BURSA's Ad cell in the viewport.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(bursa).center());
    QVERIFY(QTest::qWaitFor([&] { return combo.currentText() == "BURSA"; }));
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("BURSA"));
    QCOMPARE(f.cities.RecNo(), 1);

    // So does the keyboard, although the list field's own column is hidden.
    combo.showPopup();
    QVERIFY(QTest::qWaitFor([table] { return table->isVisible(); }));
    // From BURSA, Down moves to EDİRNE and Return chooses it, even though column 0, the list
    // field, cannot take focus.
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return combo.currentText() == "EDİRNE"; }));
    QCOMPARE(f.table.FieldByName("Il")->AsString(), QString("EDİRNE"));
}

void TestWidgets::valueComboValues_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("value");
    // A shown text equal to an item gives that item's value; "9" matches no item and is its own
    // value, and empty stays empty.
    QTest::newRow("item") << "7. Sınıf"
                          << "7";
    QTest::newRow("none chosen") << "Sınıf Seçiniz."
                                 << "0";
    QTest::newRow("no item") << "9"
                             << "9";
    QTest::newRow("empty") << ""
                           << "";
}

void TestWidgets::valueComboValues() {
    QFETCH(QString, shown);
    QFETCH(QString, value);
    ValueComboBox combo;
    combo.setEditable(true);
    combo.addValueItems({"1. Sınıf", "7. Sınıf", "Sınıf Seçiniz."}, {"1", "7", "0"});
    // setEditText makes the value come from the text alone, not from a chosen index.
    combo.setEditText(shown);
    QCOMPARE(combo.value(), value);
}

void TestWidgets::valueComboBound() {
    FIXTURE(f);
    ValueComboBox combo;
    // ALİ's Sinif is '5', so the combo shows "5. Sınıf".
    combo.addValueItems({"5. Sınıf", "6. Sınıf"}, {"5", "6"});
    combo.bind(&f.source, "Sinif");
    QCOMPARE(combo.currentText(), QString("5. Sınıf"));
    QVERIFY(f.table.state() == db::Dataset::State::Browse); // showing writes nothing
    QSignalSpy changed(&combo, &ValueComboBox::valueChanged);
    // Index 1 writes the value "6", not the shown text, and raises valueChanged once.
    combo.setCurrentIndex(1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.table.FieldByName("Sinif")->AsString(), QString("6"));
    // Cancel restores '5' and the combo follows back to its text.
    f.table.Cancel();
    QCOMPARE(combo.currentText(), QString("5. Sınıf"));
}

// A list made editable after it was built (a class list that also takes a
// typed class) opened nothing at a click on its text, which only placed the
// cursor: the click seemed lost. A disabled one stays shut.
void TestWidgets::valueComboTextClickOpensList_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("opens");
    QTest::newRow("enabled") << true << true;
    QTest::newRow("disabled") << false << false;
}

void TestWidgets::valueComboTextClickOpensList() {
    QFETCH(bool, enabled);
    QFETCH(bool, opens);
    QWidget window;
    auto* combo = new ValueComboBox(&window);
    combo->addValueItems({"7. Sınıf", "8. Sınıf"}, {"7", "8"});
    // Making the list editable after its items are added is the case described above.
    combo->setEditable(true);
    combo->setEnabled(enabled);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // On an enabled combo a click on the text opens the list; on a disabled one nothing opens.
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QCOMPARE(combo->view()->isVisible(), opens);
    // A click while the list is open does not open it again once closed.
    if (opens) {
        // The list is closed between press and release; the release must not reopen it.
        QTest::mousePress(combo->lineEdit(), Qt::LeftButton);
        combo->hidePopup();
        QTest::mouseRelease(combo->lineEdit(), Qt::LeftButton);
        QVERIFY(!combo->view()->isVisible());
    }
}

void TestWidgets::jpegFromFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("keptAsIs");
    // A JPEG file is stored byte for byte; PNG and BMP are re-encoded to JPEG. A JPEG named .png
    // is still kept, so the choice follows the content, not the file name.
    QTest::newRow("jpeg") << "logo.jpg" << QByteArray("jpeg") << true;
    QTest::newRow("png") << "logo.png" << QByteArray("png") << false;
    QTest::newRow("bmp") << "logo.bmp" << QByteArray("bmp") << false;
    QTest::newRow("jpeg named png") << "logo.png" << QByteArray("jpeg") << true;
}

void TestWidgets::jpegFromFile() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(bool, keptAsIs);
    FIXTURE(f);
    // The picture is encoded in the row's format and written under the row's file name.
    const QByteArray fileBytes = encoded(format.constData());
    const QString path = writeFile(f.dir, fileName, fileBytes);

    // Through a picture control and the store function...
    PictureBox picture;
    QVERIFY(picture.loadFromFile(path));
    QVERIFY(f.table.Edit());
    // Storing needs the row in Edit; the check that the result is JPEG holds for every format.
    QVERIFY(StoreJpegImageToBlobField(&picture, f.table.FieldByName("Foto")));
    QByteArray stored = f.table.FieldByName("Foto")->AsBytes();
    QVERIFY(isJpeg(stored));
    QCOMPARE(stored == fileBytes, keptAsIs);
    // Cancel leaves Foto null again, so the bound view starts empty.
    f.table.Cancel();

    // ...and through the bound view, which posts with the row.
    DBImage view;
    // Shown before binding, so the view reads the (null) picture at once.
    view.show(); // a photo view reads its picture when it is shown
    view.bind(&f.source, "Foto");
    QVERIFY(view.isEmpty());
    // Loading through the bound view puts the row into Edit itself.
    QVERIFY(view.loadPictureFile(path));
    QCOMPARE(f.table.state(), db::Dataset::State::Edit);
    QVERIFY(f.table.Post());
    stored = f.stored("SELECT Foto FROM Kisi WHERE No = 1").toByteArray();
    QVERIFY(isJpeg(stored));
    QCOMPARE(stored == fileBytes, keptAsIs);
    QVERIFY(!view.isEmpty());
    // The view decodes the stored picture back to 40×30.
    QCOMPARE(view.image().size(), QSize(40, 30));
}

void TestWidgets::failedLoadKeepsStoredPicture() {
    FIXTURE(f);
    const QByteArray jpeg = encoded("jpeg");
    QVERIFY(f.table.Edit());
    // A valid picture is stored and posted first, so failed loads must keep it.
    QVERIFY(f.table.FieldByName("Foto")->setAsBytes(jpeg));
    QVERIFY(f.table.Post());
    DBImage view;
    view.show(); // a photo view reads its picture when it is shown
    view.bind(&f.source, "Foto");
    const QString broken = writeFile(f.dir, "bozuk.jpg", "not a picture");
    // A file that is no picture and a missing file both fail, leaving the row in Browse and Foto
    // unchanged.
    QVERIFY(!view.loadPictureFile(broken));
    QVERIFY(!view.loadPictureFile(f.dir.filePath("missing.png")));
    QCOMPARE(f.table.state(), db::Dataset::State::Browse);
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), jpeg);
    QVERIFY(!view.isEmpty());

    PictureBox picture;
    QVERIFY(picture.loadJpeg(jpeg));
    // The failed load also leaves the picture box's JPEG bytes unchanged.
    QVERIFY(!picture.loadFromFile(broken));
    QCOMPARE(picture.jpegSource(), jpeg);

    // A read-only view refuses to clear; once writable, clearing makes Foto null.
    view.setReadOnly(true);
    QVERIFY(!view.clearPicture());
    view.setReadOnly(false);
    QVERIFY(view.clearPicture());
    QVERIFY(f.table.FieldByName("Foto")->IsNull());
    QVERIFY(view.isEmpty());
}

void TestWidgets::blobToPicture() {
    FIXTURE(f);
    PictureBox picture;
    QVERIFY(picture.loadJpeg(encoded("jpeg")));
    // Foto is null, so the picture loaded before is emptied.
    GetJpegImageFromBlobField(&picture, f.table.FieldByName("Foto"));
    QVERIFY(picture.isEmpty());

    const QByteArray jpeg = encoded("jpeg");
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Foto")->setAsBytes(jpeg));
    GetJpegImageFromBlobField(&picture, f.table.FieldByName("Foto"));
    QCOMPARE(picture.image().size(), QSize(40, 30));

    // An empty picture stores an empty field.
    picture.clear();
    // A cleared picture stores null rather than empty bytes.
    QVERIFY(StoreJpegImageToBlobField(&picture, f.table.FieldByName("Foto")));
    QVERIFY(f.table.FieldByName("Foto")->IsNull());
}

// A hidden photo view leaves the picture in the database until it is shown,
// and a save of the row's other fields does not read it again.
void TestWidgets::photoViewReadsWhenShown() {
    FIXTURE(f);
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Foto")->setAsBytes(encoded("jpeg")));
    QVERIFY(f.table.Post());
    QVERIFY(f.table.Refresh()); // the picture now stays in the database
    DBImage view;
    // Bound while hidden, the view reads nothing and stays empty.
    view.bind(&f.source, "Foto");
    QVERIFY(view.isEmpty());
    view.show();
    QCOMPARE(view.image().size(), QSize(40, 30));

    // The stored picture changes behind the view; saving the row's other
    // fields keeps the picture shown, the view read again shows the new one.
    QSqlQuery q(f.database.connection());
    // The picture is replaced straight in the database with a 20×10 one, behind the view.
    q.prepare("UPDATE Kisi SET Foto=? WHERE No=1");
    q.addBindValue(encodedImage("jpeg", {20, 10}, Qt::red));
    QVERIFY(q.exec());
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Ad")->setAsString("Başka"));
    // Posting Ad alone keeps the 40×30 picture shown; the view does not read the new one.
    QVERIFY(f.table.Post());
    QCOMPARE(view.image().size(), QSize(40, 30));
    view.hide();
    // Hidden, refreshed and shown again, the view reads the 20×10 picture.
    QVERIFY(f.table.Refresh());
    view.show();
    QCOMPARE(view.image().size(), QSize(20, 10));
}

void TestWidgets::gridColumnsFromSchemaOrOwnList() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    DBGridModel* model = grid.gridModel();
    QCOMPARE(model->columnCount(), 4); // REF, Aktif, Il and Foto are hidden
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Numara"));
    // The visible columns are No, Ad, Sinif and Tar, so Tar is column 3 with its title "Tarih".
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("Tarih"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->data(model->index(1, 1)).toString(), QString("AYŞE"));
    // The width 6 comes from No's definition.
    QCOMPARE(model->columns().at(0).width, 6);

    // Sinif gets no title, so its header falls back to the field title "SINIF"; Il with width 0
    // takes its field size of 20.
    grid.setColumns(
        {GridColumn::pixels("Sinif", 62), GridColumn::pixels("Ad", 126, "Öğrenci"), GridColumn::chars("Il", 0)});
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("SINIF"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Öğrenci"));
    QCOMPARE(grid.columnWidth(1), 126);
    QCOMPARE(model->columns().at(2).width, 20);
    // columnOf ignores case: "ad" finds Ad.
    QCOMPARE(model->columnOf("ad"), 1);
}

void TestWidgets::gridEditPostsRow() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    DBGridModel* model = grid.gridModel();
    // Row 2, column 1 is ZEKİ's Ad; the model posts at once, so the table is back in Browse on
    // RecNo 3.
    QVERIFY(model->setData(model->index(2, 1), "KEREM"));
    QCOMPARE(f.table.state(), db::Dataset::State::Browse);
    QCOMPARE(f.table.RecNo(), 3);
    QCOMPARE(f.stored("SELECT Ad FROM Kisi WHERE No = 3").toString(), QString("KEREM"));
    // The date is given as dd.MM.yyyy text and stored as a date, shown back in the same format.
    QVERIFY(model->setData(model->index(0, 3), "01.09.2025"));
    QCOMPARE(f.stored("SELECT Tar FROM Kisi WHERE No = 1").toDate(), QDate(2025, 9, 1));
    QCOMPARE(model->data(model->index(0, 3)).toString(), QString("01.09.2025"));
    QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);

    // A value the field cannot hold is reported and nothing changes.
    ScriptedDialogs dialogs;
    // "abc" cannot go in the integer No: one message, the row stays unposted and AYŞE keeps 2.
    QVERIFY(!model->setData(model->index(1, 0), "abc"));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(f.table.state(), db::Dataset::State::Browse);
    QCOMPARE(f.stored("SELECT No FROM Kisi WHERE Ad = 'AYŞE'").toInt(), 2);

    grid.setReadOnly(true);
    // A read-only grid marks no cell editable.
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
}

void TestWidgets::gridCellCheckRefuses() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    DBGridModel* model = grid.gridModel();
    QStringList asked;
    // The check gets the field and the new value before anything is written; returning false
    // refuses. Here it refuses 1.
    grid.setCellCheck([&](db::Field* field, const QVariant& value) {
        asked << field->FieldName() + "=" + value.toString();
        return value.toInt() != 1;
    });
    // The refused 1 leaves ZEKİ at 3; the accepted 9 is posted. Both values went through the
    // check.
    QVERIFY(!model->setData(model->index(2, 0), "1"));
    QCOMPARE(f.stored("SELECT No FROM Kisi WHERE Ad = 'ZEKİ'").toInt(), 3);
    QVERIFY(model->setData(model->index(2, 0), "9"));
    QCOMPARE(f.stored("SELECT No FROM Kisi WHERE Ad = 'ZEKİ'").toInt(), 9);
    QCOMPARE(asked, QStringList({"No=1", "No=9"}));
}

void TestWidgets::gridDeleteAsksFirst() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    // The current row becomes AYŞE (No 2), the one the Yes answer deletes.
    QVERIFY(f.table.Next());
    ScriptedDialogs dialogs;
    // Answering No to the question keeps all three rows.
    dialogs.answer(QMessageBox::No);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(dialogs.lastText(), DBGrid::deleteQuestion());
    QCOMPARE(f.stored("SELECT COUNT(*) FROM Kisi").toInt(), 3);

    dialogs.answer(QMessageBox::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // The second question was asked too, so two messages in all.
    QCOMPARE(dialogs.messages().size(), 2);
    QCOMPARE(f.stored("SELECT COUNT(*) FROM Kisi").toInt(), 2);
    QVERIFY(!f.stored("SELECT COUNT(*) FROM Kisi WHERE No = 2").toBool());
    QCOMPARE(grid.gridModel()->rowCount(), 2);

    // Nothing to delete: no question.
    QVERIFY(f.table.setFilter("No = 99"));
    QVERIFY(f.table.setFiltered(true));
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(dialogs.messages().size(), 2);
}

void TestWidgets::gridFollowsAndMovesCurrentRow() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    QCOMPARE(grid.currentIndex().row(), 0);
    // The grid follows the table: Last selects grid row 2.
    QVERIFY(f.table.Last());
    QCOMPARE(grid.currentIndex().row(), 2);
    // Moving the grid to row 1 moves the table to RecNo 2.
    grid.setCurrentIndex(grid.gridModel()->index(1, 1));
    QCOMPARE(f.table.RecNo(), 2);
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("AYŞE"));

    // Moving the grid posts the row another control was editing.
    DBEdit edit;
    edit.bind(&f.source, "Ad");
    // The "X" lands after AYŞE in the edit; the grid move posts "AYŞEX" before moving, and the
    // edit then shows ALİ.
    QTest::keyClicks(&edit, "X");
    grid.setCurrentIndex(grid.gridModel()->index(0, 1));
    QCOMPARE(f.stored("SELECT Ad FROM Kisi WHERE No = 2").toString(), QString("AYŞEX"));
    QCOMPARE(edit.text(), QString("ALİ"));
}

void TestWidgets::gridTitleClickNamesField() {
    FIXTURE(f);
    DBGrid grid;
    grid.setDataSource(&f.source);
    QSignalSpy spy(&grid, &DBGrid::titleButtonClicked);
    // Section 2 is Sinif, so the signal carries that field name.
    emit grid.horizontalHeader()->sectionClicked(2);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("Sinif"));
}

void TestWidgets::scriptedDialogsNest() {
    ScriptedDialogs outer;
    // The outer answers No, but while the inner lives the inner handles every dialog: with no
    // answer set, AskYesNo returns true and the file is "a.png".
    outer.answer(QMessageBox::No);
    {
        ScriptedDialogs inner;
        inner.chooseFile("a.png");
        QVERIFY(AskYesNo(nullptr, "iç"));
        QCOMPARE(ChooseOpenFile(nullptr), QString("a.png"));
        QCOMPARE(inner.texts(), QStringList({"iç"}));
    }
    // After the inner ends, the outer's No applies and, with no file set, ChooseOpenFile returns
    // an empty string.
    QVERIFY(!AskYesNo(nullptr, "dış"));
    QCOMPARE(ChooseOpenFile(nullptr), QString());
    QCOMPARE(outer.texts(), QStringList({"dış"}));
    QCOMPARE(outer.fileDialogs(), 1);
    // The outer saw one file dialog and a Yes/No question.
    QCOMPARE(outer.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
}

// A one-word message once came up so narrow that the title bar showed
// "Ka…tim"; the box is laid out at least as wide as its title needs, and
// shows its lines and plain text as given.
void TestWidgets::messageBoxKeepsItsTitleWhole() {
    // The display name becomes the box's title.
    QApplication::setApplicationDisplayName(QStringLiteral("Kalevra İlköğretim"));
    const auto box =
        MakeMessageBox(nullptr, MessageKind::Information, QStringLiteral("Tamam\r<b>iki</b>"), QMessageBox::Ok);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QFontMetrics titleFont(QApplication::font());
    // The room reserved for the title is more than 100 pixels wider than the title's text alone.
    QVERIFY(MessageBoxTitleRoom(box->windowTitle()) > titleFont.horizontalAdvance(box->windowTitle()) + 100);
    QVERIFY2(box->width() >= MessageBoxTitleRoom(box->windowTitle()), qPrintable(QString::number(box->width())));
    QCOMPARE(box->text(), QStringLiteral("Tamam\n<b>iki</b>"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->windowTitle(), QStringLiteral("Kalevra İlköğretim"));
}

// QTEST_MAIN makes the QApplication the widgets need and runs every slot.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
