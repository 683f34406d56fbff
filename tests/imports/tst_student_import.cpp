/*
 * Tests the student import from spreadsheets at two levels: ImportStudents run directly on an
 * in-memory sheet, and the TExcelToOgr window driven through its named child widgets while
 * ScriptedDialogs stands in for message boxes and file choices. The fixture seeds an Ogrenci table
 * with two students, records every question the import asks and answers from a queued list, so
 * tests can check which rows prompt and what Yes or No leaves stored. Some tests open a second TDM
 * on the same folder to write or hold the database while the import asks or waits. Window tests
 * write real .xlsx and .xls workbooks into temporary folders, and the last test swaps the workbook
 * helper program for a logging script and restores it at its end.
 */
#include <QApplication>
#include <QBrush>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QToolButton>

#include "platform/widgets/messages.h"
#include "records/exceltoogr.h"
#include "tests/common/fixture.h"
#include "tests/imports/importfixture.h"
#include "tests/spreadsheet/testworkbook.h"
#include "tests/spreadsheet/testxls.h"

using importtest::sheetOf;
using widgets::ScriptedDialogs;

namespace {

// Columns of the test sheets: A name, B surname, C number, D class,
// E branch, F parent's phone.
StudentImport allColumns(int firstRow, int lastRow) {
    // Maps each of the six fields to columns 1 to 6, matching the layout above; the row range is
    // inclusive and 1-based, so allColumns(2, 4) covers sheet rows 2, 3 and 4.
    StudentImport import;
    import.firstRow = firstRow;
    import.lastRow = lastRow;
    import.columns = {{"Ad", 1}, {"Soyad", 2}, {"OgrNo", 3}, {"Sinif", 4}, {"Sube", 5}, { "VeliTel", 6 }};
    return import;
}

struct Fixture : DataModuleFixture {
    // Every question text passed to the ask callback, in order; an empty list proves that no row
    // prompted the teacher.
    QStringList questions;
    QList<bool> answers; // answers to the questions in turn; Yes when used up

    Fixture() {
        // If the base fixture already failed, seeding is skipped so the earlier failure is the one
        // reported.
        if (QTest::currentTestFailed())
            return;
        // Student 1 has every field set, including TCkimlik, Adres1 and a four-byte RESIMJPG blob,
        // so later tests can prove an update keeps unmapped fields; student 2 has blanks. Counts
        // in the tests start from these two rows.
        QVERIFY(exec("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad, Soyad, TCkimlik, VeliTel, Adres1, RESIMJPG) VALUES "
                     "(1, '5', 'A', 'ALİ', 'KAYA', '12345678901', '05551112233', 'ANKARA', X'FFD8FFD9'), "
                     "(2, '5', 'B', 'AYŞE', 'ÖZ', '', '', '', NULL)"));
        // The dataset the import works through is refreshed so it reflects the rows just inserted
        // with raw SQL.
        QVERIFY(dm->Togrenci->Refresh());
    }
    records::ImportResult run(const spreadsheet::Sheet& sheet, const StudentImport& import) {
        // The lambda is ImportStudents' question hook: it logs the text and returns the next
        // queued answer, or true once the queue is empty, so answers = {false} keeps the first
        // existing student and overwrites any later one.
        return ImportStudents(sheet, import, dm->Togrenci, [this](const QString& question) {
            questions << question;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    QString field(int number, const QString& name) {
        // Reads one column of the student with that number as text; a missing row or a NULL gives
        // an empty QString, which tests compare with QString() for emptied fields.
        return value(QStringLiteral("SELECT %1 FROM Ogrenci WHERE OgrNo=%2").arg(name).arg(number)).toString();
    }
};

} // namespace

class TestStudentImport : public QObject {
    Q_OBJECT

private slots:
    // Selects the helper importtest provides before any test runs; workbookReadOncePerImport
    // replaces it through setWorkbookHelperProgram and calls this again at its end.
    void initTestCase() { importtest::useBuiltHelper(); }

    // While an import runs the window's controls are disabled; an import
    // lasting over half a second shows its progress. Both end with it.
    void progressDisablesTheWindowAndShowsAfterHalfASecond() {
        QWidget window;
        auto* button = new QPushButton("Aktar", &window);
        auto* edit = new QLineEdit(&window);
        // The edit starts disabled so the test can show ImportProgress re-enables only the
        // controls it disabled itself.
        edit->setEnabled(false);
        window.show();
        {
            // The progress object lives only in this block: its constructor disables the window's
            // controls, and its destruction at the closing brace must re-enable them and remove
            // its dialog, as the checks after the block require.
            records::ImportProgress progress(&window);
            QVERIFY(!button->isEnabled());
            progress.start("Öğrenciler Aktarılıyor...", 100);
            progress.step(10);
            // Right after start, well under half a second has passed, so step(10) leaves the
            // dialog hidden.
            QVERIFY(!progress.dialog()->isVisible());
            // Waiting 700 ms crosses the half-second threshold, so the next step shows the dialog
            // with value 60.
            QTest::qWait(700);
            progress.step(60);
            QVERIFY(progress.dialog()->isVisible());
            QCOMPARE(progress.dialog()->value(), 60);
        }
        QVERIFY(button->isEnabled());
        QVERIFY(!edit->isEnabled()); // a control disabled before stays so
        // Finding no QProgressDialog child shows the dialog was deleted with the progress object,
        // not only hidden.
        QVERIFY(window.findChildren<QProgressDialog*>().isEmpty());
    }

    void columnNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        // ColumnNumber gives a 1-based column; zero, empty text, letters and negatives all give 0,
        // meaning unmapped, and surrounding blanks are trimmed, so " 7 " gives 7.
        QTest::newRow("a column") << "3" << 3;
        QTest::newRow("far column") << "31" << 31;
        QTest::newRow("zero is unmapped") << "0" << 0;
        QTest::newRow("empty is unmapped") << "" << 0;
        QTest::newRow("letters are unmapped") << "C" << 0;
        QTest::newRow("negative is unmapped") << "-2" << 0;
        QTest::newRow("blanks around") << " 7 " << 7;
    }
    void columnNumber() {
        QFETCH(QString, text);
        QTEST(records::ColumnNumber(text), "column");
    }

    // Mapped fields go where their columns say; rows outside the range and
    // rows with a blank number are left out without a question. Names are
    // upper-cased by Turkish rules, as the student window's edits do.
    void insertsMappedColumns() {
        FIXTURE(f);
        // Row 1 is a header and rows 2 to 5 hold data; row 3's number is only blanks and row 5
        // lies past the chosen range.
        const auto sheet = sheetOf({
            {"ADI", "SOYADI", "NO", "SINIF", "ŞUBE", "VELİ"},
            {"Zeynep", "Çelik", "101", "6", "A", "05321234567"},
            {"", "", "   ", "", "", ""},
            {"ismail Ali", "Işık", " 102 ", "6", "b", ""},
            {"Dışarıda", "Kalan", "103", "6", "C", ""},
        });
        // Rows 2 to 4: 101 is inserted, row 3 is skipped silently for its blank number, " 102 " is
        // trimmed and inserted, so inserted is 2 and the table grows from 2 to 4 rows.
        const records::ImportResult r = f.run(sheet, allColumns(2, 4));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.inserted, 2);
        QCOMPARE(r.updated, 0);
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.count("Ogrenci"), 4);
        QCOMPARE(f.field(101, "Ad"), QStringLiteral("ZEYNEP"));
        QCOMPARE(f.field(101, "Soyad"), QStringLiteral("ÇELİK"));
        QCOMPARE(f.field(101, "Sinif"), QStringLiteral("6"));
        QCOMPARE(f.field(101, "Sube"), QStringLiteral("A"));
        QCOMPARE(f.field(101, "VeliTel"), QStringLiteral("05321234567"));
        // Turkish upper-casing turns dotted i into İ, giving İSMAİL ALİ rather than ISMAIL ALI.
        QCOMPARE(f.field(102, "Ad"), QStringLiteral("İSMAİL ALİ"));
        // Dotless ı upper-cases to plain I.
        QCOMPARE(f.field(102, "Soyad"), QStringLiteral("IŞIK"));
        QCOMPARE(f.field(102, "Sube"), QStringLiteral("B"));
        QCOMPARE(f.count("Ogrenci", "OgrNo=103"), 0);
    }

