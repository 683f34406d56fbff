// Detail reports: one row per student with the answer to every question,
// and per question the counts of right, wrong and blank answers.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

#include <cmath>

namespace templates {

using namespace report;

namespace {

// Dataset name for every field expression in these reports. The generated script also names
// `Sorgu` literally, so both must change together.
const QString S = QStringLiteral("Sorgu");

// Zero-pads to two digits, e.g. two(7) gives "07" and two(40) gives "40". This matches the
// script's pad(), so variable names built here ("D07") and in the script agree. From 100 up, both
// give three digits.
QString two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// Settings for one variant of the detail report; the three public functions below each fill one.
struct DetailKind {
    QString component;
    // Sets the number of question columns and counter variables, and the script's Q. It also
    // divides the free width in cellWidth.
    int questions;
    bool ktt; // KTT heading, row number, hidden zeros, blank-count reset
    // Page margins, passed to Builder::page in the order left, right, top, bottom.
    double left, right, top, bottom;
    QString examDataset; // SBS-TEOG and LGS: the exam name line
};

// The counting script. Counters run over the whole report: they start at
// zero with its first page, not with every page.
QString script(const DetailKind& k) {
    // Q is replaced by the question count. Page1OnBeforePrint returns on any page but the first,
    // so the D, Y and b counters add up over the whole report. Each data row then adds one to the
    // right, wrong or blank counter of every question.
    QString s =
        QStringLiteral(
            "var Q = %1;\n"
            "function pad(i) { return (i < 10 ? '0' : '') + i; }\n"
            "function text(v) { return v === null || v === undefined ? '' : String(v); }\n"
            "function Page1OnBeforePrint(pageNumber) {\n"
            "  if (pageNumber !== 1) return;\n"
            "  set('OCevap', '');\n"
            "  for (var i = 1; i <= Q; i++) { set('D' + pad(i), 0); set('Y' + pad(i), 0); set('b' + pad(i), 0); }\n"
            "}\n"
            "// Every row of the report shares the booklet's key.\n"
            "function PageHeader1OnBeforePrint(sender) {\n"
            "  var key = text(value('<Sorgu.\"DCevap\">'));\n"
            "  for (var i = 1; i <= Q; i++) findObject('C' + i).text = key.charAt(i - 1);\n"
            "}\n"
            "// Upper case is a right answer; lower case and '*' wrong; blank or\n"
            "// past the end of the answers blank.\n"
            "function MasterData1OnBeforePrint(sender) {\n"
            "  var answers = text(value('<Sorgu.\"Cevap\">'));\n"
            "  var key = text(value('<Sorgu.\"DCevap\">'));\n"
            "  for (var i = 1; i <= Q; i++) {\n"
            "    var c = answers.charAt(i - 1), n = pad(i);\n"
            "    if (c === '' || c === ' ') set('b' + n, get('b' + n) + 1);\n"
            "    else if (c === key.charAt(i - 1)) set('D' + n, get('D' + n) + 1);\n"
            "    else set('Y' + n, get('Y' + n) + 1);\n"
            "  }\n"
            "}\n")
            .arg(k.questions);
    // Only KTT reports get this summary handler. Its function name must match the onBeforePrint
    // set on ReportSummary1 further down.
    if (k.ktt) {
        s += QStringLiteral("// A question every printed student left blank, one past the end of\n"
                            "// the exam, shows no blank count.\n"
                            "function ReportSummary1OnBeforePrint(sender) {\n"
                            "  var rows = Number(value('Line'));\n"
                            "  for (var i = 1; i <= Q; i++) if (get('B' + pad(i)) == rows) set('B' + pad(i), 0);\n"
                            "}\n");
    }
    // The bar's designed width stands for 100 %.
    return s + barScript(QStringLiteral("grafikOnBeforePrint"), S, "Yuzde", QStringLiteral("v / 100 * sender.width"));
}

// Builds the template in order: script, variables, page, bands, columns. One x runs left to right
// over the header, data and summary bands, so a question's heading, answer and counters share one
// column.
ReportTemplate detail(const DetailKind& k) {
    Builder b(k.component);
    ReportTemplate& t = b.content();
    // The handler names set on the page and bands below must match the function names inside this
    // script.
    t.script = script(k);
    // One D, Y and B variable per question, each starting at 0. The names are padded like the
    // script's pad(), e.g. D01 to D40.
    for (int i = 1; i <= k.questions; ++i) {
        t.setVariable("D" + two(i), 0, QStringLiteral(" Dogrular"));
        t.setVariable("Y" + two(i), 0, QStringLiteral(" Yanlislar"));
        t.setVariable("B" + two(i), 0, QStringLiteral(" Yanlislar"));
    }
    t.setVariable(QStringLiteral("OCevap"), QString());
    // The final true asks Builder::page for a landscape page.
    Page& page = b.page(k.left, k.right, k.top, k.bottom, true);
    page.onBeforePrint = QStringLiteral("Page1OnBeforePrint");
    // Taken after page(), because width() gives 0 while no page exists.
    const double w = b.width();

    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 96);
    head.onBeforePrint = QStringLiteral("PageHeader1OnBeforePrint");
    // KTT header: a 40 × 11 mm logo on the left, with the text starting 8 units right of it.
    if (k.ktt) {
        b.logo(head, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
        const double x = mm(40) + 8;
        b.text(head, {x, 0, w - x, 20},
               show(S, "Sinif") + " / " + show(S, "Sube") +
                   QStringLiteral(" SINIFI [Uppercase(<Sorgu.\"Ders\">)] DERSİ"),
               title());
        b.text(head, {x, 20, w - x, 20}, QStringLiteral("SORU ANALİZİ"), title());
        b.examLine(head, {x, 42, w - x, 14}, QStringLiteral("Sınav Tanımları"));
    } else {
        // Three header cells at 50 %, 25 % and 25 % of the width. The last two have no text of
        // their own, only the names Ders and KT.
        b.text(head, {0, 0, w * 0.5, 20}, QStringLiteral("Sınav Adı: ") + show(k.examDataset, "SinavAdi"),
               title().left());
        b.text(head, {w * 0.5, 0, w * 0.25, 20}, QString(), title(), QStringLiteral("Ders"));
        b.text(head, {w * 0.75, 0, w * 0.25, 20}, QString(), title(), QStringLiteral("KT"));
    }
    // Rows hold a long name on two lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 20);
    rows.onBeforePrint = QStringLiteral("MasterData1OnBeforePrint");
    // The percentages stand upright in a taller row to fit their cells.
    const double percentRow = 36;
    // Three 14-high count rows (D, Y, B), the upright percent row and 4 spare: 42 + 36 + 4 = 82.
    Band& summary = b.band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 3 * 14 + percentRow + 4);
    if (k.ktt)
        summary.onBeforePrint = QStringLiteral("ReportSummary1OnBeforePrint");

