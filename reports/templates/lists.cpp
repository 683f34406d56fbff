// Ranking lists: a page header with logo, title, exam and headings, one row
// per result in the order of the query, averages in the summary.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

// Dataset named in every field of these lists.
const QString S = QStringLiteral("Sorgu");

QString sv(const QString& name) { return show(S, name); }

// Shared columns for the SBS and LGS lists. The widths are requests that table() may change when
// fitting.
Column number() { return column(QStringLiteral("Öğrenci\nNo"), sv("OgrNo"), 40); }
Column classBranch() { return column(QStringLiteral("Sn/Şb"), sv("Sinif") + " / " + sv("Sube"), 36); }
// Left-aligned, so fittedColumns may shrink it down to MinFlexible when the numbers need room.
Column name(double width) {
    Column c = column(QStringLiteral("Adı Soyadı"), sv("OgrAd") + " " + sv("OgrSoyad"), width);
    c.leftAligned = true;
    return c;
}
Column ranks() { return column(QStringLiteral("GNL / Şube\nSırası"), sv("GnlSira") + " / " + sv("SubeSira"), 46); }

// Logo and two title lines; the exam line below them. Gives the header band.
Band& listHeader(Builder& b, const QString& line1, const QString& line2, double logoSize, const QString& examDataset,
                 double height) {
    // Header band of the given height. The logo is square when logoSize is above 0, otherwise 40 ×
    // 11 mm. Two 22-high title lines and the exam line at y 46 sit right of it.
    Band& head = b.band(BandType::PageHeader, QStringLiteral("PageHeader1"), height);
    const double w = b.width();
    if (logoSize > 0)
        b.logo(head, {0, 0, logoSize, logoSize}, QStringLiteral("Picture1"));
    else
        b.logo(head, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    // Text starts 8 units right of whichever logo was placed.
    const double x = (logoSize > 0 ? logoSize : mm(40)) + 8;
    b.text(head, {x, 0, w - x, 22}, line1, title());
    b.text(head, {x, 22, w - x, 22}, line2, title());
    b.examLine(head, {x, 46, w - x, 16}, examDataset);
    return head;
}

} // namespace

ReportTemplate RGNLListe() {
    Builder b(QStringLiteral("RGNLListe"));
    b.page(10, 10, 10, 10);
    Band& head = listHeader(
        b,
        // A list of every branch ordered by score mixes branches on
        // a page; the title names them only when they agree.
        QStringLiteral("[PageValue(<Sorgu.\"Sinif\"> + ' / ' + <Sorgu.\"Sube\"> + ' SINIFI', 'Tüm Şubeler')] "
                       "[Uppercase(<Sorgu.\"Ders\">)] DERSİ"),
        QStringLiteral("GENEL DERECE LİSTESİ"), 0, QStringLiteral("Sınav Tanımları"), 98);
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 16);
    Band& summary = b.band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 56);
    QList<Column> columns = {
        column(QStringLiteral("S.N."), QStringLiteral("[Line]"), 28),
        column(QStringLiteral("Öğr. No"), sv("OgrNo"), 45),
        column(QStringLiteral("Ad Soyad"), sv("Ad") + " " + sv("SoyAd"), 196),
        column(QStringLiteral("Sınıf / Şube"), sv("sinif") + " / " + sv("sube"), 55),
    };
    columns[2].leftAligned = true;
    // The leading % is literal text. The value is Yuzde as a share of 71, e.g. Yuzde 56.8 gives
    // 80.00.
    columns << kttResultColumns(45, 55)
            // How much of the 71 % target the student reached.
            << column(QStringLiteral("Hedef %71"), QStringLiteral("%[<Sorgu.\"Yuzde\"> * 100 / 71]"), 60, "0.00");
    // Headings at y 66 in the header, 30 high. There are no groups, so group height is 0. Averages
    // go 4 down in the summary.
    table(b, columns, 0, head, 66, 30, 0, rows, &summary, 4);
    // Katılım shows a COUNT over MasterData1 rows.
    b.text(summary, {0, 4, 200, 16}, QStringLiteral("Katılım [COUNT(MasterData1,2)] Öğrenci"), cell().heavy().left());
    b.text(summary, {200, 4, 143, 16}, QStringLiteral("Ortalamalar :"), cell().heavy().right().plain());
    // Lowest and highest Puan, on a second summary line at y 24, under the averages.
    b.text(summary, {343, 24, 155, 16}, QStringLiteral("En Küçük Puan [MIN(<Sorgu.\"Puan\">,MasterData1)]"),
           cell().heavy().left().fmt("0.00"));
    b.text(summary, {498, 24, 155, 16}, QStringLiteral("En Büyük Puan [MAX(<Sorgu.\"Puan\">,MasterData1)]"),
           cell().heavy().left().fmt("0.00"));
    return b.take();
}

