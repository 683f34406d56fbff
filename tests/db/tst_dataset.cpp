/*
 * Tests db::Dataset on the Fixture's Ogr table, one fresh fixture per test, checking the view
 * through field accessors and Fixture::numbers and the saved rows through stored. They cover
 * opening and field lookup, filters and Locate, navigation, the Browse, Edit and Insert states
 * with Post, Cancel and Delete, typed and blob fields, the scroll, insert and state signals, index
 * order, Refresh, refused rows, DataSource and ControlsGuard, nested Transaction objects and the
 * Turkish collation. Without an index the view shows OgrNo 3, 1, 2, 5, 4.
 */
#include <QSignalSpy>
#include <QTest>

#include "fixture.h"
#include "platform/db/controlsguard.h"
#include "platform/db/datasource.h"
#include "platform/db/ordering.h"
#include "platform/db/transaction.h"

using db::Dataset;
using db::FieldType;

// Each private slot runs as one test; a slot ending in _data gives rows that QFETCH reads in the
// slot of the same name without the suffix.
class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void openReadsRowsInRowIdOrder();
    void fieldsKeepDefinitionsAndIgnoreCase();
    void unknownFieldIsHarmless();
    void filter_data();
    void filter();
    void filterTextChangeWhileOnReapplies();
    void invalidFilterKeepsView();
    void locate_data();
    void locate();
    void navigationBounds();
    void editAndPost();
    void writeOutsideEditFails();
    void stringsAreCutToFieldSize();
    void appendAssignsAutoIncrement();
    void appendedRowOutsideFilterLeavesView();
    void cancelEditAndInsert();
    void unchangedNewRowIsDroppedOnMove();
    void deleteMovesToNextRow_data();
    void deleteMovesToNextRow();
    void blobRoundTrip();
    void datesBooleansAndFormats();
    void scrollAndInsertSignals();
    void indexOrder();
    void refreshKeepsCurrentRow();
    void failedPostStaysInEditState();
    void beforePostCanRefuse();
    void dataSourceFollowsDataset();
    void controlsGuardReenablesOnEveryExit();
    void fieldsSurviveReopen();
    void editOnEmptyViewStartsNewRow();
    void postUnderIndexReadsOwnRowOnly_data();
    void postUnderIndexReadsOwnRowOnly();
    void locateFollowsPostedRows();
    void refusedRowIsCancelledByMoves_data();
    void refusedRowIsCancelledByMoves();
    void refusedRowPostsOnlyWhenAsked();
    void blobsAreReadWhenShown();
    void transactionRollsBackUnlessCommitted();
    void turkishOrderAndFold();
};

// With no index or filter the view keeps insertion order, so the numbers come back 3, 1, 2, 5, 4
// and the cursor opens on record 1, which is Bof but not Eof.
void TestDataset::openReadsRowsInRowIdOrder() {
    FIXTURE(f);
    QCOMPARE(f.table.state(), Dataset::State::Browse);
    QCOMPARE(f.table.RecordCount(), 5);
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{3, 1, 2, 5, 4}));
    QCOMPARE(f.table.RecNo(), 1);
    QVERIFY(f.table.Bof());
    QVERIFY(!f.table.Eof());
}

// Lookup ignores letter case, but the field keeps its defined spelling, label and width; REF was
// defined with true as its sixth value and is not Visible. Values read come from the first row,
// OgrNo 3, Ali.
void TestDataset::fieldsKeepDefinitionsAndIgnoreCase() {
    FIXTURE(f);
    QCOMPARE(f.table.fieldNames().first(), QString("REF"));
    db::Field* no = f.table.FieldByName("ogrno");
    QCOMPARE(no->FieldName(), QString("OgrNo"));
    QCOMPARE(no->DisplayLabel(), QString("Numara"));
    QCOMPARE(no->DisplayWidth(), 6);
    QCOMPARE(f.table.field("SUBE")->DisplayLabel(), QString("ŞUBE"));
    QCOMPARE(f.table.field("Sube")->Size(), 10);
    QVERIFY(!f.table.field("REF")->Visible());
    QCOMPARE(no->AsInteger(), 3);
    QCOMPARE(f.table.FieldByName("AD")->AsString(), QString("Ali"));
}

// FieldByName returns an invalid field rather than null for an unknown name, puts the name into
// lastError, reads empty and refuses writes even in Edit; field returns nullptr instead.
void TestDataset::unknownFieldIsHarmless() {
    FIXTURE(f);
    db::Field* missing = f.table.FieldByName("Yok");
    QVERIFY(!missing->isValid());
    QVERIFY(f.table.lastError().contains("Yok"));
    QVERIFY(missing->AsString().isEmpty());
    QVERIFY(f.table.Edit());
    QVERIFY(!missing->setAsString("x"));
    QVERIFY(f.table.field("nope") == nullptr);
}

