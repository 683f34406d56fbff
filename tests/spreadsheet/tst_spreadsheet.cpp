/*
 * Qt Test cases for the spreadsheet reader: workbooks are built in a temporary directory with the
 * test writers, opened with Workbook and checked cell by cell. The free helpers for cell
 * references, number text and the BIFF8 compound file scan are tested too. initTestCase runs
 * before the other slots and writes the shared cells.xlsx, whose path m_cellsBook keeps; cellText,
 * usedRange and unreadableFiles reopen it for each row. The .xls cases use testbook::Xls, so every
 * damaged offset follows that writer's fixed layout: a 512-byte header, the FAT at 512, the
 * directory at 1024 and the stream at 1536.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlscells.h"
#include "tests/spreadsheet/testworkbook.h"
#include "tests/spreadsheet/testxls.h"

using spreadsheet::Workbook;

class TestSpreadsheet : public QObject {
    Q_OBJECT

private:
    // Removed together with the test object. All files share this one directory, so tests that
    // reuse a name overwrite the earlier file.
    QTemporaryDir m_dir;
    QString m_cellsBook;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The bytes of a written test workbook.
    static QByteArray writtenBytes(const testbook::Xls& book, const QString& file) {
        QFile f(file);
        if (!book.write(file) || !f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // True only when every byte was written.
    static bool writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

private slots:
    void initTestCase() {
        // A failure in initTestCase skips all the other tests.
        QVERIFY(m_dir.isValid());
        testbook::Xlsx book;
        // A non-ASCII sheet name checks that names read back unchanged.
        const int s = book.addSheet(QStringLiteral("Öğrenciler"));
        book.set(s, "A1", QStringLiteral("Ad"));
        book.set(s, "B1", 12);
        book.set(s, "C1", 12.5);
        book.set(s, "D1", true);
        book.set(s, "D2", false);
        // The raw cells carry hand-written cell XML for forms that set does not produce: inline
        // strings, a formula with a cached string, rich text runs with a phonetic hint, explicit
        // styles and an error cell.
        book.raw(s, "E1", "<c r=\"E1\" t=\"inlineStr\"><is><t>Satır içi</t></is></c>");
        book.raw(s, "F1", "<c r=\"F1\" t=\"str\"><f>A1</f><v>Ad</v></c>");
        book.set(s, "G1", 5321234567.0);
        book.set(s, "H1", 1e20);
        book.raw(s, "I1",
                 "<c r=\"I1\" t=\"inlineStr\"><is><r><t>Ka</t></r><r><t>ya</t></r>"
                 "<rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c>");
        // 0.30000000000000004 is 0.1 + 0.2 in doubles; the reader is expected to show it as 0.3.
        book.raw(s, "J1", "<c r=\"J1\"><v>0.30000000000000004</v></c>");
        book.set(s, "K1", -7);
        book.set(s, "L1", QStringLiteral("  boşluklu  "));
        // With setDateStyle(true) below, the serial 45000 in style 1 is expected to read as
        // 15.03.2023.
        book.raw(s, "M1", "<c r=\"M1\" s=\"1\"><v>45000</v></c>");
        book.raw(s, "N1", "<c r=\"N1\" t=\"e\"><v>#DIV/0!</v></c>");
        // This cell is styled but holds no value, so it is expected to read as empty.
        book.raw(s, "O1", "<c r=\"O1\" s=\"0\"/>");
        book.set(s, "AB12", QStringLiteral("uzak"));
        book.set(s, "A5", QStringLiteral("Şükrü & <Çağla>"));
        // Cells without a reference follow the one before them in the row.
        book.raw(s, "B7", "<c r=\"B7\"><v>1</v></c>");
        book.raw(s, "C7", "<c><v>2</v></c>");
        // Shared string 0 is expected to be "Ad", the first text set.
        book.raw(s, "D7", "<c t=\"s\"><v>0</v></c>");
        book.setDateStyle(true);
        m_cellsBook = path("cells.xlsx");
        QVERIFY(book.write(m_cellsBook));
    }

    void cellText_data() {
        // Rows and columns are zero-based, so AB12 is row 11, column 27.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("shared string") << 0 << 0 << "Ad";
        QTest::newRow("whole number without .0") << 0 << 1 << "12";
        QTest::newRow("decimal number") << 0 << 2 << "12.5";
        // Booleans read as the Turkish words for TRUE and FALSE.
        QTest::newRow("boolean true") << 0 << 3 << "DOĞRU";
        QTest::newRow("boolean false") << 1 << 3 << "YANLIŞ";
        QTest::newRow("inline string") << 0 << 4 << "Satır içi";
        QTest::newRow("formula string result") << 0 << 5 << "Ad";
        QTest::newRow("phone number in full") << 0 << 6 << "5321234567";
        // 1E+20 is expected in exponent form, while the ten-digit phone number stays whole.
        QTest::newRow("huge number") << 0 << 7 << "1E+20";
        QTest::newRow("rich text runs, no phonetic hint") << 0 << 8 << "Kaya";
        QTest::newRow("binary fraction shown short") << 0 << 9 << "0.3";
        QTest::newRow("negative number") << 0 << 10 << "-7";
        QTest::newRow("blanks kept") << 0 << 11 << "  boşluklu  ";
        QTest::newRow("date format") << 0 << 12 << "15.03.2023";
        QTest::newRow("error value") << 0 << 13 << "#DIV/0!";
        QTest::newRow("styled cell without value") << 0 << 14 << "";
        QTest::newRow("far column AB12") << 11 << 27 << "uzak";
        QTest::newRow("escaped characters") << 4 << 0 << "Şükrü & <Çağla>";
        QTest::newRow("cell with reference") << 6 << 1 << "1";
        QTest::newRow("cell after it without reference") << 6 << 2 << "2";
        QTest::newRow("shared string without reference") << 6 << 3 << "Ad";
        // Positions outside the used range, and negative ones, give an empty string rather than an
        // error.
        QTest::newRow("missing cell") << 98 << 25 << "";
        QTest::newRow("negative row") << -1 << 0 << "";
        QTest::newRow("negative column") << 0 << -1 << "";
    }
    void cellText() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, text);
        Workbook book;
        // A fresh Workbook for each data row, so no state carries over between rows.
        QVERIFY2(book.open(m_cellsBook), qPrintable(book.error()));
        QCOMPARE(book.sheetCount(), 1);
        QCOMPARE(book.sheet(0)->name(), QStringLiteral("Öğrenciler"));
        QCOMPARE(book.sheet(0)->cellText(row, column), text);
    }

    void usedRange() {
        Workbook book;
        QVERIFY(book.open(m_cellsBook));
        const spreadsheet::Sheet* sheet = book.sheet(0);
        // The cells from A1 to AB12 span rows 0-11 and columns 0-27.
        QCOMPARE(sheet->firstRow(), 0);
        QCOMPARE(sheet->lastRow(), 11);
        QCOMPARE(sheet->firstColumn(), 0);
        QCOMPARE(sheet->lastColumn(), 27);

        testbook::Xlsx other;
        const int inner = other.addSheet("iç");
        other.set(inner, "C4", QStringLiteral("x"));
        other.set(inner, "E9", 3);
        other.raw(inner, "B2", "<c r=\"B2\" t=\"s\"/>"); // no value: not used
        other.addSheet("boş");
        QVERIFY(other.write(path("range.xlsx")));
        // The same Workbook opens a second file, and the checks below show that its sheets replace
        // the first file's.
        QVERIFY(book.open(path("range.xlsx")));
        // C4 and E9 give rows 3-8 and columns 2-4; if the empty B2 counted, the first row and
        // column would both be 1.
        QCOMPARE(book.sheet(0)->firstRow(), 3);
        QCOMPARE(book.sheet(0)->lastRow(), 8);
        QCOMPARE(book.sheet(0)->firstColumn(), 2);
        QCOMPARE(book.sheet(0)->lastColumn(), 4);
        QCOMPARE(book.sheet(0)->cells().size(), 2);
        QCOMPARE(book.sheet(0)->cells().first().text, QStringLiteral("x"));
        // A sheet with no cells reports -1 for its bounds.
        QVERIFY(book.sheet(1)->isEmpty());
        QCOMPARE(book.sheet(1)->firstRow(), -1);
        QCOMPARE(book.sheet(1)->lastColumn(), -1);
    }

    // The order of the sheets is the workbook's, not that of the files.
    void sheetOrder() {
        testbook::Xlsx book;
        for (const char* name : {"Birinci", "İkinci", "Üçüncü"}) {
            const int s = book.addSheet(QString::fromUtf8(name));
            book.set(s, "A1", QString::fromUtf8(name));
        }
        book.setReversedFileNames(true);
        QVERIFY(book.write(path("order.xlsx")));
        Workbook read;
        QVERIFY2(read.open(path("order.xlsx")), qPrintable(read.error()));
        QCOMPARE(read.sheetCount(), 3);
        QCOMPARE(read.sheet(0)->name(), QStringLiteral("Birinci"));
        QCOMPARE(read.sheet(0)->cellText(0, 0), QStringLiteral("Birinci"));
        QCOMPARE(read.sheet(2)->cellText(0, 0), QStringLiteral("Üçüncü"));
        // Indexes past the end or below zero give nullptr.
        QVERIFY(read.sheet(3) == nullptr);
        QVERIFY(read.sheet(-1) == nullptr);
    }

    void cellReference_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << true << 0 << 0;
        QTest::newRow("Z1") << "Z1" << true << 0 << 25;
        QTest::newRow("AA1") << "AA1" << true << 0 << 26;
        QTest::newRow("AB12") << "AB12" << true << 11 << 27;
        QTest::newRow("lower case") << "ab12" << true << 11 << 27;
        // $ marks are accepted and ignored.
        QTest::newRow("absolute") << "$C$3" << true << 2 << 2;
        // The last cell of the largest sheet: column XFD is 16383.
        QTest::newRow("last cell") << "XFD1048576" << true << 1048575 << 16383;
        // A bare column is valid and sets the row to -1.
        QTest::newRow("column only") << "C" << true << -1 << 2;
        QTest::newRow("empty") << "" << false << 0 << 0;
        QTest::newRow("digits first") << "1A" << false << 0 << 0;
        QTest::newRow("row zero") << "A0" << false << 0 << 0;
        QTest::newRow("letters after digits") << "A1B" << false << 0 << 0;
    }
    void cellReference() {
        QFETCH(QString, reference);
        QFETCH(bool, valid);
        int row = 0;
        int column = 0;
        QCOMPARE(spreadsheet::parseCellReference(reference, &row, &column), valid);
        // For invalid references only the return value is compared; row and column are not
        // checked.
        if (valid) {
            QTEST(row, "row");
            QTEST(column, "column");
        }
    }

    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // -0.0 must not show a minus sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("integer") << 40.0 << "40";
        QTest::newRow("fraction") << 2.25 << "2.25";
        // Eleven digits still print in full, not in exponent form.
        QTest::newRow("eleven digits") << 12345678901.0 << "12345678901";
        QTest::newRow("small") << 0.000125 << "0.000125";
        QTest::newRow("huge") << 1.5e20 << "1.5E+20";
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(spreadsheet::numberText(value), text);
    }

    // Files that cannot be read give a reason that names the file, and no sheets.
    void unreadableFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "yok.xlsx" << QByteArray() << "bulunamadı";
        QTest::newRow("text renamed") << "metin.xlsx" << QByteArray("Ad;Soyad\n1;2\n") << "değil";
        QTest::newRow("empty file") << "bos.xls" << QByteArray("") << "değil";
        // The zip local header signature PK\x03\x04 followed by garbage. The explicit length 19
        // keeps the array to the literal's bytes.
        QTest::newRow("broken zip") << "kirik.xlsx" << QByteArray("PK\x03\x04garbage-garbage", 19) << "bozuk";
        // The compound file signature followed by 600 bytes of 0x01, so none of the header fields
        // after it describes a valid layout.
        QTest::newRow("broken xls") << "kirik.xls"
                                    << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x01')
                                    << "bozuk";
    }
    void unreadableFiles() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString full = path(file);
        // The "missing" row writes no file, so open finds nothing at that path.
        if (QTest::currentDataTag() != QByteArray("missing"))
            QVERIFY(writeFile(full, bytes));
        Workbook book;
        // A good book is opened first, so a sheetCount of 0 afterwards shows that a failed open
        // drops the sheets it held.
        QVERIFY(book.open(m_cellsBook));
        QVERIFY(!book.open(full));
        QVERIFY2(book.error().contains(reason), qPrintable(book.error()));
        // The error names the full path, not just the file name.
        QVERIFY(book.error().contains(full));
        QCOMPARE(book.sheetCount(), 0);
        QVERIFY(book.sheet(0) == nullptr);
    }

    // A BIFF8 workbook: strings, numbers and integers, two sheets in order,
    // the used range.
    void xlsCells() {
        testbook::Xls book;
        const int list = book.addSheet(QStringLiteral("Öğrenciler"));
        book.set(list, 0, 0, QStringLiteral("Ad"));
        // 12.0 and 2.5 are doubles and go in as NUMBER records; the int 1234 goes in as RK.
        book.set(list, 0, 1, 12.0);
        book.set(list, 1, 0, QStringLiteral("Şükrü Çağlar"));
        book.set(list, 1, 1, 2.5);
        book.set(list, 1, 2, 1234);
        book.set(list, 3, 4, 5321234567.0);
        book.set(list, 11, 27, QStringLiteral("uzak"));
        const int second = book.addSheet(QStringLiteral("İkinci"));
        book.set(second, 2, 1, QStringLiteral("B3"));
        const QString file = path("kitap.xls");
        QVERIFY(book.write(file));

        Workbook read;
        QVERIFY2(read.open(file), qPrintable(read.error()));
        QCOMPARE(read.sheetCount(), 2);
        const spreadsheet::Sheet* sheet = read.sheet(0);
        QCOMPARE(sheet->name(), QStringLiteral("Öğrenciler"));
        QCOMPARE(sheet->cellText(0, 0), QStringLiteral("Ad"));
        QCOMPARE(sheet->cellText(0, 1), QStringLiteral("12"));
        QCOMPARE(sheet->cellText(1, 0), QStringLiteral("Şükrü Çağlar"));
        QCOMPARE(sheet->cellText(1, 1), QStringLiteral("2.5"));
        QCOMPARE(sheet->cellText(1, 2), QStringLiteral("1234"));
        QCOMPARE(sheet->cellText(3, 4), QStringLiteral("5321234567"));
        QCOMPARE(sheet->cellText(11, 27), QStringLiteral("uzak"));
        // (2,2) lies inside the used range but holds no cell.
        QCOMPARE(sheet->cellText(2, 2), QString());
        QCOMPARE(sheet->firstRow(), 0);
        QCOMPARE(sheet->lastRow(), 11);
        QCOMPARE(sheet->lastColumn(), 27);
        // The second sheet is found through its BOUNDSHEET offset, which checks both passes of
        // Xls::write.
        QCOMPARE(read.sheet(1)->name(), QStringLiteral("İkinci"));
        QCOMPARE(read.sheet(1)->cellText(2, 1), QStringLiteral("B3"));
        QCOMPARE(read.sheet(1)->firstRow(), 2);
        QCOMPARE(read.sheet(1)->firstColumn(), 1);
    }

    void zipWithoutWorkbook() {
        const QString file = path("parca.xlsx");
        // A valid zip that holds only docProps/app.xml, so the workbook part is missing.
        QVERIFY(testbook::writeZip(file, {{"docProps/app.xml", "<Properties/>"}}));
        Workbook book;
        QVERIFY(!book.open(file));
        QVERIFY2(book.error().contains("xl/workbook.xml"), qPrintable(book.error()));
    }

    // A zip bomb of shared strings or cells is refused, naming the file,
    // before it takes the memory.
    void bombsRefused_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("xml");
        QByteArray strings = "<sst>";
        // 1,000,001 empty entries, about 13 MB of XML.
        for (int i = 0; i <= 1'000'000; ++i)
            strings += "<si><t/></si>";
        QTest::newRow("shared strings") << "xl/sharedStrings.xml" << (strings + "</sst>");
        QByteArray cells = "<worksheet><sheetData><row r=\"1\">";
        // 5,000,001 empty cells in one row, about 20 MB of XML.
        for (int i = 0; i <= 5'000'000; ++i)
            cells += "<c/>";
        QTest::newRow("cells") << "xl/worksheets/sheet1.xml" << (cells + "</row></sheetData></worksheet>");
    }
    void bombsRefused() {
        QFETCH(QString, part);
        QFETCH(QByteArray, xml);
        const QString file = path("bomba.xlsx");
        // A minimal one-sheet workbook. The part under test either replaces the sheet XML or is
        // added as a third part.
        QList<QPair<QString, QByteArray>> parts{
            {"xl/workbook.xml",
             "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"}};
        if (part.contains("sheet1"))
            parts[1].second = xml;
        else
            parts << qMakePair(part, xml);
        QVERIFY(testbook::writeZip(file, parts));
        Workbook book;
        QVERIFY(!book.open(file));
        // The message starts with the reader's fixed prefix, the path and a carriage return, and
        // the reason follows.
        QVERIFY2(book.error().startsWith("Excel dosyası okunamadı: " + file + "\r"), qPrintable(book.error()));
        QVERIFY2(book.error().contains("fazla büyük"), qPrintable(book.error()));
        QCOMPARE(book.sheetCount(), 0);
    }

    // Formula cells read as their cached result; logical and error cells
    // read as a spreadsheet program shows them, never as a number; the
    // plain cells around them are read as before.
    void xlsFormulaAndLogicalCells_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("formula number") << "formula" << QVariant(1009.0) << "1009";
        QTest::newRow("formula fraction") << "formula" << QVariant(-2.25) << "-2.25";
        QTest::newRow("formula text") << "formula" << QVariant(QStringLiteral("Ayşe Çınar")) << "Ayşe Çınar";
        // 10000 characters, so the cached text needs a STRING record and two CONTINUE records.
        QTest::newRow("formula text run on")
            << "formula" << QVariant(QStringLiteral("Çağ-").repeated(2500)) << QStringLiteral("Çağ-").repeated(2500);
        // An empty QString is still a text result, written as a STRING record with a zero count.
        QTest::newRow("formula empty text") << "formula" << QVariant(QString()) << "";
        QTest::newRow("formula TRUE") << "formula" << QVariant(true) << "DOĞRU";
        QTest::newRow("formula date") << "formulaDate" << QVariant(45292.0) << "01.01.2024";
        // The serial 45292 is expected as 01.01.2024, and its half day as 12:00:00 in the own
        // format.
        QTest::newRow("formula own date") << "formulaOwnDate" << QVariant(45292.5) << "01.01.2024 12:00:00";
        // BIFF error codes are given as numbers, and each row names the text the code should read
        // as.
        QTest::newRow("formula error") << "formulaError" << QVariant(0x07u) << "#DIV/0!";
        QTest::newRow("TRUE") << "logical" << QVariant(true) << "DOĞRU";
        QTest::newRow("FALSE") << "logical" << QVariant(false) << "YANLIŞ";
        QTest::newRow("error #N/A") << "error" << QVariant(0x2Au) << "#N/A";
        QTest::newRow("error #REF!") << "error" << QVariant(0x17u) << "#REF!";
        QTest::newRow("plain number") << "plain" << QVariant(1.0) << "1";
    }
    void xlsFormulaAndLogicalCells() {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        testbook::Xls book;
        // The cell under test sits between an RK 7 and a NUMBER 2.5 on the second sheet, with
        // another sheet before it. A record read with the wrong length would show up in its
        // neighbours or in the sheet offsets.
        const int first = book.addSheet(QStringLiteral("Liste"));
        const int second = book.addSheet(QStringLiteral("Öğrenciler"));
        book.set(first, 1, 1, QStringLiteral("ilk"));
        book.set(second, 0, 0, QStringLiteral("Ad"));
        book.set(second, 1, 0, 7);
        if (kind == "formula")
            book.setFormula(second, 1, 1, value);
        else if (kind == "formulaDate")
            book.setFormula(second, 1, 1, value, testbook::Xls::Style::Date);
        else if (kind == "formulaOwnDate")
            book.setFormula(second, 1, 1, value, testbook::Xls::Style::OwnDate);
        else if (kind == "formulaError")
            book.setFormulaError(second, 1, 1, quint8(value.toUInt()));
        else if (kind == "logical")
            book.setBoolean(second, 1, 1, value.toBool());
        else if (kind == "error")
            book.setError(second, 1, 1, quint8(value.toUInt()));
        else
            book.set(second, 1, 1, value);
        book.set(second, 1, 2, 2.5);
        const QString file = path("formul.xls");
        QVERIFY(book.write(file));

        Workbook read;
        QVERIFY2(read.open(file), qPrintable(read.error()));
        QCOMPARE(read.sheetCount(), 2);
        QCOMPARE(read.sheet(1)->cellText(1, 1), text);
        QCOMPARE(read.sheet(1)->cellText(0, 0), QStringLiteral("Ad"));
        QCOMPARE(read.sheet(1)->cellText(1, 0), QStringLiteral("7"));
        QCOMPARE(read.sheet(1)->cellText(1, 2), QStringLiteral("2.5"));
        QCOMPARE(read.sheet(0)->cellText(1, 1), QStringLiteral("ilk"));
        // (1,0) of the first sheet has no cell; the 7 belongs to the second sheet only.
        QCOMPARE(read.sheet(0)->cellText(1, 0), QString());
    }

    // A small workbook kept in the mini stream is scanned through the mini
    // FAT; a mini chain that loops is not.
    void xlsSmallStream() {
        testbook::Xls book;
        // These records stay under 4096 bytes, so writeSmall stores them in the mini stream.
        book.setSmallStream(true);
        const int sheet = book.addSheet(QStringLiteral("Küçük"));
        book.set(sheet, 0, 0, QStringLiteral("Ad"));
        book.setFormula(sheet, 1, 0, 1009.0);
        book.setBoolean(sheet, 2, 0, true);
        const QString file = path("kucuk.xls");
        QByteArray bytes = writtenBytes(book, file);
        // Header, FAT, directory, mini FAT and one sector of mini stream, so the workbook stream
        // fits in 512 bytes.
        QCOMPARE(bytes.size(), 2048 + 512);

        Workbook read;
        QVERIFY2(read.open(file), qPrintable(read.error()));
        QCOMPARE(read.sheet(0)->name(), QStringLiteral("Küçük"));
        QCOMPARE(read.sheet(0)->cellText(0, 0), QStringLiteral("Ad"));
        QCOMPARE(read.sheet(0)->cellText(1, 0), QStringLiteral("1009"));
        QCOMPARE(read.sheet(0)->cellText(2, 0), QStringLiteral("DOĞRU"));

        QList<spreadsheet::XlsSheetCells> scanned;
        QCOMPARE(spreadsheet::scanXlsCells(bytes, &scanned), spreadsheet::XlsScan::Scanned);
        // The mini FAT is sector 2, at file offset 1536, and entry 1 is 4 bytes into it.
        qToLittleEndian(quint32(0), bytes.data() + 1536 + 4); // mini piece 1 leads back to 0
        QCOMPARE(spreadsheet::scanXlsCells(bytes, &scanned), spreadsheet::XlsScan::Damaged);
    }

    // A damaged or hostile compound file is not scanned: the scan says so,
    // and opening the file refuses it as unreadable, naming it, without ever
    // handing it to freexl (which reads past its buffers on some of these).
    void xlsHostileCompoundFiles_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("truncateTo");
        // Layout of the test writer: header, FAT in sector 0, directory in
        // sector 1, the Workbook stream from sector 2.
        QTest::newRow("truncated stream") << -1 << 0u << 1536 + 100;
        // 300 bytes end inside the 512-byte header.
        QTest::newRow("truncated header") << -1 << 0u << 300;
        // 512 + 8 is the FAT entry for sector 2, the stream's first sector; pointing it at itself
        // makes a cycle.
        QTest::newRow("stream chain loops") << 512 + 8 << 2u << 0;
        // This sends the chain to a sector far beyond the file.
        QTest::newRow("chain leaves the table") << 512 + 8 << 0x00FFFFFFu << 0;
        // 0x30 holds the first directory sector.
        QTest::newRow("directory out of file") << 0x30 << 0x7FFFFFFFu << 0;
        // 0x2C holds the FAT sector count.
        QTest::newRow("huge FAT count") << 0x2C << 0xFFFFFFFFu << 0;
        // 0x1E holds the sector shift, which is 9 in the written file.
        QTest::newRow("bad sector size") << 0x1E << 20u << 0;
        // The Workbook entry is the second directory entry, at 1024 + 128, and its size field sits
        // at 0x78 within the entry.
        QTest::newRow("stream size past file") << 1024 + 128 + 0x78 << 0xFFFFFF00u << 0;
        // A size of 100 is below the 4096 cutoff, so the stream would have to lie in the mini
        // stream, which this file does not have.
        QTest::newRow("small stream, no mini stream") << 1024 + 128 + 0x78 << 100u << 0;
        // 1536 + 30 is the first BOUNDSHEET's offset field: BOF takes 20 bytes, CODEPAGE 6 and the
        // BOUNDSHEET header 4.
        QTest::newRow("sheet offset past stream") << 1536 + 30 << 0x00FFFFFFu << 0;
    }
    void xlsHostileCompoundFiles() {
        QFETCH(int, offset);
        QFETCH(quint32, value);
        QFETCH(int, truncateTo);
        testbook::Xls book;
        const int sheet = book.addSheet(QStringLiteral("a"));
        book.set(sheet, 0, 0, QStringLiteral("Ad"));
        book.setFormula(sheet, 1, 0, 1009.0);
        const QString file = path("bozuk.xls");
        QByteArray bytes = writtenBytes(book, file);
        QList<spreadsheet::XlsSheetCells> scanned;
        // The unchanged bytes must scan, so any failure below comes only from the damage.
        QCOMPARE(spreadsheet::scanXlsCells(bytes, &scanned), spreadsheet::XlsScan::Scanned);
        // The key 1 << 32 stands for row 1, column 0, where the formula was set.
        QCOMPARE(scanned.value(0).cells.value(quint64(1) << 32), QStringLiteral("1009"));

        // A truncateTo of 0 or an offset of -1 skips that step.
        if (truncateTo > 0)
            bytes.truncate(truncateTo);
        if (offset >= 0)
            qToLittleEndian(value, bytes.data() + offset);
        QVERIFY(writeFile(file, bytes));
        scanned.clear();
        QCOMPARE(spreadsheet::scanXlsCells(bytes, &scanned), spreadsheet::XlsScan::Damaged);
        // A damaged scan must leave no partial sheets behind.
        QVERIFY(scanned.isEmpty());
        Workbook read;
        QVERIFY(!read.open(file));
        QVERIFY2(read.error().contains(file), qPrintable(read.error()));
    }

    // Every byte of a small workbook turned to 0xFF or 0x00 in turn: the
    // scan reads within the file every time (run under the sanitizers).
    void xlsScanEveryByteDamaged() {
        testbook::Xls book;
        const int sheet = book.addSheet(QStringLiteral("a"));
        book.set(sheet, 0, 0, QStringLiteral("Ad"));
        book.setFormula(sheet, 1, 0, QStringLiteral("metin"));
        book.setError(sheet, 2, 0, 0x07);
        // Header, FAT, directory and a stream padded to 4096 bytes make 5632 bytes, so the loop
        // below runs 11264 scans.
        const QByteArray good = writtenBytes(book, path("hasar.xls"));
        QVERIFY(!good.isEmpty());
        int scanned = 0;
        for (qsizetype at = 0; at < good.size(); ++at) {
            for (char value : {char(0xFF), char(0x00)}) {
                QByteArray bytes = good;
                bytes[at] = value;
                QList<spreadsheet::XlsSheetCells> sheets;
                // Either result is allowed for each change; only a read outside the buffer would
                // fail, and the sanitizers catch that.
                scanned += spreadsheet::scanXlsCells(bytes, &sheets) == spreadsheet::XlsScan::Scanned ? 1 : 0;
            }
        }
        // At least one changed file must still scan, so a scan that refused every file would fail
        // here.
        QVERIFY(scanned > 0);
    }

    void brokenSheetXml() {
        testbook::Xlsx good;
        good.set(good.addSheet("a"), "A1", 1);
        QVERIFY(good.write(path("good.xlsx")));
        const QString file = path("badsheet.xlsx");
        QVERIFY(testbook::writeZip(
            file,
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"}}));
        Workbook book;
        QVERIFY(!book.open(file));
        QVERIFY2(book.error().contains("xl/worksheets/sheet1.xml"), qPrintable(book.error()));
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end.
// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
