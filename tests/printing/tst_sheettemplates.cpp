/*
 * Tests the sheet templates and printing runs by building a SheetRun from a SheetDescription,
 * calling prepare(), and inspecting the prepared report's page items by name through
 * run.items(page, name) or the raw item list. Marks and frames are measured from the top-left of
 * their frame and compared with the offsets the description gives: numberColumns, digitTop plus 16
 * per digit row, blankFrames, and the coded layout fields. The tests cover the four-column number
 * rule, the template names, where number, coded and session marks land, how sheets fill pages, the
 * student text lines, an empty student list, and an XML round trip of every template.
 */
#include "tests/printing/printfixture.h"

#include <QtTest>

using namespace sheets;

// Lets SheetChoice serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(sheets::SheetChoice)

namespace {

// Turns the millimetre margins used below (a 10 mm left edge and the sheet's topMargin) into
// report units.
constexpr double unitsPerMm = report::unitsPerMm;

// Writes the digit slots as one string, with '_' for a null slot, so that an uncodable number
// compares as "____" in one QCOMPARE.
QString digitsText(const CodedNumber& c) {
    QString s;
    for (QChar d : c.digits)
        s += d.isNull() ? QChar(u'_') : d;
    return s;
}

// Student numbers 100, 101, …; codedPageArrangement relies on this to predict each sheet's last
// digit as (100 + index) % 10.
QVariantList numbers(int count) {
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << 100 + i;
    return list;
}

} // namespace

class TestSheetTemplates : public QObject {
    Q_OBJECT
private slots:
    void codedNumberRule_data();
    void codedNumberRule();
    void eighteenTemplatesWithTheirNames();
    void codedSheetsMarkTheNumber_data();
    void codedSheetsMarkTheNumber();
    void uncodableNumbersPrintWithoutMarks_data();
    void uncodableNumbersPrintWithoutMarks();
    void codedPageArrangement_data();
    void codedPageArrangement();
    void blankPageArrangement_data();
    void blankPageArrangement();
    void sessionMarksAlsoOnBlankSheets_data();
    void sessionMarksAlsoOnBlankSheets();
    void studentBlockTexts_data();
    void studentBlockTexts();
    void emptyStudentListGivesAnEmptyReport();
    void templatesSurviveTheirXml();
};

void TestSheetTemplates::codedNumberRule_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("ok");
    // The digits column expects every slot padded on the left with zeros, e.g. "305" gives "0305";
    // a number that fails gets only null slots.
    QTest::addColumn<QString>("digits");
    // Every column carries a digit: a digit the reader loses leaves a blank
    // column, never a shorter number.
    QTest::newRow("7") << "7" << true << "0007";
    QTest::newRow("305") << "305" << true << "0305";
    QTest::newRow("1234") << "1234" << true << "1234";
    QTest::newRow("0") << "0" << true << "0000";
    QTest::newRow("9999") << "9999" << true << "9999";
    QTest::newRow("1000") << "1000" << true << "1000";
    QTest::newRow("leading zeros as stored text") << "0042" << true << "0042";
    // Four columns cannot hold these: printed they would be another
    // student's number (12345 as 2345), so they are not coded at all.
    QTest::newRow("12345") << "12345" << false << "____";
    QTest::newRow("1234567") << "1234567" << false << "____";
    QTest::newRow("10000") << "10000" << false << "____";
    QTest::newRow("empty") << "" << false << "____";
    QTest::newRow("negative") << "-5" << false << "____";
    QTest::newRow("not a number") << "12a" << false << "____";
}

void TestSheetTemplates::codedNumberRule() {
    QFETCH(QString, number);
    QFETCH(bool, ok);
    QFETCH(QString, digits);
    // Both the ok flag and the slots are checked, so a failing number must also leave every slot
    // null.
    const CodedNumber c = codedNumber(number);
    QCOMPARE(c.ok, ok);
    QCOMPARE(digitsText(c), digits);
}