// Field names and keywords match in any case, a doubled quote stands for one, an integer field
// matches quoted or bare numbers, and like ignores letter case, so 'al%' finds Ali and ali, OgrNo
// 3 and 5.
void TestDataset::filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("and") << "Sinif = '5' And Sube='A'" << QList<int>{3, 5};
    QTest::newRow("names in other case") << "SINIF = '5' and sube = 'B'" << QList<int>{1};
    QTest::newRow("doubled quote") << "Ad = 'O''Brien'" << QList<int>{2};
    QTest::newRow("number unquoted") << "OgrNo=4" << QList<int>{4};
    QTest::newRow("number in quotes") << "OgrNo = '4'" << QList<int>{4};
    QTest::newRow("like prefix") << "Sinif like '6%'" << QList<int>{2, 4};
    QTest::newRow("like ignores letter case") << "Ad Like 'al%'" << QList<int>{3, 5};
    QTest::newRow("nothing matches") << "Sinif = '8'" << QList<int>{};
    QTest::newRow("empty text shows all") << "" << QList<int>{3, 1, 2, 5, 4};
}

// Filtering is switched off first so setFilter only stores the text; switching it on applies it,
// and Eof is true exactly when no row matches.
void TestDataset::filter() {
    QFETCH(QString, filter);
    QFETCH(QList<int>, numbers);
    FIXTURE(f);
    QVERIFY(f.table.setFiltered(false));
    QVERIFY(f.table.setFilter(filter));
    QVERIFY2(f.table.setFiltered(true), qPrintable(f.table.lastError()));
    QCOMPARE(Fixture::numbers(f.table), numbers);
    QCOMPARE(f.table.RecordCount(), numbers.size());
    QCOMPARE(f.table.Eof(), numbers.isEmpty());
    // Switching off brings back all five rows whatever the filter found.
    QVERIFY(f.table.setFiltered(false));
    QCOMPARE(f.table.RecordCount(), 5);
}

// While filtering is on, a new text applies at once: Sinif 5 shows 3, 1 and 5, then Sinif 6 shows
// 2 and 4 without toggling.
void TestDataset::filterTextChangeWhileOnReapplies() {
    FIXTURE(f);
    f.table.setFilter("Sinif='5'");
    f.table.setFiltered(true);
    QCOMPARE(f.table.RecordCount(), 3);
    QVERIFY(f.table.setFilter("Sinif='6'"));
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{2, 4}));
}

// The doubled '=' fails to parse, so filtering stays off, lastError explains and all five rows
// still show.
void TestDataset::invalidFilterKeepsView() {
    FIXTURE(f);
    f.table.setFilter("Sinif = = '5'");
    QVERIFY(!f.table.setFiltered(true));
    QVERIFY(!f.table.Filtered());
    QVERIFY(!f.table.lastError().isEmpty());
    QCOMPARE(f.table.RecordCount(), 5);
}

// Text compares exactly unless CaseInsensitive is given, and then the first match in view order
// wins: ALI finds Ali, OgrNo 3, before ali, OgrNo 5. PartialKey matches a prefix, so Ay finds
// Ayşe, OgrNo 1. Several fields take a QVariantList in field order, and x against an integer field
// finds nothing.
void TestDataset::locate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found"); // OgrNo of the row found, 0 = not found
    QTest::newRow("integer") << "OgrNo" << QVariant(2) << 0 << 2;
    QTest::newRow("integer given as text") << "ogrno" << QVariant("5") << 0 << 5;
    QTest::newRow("text is case-sensitive") << "Ad" << QVariant("ALI") << 0 << 0;
    QTest::newRow("case-insensitive") << "Ad" << QVariant("ALI") << int(Dataset::CaseInsensitive) << 3;
    QTest::newRow("partial") << "Ad" << QVariant("Ay") << int(Dataset::PartialKey) << 1;
    QTest::newRow("partial needs the option") << "Ad" << QVariant("Ay") << 0 << 0;
    QTest::newRow("several fields") << "Sinif;Sube;OgrNo" << QVariant(QVariantList{"5", "A", 5}) << 0 << 5;
    QTest::newRow("several fields, no row") << "Sinif;Sube;OgrNo" << QVariant(QVariantList{"6", "A", 5}) << 0 << 0;
    QTest::newRow("not a number") << "OgrNo" << QVariant("x") << 0 << 0;
}

// Starting on the last row, OgrNo 4, shows that a failed Locate leaves the cursor where it was and
// emits no afterScroll, while a hit emits exactly one.
void TestDataset::locate() {
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, found);
    FIXTURE(f);
    f.table.Last();
    QSignalSpy scrolled(&f.table, &Dataset::afterScroll);
    const bool ok = f.table.Locate(fields, values, Dataset::LocateOptions(options));
    QCOMPARE(ok, found != 0);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), found ? found : 4);
    QCOMPARE(scrolled.count(), found ? 1 : 0);
}