    // Forty rows from row 2 to 41, some with a blank number; rows may lie
    // beyond what the preview shows.
    void rowRange() {
        FIXTURE(f);
        spreadsheet::Sheet sheet;
        // Rows 2 to 41 make 40 rows; rows 10, 20, 30 and 40 get no number, leaving 36. Row r goes
        // at zero-based index r-1 in zero-based column 2, the third column mapped to OgrNo, with
        // numbers 1002 to 1041.
        for (int row = 2; row <= 41; ++row) {
            if (row % 10 != 0)
                sheet.setCellText(row - 1, 2, QString::number(1000 + row));
        }
        // Zero-based row 1999 is sheet row 2000, far past the rows the preview shows.
        sheet.setCellText(1999, 2, "5000");
        records::ImportResult r = f.run(sheet, allColumns(2, 41));
        QVERIFY(r.ok);
        QCOMPARE(r.inserted, 36);
        QCOMPARE(f.count("Ogrenci", "OgrNo BETWEEN 1002 AND 1041"), 36);
        // In rows 1500 to 2000 only row 2000 has a number, so exactly one student is inserted and
        // the empty rows are skipped.
        r = f.run(sheet, allColumns(1500, 2000));
        QCOMPARE(r.inserted, 1);
        QCOMPARE(f.count("Ogrenci", "OgrNo=5000"), 1);
    }

    // A number that exists is asked about once per row: Yes rewrites the
    // mapped fields and keeps the others, No leaves the student as it was.
    void existingNumber_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void existingNumber() {
        QFETCH(bool, yes);
        FIXTURE(f);
        // One queued answer; the sheet row reuses number 1 from the fixture, so exactly one
        // question is expected.
        f.answers = {yes};
        const auto sheet = sheetOf({{"Veli", "Kaya", "1", "6", "C", "05000000000"}});
        const records::ImportResult r = f.run(sheet, allColumns(1, 1));
        QVERIFY(r.ok);
        // The question names the number as the cell gives it and separates its two lines with a
        // carriage return.
        QCOMPARE(f.questions, QStringList{"1 Nolu Öğrenci Zaten Mevcut\rBu Kaydı Değiştirmek İstiyor musunuz ?"});
        QCOMPARE(r.updated, yes ? 1 : 0);
        QCOMPARE(f.count("Ogrenci"), 2);
        QCOMPARE(f.field(1, "Ad"), yes ? QStringLiteral("VELİ") : QStringLiteral("ALİ"));
        QCOMPARE(f.field(1, "Sube"), yes ? QStringLiteral("C") : QStringLiteral("A"));
        // TCkimlik, Adres1 and the photo are unmapped by allColumns, so both answers must leave
        // them as seeded; Yes rewrites only the mapped fields.
        QCOMPARE(f.field(1, "TCkimlik"), QStringLiteral("12345678901"));
        QCOMPARE(f.field(1, "Adres1"), QStringLiteral("ANKARA"));
        QCOMPARE(f.value("SELECT length(RESIMJPG) FROM Ogrenci WHERE OgrNo=1").toInt(), 4);
    }

