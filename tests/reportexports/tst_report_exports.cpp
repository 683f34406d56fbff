// Tests of the spreadsheet, RTF, e-mail and dot-matrix exports on a small
// prepared report of two pages: page header, column heads, rows, a total
// and page footers.

#include "platform/report/export_formats.h"
#include "platform/report/export_sheet.h"
#include "platform/report/report_export.h"
#include "platform/report/report_preview.h"
#include "platform/spreadsheet/workbook.h"

#include <QAction>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

using namespace report;

namespace {

// Passed to setDocumentInfo in initTestCase; the ODT, ODS, XLSX and Excel XML checks expect it
// back as creator, generator or author.
const QString program = QStringLiteral("Kalevra İlköğretim");

// Builds a prepared text item at geometry g in report units, optionally bold; every other item in
// these tests is built from it.
PreparedItem text(const QRectF& g, const QString& t, bool bold = false) {
    PreparedItem item;
    item.object.type = ObjectType::Text;
    item.object.geometry = g;
    item.object.text = t;
    item.object.font.setBold(bold);
    return item;
}

// A right-aligned text at left 300 and width 60, so its right edge is at 360 whatever its length;
// the dot-matrix grid relies on this to end numbers in the same column.
PreparedItem number(double top, const QString& t) {
    PreparedItem item = text({300, top, 60, 18}, t);
    item.object.alignment = Qt::AlignRight | Qt::AlignTop;
    return item;
}

// An A4 page whose heading is at top 38 and column heads at 62 (lefts 38, 80, 300), with a rule
// line at 80 and the footer "Sayfa N" at 1040; callers append the data rows.
PreparedPage page(int no) {
    PreparedPage p;
    p.size = QSizeF(210, 297) * unitsPerMm;
    p.items << text({38, 38, 400, 20}, "SINIF LİSTESİ", true) << text({38, 62, 40, 18}, "No", true)
            << text({80, 62, 200, 18}, "Adı Soyadı", true) << text({300, 62, 60, 18}, "Puan", true);
    PreparedItem frame;
    frame.object.type = ObjectType::Line;
    frame.object.geometry = QRectF(38, 80, 322, 0);
    p.items << frame;
    p.items << text({38, 1040, 100, 18}, QStringLiteral("Sayfa %1").arg(no));
    return p;
}

// Rows of the sheet (1-based) as the test expects them.
PreparedReport twoPages() {
    // Page one gives rows 1–6: heading, heads, two data rows, a blank row and the footer. Page two
    // gives rows 7–13: heading, heads, the row at top 80, a blank, Toplam at top 130, a blank and
    // the footer. "0012" stays text and "90,25" reads as 90.25.
    PreparedReport r;
    PreparedPage first = page(1);
    first.items << text({38, 80, 40, 18}, "1") << text({80, 80, 200, 18}, "Ayşe Işık") << number(80, "85.50")
                << text({38, 98, 40, 18}, "2") << text({80, 98, 200, 18}, "Çağrı <Öz> & Türk") << number(98, "70");
    PreparedPage second = page(2);
    second.items << text({38, 80, 40, 18}, "0012") << text({80, 80, 200, 18}, "İlker Ünal") << number(80, "90,25")
                 << text({80, 130, 200, 18}, "Toplam", true) << number(130, "245.75");
    r.pages << first << second;
    return r;
}

// The cells every sheet export must hold: reference, text, number or not.
struct Expected {
    // Spreadsheet reference such as "C3", 1-based.
    const char* ref;
    // UTF-8 text; for number cells it is compared by value, not by spelling.
    const char* text;
    bool isNumber;
};
// "85.50" in the report is listed as "85.5": compareCells reads number cells as doubles, so either
// spelling matches.
const Expected expectedCells[] = {
    {"A1", "SINIF LİSTESİ", false},
    {"A2", "No", false},
    {"B2", "Adı Soyadı", false},
    {"C2", "Puan", false},
    {"A3", "1", true},
    {"B3", "Ayşe Işık", false},
    {"C3", "85.5", true},
    {"A4", "2", true},
    {"B4", "Çağrı <Öz> & Türk", false},
    {"C4", "70", true},
    {"A6", "Sayfa 1", false},
    {"A7", "SINIF LİSTESİ", false},
    {"A8", "No", false},
    {"B8", "Adı Soyadı", false},
    {"C8", "Puan", false},
    {"A9", "0012", false},
    {"B9", "İlker Ünal", false},
    {"C9", "90.25", true},
    {"B11", "Toplam", false},
    {"C11", "245.75", true},
    {"A13", "Sayfa 2", false},
};
// Six rows from page one and seven from page two.
const int expectedRowCount = 13;

// One cell as read back from an export; value is the raw text, so numbers keep whatever spelling
// the format used.
struct Cell {
    QString value;
    bool isNumber = false;
};
using Cells = QMap<QString, Cell>;

// Turns a 1-based column and row into a reference, for example ref(3, 4) gives "C4". It only
// covers columns A to Z, which is enough for these reports.
QString ref(int column, int row) { return QString(QChar(u'A' + column - 1)) + QString::number(row); }

// Every expected cell must be present with the same kind. Numbers compare by value, so "85.50" and
// "85.5" agree, and the final size check rejects any extra cell.
void compareCells(const Cells& cells) {
    for (const Expected& e : expectedCells) {
        QVERIFY2(cells.contains(e.ref), e.ref);
        const Cell c = cells.value(e.ref);
        QCOMPARE(c.isNumber, e.isNumber);
        if (e.isNumber)
            QCOMPARE(c.value.toDouble(), QString(e.text).toDouble());
        else
            QCOMPARE(c.value, QString::fromUtf8(e.text));
    }
    QCOMPARE(cells.size(), int(std::size(expectedCells)));
}

// Reads every entry of a zip archive with libzip into a name-to-bytes map; order, if given,
// receives the names in archive order so callers can check which entry comes first. A file that
// cannot be opened yields an empty map.
QMap<QString, QByteArray> unzip(const QString& path, QStringList* order = nullptr) {
    QMap<QString, QByteArray> parts;
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The buffer is sized from the entry's uncompressed size reported by zip_stat_index.
        QByteArray data(qsizetype(st.size), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        parts.insert(QString::fromUtf8(st.name), data);
        if (order)
            *order << QString::fromUtf8(st.name);
    }
    zip_close(z);
    return parts;
}

// The text of the first element named `name` in `xml`.
QString elementText(const QByteArray& xml, const QString& name) {
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.qualifiedName() == name)
            return r.readElementText();
    }
    return {};
}