ReportTemplate RSbsListe() {
    Builder b(QStringLiteral("RSbsListe"));
    b.page(7.5, 7.5, 10, 10);
    Band& head = listHeader(b, QStringLiteral("SBS DERECE LİSTESİ "), sv("Sinif") + QStringLiteral(". SINIFLAR "), 0,
                            QStringLiteral("SBS Sınav Tanımları"), 98);
    // Rows hold a long name on two lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 20);
    Band& summary = b.band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 24);
    QList<Column> columns = {number(), classBranch(), name(120)};
    // With true, each lesson's point column gets an average in the summary.
    columns << sbsLessonColumns(16, 18, true);
    // Format 0.000 makes fittedColumns widen this column to hold "700.000" if needed.
    Column score = column(QStringLiteral("PUAN"), sv("SBSPuan"), 50, "0.000");
    score.summary = average(S, "SBSPuan");
    columns << score << ranks();
    // Group height 14 leaves a row for the lesson headings above D, Y and P.
    table(b, columns, 0, head, 66, 30, 14, rows, &summary, 4);
    // 196 matches the widths asked for the first three columns, 40 + 36 + 120.
    b.text(summary, {0, 4, 196, 16}, QStringLiteral("Ortalamalar"), cell().heavy().right());
    return b.take();
}

namespace {

// Logo of about 25 mm at the top left, class line, then the list's title.
Band& lgsHeader(Builder& b, const QString& secondLine) {
    // A header 134 high holds the 25 mm logo, which is taller than the default one.
    return listHeader(b, sv("Sinif") + QStringLiteral(". SINIFLAR "), secondLine, mm(25),
                      QStringLiteral("LGS Sınav Tanımları"), 134);
}

} // namespace

ReportTemplate RLgsListe() {
    Builder b(QStringLiteral("RLgsListe"));
    b.page(7.5, 7.5, 10, 10);
    Band& head = lgsHeader(b, QStringLiteral("LGS DERECE LİSTESİ "));
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 16);
    Band& summary = b.band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 24);
    QList<Column> columns = {number(), classBranch(), name(196)};
    // Each session adds D, Y and N columns from fields prefixed Soz or Say; only the nets are
    // averaged.
    for (const auto& [session, p] :
         QList<QPair<QString, QString>>{{QStringLiteral("SÖZEL"), "Soz"}, {QStringLiteral("SAYISAL"), "Say"}}) {
        columns << grouped(session, "D", sv(p + "D"), 26) << grouped(session, "Y", sv(p + "Y"), 26)
                << grouped(session, "N", sv(p + "N"), 36, "0.00", average(S, p + "N"));
    }
    // Totals add the two sessions' fields in the print expression itself.
    columns << grouped(QStringLiteral("Toplam"), "D", QStringLiteral("[<Sorgu.\"SozD\"> + <Sorgu.\"SayD\">]"), 26)
            << grouped(QStringLiteral("Toplam"), "Y", QStringLiteral("[<Sorgu.\"SozY\"> + <Sorgu.\"SayY\">]"), 26)
            << grouped(QStringLiteral("Toplam"), "N", QStringLiteral("[<Sorgu.\"SozN\"> + <Sorgu.\"SayN\">]"), 36,
                       "0.00");
    Column score = column(QStringLiteral("LGS\nPUAN"), sv("LGSPuan"), 55, "0.000");
    score.summary = average(S, "LGSPuan");
    columns << score << ranks();
    // Headings start at 102, below the taller LGS header.
    table(b, columns, 0, head, 102, 30, 14, rows, &summary, 4);
    b.text(summary, {0, 4, 226, 16}, QStringLiteral("Net Ortalamaları"), cell().heavy().right());
    return b.take();
}

ReportTemplate RLgsListeD() {
    Builder b(QStringLiteral("RLgsListeD"));
    b.page(5, 5, 10, 10);
    Band& head = lgsHeader(b, QStringLiteral("LGS DERS DERECE LİSTESİ"));
    // Rows hold a long name on two lines.
    Band& rows = b.data(QStringLiteral("MasterData1"), S, 20);
    Band& summary = b.band(BandType::ReportSummary, QStringLiteral("ReportSummary1"), 24);
    QList<Column> columns = {number(), classBranch(), name(118)};
    // The class/branch column is set 4 narrower than its default 36 to make room for six lessons.
    columns[1].width = 32;
    // Lesson order of the columns; each prefix builds field names such as TurD and TurN.
    const QList<QPair<QString, QString>> lessons = {
        {QStringLiteral("Türkçe"), "Tur"},  {QStringLiteral("Matematik"), "Mat"}, {QStringLiteral("Fen"), "Fen"},
        {QStringLiteral("Sosyal "), "Sos"}, {QStringLiteral("İngilizce"), "ing"}, {QStringLiteral("Din Kült."), "Din"}};
    for (const auto& [lesson, p] : lessons) {
        columns << grouped(lesson, "D", sv(p + "D"), 15) << grouped(lesson, "Y", sv(p + "Y"), 15)
                << grouped(lesson, "N", sv(p + "N"), 26, "0.00", average(S, p + "N"));
    }
    // Totals come from the TopD, TopY and TopN fields, with only TopN averaged.
    columns << grouped(QStringLiteral("Toplam"), "D", sv("TopD"), 20)
            << grouped(QStringLiteral("Toplam"), "Y", sv("TopY"), 20)
            << grouped(QStringLiteral("Toplam"), "N", sv("TopN"), 30, "0.00", average(S, "TopN"));
    Column score = column(QStringLiteral("LGS\nPUAN"), sv("LgsPuan"), 46, "0.000");
    score.summary = average(S, "LGSPuan");
    columns << score << ranks();
    table(b, columns, 0, head, 102, 30, 14, rows, &summary, 4);
    b.text(summary, {0, 4, 186, 16}, QStringLiteral("Ortalamalar"), cell().heavy().right());
    return b.take();
}

} // namespace templates
