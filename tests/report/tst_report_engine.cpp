// Tests of the report engine on small templates of its own.

#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include "platform/report/report_export.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_preview.h"
#include "platform/report/text_fit.h"
#include "platform/widgets/messages.h"
#include "tests/common/images.h"
#include "tests/common/pdfwords.h"

#include <QBuffer>
#include <QPrinter>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Results of a class: name, class, score; grouped by class.
MemoryDataset* resultRows() {
    // Returns a heap dataset the caller owns; each test wraps it in std::unique_ptr and registers
    // it under a name. Puan and Yuzde hold the same numbers, and the fifth row's zero serves the
    // hide-zero, minimum and zero-width cases.
    auto* ds = new MemoryDataset({"Ad", "Sinif", "Puan", "Yuzde"});
    ds->appendRow({"Ali", "5A", 80.0, 80.0});
    ds->appendRow({"Ayşe", "5A", 95.5, 95.5});
    ds->appendRow({"Can", "5A", 40.0, 40.0});
    ds->appendRow({"Deniz", "5B", 70.0, 70.0});
    ds->appendRow({"Ece", "5B", 0.0, 0.0});
    return ds;
}

// Collects each prepared item with the given object name, page by page and in item order, so index
// i is the i-th printing of that object. The pointers point into r's pages, so the prepared report
// must outlive the returned list and must not be prepared again meanwhile.
QList<const PreparedItem*> itemsNamed(const PreparedReport& r, const QString& name) {
    QList<const PreparedItem*> out;
    for (const PreparedPage& p : r.pages)
        for (const PreparedItem& i : p.items)
            if (i.object.name == name)
                out << &i;
    return out;
}

// Page header, group per class with footer, master rows, summary.
ReportTemplate listTemplate() {
    ReportTemplate t;
    t.name = "Liste";
    Page& page = t.addPage();
    // The page header carries the page number so the multi-page tests can check that it repeats
    // with the right number on each page.
    Band& head = page.addBand(BandType::PageHeader, "PageHeader1", 30);
    head.addText("Title", {0, 0, 400, 20}, "GENEL DERECE LİSTESİ");
    head.addText("PageNo", {600, 0, 80, 20}, "Sayfa [Page#]");
    Band& group = page.addBand(BandType::GroupHeader, "GroupHeader1", 20);
    // The group condition is a field expression; the rows are given sorted by class, and the
    // expected lines show one group per class value.
    group.condition = "<Sonuc.\"Sinif\">";
    group.keepTogether = true;
    group.addText("GroupTitle", {0, 0, 300, 20}, "[<Sonuc.\"Sinif\">] SINIFI");
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = "Sonuc";
    // [Line] counts rows within the current group and [Line#] counts across the whole report, so
    // the first 5B row prints "1 4" in the sample.
    rows.addText("No", {0, 0, 40, 18}, "[Line]");
    rows.addText("RunNo", {40, 0, 40, 18}, "[Line#]");
    // Dataset and field are written here in another case than in the dataset ("sonuc", "ad"), so
    // preparing also checks that names are matched without regard to case.
    rows.addText("Ad", {80, 0, 200, 18}, "[<Sonuc.\"ad\">]");
    rows.addText("Puan", {280, 0, 80, 18}, "[<sonuc.\"Puan\">]").displayFormat = "0.00";
    Band& foot = page.addBand(BandType::GroupFooter, "GroupFooter1", 20);
    // SUM names the data band whose rows it adds, while AVG without a band must still give the
    // group's mean: 215.5 / 3 = 71.83 for 5A.
    foot.addText("GroupSum", {0, 0, 300, 20},
                 "Toplam [SUM(<Sonuc.\"Puan\">,MasterData1)] Ortalama [AVG(<Sonuc.\"Puan\">)]")
        .displayFormat = "0.00";
    foot.addText("GroupCount", {300, 0, 100, 20}, "Kişi [COUNT(MasterData1)]");
    Band& sum = page.addBand(BandType::ReportSummary, "ReportSummary1", 40);
    // MIN and MAX have no displayFormat, so their results print in plain number form, 0 and 95.5
    // in the sample, unlike the formatted lines around them.
    sum.addText("Katilim", {0, 0, 300, 18}, "Katılım [COUNT(MasterData1,2)] Öğrenci");
    sum.addText("Ortalama", {0, 18, 300, 18}, "Ortalamalar : [AVG(<Sonuc.\"Puan\">,MasterData1)]").displayFormat =
        "0.00";
    sum.addText("MinMax", {300, 0, 300, 18},
                "En Küçük Puan [MIN(<Sonuc.\"Puan\">,0,0)] En Büyük Puan [MAX(<Sonuc.\"Puan\">,0,0)]");
    return t;
}

// Runs the external pdftotext tool with -layout and returns its standard output; a run not
// finished within 30 seconds gives an empty string, which callers treat as failure. pdftotext must
// be on the path.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An expression context for evaluating a TextTemplate outside a report: fields are read from the
// registered datasets at their current rows, and plain names come from the names hash.
class MapContext : public ExpressionContext {
public:
    QHash<QString, QVariant> names;
    bool field(const QString& dataset, const QString& field, QVariant* value, QString* error) override {
        // A missing dataset or field is reported as a false result with the error out-parameter
        // set; no test in this file checks that message text.
        Dataset* d = Datasets::find(dataset);
        if (!d || !d->hasField(field)) {
            *error = "yok";
            return false;
        }
        *value = d->value(field);
        return true;
    }
    bool name(const QString& identifier, QVariant* value) override {
        // Lookups lower-case the identifier, so keys must be inserted in lower case, as
        // expressions() does with "ocevap" and "line#"; an unknown name returns false and leaves
        // value untouched.
        if (!names.contains(identifier.toLower()))
            return false;
        *value = names.value(identifier.toLower());
        return true;
    }
};

} // namespace

// Each private slot is one test; a slot with a _data twin runs once for each row the twin adds,
// reading the row's columns with QFETCH.
class TstReportEngine : public QObject {
    Q_OBJECT

private slots:
    void numberFormats_data();
    void numberFormats();
    void expressions_data();
    void expressions();
    void expressionErrors_data();
    void expressionErrors();
    void displayTexts_data();
    void displayTexts();

    void listWithGroupsAndSummary();
    void listPagesBreakAndRepeatHeader();
    void listToPdf();
    void groupStartsNewPage();
    void nestedGroupsCloseInnermostFirst();
    void twoColumnMasterBand();
    void scriptSetsBarWidthFromField();
    void scriptCountsIntoVariables();
    void reportHandlerChangesObjectsByName();
    void setMemoText();
    void textShrinksThenWrapsToFit_data();
    void textShrinksThenWrapsToFit();
    void chartCollectsRowsOfItsGroup();
    void columnFooterChartAndBandEvents();
    void pictureFromJpegBlob();
    void picturesDecodedOnceAtPrintSize();
    void handlerMovesPhotoDatasetBeforePictureReads();

    void saveAndLoadRoundTrip();
    void damagedDesignIsRefused_data();
    void damagedDesignIsRefused();
    void missingDataGivesClearError_data();
    void missingDataGivesClearError();

    void renderPlacesShapesAtDesignUnits();
    void rotatedTextRunsUpward();
    void pdfPrintsEachSizeItsOwn();
    void exportsWriteFiles_data();
    void exportsWriteFiles();
    void tiffHoldsEveryPage();
    void printerGetsEachPageInItsOrientation();
    void previewNavigatesFindsAndExports();
    void savedFileGetsItsExtension_data();
    void savedFileGetsItsExtension();
    void printAsksAndHonoursRangeAndCopies_data();
    void printAsksAndHonoursRangeAndCopies();
};

// ---------------------------------------------------------------- expressions

void TstReportEngine::numberFormats_data() {
    // The rows cover half rounding, thousands grouping, optional and integer digits and
    // printf-style patterns. 2.675 has no exact binary form, yet "2.68" asks for the shown decimal
    // digits to round half away from zero, for the negative value as well.
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << "0.00" << 12.5 << "12.50";
    QTest::newRow("half rounds away from zero") << "0.00" << 2.675 << "2.68";
    QTest::newRow("negative half") << "0.00" << -2.675 << "-2.68";
    QTest::newRow("three decimals") << "0.000" << 312.1234 << "312.123";
    QTest::newRow("thousands") << "#,##0.00" << 1234567.891 << "1,234,567.89";
    // A value that rounds to zero under the pattern must print without a minus sign: -0.001 with
    // "0.00" gives "0.00".
    QTest::newRow("no negative zero") << "0.00" << -0.001 << "0.00";
    QTest::newRow("optional decimals") << "0.##" << 3.1 << "3.1";
    QTest::newRow("integer") << "0" << 7.5 << "8";
    QTest::newRow("printf fixed") << "%2.2f" << 3.14159 << "3.14";
    QTest::newRow("printf thousands") << "%2.2n" << 12345.678 << "12,345.68";
    QTest::newRow("prefix and suffix") << "%0.0 puan" << 71.04 << "%71.0 puan";
}

// Checks formatNumber alone, with no report, dataset or locale setup involved.
void TstReportEngine::numberFormats() {
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(format, value), expected);
}

