// Comparisons: averages per exam of one lesson (KTT), and the SBS-TEOG and
// LGS class and exam comparisons over the averaged columns of QCompare.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

const QString S = QStringLiteral("Sorgu");
const QString C = QStringLiteral("SinavKarsilartir");

using Groups = QList<QPair<QString, QString>>;

// One of the four comparisons over QCompare: rows identified by exam (or by
// branch), averages per lesson or session, totals, the average score, and a
// bar chart over the rows.
struct Comparison {
    QString component;
    double margin;
    bool byBranch;        // class comparison: count of results and branch
    Groups groups;        // heading and column prefix
    QStringList suffixes; // averaged per group
    double width;         // of an averaged cell
    QStringList totals;   // averaged of "Top"
    QString category;     // chart: x / y
    QString value;
};

// An averaged column under the name the database gives Avg(X) without an
// alias: "Average Of X".
// Averages of counts and nets have two digits before the point.
Column averaged(const QString& group, const QString& heading, const QString& averagedColumn, double width) {
    Column c =
        grouped(group, heading, show(C, QStringLiteral("Average Of ") + averagedColumn), width, QStringLiteral("0.00"));
    c.widest = QStringLiteral("88.89");
    return c;
}

ReportTemplate comparison(const Comparison& k) {
    Builder b(k.component);
    b.page(k.margin, k.margin, 10, 10);
    const double w = b.width();
    // Memos the report window fills: the title and the branch line.
    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 82);
    b.text(head, {0, 0, w, 22}, QString(), title(), QStringLiteral("Baslik"));
    b.text(head, {0, 22, w, 20}, QString(), title().big(10), QStringLiteral("Sube"));
    // Rows hold the code and a 50-character exam name on four lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), C, 40);
    QList<Column> columns;
    if (k.byBranch)
        columns << column(QStringLiteral("Sınav\nSayısı"), show(C, "SnvSay"), 32)
                << column(QStringLiteral("Sınıf /\nŞube"), show(C, "Sinif") + " / " + show(C, "Sube"), 40);
    else
        columns << column(QStringLiteral("S.N."), QStringLiteral("[Line#]"), 24)
                << column(QStringLiteral("Sınav\nTarihi"), show(C, "SinavTar"), 52);
    Column exam = column(QStringLiteral("Sınav Kodu / Adı"), show(C, "Sinavkd") + " / " + show(C, "SinavAdi"),
                         k.byBranch ? 100 : 110);
    exam.leftAligned = true;
    columns << exam;
    for (const auto& [group, prefix] : k.groups)
        for (const QString& suffix : k.suffixes)
            columns << averaged(group, suffix, prefix + suffix, k.width);
    for (const QString& suffix : k.totals)
        columns << averaged(QStringLiteral("Toplam"), suffix, "Top" + suffix, k.width + 4);
    Column score = column(QStringLiteral("PUAN"), show(C, "Puan"), 34, "0.00");
    score.widest = QStringLiteral("412.50");
    columns << score;
    table(b, columns, 0, head, 50, 32, 14, rows);
    Band& foot = b.band(BandType::ColumnFooter, QStringLiteral("ColumnFooter1"), 214);
    b.chart(foot, QStringLiteral("Chart1"), {0, 8, w, 200}, field(C, k.category), field(C, k.value),
            QStringLiteral("Puan"));
    return b.take();
}

// The exam comparison leaves religious culture out.
const Groups SbsLessons = sbsLessons().mid(0, 5);
const Groups LgsSessions = {{QStringLiteral("SÖZEL"), "Soz"}, {QStringLiteral("SAYISAL"), "Say"}};
const QStringList DYN = {"D", "Y", "N"};

} // namespace

ReportTemplate RSnvCompare() {
    Builder b(QStringLiteral("RSnvCompare"));
    b.content().script =
        QStringLiteral("// The bar's designed width stands for 100 points.\n") +
        barScript(QStringLiteral("grafikOnBeforePrint"), S, "Puan", QStringLiteral("v / 100 * sender.width"));
    b.page(10, 10, 10, 10);
    const double w = b.width();
    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 48);
    b.logo(head, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    const double x = mm(40) + 8;
    b.text(head, {x, 0, w - x, 22}, QStringLiteral("SINIFIN TÜM SINAV KARŞILAŞTIRMALARI"), title());
    b.text(head, {x, 22, w - x, 22}, QStringLiteral("DERS: [Uppercase(<Sınav Tanımları.\"Ders\">)]"), title());
    Band& lesson = b.group(QStringLiteral("GroupHeader1"), field(S, "Ders"), 44, false);
    // Rows hold a long lesson or exam name on two lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 20);
    Band& footer = b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 22);
    QList<Column> columns = {
        column(QStringLiteral("S.N."), QStringLiteral("[Line]"), 28),
        column(QStringLiteral("Sınav Tarihi"), show(S, "SinavTar"), 60),
        column(QStringLiteral("Sınav Kodu"), show(S, "SinavKd"), 64),
        column(QStringLiteral("Sınav Adı"), show(S, "SinavAd"), 150),
        column(QStringLiteral("Soru Say."), show(S, "SoruSay"), 45, "0.00"),
        column(QStringLiteral("Doğru"), show(S, "Dogru"), 45, "0.00"),
        column(QStringLiteral("Yanlış"), show(S, "Yanlis"), 45, "0.00"),
        column(QStringLiteral("Net"), show(S, "Net"), 45, "0.00"),
        column(QStringLiteral("Puan"), show(S, "Puan"), 45, "0.00"),
    };
    columns[3].leftAligned = true;
    columns[5].summary = average(S, "Dogru");
    columns[6].summary = average(S, "Yanlis");
    columns[7].summary = average(S, "Net");
    columns[8].summary = average(S, "Puan");
    b.text(lesson, {0, 0, 300, 16}, QStringLiteral("[Uppercase(<Sorgu.\"Ders\">)]"), cell().plain().left().heavy());
    const double right = table(b, columns, 0, lesson, 16, 28, 0, rows, &footer, 2);
    b.bar(rows, QStringLiteral("grafik"), {right + 4, 3, w - right - 4, 10}, QStringLiteral("grafikOnBeforePrint"));
    b.text(footer, {218, 2, 120, 16}, QStringLiteral("Ortalamalar :"), cell().heavy().right().plain());
    return b.take();
}

ReportTemplate RSBSCompare() {
    return comparison(
        {QStringLiteral("RSBSCompare"), 10, false, SbsLessons, DYN, 24, DYN, "Sinavkd", "Average Of TopN"});
}

ReportTemplate RLgsCompare() {
    return comparison({QStringLiteral("RLgsCompare"), 10, false, LgsSessions, DYN, 34, DYN, "Sinavkd", "Puan"});
}

ReportTemplate RSBSSube() {
    return comparison(
        {QStringLiteral("RSBSSube"), 5, true, sbsLessons(), {"D", "Y", "P"}, 22, {"D", "Y"}, "Sube", "Puan"});
}

ReportTemplate RLgsSube() {
    return comparison({QStringLiteral("RLgsSube"), 5, true, LgsSessions, DYN, 36, DYN, "Sube", "Puan"});
}

} // namespace templates