// Next past the last row returns false and sets Eof while RecNo stays 5. MoveBy clamps: from
// record 5, -10 moves only four rows and returns -4, landing on record 1 with Bof set. setRecNo(9)
// of five rows fails and keeps record 3.
void TestDataset::navigationBounds() {
    FIXTURE(f);
    QList<int> walked;
    for (f.table.First(); !f.table.Eof(); f.table.Next())
        walked << f.table.FieldByName("OgrNo")->AsInteger();
    QCOMPARE(walked, (QList<int>{3, 1, 2, 5, 4}));
    QCOMPARE(f.table.RecNo(), 5);
    QVERIFY(!f.table.Next());
    QVERIFY(f.table.Eof());
    QCOMPARE(f.table.MoveBy(-10), -4);
    QVERIFY(f.table.Bof());
    QCOMPARE(f.table.RecNo(), 1);
    QVERIFY(f.table.setRecNo(3));
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 2);
    QVERIFY(!f.table.setRecNo(9));
    QCOMPARE(f.table.RecNo(), 3);
}

// After Post the state is Browse again, both changes are saved and the view row shows them with
// the cursor still on OgrNo 2.
void TestDataset::editAndPost() {
    FIXTURE(f);
    QVERIFY(f.table.Locate("OgrNo", 2));
    QVERIFY(f.table.Edit());
    QCOMPARE(f.table.state(), Dataset::State::Edit);
    QVERIFY(f.table.FieldByName("Ad")->setAsString("Oya"));
    QVERIFY(f.table.FieldByName("Puan")->setAsFloat(87.5));
    QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
    QCOMPARE(f.table.state(), Dataset::State::Browse);
    QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo=2").toString(), QString("Oya"));
    QCOMPARE(f.stored("SELECT Puan FROM Ogr WHERE OgrNo=2").toDouble(), 87.5);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 2);
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Oya"));
}

// In Browse a write is refused with an error and the field keeps Ali.
void TestDataset::writeOutsideEditFails() {
    FIXTURE(f);
    QVERIFY(!f.table.FieldByName("Ad")->setAsString("X"));
    QVERIFY(!f.table.lastError().isEmpty());
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Ali"));
}

// Edit starts on record 1, OgrNo 3. Tc, size 10, keeps 10 of 11 digits; Ad, size 20, keeps 20 of
// 45 characters, as SQLite length counts characters of text.
void TestDataset::stringsAreCutToFieldSize() {
    FIXTURE(f);
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Tc")->setAsString("12345678901");
    f.table.FieldByName("Ad")->setAsString(QString(45, QChar(u'Ş')));
    QVERIFY(f.table.Post());
    QCOMPARE(f.table.FieldByName("Tc")->AsString(), QString("1234567890"));
    QCOMPARE(f.stored("SELECT Tc FROM Ogr WHERE OgrNo=3").toString(), QString("1234567890"));
    QCOMPARE(f.stored("SELECT length(Ad) FROM Ogr WHERE OgrNo=3").toInt(), 20);
}

// Until Post the new row counts in rowCount, 6, but not in RecordCount, 5, and REF stays null;
// posting gives it the next auto number, 6 after the five fixture rows, then 7 for the next
// append.
void TestDataset::appendAssignsAutoIncrement() {
    FIXTURE(f);
    QSignalSpy inserted(&f.table, &Dataset::afterInsert);
    QVERIFY(f.table.Append());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(f.table.state(), Dataset::State::Insert);
    QCOMPARE(f.table.RecordCount(), 5);
    QCOMPARE(f.table.rowCount(), 6);
    QVERIFY(f.table.FieldByName("REF")->IsNull());
    f.table.FieldByName("OgrNo")->setAsInteger(9);
    f.table.FieldByName("Sinif")->setAsString("7");
    QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
    QCOMPARE(f.table.RecordCount(), 6);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 9);
    QCOMPARE(f.table.FieldByName("REF")->AsInteger(), 6);

    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(10);
    QVERIFY(f.table.Post());
    QCOMPARE(f.table.FieldByName("REF")->AsInteger(), 7);
    QCOMPARE(f.stored("SELECT REF FROM Ogr WHERE OgrNo=10").toInt(), 7);
}

// A posted row that fails the filter Sinif='5' is saved, making six stored rows, but leaves the
// view, which keeps its three rows.
void TestDataset::appendedRowOutsideFilterLeavesView() {
    FIXTURE(f);
    f.table.setFilter("Sinif='5'");
    f.table.setFiltered(true);
    QVERIFY(f.table.Append());
    f.table.FieldByName("Sinif")->setAsString("8");
    f.table.FieldByName("OgrNo")->setAsInteger(11);
    QVERIFY(f.table.Post());
    QCOMPARE(f.table.RecordCount(), 3);
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 6);
}

// Cancel in Edit brings back the value read before, and nothing was saved. Insert on record 2
// opens the new row at that place; cancelling removes it and the cursor returns to Ayşe, OgrNo 1.
void TestDataset::cancelEditAndInsert() {
    FIXTURE(f);
    f.table.setRecNo(2);
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Ad")->setAsString("Değişti");
    f.table.Cancel();
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Ayşe"));
    QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo=1").toString(), QString("Ayşe"));

    QVERIFY(f.table.Insert());
    QCOMPARE(f.table.RecNo(), 2);
    f.table.FieldByName("OgrNo")->setAsInteger(99);
    f.table.Cancel();
    QCOMPARE(f.table.state(), Dataset::State::Browse);
    QCOMPARE(f.table.rowCount(), 5);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 1);
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 5);
}