void TstReportEngine::expressions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Text outside brackets is copied as it stands and each bracket is replaced by its value, so
    // "[7 div 2]-[7 mod 2]" becomes 3, the literal "-", then 1.
    QTest::newRow("arithmetic precedence") << "[1+2*3]"
                                           << "7";
    QTest::newRow("division") << "[7/2]"
                              << "3.5";
    QTest::newRow("div and mod") << "[7 div 2]-[7 mod 2]"
                                 << "3-1";
    QTest::newRow("unary minus") << "[-(2+3)]"
                                 << "-5";
    QTest::newRow("string concat") << "['a'+'b']"
                                   << "ab";
    QTest::newRow("quote in string") << "['it''s']"
                                     << "it's";
    // The freshly built dataset sits on its first row, so field references read that row; dataset
    // and field names here match in any case.
    QTest::newRow("field, any case") << "[<sonuc.\"AD\">]"
                                     << "Ali";
    QTest::newRow("field without brackets") << "[Sonuc.\"Sinif\"]"
                                            << "5A";
    // The first row's Yuzde is 80, so 80 - 71 = 9, and the literal "%" before the bracket gives
    // "%9".
    QTest::newRow("field arithmetic") << "%[<Sonuc.\"Yuzde\"> - 71]"
                                      << "%9";
    QTest::newRow("field concat") << "[<Sonuc.\"Ad\"> + ' / ' + <Sonuc.\"Sinif\">]"
                                  << "Ali / 5A";
    // Upper-casing follows Turkish rules: the dotted lower-case i must become the dotted capital
    // İ.
    QTest::newRow("turkish upper case") << "[Uppercase('fen bilimleri')]"
                                        << "FEN BİLİMLERİ";
    QTest::newRow("copy") << "[Copy('ABCDE', 2, 3)]"
                          << "BCD";
    // Copy takes a 1-based start and a length: ('ABCDE', 2, 3) gives BCD, and a start past the end
    // yields empty text rather than an error.
    QTest::newRow("copy past the end") << "[Copy('ABC', 5, 1)]"
                                       << "";
    QTest::newRow("format float") << "[FormatFloat('0.00', 95.555)]"
                                  << "95.56";
    // The first row's Puan is 80, above 50, so IIF picks its second argument.
    QTest::newRow("comparison") << "[IIF(<Sonuc.\"Puan\"> > 50, 'geçti', 'kaldı')]"
                                << "geçti";
    QTest::newRow("and or not") << "[IIF((1 < 2) and not (3 <= 2) or (1 = 0), 'e', 'h')]"
                                << "e";
    QTest::newRow("text compare") << "[IIF('5A' <> '5B', 1, 0)]"
                                  << "1";
    QTest::newRow("length pos trim") << "[Length(Trim('  abc '))][Pos('c', 'abc')]"
                                     << "33";
    // Names without a dataset are resolved through the context, here the names set up in
    // expressions(); Line and Line# also come from there (2 and 9), not from a report run.
    QTest::newRow("variable") << "[OCevap]"
                              << "ABCD";
    QTest::newRow("line names") << "[Line]/[Line#]"
                                << "2/9";
    QTest::newRow("literal only") << "Ortalamalar :"
                                  << "Ortalamalar :";
    QTest::newRow("round and trunc") << "[Round(2.5)] [Trunc(-2.7)] [Abs(-3)]"
                                     << "3 -2 3";
    // A string holding a number is taken as a number in arithmetic, so '5' + 3 adds to 8, whereas
    // 'a'+'b' concatenates.
    QTest::newRow("number text in arithmetic") << "['5' + 3]"
                                               << "8";
}

void TstReportEngine::expressions() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The dataset is declared before its registration, so it is destroyed after the registration
    // ends at the close of each data row.
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    MapContext context;
    context.names.insert("ocevap", "ABCD");
    context.names.insert("line", 2);
    context.names.insert("line#", 9);
    TextTemplate t;
    QString error;
    QVERIFY2(t.parse(text, &error), qPrintable(error));
    QString out;
    QVERIFY2(t.evaluate(context, {}, false, &out, &error), qPrintable(error));
    QCOMPARE(out, expected);
}

void TstReportEngine::expressionErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QString>("message");
    // Rows with parses false must fail in parse and set the message there; rows with parses true
    // must parse and then fail in evaluate. Each message is matched as a substring of the error.
    QTest::newRow("unclosed bracket") << "Toplam [1+2" << false << "kapanmamış köşeli ayraç";
    QTest::newRow("unclosed string") << "[Copy('abc, 1, 1)" << false << "kapanmamış";
    QTest::newRow("dangling operator") << "[1+]" << false << "eksik ya da hatalı ifade";
    // The unknown function appears in lower case in the message though written "Foo", while the
    // unknown plain name keeps its written case.
    QTest::newRow("unknown function") << "[Foo(1)]" << true << "bilinmeyen işlev: foo";
    QTest::newRow("unknown name") << "[Kimse]" << true << "bilinmeyen ad: Kimse";
    QTest::newRow("division by zero") << "[1/0]" << true << "sıfıra bölme";
    QTest::newRow("text as number") << "['abc' * 2]" << true << "sayı bekleniyordu";
    QTest::newRow("wrong argument count") << "[Copy('a')]" << true << "yanlış sayıda";
}

void TstReportEngine::expressionErrors() {
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(QString, message);
    MapContext context;
    TextTemplate t;
    QString error;
    // parse must return exactly the row's value; when it succeeds, evaluation against an empty
    // context must fail, and in both paths the error text is where the message is looked for.
    QCOMPARE(t.parse(text, &error), parses);
    if (parses) {
        QString out;
        QVERIFY(!t.evaluate(context, {}, false, &out, &error));
    }
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TstReportEngine::displayTexts_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("hideZeros");
    QTest::addColumn<QString>("expected");
    // A null value and a blob both display as empty text, so binary bytes are never shown as
    // characters.
    QTest::newRow("null") << QVariant() << "" << false << "";
    QTest::newRow("integer") << QVariant(42) << "" << false << "42";
    QTest::newRow("whole double") << QVariant(310.0) << "" << false << "310";
    QTest::newRow("fraction") << QVariant(71.25) << "" << false << "71.25";
    // A format applies to numbers and to text that reads as a number ("12.5" gives "12.50"); other
    // text such as "5A" passes through unchanged.
    QTest::newRow("formatted") << QVariant(71.25) << "0.000" << false << "71.250";
    QTest::newRow("number stored as text") << QVariant("12.5") << "0.00" << false << "12.50";
    QTest::newRow("plain text kept") << QVariant("5A") << "0.00" << false << "5A";
    // hideZeros blanks a zero stored as a number or as the text "0"; without it the format applies
    // to zero as to any number, giving "0.00".
    QTest::newRow("zero hidden") << QVariant(0) << "0.00" << true << "";
    QTest::newRow("zero text hidden") << QVariant("0") << "" << true << "";
    QTest::newRow("zero shown") << QVariant(0) << "0.00" << false << "0.00";
    // Dates print as day.month.year with two-digit day and month; a boolean prints as True.
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << "" << false << "05.03.2024";
    QTest::newRow("yes") << QVariant(true) << "" << false << "True";
    QTest::newRow("blob") << QVariant(QByteArray("\xff\xd8")) << "" << false << "";
}

void TstReportEngine::displayTexts() {
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(bool, hideZeros);
    QFETCH(QString, expected);
    QCOMPARE(displayText(value, format, hideZeros), expected);
}

// ---------------------------------------------------------------- preparing

void TstReportEngine::listWithGroupsAndSummary() {
    // Registered in upper case while the template writes "Sonuc" and "sonuc", so dataset lookup
    // must ignore case.
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("SONUC", ds.get());
    // The dataset is left on row 3 before preparing, to check that walking the rows restores the
    // position it found.
    ds->setPosition(3);
    Report r;
    // content() gives the report's own template by reference, so this assignment replaces
    // everything it held.
    r.content() = listTemplate();
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageCount(), 1);

    const QStringList lines = r.prepared().pageLines(0);
    // Worked totals: 5A adds 80 + 95.5 + 40 = 215.5, mean 71.83; 5B adds 70 + 0 = 70, mean 35; the
    // summary mean is 285.5 / 5 = 57.10. The expected lines show texts on one band row joined by a
    // space.
    const QStringList expected = {
        "GENEL DERECE LİSTESİ Sayfa 1",
        "5A SINIFI",
        "1 1 Ali 80.00",
        "2 2 Ayşe 95.50",
        "3 3 Can 40.00",
        "Toplam 215.50 Ortalama 71.83 Kişi 3",
        "5B SINIFI",
        "1 4 Deniz 70.00",
        "2 5 Ece 0.00",
        "Toplam 70.00 Ortalama 35.00 Kişi 2",
        "Katılım 5 Öğrenci En Küçük Puan 0 En Büyük Puan 95.5",
        "Ortalamalar : 57.10",
    };
    QCOMPARE(lines, expected);
    // Walking the rows puts the dataset back where the program left it.
    QCOMPARE(ds->position(), 3);

    // Preparing again clears the previous pages rather than adding to them.
    QVERIFY(r.prepare());
    // A second prepare must give the same single page; pages kept from the first run would double
    // the count.
    QCOMPARE(r.prepared().pageCount(), 1);
    QCOMPARE(r.prepared().pageLines(0), expected);
}

void TstReportEngine::listPagesBreakAndRepeatHeader() {
    MemoryDataset ds({"Ad", "Sinif", "Puan", "Yuzde"});
    // 120 rows, the first 60 in 6A and the rest in 6B, enough to fill at least three pages.
    for (int i = 0; i < 120; ++i)
        ds.appendRow({QString("Öğrenci %1").arg(i + 1), i < 60 ? "6A" : "6B", double(i), double(i)});
    DatasetRegistration reg("Sonuc", &ds);
    Report r;
    r.content() = listTemplate();
    // The footer shows [TotalPages#], which is only known once every page exists, so each page's
    // footer is checked against the final count.
    Band& footer = r.content().pages[0].addBand(BandType::PageFooter, "PageFooter1", 20);
    footer.addText("Foot", {0, 0, 200, 20}, "Alt [Page#] / [TotalPages#]");
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const PreparedReport& p = r.prepared();
    QVERIFY(p.pageCount() >= 3);

    const Page& page = r.content().pages[0];
    // printableUnits is the page area inside the margins in design units; no item may end below
    // its bottom, with 0.01 allowed for rounding.
    const double bottom = page.printableUnits().bottom();
    int rows = 0;
    for (int i = 0; i < p.pageCount(); ++i) {
        const QStringList lines = p.pageLines(i);
        // The page header must be the first line of every page and the footer the last, each
        // carrying its own page number.
        QCOMPARE(lines.first(), QString("GENEL DERECE LİSTESİ Sayfa %1").arg(i + 1));
        QCOMPARE(lines.last(), QString("Alt %1 / %2").arg(i + 1).arg(p.pageCount()));
        for (const PreparedItem& item : p.pages[i].items) {
            QVERIFY2(item.object.geometry.bottom() <= bottom + 0.01, qPrintable(item.object.name));
            // RunNo holds Line#, which must count 1, 2, 3 and on through all pages with no gap or
            // repeat, reaching 120.
            if (item.object.name == "RunNo")
                QCOMPARE(item.object.text, QString::number(++rows));
        }
    }
    QCOMPARE(rows, 120);
    // Line restarts with each group, Line# runs on.
    const auto numbers = itemsNamed(p, "No");
    // Index 60 is the first row of 6B, so Line is back at 1; index 59 is the last row of 6A, where
    // Line reached 60.
    QCOMPARE(numbers[60]->object.text, QString("1"));
    QCOMPARE(numbers[59]->object.text, QString("60"));
    // The 6B group keeps together: it does not fit under the end of 6A, so
    // it starts on a fresh page, right under the page header.
    const auto groupTitles = itemsNamed(p, "GroupTitle");
    QCOMPARE(groupTitles.size(), 2);
    QCOMPARE(groupTitles[1]->object.text, QString("6B SINIFI"));
    bool atTop = false;
    // Index 0 of pageLines is the page header, so the title at index 1 means no 6A row shares the
    // page above it. The loop keeps the result from the last page holding the title.
    for (int i = 0; i < p.pageCount(); ++i)
        if (p.pageLines(i).contains("6B SINIFI"))
            atTop = p.pageLines(i).at(1) == "6B SINIFI";
    QVERIFY(atTop);
}