// Each <c> element sets the current reference, and the <v> or <t> met after it supplies the value.
// Inline strings nest their text in <t>, so both element names lead to the same cell. Each <brk>
// adds its row id to breaks.
Cells xlsxCells(const QByteArray& sheet, QList<int>* breaks) {
    Cells cells;
    QXmlStreamReader r(sheet);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"c") {
            current = r.attributes().value("r").toString();
            // A cell without a "t" attribute is a number; strings carry one.
            cells[current].isNumber = r.attributes().value("t").isEmpty();
        } else if (r.name() == u"v" || r.name() == u"t") {
            cells[current].value = r.readElementText();
        } else if (r.name() == u"brk") {
            *breaks << r.attributes().value("id").toInt();
        }
    }
    // A parse error is only logged; compareCells then fails on the cells that were never read.
    if (r.hasError())
        qWarning() << r.errorString();
    return cells;
}

QString decodeRtf(const QString& rtf) {
    static const QRegularExpression unicode(QStringLiteral("\\\\u(-?\\d+)\\?"));
    QString out;
    qsizetype at = 0;
    for (auto it = unicode.globalMatch(rtf); it.hasNext();) {
        const auto m = it.next();
        out += rtf.mid(at, m.capturedStart() - at) + QChar(ushort(m.captured(1).toInt()));
        at = m.capturedEnd();
    }
    return out + rtf.mid(at);
}

// A line of the dot-matrix grid: texts at their columns.
QString gridLine(const QList<QPair<int, QString>>& texts) {
    QString line;
    for (const auto& t : texts)
        line = line.leftJustified(t.first, QLatin1Char(' ')) + t.second;
    return line;
}

} // namespace

class TstReportExports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void numbersReadFromTexts_data();
    void numbersReadFromTexts();
    void percentagesAndScoresAreNumbers();
    void sheetKeepsRowsColumnsAndBlankLines();
    void sheetKeepsEmptyTextRowsAndCrowdedCells();
    void everyFormatIsRegistered();
    void xlsxPackage();
    void xlsxReadsBackAsWorkbook();
    void xlsxNumbersKeepTheirDisplayFormat();
    void odtCarriesCreatorAndPictures();
    void repeatedPictureStoredOnce();
    void excelXmlWorkbook();
    void excelXmlHasNoRowLimit();
    void odsPackage();
    void rtfDocument();
    void mailMessageCarriesPdf();
    void mailSubjectFoldsLongTitles();
    void dotMatrixTextGrid();
    void dotMatrixPrintsEveryPage();
    void unwritablePathGivesMessage_data();
    void unwritablePathGivesMessage();

private:
    // Holds every file the slots write; initTestCase checks that it was created.
    QTemporaryDir m_dir;
};