// A new row with no field set is dropped when the cursor moves, so nothing is saved; the second
// new row below has OgrNo set.
void TestDataset::unchangedNewRowIsDroppedOnMove() {
    FIXTURE(f);
    QVERIFY(f.table.Append());
    QVERIFY(f.table.First());
    QCOMPARE(f.table.state(), Dataset::State::Browse);
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 5);

    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(12);
    QVERIFY(f.table.First()); // a changed new row is posted before moving
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 6);
}

// Deleting record 1, OgrNo 3, lands on the next, OgrNo 1; record 3, OgrNo 2, lands on OgrNo 5; the
// last record, OgrNo 4, has no next and lands on the one before, OgrNo 5.
void TestDataset::deleteMovesToNextRow_data() {
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("after"); // OgrNo of the current row after delete, 0 = empty
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("middle") << 3 << 5;
    QTest::newRow("last") << 5 << 5;
}

// A delete emits afterDelete and afterScroll once each and removes the row from the table, leaving
// four in the view.
void TestDataset::deleteMovesToNextRow() {
    QFETCH(int, recNo);
    QFETCH(int, after);
    FIXTURE(f);
    f.table.setRecNo(recNo);
    const int gone = f.table.FieldByName("OgrNo")->AsInteger();
    QSignalSpy deleted(&f.table, &Dataset::afterDelete);
    QSignalSpy scrolled(&f.table, &Dataset::afterScroll);
    QVERIFY(f.table.Delete());
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(scrolled.count(), 1);
    QCOMPARE(f.table.RecordCount(), 4);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), after);
    QCOMPARE(f.stored(QString("SELECT count(*) FROM Ogr WHERE OgrNo=%1").arg(gone)).toInt(), 0);
}

// 3000 bytes cycling through every byte value; Close and Open force the bytes to be read back from
// the table, and Clear stores NULL.
void TestDataset::blobRoundTrip() {
    FIXTURE(f);
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.append(char(i % 256));
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Foto")->setAsBytes(bytes));
    QVERIFY(f.table.Post());
    f.table.Close();
    QVERIFY(f.table.Open());
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), bytes);
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Foto")->Clear());
    QVERIFY(f.table.Post());
    QVERIFY(f.table.FieldByName("Foto")->IsNull());
    QVERIFY(f.stored("SELECT Foto FROM Ogr WHERE OgrNo=3").isNull());
}

// Tar takes day.month.year text and rejects 32.13, is saved as year-month-day and shown again as
// entered. Aktif shows a boolean as the text True and reads False back as false. Puan takes a
// comma as the decimal mark; its 0.000 format shows 412.3456 as 412.346, while AsExtended keeps
// every digit.
void TestDataset::datesBooleansAndFormats() {
    FIXTURE(f);
    QVERIFY(f.table.Edit());
    QVERIFY(f.table.FieldByName("Tar")->setAsString("05.03.2026"));
    QVERIFY(!f.table.FieldByName("Tar")->setAsString("32.13.2026"));
    f.table.FieldByName("Aktif")->setAsBoolean(true);
    f.table.FieldByName("Puan")->setAsString("412,3456");
    QVERIFY(f.table.Post());
    QCOMPARE(f.table.FieldByName("Tar")->AsDate(), QDate(2026, 3, 5));
    QCOMPARE(f.table.FieldByName("Tar")->AsString(), QString("05.03.2026"));
    QCOMPARE(f.stored("SELECT Tar FROM Ogr WHERE OgrNo=3").toString(), QString("2026-03-05"));
    QCOMPARE(f.table.FieldByName("Aktif")->AsString(), QString("True"));
    QVERIFY(f.table.FieldByName("Aktif")->AsBoolean());
    QCOMPARE(f.table.FieldByName("Puan")->DisplayText(), QString("412.346"));
    QCOMPARE(f.table.rowText(0, f.table.field("Puan")->Index()), QString("412.346"));
    QCOMPARE(double(f.table.FieldByName("Puan")->AsExtended()), 412.3456);
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Aktif")->setAsString("False");
    QVERIFY(f.table.Post());
    QVERIFY(!f.table.FieldByName("Aktif")->AsBoolean());
}