void TstReportEngine::listToPdf() {
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    Report r;
    r.content() = listTemplate();
    QVERIFY(r.prepare());
    QTemporaryDir dir;
    const QString path = dir.filePath("liste.pdf");
    // The author and subject given here are what pdfinfo must report below, both in the document
    // info dictionary and in the XMP metadata.
    setDocumentInfo({"Kalevra İlköğretim", "Kalevra İlköğretim PDF", "Kalevra İlköğretim", {}});
    QString error;
    QVERIFY2(exportReport(r.prepared(), "pdf", path, &error), qPrintable(error));
    const QString text = pdfText(path);
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    // The formatted values must reach the PDF as text pdftotext can extract, Turkish letters
    // included.
    for (const char* expected : {"GENEL DERECE LİSTESİ", "5A SINIFI", "Ayşe", "95.50", "Toplam 215.50 Ortalama 71.83",
                                 "Kişi 3", "Katılım 5 Öğrenci", "Ortalamalar : 57.10"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    QProcess dictionary;
    // pdfinfo prints the document info dictionary; its author, subject and page count, a zero exit
    // code and an empty standard error are all checked.
    dictionary.start("pdfinfo", {path});
    QVERIFY(dictionary.waitForFinished(30000));
    const QString fields = QString::fromUtf8(dictionary.readAllStandardOutput());
    QVERIFY2(fields.contains(QRegularExpression("Author: +Kalevra İlköğretim\n")), qPrintable(fields));
    QVERIFY2(fields.contains(QRegularExpression("Subject: +Kalevra İlköğretim PDF\n")), qPrintable(fields));
    QVERIFY2(fields.contains(QRegularExpression("Pages: +1\n")), qPrintable(fields));
    QCOMPARE(dictionary.exitCode(), 0);
    // Empty standard error means pdfinfo found nothing to repair in the file's cross-reference
    // data.
    QCOMPARE(QString::fromUtf8(dictionary.readAllStandardError()), QString()); // no repaired cross-references

    QProcess info;
    // With -meta pdfinfo prints the XMP metadata stream, which must carry the same author and
    // subject as the info dictionary.
    info.start("pdfinfo", {"-meta", path});
    QVERIFY(info.waitForFinished(30000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(meta.contains("<rdf:li>Kalevra İlköğretim</rdf:li>"), qPrintable(meta));
    QVERIFY(meta.contains("Kalevra İlköğretim PDF"));
}

void TstReportEngine::groupStartsNewPage() {
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    Report r;
    r.content() = listTemplate();
    // findBand returns a pointer into the report's own template, so this change applies to the
    // run: each class then starts its own page.
    r.content().findBand("GroupHeader1")->startNewPage = true;
    QVERIFY(r.prepare());
    QCOMPARE(r.prepared().pageCount(), 2);
    QCOMPARE(r.prepared().pageLines(0).at(1), QString("5A SINIFI"));
    QCOMPARE(r.prepared().pageLines(1).at(1), QString("5B SINIFI"));
    // The report summary follows the last group on the second page, its mean line last.
    QVERIFY(r.prepared().pageLines(1).last().startsWith("Ortalamalar"));
}

void TstReportEngine::nestedGroupsCloseInnermostFirst() {
    // A student's history: a page per student, a section per lesson with
    // its own averages.
    MemoryDataset ds({"OgrNo", "Ders", "SinavKd", "Puan"});
    // Rows must arrive sorted by student and then by lesson for the two group levels to form as
    // expected.
    ds.appendRow({1, "Türkçe", "K1", 60.0});
    ds.appendRow({1, "Türkçe", "K2", 80.0});
    ds.appendRow({1, "Matematik", "K3", 50.0});
    ds.appendRow({2, "Matematik", "K3", 90.0});
    DatasetRegistration reg("Sorgu", &ds);
    ReportTemplate t;
    Page& page = t.addPage();
    Band& student = page.addBand(BandType::GroupHeader, "GroupHeader1", 20);
    // This condition has no angle brackets; a bare Dataset."Field" reference is read the same way
    // as the bracketed form.
    student.condition = "Sorgu.\"OgrNo\"";
    student.startNewPage = true;
    student.addText("Student", {0, 0, 300, 20}, "ÖĞRENCİNİN TÜM SINAVLARI [Sorgu.\"OgrNo\"]");
    Band& lesson = page.addBand(BandType::GroupHeader, "GroupHeader2", 20);
    lesson.condition = "<Sorgu.\"Ders\">";
    // When only the lesson changes, the inner group closes and the footer prints for it; when the
    // student changes as well, both close and the new student starts a new page.
    lesson.keepTogether = true;
    lesson.addText("Lesson", {0, 0, 300, 20}, "[Uppercase(<Sorgu.\"Ders\">)]");
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = "Sorgu";
    rows.addText("Row", {0, 0, 300, 18}, "[Line] [<Sorgu.\"SinavKd\">] [<Sorgu.\"Puan\">]");
    Band& foot = page.addBand(BandType::GroupFooter, "GroupFooter1", 20);
    // The footer's lesson name must come from the closing group, not the next row: "(Türkçe)"
    // prints after the second Türkçe row though the next row is Matematik. Türkçe's mean is (60 +
    // 80) / 2 = 70.
    foot.addText("Avg", {0, 0, 300, 20}, "Ortalamalar : [AVG(<Sorgu.\"Puan\">,MasterData1)] ([<Sorgu.\"Ders\">])")
        .displayFormat = "0.00";
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageCount(), 2);
    // Row scores print as 60 and 80 because the Row text has no displayFormat, while the footer
    // mean is formatted to two decimals.
    QCOMPARE(r.prepared().pageLines(0),
             QStringList({"ÖĞRENCİNİN TÜM SINAVLARI 1", "TÜRKÇE", "1 K1 60", "2 K2 80", "Ortalamalar : 70.00 (Türkçe)",
                          "MATEMATİK", "1 K3 50", "Ortalamalar : 50.00 (Matematik)"}));
    QCOMPARE(r.prepared().pageLines(1),
             QStringList({"ÖĞRENCİNİN TÜM SINAVLARI 2", "MATEMATİK", "1 K3 90", "Ortalamalar : 90.00 (Matematik)"}));
}

void TstReportEngine::twoColumnMasterBand() {
    // Nine rows in bands 500.79 units high, in two 368.505-wide columns, fill four bands per page,
    // so the pages hold 4, 4 and 1 rows.
    MemoryDataset ds({"OgrNo"});
    for (int i = 1; i <= 9; ++i)
        ds.appendRow({i});
    DatasetRegistration reg("Ogrenciler", &ds);
    ReportTemplate t;
    Page& page = t.addPage();
    page.setMargins(10, 10, 15, 0);
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 500.79);
    rows.dataset = "Ogrenciler";
    rows.columns = 2;
    rows.columnWidth = 368.505;
    rows.addText("No", {15, 38.55, 100, 20}, "[<Ogrenciler.\"OgrNo\">]");
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // Four sheets a page: two across, two down.
    QCOMPARE(r.prepared().pageCount(), 3);
    const auto items = itemsNamed(r.prepared(), "No");
    QCOMPARE(items.size(), 9);
    // Expected positions add the margins, turned from millimetres into design units by unitsPerMm,
    // to the object's own offset within the band.
    const double left = 10 * unitsPerMm + 15, top = 15 * unitsPerMm + 38.55;
    // Rows fill across, then down: top left, top right, bottom left, bottom right; i % 4 repeats
    // the pattern on each page, so row 9 sits top left on page three.
    const QList<QPointF> expected = {
        {left, top}, {left + 368.505, top}, {left, top + 500.79}, {left + 368.505, top + 500.79}};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(items[i]->object.text, QString::number(i + 1));
        QCOMPARE(items[i]->object.geometry.topLeft(), expected[i % 4]);
    }
}

void TstReportEngine::scriptSetsBarWidthFromField() {
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    ReportTemplate t;
    // The script reads the row's percentage with value() and scales the bar's designed width;
    // sender is the object about to print, and the bare name grafik also reaches it.
    t.script = "function grafikOnBeforePrint(sender) {\n"
               "  var v = value('<Sonuc.\"Yuzde\">');\n"
               "  sender.width = v > 0 ? v / 100 * sender.width : 0;\n"
               "  if (v < 50) grafik.color = 'red';\n"
               "}\n";
    Page& page = t.addPage();
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = "Sonuc";
    // A gradient object serves as a bar whose width the script sets per row.
    ReportObject& bar = rows.add(ObjectType::Gradient, "grafik", {100, 2, 200, 14});
    bar.onBeforePrint = "grafikOnBeforePrint";
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const auto bars = itemsNamed(r.prepared(), "grafik");
    // 80 / 100 × 200 = 160, 95.5 gives 191, 40 gives 80, 70 gives 140, and 0 fails v > 0 and gives
    // 0.
    const QList<double> widths = {160, 191, 80, 140, 0};
    QCOMPARE(bars.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(bars[i]->object.geometry.width(), widths[i]);
    // Colours stay once set; geometry is the designed one again for each row.
    QVERIFY(!bars[1]->object.fillColor.isValid());
    QCOMPARE(bars[2]->object.fillColor, QColor(Qt::red));
    QCOMPARE(bars[3]->object.fillColor, QColor(Qt::red));
    // The template itself is left as designed.
    QCOMPARE(r.content().findObject("grafik")->geometry.width(), 200.0);
    QVERIFY(!r.content().findObject("grafik")->fillColor.isValid());
}

void TstReportEngine::scriptCountsIntoVariables() {
    MemoryDataset ds({"Cevap", "DCevap"});
    // Answers are compared position by position with the key ABCD: a match counts into D, a
    // different character into Y, and a blank or a position past the end into B.
    ds.appendRow({"AB C", "ABCD"});
    ds.appendRow({"Ab", "ABCD"});
    ds.appendRow({"A*CD", "ABCD"});
    DatasetRegistration reg("Sorgu", &ds);
    ReportTemplate t;
    for (int i = 1; i <= 4; ++i) {
        // Zero-padded to two digits, giving D01 to D04, the same names pad() builds in the script.
        const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
        t.setVariable("D" + n, 0, " Dogrular");
        t.setVariable("Y" + n, 0, " Yanlislar");
        // Variables start at 0 so the script's get() calls return a number to add to.
        t.setVariable("B" + n, 0);
    }
    // The script sets 'b' + pad(i) in lower case while the variables are named B01 and on; the
    // expected B totals show variable names match in any case. headerBeforePrint finds the header
    // texts C1 to C4 by name and gives each one character of the key.
    t.script = "function pad(i) { return (i < 10 ? '0' : '') + i; }\n"
               "function rowBeforePrint(sender) {\n"
               "  var c = value('<Sorgu.\"Cevap\">'), k = value('<Sorgu.\"DCevap\">');\n"
               "  for (var i = 1; i <= 4; i++) {\n"
               "    var a = c.charAt(i - 1);\n"
               "    if (a === '' || a === ' ') set('b' + pad(i), get('B' + pad(i)) + 1);\n"
               "    else if (a === k.charAt(i - 1)) set('D' + pad(i), get('D' + pad(i)) + 1);\n"
               "    else set('Y' + pad(i), get('Y' + pad(i)) + 1);\n"
               "  }\n"
               "}\n"
               "function headerBeforePrint(sender) {\n"
               "  var k = value('<Sorgu.\"DCevap\">');\n"
               "  for (var i = 1; i <= 4; i++) findObject('C' + i).text = k.charAt(i - 1);\n"
               "}\n";
    Page& page = t.addPage();
    Band& head = page.addBand(BandType::PageHeader, "PageHeader1", 20);
    head.onBeforePrint = "headerBeforePrint";
    for (int i = 1; i <= 4; ++i)
        head.addText(QString("C%1").arg(i), {i * 20.0, 0, 20, 20}, "");
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = "Sorgu";
    rows.onBeforePrint = "rowBeforePrint";
    rows.addText("Cevap", {0, 0, 100, 18}, "[<Sorgu.\"Cevap\">]");
    Band& sum = page.addBand(BandType::ReportSummary, "ReportSummary1", 60);
    QString d, y, b, pct;
    for (int i = 1; i <= 4; ++i) {
        const QString n = QString("%1").arg(i, 2, 10, QChar('0'));
        d += QString("[D%1]").arg(n) + (i < 4 ? "," : "");
        y += QString("[Y%1]").arg(n) + (i < 4 ? "," : "");
        b += QString("[B%1]").arg(n) + (i < 4 ? "," : "");
        // At the summary Line# is the row count, 3, so D01 = 3 gives 3 × 100 / 3 = 100.00 and a
        // count of 1 gives 33.33.
        pct += QString("[FormatFloat('0.00', D%1 * 100 / Line#)]").arg(n) + (i < 4 ? "," : "");
    }
    sum.addText("D", {0, 0, 300, 15}, "D " + d);
    sum.addText("Y", {0, 15, 300, 15}, "Y " + y);
    sum.addText("B", {0, 30, 300, 15}, "B " + b);
    sum.addText("P", {0, 45, 300, 15}, "% " + pct);
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const QStringList lines = r.prepared().pageLines(0);
    QCOMPARE(lines.first(), QString("A B C D"));
    // Upper case right, lower case and "*" wrong, blank or past the end empty.
    QVERIFY(lines.contains("D 3,1,1,1"));
    QVERIFY(lines.contains("Y 0,2,0,1"));
    QVERIFY(lines.contains("B 0,0,2,1"));
    QVERIFY(lines.contains("% 100.00,33.33,33.33,33.33"));
    // Variables stay readable on the report after preparing, looked up here in lower case.
    QCOMPARE(r.variable("d01").toInt(), 3);
}

void TstReportEngine::reportHandlerChangesObjectsByName() {
    // A coded sheet: the handler puts a mark over the last digit of the
    // student number and writes the digit into the box above the column.
    MemoryDataset ds({"OgrNo"});
    ds.appendRow({"7"});
    ds.appendRow({"305"});
    DatasetRegistration reg("Ogrenci", &ds);
    ReportTemplate t;
    Page& page = t.addPage();
    // Each row's band is 500 units high, so the second row's objects sit 500 units below the
    // first's.
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 500);
    rows.dataset = "Ogrenci";
    rows.addText("L5", {80, 0, 16, 16}, "");
    ReportObject& mark = rows.addShape("No5", {74.5, 0, 12.85, 12.85}, ShapeKind::Ellipse);
    mark.fillColor = Qt::black;
    ReportObject& hidden = rows.addText("Hidden", {0, 0, 50, 10}, "gizli");
    // The script hides this object before it prints, so it never reaches the prepared pages, yet
    // the C++ handler is still called for it.
    hidden.onBeforePrint = "hide";
    t.script = "function hide(sender) { sender.visible = false; }";
    // A report-level onBeforePrint runs for every object; it counts into Seen, which must end at 3
    // objects × 2 rows = 6.
    t.onBeforePrint = "everyObject";
    t.script += "\nvar seen = 0; function everyObject(sender) { seen++; set('Seen', seen); }";
    t.setVariable("Seen", 0);

    Report r;
    r.content() = t;
    QStringList senders;
    // The C++ handler is called for each object in band order, L5, No5 and Hidden, once per row.
    // It moves No5 by the row's last digit and sets L5's text for later printings.
    r.setBeforePrint([&](ReportObject& sender) {
        senders << sender.name;
        if (sender.name != "No5")
            return;
        const QString s = ds.value("OgrNo").toString();
        const int digit = s.right(1).toInt();
        sender.visible = true;
        // Digit 7 gives 16 × 7 + 59.25 = 171.25 below the band top; "305" gives digit 5 and
        // 139.25, below a band 500 units further down.
        sender.geometry.moveTop(16 * digit + 59.25);
        r.setMemoText("L5", s.right(1));
    });
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(senders, QStringList({"L5", "No5", "Hidden", "L5", "No5", "Hidden"}));
    QCOMPARE(r.variable("seen").toInt(), 6);
    const auto marks = itemsNamed(r.prepared(), "No5");
    QCOMPARE(marks.size(), 2);
    // The first band is expected 10 mm, converted into design units, below the top of the page.
    const double top = 10 * unitsPerMm;
    QCOMPARE(marks[0]->object.geometry.top(), top + 16 * 7 + 59.25);
    QCOMPARE(marks[1]->object.geometry.top(), top + 500 + 16 * 5 + 59.25);
    // L5 prints before the handler sets it for the row, so each row shows the
    // digit of the row before; the program orders its objects accordingly.
    QCOMPARE(itemsNamed(r.prepared(), "L5")[1]->object.text, QString("7"));
    QVERIFY(itemsNamed(r.prepared(), "Hidden").isEmpty());
    // Nothing of the run stays in the template.
    QCOMPARE(r.content().findObject("L5")->text, QString());
    QVERIFY(r.content().findObject("Hidden")->visible);
}

void TstReportEngine::setMemoText() {
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    Report r;
    r.content() = listTemplate();
    // A copy of the design taken before the run-time text is set, to show the text leaves the
    // template as it was.
    const ReportTemplate design = r.content();
    // A run-time text prints, but the design keeps its own.
    QVERIFY(r.setMemoText("title", "SINAV KARŞILAŞTIRMALARI"));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageLines(0).value(0), QString("SINAV KARŞILAŞTIRMALARI Sayfa 1"));
    QVERIFY(r.content() == design);
    QCOMPARE(r.memoText("TITLE"), std::optional<QString>("SINAV KARŞILAŞTIRMALARI"));
    // Loading a design drops the run-time texts.
    QVERIFY(r.loadFromBytes(design.toXml()));
    QVERIFY(!r.memoText("Title"));
    QVERIFY(r.prepare());
    QCOMPARE(r.prepared().pageLines(0).value(0), QString("GENEL DERECE LİSTESİ Sayfa 1"));
    // setMemoText refuses a shape and a name with no object, returning false both times.
    r.content().pages[0].bands[0].addShape("Kutu", {0, 0, 10, 10}, ShapeKind::Rectangle);
    QVERIFY(!r.setMemoText("Kutu", "x"));
    QVERIFY(!r.setMemoText("Baslik", "x"));
}

