// Comparisons: averages per exam of one lesson (KTT), and the SBS-TEOG and
// LGS class and exam comparisons over the averaged columns of QCompare.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

const QString S = QStringLiteral("Sorgu");
const QString C = QStringLiteral("SinavKarsilartir");

Column col(const QString &heading, const QString &value, double width, const QString &format = {})
{
    Column c;
    c.heading = heading;
    c.value = value;
    c.width = width;
    c.format = format;
    return c;
}

// An averaged column under the name the database gives Avg(X) without an
// alias: "Average Of X".
Column averaged(const QString &group, const QString &heading, const QString &column, double width)
{
    Column c = col(heading, show(C, QStringLiteral("Average Of ") + column), width, QStringLiteral("0.00"));
    c.group = group;
    return c;
}

Column examIdentity(double width)
{
    Column c = col(QStringLiteral("Sınav Kodu / Adı"), show(C, "Sinavkd") + " / " + show(C, "SinavAdi"), width);
    c.leftAligned = true;
    return c;
}

// Page header with the memos the window fills, then the headings; rows;
// a column footer with the bar chart over the rows.
struct Layout {
    Band *head;
    Band *rows;
};

Layout comparison(Builder &b, double headingHeight)
{
    Band &head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 50 + headingHeight);
    const double w = b.width();
    b.text(head, {0, 0, w, 22}, QString(), title(), QStringLiteral("Baslik"));
    b.text(head, {0, 22, w, 20}, QString(), title().big(10), QStringLiteral("Sube"));
    Band &rows = b.data(QStringLiteral("MasterData1"), C, 16);
    return {&head, &rows};
}

void chartFooter(Builder &b, const QString &category, const QString &value)
{
    Band &foot = b.band(BandType::ColumnFooter, QStringLiteral("ColumnFooter1"), 214);
    b.chart(foot, QStringLiteral("Chart1"), {0, 8, b.width(), 200}, field(C, category), field(C, value),
            QStringLiteral("Puan"));
}

QList<Column> lessonAverages(const QList<QPair<QString, QString>> &groups, const QStringList &suffixes, double width)
{
    QList<Column> columns;
    for (const auto &[group, prefix] : groups)
        for (const QString &suffix : suffixes)
            columns << averaged(group, suffix, prefix + suffix, width);
    return columns;
}

const QList<QPair<QString, QString>> SbsLessons = {
    {QStringLiteral("Türkçe"), "T"}, {QStringLiteral("Matematik"), "M"}, {QStringLiteral("FEN/Hayat B."), "F"},
    {QStringLiteral("Sosyal "), "S"}, {QStringLiteral("İngilizce"), "ing"}};
const QList<QPair<QString, QString>> LgsSessions = {{QStringLiteral("SÖZEL"), "Soz"}, {QStringLiteral("SAYISAL"), "Say"}};

} // namespace

ReportTemplate RSnvCompare()
{
    Builder b(QStringLiteral("RSnvCompare"));
    b.content().script = QStringLiteral(
        "// The bar's designed width stands for 100 points.\n"
        "function grafikOnBeforePrint(sender) {\n"
        "  var v = Number(value('<Sorgu.\"Puan\">'));\n"
        "  sender.width = v > 0 ? v / 100 * sender.width : 0;\n"
        "}\n");
    b.page(10, 10, 10, 10);
    const double w = b.width();
    Band &head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), 48);
    b.logo(head, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    const double x = mm(40) + 8;
    b.text(head, {x, 0, w - x, 22}, QStringLiteral("SINIFIN TÜM SINAV KARŞILAŞTIRMALARI"), title());
    b.text(head, {x, 22, w - x, 22}, QStringLiteral("DERS: [Uppercase(<Sınav Tanımları.\"Ders\">)]"), title());
    Band &lesson = b.group(QStringLiteral("GroupHeader1"), field(S, "Ders"), 34, false);
    Band &rows = b.data(QStringLiteral("MasterData1"), S, 16);
    Band &footer = b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 22);
    QList<Column> columns = {
        col(QStringLiteral("S.N."), QStringLiteral("[Line]"), 28),
        col(QStringLiteral("Sınav Tarihi"), show(S, "SinavTar"), 60),
        col(QStringLiteral("Sınav Kodu"), show(S, "SinavKd"), 60),
        col(QStringLiteral("Sınav Adı"), show(S, "SinavAd"), 150),
        col(QStringLiteral("Soru Say."), show(S, "SoruSay"), 45, "0.00"),
        col(QStringLiteral("Doğru"), show(S, "Dogru"), 45, "0.00"),
        col(QStringLiteral("Yanlış"), show(S, "Yanlis"), 45, "0.00"),
        col(QStringLiteral("Net"), show(S, "Net"), 45, "0.00"),
        col(QStringLiteral("Puan"), show(S, "Puan"), 45, "0.00"),
    };
    columns[3].leftAligned = true;
    columns[5].summary = average(S, "Dogru");
    columns[6].summary = average(S, "Yanlis");
    columns[7].summary = average(S, "Net");
    columns[8].summary = average(S, "Puan");
    b.text(lesson, {0, 0, 300, 16}, QStringLiteral("[Uppercase(<Sorgu.\"Ders\">)]"), cell().plain().left().heavy());
    const double right = table(b, columns, 0, lesson, 16, 18, 0, rows, &footer, 2);
    b.bar(rows, QStringLiteral("grafik"), {right + 4, 3, w - right - 4, 10}, QStringLiteral("grafikOnBeforePrint"));
    b.text(footer, {218, 2, 120, 16}, QStringLiteral("Ortalamalar :"), cell().heavy().right().plain());
    return b.take();
}