void TestDataset::scrollAndInsertSignals() {
    // Built directly; a failing QVERIFY2 in the constructor only returns from the constructor, so
    // the test checks for a failure itself and stops.
    Fixture f;
    if (QTest::currentTestFailed())
        return;
    // Reopening shows that Open emits afterOpen but not afterScroll. Then Next, Locate and
    // switching filtering on, even into an empty view, and off each emit afterScroll once, while
    // Next on the empty view and Refresh emit none.
    f.table.Close();
    QSignalSpy scrolled(&f.table, &Dataset::afterScroll);
    QSignalSpy opened(&f.table, &Dataset::afterOpen);
    QVERIFY(f.table.Open());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(scrolled.count(), 0); // opening is not a scroll
    f.table.Next();
    QCOMPARE(scrolled.count(), 1);
    f.table.Locate("OgrNo", 4);
    QCOMPARE(scrolled.count(), 2);
    f.table.setFilter("Sinif='9'");
    f.table.setFiltered(true); // even into an empty view
    QCOMPARE(scrolled.count(), 3);
    f.table.Next();
    QCOMPARE(scrolled.count(), 3);
    f.table.setFiltered(false);
    QCOMPARE(scrolled.count(), 4);
    f.table.Refresh();
    QCOMPARE(scrolled.count(), 4);
    // Append emits stateChanged once, carrying Insert.
    QSignalSpy states(&f.table, &Dataset::stateChanged);
    f.table.Append();
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.first().first().value<Dataset::State>(), Dataset::State::Insert);
}

// IDXSinif orders by class, branch and number: 5A3, 5A5, 5B1, 6A2, 6B4. Index names ignore case,
// an empty name goes back to insertion order, and an unknown name fails and keeps the current
// order.
void TestDataset::indexOrder() {
    FIXTURE(f);
    QVERIFY(f.table.setIndexName("IDXSinif"));
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{3, 5, 1, 2, 4}));
    QVERIFY(f.table.setIndexName("idxno"));
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(f.table.setIndexName(""));
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{3, 1, 2, 5, 4}));
    QVERIFY(!f.table.setIndexName("Yok"));
    QCOMPARE(Fixture::numbers(f.table), (QList<int>{3, 1, 2, 5, 4}));
}

// Rows changed behind the view show only after Refresh, which keeps the cursor on OgrNo 3; under
// IDXNo the new OgrNo 0 sorts first, so OgrNo 3 becomes record 4.
void TestDataset::refreshKeepsCurrentRow() {
    FIXTURE(f);
    f.table.setIndexName("IDXNo");
    f.table.Locate("OgrNo", 3);
    QSqlQuery q(f.database.connection());
    QVERIFY(q.exec("INSERT INTO Ogr (Sinif, OgrNo) VALUES ('1', 0)"));
    QVERIFY(q.exec("UPDATE Ogr SET Ad='Veli' WHERE OgrNo=3"));
    QVERIFY(f.table.Refresh());
    QCOMPARE(f.table.RecordCount(), 6);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 3);
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Veli"));
    QCOMPARE(f.table.RecNo(), 4);
}

// OgrNo 3 repeats a key of the unique IDXNo, so Post fails, keeps Insert and the entered values
// and sets lastError; changing to 30 lets the same row post.
void TestDataset::failedPostStaysInEditState() {
    FIXTURE(f);
    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(3); // IDXNo is unique
    QVERIFY(!f.table.Post());
    QCOMPARE(f.table.state(), Dataset::State::Insert);
    QVERIFY(!f.table.lastError().isEmpty());
    f.table.FieldByName("OgrNo")->setAsInteger(30);
    QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 6);
}

// The callback captures allow by reference: while it returns false Post refuses and Edit stays;
// setting it true lets the next Post save.
void TestDataset::beforePostCanRefuse() {
    FIXTURE(f);
    bool allow = false;
    f.table.setBeforePost([&] { return allow; });
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Ad")->setAsString("Yeni");
    QVERIFY(!f.table.Post());
    QCOMPARE(f.table.state(), Dataset::State::Edit);
    allow = true;
    QVERIFY(f.table.Post());
    QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo=3").toString(), QString("Yeni"));
}

// The source passes on the dataset's moves: Next gives currentRowChanged, a field write gives
// fieldChanged with the field's index, and Post gives rowChanged with 1, the row Next reached from
// row 0.
void TestDataset::dataSourceFollowsDataset() {
    FIXTURE(f);
    db::DataSource source(&f.table);
    QSignalSpy current(&source, &db::DataSource::currentRowChanged);
    QSignalSpy fields(&source, &db::DataSource::fieldChanged);
    QSignalSpy changedRows(&source, &db::DataSource::rowChanged);
    f.table.Next();
    QCOMPARE(current.count(), 1);
    f.table.Edit();
    f.table.FieldByName("Ad")->setAsString("Can");
    QCOMPARE(fields.count(), 1);
    QCOMPARE(fields.first().first().toInt(), f.table.field("Ad")->Index());
    f.table.Post();
    QCOMPARE(changedRows.count(), 1);
    QCOMPARE(changedRows.first().first().toInt(), 1);

    // A disabled source passes on nothing. With the source on but the controls disabled, Next is
    // silent and EnableControls sends one currentRowChanged.
    source.setEnabled(false);
    current.clear();
    f.table.Next();
    QCOMPARE(current.count(), 0);
    source.setEnabled(true);
    f.table.DisableControls();
    f.table.Next();
    QCOMPARE(current.count(), 1); // only the one from enabling the source again
    f.table.EnableControls();
    QCOMPARE(current.count(), 2);
}