void TstReportEngine::textShrinksThenWrapsToFit_data() {
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("expected"); // own, smaller, smallest, cut
    // The name is 41 characters long, too long for its boxes on one line at any size tried.
    const QString name = "Şükrü Ömer Çağlayanoğlu-İşcan Abdurrahman";
    QCOMPARE(name.size(), 41);
    // Each row gives a box, a text, a size, a wrap flag and a rotation, and the outcome fitting
    // must reach: the designed size, a size between it and minimumFitPoints, minimumFitPoints with
    // wrapping, or a cut text listed in cutTexts.
    QTest::newRow("fits at its own size") << QRectF(100, 100, 60, 16) << "95.00" << 10.0 << true << 0 << "own";
    QTest::newRow("number shrinks on one line")
        << QRectF(100, 100, 50, 16) << "700.000" << 10.0 << true << 0 << "smaller";
    QTest::newRow("negative net shrinks") << QRectF(100, 100, 34, 16) << "-12.25" << 8.0 << true << 0 << "smaller";
    QTest::newRow("unwrapped heading shrinks")
        << QRectF(100, 100, 100, 16) << "Öğrenci Adı Soyadı" << 10.0 << false << 0 << "smaller";
    QTest::newRow("wrapping heading keeps its size")
        << QRectF(100, 100, 48, 32) << "Sınav Tarihi" << 8.0 << true << 0 << "own";
    QTest::newRow("long name wraps at the smallest size")
        << QRectF(100, 100, 110, 32) << name << 10.0 << true << 0 << "smallest";
    // Turned 90 degrees, the text runs along the box's 220-unit height, so the room available is
    // the height, not the 18-unit width.
    QTest::newRow("turned name shrinks along its strip")
        << QRectF(100, 100, 18, 220) << name << 8.0 << true << 90 << "smaller";
    // A 12 by 12 box cannot hold "700.000" even at the smallest size with wrapping, so the text is
    // reported as cut.
    QTest::newRow("no room at all is reported") << QRectF(100, 100, 12, 12) << "700.000" << 10.0 << true << 0 << "cut";
}

