// Question frequency reports: one row per booklet and question, grouped by
// booklet, with counts, their shares of all counted sheets and two bars.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

// Dataset for every field here. ShareScript and the bar handlers also name Frekans literally.
const QString F = QStringLiteral("Frekans");

// A count's share of all counted sheets, in percent.
QString share(const QString& count) {
    // Prints a count as a percent of Toplam, 0 when Toplam is not above 0. For example, Toplam 40
    // and DogruToplam 30 gives 75.
    return QStringLiteral("[IIF(%1 > 0, %2 * 100 / %1, 0)]").arg(field(F, "Toplam"), field(F, count));
}

// A count's share of every counted sheet, for the bars.
const QString ShareScript = QStringLiteral("function share(name) {\n"
                                           "  var all = Number(value('<Frekans.\"Toplam\">'));\n"
                                           "  var v = Number(value('<Frekans.\"' + name + '\">'));\n"
                                           "  return all > 0 && v > 0 ? v / all : 0;\n"
                                           "}\n");

// Pairs a heading text with the dataset field whose count and share fill its two columns.
struct Counted {
    QString heading;
    QString field;
};

// Headings into `head` at y, values into `rows`. The first cell, the
// question number, is named "SoruNoMemo" for the colouring script.
double frequencyTable(Builder& b, Band& head, double y, Band& rows, const QList<Counted>& counts,
                      const QList<Counted>& letters, const QString& lettersHeading) {
    // Column widths: question number 30, right answer 36, and each count/percent pair 28 + 36 =
    // 64.
    const double no = 30, answer = 36, count = 28, percent = 36;
    b.text(head, {0, y, no, 14}, QStringLiteral("Soru"), heading());
    b.text(head, {0, y + 14, no, 28}, QStringLiteral("No"), heading());
    // The first object of the rows band. RFrekans sets its colouring handler through
    // rows.objects.first(), so nothing may be added to rows before it.
    b.text(rows, {0, 0, no, rows.height}, show(F, "SoruNo"), cell().heavy(), QStringLiteral("SoruNoMemo"));
    b.text(head, {no, y, answer, 42}, QStringLiteral("Cevap"), heading());
    b.text(rows, {no, 0, answer, rows.height}, show(F, "DogruCevap"), cell().heavy());
    double x = no + answer;
    // Adds one heading over a Sayı and a % column, then moves x past them. The Sayı and %
    // subheadings always sit at y + 28. Right/wrong headings span 28 from y; letter headings are
    // 14 high, under the shared letters heading.
    auto pairOf = [&](const Counted& c, double top, double height) {
        b.text(head, {x, top, count + percent, height}, c.heading, heading());
        b.text(head, {x, y + 28, count, 14}, QStringLiteral("Sayı"), heading());
        b.text(head, {x + count, y + 28, percent, 14}, QStringLiteral("%"), heading());
        b.text(rows, {x, 0, count, rows.height}, show(F, c.field), cell());
        b.text(rows, {x + count, 0, percent, rows.height}, share(c.field), cell().fmt("0.00"));
        x += count + percent;
    };
    for (const Counted& c : counts)
        pairOf(c, y, 28);
    // The letters heading spans all letter pairs, e.g. five letters give 5 × 64 = 320.
    b.text(head, {x, y, letters.size() * (count + percent), 14}, lettersHeading, heading());
    for (const Counted& c : letters)
        pairOf(c, y + 14, 14);
    // Returns the table's right edge, where the callers place their bars.
    return x;
}

QList<Counted> rightAndWrong() {
    return {{QStringLiteral("DOĞRU"), "DogruToplam"}, {QStringLiteral("YANLIŞ"), "YanlisToplam"}};
}