// The guard disables the controls for its scope and enables them on any exit: whether the walk
// returns at row 1 or finishes all three Nexts, one currentRowChanged and one rowsReset follow.
void TestDataset::controlsGuardReenablesOnEveryExit() {
    FIXTURE(f);
    db::DataSource source(&f.table);
    QSignalSpy current(&source, &db::DataSource::currentRowChanged);
    QSignalSpy reset(&source, &db::DataSource::rowsReset);
    // A loop that leaves early, as a failed delete does, still gives the controls back.
    const auto walk = [&](int stopAt) {
        db::ControlsGuard quiet(f.table);
        for (int row = 0; row < 3; ++row) {
            if (row == stopAt)
                return;
            f.table.Next();
        }
    };
    for (const int stopAt : {1, 5}) {
        current.clear();
        reset.clear();
        walk(stopAt);
        QVERIFY(!f.table.ControlsDisabled());
        QCOMPARE(current.count(), 1);
        QCOMPARE(reset.count(), 1);
    }
    {
        // Nested guards: the controls reload once, when the outer one goes.
        current.clear();
        db::ControlsGuard outer(f.table);
        {
            db::ControlsGuard inner(f.table);
            f.table.Next();
        }
        QVERIFY(f.table.ControlsDisabled());
        QCOMPARE(current.count(), 0);
    }
    QVERIFY(!f.table.ControlsDisabled());
    QCOMPARE(current.count(), 1);
}

// The Field object outlives Close and Open: FieldByName hands back the same pointer with its label
// kept, and it reads empty while the table is closed.
void TestDataset::fieldsSurviveReopen() {
    FIXTURE(f);
    db::Field* ad = f.table.FieldByName("Ad");
    ad->setDisplayLabel("Adı");
    f.table.Close();
    QVERIFY(ad->AsString().isEmpty());
    QVERIFY(f.table.Open());
    QCOMPARE(f.table.FieldByName("Ad"), ad);
    QCOMPARE(ad->AsString(), QString("Ali"));
    QCOMPARE(ad->DisplayLabel(), QString("Adı"));
}

// On an empty view Edit starts a new row in Insert state, and Delete fails, so nothing stored
// changes.
void TestDataset::editOnEmptyViewStartsNewRow() {
    FIXTURE(f);
    f.table.setFilter("Sinif='9'");
    f.table.setFiltered(true);
    QVERIFY(f.table.Edit());
    QCOMPARE(f.table.state(), Dataset::State::Insert);
    f.table.Cancel();
    QCOMPARE(f.table.rowCount(), 0);
    QVERIFY(!f.table.Delete());
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 5);
}

// A zero from appends a row with Sinif 5. Under IDXSinif, OgrNo 1 is 5B and changing it to 6 keeps
// it after the 5A rows, so it stays; OgrNo 3 is 5A, and as 7 it moves after 5A5. With no index a
// changed row keeps its place.
void TestDataset::postUnderIndexReadsOwnRowOnly_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("from"); // OgrNo of the row edited; 0 appends a row
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<bool>("moved");
    QTest::newRow("moves down") << "IDXNo" << 1 << 9 << QList<int>{2, 3, 4, 5, 9} << true;
    QTest::newRow("moves up") << "IDXNo" << 5 << 0 << QList<int>{0, 1, 2, 3, 4} << true;
    QTest::newRow("stays") << "IDXNo" << 3 << 3 << QList<int>{1, 2, 3, 4, 5} << false;
    QTest::newRow("new row finds its place") << "IDXNo" << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5} << true;
    QTest::newRow("last key field, same place") << "IDXSinif" << 1 << 6 << QList<int>{3, 5, 6, 2, 4} << false;
    QTest::newRow("last key field, new place") << "IDXSinif" << 3 << 7 << QList<int>{5, 7, 1, 2, 4} << true;
    QTest::newRow("no index keeps place") << "" << 1 << 9 << QList<int>{3, 9, 2, 5, 4} << false;
}

void TestDataset::postUnderIndexReadsOwnRowOnly() {
    QFETCH(QString, index);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);
    QFETCH(bool, moved);
    FIXTURE(f);
    QVERIFY(f.table.setIndexName(index));
    if (from == 0) {
        QVERIFY(f.table.Append());
        f.table.FieldByName("Sinif")->setAsString("5");
    } else {
        QVERIFY(f.table.Locate("OgrNo", from));
        QVERIFY(f.table.Edit());
    }
    f.table.FieldByName("OgrNo")->setAsInteger(to);
    // A change made behind the view's back shows only after a refresh: the
    // post reads its own row, not the whole view.
    QSqlQuery q(f.database.connection());
    QVERIFY(q.exec("UPDATE Ogr SET Ad='Başka' WHERE OgrNo=4"));
    // moved is compared with rowsReset, which is expected only when the posted row changes place.
    QSignalSpy reset(&f.table, &Dataset::rowsReset);
    QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
    QCOMPARE(Fixture::numbers(f.table), order);
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), to);
    QCOMPARE(f.table.state(), Dataset::State::Browse);
    QVERIFY(f.table.Locate("OgrNo", 4));
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Zeki"));
    QCOMPARE(reset.isEmpty(), !moved);
}