    // An unmapped column reads an empty cell: the field is empty on a new
    // student and emptied on an updated one.
    void unmappedColumn() {
        FIXTURE(f);
        // Soyad is set to ColumnNumber("0"), which is 0, so column B's text must not reach it.
        // Student 1 exists and the empty queue answers Yes, so its seeded KAYA is emptied; student
        // 7 is new and gets an empty surname.
        StudentImport import = allColumns(1, 2);
        import.columns["Soyad"] = records::ColumnNumber("0");
        auto sheet = sheetOf({{"Ali", "Yok Sayılan", "1", "5", "A", ""}, {"Can", "Yok Sayılan", "7", "5", "A", ""}});
        // A wide sheet: nothing of column 100 (or any other) reaches the field.
        for (int row = 0; row < 2; ++row)
            for (int column = 6; column < 300; ++column)
                sheet.setCellText(row, column, QStringLiteral("Sütun %1").arg(column + 1));
        QVERIFY(f.run(sheet, import).ok);
        QCOMPARE(f.field(1, "Soyad"), QString());
        QCOMPARE(f.field(7, "Soyad"), QString());
        QCOMPARE(f.field(7, "Ad"), QStringLiteral("CAN"));
    }

    // A number cell that is no whole number stops the import before anything
    // is written, naming the row and the cell.
    void badNumber_data() {
        QTest::addColumn<QString>("cell");
        // Each cell fails differently: trailing letters, a decimal fraction, a value past the
        // integer range, and plain text.
        QTest::newRow("letters") << "12a";
        QTest::newRow("fraction") << "3.5";
        QTest::newRow("beyond an integer") << "99999999999";
        QTest::newRow("a name in the number column") << "AHMET";
    }
    void badNumber() {
        QFETCH(QString, cell);
        FIXTURE(f);
        // The bad cell is in row 3, after a new student 201 and the existing student 1; a check
        // made row by row while writing would already have inserted 201 or asked about 1, so these
        // rows show that every row is validated before any write or question.
        const auto sheet = sheetOf({{"A", "B", "201"}, {"C", "D", "1"}, {"E", "F", cell}, {"G", "H", "202"}});
        const records::ImportResult r = f.run(sheet, allColumns(1, 4));
        QVERIFY(!r.ok);
        QVERIFY2(
            r.error.startsWith(QStringLiteral("3. Satırdaki Öğrenci Numarası (%1) Geçerli Bir Sayı Değil.").arg(cell)),
            qPrintable(r.error));
        QVERIFY(r.error.contains("Hiçbir Öğrenci Aktarılmadı"));
        QVERIFY(f.questions.isEmpty());
        // The count stays at 2 and ALİ is unchanged: nothing was written.
        QCOMPARE(f.count("Ogrenci"), 2);
        QCOMPARE(f.field(1, "Ad"), QStringLiteral("ALİ"));
    }

    // Never two students with one number: a number repeated in the sheet, a
    // number written differently, a filter left on the shared dataset.
    void neverTwoStudentsWithOneNumber_data() {
        // The filter, when given, is set on the shared Togrenci dataset; the import must neither
        // let it hide an existing number nor leave it changed.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("yes");
        QTest::newRow("no filter, yes") << "" << true;
        QTest::newRow("no filter, no") << "" << false;
        QTest::newRow("filter of another class") << "Sinif='9'" << true;
    }
    void neverTwoStudentsWithOneNumber() {
        QFETCH(QString, filter);
        QFETCH(bool, yes);
        FIXTURE(f);
        if (!filter.isEmpty()) {
            f.dm->Togrenci->setFilter(filter);
            QVERIFY(f.dm->Togrenci->setFiltered(true));
        }
        // Three answers are queued but two questions are expected: the first 300 is inserted
        // without asking, the second 300 meets it and asks, and "002" asks because it equals
        // student 2 as a number.
        f.answers = {yes, yes, yes};
        const auto sheet = sheetOf({
            {"Yeni", "Bir", "300"},
            {"Yeni", "İki", "300"},
            {"Eski", "Numara", "002"},
        });
        const records::ImportResult r = f.run(sheet, allColumns(1, 3));
        QVERIFY(r.ok);
        QCOMPARE(f.questions.size(), 2);
        QVERIFY(f.questions[0].startsWith("300 Nolu"));
        // The question quotes "002" as written, while the row it matched is OgrNo=2.
        QVERIFY(f.questions[1].startsWith("002 Nolu"));
        QCOMPARE(f.count("Ogrenci", "OgrNo=300"), 1);
        QCOMPARE(f.count("Ogrenci", "OgrNo=2"), 1);
        // Yes lets the second 300 row overwrite the first, giving İKİ; No keeps BİR.
        QCOMPARE(f.field(300, "Soyad"), yes ? QStringLiteral("İKİ") : QStringLiteral("BİR"));
        // After the import, Togrenci's filtered state and filter text are exactly as set before.
        QCOMPARE(f.dm->Togrenci->Filtered(), !filter.isEmpty());
        QCOMPARE(f.dm->Togrenci->Filter(), filter);
    }

