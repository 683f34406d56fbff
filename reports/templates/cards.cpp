// Report cards: the whole card is one master-data band per result row,
// 67 mm high, so four cards fit on a page.

#include "reports/templates/builtintemplates.h"
#include "reports/templates/templatebuilder.h"

namespace templates {

using namespace report;

namespace {

// The data source every shown field of the cards reads from.
const QString S = QStringLiteral("Sorgu");
// The height of one card's master-data band, which holds the whole card.
const double CardHeight = mm(67);

// A Sorgu field as printable text, e.g. sv("OgrNo") shows the student number.
QString sv(const QString& name) { return show(S, name); }

// Two lines of digits over the answer positions 1 to n: tens, then units.
QPair<QString, QString> ruler(int n) {
    // Both strings get exactly n characters, one per answer position. For n = 12, tens is nine
    // spaces then "111" and units is "123456789012". The "% 10" on the tens digit makes it wrap
    // past 99.
    QString tens, units;
    for (int i = 1; i <= n; ++i) {
        tens += i >= 10 ? QChar(u'0' + (i / 10) % 10) : QChar(u' ');
        units += QChar(u'0' + i % 10);
    }
    return {tens, units};
}

// A fixed-pitch, plain, left-aligned cell, so each answer character sits in the same column as its
// ruler digit. The size defaults to 8 pt.
Style answers(double size = 8) { return cell().plain().left().fixed().big(size); }

// The ruler prints in the answers' font and size, on lines tall enough for
// it, so that its digits stand over the answers' characters: 22 units for
// 7 pt, 26 for 8 pt.
double rulerHeight(double size) { return size < 8 ? 22 : 26; }

void rulerAt(Builder& b, Band& band, double x, double y, double width, int n, double size = 8) {
    const auto [tens, units] = ruler(n);
    // Each ruler line is half of rulerHeight: 13 units at 8 pt, 11 at 7 pt. The tens line is drawn
    // at y and the units line below it.
    const double line = rulerHeight(size) / 2;
    b.text(band, {x, y, width, line}, tens, answers(size));
    b.text(band, {x, y + line, width, line}, units, answers(size));
}

// A label and its value, side by side.
void pair(Builder& b, Band& band, double x, double y, double labelWidth, double valueWidth, const QString& label,
          const QString& value, const QString& format = {}) {
    // Label and value are each 14 high. The value starts at x + labelWidth and prints through the
    // optional format, e.g. "0.00".
    b.text(band, {x, y, labelWidth, 14}, label, heading().left());
    b.text(band, {x + labelWidth, y, valueWidth, 14}, value, cell().fmt(format));
}

// "Dereceleriniz" with the general and the class rank.
void ranks(Builder& b, Band& band, double x, double y) {
    // A block 120 wide and 44 high: a title line, then GENEL and SINIF headings at y + 14, then
    // both ranks at y + 28 in 10 pt heavy type.
    b.text(band, {x, y, 120, 14}, QStringLiteral("Dereceleriniz"), heading());
    b.text(band, {x, y + 14, 60, 14}, QStringLiteral("GENEL"), heading());
    b.text(band, {x + 60, y + 14, 60, 14}, QStringLiteral("SINIF"), heading());
    b.text(band, {x, y + 28, 60, 16}, sv("GnlSira"), cell().heavy().big(10));
    b.text(band, {x + 60, y + 28, 60, 16}, sv("SubeSira"), cell().heavy().big(10));
}

// A table of lessons: one heading row, two lines high, and one row per lesson.
// The heading row holds the 7 pt ruler of the answers beside it.
const double HeadingRow = rulerHeight(7);

// The first heading sits over the name column. Heading i (from 1) sits over value column i - 1.
// Row r starts at y + HeadingRow + 13·r, so with y = 80 the third row's top is 80 + 22 + 26 = 128.
// The headings list must not be empty.
void lessonTable(Builder& b, Band& band, double x, double y, const QStringList& headings,
                 const QList<QPair<QString, QStringList>>& rows, double nameWidth, double width) {
    b.text(band, {x, y, nameWidth, HeadingRow}, headings.first(), heading());
    for (int i = 1; i < headings.size(); ++i)
        b.text(band, {x + nameWidth + (i - 1) * width, y, width, HeadingRow}, headings[i], heading().big(7));
    for (int r = 0; r < rows.size(); ++r) {
        const double top = y + HeadingRow + 13 * r;
        b.text(band, {x, top, nameWidth, 13}, rows[r].first, heading().left().big(7));
        for (int i = 0; i < rows[r].second.size(); ++i) {
            const QString value = rows[r].second[i];
            // Counts print as stored, nets and shares with two decimals.
            const bool decimal = i >= 3;
            b.text(band, {x + nameWidth + i * width, top, width, 13}, value,
                   cell().fmt(decimal ? QStringLiteral("0.00") : QString()));
        }
    }
}

} // namespace

// A one-lesson card from Sorgu: a title with the lesson's name, a student line, an exam line, six
// values, and the key, answers and check lines under a 40-position ruler.
ReportTemplate RKarne() {
    Builder b(QStringLiteral("RKarne"));
    b.page(10, 10, 10, 10);
    Band& card = b.data(QStringLiteral("MasterData1"), S, CardHeight);
    const double w = b.width();
    b.logo(card, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    const double x = mm(40) + 8;
    b.text(card, {x, 0, w - x, 20}, QStringLiteral("[Uppercase(<Sorgu.\"Ders\">)] DERSİ"), title());
    b.text(card, {x, 20, w - x, 20}, QStringLiteral("ÖĞRENCİ KARNESİ"), title());
    Style info = cell().plain().left().heavy();
    b.text(card, {0, 48, 300, 14}, QStringLiteral("Adı Soyadı : ") + sv("Ad") + " " + sv("Soyad"), info);
    b.text(card, {300, 48, 200, 14}, QStringLiteral("Sınıf / Şube : ") + sv("Sinif") + " / " + sv("Sube"), info);
    b.text(card, {500, 48, w - 500, 14}, QStringLiteral("Numara : ") + sv("OgrNo"), info);
    b.examLine(card, {0, 64, w, 14}, QStringLiteral("Sınav Tanımları"));

    const QList<std::tuple<QString, QString, QString>> values = {
        {QStringLiteral("Soru Sayısı:"), "SS", {}}, {QStringLiteral("Doğru:"), "D", {}},
        {QStringLiteral("Yanlış:"), "Y", {}},       {QStringLiteral("Net:"), "N", "0.00"},
        {QStringLiteral("Puan:"), "Puan", "0.00"},  {QStringLiteral("Yüzde:"), "Yuzde", "0.00"}};
    // The six values stack 15 apart from y 84, so the last one (Yüzde) is at 159.
    for (int i = 0; i < values.size(); ++i) {
        const auto& [label, name, format] = values[i];
        pair(b, card, 0, 84 + 15 * i, 70, 60, label, sv(name), format);
    }
    const double ax = 150;
    b.text(card, {ax, 84, 108, 14}, QStringLiteral("Kitapçık : ") + sv("KT"), info);
    // The ruler's top is 120 - 26 = 94, so its two 13-high lines end at 120, where the first
    // answer line starts. Its x, ax + 110, is the answer lines' x.
    rulerAt(b, card, ax + 110, 120 - rulerHeight(8), 300, 40);
    const QList<QPair<QString, QString>> lines = {{QStringLiteral("Cevap Anahtarı"), "DCevap"},
                                                  {QStringLiteral("Öğrenci Cevapları"), "Cevap"},
                                                  {QStringLiteral("Soru Analizi"), "Kontrol"}};
    // The three lines lie at 120, 136 and 152, all in the answers' 8 pt font.
    for (int i = 0; i < lines.size(); ++i) {
        b.text(card, {ax, 120 + 16.0 * i, 108, 14}, lines[i].first, heading().left());
        b.text(card, {ax + 110, 120 + 16.0 * i, 300, 14}, sv(lines[i].second), answers());
    }
    // The icons sit 18 units above the card's lower edge.
    b.icons(card, 0, CardHeight - 18);
    return b.take();
}

// An SBS-TEOG card: a photo at the right, a six-lesson table, each lesson's answers and key, the
// SBS score and the two ranks.
ReportTemplate RSBSKarne() {
    Builder b(QStringLiteral("RSBSKarne"));
    b.page(10, 10, 10, 10);
    Band& card = b.data(QStringLiteral("MasterData1"), S, CardHeight);
    const double w = b.width();
    // The logo comes first: its print moves the student table to this row's
    // student, so the photo after it shows the right face.
    b.logo(card, {0, 0, mm(40), mm(11)}, QStringLiteral("Picture1"));
    // An 80 by 96 photo at the card's right edge.
    b.picture(card, {w - 80, 0, 80, 96}, field(QStringLiteral("Ogrenci Bilgileri"), QStringLiteral("RESIMJPG")),
              QStringLiteral("Picture2"));
    const double x = mm(40) + 8;
    // The titles stop 90 units short of the right edge, clear of the 80-wide photo.
    b.text(card, {x, 0, w - x - 90, 20}, QStringLiteral("SBS - TEOG "), title());
    b.text(card, {x, 20, w - x - 90, 20}, QStringLiteral("ÖĞRENCİ KARNESİ"), title());
    Style info = cell().plain().left().heavy();
    b.text(card, {0, 46, 300, 14}, QStringLiteral("Adı Soyadı : ") + sv("OgrAd") + " " + sv("OgrSoyad"), info);
    b.text(card, {300, 46, 130, 14}, QStringLiteral("Sınıf / Şube : ") + sv("Sinif") + " / " + sv("Sube"), info);
    // The number field ends at w - 90, beside the photo.
    b.text(card, {430, 46, w - 520, 14}, QStringLiteral("Numara : ") + sv("OgrNo"), info);
    b.text(card, {0, 62, 430, 14}, QStringLiteral("Sınav : ") + sv("SinavKd") + ":" + sv("Sinavadi"), info);
    b.text(card, {430, 62, w - 520, 14}, QStringLiteral("Tarih : ") + sv("SinavTar"), info);

    const QList<QPair<QString, QString>> lessons = {
        {QStringLiteral("Türkçe"), "T"},         {QStringLiteral("Matematik"), "M"},
        {QStringLiteral("Fen/Hayat Bil."), "F"}, {QStringLiteral("Sosyal Bilgiler"), "S"},
        {QStringLiteral("İngilizce"), "ing"},    {QStringLiteral("Din Kültürü"), "Din"}};
    QList<QPair<QString, QStringList>> rows;
    // Field names are the lesson's prefix plus a suffix: "T" gives TSS, TD, TY, TN and TP.
    for (const auto& [lesson, p] : lessons)
        rows.append({lesson, {sv(p + "SS"), sv(p + "D"), sv(p + "Y"), sv(p + "N"), sv(p + "P")}});
    // The name column is 86 wide and the five value columns are 34 each, so the table ends at 256,
    // left of the answers at 262.
    lessonTable(b, card, 0, 80,
                {QStringLiteral("DERS ADI"), QStringLiteral("Soru Say"), QStringLiteral("Doğru"),
                 QStringLiteral("Yanlış"), QStringLiteral("Net"), QStringLiteral("Puan")},
                rows, 86, 34);

    // Answers and key of each lesson side by side, on the lesson's row.
    const double ax = 262, aw = 178;
    // Two 7 pt rulers of 25 positions fill the table's 22-high heading row. The second one starts
    // aw + 4 to the right, over the keys.
    rulerAt(b, card, ax, 80, aw, 25, 7);
    rulerAt(b, card, ax + aw + 4, 80, aw, 25, 7);
    for (int r = 0; r < lessons.size(); ++r) {
        const QString p = lessons[r].second;
        // Row r's top, 80 + 22 + 13·r, equals lessonTable's row r, so each lesson's answers line
        // up with its numbers.
        b.text(card, {ax, 80 + HeadingRow + 13.0 * r, aw, 13}, sv(p + "Cevap"), answers(7));
        b.text(card, {ax + aw + 4, 80 + HeadingRow + 13.0 * r, aw, 13}, sv(p + "DCevap"), answers(7));
    }
    // The six-row table ends at 80 + 22 + 78 = 180, so the score and rank blocks start just below
    // it at 184.
    b.text(card, {0, 184, 120, 14}, QStringLiteral("SBS PUANI"), heading());
    b.text(card, {0, 198, 120, 20}, sv("SBSPuan"), cell().heavy().big(11).fmt("0.00"));
    ranks(b, card, 130, 184);
    b.icons(card, 0, CardHeight - 18);
    return b.take();
}

// An LGS card: the photo at the left, the logo at the right, a lesson table and a session table,
// both sessions' answers and keys, the LGS score, the total net and the ranks.
ReportTemplate RLgsKarne() {
    Builder b(QStringLiteral("RLgsKarne"));
    b.page(10, 10, 10, 10);
    Band& card = b.data(QStringLiteral("MasterData1"), S, CardHeight);
    const double w = b.width();
    const double logo = mm(25);
    b.logo(card, {w - logo, 0, logo, logo}, QStringLiteral("Picture1"));
    b.picture(card, {0, 0, 76, 92}, field(QStringLiteral("Ogrenci Bilgileri"), QStringLiteral("RESIMJPG")),
              QStringLiteral("Picture2"));
    // The text column starts right of the 76-wide photo plus an 8 gap. It ends 8 short of the
    // logo.
    const double x = 84, tw = w - logo - 8 - x;
    b.text(card, {x, 0, tw, 22}, QStringLiteral("LGS ÖĞRENCİ KARNESİ"), title());
    Style info = cell().plain().left().heavy();
    // Each pair of info lines splits the text width 60 / 40.
    b.text(card, {x, 26, tw * 0.6, 14}, QStringLiteral("Adı Soyadı : ") + sv("OgrAd") + " " + sv("OgrSoyad"), info);
    b.text(card, {x + tw * 0.6, 26, tw * 0.4, 14}, QStringLiteral("Numara : ") + sv("OgrNo"), info);
    b.text(card, {x, 42, tw * 0.6, 14}, QStringLiteral("Sınıf / Şube : ") + sv("Sinif") + " / " + sv("Sube"), info);
    b.text(card, {x + tw * 0.6, 42, tw * 0.4, 14}, QStringLiteral("Tarih : ") + sv("SinavTar"), info);
    b.text(card, {x, 58, tw, 14}, QStringLiteral("Sınav : ") + sv("SinavKd") + ":" + sv("Sinavadi"), info);

    const QList<QPair<QString, QString>> lessons = {
        {QStringLiteral("Türkçe"), "Tur"},    {QStringLiteral("Matematik"), "Mat"},
        {QStringLiteral("Fen"), "Fen"},       {QStringLiteral("Sosyal / Ink"), "Sos"},
        {QStringLiteral("İngilizce"), "ing"}, {QStringLiteral("Din Kültürü"), "Din"}};
    QList<QPair<QString, QStringList>> rows;
    for (const auto& [lesson, p] : lessons) {
        // A lesson without questions has no share of success.
        const QString share =
            QStringLiteral("[IIF(%1 > 0, %2 * 100 / %1, 0)]").arg(field(S, p + "SS"), field(S, p + "N"));
        rows.append({lesson, {sv(p + "SS"), sv(p + "D"), sv(p + "Y"), sv(p + "N"), share}});
    }
    const QStringList columns = {QStringLiteral("Soru Say"), QStringLiteral("Doğru"), QStringLiteral("Yanlış"),
                                 QStringLiteral("Net"), QStringLiteral("% Başarı")};
    // The name column is 70 wide and the five columns are 36 each, so the table is 250 wide and
    // ends before the answers at 262.
    lessonTable(b, card, 0, 98, QStringList{QStringLiteral("DERS ADI")} + columns, rows, 70, 36);
    QList<QPair<QString, QStringList>> sessions;
    for (const auto& [session, p] :
         QList<QPair<QString, QString>>{{QStringLiteral("SÖZEL"), "Soz"}, {QStringLiteral("SAYISAL"), "Say"}})
        sessions.append({session, {sv(p + "SS"), sv(p + "D"), sv(p + "Y"), sv(p + "N"), sv(p + "Yuzde")}});
    // The lesson table spans 98 to 98 + 22 + 6·13 = 198, so the session table starts just below it
    // at 200.
    lessonTable(b, card, 0, 200, QStringList{QStringLiteral("BÖLÜM")} + columns, sessions, 70, 36);

    const double ax = 262, aw = w - ax;
    // The ruler's top is 120 - 22 = 98, level with the lesson table's top, and it ends at 120,
    // where the first answer line starts. It begins 52 units in, past the labels.
    rulerAt(b, card, ax + 52, 120 - rulerHeight(7), aw - 52, 50, 7);
    const QList<std::tuple<QString, QString, QString>> answerRows = {
        {QStringLiteral("Sözel"), QStringLiteral("Doğru"), "Soz"},
        {QStringLiteral("Sayısal"), QStringLiteral("Doğru"), "Say"}};
    // Each session takes two 13-high lines, the answers and then the key, 30 apart: Sözel at 120
    // and 133, Sayısal at 150 and 163.
    for (int i = 0; i < answerRows.size(); ++i) {
        const auto& [label, keyLabel, p] = answerRows[i];
        const double y = 120 + 30 * i;
        b.text(card, {ax, y, 50, 13}, label, heading().left());
        b.text(card, {ax + 52, y, aw - 52, 13}, sv(p + "Cevap"), answers(7));
        b.text(card, {ax, y + 13, 50, 13}, keyLabel, heading().left());
        b.text(card, {ax + 52, y + 13, aw - 52, 13}, sv(p + "DCevap"), answers(7));
    }
    // The "\n" splits the heading over two lines, so its box is 26 high.
    b.text(card, {ax, 184, 70, 26}, QStringLiteral("LGS\nPUANI"), heading());
    b.text(card, {ax + 70, 184, 80, 26}, sv("LGSPuan"), cell().heavy().big(11).fmt("0.00"));
    b.text(card, {ax, 212, 70, 26}, QStringLiteral("Top\nNet"), heading());
    b.text(card, {ax + 70, 212, 80, 26}, sv("TopN"), cell().heavy().fmt("0.00"));
    // The ranks sit right of the 70 + 80 wide score and net boxes, 10 units clear of them.
    ranks(b, card, ax + 160, 184);
    // Here the icons sit at the card's right edge, 16 units above its lower edge.
    b.icons(card, w - 30, CardHeight - 16);
    return b.take();
}

} // namespace templates