    // Widths: the question cells share what the fixed columns leave.
    const double number = k.ktt ? 26 : 0, name = 120, count = 28, net = 44, percent = 40, bar = k.ktt ? 100 : 110;
    // Question cells share what is left after the fixed columns and 8 spare, which include the
    // 4-unit gap before the bar. The result is rounded down to a tenth. For example, if w were 800
    // with KTT: the fixed columns take 394, leaving 406; 406 / 40 = 10.15, stored as 10.1.
    const double cellWidth =
        std::floor((w - number - name - 2 * count - net - percent - bar - 8) / k.questions * 10) / 10;
    // Column headings start at 60, below the title lines, in two 18-high rows: question number
    // above, key letter below.
    const double top = 60, h = 18;
    double x = 0;
    // Summary counters print at size 7. KTT reports hide their zeros.
    Style counter = cell().big(7);
    if (k.ktt)
        counter.noZeros();
    if (k.ktt) {
        // "S.N." spans both heading rows. [Line] prints the row number.
        b.text(head, {x, top, number, 2 * h}, QStringLiteral("S.N."), heading());
        b.text(rows, {x, 0, number, rows.height}, QStringLiteral("[Line]"), cell());
        x += number;
    }
    b.text(head, {x, top, name, 2 * h}, k.ktt ? QStringLiteral("ADI SOYADI") : QStringLiteral("Adı Soyadı"), heading());
    b.text(rows, {x, 0, name, rows.height}, show(S, "Ad") + " " + show(S, "Soyad"), cell().left());
    // TOPLAM is 20 narrower than the name column; that strip holds the D, Y, B and % labels.
    b.text(summary, {x, 0, name - 20, 3 * 14 + percentRow}, QStringLiteral("TOPLAM:"), heading());
    const QStringList labels = {"D", "Y", "B", "%"};
    // Labels D, Y and B sit at y 0, 14 and 28, each 14 high. "%" sits at 42 with the taller
    // percentRow.
    for (int r = 0; r < labels.size(); ++r)
        b.text(summary, {x + name - 20, 14.0 * r, 20, r < 3 ? 14 : percentRow}, labels[r], heading());
    x += name;
    for (int i = 1; i <= k.questions; ++i) {
        const QRectF column(x, 0, cellWidth, 14);
        Style questionNumber = heading().big(6);
        questionNumber.bold = false;
        b.text(head, {x, top, cellWidth, h}, QString::number(i), questionNumber);
        // The key cell is named C1, C2 and so on without padding, because the header script finds
        // it with 'C' + i.
        b.text(head, {x, top + h, cellWidth, h}, QString(), cell().heavy(), "C" + QString::number(i));
        // Prints the student's answer at position i of Cevap.
        b.text(rows, column, QStringLiteral("[Copy(<Sorgu.\"Cevap\">, %1, 1)]").arg(i), cell());
        const QString n = two(i);
        // The right, wrong and blank counters for this question stack at y 0, 14 and 28.
        b.text(summary, column.translated(0, 0), "[D" + n + "]", counter);
        b.text(summary, column.translated(0, 14), "[Y" + n + "]", counter);
        b.text(summary, column.translated(0, 28), "[B" + n + "]", counter);
        // Share of rows answering right, in percent, guarded against zero rows. For example, 12
        // rights in 30 rows gives 40.00. The cell is rotated 90 degrees to fit the narrow column.
        b.text(summary, {x, 42, cellWidth, percentRow}, QStringLiteral("[IIF(Line# > 0, D%1 * 100 / Line#, 0)]").arg(n),
               Style(counter).fmt("0.00").big(6))
            .rotation = 90;
        x += cellWidth;
    }
    // One heading over the two count columns and the net column; the letters go in the row below.
    b.text(head, {x, top, 2 * count + net, h}, QStringLiteral("TOPLAM"), heading());
    const QList<std::tuple<QString, double, QString>> totals = {
        {"D", count, {}}, {"Y", count, {}}, {"N", net, QStringLiteral("#,##0.00")}};
    // Each total has a letter heading, the row's field of that name, and a summary SUM over
    // MasterData1 in the same format.
    for (const auto& [name, width, format] : totals) {
        b.text(head, {x, top + h, width, h}, name, heading());
        b.text(rows, {x, 0, width, rows.height}, show(S, name), cell().fmt(format));
        b.text(summary, {x, 0, width, 14}, QStringLiteral("[SUM(<Sorgu.\"%1\">,MasterData1)]").arg(name),
               cell().heavy().fmt(format));
        x += width;
    }
    b.text(head, {x, top, percent, h}, QStringLiteral("BAŞARI"), heading().big(7));
    b.text(head, {x, top + h, percent, h}, QStringLiteral("%"), heading());
    b.text(rows, {x, 0, percent, rows.height}, show(S, "Yuzde"), cell().fmt("0.00"));
    // Summary of the success column: the average of Yuzde over the rows.
    b.text(summary, {x, 0, percent, 14}, average(S, "Yuzde"), cell().heavy().fmt("0.00"));
    x += percent;
    // The bar column starts 4 units right of the percent column, the gap counted in cellWidth's
    // spare 8.
    b.text(head, {x + 4, top, bar, 2 * h}, QStringLiteral("GRAFİK"), heading());
    // grafikOnBeforePrint scales the bar to Yuzde / 100 of this designed width, and to 0 when
    // Yuzde is not above 0.
    b.bar(rows, QStringLiteral("grafik"), {x + 4, 2, bar, 10}, QStringLiteral("grafikOnBeforePrint"));
    return b.take();
}

} // namespace

// KTT detail: 40 questions, 10-unit margins, no exam dataset.
ReportTemplate RDetay() { return detail({QStringLiteral("RDetay"), 40, true, 10, 10, 10, 10, {}}); }

ReportTemplate RSBSDetay() {
    return detail({QStringLiteral("RSBSDetay"), 40, false, 10, 10, 10, 10, QStringLiteral("SBS Sınav Tanımları")});
}

ReportTemplate RLgsDetay() {
    // LGS has 50 questions, so its margins are narrower to give the question cells more room.
    return detail({QStringLiteral("RLgsDetay"), 50, false, 3, 3, 5, 5, QStringLiteral("LGS Sınav Tanımları")});
}

} // namespace templates