void TstReportEngine::textShrinksThenWrapsToFit() {
    QFETCH(QRectF, box);
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(bool, wordWrap);
    QFETCH(int, rotation);
    QFETCH(QString, expected);
    Report r;
    Page& page = r.content().addPage();
    // Zero margins and a 96 dpi render make one design unit one pixel, so the box can serve
    // directly as a pixel rectangle below.
    page.setMargins(0, 0, 0, 0);
    Band& band = page.addBand(BandType::ReportTitle, "Title", 400);
    ReportObject& o = band.addText("Cell", box, text);
    o.font.setPointSizeF(points);
    o.wordWrap = wordWrap;
    o.rotation = rotation;
    // Right alignment and vertical centring push any overflow against the box edges, where ink
    // outside would show.
    o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const PreparedItem& item = r.prepared().pages[0].items[0];
    const double size = item.object.font.pointSizeF();
    // Fitting changes only the size and wrapping; the text itself is never shortened.
    QCOMPARE(item.object.text, text);
    // Wrapping is forced only where shrinking alone could not make it fit.
    QCOMPARE(item.object.wordWrap, wordWrap || expected == "smallest" || expected == "cut");
    QCOMPARE(r.prepared().cutTexts.size(), expected == "cut" ? 1 : 0);
    if (expected == "cut") {
        QCOMPARE(r.prepared().cutTexts[0].object, QString("Cell"));
        QCOMPARE(r.prepared().cutTexts[0].text, text);
        return;
    }
    if (expected == "own")
        QCOMPARE(size, points);
    else if (expected == "smallest")
        QCOMPARE(size, minimumFitPoints);
    else
        QVERIFY2(size < points && size > minimumFitPoints, qPrintable(QString::number(size)));
    // Drawn, the text stays inside its box: no ink outside it.
    const QImage image = r.renderPage(0, 96);
    // The box grows by one pixel on each side to allow for antialiasing; pixels with grey below
    // 160 count as ink.
    const QRect inside = box.toAlignedRect().adjusted(-1, -1, 1, 1);
    int outside = 0, ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++(inside.contains(x, y) ? ink : outside);
    QVERIFY(ink > 0);
    QCOMPARE(outside, 0);
}

void TstReportEngine::chartCollectsRowsOfItsGroup() {
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    Report r;
    r.content() = listTemplate();
    // The chart sits in the group footer, so each printing of the footer collects bars from its
    // own group's rows only.
    ReportObject& chart = r.content().findBand("GroupFooter1")->add(ObjectType::Chart, "Chart1", {0, 20, 300, 150});
    chart.categoryExpression = "<Sonuc.\"Ad\">";
    chart.valueExpression = "<Sonuc.\"Puan\">";
    // The footer is made tall enough, 20 + 150 = 170 units, for the chart below its texts.
    r.content().findBand("GroupFooter1")->height = 170;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const auto charts = itemsNamed(r.prepared(), "Chart1");
    QCOMPARE(charts.size(), 2);
    using Bars = QList<QPair<QString, double>>;
    QCOMPARE(charts[0]->bars, Bars({{"Ali", 80}, {"Ayşe", 95.5}, {"Can", 40}}));
    QCOMPARE(charts[1]->bars, Bars({{"Deniz", 70}, {"Ece", 0}}));
    // Drawing a page with charts must at least produce an image.
    const QImage page = r.renderPage(0, 96);
    QVERIFY(!page.isNull());
}

void TstReportEngine::columnFooterChartAndBandEvents() {
    // A field name with spaces checks that field references allow them.
    MemoryDataset ds({"Sinavkd", "SinavAdi", "Average Of TopN", "Puan"});
    ds.appendRow({"S1", "Deneme 1", 41.25, 310.5});
    ds.appendRow({"S2", "Deneme 2", 0.0, 0.0});
    ds.appendRow({"S3", "Deneme 3", 47.5, 355.25});
    DatasetRegistration reg("SinavKarsilartir", &ds);
    ReportTemplate t;
    t.setVariable("PageStarts", 0);
    t.script = "function pageStart(n) { set('PageStarts', get('PageStarts') + n); }\n"
               "function rowBefore(band) { band.visible = value('<SinavKarsilartir.\"Puan\">') > 0; }\n";
    Page& page = t.addPage();
    page.onBeforePrint = "pageStart";
    page.addBand(BandType::PageHeader, "PageHeader1", 20).addText("Baslik", {0, 0, 300, 20}, "");
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = "SinavKarsilartir";
    rows.onBeforePrint = "rowBefore";
    // This dataset reference has no angle brackets, as in the nested groups test.
    rows.addText("No", {0, 0, 100, 18}, "[Line#] [SinavKarsilartir.\"Sinavkd\"]");
    rows.addText("Row", {100, 0, 300, 18}, "[<SinavKarsilartir.\"Average Of TopN\">]").displayFormat = "0.00";
    // The column footer prints after the column's last data row, holding a chart of the column's
    // rows.
    Band& foot = page.addBand(BandType::ColumnFooter, "ColumnFooter1", 200);
    ReportObject& chart = foot.add(ObjectType::Chart, "Chart1", {0, 0, 400, 200});
    chart.categoryExpression = "<SinavKarsilartir.\"Sinavkd\">";
    chart.valueExpression = "<SinavKarsilartir.\"Average Of TopN\">";
    Report r;
    r.content() = t;
    QVERIFY(r.setMemoText("Baslik", "SINAV KARŞILAŞTIRMALARI"));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // The row with Puan 0 is hidden, yet Line# still counts it, so the third row prints as 3; the
    // header text comes from setMemoText.
    QCOMPARE(r.prepared().pageLines(0), QStringList({"SINAV KARŞILAŞTIRMALARI", "1 S1 41.25", "3 S3 47.50"}));
    const auto charts = itemsNamed(r.prepared(), "Chart1");
    QCOMPARE(charts.size(), 1);
    // The chart collects all three rows, the hidden one included.
    QCOMPARE(charts[0]->bars.size(), 3);
    QCOMPARE(charts[0]->bars[2], qMakePair(QString("S3"), 47.5));
    // The footer follows the last printed row, not the bottom of the page.
    const auto printed = itemsNamed(r.prepared(), "Row");
    // The footer's top equals the bottom of the last printed row, S3.
    QCOMPARE(charts[0]->object.geometry.top(), printed.last()->object.geometry.bottom());
    // With one page prepared, PageStarts ends at 1.
    QCOMPARE(r.variable("PageStarts").toInt(), 1);
}

