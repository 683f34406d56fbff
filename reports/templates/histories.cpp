// Student histories: one section per student, started on a new page, one row
// per exam.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

const QString S = QStringLiteral("Sorgu");
const QString Students = QStringLiteral("Ogrenci Bilgileri");
const QString Title = QStringLiteral("ÖĞRENCİNİN TÜM SINAVLARI");

QString sv(const QString& name) { return show(S, name); }

// Name, class and branch, and number of the student, from the page's own
// result rows, whose name fields are `first` and `last`.
void studentLines(Builder& b, Band& band, double x, double y, double width, const QString& first, const QString& last) {
    Style info = cell().plain().left().heavy().big(10);
    b.text(band, {x, y, width, 16}, QStringLiteral("Adı Soyadı : ") + show(S, first) + " " + show(S, last), info);
    b.text(band, {x, y + 16, width, 16}, QStringLiteral("Sınıf / Şube : ") + show(S, "Sinif") + " / " + show(S, "Sube"),
           info);
    b.text(band, {x, y + 16 * 2, width, 16}, QStringLiteral("Numara : ") + show(S, "OgrNo"), info);
}

// The bar chart of the student's scores, one bar per exam.
void scoreChart(Builder& b, Band& footer, double width, const QString& score) {
    b.chart(footer, QStringLiteral("Chart1"), {0, 6, width, 190}, field(S, "SinavKd"), field(S, score),
            QStringLiteral("Puan"));
}

} // namespace

ReportTemplate ROgrTS() {
    Builder b(QStringLiteral("ROgrTS"));
    b.content().script = QStringLiteral("// A full bar of 100 pixels stands for 100 %.\n") +
                         barScript(QStringLiteral("grafikOnBeforePrint"), S, "Yuzde", QStringLiteral("v"));
    b.page(10, 10, 10, 10);
    const double w = b.width();
    Band& student = b.group(QStringLiteral("GroupHeader1"), field(S, "OgrNo"), 112, true);
    // The report module gives the photo the group's student's picture.
    b.logo(student, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    b.picture(student, {w - 80, 0, 80, 100}, field(Students, "RESIMJPG"), QStringLiteral("Picture2"));
    b.text(student, {mm(40) + 8, 0, w - mm(40) - 96, 24}, Title, title());
    studentLines(b, student, mm(40) + 8, 40, w - mm(40) - 96, "Ad", "Soyad");

    Band& lesson = b.group(QStringLiteral("GroupHeader2"), field(S, "Ders"), 42, false);
    b.text(lesson, {0, 0, 300, 14}, QStringLiteral("[Uppercase(<Sorgu.\"Ders\">)]"), cell().plain().left().heavy());
    // Rows hold a long lesson or exam name on two lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 20);
    Band& footer = b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 22);
    QList<Column> columns = {
        column(QStringLiteral("S.N."), QStringLiteral("[Line]"), 28),
        column(QStringLiteral("DERS"), sv("Ders"), 80),
        column(QStringLiteral("Sınav Kodu"), sv("SinavKd"), 64),
        column(QStringLiteral("Sınav Adı"), sv("SinavAd"), 150),
    };
    columns[3].leftAligned = true;
    columns << kttResultColumns(40, 45);
    const double right = table(b, columns, 0, lesson, 16, 26, 0, rows, &footer, 2);
    b.bar(rows, QStringLiteral("grafik"), {right + 4, 3, 100, 10}, QStringLiteral("grafikOnBeforePrint"));
    b.text(footer, {168, 2, 130, 16}, QStringLiteral("Ortalamalar :"), cell().heavy().right().plain());
    return b.take();
}