ReportTemplate RSBSCompare()
{
    Builder b(QStringLiteral("RSBSCompare"));
    b.page(10, 10, 10, 10);
    Layout l = comparison(b, 32);
    QList<Column> columns = {col(QStringLiteral("S.N."), QStringLiteral("[Line#]"), 24),
                             col(QStringLiteral("Sınav\nTarihi"), show(C, "SinavTar"), 52), examIdentity(110)};
    columns << lessonAverages(SbsLessons, {"D", "Y", "N"}, 24)
            << lessonAverages({{QStringLiteral("Toplam"), "Top"}}, {"D", "Y", "N"}, 28)
            << col(QStringLiteral("PUAN"), show(C, "Puan"), 45, "0.00");
    table(b, columns, 0, *l.head, 50, 32, 14, *l.rows);
    chartFooter(b, "Sinavkd", "Average Of TopN");
    return b.take();
}

ReportTemplate RLgsCompare()
{
    Builder b(QStringLiteral("RLgsCompare"));
    b.page(10, 10, 10, 10);
    Layout l = comparison(b, 32);
    QList<Column> columns = {col(QStringLiteral("S.N."), QStringLiteral("[Line#]"), 24),
                             col(QStringLiteral("Sınav\nTarihi"), show(C, "SinavTar"), 52), examIdentity(130)};
    columns << lessonAverages(LgsSessions, {"D", "Y", "N"}, 34)
            << lessonAverages({{QStringLiteral("Toplam"), "Top"}}, {"D", "Y", "N"}, 34)
            << col(QStringLiteral("PUAN"), show(C, "Puan"), 50, "0.00");
    table(b, columns, 0, *l.head, 50, 32, 14, *l.rows);
    chartFooter(b, "Sinavkd", "Puan");
    return b.take();
}

namespace {

QList<Column> branchIdentity()
{
    return {col(QStringLiteral("Sınav\nSayısı"), show(C, "SnvSay"), 32),
            col(QStringLiteral("Sınıf /\nŞube"),
                show(QStringLiteral("Ogrenci Bilgileri"), "Sinif") + " / " + show(C, "Sube"), 40),
            examIdentity(100)};
}

} // namespace

ReportTemplate RSBSSube()
{
    Builder b(QStringLiteral("RSBSSube"));
    b.page(5, 5, 10, 10);
    Layout l = comparison(b, 32);
    QList<Column> columns = branchIdentity();
    columns << lessonAverages(SbsLessons + QList<QPair<QString, QString>>{{QStringLiteral("Din Kült."), "Din"}},
                              {"D", "Y", "P"}, 22)
            << lessonAverages({{QStringLiteral("Toplam"), "Top"}}, {"D", "Y"}, 26)
            << col(QStringLiteral("PUAN"), show(C, "Puan"), 45, "0.00");
    table(b, columns, 0, *l.head, 50, 32, 14, *l.rows);
    chartFooter(b, "Sube", "Puan");
    return b.take();
}

ReportTemplate RLgsSube()
{
    Builder b(QStringLiteral("RLgsSube"));
    b.page(5, 5, 10, 10);
    Layout l = comparison(b, 32);
    QList<Column> columns = branchIdentity();
    columns << lessonAverages(LgsSessions, {"D", "Y", "N"}, 36)
            << lessonAverages({{QStringLiteral("Toplam"), "Top"}}, {"D", "Y", "N"}, 36)
            << col(QStringLiteral("PUAN"), show(C, "Puan"), 50, "0.00");
    table(b, columns, 0, *l.head, 50, 32, 14, *l.rows);
    chartFooter(b, "Sube", "Puan");
    return b.take();
}

} // namespace templates