void TstReportEngine::pictureFromJpegBlob() {
    // A solid red 60 × 80 image saved as JPEG into memory, as a blob field would hold it; the
    // second row holds an empty blob.
    QImage photo(60, 80, QImage::Format_RGB32);
    photo.fill(QColor(200, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(photo.save(&buffer, "JPEG"));
    MemoryDataset ds({"OgrNo", "RESIMJPG"});
    ds.appendRow({1, jpeg});
    ds.appendRow({2, QByteArray()});
    DatasetRegistration reg("Ogrenci Bilgileri", &ds);

    ReportTemplate t;
    Page& page = t.addPage();
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 100);
    // The band's dataset, the registration and the field reference use different cases and a name
    // with a space, and all must resolve to the same dataset and field.
    rows.dataset = "ogrenci bilgileri";
    rows.addPicture("Picture1", {0, 0, 60, 80}, "<Ogrenci Bilgileri.\"ResimJpg\">");
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const auto pictures = itemsNamed(r.prepared(), "Picture1");
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(pictures[0]->picture.size(), QSize(60, 80));
    // An empty blob gives a null picture rather than an error, and nothing is drawn in its place.
    QVERIFY(pictures[1]->picture.isNull());
    const QImage rendered = r.renderPage(0, 96);
    // Prepared geometry is in page units including margins, and at 96 dpi one unit is one pixel,
    // so the centre is sampled directly; the loose bounds allow for JPEG colour shifts.
    const QPoint inside = (pictures[0]->object.geometry.center()).toPoint();
    const QColor c = rendered.pixelColor(inside);
    QVERIFY2(c.red() > 150 && c.green() < 60, qPrintable(c.name()));
    const QPoint second = (pictures[1]->object.geometry.center()).toPoint();
    QCOMPARE(rendered.pixelColor(second), QColor(Qt::white));
}

// A logo on every row is decoded once, its pixels shared by every page; a
// large photo is held at the size it prints, not at its stored size; the
// pages go when the preview closes.
void TstReportEngine::picturesDecodedOnceAtPrintSize() {
    // One logo blob is shared by all 12 rows, while each row's photo is distinct: its width is 600
    // + i and its red steps by 10.
    const QByteArray logo = encodedImage("JPEG", {800, 220}, Qt::green, 90);
    MemoryDataset ds({"OgrNo", "RESIMJPG", "Logo"});
    for (int i = 0; i < 12; ++i)
        ds.appendRow({i, encodedImage("JPEG", {600 + i, 800}, QColor(10 * i, 0, 200), 90), logo});
    DatasetRegistration reg("Sorgu", &ds);
    ReportTemplate t;
    Band& rows = t.addPage().addBand(BandType::MasterData, "MasterData1", 100);
    rows.dataset = "Sorgu";
    rows.addPicture("Logo", {0, 0, 150, 41}, "<Sorgu.\"Logo\">");
    rows.addPicture("Photo", {200, 0, 80, 96}, "<Sorgu.\"RESIMJPG\">");
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const auto logos = itemsNamed(r.prepared(), "Logo");
    QCOMPARE(logos.size(), 12);
    for (const PreparedItem* item : logos)
        QCOMPARE(item->picture.cacheKey(), logos.first()->picture.cacheKey());
    // 150 units are 150 / 96 inch, and 150 / 96 × 200 = 312.5, which becomes 313 pixels; the
    // height keeps the 800 × 220 proportion, 313 × 220 / 800 ≈ 86.
    QCOMPARE(logos.first()->picture.size(), QSize(313, 86)); // 150 units at 200 dpi
    const auto photos = itemsNamed(r.prepared(), "Photo");
    QCOMPARE(photos.size(), 12);
    // 96 units at 200 dpi give 200 pixels of height; the 600 × 800 photo keeps its proportion,
    // giving 150 wide, though the 80-unit box would allow about 167.
    QCOMPARE(photos.first()->picture.size(), QSize(150, 200)); // 96 units high at 200 dpi
    // Different photos are decoded separately and do not share pixels.
    QVERIFY(photos[0]->picture.cacheKey() != photos[1]->picture.cacheKey());
    // Row 5 was built with red 50 and blue 200; after JPEG and scaling the centre must stay near
    // those values.
    const QColor c = photos[5]->picture.pixelColor(75, 100);
    QVERIFY2(std::abs(c.red() - 50) < 12 && c.blue() > 180, qPrintable(c.name()));
    QVERIFY(r.prepared().pageCount() > 1);
    // releasePages drops the prepared pages, leaving a page count of zero.
    r.releasePages();
    QCOMPARE(r.prepared().pageCount(), 0);
}

void TstReportEngine::handlerMovesPhotoDatasetBeforePictureReads() {
    // The result rows and the students are separate datasets; the handler
    // puts the student dataset on the printed row's student before
    // "Picture1" reads its photo, and a student who is missing leaves it
    // where it was.
    auto jpegOf = [](const QColor& color) { return encodedImage("JPEG", {20, 20}, color, 95); };
    // Result rows ask for students 2, 1 and 9; only 1 and 2 exist, with red and blue photos.
    MemoryDataset results({"OgrNo"});
    for (int no : {2, 1, 9})
        results.appendRow({no});
    MemoryDataset students({"OgrNo", "RESIMJPG"});
    students.appendRow({1, jpegOf(Qt::red)});
    students.appendRow({2, jpegOf(Qt::blue)});
    DatasetRegistration r1("Sorgu", &results);
    DatasetRegistration r2("Ogrenci Bilgileri", &students);

    ReportTemplate t;
    Band& rows = t.addPage().addBand(BandType::MasterData, "MasterData1", 30);
    rows.dataset = "Sorgu";
    rows.addPicture("Picture1", {0, 0, 20, 20}, "<Ogrenci Bilgileri.\"RESIMJPG\">");
    Report r;
    r.content() = t;
    // Runs before each object prints; for Picture1 it searches the students for the result row's
    // number and stops on a match, so the picture field then reads that student's photo.
    r.setBeforePrint([&](ReportObject& sender) {
        if (sender.name != "Picture1")
            return;
        const int before = students.position();
        for (int i = 0; i < students.rowCount(); ++i) {
            students.setPosition(i);
            if (students.value("OgrNo") == results.value("OgrNo"))
                return;
        }
        // Without this the failed search would leave the dataset on its last row.
        students.setPosition(before); // a failed locate does not move
    });
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const auto pictures = itemsNamed(r.prepared(), "Picture1");
    QCOMPARE(pictures.size(), 3);
    auto hue = [](const QImage& image) { return image.pixelColor(10, 10); };
    // Row one asks for student 2 and gets blue; row two asks for 1 and gets red; row three asks
    // for 9, finds none, and the dataset stays on student 1 from the row before, so red again.
    QVERIFY(hue(pictures[0]->picture).blue() > 200);
    QVERIFY(hue(pictures[1]->picture).red() > 200);
    QVERIFY(hue(pictures[2]->picture).red() > 200);
}

// ---------------------------------------------------------------- stored designs

void TstReportEngine::saveAndLoadRoundTrip() {
    ReportTemplate t = listTemplate();
    // The script holds characters that XML must escape, to check they come back unchanged.
    t.script = "function f(s) { s.text = '<b> & \"x\"'; }";
    t.onBeforePrint = "f";
    t.setVariable("D01", 0, " Dogrular");
    t.setVariable("OCevap", "");
    Page& second = t.addPage();
    second.landscape = true;
    second.setMargins(3, 3, 5, 5);
    // A second page with landscape, its own margins and objects of every kind with non-default
    // properties, so that each attribute is written and read back.
    Band& b = second.addBand(BandType::ReportTitle, "ReportTitle1", 977.01);
    ReportObject& text = b.addText("Rot", {4.73, 40.01, 20, 200}, "LİSE GİRİŞ SINAVI\nI. OTURUM CEVAP FORMU");
    text.rotation = 90;
    text.font.setBold(true);
    text.font.setPointSizeF(8.5);
    text.alignment = Qt::AlignCenter;
    text.frameSides = FrameLeft | FrameBottom;
    text.fillColor = QColor(0, 128, 0);
    text.hideZeros = true;
    b.addShape("Bubble", {31.77, 16.72, 12.85, 12.85}, ShapeKind::Ellipse).lineWidth = 0.2;
    b.addLine("Rule", {120, 0}, {120, 336.76}, 4);
    ReportObject& logo = b.addPicture("Logo", {0, 0, 150, 40});
    // 16 bytes of fixed data, not a decodable image; picture data is stored and compared as raw
    // bytes.
    logo.pictureData = QByteArray("\x89PNG fixed bytes", 16);
    ReportObject& grad = b.add(ObjectType::Gradient, "dg", {0, 0, 150, 10});
    grad.startColor = Qt::green;
    grad.endColor = QColor(0, 0, 0, 128);
    ReportObject& chart = b.add(ObjectType::Chart, "Chart1", {0, 0, 300, 200});
    chart.categoryExpression = "<Sorgu.\"SinavKd\">";
    chart.valueExpression = "<Sorgu.\"SBSPuan\">";
    chart.dataBand = "MasterData1";
    Band& m = second.addBand(BandType::MasterData, "MasterData2", 10);
    m.columns = 2;
    m.columnWidth = 368.505;
    m.columnGap = 2;
    // A position in millimetres is no short decimal in design units; it must
    // still come back exactly.
    m.addText("Memo40mm", {40 * unitsPerMm, 1.0 / 3.0, 25.4 * unitsPerMm / 7, 20}, "x");

    // The XML must read back into an equal template and write out byte for byte the same, so
    // repeated saves do not drift.
    const QByteArray xml = t.toXml();
    ReportTemplate loaded = listTemplate();
    // The target starts with other content and an extra page, to show that fromXml replaces
    // everything instead of merging.
    loaded.addPage(); // loading replaces everything, this included
    QString error;
    QVERIFY2(loaded.fromXml(xml, &error), qPrintable(error));
    QVERIFY(loaded == t);
    QCOMPARE(loaded.toXml(), xml);

    // Alignment and frame sides are written as space-separated words.
    QVERIFY(xml.contains("align=\"hcenter vcenter\""));
    QVERIFY(xml.contains("frame=\"left bottom\""));
    // Defaults are not written.
    QVERIFY(!xml.contains("visible="));
    QVERIFY(!xml.contains("columns=\"1\""));
    QVERIFY(!xml.contains("paperWidth"));

    Report r;
    // Report's load and save use the same format as the template's own XML.
    QVERIFY(r.loadFromBytes(xml));
    QCOMPARE(r.saveToBytes(), xml);
}

void TstReportEngine::damagedDesignIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("detail");
    // A complete design, cut in half below to make unfinished XML.
    const QByteArray good = listTemplate().toXml();
    // Each row gives damaged bytes and the detail the error must contain after the common prefix.
    QTest::newRow("empty") << QByteArray() << "tasarım boş";
    QTest::newRow("not xml") << QByteArray("\x1f\x8b\x08 gzip bytes") << "satır";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "satır";
    QTest::newRow("foreign xml") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"4\"/>")
                                 << "rapor tasarımı değil";
    QTest::newRow("unknown band") << QByteArray("<report><page><band type=\"crossTab\"/></page></report>")
                                  << "bilinmeyen bant türü";
    QTest::newRow("bad number") << QByteArray("<report><page left=\"abc\"/></report>") << "sayı değil";
    QTest::newRow("unknown object") << QByteArray(
                                           "<report><page><band type=\"masterData\"><ole/></band></page></report>")
                                    << "bilinmeyen nesne türü";
    QTest::newRow("bad alignment")
        << QByteArray("<report><page><band type=\"masterData\"><text align=\"middle\"/></band></page></report>")
        << "geçersiz hizalama";
}

void TstReportEngine::damagedDesignIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, detail);
    Report r;
    r.content() = listTemplate();
    // The design as saved before the load; a refused load must leave the report holding exactly
    // this.
    const QByteArray before = r.saveToBytes();
    QString error;
    QVERIFY(!r.loadFromBytes(bytes, &error));
    QVERIFY2(error.startsWith("Rapor tasarımı okunamadı: "), qPrintable(error));
    QVERIFY2(error.contains(detail), qPrintable(error));
    QCOMPARE(r.saveToBytes(), before);
}

void TstReportEngine::missingDataGivesClearError_data() {
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    // Each row breaks one thing: the band's dataset, a field's dataset, a field, an aggregate's
    // band, expression syntax, script syntax, a field read from the script, or a handler name with
    // no function. Messages name the band or object involved.
    QTest::newRow("band dataset") << "Yok"
                                  << "[Line]"
                                  << ""
                                  << "'Yok' adlı veri kümesi bulunamadı (bant MasterData1)";
    QTest::newRow("field dataset") << "Sonuc"
                                   << "[<Yok.\"Ad\">]"
                                   << ""
                                   << "'Yok' adlı veri kümesi bulunamadı (nesne Memo1)";
    QTest::newRow("field") << "Sonuc"
                           << "[<Sonuc.\"Soyad\">]"
                           << ""
                           << "'Sonuc' veri kümesinde 'Soyad' alanı yok (nesne Memo1)";
    QTest::newRow("aggregate band") << "Sonuc"
                                    << "[SUM(<Sonuc.\"Puan\">,MasterData9)]"
                                    << ""
                                    << "'MasterData9' adlı veri bandı yok";
    QTest::newRow("syntax") << "Sonuc"
                            << "[<Sonuc.\"Puan\"> +]"
                            << ""
                            << "hatalı ifade";
    QTest::newRow("script syntax") << "Sonuc"
                                   << "x"
                                   << "function ("
                                   << "Rapor betiği hatalı";
    QTest::newRow("script field") << "Sonuc"
                                  << "x"
                                  << "var v = value('<Sonuc.\"Yok\">');"
                                  << "'Sonuc' veri kümesinde 'Yok' alanı yok";
    QTest::newRow("missing handler") << "Sonuc"
                                     << "x"
                                     << "-"
                                     << "'nothing' işlevi yok";
}

void TstReportEngine::missingDataGivesClearError() {
    QFETCH(QString, dataset);
    QFETCH(QString, text);
    QFETCH(QString, script);
    QFETCH(QString, message);
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    ReportTemplate t;
    Band& rows = t.addPage().addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = dataset;
    ReportObject& memo = rows.addText("Memo1", {0, 0, 100, 18}, text);
    // "-" in the script column means no script at all, but a handler named nothing that no script
    // defines.
    if (script == "-")
        memo.onBeforePrint = "nothing";
    else
        t.script = script;
    Report r;
    r.content() = t;
    // A failed prepare reports through errorString with a common prefix and leaves no pages
    // behind.
    QVERIFY(!r.prepare());
    QVERIFY2(r.errorString().startsWith("Rapor hazırlanamadı: "), qPrintable(r.errorString()));
    QVERIFY2(r.errorString().contains(message), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageCount(), 0);
}

// ---------------------------------------------------------------- output