// 95.00 stays 95.00 in Excel: every number cell names the format its printed
// text shows, bold or not; whole numbers keep the general format.
void TstReportExports::xlsxNumbersKeepTheirDisplayFormat() {
    // On page(1) the three data rows are sheet rows 3–5. Left 80 falls in column B, 300 in C and
    // 380 in D.
    PreparedReport r;
    PreparedPage p = page(1);
    p.items << text({80, 80, 200, 18}, "Ayşe Işık") << number(80, "95.00") << text({380, 80, 60, 18}, "700.000")
            << text({80, 98, 200, 18}, "Can Öz") << number(98, "-3.5") << text({380, 98, 60, 18}, "71,25", true)
            << text({80, 116, 200, 18}, "Ece Su") << number(116, "70");
    r.pages << p;
    const QString path = m_dir.filePath("bicim.xlsx");
    QString error;
    QVERIFY2(exportReport(r, "xlsx", path, &error), qPrintable(error));
    const auto parts = unzip(path);
    const QString styles = QString::fromUtf8(parts["xl/styles.xml"]);
    // Only custom formats are listed here; built-in id 0 is General and has no numFmt entry.
    QMap<int, QString> formats; // numFmtId -> code
    for (const auto& m :
         QRegularExpression("<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"/>").globalMatch(styles))
        formats[m.captured(1).toInt()] = m.captured(2);
    QList<QPair<int, bool>> xfs; // per style: numFmtId, bold
    // Only the cellXfs section is scanned, so the font and cellStyleXfs entries cannot be mistaken
    // for cell styles. A fontId of 1 is taken to mean the bold font.
    const QString cellXfs = styles.section("<cellXfs", 1).section("</cellXfs>", 0, 0);
    for (const auto& m : QRegularExpression("<xf numFmtId=\"(\\d+)\" fontId=\"(\\d)\"").globalMatch(cellXfs))
        xfs << qMakePair(m.captured(1).toInt(), m.captured(2) == "1");
    const QString sheet = QString::fromUtf8(parts["xl/worksheets/sheet1.xml"]);
    // Finds the cell's s attribute, where none means style 0. It looks the style up in xfs and
    // names the format, adding " bold". A cell not written in this exact form reports "missing".
    auto formatOf = [&](const QString& ref) {
        const auto m = QRegularExpression("<c r=\"" + ref + "\"(?: s=\"(\\d+)\")?>").match(sheet);
        if (!m.hasMatch())
            return QString("missing");
        const int style = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        const auto xf = xfs.value(style);
        return (xf.first == 0 ? QString("General") : formats.value(xf.first)) + (xf.second ? " bold" : "");
    };
    // The decimal count in each cell's format follows the printed text: 95.00 gives 0.00, 700.000
    // gives 0.000 and -3.5 gives 0.0. The bold 71,25 gives 0.00 bold, because a comma decimal
    // counts the same. Whole-number 70 stays General.
    QCOMPARE(formatOf("C3"), QString("0.00"));
    QCOMPARE(formatOf("D3"), QString("0.000"));
    QCOMPARE(formatOf("C4"), QString("0.0"));
    QCOMPARE(formatOf("D4"), QString("0.00 bold"));
    QCOMPARE(formatOf("C5"), QString("General"));
}

// The ODT names the program as its creator and carries the report's
// pictures, such as the school logo.
void TstReportExports::odtCarriesCreatorAndPictures() {
    PreparedReport r = twoPages();
    PreparedItem logo;
    logo.object.type = ObjectType::Picture;
    logo.object.name = "Picture1";
    logo.object.geometry = QRectF(400, 10, 60, 40);
    logo.picture = QImage(30, 20, QImage::Format_RGB32);
    logo.picture.fill(Qt::red);
    // Prepending the logo puts it before the page heading in item order.
    r.pages[0].items.prepend(logo);
    const QString path = m_dir.filePath("belge.odt");
    QString error;
    QVERIFY2(exportReport(r, "odt", path, &error), qPrintable(error));
    QStringList order;
    const auto parts = unzip(path, &order);
    // An ODF package must store mimetype as its first entry so readers can identify it from the
    // start of the file.
    QCOMPARE(order.value(0), QString("mimetype"));
    QCOMPARE(parts["mimetype"], QByteArray("application/vnd.oasis.opendocument.text"));
    const QString meta = QString::fromUtf8(parts["meta.xml"]);
    QVERIFY2(meta.contains("<dc:creator>" + program + "</dc:creator>"), qPrintable(meta));
    QVERIFY(meta.contains("<meta:generator>" + program + "</meta:generator>"));
    QVERIFY(QString::fromUtf8(parts["META-INF/manifest.xml"]).contains("manifest:full-path=\"meta.xml\""));
    // Exactly one file under Pictures/ must exist; it must decode back to the red image, and
    // content.xml must refer to it by name.
    const QStringList pictures = order.filter(QRegularExpression("^Pictures/"));
    QCOMPARE(pictures.size(), 1);
    const QImage picture = QImage::fromData(parts[pictures.first()]);
    QCOMPARE(picture.pixelColor(5, 5), QColor(Qt::red));
    const QString content = QString::fromUtf8(parts["content.xml"]);
    QVERIFY(content.contains(pictures.first()));
    QVERIFY(content.contains("SINIF LİSTESİ"));
}

// A logo on every page (a report card's) is stored once; another picture
// keeps its own copy.
void TstReportExports::repeatedPictureStoredOnce() {
    PreparedReport r;
    // The logo gets a pixel pattern that varies across the image, so it cannot be confused with
    // the flat blue photo.
    QImage logoImage(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < logoImage.height(); ++y)
        for (int x = 0; x < logoImage.width(); ++x)
            logoImage.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    // All five pages carry the same logo image. Page 3 also gets a photo, copied from the logo
    // item and then given its own geometry and image.
    for (int i = 1; i <= 5; ++i) {
        PreparedPage p = page(i);
        PreparedItem logo;
        logo.object.type = ObjectType::Picture;
        logo.object.geometry = QRectF(400, 10, 60, 40);
        logo.picture = logoImage;
        p.items << logo;
        if (i == 3) {
            PreparedItem photo = logo;
            photo.object.geometry = QRectF(400, 60, 30, 40);
            photo.picture = QImage(30, 40, QImage::Format_RGB32);
            photo.picture.fill(Qt::blue);
            p.items << photo;
        }
        r.pages << p;
    }
    QString error;
    const QString odt = m_dir.filePath("karne.odt");
    QVERIFY2(exportReport(r, "odt", odt, &error), qPrintable(error));
    QStringList order;
    const auto parts = unzip(odt, &order);
    const QStringList pictures = order.filter(QRegularExpression("^Pictures/"));
    // The five identical logos share one stored file and the photo has its own, making two.
    QCOMPARE(pictures.size(), 2);
    const QString content = QString::fromUtf8(parts["content.xml"]);
    const QString manifest = QString::fromUtf8(parts["META-INF/manifest.xml"]);
    int places = 0;
    for (const QString& name : pictures) {
        // Counts quoted references to each stored file. Five logo uses plus one photo use gives
        // the six checked below.
        const int uses = int(content.count("\"" + name + "\""));
        QVERIFY2(uses > 0, qPrintable(name));
        places += uses;
        QVERIFY(manifest.contains("\"" + name + "\""));
        QVERIFY(!QImage::fromData(parts[name]).isNull());
    }
    QCOMPARE(places, 6);
    // The manifest lists each stored picture once, while content.xml refers to the pictures at all
    // six places.
    QCOMPARE(int(manifest.count("Pictures/")), 2);
    QCOMPARE(int(content.count("Pictures/")), 6);

    const QString html = m_dir.filePath("karne.html");
    // The same report goes through the HTML export, which must deduplicate its embedded images the
    // same way.
    QVERIFY2(exportReport(r, "html", html, &error), qPrintable(error));
    QFile f(html);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logoImage.save(&buffer, "PNG");
    // The logo is encoded here with Qt's PNG writer, and its base64 form must appear exactly once
    // in the page.
    QCOMPARE(int(page.count(QString::fromLatin1(png.toBase64()))), 1);
    // Logo, photo and the rule line under the headings: three pictures, eleven places.
    QCOMPARE(int(page.count("data:image/png;base64,")), 3);
    // Eleven places are five logos, one photo and five rule lines, one line per page.
    QCOMPARE(int(page.count("<use href=\"#p")), 11);
}

void TstReportExports::initTestCase() {
    // Document info is set once before every slot, so all exports carry the program name and the
    // title "Sınıf Listesi".
    setDocumentInfo({program, "Kalevra İlköğretim PDF", program, "Sınıf Listesi"});
    QVERIFY(m_dir.isValid());
}

// The columns are: the text, whether readNumber accepts it, whether readPercent accepts it, and
// the value either one reads. Point and comma decimals and a sign are accepted. "0012", seventeen
// digits, thousand separators and letters are rejected. A % sign on either side makes a percent
// but not a number, and "%" alone or "%A" is neither.
void TstReportExports::numbersReadFromTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<bool>("isPercent");
    QTest::addColumn<double>("value");
    QTest::newRow("integer") << "85" << true << false << 85.0;
    QTest::newRow("point") << "71.83" << true << false << 71.83;
    QTest::newRow("comma") << "71,83" << true << false << 71.83;
    QTest::newRow("negative") << "-3.25" << true << false << -3.25;
    QTest::newRow("zero") << "0" << true << false << 0.0;
    QTest::newRow("zero fraction") << "0.5" << true << false << 0.5;
    QTest::newRow("leading zero code") << "0012" << false << false << 0.0;
    QTest::newRow("long digits") << "12345678901234567" << false << false << 0.0;
    QTest::newRow("thousands") << "1.234,5" << false << false << 0.0;
    QTest::newRow("word") << "5A" << false << false << 0.0;
    QTest::newRow("empty") << "" << false << false << 0.0;
    QTest::newRow("percent in front") << "%71.83" << false << true << 71.83;
    QTest::newRow("percent behind") << "71,5%" << false << true << 71.5;
    QTest::newRow("negative percent") << "%-14.75" << false << true << -14.75;
    QTest::newRow("percent alone") << "%" << false << false << 0.0;
    QTest::newRow("percent of a word") << "%A" << false << false << 0.0;
}

void TstReportExports::numbersReadFromTexts() {
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(bool, isPercent);
    QFETCH(double, value);
    // read is shared by both calls; its value is checked only after a call that accepted the text.
    double read = 0;
    QCOMPARE(readNumber(text, &read), isNumber);
    if (isNumber)
        QCOMPARE(read, value);
    QCOMPARE(readPercent(text, &read), isPercent);
    if (isPercent)
        QCOMPARE(read, value);
}

// Scores and percentages reach a Turkish spreadsheet as numbers: in XLSX and
// ODS with their printed look, in CSV with the decimal comma.
void TstReportExports::percentagesAndScoresAreNumbers() {
    // Column D holds "%71.83" in row 3, a bold "%100" in row 4 and a bare "%" in row 5.
    PreparedReport r;
    PreparedPage p = page(1);
    p.items << text({80, 80, 200, 18}, "Ayşe Işık") << number(80, "87.50") << text({380, 80, 60, 18}, "%71.83")
            << text({80, 98, 200, 18}, "Can Öz") << number(98, "-3.5") << text({380, 98, 60, 18}, "%100", true)
            << text({80, 116, 200, 18}, "Yüzde") << text({380, 116, 60, 18}, "%");
    r.pages << p;
    QString error;

    const QString xlsx = m_dir.filePath("yuzde.xlsx");
    QVERIFY2(exportReport(r, "xlsx", xlsx, &error), qPrintable(error));
    auto parts = unzip(xlsx);
    QList<int> breaks;
    const Cells cells = xlsxCells(parts["xl/worksheets/sheet1.xml"], &breaks);
    // XLSX stores percentages as fractions: 71.83% becomes 0.7183 and 100% becomes 1. The bare "%"
    // stays text.
    QCOMPARE(cells["D3"].isNumber, true);
    QCOMPARE(cells["D3"].value.toDouble(), 0.7183);
    QCOMPARE(cells["D4"].value.toDouble(), 1.0);
    QCOMPARE(cells["D5"].isNumber, false);
    const QString styles = QString::fromUtf8(parts["xl/styles.xml"]);
    // The format codes put % in front, as the report prints it, with as many decimals as the text
    // shows.
    QVERIFY2(styles.contains("formatCode=\"%0.00\"") && styles.contains("formatCode=\"%0\""), qPrintable(styles));

    const QString ods = m_dir.filePath("yuzde.ods");
    QVERIFY2(exportReport(r, "ods", ods, &error), qPrintable(error));
    const QString content = QString::fromUtf8(unzip(ods)["content.xml"]);
    // The two-decimal "%71.83" gets style p2 and the bold "%100" gets pb0, each with its fraction
    // as office:value.
    QVERIFY2(content.contains("table:style-name=\"p2\" office:value-type=\"percentage\" office:value=\"0.7183\""),
             qPrintable(content));
    QVERIFY(content.contains("table:style-name=\"pb0\" office:value-type=\"percentage\" office:value=\"1\""));
    QVERIFY(content.contains("<number:percentage-style style:name=\"N2\">"));
    // The plain score "87.50" is stored as the float 87.5.
    QVERIFY(content.contains("office:value-type=\"float\" office:value=\"87.5\""));
    // The whole content must parse, since the checks above only search the text.
    QXmlStreamReader wellFormed(content);
    while (!wellFormed.atEnd())
        wellFormed.readNext();
    QVERIFY2(!wellFormed.hasError(), qPrintable(wellFormed.errorString()));

    const QString csv = m_dir.filePath("yuzde.csv");
    QVERIFY2(exportReport(r, "csv", csv, &error), qPrintable(error));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The CSV begins with a UTF-8 byte order mark, which the three bytes skipped below account
    // for.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split('\n');
    // Fields are separated by semicolons and numbers use the decimal comma, keeping their printed
    // decimals. Percentages lose their sign and become plain numbers, and the bare "%" stays as
    // written.
    QVERIFY2(lines.contains("Ayşe Işık;87,50;71,83"), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Can Öz;-3,5;100"));
    QVERIFY(lines.contains("Yüzde;%"));
}

void TstReportExports::sheetKeepsRowsColumnsAndBlankLines() {
    // The same two pages go through sheetFromReport directly, without writing a file.
    const Sheet sheet = sheetFromReport(twoPages());
    QCOMPARE(sheet.columnCount(), 3);
    QCOMPARE(sheet.rows.size(), expectedRowCount);
    Cells cells;
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (const SheetCell& c : sheet.rows[r].cells)
            cells[ref(c.column + 1, r + 1)] = {c.isNumber ? QString::number(c.number) : c.text, c.isNumber};
    compareCells(cells);
    // These rows are the gaps left by vertical space in the report.
    for (int r : {5, 10, 12})
        QVERIFY2(sheet.rows[r - 1].cells.isEmpty(), qPrintable(QString::number(r)));
    for (int r = 0; r < sheet.rows.size(); ++r)
        QCOMPARE(sheet.rows[r].pageBreakAfter, r == 5);
    QVERIFY(sheet.rows[0].cells[0].bold);
    QVERIFY(!sheet.rows[2].cells[0].bold);
}

void TstReportExports::sheetKeepsEmptyTextRowsAndCrowdedCells() {
    PreparedReport r;
    PreparedPage p;
    p.size = QSizeF(400, 200);
    // "a", an empty text and then "b", "c" and "d" sit on three lines. The empty text must still
    // produce a row, and "c", only two units right of "b", must get its own column.
    p.items << text({10, 0, 50, 18}, "a") << text({10, 18, 50, 18}, "") << text({10, 36, 50, 18}, "b")
            << text({12, 36, 50, 18}, "c") << text({100, 36, 50, 18}, "d");
    r.pages << p;
    const Sheet sheet = sheetFromReport(r);
    QCOMPARE(sheet.rows.size(), 3);
    QVERIFY(sheet.rows[1].cells.isEmpty());
    // "c" starts where "b" does: it keeps its place beside it, before "d".
    const QList<SheetCell> cells = sheet.rows[2].cells;
    QCOMPARE(cells.size(), 3);
    QCOMPARE(cells[0].text, QString("b"));
    QCOMPARE(cells[1].text, QString("c"));
    QCOMPARE(cells[2].text, QString("d"));
    QVERIFY(cells[0].column < cells[1].column && cells[1].column < cells[2].column);
}

void TstReportExports::everyFormatIsRegistered() {
    // Each id must be found, be listed by all() and have a title; the unregistered "gif" must not
    // be found.
    for (const char* id : {"xlsx", "xml", "ods", "rtf", "eml", "dotmatrix"}) {
        const Exporter* e = Exporters::find(id);
        QVERIFY2(e, id);
        QVERIFY(Exporters::all().contains(e));
        QVERIFY(!e->title().isEmpty());
    }
    QVERIFY(!Exporters::find("gif"));
    const PreparedReport report = twoPages();
    PreviewDialog preview(report);
    // PreviewDialog must offer one action named "export_" plus the id for each format.
    for (const char* id : {"xlsx", "xml", "ods", "rtf", "eml", "dotmatrix"})
        QVERIFY2(preview.findChild<QAction*>(QStringLiteral("export_") + id), id);
}

void TstReportExports::xlsxPackage() {
    const QString path = m_dir.filePath("liste.xlsx");
    QString error;
    QVERIFY2(exportReport(twoPages(), "xlsx", path, &error), qPrintable(error));
    const auto parts = unzip(path);
    // These parts are needed for a spreadsheet reader to open the package.
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/worksheets/sheet1.xml", "docProps/core.xml"})
        QVERIFY2(parts.contains(name), name);
    // Every part must be well-formed XML, not only the ones inspected below.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        QXmlStreamReader r(it.value());
        while (!r.atEnd())
            r.readNext();
        QVERIFY2(!r.hasError(), qPrintable(it.key() + ": " + r.errorString()));
    }
    QList<int> breaks;
    compareCells(xlsxCells(parts["xl/worksheets/sheet1.xml"], &breaks));
    // The one row break follows row 6, the footer of page one.
    QCOMPARE(breaks, QList<int>{6});
    QCOMPARE(elementText(parts["docProps/core.xml"], "dc:creator"), program);
    QCOMPARE(elementText(parts["docProps/core.xml"], "dc:title"), QString("Sınıf Listesi"));
}

void TstReportExports::xlsxReadsBackAsWorkbook() {
    // The program's own spreadsheet reader (the one student lists come in
    // through) reads the workbook back.
    const QString path = m_dir.filePath("geri.xlsx");
    // error is optional here; the call works without it.
    QVERIFY(exportReport(twoPages(), "xlsx", path));
    spreadsheet::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QCOMPARE(book.sheetCount(), 1);
    const spreadsheet::Sheet* sheet = book.sheet(0);
    // The workbook reader indexes rows and columns from 0, so lastRow 12 is sheet row 13 and
    // cellText(2, 1) is B3.
    QCOMPARE(sheet->name(), QString("Rapor"));
    QCOMPARE(sheet->lastRow(), expectedRowCount - 1);
    QCOMPARE(sheet->cellText(2, 1), QString("Ayşe Işık"));
    // The number written from "85.50" reads back as "85.5".
    QCOMPARE(sheet->cellText(2, 2), QString("85.5"));
    QCOMPARE(sheet->cellText(8, 2), QString("90.25"));
    // "0012" survives as text with its leading zeros.
    QCOMPARE(sheet->cellText(8, 0), QString("0012"));
    QCOMPARE(sheet->cellText(3, 1), QString("Çağrı <Öz> & Türk"));
}

void TstReportExports::excelXmlWorkbook() {
    const QString path = m_dir.filePath("liste.xml");
    QString error;
    QVERIFY2(exportReport(twoPages(), "xml", path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // This processing instruction lets the file be recognised as an Excel spreadsheet.
    QVERIFY(xml.contains("<?mso-application progid=\"Excel.Sheet\"?>"));
    QCOMPARE(elementText(xml, "Author"), program);

    Cells cells;
    int worksheets = 0, row = 0, column = 0;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // The row number changes only on a Row carrying ss:Index, while each Cell's ss:Index sets
        // the column. A cell written without an index would land in column 0.
        if (r.name() == u"Worksheet")
            ++worksheets;
        else if (r.name() == u"Row" && r.attributes().hasAttribute("ss:Index"))
            row = r.attributes().value("ss:Index").toInt();
        else if (r.name() == u"Cell")
            column = r.attributes().value("ss:Index").toInt();
        else if (r.name() == u"Data") {
            const bool isNumber = r.attributes().value("ss:Type") == u"Number";
            cells[ref(column, row)] = {r.readElementText(), isNumber};
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QCOMPARE(worksheets, 1);
    // The last Row seen must be numbered 13.
    QCOMPARE(row, expectedRowCount);
    compareCells(cells);
}

void TstReportExports::excelXmlHasNoRowLimit() {
    // More rows than an old .xls sheet holds stay on one worksheet.
    PreparedReport r;
    PreparedPage p;
    // 66000 is more than 65536, the row limit of the older sheet format.
    const int rows = 66000;
    // The page is made tall enough to hold every row on one page.
    p.size = QSizeF(200, rows * 20 + 40);
    for (int i = 0; i < rows; ++i)
        p.items << text({10, 10.0 + i * 20, 50, 18}, QString::number(i + 1));
    r.pages << p;
    const QString path = m_dir.filePath("uzun.xml");
    QVERIFY(exportReport(r, "xml", path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QCOMPARE(xml.count("<Worksheet "), 1);
    // The last row keeps its own index and a numeric cell holding its number.
    QVERIFY(xml.contains(QStringLiteral("<Row ss:Index=\"%1\"><Cell ss:Index=\"1\"><Data ss:Type=\"Number\">%1</Data>")
                             .arg(rows)
                             .toUtf8()));
}

void TstReportExports::odsPackage() {
    const QString path = m_dir.filePath("liste.ods");
    QString error;
    QVERIFY2(exportReport(twoPages(), "ods", path, &error), qPrintable(error));
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The first entry is the uncompressed mimetype, readable at a fixed offset.
    QCOMPARE(raw.read(38).mid(30), QByteArray("mimetype"));
    QCOMPARE(raw.read(46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));

    QStringList order;
    const auto parts = unzip(path, &order);
    QCOMPARE(order.value(0), QString("mimetype"));
    QVERIFY(parts.contains("META-INF/manifest.xml"));
    QCOMPARE(elementText(parts["meta.xml"], "dc:creator"), program);
    QCOMPARE(elementText(parts["meta.xml"], "meta:generator"), program);

    Cells cells;
    int row = 0, column = 0;
    bool breakBefore = false;
    QList<int> breakRows;
    QXmlStreamReader r(parts["content.xml"]);
    while (!r.atEnd()) {
        r.readNext();
        // The last table-row-properties style seen decides; the content must define a row style
        // that breaks the page before its row.
        if (r.isStartElement() && r.qualifiedName() == u"style:table-row-properties")
            breakBefore = r.attributes().value("fo:break-before") == u"page";
        if (!r.isStartElement())
            continue;
        if (r.qualifiedName() == u"table:table-row") {
            ++row;
            column = 0;
            // Rows styled "rb" start a new page; only row 7, the first of page two, may carry it,
            // which matches the XLSX break after row 6.
            if (r.attributes().value("table:style-name") == u"rb")
                breakRows << row;
        } else if (r.qualifiedName() == u"table:table-cell") {
            // A repeated cell advances the column by its repeat count. Empty gaps are skipped this
            // way, and a single cell lands on its own 1-based column.
            const int repeat = std::max(1, r.attributes().value("table:number-columns-repeated").toInt());
            const QString type = r.attributes().value("office:value-type").toString();
            const QString value = r.attributes().value("office:value").toString();
            column += repeat;
            if (type == u"float") {
                cells[ref(column, row)] = {value, true};
            } else if (type == u"string") {
                // A string cell's text sits in its first child element.
                r.readNextStartElement();
                cells[ref(column, row)] = {r.readElementText(), false};
            }
        }
    }
    QVERIFY2(!r.hasError(), qPrintable(r.errorString()));
    QVERIFY(breakBefore);
    QCOMPARE(row, expectedRowCount);
    QCOMPARE(breakRows, QList<int>{7});
    compareCells(cells);
}

void TstReportExports::rtfDocument() {
    const QString path = m_dir.filePath("liste.rtf");
    QString error;
    QVERIFY2(exportReport(twoPages(), "rtf", path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("{\\rtf1"));
    QVERIFY(bytes.trimmed().endsWith('}'));
    for (const char c : bytes)
        QVERIFY(uchar(c) < 0x80);
    // Counting braces only checks that they are balanced in number, not that they nest correctly.
    QCOMPARE(bytes.count('{'), bytes.count('}'));
    // The file is read as Latin-1, which is exact for ASCII bytes, and then decoded.
    const QString text = decodeRtf(QString::fromLatin1(bytes));
    QVERIFY(text.contains("{\\*\\generator Kalevra İlköğretim;}"));
    QVERIFY(text.contains("{\\title Sınıf Listesi}"));
    QVERIFY(text.contains("{\\b SINIF LİSTESİ}\\par"));
    // Columns of a line are separated by \tab, and each line ends with \par.
    QVERIFY(text.contains(" 1\\tab Ayşe Işık\\tab 85.50\\par"));
    QVERIFY(text.contains(" 2\\tab Çağrı <Öz> & Türk\\tab 70\\par"));
    // A row with no text in the first column still begins with its empty column and a \tab.
    QVERIFY(text.contains(" \\tab {\\b Toplam}\\tab 245.75\\par"));
    // Only one \page sits between the two pages: page one's footer comes before it and page two's
    // content after it.
    QCOMPARE(text.count("\\page"), 1);
    QVERIFY(text.indexOf("Sayfa 1") < text.indexOf("\\page"));
    QVERIFY(text.indexOf("\\page") < text.indexOf("İlker"));
}

void TstReportExports::mailMessageCarriesPdf() {
    const QString path = m_dir.filePath("Sınıf listesi.eml");
    QString error;
    QVERIFY2(exportReport(twoPages(), "eml", path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray message = file.readAll();
    // The header ends at the first empty CRLF line.
    const qsizetype headEnd = message.indexOf("\r\n\r\n");
    QVERIFY(headEnd > 0);
    const QByteArray head = message.left(headEnd);
    QVERIFY(head.contains("MIME-Version: 1.0\r\n"));
    QVERIFY(head.contains("X-Unsent: 1\r\n"));
    QVERIFY(head.contains("Date: "));
    // The subject must be a UTF-8 base64 encoded word, since the title is not ASCII.
    const QRegularExpression subject("Subject: =\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=");
    const auto s = subject.match(QString::fromLatin1(head));
    QVERIFY(s.hasMatch());
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(s.captured(1).toLatin1())), QString("Sınıf Listesi"));
    const QRegularExpression boundaryHeader("boundary=\"([^\"]+)\"");
    const QString boundary = boundaryHeader.match(QString::fromLatin1(head)).captured(1);
    QVERIFY(!boundary.isEmpty());

    const QByteArray separator = "--" + boundary.toLatin1();
    QList<QByteArray> mimeParts;
    qsizetype at = message.indexOf(separator);
    while (at >= 0) {
        // Each part runs from the end of one separator line to the start of the next; the +2 skips
        // the CRLF after the separator.
        const qsizetype next = message.indexOf(separator, at + separator.size());
        if (next < 0)
            break;
        mimeParts << message.mid(at + separator.size() + 2, next - at - separator.size() - 2);
        at = next;
    }
    // The message must close with the final boundary marker.
    QVERIFY(message.trimmed().endsWith(separator + "--"));
    QCOMPARE(mimeParts.size(), 2);
    QVERIFY(mimeParts[0].startsWith("Content-Type: text/plain; charset=UTF-8"));
    const QByteArray pdfPart = mimeParts[1];
    QVERIFY(pdfPart.startsWith("Content-Type: application/pdf"));
    QVERIFY(pdfPart.contains("Content-Disposition: attachment"));
    // The attachment takes the .eml file's name with a .pdf extension, percent-encoded in UTF-8.
    QVERIFY(pdfPart.contains("filename*=UTF-8''" + QUrl::toPercentEncoding("Sınıf listesi.pdf")));
    const QByteArray body = pdfPart.mid(pdfPart.indexOf("\r\n\r\n") + 4);
    // No base64 line may exceed 76 characters, the MIME line limit.
    for (const QByteArray& line : body.split('\n'))
        QVERIFY(line.trimmed().size() <= 76);
    const QByteArray pdf = QByteArray::fromBase64(body);
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
}

void TstReportExports::mailSubjectFoldsLongTitles() {
    const QString title =
        QStringLiteral("8-A Şubesi Öğrencilerinin Türkçe ve Matematik Sınavı Sonuç Çizelgesi 🙂");
    // The PDF bytes are only a marker, because mailMessage is called directly and the test reads
    // just the header.
    const QByteArray message = mailMessage("%PDF-1.4", "çizelge.pdf", {program, {}, program, title});
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    QString subject;
    bool inSubject = false;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        // No header line may exceed 78 characters, so the long title must be folded.
        QVERIFY2(raw.size() <= 78, raw.constData());
        // Continuation lines of a folded header start with a space; any other line ends the
        // subject.
        if (raw.startsWith("Subject: "))
            inSubject = true;
        else if (!raw.startsWith(' '))
            inSubject = false;
        if (!inSubject)
            continue;
        const QByteArray word = line.mid(line.indexOf("=?"));
        QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        // Strips "=?UTF-8?B?" (10 characters) and "?=" (2). Each word is decoded by itself, so a
        // word may not split a UTF-8 character, including the four-byte emoji.
        subject += QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
    }
    QCOMPARE(subject, title);
    QVERIFY(head.contains("Content-Type: multipart/mixed"));
}

void TstReportExports::dotMatrixTextGrid() {
    const PreparedReport r = twoPages();
    // The page's lines are returned 0-based.
    const QStringList first = plainTextLines(r, 0);
    // 10 characters and 6 lines per inch: top 38 is line 2, left 38 column 4,
    // left 80 column 8, the numbers end at 360 (column 38).
    QCOMPARE(first.value(2), gridLine({{4, "SINIF LİSTESİ"}}));
    QCOMPARE(first.value(4), gridLine({{4, "No"}, {8, "Adı Soyadı"}, {31, "Puan"}}));
    // Right-aligned numbers end at column 38: "85.50" starts at 33 and "70" at 36.
    QCOMPARE(first.value(5), gridLine({{4, "1"}, {8, "Ayşe Işık"}, {33, "85.50"}}));
    QCOMPARE(first.value(6), gridLine({{4, "2"}, {8, "Çağrı <Öz> & Türk"}, {36, "70"}}));
    // A page always has 66 lines, so the footer falls on the last one.
    QCOMPARE(first.size(), 66);
    QCOMPARE(first.last(), gridLine({{4, "Sayfa 1"}}));
    // "İlker" would touch "0012": it moves one further.
    const QStringList second = plainTextLines(r, 1);
    // "0012" fills columns 4–7, so "İlker Ünal" moves from 8 to 9, leaving one space.
    QCOMPARE(second.value(5), gridLine({{4, "0012"}, {9, "İlker Ünal"}, {33, "90,25"}}));
    QCOMPARE(second.value(8), gridLine({{8, "Toplam"}, {32, "245.75"}}));
    // A page index past the last page gives an empty list.
    QVERIFY(plainTextLines(r, 2).isEmpty());

    // A text that would start inside an earlier one moves past it.
    PreparedReport crowded;
    PreparedPage p;
    p.size = QSizeF(400, 100);
    p.items << text({0, 0, 100, 16}, "Uzun bir başlık") << text({20, 0, 50, 16}, "Not");
    crowded.pages << p;
    // "Not" would start at column 2, inside the fifteen-character title, so it moves past the
    // title's end with one space between.
    QCOMPARE(plainTextLines(crowded, 0), QStringList{"Uzun bir başlık Not"});
}

void TstReportExports::dotMatrixPrintsEveryPage() {
    const QString path = m_dir.filePath("nokta.pdf");
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file lets the printed pages be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QString error;
    QVERIFY2(printPlainText(twoPages(), &printer, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    // The pattern matches each /Type /Page but not /Pages, so it counts page objects only.
    static const QRegularExpression pageObject("/Type\\s*/Page[^s]");
    QCOMPARE(QString::fromLatin1(pdf).count(pageObject), 2);

    // An empty report prints nothing and reports the message below.
    QVERIFY(!printPlainText(PreparedReport(), &printer, &error));
    QCOMPARE(error, QString("Raporda sayfa yok"));
}

void TstReportExports::unwritablePathGivesMessage_data() {
    QTest::addColumn<QString>("id");
    // This covers every format here that writes a file, excluding dotmatrix.
    for (const char* id : {"xlsx", "xml", "ods", "rtf", "eml"})
        QTest::newRow(id) << QString(id);
}

void TstReportExports::unwritablePathGivesMessage() {
    QFETCH(QString, id);
    QString error;
    // The folder "yok/klasör" does not exist, so writing must fail.
    QVERIFY(!exportReport(twoPages(), id, m_dir.filePath("yok/klasör/out." + id), &error));
    QVERIFY2(error.startsWith("Dosya yazılamadı: "), qPrintable(error));
    // The message must include the path with its Turkish letters intact.
    QVERIFY(error.contains("klasör"));
}

QTEST_MAIN(TstReportExports)
#include "tst_report_exports.moc"