// Booklet title, headings, rows and the two bars of the SBS-TEOG and LGS
// reports: each booklet on a new page.
ReportTemplate sessionFrequency(const QString& component, const QString& examDataset, double margin) {
    Builder b(component);
    // These bars have a fixed 150-unit length for all sheets. For example, 30 rights of 40 sheets
    // give a bar 112.5 wide.
    b.content().script =
        ShareScript +
        QStringLiteral("// A bar of 150 pixels stands for every counted sheet.\n"
                       "function dgOnBeforePrint(sender) { sender.width = share('DogruToplam') * 150; }\n"
                       "function ygOnBeforePrint(sender) { sender.width = share('YanlisToplam') * 150; }\n");
    b.page(margin, margin, margin, margin);
    const double w = b.width();
    // A 64-high header holds two 22-high title lines and one 18-high named Ders line.
    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 64);
    b.text(head, {0, 0, w, 22}, show(examDataset, "SinavKd") + QStringLiteral(":Nolu ") + show(examDataset, "SinavAdi"),
           title());
    b.text(head, {0, 22, w, 22}, QStringLiteral("Sınav Soru Frekans Analizi"), title());
    b.text(head, {0, 44, w, 18}, QString(), title().big(10), QStringLiteral("Ders"));
    // Groups rows by booklet, kept together, and starts each booklet on a new page. The table
    // headings go into this band, so they repeat for each booklet.
    Band& booklet = b.group(QStringLiteral("GroupHeader1"), field(F, "KT"), 64, true);
    b.text(booklet, {0, 0, 200, 18}, QStringLiteral("Kitapçık: ") + show(F, "KT"),
           cell().plain().left().heavy().big(10));
    Band& rows = b.data(QStringLiteral("MasterData1"), F, 16);
    const QList<Counted> letters = {
        {"A", "AToplam"}, {"B", "BToplam"}, {"C", "Ctoplam"}, {"D", "DToplam"}, {QStringLiteral("BOŞ"), "BosToplam"}};
    // The headings start at y 20, under the 18-high booklet title.
    const double x = frequencyTable(b, booklet, 20, rows, rightAndWrong(), letters, QStringLiteral("Şık"));
    // Two 7-high bars fill the 16-high row at y 1 and y 8: green for rights, red for wrongs. Both
    // start 4 units right of the table.
    b.bar(rows, QStringLiteral("dg"), {x + 4, 1, 150, 7}, QStringLiteral("dgOnBeforePrint")).endColor =
        QColor(30, 160, 60);
    b.bar(rows, QStringLiteral("yg"), {x + 4, 8, 150, 7}, QStringLiteral("ygOnBeforePrint")).endColor =
        QColor(200, 40, 40);
    return b.take();
}

} // namespace

ReportTemplate RFrekans() {
    Builder b(QStringLiteral("RFrekans"));
    // The colouring handler compares right and wrong counts per row. The bar handlers scale each
    // bar's designed width by its share.
    b.content().script =
        ShareScript +
        QStringLiteral(
            "// Green where more answered right than wrong; a tie is red.\n"
            "function SoruNoMemoOnBeforePrint(sender) {\n"
            "  var right = Number(value('<Frekans.\"DogruToplam\">'));\n"
            "  var wrong = Number(value('<Frekans.\"YanlisToplam\">'));\n"
            "  sender.color = right > wrong ? '#00c000' : '#ff0000';\n"
            "}\n"
            "function grafik1OnBeforePrint(sender) { sender.width = share('DogruToplam') * sender.width; }\n"
            "function grafik2OnBeforePrint(sender) { sender.width = share('YanlisToplam') * sender.width; }\n");
    b.page(10, 10, 10, 10);
    const double w = b.width();
    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 50);
    b.logo(head, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    const double x0 = mm(40) + 8;
    b.text(head, {x0, 0, w - x0, 22}, QStringLiteral("SORU FREKANS ANALİZİ"), title());
    b.examLine(head, {x0, 26, w - x0, 16}, QStringLiteral("Sınav Tanımları"));
    // Groups by booklet like the session reports, but without a new page per booklet.
    Band& booklet = b.group(QStringLiteral("GroupHeader1"), field(F, "KT"), 64, false);
    b.text(booklet, {0, 0, 200, 18}, QStringLiteral("Kitapçık: ") + show(F, "KT"),
           cell().plain().left().heavy().big(10));
    Band& rows = b.data(QStringLiteral("MasterData1"), F, 16);
    // An empty 12-high footer leaves a gap after each booklet.
    b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 12);
    // Options A to E, with no blank column, unlike the session reports.
    const QList<Counted> letters = {
        {"A", "AToplam"}, {"B", "BToplam"}, {"C", "Ctoplam"}, {"D", "DToplam"}, {"E", "EToplam"}};
    const double x = frequencyTable(b, booklet, 20, rows, rightAndWrong(), letters, QStringLiteral("Şık"));
    // Relies on the question number cell being the first object frequencyTable adds to rows.
    rows.objects.first().onBeforePrint = QStringLiteral("SoruNoMemoOnBeforePrint");
    // Bars fill the rest of the printable width after a 4-unit gap.
    const double barWidth = w - x - 4;
    b.bar(rows, QStringLiteral("grafik1"), {x + 4, 1, barWidth, 7}, QStringLiteral("grafik1OnBeforePrint")).endColor =
        QColor(30, 160, 60);
    b.bar(rows, QStringLiteral("grafik2"), {x + 4, 8, barWidth, 7}, QStringLiteral("grafik2OnBeforePrint")).endColor =
        QColor(200, 40, 40);
    return b.take();
}

ReportTemplate RSBSFrekans() {
    return sessionFrequency(QStringLiteral("RSBSFrekans"), QStringLiteral("SBS Sınav Tanımları"), 10);
}

ReportTemplate RLgsFrekans() {
    return sessionFrequency(QStringLiteral("RLgsFrekans"), QStringLiteral("LGS Sınav Tanımları"), 5);
}

} // namespace templates