    // Another program on the folder while the teacher answers the import's
    // questions: it is never kept waiting, and a number it gives a student
    // meanwhile is neither doubled nor overwritten.
    void questionsHoldNothing() {
        FIXTURE(f);
        // A second data module on the same folder plays the other program, with its own
        // connection.
        TDM other(f.dir.path());
        // DM is set to the fixture's data module after other is constructed, so code reaching for
        // that global works on the fixture's connection.
        DM = f.dm.get();
        QStringList writesDuringQuestions;
        const auto sheet = sheetOf({
            {"Yeni", "Bir", "300"},
            {"Eski", "Numara", "1"},
            {"Yeni", "Üç", "301"},
        });
        // Only row 2, number 1, asks. During that question the other connection inserts 301; its
        // success shows the import holds no write lock while asking. Row 3 then finds 301 present
        // and is skipped with a reason, neither asking nor overwriting ÖTEKİ.
        const records::ImportResult r = ImportStudents(sheet, allColumns(1, 3), f.dm->Togrenci, [&](const QString&) {
            const bool ok = other.Data->exec("INSERT INTO Ogrenci (OgrNo, Ad) VALUES (301, 'ÖTEKİ')");
            writesDuringQuestions << (ok ? "yazıldı" : other.Data->lastError());
            return true;
        });
        QCOMPARE(writesDuringQuestions, QStringList{"yazıldı"});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.inserted, 1);
        QCOMPARE(r.updated, 1);
        // The skipped row is reported by its 1-based sheet row, 3.
        QCOMPARE(r.skipped.size(), 1);
        QCOMPARE(r.skipped.first().row, 3);
        QVERIFY(r.skipped.first().reason.contains("Başka Bir Programda"));
        QCOMPARE(f.count("Ogrenci", "OgrNo=301"), 1);
        QCOMPARE(f.field(301, "Ad"), QStringLiteral("ÖTEKİ"));
        QCOMPARE(f.field(1, "Soyad"), QStringLiteral("NUMARA"));
    }

    // Another program holds the database when the import would write: the
    // import waits as long as `wait` lets it, and writes nothing if it gives up.
    void busyDatabaseWaits_data() {
        QTest::addColumn<int>("freeAfter"); // waits before the other program lets go; 0: never
        QTest::newRow("freed while waiting") << 2;
        QTest::newRow("never freed") << 0;
    }
    void busyDatabaseWaits() {
        QFETCH(int, freeAfter);
        FIXTURE(f);
        TDM other(f.dir.path());
        DM = f.dm.get();
        // The other connection begins a transaction that takes the write lock at once, so the
        // import cannot write until it rolls back.
        QVERIFY(other.Data->exec("BEGIN IMMEDIATE"));
        int waits = 0;
        // ImportStudents calls wait each time the database is busy and gives up when it returns
        // false. With freeAfter 2, the second call rolls back and returns true, the retry
        // succeeds, and waits is 2. With 0, calls 1 to 5 find it held, the fifth returns false,
        // and waits is 5.
        const auto wait = [&] {
            ++waits;
            if (waits == freeAfter)
                other.Data->exec("ROLLBACK");
            return waits < 5;
        };
        const auto sheet = sheetOf({{"Yeni", "Bir", "300"}, {"Eski", "Numara", "1"}});
        const records::ImportResult r = ImportStudents(
            sheet, allColumns(1, 2), f.dm->Togrenci, [](const QString&) { return true; }, {}, wait);
        if (freeAfter == 0)
            other.Data->exec("ROLLBACK");
        QCOMPARE(r.ok, freeAfter > 0);
        QCOMPARE(waits, freeAfter > 0 ? freeAfter : 5);
        QCOMPARE(f.count("Ogrenci", "OgrNo=300"), freeAfter > 0 ? 1 : 0);
        // On giving up, row 2's update of student 1 is absent too and KAYA remains, so both rows
        // are written together or not at all.
        QCOMPARE(f.field(1, "Soyad"), freeAfter > 0 ? QStringLiteral("NUMARA") : QStringLiteral("KAYA"));
        if (freeAfter == 0)
            QVERIFY2(r.error.contains("başka bir programda meşgul"), qPrintable(r.error));
    }

    void previewCaptionsAndColours() {
        // Mapping texts in field order Ad, Soyad, OgrNo, Sinif, Sube, VeliTel: "0" and "x" are
        // unmapped, and Sube's "3" repeats OgrNo's column, which keeps the caption No, so only
        // columns 1, 3 and 31 get captions.
        const QStringList mapping = {"1", "0", "3", "x", "3", "31"};
        const QHash<int, QString> captions = StudentPreviewCaptions(mapping);
        QCOMPARE(captions.size(), 3);
        QCOMPARE(captions.value(1), QStringLiteral("Ad"));
        QCOMPARE(captions.value(3), QStringLiteral("No"));
        QCOMPARE(captions.value(31), QStringLiteral("Veli Tel"));
        // With rows 2 to 5 in range, row 2 of the number column 3 takes the given colour and row 5
        // of the name column is yellow; row 6, row 1 and the unmapped column 2 give an invalid
        // QColor, meaning no background.
        QCOMPARE(StudentPreviewColour(mapping, 2, 5, 2, 3), QColor(0xFF, 0xB5, 0x6A));
        QCOMPARE(StudentPreviewColour(mapping, 2, 5, 5, 1), QColor(Qt::yellow));
        QCOMPARE(StudentPreviewColour(mapping, 2, 5, 6, 1), QColor());
        QCOMPARE(StudentPreviewColour(mapping, 2, 5, 1, 3), QColor());
        QCOMPARE(StudentPreviewColour(mapping, 2, 5, 3, 2), QColor());
    }

    // The window: controls, preview, checks and the import through Togrenci.
    void window() {
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xlsx book;
        const int s = book.addSheet("Liste");
        book.rows(s, 1,
                  {{"ADI", "SOYADI", "NO", "SINIF", "ŞUBE", "VELİ"},
                   {"Zeynep", "Çelik", "101", "6", "A", "05321234567"},
                   {"Emre", "Tan", "1", "6", "A", ""}});
        // AF is the 32nd column, one past the 31 the preview shows.
        book.set(s, "AF1", "görünmez");
        const QString file = dir.filePath("liste.xlsx");
        QVERIFY(book.write(file));

        // ScriptedDialogs is created before the window so every message and file choice the window
        // makes is captured.
        ScriptedDialogs dialogs;
        TExcelToOgr w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Excelden Öğrenci Transferi"));
        auto edit = [&](const char* name) { return w.findChild<QLineEdit*>(name); };
        QCOMPARE(edit("Sayfa")->text(), QStringLiteral("1"));
        for (const char* name : {"BasSatir", "SonSatir", "OgrAd", "OgrSoyad", "Sinif", "Sube", "OgrNo", "VeliTel"})
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
        auto* aktar = w.findChild<QPushButton*>("RzBitBtn1");
        QCOMPARE(aktar->text(), QStringLiteral("Aktar"));
        QCOMPARE(w.findChild<QPushButton*>("RzBitBtn2")->text(), QStringLiteral("Çıkış"));

        // With no file chosen, Aktar only asks for one.
        aktar->click();
        QCOMPARE(dialogs.lastText(), QStringLiteral("Lütfen Dosya Seçiniz"));

        dialogs.chooseFile(file);
        w.findChild<QToolButton*>("FilenameButton")->click();
        QCOMPARE(edit("Filename")->text(), file);
        auto* grid = w.findChild<QTableView*>("Grid");
        // The preview always has 999 rows and 31 columns, whatever the sheet holds; headers show
        // 1-based numbers until a column is mapped.
        QCOMPARE(grid->model()->rowCount(), 999);
        QCOMPARE(grid->model()->columnCount(), 31);
        QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Zeynep"));
        QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("101"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("3"));
        QCOMPARE(grid->model()->headerData(5, Qt::Vertical).toString(), QStringLiteral("6"));

        edit("OgrNo")->setText("3");
        edit("OgrAd")->setText("1");
        edit("BasSatir")->setText("2");
        edit("SonSatir")->setText("3");
        // Mapping edits relabel the header at once: column index 2 becomes No and index 0 becomes
        // Ad.
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("No"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Ad"));
        // Model index (1, 2) is sheet row 2 of column 3, inside rows 2 to 3 and the number column,
        // so it takes that colour; index (0, 2) is the header row, outside the range, with no
        // background.
        QCOMPARE(grid->model()->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xB5, 0x6A));
        QVERIFY(!grid->model()->index(0, 2).data(Qt::BackgroundRole).isValid());

        // A mapping edit left empty gets its "0" back.
        edit("OgrSoyad")->setText("");
        emit edit("OgrSoyad")->editingFinished();
        QCOMPARE(edit("OgrSoyad")->text(), QStringLiteral("0"));

        // A sheet that the file lacks is named; nothing is written.
        edit("Sayfa")->setText("2");
        dialogs.clear();
        aktar->click();
        // The written book has one sheet, so sheet 2 is refused and the count stays at 2.
        QVERIFY2(dialogs.lastText().contains("2 Numaralı Çalışma Sayfası Yok"), qPrintable(dialogs.lastText()));
        QCOMPARE(f.count("Ogrenci"), 2);
        // A number too long for any sheet is named as typed, not as 0.
        edit("Sayfa")->setText("99999999999");
        dialogs.clear();
        aktar->click();
        QVERIFY2(dialogs.lastText().startsWith("Excel Dosyasında 99999999999 Numaralı Çalışma Sayfası Yok."),
                 qPrintable(dialogs.lastText()));
        QCOMPARE(f.count("Ogrenci"), 2);
        // The window's result stays Rejected while no import has completed.
        QCOMPARE(w.result(), int(QDialog::Rejected));

        edit("Sayfa")->setText("1");
        edit("OgrSoyad")->setText("2");
        dialogs.clear();
        // One queued No: row 3 holds number 1, which exists, so it asks; the dialogs seen are that
        // question and the summary.
        dialogs.answer(QMessageBox::No);
        aktar->click();
        QCOMPARE(dialogs.texts().size(), 2);
        QCOMPARE(dialogs.texts().first(), StudentExistsQuestion("1"));
        // The summary names the row the teacher kept as it was.
        QVERIFY2(dialogs.lastText().startsWith("Aktarım Tamamlandı.\r") &&
                     dialogs.lastText().contains(": Öğrenci Zaten Mevcut; Değiştirilmedi."),
                 qPrintable(dialogs.lastText()));
        // A completed import sets Accepted even when a row was kept unchanged.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(f.field(101, "Soyad"), QStringLiteral("ÇELİK"));
        QCOMPARE(f.field(1, "Ad"), QStringLiteral("ALİ"));
    }

    // An .xls workbook: numbers stored as numbers read as whole numbers.
    void windowWithXls() {
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xls book;
        const int s = book.addSheet("Sayfa1");
        book.set(s, 0, 0, QStringLiteral("Büşra"));
        book.set(s, 0, 1, QStringLiteral("Ünlü"));
        // Numbers stored as numbers: an integer, 7.0 and a value beyond the 32-bit range, each
        // read without a decimal part. Zero-based column 5 is the sixth column, mapped to VeliTel;
        // Sube stays unmapped and so is empty.
        book.set(s, 0, 2, 401);
        book.set(s, 0, 3, 7.0);
        book.set(s, 0, 5, 5051234567.0);
        const QString file = dir.filePath("liste.xls");
        QVERIFY(book.write(file));

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        dialogs.chooseFile(file);
        w.FilenameButtonClick();
        // preview()->text takes a 1-based row and column.
        QCOMPARE(w.preview()->text(1, 3), QStringLiteral("401"));
        const QList<QPair<const char*, const char*>> texts = {{"BasSatir", "1"}, {"SonSatir", "1"}, {"OgrAd", "1"},
                                                              {"OgrSoyad", "2"}, {"OgrNo", "3"},    {"Sinif", "4"},
                                                              {"VeliTel", "6"}};
        for (const auto& t : texts)
            w.findChild<QLineEdit*>(t.first)->setText(t.second);
        // The slots are called directly rather than through clicks.
        w.RzBitBtn1Click();
        QCOMPARE(dialogs.texts(),
                 QStringList{"Aktarım Tamamlandı.\r1 Kayıt Eklendi, 0 Kayıt Güncellendi, 0 Satır Aktarılmadı."});
        QCOMPARE(f.field(401, "Ad"), QStringLiteral("BÜŞRA"));
        QCOMPARE(f.field(401, "Soyad"), QStringLiteral("ÜNLÜ"));
        QCOMPARE(f.field(401, "Sinif"), QStringLiteral("7"));
        QCOMPARE(f.field(401, "VeliTel"), QStringLiteral("5051234567"));
        QCOMPARE(f.field(401, "Sube"), QString());
    }

    // .xls number cells through the window: a formula's cached number (or
    // text) is the student's number; a logical, error or date cell is no number
    // and stops the import naming its row before anything is written, not
    // even asking about student 1.
    void windowXlsNumberCells_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // Rows are 401, the tested cell, then 403; the shown text is how a non-number cell is
        // named in the error message, and an empty one means the import must succeed.
        QTest::newRow("formula number") << "formula" << QVariant(1009.0) << "";
        QTest::newRow("formula text") << "formula" << QVariant(QStringLiteral("1009")) << "";
        QTest::newRow("TRUE") << "logical" << QVariant(true) << "DOĞRU";
        QTest::newRow("FALSE") << "logical" << QVariant(false) << "YANLIŞ";
        QTest::newRow("formula TRUE") << "formula" << QVariant(true) << "DOĞRU";
        QTest::newRow("error") << "error" << QVariant(0x2Au) << "#N/A";
        QTest::newRow("formula date") << "formulaDate" << QVariant(45292.0) << "01.01.2024";
    }
    void windowXlsNumberCells() {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xls book;
        const int s = book.addSheet("Sayfa1");
        book.set(s, 0, 0, QStringLiteral("Büşra"));
        book.set(s, 0, 2, 401);
        book.set(s, 1, 0, QStringLiteral("Cem"));
        // The kind picks how zero-based row 1, column 2 is written: a formula with a cached value,
        // one with the date style, a boolean, or an error code.
        if (kind == "formula")
            book.setFormula(s, 1, 2, value);
        else if (kind == "formulaDate")
            book.setFormula(s, 1, 2, value, testbook::Xls::Style::Date);
        else if (kind == "logical")
            book.setBoolean(s, 1, 2, value.toBool());
        else
            book.setError(s, 1, 2, quint8(value.toUInt()));
        book.set(s, 2, 0, QStringLiteral("Deniz"));
        book.set(s, 2, 2, 403);
        const QString file = dir.filePath("liste.xls");
        QVERIFY(book.write(file));

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        dialogs.chooseFile(file);
        w.findChild<QToolButton*>("FilenameButton")->click();
        const QList<QPair<const char*, const char*>> texts = {
            {"BasSatir", "1"}, {"SonSatir", "3"}, {"OgrAd", "1"}, {"OgrNo", "3"}};
        for (const auto& t : texts)
            w.findChild<QLineEdit*>(t.first)->setText(t.second);
        w.findChild<QPushButton*>("RzBitBtn1")->click();
        if (shown.isEmpty()) {
            QCOMPARE(dialogs.texts(),
                     QStringList{"Aktarım Tamamlandı.\r3 Kayıt Eklendi, 0 Kayıt Güncellendi, 0 Satır Aktarılmadı."});
            QCOMPARE(f.field(1009, "Ad"), QStringLiteral("CEM"));
            // Three new students on top of the two seeded gives 5.
            QCOMPARE(f.count("Ogrenci"), 5);
            return;
        }
        QCOMPARE(dialogs.texts().size(), 1);
        // The failing cell is 1-based row 2, named by its shown text.
        QVERIFY2(dialogs.lastText().startsWith(
                     QStringLiteral("2. Satırdaki Öğrenci Numarası (%1) Geçerli Bir Sayı Değil.").arg(shown)),
                 qPrintable(dialogs.lastText()));
        QCOMPARE(f.count("Ogrenci"), 2);
        QCOMPARE(f.field(1, "Ad"), QStringLiteral("ALİ"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void windowChecks_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row breaks one check and names the message expected and the edit that must take
        // focus.
        QTest::newRow("no first row") << "0"
                                      << "5"
                                      << "3"
                                      << "Lütfen Transfere Başlayacağımız Satırı Seçiniz"
                                      << "BasSatir";
        QTest::newRow("last before first") << "5"
                                           << "2"
                                           << "3"
                                           << "Bitiş Satırı Başlangıç Satırından Küçük Olamaz"
                                           << "SonSatir";
        QTest::newRow("no number column") << "1"
                                          << "5"
                                          << "0"
                                          << "Lütfen Öğrenci Numarasının Bulunduğu Sütunu Giriniz"
                                          << "OgrNo";
    }
    void windowChecks() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, number);
        QFETCH(QString, focus);
        FIXTURE(f);
        ScriptedDialogs dialogs;
        TExcelToOgr w;
        w.show();
        // The window is made active so QApplication::focusWidget reports the focus the check sets.
        QApplication::setActiveWindow(&w);
        // The path does not exist; exactly one message is expected, so the checks run before the
        // file is opened.
        w.findChild<QLineEdit*>("Filename")->setText("/yok/dosya.xlsx");
        w.findChild<QLineEdit*>("BasSatir")->setText(first);
        w.findChild<QLineEdit*>("SonSatir")->setText(last);
        w.findChild<QLineEdit*>("OgrNo")->setText(number);
        w.findChild<QLineEdit*>("VeliTel")->setFocus(); // the path is read on leaving its edit
        dialogs.clear();
        w.RzBitBtn1Click();
        QTEST(dialogs.lastText(), "message");
        QCOMPARE(dialogs.messages().size(), 1);
        // A failed check moves focus to the edit holding the offending value.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    }

    // The preview shows the chosen sheet alone: a new sheet number reads the
    // file again, and a second file leaves nothing of the first behind.
    void previewFollowsFileAndSheet() {
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xlsx first;
        first.set(first.addSheet("bir"), "A1", "birinci sayfa");
        first.set(first.addSheet("iki"), "B2", "ikinci sayfa");
        // Sheet index 0 is the first sheet, bir; E40 is row 40, column 5.
        first.set(0, "E40", "sadece ilk dosyada");
        QVERIFY(first.write(dir.filePath("ilk.xlsx")));
        testbook::Xlsx second;
        second.set(second.addSheet("tek"), "A1", "ikinci dosya");
        QVERIFY(second.write(dir.filePath("son.xlsx")));

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        dialogs.chooseFile(dir.filePath("ilk.xlsx"));
        w.FilenameButtonClick();
        QCOMPARE(w.preview()->text(1, 1), QStringLiteral("birinci sayfa"));
        auto* sheetNumber = w.findChild<QLineEdit*>("Sayfa");
        sheetNumber->setText("2");
        emit sheetNumber->editingFinished();
        // Sheet 2 leaves row 1, column 1 empty and shows its own B2.
        QCOMPARE(w.preview()->text(1, 1), QString());
        QCOMPARE(w.preview()->text(2, 2), QStringLiteral("ikinci sayfa"));
        sheetNumber->setText("1");
        emit sheetNumber->editingFinished();
        QCOMPARE(w.preview()->text(40, 5), QStringLiteral("sadece ilk dosyada"));

        dialogs.chooseFile(dir.filePath("son.xlsx"));
        w.FilenameButtonClick();
        QCOMPARE(w.preview()->text(1, 1), QStringLiteral("ikinci dosya"));
        // After the second file, the first file's E40 no longer appears.
        QCOMPARE(w.preview()->text(40, 5), QString());
        QVERIFY(dialogs.messages().isEmpty());
    }

    // An unreadable file is named and leaves the preview as it was.
    void unreadableFile() {
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xlsx book;
        book.set(book.addSheet("a"), "B2", "kalır");
        QVERIFY(book.write(dir.filePath("iyi.xlsx")));
        // Text written under an .xlsx name, so reading it fails.
        QFile bad(dir.filePath("kotu.xlsx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
        bad.close();

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        // The two queued choices are taken in order by the two FilenameButtonClick calls.
        dialogs.chooseFile(dir.filePath("iyi.xlsx"));
        dialogs.chooseFile(dir.filePath("kotu.xlsx"));
        w.FilenameButtonClick();
        QCOMPARE(w.preview()->text(2, 2), QStringLiteral("kalır"));
        w.FilenameButtonClick();
        QVERIFY2(dialogs.lastText().contains("kotu.xlsx"), qPrintable(dialogs.lastText()));
        QCOMPARE(dialogs.messages().last().kind, widgets::MessageKind::Error);
        QCOMPARE(w.preview()->text(2, 2), QStringLiteral("kalır"));
    }

    // Workbooks that crashed the program when chosen: each is refused with
    // a Turkish reason naming it, and the window goes on to read and import
    // a sound file.
    void hostileWorkbooks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("format count overrun") << "format-count-overrun.xls"
                                              << "bozuk";
        QTest::newRow("byte-damaged list, crashing its reader") << "students_1500_rows-0052.xls"
                                                                << "(bozuk ya da çok büyük)";
        QTest::newRow("70,000 levels") << "t-nest-70000.xlsx"
                                       << "bozuk";
    }
    void hostileWorkbooks() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xlsx good;
        good.rows(good.addSheet("Liste"), 1, {{"Zeynep", "Çelik", "101"}});
        QVERIFY(good.write(dir.filePath("iyi.xlsx")));
        // The hostile workbooks are read from the source tree, located through an environment
        // variable.
        const QString hostile = qEnvironmentVariable("KALEVRA_SOURCE_DIR") + "/tests/spreadsheet/data/" + name;

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        auto edit = [&](const char* field) { return w.findChild<QLineEdit*>(field); };
        dialogs.chooseFile(hostile);
        w.findChild<QToolButton*>("FilenameButton")->click();
        // Choosing the file gives exactly one error, naming the path and the reason.
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(dialogs.messages().last().kind, widgets::MessageKind::Error);
        QVERIFY2(dialogs.lastText().contains(hostile) && dialogs.lastText().contains(reason),
                 qPrintable(dialogs.lastText()));
        // Aktar on the same file says so again and writes nothing.
        edit("OgrAd")->setText("1");
        edit("OgrSoyad")->setText("2");
        edit("OgrNo")->setText("3");
        edit("BasSatir")->setText("1");
        edit("SonSatir")->setText("1");
        // Aktar on the same file refuses again with a second message and writes nothing.
        w.findChild<QPushButton*>("RzBitBtn1")->click();
        QCOMPARE(dialogs.messages().size(), 2);
        QVERIFY2(dialogs.lastText().contains(hostile), qPrintable(dialogs.lastText()));
        QCOMPARE(f.count("Ogrenci"), 2);

        // A sound file afterwards previews and imports normally.
        dialogs.chooseFile(dir.filePath("iyi.xlsx"));
        w.findChild<QToolButton*>("FilenameButton")->click();
        QCOMPARE(w.preview()->text(1, 1), QStringLiteral("Zeynep"));
        w.findChild<QPushButton*>("RzBitBtn1")->click();
        QVERIFY2(dialogs.lastText().startsWith("Aktarım Tamamlandı."), qPrintable(dialogs.lastText()));
        QCOMPARE(f.field(101, "Soyad"), QStringLiteral("ÇELİK"));
    }

    // The file shown in the preview is the one imported, read once; a file
    // changed since it was shown is read again.
    void workbookReadOncePerImport() {
        FIXTURE(f);
        QTemporaryDir dir;
        const QString runs = dir.filePath("runs");
        QFile helper(dir.filePath("helper.sh"));
        QVERIFY(helper.open(QIODevice::WriteOnly));
        // The script appends its argument to runs and then runs the built helper, so the line
        // count in runs is the number of workbook reads.
        helper.write("#!/bin/sh\necho \"$1\" >> '" + runs.toUtf8() + "'\nexec '" KALEVRA_WORKBOOK_HELPER "' \"$1\"\n");
        helper.close();
        helper.setPermissions(helper.permissions() | QFileDevice::ExeOwner);
        spreadsheet::setWorkbookHelperProgram(helper.fileName());
        const auto timesRead = [&] {
            QFile log(runs);
            return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
        };
        testbook::Xlsx book;
        book.rows(book.addSheet("Liste"), 1, {{"Zeynep", "Çelik", "101"}});
        book.rows(book.addSheet("İkinci"), 1, {{"Emre", "Tan", "102"}});
        const QString file = dir.filePath("liste.xlsx");
        QVERIFY(book.write(file));

        ScriptedDialogs dialogs;
        TExcelToOgr w;
        auto edit = [&](const char* field) { return w.findChild<QLineEdit*>(field); };
        dialogs.chooseFile(file);
        w.findChild<QToolButton*>("FilenameButton")->click();
        // Choosing the file reads it once.
        QCOMPARE(timesRead(), 1);
        edit("Sayfa")->setText("2");
        // Switching sheets and importing below reuse that read; the count is still 1 after the
        // import.
        emit edit("Sayfa")->editingFinished();
        QCOMPARE(w.preview()->text(1, 1), QStringLiteral("Emre"));
        edit("OgrAd")->setText("1");
        edit("OgrNo")->setText("3");
        edit("BasSatir")->setText("1");
        edit("SonSatir")->setText("1");
        w.findChild<QPushButton*>("RzBitBtn1")->click();
        QVERIFY2(dialogs.lastText().startsWith("Aktarım Tamamlandı."), qPrintable(dialogs.lastText()));
        QCOMPARE(timesRead(), 1);
        QCOMPARE(f.field(102, "Ad"), QStringLiteral("EMRE"));

        // Index 1 is the second sheet, İkinci, rewritten with Ece for number 102.
        book.rows(1, 1, {{"Ece", "Tan", "102"}});
        QVERIFY(book.write(file));
        // The modification time is moved 5 seconds ahead so the change is seen even within the
        // file system's time resolution.
        QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        // Number 102 now exists, so the queued Yes lets Ece overwrite Emre.
        dialogs.answer(QMessageBox::Yes);
        w.findChild<QPushButton*>("RzBitBtn1")->click();
        QCOMPARE(timesRead(), 2);
        QCOMPARE(f.field(102, "Ad"), QStringLiteral("ECE"));
        // Restores the built helper so later tests do not go through the logging script.
        importtest::useBuiltHelper();
    }
};

// QTEST_MAIN builds the application object the widget tests need, and runs every private slot in
// order.
QTEST_MAIN(TestStudentImport)
#include "tst_student_import.moc"