ReportTemplate ROgrSBSTS() {
    Builder b(QStringLiteral("ROgrSBSTS"));
    b.page(5, 5, 10, 10);
    const double w = b.width();
    Band& student = b.group(QStringLiteral("GroupHeader1"), field(S, "OgrNo"), 150, true);
    // The photo itself is "Picture1"; the report module gives it the photo of
    // the group's student. The name lines read the group's own rows.
    b.picture(student, {w - 80, 0, 80, 100}, field(Students, "RESIMJPG"), QStringLiteral("Picture1"));
    b.logo(student, {0, 0, mm(40), mm(11)});
    b.text(student, {mm(40) + 8, 0, w - mm(40) - 96, 24}, Title, title());
    studentLines(b, student, mm(40) + 8, 40, w - mm(40) - 96, "OgrAd", "OgrSoyad");
    // Rows hold the code and a 50-character exam name on four lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 40);
    Band& footer = b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 200);
    QList<Column> columns = {
        column(QStringLiteral("S.N."), QStringLiteral("[Line#]"), 24),
        column(QStringLiteral("Sınav\nTarihi"), sv("SinavTar"), 52),
        column(QStringLiteral("Sınav Kodu / Adı"), sv("SinavKd") + " / " + sv("SinavAdi"), 110),
    };
    columns[2].leftAligned = true;
    columns << sbsLessonColumns(18, 22, false) << column(QStringLiteral("PUAN"), sv("SBSPuan"), 48, "0.000")
            << column(QStringLiteral("GNL / Şube\nSırası"), sv("GnlSira") + " / " + sv("SubeSira"), 48);
    table(b, columns, 0, student, 110, 36, 14, rows);
    scoreChart(b, footer, w, QStringLiteral("SBSPuan"));
    return b.take();
}

ReportTemplate ROgrLgsTS() {
    Builder b(QStringLiteral("ROgrLgsTS"));
    b.page(3, 3, 10, 10);
    const double w = b.width();
    const double logo = mm(25);
    Band& student = b.group(QStringLiteral("GroupHeader1"), field(S, "OgrNo"), 164, true);
    b.picture(student, {0, 0, 80, 100}, field(Students, "RESIMJPG"), QStringLiteral("Picture1"));
    b.logo(student, {w - logo, 0, logo, logo});
    b.text(student, {88, 0, w - logo - 96, 24}, Title, title());
    studentLines(b, student, 88, 40, w - logo - 96, "OgrAd", "OgrSoyad");
    // Rows hold the code and a 50-character exam name on four lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 40);
    Band& footer = b.band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 200);
    QList<Column> columns = {
        column(QStringLiteral("S.N."), QStringLiteral("[Line]"), 24),
        column(QStringLiteral("Sınav\nTarihi"), sv("SinavTar"), 52),
        column(QStringLiteral("Sınav Kodu / Adı"), sv("SinavKd") + " / " + sv("SinavAdi"), 110),
    };
    columns[2].leftAligned = true;
    // Verbal lessons first, then the numerical ones, each under its session.
    const QList<QPair<QString, QString>> lessons = {
        {QStringLiteral("Türkçe"), "Tur"},    {QStringLiteral("Sosyal "), "Sos"},
        {QStringLiteral("Din Kült."), "Din"}, {QStringLiteral("İngilizce"), "ing"},
        {QStringLiteral("Matematik"), "Mat"}, {QStringLiteral("Fen"), "Fen"}};
    const double cellWidth = 17;
    for (const auto& [lesson, p] : lessons)
        columns << grouped(lesson, "D", sv(p + "D"), cellWidth) << grouped(lesson, "Y", sv(p + "Y"), cellWidth)
                << grouped(lesson, "N", sv(p + "N"), cellWidth + 6, "0.00");
    columns << grouped(QStringLiteral("Toplam"), "D", sv("TopD"), 22)
            << grouped(QStringLiteral("Toplam"), "Y", sv("TopY"), 22)
            << grouped(QStringLiteral("Toplam"), "N", sv("TopN"), 30, "0.00")
            << column(QStringLiteral("LGS\nPUAN"), sv("LgsPuan"), 48, "0.000")
            << column(QStringLiteral("GNL / Şube\nSırası"), sv("GnlSira") + " / " + sv("SubeSira"), 48);
    table(b, columns, 0, student, 124, 40, 14, rows);
    const double lessonWidth = 3 * cellWidth + 6;
    b.text(student, {186, 110, 4 * lessonWidth, 14}, QStringLiteral("SÖZEL BÖLÜM"), heading());
    b.text(student, {186 + 4 * lessonWidth, 110, 2 * lessonWidth, 14}, QStringLiteral("SAYISAL BÖLÜM"), heading());
    scoreChart(b, footer, w, QStringLiteral("LgsPuan"));
    return b.take();
}

} // namespace templates