// Under IDXNo, after OgrNo 2 becomes 20 named Can, the view reads 1, 3, 4, 5, 20; Locate must then
// find rows by their new values only, with 20 as record 5.
void TestDataset::locateFollowsPostedRows() {
    FIXTURE(f);
    QVERIFY(f.table.setIndexName("IDXNo"));
    QVERIFY(f.table.Locate("OgrNo", 2));
    QVERIFY(f.table.Edit());
    f.table.FieldByName("OgrNo")->setAsInteger(20);
    f.table.FieldByName("Ad")->setAsString("Can");
    QVERIFY(f.table.Post());
    QVERIFY(f.table.Locate("Ad", "Ali")); // a key of one field, then another
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 3);
    QVERIFY(!f.table.Locate("OgrNo", 2));
    QVERIFY(!f.table.Locate("Ad", "O'Brien"));
    QVERIFY(f.table.Locate("OgrNo", 20));
    QCOMPARE(f.table.RecNo(), 5);
    QVERIFY(f.table.Locate("Ad", "Can"));
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 20);
    // A change of a field that does not order the view keeps the row's place.
    QVERIFY(f.table.Locate("OgrNo", 4));
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Ad")->setAsString("Ali");
    QVERIFY(f.table.Post());
    QVERIFY(f.table.Locate("OgrNo", 5));
    QVERIFY(f.table.Locate("Ad", "Ali"));
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 3); // the first Ali in the view
    QVERIFY(f.table.Delete());
    QVERIFY(f.table.Locate("Ad", "Ali"));
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 4);
    QVERIFY(f.table.Locate("Tc", "")); // an empty text finds an empty field
    QCOMPARE(f.table.RecNo(), 1);

    // Rows appended at the end are found; an earlier row keeps a shared key,
    // and a new row cancelled is found by nothing.
    QVERIFY(f.table.setIndexName(""));
    QVERIFY(f.table.Locate("Ad", "Ayşe"));
    // With no index both appends land after the stored rows, so OgrNo 31 becomes the last record
    // while the earlier Ayşe, OgrNo 1, is still found first.
    for (const auto& [number, name] : {std::pair{30, "Yeni"}, std::pair{31, "Ayşe"}}) {
        QVERIFY(f.table.Append());
        f.table.FieldByName("OgrNo")->setAsInteger(number);
        f.table.FieldByName("Ad")->setAsString(name);
        QVERIFY(f.table.Post());
    }
    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(32);
    f.table.Cancel();
    QVERIFY(f.table.Locate("OgrNo", 30));
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Yeni"));
    QVERIFY(f.table.Locate("Ad", "Ayşe"));
    QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 1);
    QVERIFY(f.table.Locate("OgrNo", 31));
    QCOMPARE(f.table.RecNo(), f.table.RecordCount());
    QVERIFY(!f.table.Locate("OgrNo", 32));
}

// Every move is tried on a refused new row and on a refused changed row, sixteen rows in all.
void TestDataset::refusedRowIsCancelledByMoves_data() {
    QTest::addColumn<QString>("move");
    QTest::addColumn<bool>("inserting");
    for (bool inserting : {true, false}) {
        const char* kind = inserting ? "new row, " : "changed row, ";
        for (const char* move : {"Next", "First", "click", "Append", "Locate", "filter", "Refresh", "index"})
            QTest::newRow((QByteArray(kind) + move).constData()) << QString(move) << inserting;
    }
}

// MarkRefused marks the pending row so that a move drops it instead of posting it: no afterPost,
// neither the name nor OgrNo 9 saved, five rows left and the mark cleared.
void TestDataset::refusedRowIsCancelledByMoves() {
    QFETCH(QString, move);
    QFETCH(bool, inserting);
    FIXTURE(f);
    QVERIFY(f.table.setIndexName("IDXNo"));
    QVERIFY(f.table.Locate("OgrNo", 3));
    QVERIFY(inserting ? f.table.Append() : f.table.Edit());
    f.table.FieldByName("OgrNo")->setAsInteger(9);
    f.table.FieldByName("Ad")->setAsString("Reddedilen");
    f.table.MarkRefused();
    QSignalSpy posted(&f.table, &Dataset::afterPost);
    bool moved = false;
    if (move == "Next")
        moved = f.table.Next();
    else if (move == "First")
        moved = f.table.First();
    else if (move == "click")
        moved = f.table.setCurrentIndex(0);
    else if (move == "Append")
        moved = f.table.Append();
    else if (move == "Locate")
        moved = f.table.Locate("OgrNo", 1);
    else if (move == "filter")
        moved = f.table.setFilter("Sinif='5'") && f.table.setFiltered(true);
    else if (move == "Refresh")
        moved = f.table.Refresh();
    else
        moved = f.table.setIndexName("IDXSinif");
    // Only Next may report false here; every other move must succeed.
    QVERIFY2(moved || move == "Next", qPrintable(f.table.lastError()));
    QCOMPARE(posted.count(), 0);
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr WHERE Ad='Reddedilen' OR OgrNo=9").toInt(), 0);
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 5);
    QVERIFY(!f.table.Refused());
}