void TstReportEngine::renderPlacesShapesAtDesignUnits() {
    ReportTemplate t;
    Page& page = t.addPage();
    page.setMargins(10, 10, 10, 10);
    Band& title = page.addBand(BandType::ReportTitle, "ReportTitle1", 600);
    // A rectangle frame with a 4-unit line, a filled bubble and an empty thin-lined bubble,
    // sampled by pixel after rendering.
    ReportObject& frame = title.addShape("Frame", {50, 50, 322.39, 336.76}, ShapeKind::Rectangle);
    frame.lineWidth = 4;
    ReportObject& filled = title.addShape("Mark", {150, 150, 12.85, 12.85}, ShapeKind::Ellipse);
    filled.fillColor = Qt::black;
    title.addShape("Empty", {200, 150, 12.85, 12.85}, ShapeKind::Ellipse).lineWidth = 0.2;
    Report r;
    r.content() = t;
    QVERIFY(r.prepare());
    // Design units are 1/96 inch here: at 300 dpi each unit is 300 / 96 = 3.125 pixels, and origin
    // is the 10 mm margin in units.
    const double dpi = 300, scale = dpi / 96, origin = 10 * unitsPerMm;
    const QImage image = r.renderPage(0, dpi);
    // The page renders as A4 portrait: 210 mm at 300 dpi is 2480 pixels wide and 297 mm is 3508
    // high.
    QCOMPARE(image.size(), QSize(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi)));
    auto at = [&](double x, double y) {
        return qGray(image.pixel(qRound((origin + x) * scale), qRound((origin + y) * scale)));
    };
    // The filled bubble's centre is 150 + 12.85 / 2 ≈ 156.4 and the empty one's 200 + 6.4 = 206.4;
    // the frame's left edge lies at x = 50, and x = 60 is inside it.
    QVERIFY(at(156.4, 156.4) < 60);  // filled bubble centre
    QVERIFY(at(206.4, 156.4) > 200); // empty bubble centre
    QVERIFY(at(50, 200) < 60);       // frame's left side
    QVERIFY(at(60, 200) > 200);      // inside the frame
}

// A text prints at its own size, not at the nearest whole pixel of the
// design units (a quarter point steps): read back from the PDF, each word is
// as wide as its size makes it.
void TstReportEngine::pdfPrintsEachSizeItsOwn() {
    // Each size gets its own 40-unit line in a fixed-pitch family, so each printed word's width
    // depends only on its size.
    const QList<double> sizes = {6, 6.5, 7, 7.5, 8, 8.5, 10, 12};
    ReportTemplate t;
    Band& band = t.addPage().addBand(BandType::ReportTitle, "Title", 400);
    for (int i = 0; i < sizes.size(); ++i) {
        ReportObject& o = band.addText(QString("T%1").arg(i), {0, 40.0 * i, 700, 40}, "0123456789ABCDEFGHIJ");
        o.font.setFamily("Courier New");
        o.font.setPointSizeF(sizes[i]);
    }
    Report r;
    r.content() = t;
    QVERIFY(r.prepare());
    QTemporaryDir dir;
    QString error;
    QVERIFY2(exportReport(r.prepared(), "pdf", dir.filePath("boy.pdf"), &error), qPrintable(error));
    // pdfWords reads word boxes from the PDF; one word per line is expected since each text has no
    // spaces.
    const QList<PdfWord> words = pdfWords(dir.filePath("boy.pdf"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(words.size(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        // Twenty fixed-pitch characters of 0.6 em each, in points.
        const double expected = 20 * 0.6 * sizes[i];
        // For 6 pt: 20 × 0.6 × 6 = 72 points, and the word must be within 1% of that, 0.72 points.
        QVERIFY2(std::abs(words[i].box.width() - expected) < 0.01 * expected,
                 qPrintable(
                     QString("%1 pt prints %2 pt wide, not %3").arg(sizes[i]).arg(words[i].box.width()).arg(expected)));
    }
}

void TstReportEngine::rotatedTextRunsUpward() {
    ReportTemplate t;
    Band& title = t.addPage().addBand(BandType::ReportTitle, "ReportTitle1", 400);
    // A box 30 wide and 300 high holding a 14-point text turned 90 degrees.
    ReportObject& text = title.addText("Turned", {100, 50, 30, 300}, "LİSE GİRİŞ SINAVI");
    text.rotation = 90;
    text.font.setPointSizeF(14);
    text.alignment = Qt::AlignCenter;
    Report r;
    r.content() = t;
    QVERIFY(r.prepare());
    const QImage image = r.renderPage(0, 96);
    // The union of all pixels darker than grey 128 gives the ink's bounding box.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    // Turned text is far taller than it is wide; unturned, the same text would be the other way
    // round.
    QVERIFY2(ink.height() > 3 * ink.width(), qPrintable(QString("%1x%2").arg(ink.width()).arg(ink.height())));
}

void TstReportEngine::exportsWriteFiles_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("contains");
    // Image formats write one file per page, numbered from 1 after the base name, and the others a
    // single file. Each file must begin with the row's bytes, and the text formats must hold the
    // row's line.
    QTest::newRow("png") << "png" << QStringList{"out_1.png", "out_2.png"} << QByteArray("\x89PNG") << "";
    QTest::newRow("bmp") << "bmp" << QStringList{"out_1.bmp", "out_2.bmp"} << QByteArray("BM") << "";
    QTest::newRow("jpeg") << "jpeg" << QStringList{"out_1.jpg", "out_2.jpg"} << QByteArray("\xff\xd8") << "";
    QTest::newRow("tiff") << "tiff" << QStringList{"out.tif"} << QByteArray("II*\0", 4) << "";
    QTest::newRow("html") << "html" << QStringList{"out.html"} << QByteArray("<!DOCTYPE html>") << "5B SINIFI";
    QTest::newRow("txt") << "txt" << QStringList{"out.txt"} << QByteArray("\xEF\xBB\xBF")
                         << "Toplam 215.50 Ortalama 71.83 Kişi 3\n";
    // The CSV row shows ';' between fields and a decimal comma in the formatted score.
    QTest::newRow("csv") << "csv" << QStringList{"out.csv"} << QByteArray("\xEF\xBB\xBF") << "1;1;Ali;80,00\n";
    QTest::newRow("odt") << "odt" << QStringList{"out.odt"} << QByteArray("PK") << "content.xml";
}

void TstReportEngine::exportsWriteFiles() {
    QFETCH(QString, id);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, start);
    QFETCH(QString, contains);
    std::unique_ptr<MemoryDataset> ds(resultRows());
    DatasetRegistration reg("Sonuc", ds.get());
    Report r;
    r.content() = listTemplate();
    // A page per group gives two pages, so the image formats must write two files.
    r.content().findBand("GroupHeader1")->startNewPage = true;
    r.content().findBand("GroupHeader1")->condition = "<Sonuc.\"Sinif\"> + ';'";
    QVERIFY(r.prepare());
    QCOMPARE(r.prepared().pageCount(), 2);
    QTemporaryDir dir;
    const Exporter* exporter = Exporters::find(id);
    QVERIFY(exporter);
    QString error;
    // The output name uses the exporter's own suffix, jpg for jpeg and tif for tiff, matching the
    // names in the file lists.
    QVERIFY2(exportReport(r.prepared(), id, dir.filePath("out." + exporter->suffix()), &error), qPrintable(error));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.startsWith(start), qPrintable(name));
        if (!contains.isEmpty())
            QVERIFY2(QString::fromUtf8(bytes).contains(contains), bytes.constData());
    }
    // Writing into a folder that does not exist must fail and report an error beginning with the
    // expected text.
    QVERIFY(!exportReport(r.prepared(), id, dir.filePath("no/such/folder/out." + exporter->suffix()), &error));
    QVERIFY2(error.startsWith("Dosya yazılamadı"), qPrintable(error));
}

void TstReportEngine::tiffHoldsEveryPage() {
    ReportTemplate t;
    Page& page = t.addPage();
    // A landscape first page with a black 96 × 96 box at its top left, and a portrait second page
    // holding only a text.
    page.landscape = true;
    Band& title = page.addBand(BandType::ReportTitle, "ReportTitle1", 20);
    title.addShape("Box", {0, 0, 96, 96}, ShapeKind::Rectangle).fillColor = Qt::black;
    t.addPage().addBand(BandType::ReportTitle, "ReportTitle2", 20).addText("T", {0, 0, 50, 20}, "x");
    Report r;
    r.content() = t;
    QVERIFY(r.prepare());
    QCOMPARE(r.prepared().pageCount(), 2);
    QTemporaryDir dir;
    QVERIFY(exportReport(r.prepared(), "tiff", dir.filePath("a.tif")));
    QFile f(dir.filePath("a.tif"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Little-endian readers of 16- and 32-bit values at a byte offset in the file.
    auto u16 = [&](qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    QList<QSize> sizes;
    QList<QColor> corners;
    // Walks the chain of image directories from the offset stored at byte 4; an offset of zero
    // ends it, and the cap of 5 stops a chain that loops.
    for (quint32 ifd = u32(4); ifd != 0 && sizes.size() < 5;) {
        const int count = u16(ifd);
        QHash<int, quint32> tags;
        for (int i = 0; i < count; ++i) {
            // Each entry is 12 bytes after a 2-byte count; entries of type 3 keep a 16-bit value
            // in the value field, others are read as 32-bit.
            const qsizetype e = ifd + 2 + 12 * i;
            tags.insert(u16(e), u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8));
        }
        sizes << QSize(tags[256], tags[257]);
        // Tag 279 must equal width × height × 3, three bytes per pixel, and the data starting at
        // tag 273's offset must lie inside the file.
        QCOMPARE(tags[279], tags[256] * tags[257] * 3);
        QVERIFY(tags[273] + tags[279] <= quint32(b.size()));
        // Offset of pixel (100, 100): 100 rows of width pixels plus 100 pixels, times 3 bytes
        // each.
        const qsizetype px = tags[273] + (100 * tags[256] + 100) * 3;
        corners << QColor(uchar(b[px]), uchar(b[px + 1]), uchar(b[px + 2]));
        // The next directory's offset follows the last entry of this one.
        ifd = u32(ifd + 2 + 12 * count);
    }
    const double dpi = 150;
    // At 150 dpi, A4 landscape is 1754 × 1240 pixels and portrait 1240 × 1754.
    QCOMPARE(sizes, QList<QSize>({QSize(qRound(297 / 25.4 * dpi), qRound(210 / 25.4 * dpi)),
                                  QSize(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi))}));
    // Pixel (100, 100) lies in the black box of the first page only.
    QCOMPARE(corners, QList<QColor>({QColor(Qt::black), QColor(Qt::white)}));
}

void TstReportEngine::printerGetsEachPageInItsOrientation() {
    ReportTemplate t;
    t.addPage().addBand(BandType::ReportTitle, "ReportTitle1", 20).addText("A", {0, 0, 200, 20}, "DİKEY SAYFA");
    Page& wide = t.addPage();
    wide.landscape = true;
    wide.addBand(BandType::ReportTitle, "ReportTitle2", 20).addText("B", {0, 0, 200, 20}, "YATAY SAYFA");
    Report r;
    r.content() = t;
    QVERIFY(r.prepare());
    QTemporaryDir dir;
    // A printer writing PDF lets the page sizes and text be read back with pdfinfo and pdftotext.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QString error;
    QVERIFY2(printReport(r.prepared(), &printer, &error), qPrintable(error));
    QProcess info;
    info.start("pdfinfo", {"-f", "1", "-l", "2", dir.filePath("printed.pdf")});
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // In points A4 is 595 × 842, with 841 or 842 allowed; page 2 must come out landscape, width
    // and height swapped.
    QVERIFY2(out.contains(QRegularExpression("Page +1 size: +595[.\\d]* x 84[12]")), qPrintable(out));
    QVERIFY2(out.contains(QRegularExpression("Page +2 size: +84[12][.\\d]* x 595")), qPrintable(out));
    const QString text = pdfText(dir.filePath("printed.pdf"));
    QVERIFY(text.contains("DİKEY SAYFA"));
    QVERIFY(text.contains("YATAY SAYFA"));
}

void TstReportEngine::previewNavigatesFindsAndExports() {
    MemoryDataset ds({"Ad", "Sinif", "Puan", "Yuzde"});
    // 150 rows of one class give at least three pages to move through.
    for (int i = 0; i < 150; ++i)
        ds.appendRow({QString("Öğrenci %1").arg(i + 1), "7A", double(i % 100), 0.0});
    DatasetRegistration reg("Sonuc", &ds);
    Report r;
    r.content() = listTemplate();
    QVERIFY(r.prepare());
    const int pages = r.prepared().pageCount();
    QVERIFY(pages >= 3);
    PreviewDialog dialog(r.prepared());
    dialog.show();
    auto* pageBox = dialog.findChild<QSpinBox*>("pageBox");
    auto* view = dialog.findChild<QLabel*>("pageView");
    QVERIFY(pageBox && view);
    QCOMPARE(dialog.findChild<QLabel*>("pageCountLabel")->text(), QString("/ %1").arg(pages));
    // Next from page index 0 shows index 1, displayed as 2 in the one-based spin box.
    QTest::mouseClick(dialog.findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), 1);
    QCOMPARE(pageBox->value(), 2);
    QTest::mouseClick(dialog.findChild<QPushButton*>("lastButton"), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), pages - 1);
    // Next on the last page leaves it there.
    QTest::mouseClick(dialog.findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), pages - 1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("firstButton"), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), 0);

    const int width100 = view->pixmap().width();
    // Index 5 of the zoom box is 200%; the page pixmap must then be about twice as wide, within 2
    // pixels for rounding.
    dialog.findChild<QComboBox*>("zoomBox")->setCurrentIndex(5); // %200
    QCOMPARE(dialog.zoom(), 2.0);
    QVERIFY(qAbs(view->pixmap().width() - 2 * width100) <= 2);

    // Find goes to the page holding the text.
    int expectedPage = -1;
    // The expected page is the first whose lines hold the text; the lower-case query shows find
    // ignores case.
    for (int i = 0; i < pages && expectedPage < 0; ++i)
        if (r.prepared().pageLines(i).join("\n").contains("Öğrenci 120"))
            expectedPage = i;
    QVERIFY(dialog.find("öğrenci 120"));
    QCOMPARE(dialog.currentPage(), expectedPage);

    QTemporaryDir dir;
    // The messages shown while this lives are read back through dialogs.texts(), so the
    // confirmation after export can be checked.
    widgets::ScriptedDialogs dialogs;
    QVERIFY(dialog.exportTo("pdf", dir.filePath("p.pdf")));
    QVERIFY(pdfText(dir.filePath("p.pdf")).contains("Öğrenci 150"));
    QCOMPARE(dialogs.texts(), QStringList{"Rapor kaydedildi:\n" + dir.filePath("p.pdf")});
}