void TestSheetTemplates::eighteenTemplatesWithTheirNames() {
    // Names come out per description in the order of sheetDescriptions(), the blank template
    // before the coded one, so the list order is part of the check.
    const QStringList expected{
        "R40_ABCDE_KODSUZ", "R40_ABCDE_KODLU", "R40_ABCD_KODSUZ", "R40_ABCD_KODLU", "R40_ABC_KODSUZ", "R40_ABC_KODLU",
        "SBS_Kodsuz",       "SBS_Kodlu",       "Teog1_Kodsuz",    "Teog1_Kodlu",    "Teog2_Kodsuz",   "Teog2_Kodlu",
        "LGS_Kodsuz",       "LGS_Kodlu",       "LGS1_Kodsuz",     "LGS1_Kodlu",     "LGS2_Kodsuz",    "LGS2_Kodlu"};
    QStringList names;
    for (const SheetDescription& d : sheetDescriptions()) {
        names << buildSheetTemplate(d, false).name << buildSheetTemplate(d, true).name;
    }
    QCOMPARE(names, expected);
}

void TestSheetTemplates::codedSheetsMarkTheNumber_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("boxes");
    // Five choices each get 7, 305 and 1234; ABC adds 0, and ABCD adds a number given as text, to
    // show a string QVariant is coded like an int.
    const struct {
        const char* name;
        SheetChoice choice;
    } kinds[] = {{"ABCDE", SheetChoice::ABCDE},
                 {"SBS", SheetChoice::SBS},
                 {"TEOG1", SheetChoice::TEOG1},
                 {"LGS", SheetChoice::LGS},
                 {"LGS2", SheetChoice::LGS2}};
    for (const auto& k : kinds) {
        QTest::addRow("%s 7", k.name) << k.choice << QVariant(7) << "0007";
        QTest::addRow("%s 305", k.name) << k.choice << QVariant(305) << "0305";
        QTest::addRow("%s 1234", k.name) << k.choice << QVariant(1234) << "1234";
    }
    QTest::newRow("ABC 0") << SheetChoice::ABC << QVariant(0) << "0000";
    QTest::newRow("ABCD number as text") << SheetChoice::ABCD << QVariant("9080") << "9080";
}

void TestSheetTemplates::codedSheetsMarkTheNumber() {
    QFETCH(SheetChoice, choice);
    QFETCH(QVariant, number);
    QFETCH(QString, boxes);
    const SheetDescription& sheet = sheetDescription(choice);
    // One coded student on one page, so run.items(0, …) holds exactly this sheet's boxes and
    // marks.
    SheetRun run(sheet, true, {number});
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QCOMPARE(run.report.prepared().pageCount(), 1);
    const QRectF frame = run.items(0, "Cerceve").first().object.geometry;
    QString shown;
    // Column c uses the text box L(c+2) and the mark No(c+2); an empty box must have no mark.
    for (int c = 0; c < 4; ++c) {
        const auto box = run.items(0, QStringLiteral("L%1").arg(c + 2));
        QCOMPARE(box.size(), 1);
        const QString text = box.first().object.text;
        shown += text.isEmpty() ? QStringLiteral("_") : text;
        const auto marks = run.items(0, QStringLiteral("No%1").arg(c + 2));
        if (text.isEmpty()) {
            QVERIFY(marks.isEmpty());
            continue;
        }
        QCOMPARE(marks.size(), 1);
        // The mark lies over the printed bubble of its digit, within a
        // quarter of a unit.
        const QPointF centre = marks.first().object.geometry.center() - frame.topLeft();
        // The mark centre must be at x = numberColumns[c] and y = digitTop + 16 * digit; digit 3
        // in any column, for instance, is expected at digitTop + 48.
        const int digit = text.toInt();
        QVERIFY2(std::abs(centre.x() - sheet.numberColumns[c]) < 0.25, qPrintable(QString::number(centre.x())));
        QVERIFY2(std::abs(centre.y() - (sheet.digitTop + 16 * digit)) < 0.25, qPrintable(QString::number(centre.y())));
        QVERIFY(marks.first().object.fillColor == QColor(Qt::black));
    }
    QCOMPARE(shown, boxes);
    // Every number in this data is codable, so nothing may be listed as uncoded.
    QVERIFY(run.printer->uncoded().isEmpty());
    // The coded mark stands below the second column's digit 9.
    const auto coded = run.items(0, codedMarkName);
    QCOMPARE(coded.size(), 1);
    const QPointF centre = coded.first().object.geometry.center() - frame.topLeft();
    QVERIFY(std::abs(centre.x() - sheet.numberColumns[1]) < 0.25);
    // 16 * 10 puts the coded mark one row below digit 9, at digitTop + 160.
    QVERIFY(std::abs(centre.y() - (sheet.digitTop + 16 * 10)) < 0.25);
    QVERIFY(coded.first().object.fillColor == QColor(Qt::black));
}

