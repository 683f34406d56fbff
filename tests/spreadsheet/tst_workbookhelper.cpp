/*
 * Tests the line-based cell stream that a separate workbook helper writes and that
 * CellStreamParser reads back, reading workbooks through that helper with readWorkbookApart, and
 * the size and nesting bounds of the program's own reader. The stream uses "S" lines to start a
 * sheet, "C" lines for cells, "K" to end and "E" to carry a refusal reason. Fake helpers are shell
 * scripts written into a temporary directory, and init puts the built helper back before every
 * test function. Workbooks are built in that directory with the testbook writers or taken from
 * fixture files in the source tree.
 */
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/spreadsheet/cellstream.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/workbookprocess.h"
#include "platform/spreadsheet/xlscells.h"
#include "tests/spreadsheet/testworkbook.h"
#include "tests/spreadsheet/testxls.h"

using spreadsheet::CellStreamParser;
using spreadsheet::Workbook;
using State = CellStreamParser::State;

// QFETCH and QTest::addColumn need State registered as a metatype to carry it as a data column.
Q_DECLARE_METATYPE(CellStreamParser::State)

namespace {

// Fixtures are found through the source tree named by KALEVRA_SOURCE_DIR, so the test does not
// depend on the directory it runs from.
QString fixture(const QString& name) {
    return qEnvironmentVariable("KALEVRA_SOURCE_DIR") + QStringLiteral("/tests/spreadsheet/data/") + name;
}

// The cells of every sheet, "name!row,column=text", for comparing workbooks.
QStringList contents(const Workbook& book) {
    QStringList out;
    for (int s = 0; s < book.sheetCount(); ++s) {
        // A marker line per sheet makes a renamed sheet, or cells moved from one sheet to another,
        // show up as a difference.
        out << book.sheet(s)->name() + QLatin1Char('!');
        for (const auto& cell : book.sheet(s)->cells())
            out << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.column).arg(cell.text);
    }
    return out;
}

} // namespace

class TestWorkbookHelper : public QObject {
    Q_OBJECT

private:
    // One directory serves every test function and row, so files with the same name, such as
    // helper.sh, are overwritten by later rows.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A stand-in helper: a shell script with the given body.
    QString script(const QString& name, const QByteArray& body) {
        QFile file(path(name));
        // An empty name is returned when the script cannot be created.
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("#!/bin/sh\n" + body + "\n");
        // The shebang line picks /bin/sh, and the owner execute bit lets the helper be started
        // directly as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return file.fileName();
    }

private slots:
    // Qt Test runs init before each test function, which undoes the script that helperOutcomes or
    // helperMissing installed.
    void init() { spreadsheet::setWorkbookHelperProgram(QStringLiteral(KALEVRA_WORKBOOK_HELPER)); }

    // Every text a cell or a sheet name can hold comes through whole,
    // whether the output arrives at once or a byte at a time.
    void cellStreamRoundTrip() {
        // The texts carry tabs, newlines, CR LF, non-ASCII letters and backslashes that look like
        // escapes, all of which the stream has to escape and restore.
        QList<spreadsheet::Sheet> sheets(2);
        sheets[0].setName(QStringLiteral("Liste\t1"));
        sheets[0].setCellText(0, 0, QStringLiteral("ĞÜŞİÖÇ ğüşıöç"));
        sheets[0].setCellText(0, 1, QStringLiteral("iki\nsatır\r\nve\tsekme"));
        sheets[0].setCellText(4, 30, QStringLiteral("ters \\ çizgi \\n \\t"));
        sheets[1].setName(QStringLiteral("K"));
        // The largest row and column used here, with text shaped like a whole cell line that must
        // stay plain text.
        sheets[1].setCellText(65535, 255, QStringLiteral("C\t1\t2\tx"));
        Workbook book;
        book.setContents(QStringLiteral("kitap.xlsx"), sheets);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(spreadsheet::writeCellStream(book, &out));

        // Each piece size splits the output at different points, so multi-byte letters and escape
        // pairs fall across feed calls. With piece 7, a final slice may be shorter, for example 2
        // bytes when only 2 remain.
        for (const int piece : {1, 7, int(out.data().size())}) {
            CellStreamParser parser;
            for (qsizetype at = 0; at < out.data().size(); at += piece)
                parser.feed(QByteArrayView(out.data()).sliced(at, qMin<qsizetype>(piece, out.data().size() - at)));
            // Complete is reached only once the final "K" line has been fed.
            QCOMPARE(parser.state(), State::Complete);
            Workbook read;
            read.setContents(QStringLiteral("kitap.xlsx"), parser.takeSheets());
            QCOMPARE(contents(read), contents(book));
        }
    }