// The mark is set while OgrNo is 9, but the value is changed to 10 before the explicit Post, and
// 10 is what gets saved.
void TestDataset::refusedRowPostsOnlyWhenAsked() {
    FIXTURE(f);
    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(9);
    f.table.MarkRefused();
    // A delete acts on stored rows only: the refused new row just goes.
    QVERIFY(f.table.Delete());
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr").toInt(), 5);
    // The window's own save, after its check has passed, posts the row.
    QVERIFY(f.table.Append());
    f.table.FieldByName("OgrNo")->setAsInteger(9);
    f.table.MarkRefused();
    f.table.FieldByName("OgrNo")->setAsInteger(10);
    QVERIFY(f.table.Post());
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr WHERE OgrNo=10").toInt(), 1);
    // The mark goes with its row: the next row is posted by a move as usual.
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Ad")->setAsString("Yeni");
    QVERIFY(f.table.First());
    QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo=10").toString(), QString("Yeni"));
}

// After Refresh the first row, OgrNo 3, has its 5000-byte picture, while the next row has none.
void TestDataset::blobsAreReadWhenShown() {
    FIXTURE(f);
    QSqlQuery q(f.database.connection());
    q.prepare("UPDATE Ogr SET Foto=? WHERE OgrNo=?");
    q.addBindValue(QByteArray(5000, 'a'));
    q.addBindValue(3);
    QVERIFY(q.exec());
    QVERIFY(f.table.Refresh());
    QVERIFY(!f.table.FieldByName("Foto")->IsNull());
    QVERIFY(f.table.Next());
    QVERIFY(f.table.FieldByName("Foto")->IsNull());
    QVERIFY(f.table.First());
    // The picture is read when asked for, so a change stored since the view
    // was read shows.
    q.addBindValue(QByteArray(7000, 'b'));
    q.addBindValue(3);
    QVERIFY(q.exec());
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), QByteArray(7000, 'b'));
    // Saving another field leaves the stored picture as it is.
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Ad")->setAsString("Resimli");
    QVERIFY(f.table.Post());
    QCOMPARE(f.stored("SELECT length(Foto) FROM Ogr WHERE OgrNo=3").toInt(), 7000);
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), QByteArray(7000, 'b'));
    // A new picture, then cancelling its change, shows the stored one again.
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Foto")->setAsBytes("yeni");
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), QByteArray("yeni"));
    f.table.Cancel();
    QCOMPARE(f.table.FieldByName("Foto")->AsBytes(), QByteArray(7000, 'b'));
}

// Each Transaction object ends at the close of its scope; only a commit keeps its inserts, so 10
// and 12 remain, 11 and 13 are gone and no transaction is left open.
void TestDataset::transactionRollsBackUnlessCommitted() {
    FIXTURE(f);
    const auto insert = [&](int number) {
        return f.database.exec(QString("INSERT INTO Ogr (OgrNo) VALUES (%1)").arg(number));
    };
    {
        db::Transaction outer(&f.database);
        QVERIFY(outer.begun());
        QVERIFY(insert(10));
        {
            db::Transaction inner(&f.database);
            QVERIFY(insert(11));
        } // left without commit: 11 goes, 10 stays for the outer one
        {
            db::Transaction inner(&f.database);
            QVERIFY(insert(12));
            QVERIFY(inner.commit());
        }
        QVERIFY(outer.commit());
    }
    QCOMPARE(f.stored("SELECT group_concat(OgrNo) FROM Ogr WHERE OgrNo>9").toString(), QString("10,12"));
    {
        db::Transaction dropped(&f.database);
        QVERIFY(insert(13));
    }
    QCOMPARE(f.stored("SELECT count(*) FROM Ogr WHERE OgrNo=13").toInt(), 0);
    QVERIFY(!f.database.inTransaction());
}

void TestDataset::turkishOrderAndFold() {
    FIXTURE(f);
    QSqlQuery q(f.database.connection());
    QVERIFY(q.exec("DELETE FROM Ogr"));
    for (const char* name : {"Zeki", "Kurt", "Çağla", "Ümit", "Cem", "Kılıç", "Şule", "Ozan", "Ömer", "İpek", "Irmak"})
        QVERIFY(q.exec(QString("INSERT INTO Ogr (Ad) VALUES ('%1')").arg(QString::fromUtf8(name))));
    QVERIFY(q.exec(QString("SELECT group_concat(Ad, ' ') FROM (SELECT Ad FROM Ogr ORDER BY Ad COLLATE %1)")
                       .arg(db::TurkishCollation)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("Cem Çağla Irmak İpek Kılıç Kurt Ozan Ömer Şule Ümit Zeki"));
    QCOMPARE(f.stored("SELECT TRFOLD('İZMİR') = TRFOLD('izmir') AND TRFOLD('ISPARTA') = TRFOLD('ısparta')").toInt(), 1);
}

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