void TestSheetTemplates::uncodableNumbersPrintWithoutMarks_data() {
    QTest::addColumn<QVariant>("number");
    QTest::newRow("12345") << QVariant(12345);
    QTest::newRow("1234567") << QVariant(1234567);
    // A null int variant and a null string variant both count as no number.
    QTest::newRow("empty") << QVariant(QMetaType(QMetaType::Int));
    QTest::newRow("empty text") << QVariant(QString());
}

void TestSheetTemplates::uncodableNumbersPrintWithoutMarks() {
    // Between two students with good numbers: their sheets stay coded.
    QFETCH(QVariant, number);
    // The uncodable number sits between 12 and 34, so the check also shows it does not disturb its
    // neighbours' coding.
    SheetRun run(sheetDescription(SheetChoice::ABCDE), true, {QVariant(12), number, QVariant(34)});
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QCOMPARE(run.report.prepared().pageCount(), 1);
    QCOMPARE(run.items(0, "Cerceve").size(), 3);
    // 0012 and 0034 mark every column; the student between marks none.
    for (const char* column : {"No2", "No3", "No4", "No5"})
        QCOMPARE(run.items(0, column).size(), 2);
    QStringList fourth;
    for (const auto& item : run.items(0, "L5"))
        fourth << item.object.text;
    // The last column's boxes in sheet order: "2" from 0012, empty for the middle student, "4"
    // from 0034.
    QCOMPARE(fourth, (QStringList{"2", "", "4"}));
    // The uncoded list holds the number's text, e.g. "12345", and an empty QString for a null
    // variant.
    QCOMPARE(run.printer->uncoded(), QStringList{number.isNull() ? QString() : number.toString()});
    // Without its number the sheet is marked by hand: no coded mark either.
    QCOMPARE(run.items(0, codedMarkName).size(), 2);
}

// Pages follow from students and perPage: 9 students at 4 per page give 3 pages holding 4, 4 and
// 1; 5 SBS students at 2 per page give 3 pages.
void TestSheetTemplates::codedPageArrangement_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("perPage");
    QTest::newRow("40 questions, 9 students") << SheetChoice::ABCDE << 9 << 3 << 4;
    QTest::newRow("40 questions, 4 students") << SheetChoice::ABC << 4 << 1 << 4;
    QTest::newRow("SBS, 5 students") << SheetChoice::SBS << 5 << 3 << 2;
    QTest::newRow("TEOG 2, 2 students") << SheetChoice::TEOG2 << 2 << 1 << 2;
    QTest::newRow("LGS, 3 students") << SheetChoice::LGS << 3 << 2 << 2;
    QTest::newRow("LGS 1, 4 students") << SheetChoice::LGS1 << 4 << 2 << 2;
}

void TestSheetTemplates::codedPageArrangement() {
    QFETCH(SheetChoice, choice);
    QFETCH(int, students);
    QFETCH(int, pages);
    QFETCH(int, perPage);
    const SheetDescription& sheet = sheetDescription(choice);
    SheetRun run(sheet, true, numbers(students));
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QCOMPARE(run.report.prepared().pageCount(), pages);
    const double left = 10 * unitsPerMm;
    const double top = sheet.topMargin * unitsPerMm;
    int printed = 0;
    for (int p = 0; p < pages; ++p) {
        const auto frames = run.items(p, "Cerceve");
        // Full pages hold perPage frames; the last holds whatever students remain.
        QCOMPARE(frames.size(), p < pages - 1 ? perPage : students - printed);
        for (int i = 0; i < frames.size(); ++i) {
            const QRectF g = frames[i].object.geometry;
            QCOMPARE(g.size(), sheet.frame);
            // Rows go left to right, then down.
            const int column = sheet.codedColumns > 1 ? i % sheet.codedColumns : 0;
            const int row = sheet.codedColumns > 1 ? i / sheet.codedColumns : i;
            const QPointF expected(left + column * sheet.codedColumnWidth + sheet.codedFrame.x(),
                                   top + row * sheet.codedBandHeight + sheet.codedFrame.y());
            QVERIFY2((g.topLeft() - expected).manhattanLength() < 0.01,
                     qPrintable(QStringLiteral("page %1 sheet %2").arg(p).arg(i)));
            // Each sheet carries its own student's number.
            QCOMPARE(run.items(p, "L5")[i].object.text, QString::number((100 + printed + i) % 10));
        }
        printed += frames.size();
    }
    QCOMPARE(printed, students);
}