    // Output that is not a whole workbook of this format never reads as one.
    void cellStreamBroken_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<State>("state");
        // Input that stops before "K" stays Reading rather than Broken, because more bytes may
        // still arrive; the caller decides when the output has ended.
        QTest::newRow("cut short") << QByteArray("S\ta\nC\t0\t0\tx\n") << State::Reading;
        QTest::newRow("cut inside a line") << QByteArray("S\ta\nC\t0\t0\tx") << State::Reading;
        QTest::newRow("cell before a sheet") << QByteArray("C\t0\t0\tx\nK\n") << State::Broken;
        QTest::newRow("unknown escape") << QByteArray("S\ta\\q\nK\n") << State::Broken;
        QTest::newRow("escape at the end") << QByteArray("S\ta\\\nK\n") << State::Broken;
        QTest::newRow("negative row") << QByteArray("S\ta\nC\t-1\t0\tx\nK\n") << State::Broken;
        // 4294967296 is 2^32, one past the 32-bit range, so a parse that wraps it to row 0 would
        // wrongly accept it.
        QTest::newRow("row past int") << QByteArray("S\ta\nC\t4294967296\t0\tx\nK\n") << State::Broken;
        QTest::newRow("missing text") << QByteArray("S\ta\nC\t0\t0\nK\n") << State::Broken;
        QTest::newRow("unknown line") << QByteArray("Merhaba\nK\n") << State::Broken;
        QTest::newRow("more after the end") << QByteArray("S\ta\nK\nS\tb\n") << State::Broken;
        // An "E" line ends the stream just as "K" does, so anything after it is extra.
        QTest::newRow("more after a refusal") << QByteArray("E\tneden\nK\n") << State::Broken;
        // A line with no newline is refused once it passes MaxStreamLine, instead of being
        // buffered without end.
        QTest::newRow("endless line") << QByteArray(spreadsheet::MaxStreamLine + 10, 'x') << State::Broken;
    }
    void cellStreamBroken() {
        QFETCH(QByteArray, bytes);
        QFETCH(State, state);
        CellStreamParser parser;
        QCOMPARE(parser.feed(bytes), state);
    }

    // A cell past the workbook's bound breaks the stream, whatever the
    // helper sends: the program never holds more.
    void cellStreamCellBound() {
        CellStreamParser parser;
        QByteArray line = "S\ta\n";
        // Every line names row 0, column 0, so repeated positions still count toward
        // MaxWorkbookCells. Exactly the bound is accepted and stays Reading, since no "K" has
        // come.
        for (qint64 i = 0; i < spreadsheet::MaxWorkbookCells; ++i)
            line += "C\t0\t0\tx\n";
        QCOMPARE(parser.feed(line), State::Reading);
        QCOMPARE(parser.feed("C\t0\t0\tx\n"), State::Broken);
    }

    // Whatever the helper does, the call returns with a Turkish reason
    // naming the file; a helper that is stuck is stopped.
    void helperOutcomes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The single reason shown for every failure except a refusal. %1 becomes the file path.
        const QString broken = QStringLiteral("Dosya okunamadı: %1 (bozuk ya da çok büyük)");
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << broken;
        QTest::newRow("abort") << QByteArray("printf 'S\\ta\\n'; kill -ABRT $$") << broken;
        QTest::newRow("cut short") << QByteArray("printf 'S\\ta\\nC\\t0\\t0\\tx\\n'") << broken;
        QTest::newRow("complete, failing exit") << QByteArray("printf 'S\\ta\\nK\\n'; exit 1") << broken;
        QTest::newRow("not the format") << QByteArray("echo merhaba") << broken;
        QTest::newRow("stuck") << QByteArray("printf 'S\\ta\\n'; exec sleep 30") << broken;
        // The helper gets the workbook path as its first argument, and its "E" text reaches the
        // caller unchanged.
        QTest::newRow("refusal") << QByteArray("printf 'E\\tDosya şifreli: %s\\n' \"$1\"; exit 1")
                                 << QStringLiteral("Dosya şifreli: %1");
        // The limits the helper runs under: address space in KB, CPU seconds
        // and core size.