void TstReportEngine::savedFileGetsItsExtension_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // An extension is added unless the typed name already ends in one belonging to the chosen
    // format, in any case; a point inside the name, as in "8.A", does not count as an extension.
    QTest::newRow("no extension") << "pdf"
                                  << "liste"
                                  << "liste.pdf";
    QTest::newRow("a class name with a point") << "pdf"
                                               << "8.A"
                                               << "8.A.pdf";
    QTest::newRow("its extension") << "pdf"
                                   << "liste.pdf"
                                   << "liste.pdf";
    QTest::newRow("its extension in capitals") << "pdf"
                                               << "LISTE.PDF"
                                               << "LISTE.PDF";
    // Another format's extension is kept as part of the name, and the chosen format's own is
    // appended after it.
    QTest::newRow("another format's extension") << "csv"
                                                << "liste.pdf"
                                                << "liste.pdf.csv";
    // A format accepts more than one extension: jpg for jpeg, htm for html.
    QTest::newRow("jpg for jpeg") << "jpeg"
                                  << "sayfa.jpg"
                                  << "sayfa.jpg";
    QTest::newRow("htm for html") << "html"
                                  << "karne.htm"
                                  << "karne.htm";
}

// A name typed without its format's extension gets it; a short message names
// the file saved; the file offered and the print job carry the report's title.
void TstReportEngine::savedFileGetsItsExtension() {
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    MemoryDataset ds({"Ad", "Sinif", "Puan", "Yuzde"});
    ds.appendRow({"Ayşe", "8A", 90.0, 90.0});
    DatasetRegistration reg("Sonuc", &ds);
    Report r;
    r.content() = listTemplate();
    QVERIFY(r.prepare());
    // The title gives the window title after its prefix, and the suggested file name shows its "/"
    // and ":" each replaced by "-".
    PreviewDialog dialog(r.prepared(), nullptr, "8/A: Fen Listesi");
    QCOMPARE(dialog.windowTitle(), QString("Önizleme - 8/A: Fen Listesi"));
    QTemporaryDir dir;
    widgets::ScriptedDialogs dialogs;
    // The next file dialog answers with this path.
    dialogs.chooseFile(dir.filePath(typed));
    QAction* action = dialog.findChild<QAction*>("export_" + format);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(dialogs.suggestedFiles(), QStringList{"8-A- Fen Listesi." + Exporters::find(format)->suffix()});
    QVERIFY2(QFileInfo::exists(dir.filePath(saved)), qPrintable(QDir(dir.path()).entryList().join(", ")));
    // Exactly one file must be written, under the final name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QCOMPARE(dialogs.texts(), QStringList{"Rapor kaydedildi:\n" + dir.filePath(saved)});

    QString job;
    // The hook answers for the print dialog: it records the job name and returns false, cancelling
    // the print.
    setPrintDialogHook([&job](QPrinter& printer, int, QWidget*) {
        job = printer.docName();
        return false;
    });
    QTest::mouseClick(dialog.findChild<QPushButton*>("printButton"), Qt::LeftButton);
    // Cleared right after the click so this hook does not reach later tests.
    setPrintDialogHook({});
    QCOMPARE(job, QString("8/A: Fen Listesi"));
}

void TstReportEngine::printAsksAndHonoursRangeAndCopies_data() {
    QTest::addColumn<int>("range"); // QPrinter::PrintRange
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QList<int>>("printed"); // page numbers, in order
    // Four pages: the first template page prints as one page, then one for each of the three title
    // pages.
    QTest::newRow("every page") << int(QPrinter::AllPages) << "" << 1 << true << true << QList<int>{1, 2, 3, 4};
    QTest::newRow("one card again") << int(QPrinter::PageRange) << "3" << 1 << true << true << QList<int>{3};
    QTest::newRow("range, two copies collated")
        << int(QPrinter::PageRange) << "2-3" << 2 << true << true << QList<int>{2, 3, 2, 3};
    // Without collation each page's copies come together, 1, 1, 4, 4; with collation the range
    // repeats, 2, 3, 2, 3.
    QTest::newRow("pages, copies together")
        << int(QPrinter::PageRange) << "1,4" << 2 << false << true << QList<int>{1, 1, 4, 4};
    // The current page is page 2 because the test clicks next once before printing.
    QTest::newRow("current page") << int(QPrinter::CurrentPage) << "" << 1 << true << true << QList<int>{2};
    QTest::newRow("cancelled") << int(QPrinter::AllPages) << "" << 1 << true << false << QList<int>{};
}

// "Yazdır" asks through the print dialog, then prints what it was told:
// one student's card of 36 pages, not all of them.
void TstReportEngine::printAsksAndHonoursRangeAndCopies() {
    QFETCH(int, range);
    QFETCH(QString, pages);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, accept);
    QFETCH(QList<int>, printed);
    ReportTemplate t;
    Page& page = t.addPage();
    // Every page prints KARNE with its page number, which is how the printed pages are told apart
    // in the PDF text.
    page.addBand(BandType::ReportTitle, "ReportTitle1", 20).addText("A", {0, 0, 300, 20}, "KARNE [Page#]");
    Band& b = page.addBand(BandType::MasterData, "MasterData1", 20);
    b.addText("B", {0, 0, 200, 20}, "satır");
    for (int i = 0; i < 3; ++i)
        t.addPage()
            .addBand(BandType::ReportTitle, QString("Title%1").arg(i), 20)
            .addText("A", {0, 0, 300, 20}, "KARNE [Page#]");
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageCount(), 4);
    QTemporaryDir dir;
    const QString file = dir.filePath("printed.pdf");
    int asked = 0, askedPages = 0;
    // The hook answers for the print dialog: it sets PDF output, the range, copies and collation
    // from the row, records the page count offered, and returns whether the user accepted.
    setPrintDialogHook([&](QPrinter& printer, int pageCount, QWidget*) {
        ++asked;
        askedPages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(QPrinter::PrintRange(range));
        if (!pages.isEmpty())
            printer.setPageRanges(QPageRanges::fromString(pages));
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        return accept;
    });
    // The scope guard clears the hook on every exit, including a failing check that returns early.
    const auto restore = qScopeGuard([] { setPrintDialogHook({}); });
    PreviewDialog dialog(r.prepared());
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("nextButton"), Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>("printButton"), Qt::LeftButton);
    // The dialog must be asked exactly once and offered all 4 pages.
    QCOMPARE(asked, 1);
    QCOMPARE(askedPages, 4);
    if (printed.isEmpty()) {
        // A cancelled dialog prints nothing, so no file is created.
        QVERIFY(!QFile::exists(file));
        return;
    }
    // pdftotext separates pages with form feeds; each page's number is read from its KARNE text,
    // giving the printed order.
    const QStringList text = pdfText(file).split('\f', Qt::SkipEmptyParts);
    QList<int> numbers;
    for (const QString& p : text) {
        const auto m = QRegularExpression("KARNE (\\d+)").match(p);
        if (m.hasMatch())
            numbers << m.captured(1).toInt();
    }
    QCOMPARE(numbers, printed);
}

// QTEST_MAIN creates the application object that the widget tests need and runs every private
// slot.
QTEST_MAIN(TstReportEngine)
#include "tst_report_engine.moc"