void TestSheetTemplates::blankPageArrangement_data() {
    QTest::addColumn<SheetChoice>("choice");
    for (const SheetDescription& d : sheetDescriptions())
        QTest::newRow(qPrintable(d.blankName)) << d.choice;
}

void TestSheetTemplates::blankPageArrangement() {
    QFETCH(SheetChoice, choice);
    const SheetDescription& sheet = sheetDescription(choice);
    SheetRun run(sheet, false);
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QCOMPARE(run.report.prepared().pageCount(), 1);
    const QPointF origin(10 * unitsPerMm, sheet.topMargin * unitsPerMm);
    // Blank pages carry four sheets for the 40-question family and two otherwise, each at origin +
    // blankFrames[k] in item order.
    const int count = sheet.family == SheetFamily::Questions40 ? 4 : 2;
    QCOMPARE(sheet.blankFrames.size(), count);
    const auto& items = run.report.prepared().pages[0].items;
    int frames = 0;
    int bubbles = 0;
    for (const auto& item : items) {
        if (item.object.name.startsWith("Cerceve")) {
            QCOMPARE(item.object.geometry.topLeft(), origin + sheet.blankFrames[frames]);
            QCOMPARE(item.object.geometry.size(), sheet.frame);
            QCOMPARE(item.object.lineWidth, 4.0);
            ++frames;
        } else if (item.object.type == report::ObjectType::Shape && item.object.shape == report::ShapeKind::Ellipse &&
                   !item.object.fillColor.isValid()) {
            QCOMPARE(item.object.geometry.width(), 12.85);
            ++bubbles;
        }
    }
    QCOMPARE(frames, count);
    // Per sheet: 40 bubbles plus one per booklet column plus rows × columns of every answer block.
    int perSheet = 40 + int(sheet.bookletColumns.size());
    for (const AnswerBlock& b : sheet.blocks)
        perSheet += b.rows * int(b.columns.size());
    QCOMPARE(bubbles, count * perSheet);
    // Blank sheets print no number.
    for (const auto& item : items)
        if (item.object.name.startsWith('L') && item.object.name.size() <= 3)
            QVERIFY(item.object.text.isEmpty());
}

void TestSheetTemplates::sessionMarksAlsoOnBlankSheets_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<int>("column");
    // The column is where the session mark sits: 0 for TEOG 1 and LGS 1, 3 for TEOG 2 and LGS 2,
    // and -1 where no session mark is printed.
    QTest::newRow("TEOG 1") << SheetChoice::TEOG1 << 0;
    QTest::newRow("TEOG 2") << SheetChoice::TEOG2 << 3;
    QTest::newRow("LGS 1") << SheetChoice::LGS1 << 0;
    QTest::newRow("LGS 2") << SheetChoice::LGS2 << 3;
    QTest::newRow("SBS") << SheetChoice::SBS << -1;
    QTest::newRow("LGS") << SheetChoice::LGS << -1;
    QTest::newRow("40 questions") << SheetChoice::ABCDE << -1;
}