#ifdef __SANITIZE_ADDRESS__
        const QString memory = QStringLiteral("unlimited");
#else
        // ulimit -v reports kilobytes, hence the division. Under AddressSanitizer the expected
        // value is "unlimited".
        const QString memory = QString::number(spreadsheet::HelperMemoryBytes / 1024);
#endif
        // The script reports its own limits as the refusal reason, so the test compares them as
        // text. Core size must be 0.
        QTest::newRow("limits") << QByteArray("printf 'E\\t%s %s %s\\n' \"$(ulimit -v)\" \"$(ulimit -t)\" "
                                              "\"$(ulimit -c)\"; exit 1")
                                << memory + QStringLiteral(" %1 0").arg(spreadsheet::HelperCpuSeconds);
    }
    void helperOutcomes() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The workbook does not exist, and none of the scripts opens it. The stuck row sleeps 30
        // s, so the call has to return through the 2000 passed here.
        spreadsheet::setWorkbookHelperProgram(script(QStringLiteral("helper.sh"), body));
        const QString file = path(QStringLiteral("liste 1.xlsx"));
        Workbook book;
        QVERIFY(!spreadsheet::readWorkbookApart(file, &book, 2000));
        QCOMPARE(book.error(), error.contains(QLatin1String("%1")) ? error.arg(file) : error);
        // Sheets already announced before a crash or cut are not kept.
        QCOMPARE(book.sheetCount(), 0);
    }

    void helperMissing() {
        // No such program exists. The error has to name the helper program.
        spreadsheet::setWorkbookHelperProgram(path(QStringLiteral("yok")));
        Workbook book;
        QVERIFY(!spreadsheet::readWorkbookApart(path(QStringLiteral("a.xlsx")), &book));
        QVERIFY2(book.error().contains(QLatin1String("kalevra-workbook")), qPrintable(book.error()));
    }

    // The helper reads a workbook as the program would read it itself.
    void helperReadsAsInProcess() {
        testbook::Xlsx xlsx;
        const int s = xlsx.addSheet(QStringLiteral("Öğrenciler"));
        xlsx.rows(s, 1, {{"ADI", "SOYADI", "NO"}, {"Zeynep", "Çelik", "101"}});
        xlsx.set(s, "C5", 12.5);
        xlsx.set(xlsx.addSheet(QStringLiteral("İkinci")), "B2", QStringLiteral("iki\nsatır"));
        testbook::Xls xls;
        const int x = xls.addSheet(QStringLiteral("Liste"));
        xls.set(x, 0, 0, QStringLiteral("Ad"));
        xls.setFormula(x, 1, 0, 1009.0);
        for (const QString& name : {QStringLiteral("kitap.xlsx"), QStringLiteral("kitap.xls")}) {
            // A name ending in "x" selects the xlsx writer. Both files carry the same kind of
            // content for comparison.
            QVERIFY(name.endsWith(QLatin1String("x")) ? xlsx.write(path(name)) : xls.write(path(name)));
            Workbook here;
            QVERIFY2(here.open(path(name)), qPrintable(here.error()));
            Workbook apart;
            QVERIFY2(spreadsheet::readWorkbookApart(path(name), &apart), qPrintable(apart.error()));
            // The file name is set to the path that was read.
            QCOMPARE(apart.fileName(), path(name));
            QCOMPARE(contents(apart), contents(here));
        }
        // The reader's own reason comes through.
        Workbook none;
        QVERIFY(!spreadsheet::readWorkbookApart(path(QStringLiteral("yok.xlsx")), &none));
        // The reader's own reason for a missing file passes through instead of the generic
        // broken-file reason.
        QCOMPARE(none.error(), QStringLiteral("Excel dosyası bulunamadı: %1").arg(path(QStringLiteral("yok.xlsx"))));
    }

    // Workbooks that crashed the program or overflowed its stack: the helper
    // refuses each with a reason naming it, or dies in its place.
    void hostileWorkbooks_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("format count overrun") << "format-count-overrun.xls";
        QTest::newRow("byte-damaged list") << "students_1500_rows-0052.xls";
        QTest::newRow("70,000 levels") << "t-nest-70000.xlsx";
    }
    void hostileWorkbooks() {
        QFETCH(QString, name);
        Workbook book;
        QVERIFY(!spreadsheet::readWorkbookApart(fixture(name), &book));
        // The error has to name the fixture path.
        QVERIFY2(book.error().contains(fixture(name)), qPrintable(book.error()));
        QCOMPARE(book.sheetCount(), 0);
    }

    // The two our own code can judge are refused in the program's own
    // reading too: the format's length by the cell scan, the nesting by the
    // XML reading.
    void hostileWorkbooksInProcess() {
        QFile xls(fixture(QStringLiteral("format-count-overrun.xls")));
        QVERIFY(xls.open(QIODevice::ReadOnly));
        QList<spreadsheet::XlsSheetCells> sheets;
        // The xls cell scan alone reports the format-count fixture as Damaged.
        QCOMPARE(spreadsheet::scanXlsCells(xls.readAll(), &sheets), spreadsheet::XlsScan::Damaged);
        Workbook nested;
        QVERIFY(!nested.open(fixture(QStringLiteral("t-nest-70000.xlsx"))));
        // The xlsx reader refuses the deep nesting with its broken-file wording.
        QVERIFY2(nested.error().contains(QLatin1String("bozuk")), qPrintable(nested.error()));
    }

    // A cell's text nested up to 256 elements deep is read; deeper, the
    // sheet is refused as broken.
    void nestingDepth_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("read");
        QTest::newRow("256") << 256 << true;
        QTest::newRow("257") << 257 << false;
        QTest::newRow("5000") << 5000 << false;
    }
    void nestingDepth() {
        QFETCH(int, depth);
        QFETCH(bool, read);
        // worksheet, sheetData, row, c, is, t: six levels before the runs.
        const int runs = depth - 6;
        const QByteArray xml = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                               QByteArray("<r>").repeated(runs) + "derin" + QByteArray("</r>").repeated(runs) +
                               "</t></is></c></row></sheetData></worksheet>";
        const QString file = path(QStringLiteral("derin.xlsx"));
        // A minimal archive holding only the workbook list and one sheet part.
        QVERIFY(testbook::writeZip(
            file,
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/worksheets/sheet1.xml", xml}}));
        Workbook book;
        QCOMPARE(book.open(file), read);
        if (read)
            QCOMPARE(book.sheet(0)->cellText(0, 0), QStringLiteral("derin"));
        else
            QVERIFY2(book.error().contains(QLatin1String("xl/worksheets/sheet1.xml")), qPrintable(book.error()));
    }

    // More sheets than any reader takes are refused before a sheet is read,
    // in both formats.
    void tooManySheets() {
        QByteArray sheets;
        // All MaxWorkbookSheets + 1 entries point at the same single sheet part, so the count has
        // to be refused before any sheet is read.
        for (int i = 1; i <= spreadsheet::MaxWorkbookSheets + 1; ++i)
            sheets += "<sheet name=\"s" + QByteArray::number(i) + "\" sheetId=\"1\" r:id=\"rId1\"/>";
        const QString xlsxFile = path(QStringLiteral("sayfalar.xlsx"));
        QVERIFY(testbook::writeZip(
            xlsxFile, {{"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets>" + sheets + "</sheets></workbook>"},
                       {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"}}));
        testbook::Xls xls;
        // i runs from 0 to MaxWorkbookSheets inclusive, one sheet more than the bound.
        for (int i = 0; i <= spreadsheet::MaxWorkbookSheets; ++i)
            xls.addSheet(QStringLiteral("s%1").arg(i));
        const QString xlsFile = path(QStringLiteral("sayfalar.xls"));
        QVERIFY(xls.write(xlsFile));
        for (const QString& file : {xlsxFile, xlsFile}) {
            Workbook book;
            QVERIFY(!book.open(file));
            QVERIFY2(book.error().contains(QStringLiteral("fazla büyük")), qPrintable(book.error()));
        }
    }
};

// Creates only a QCoreApplication, since no test here opens a window.
QTEST_GUILESS_MAIN(TestWorkbookHelper)
#include "tst_workbookhelper.moc"