void TestSheetTemplates::sessionMarksAlsoOnBlankSheets() {
    QFETCH(SheetChoice, choice);
    QFETCH(int, column);
    const SheetDescription& sheet = sheetDescription(choice);
    for (bool coded : {false, true}) {
        SheetRun run(sheet, coded, {QVariant(5)});
        QVERIFY(run.prepare());
        int marks = 0;
        for (const auto& item : run.report.prepared().pages[0].items) {
            if (!item.object.name.startsWith("Oturum"))
                continue;
            // A mark named exactly "Oturum" is measured from "Cerceve", any other "Oturum…" mark
            // from "Cerceve2".
            const QRectF frame =
                run.items(0, item.object.name == "Oturum" ? "Cerceve" : "Cerceve2").first().object.geometry;
            const QPointF centre = item.object.geometry.center() - frame.topLeft();
            QCOMPARE(centre.x(), sheet.numberColumns[column]);
            // Session marks share the coded mark's row, digitTop + 160.
            QVERIFY(std::abs(centre.y() - (sheet.digitTop + 160)) < 1e-9);
            QVERIFY(item.object.fillColor == QColor(Qt::black));
            ++marks;
        }
        // One student coded gives one mark; a blank page gives one per blank frame; column -1
        // gives none on either.
        QCOMPARE(marks, column < 0 ? 0 : (coded ? 1 : int(sheet.blankFrames.size())));
    }
}

void TestSheetTemplates::studentBlockTexts_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QStringList>("lines");
    // Blank sheets expect a 40-dot writing line, with a spaced caption except on the 40-question
    // sheet, which uses the slashed caption.
    const QString dots(40, u'.');
    const QString spaced = QStringLiteral("Sınıf          Şube          Öğrenci No");
    const QString slashed = QStringLiteral("Sınıf / Şube / Öğrenci No");
    QTest::newRow("40 questions blank") << SheetChoice::ABCDE << false
                                        << QStringList{"Adı Soyadı", dots, slashed, dots};
    QTest::newRow("SBS blank") << SheetChoice::SBS << false << QStringList{"Adı Soyadı", dots, spaced, dots};
    QTest::newRow("TEOG 2 blank") << SheetChoice::TEOG2 << false << QStringList{"Adı Soyadı", dots, spaced, dots};
    QTest::newRow("LGS blank") << SheetChoice::LGS << false << QStringList{"Adı Soyadı", dots, spaced, dots};
    QTest::newRow("40 questions coded") << SheetChoice::ABC << true
                                        << QStringList{"Adı Soyadı", "Ayşe0 Yılmaz", slashed, "8 / A / 305"};
    QTest::newRow("TEOG 1 coded") << SheetChoice::TEOG1 << true
                                  << QStringList{"Adı Soyadı", "Ayşe0 Yılmaz", slashed, "8 / A / 305"};
    QTest::newRow("LGS 1 coded") << SheetChoice::LGS1 << true
                                 << QStringList{"Adı Soyadı", "Ayşe0 Yılmaz", slashed, "8 / A     305"};
}

void TestSheetTemplates::studentBlockTexts() {
    QFETCH(SheetChoice, choice);
    QFETCH(bool, coded);
    QFETCH(QStringList, lines);
    SheetRun run(sheetDescription(choice), coded, {305});
    QVERIFY(run.prepare());
    QStringList texts;
    // The four text items Ogrenci1 to Ogrenci4 are each printed turned by 90 and are compared in
    // that order.
    for (int i = 1; i <= 4; ++i) {
        const auto item = run.items(0, QStringLiteral("Ogrenci%1").arg(i)).first().object;
        QCOMPARE(item.rotation, 90);
        texts << item.text;
    }
    QCOMPARE(texts, lines);
}

void TestSheetTemplates::emptyStudentListGivesAnEmptyReport() {
    // No student list is passed: the run must still prepare, giving no page or one page without
    // any frame.
    SheetRun run(sheetDescription(SheetChoice::SBS), true);
    QVERIFY(run.prepare());
    QVERIFY(run.report.prepared().pageCount() <= 1);
    if (run.report.prepared().pageCount() == 1)
        QVERIFY(run.items(0, "Cerceve").isEmpty());
}

void TestSheetTemplates::templatesSurviveTheirXml() {
    for (const SheetDescription& d : sheetDescriptions()) {
        for (bool coded : {false, true}) {
            // Every description, blank and coded, must read back from its own XML without error
            // and compare equal to the template that wrote it.
            const report::ReportTemplate t = buildSheetTemplate(d, coded);
            report::ReportTemplate back;
            QString error;
            QVERIFY2(back.fromXml(t.toXml(), &error), qPrintable(error));
            QVERIFY2(back == t, qPrintable(t.name));
        }
    }
}

QTEST_MAIN(TestSheetTemplates)
#include "tst_sheettemplates.moc"
