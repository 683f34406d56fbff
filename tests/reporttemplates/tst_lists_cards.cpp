// The ranking lists and report cards on rows shaped like the report
// windows' selects.

#include "platform/report/print_fonts.h"
#include "platform/report/report_export.h"
#include "templatefixture.h"
#include "tests/common/pdfwords.h"

#include <QtTest>

using namespace report;
using fixture::add;

namespace {

// Builds a KTT result row for class 5/A in Fen Bilimleri, exam K1, booklet B, with 20 questions;
// Yuzde repeats Puan.
QVariantMap kttRow(int no, const QString& name, const QString& surname, int d, int y, double n, double puan) {
    return {
        {"OgrNo", no}, {"Ad", name},     {"Soyad", surname}, {"Sinif", "5"}, {"Sube", "A"},  {"Ders", "Fen Bilimleri"},
        {"SS", 20},    {"D", d},         {"Y", y},           {"N", n},       {"Puan", puan}, {"Yuzde", puan},
        {"KT", "B"},   {"SinavKd", "K1"}};
}

// Builds an SBS result row of branch `branch`; `general` and `cls` become GnlSira and SubeSira.
QVariantMap sbsRow(int no, const QString& name, const QString& branch, int base, double score, int general, int cls) {
    QVariantMap row = {{"OgrNo", no},
                       {"OgrAd", name},
                       {"OgrSoyad", "Kaya"},
                       {"Sinif", "8"},
                       {"Sube", branch},
                       {"SinavKd", "D1"},
                       {"Sinavadi", "Deneme Sınavı"},
                       {"SinavTar", QDate(2026, 12, 1)},
                       {"SBSPuan", score},
                       {"GnlSira", general},
                       {"SubeSira", cls},
                       {"KT", "A"}};
    int i = 0;
    // The i-th lesson has D = base + i, Y = 2, N = D - 0.5 and points D × 5. With base 15, Türkçe
    // prints 15 2 75.00 and Din prints 20 2 100.00. The lists' totals are D 15+…+20 = 105 and Y 6
    // × 2 = 12.
    for (const QString p : {"T", "M", "F", "S", "ing", "Din"}) {
        row[p + "SS"] = 20;
        row[p + "D"] = base + i;
        row[p + "Y"] = 2;
        row[p + "N"] = base + i - 0.5;
        row[p + "P"] = (base + i) * 5.0;
        // Answers and key are the same 20-letter text.
        row[p + "Cevap"] = QString("ABCD").repeated(5);
        row[p + "DCevap"] = QString("ABCD").repeated(5);
        ++i;
    }
    return row;
}

// Builds an LGS row of 8/C, exam L1, with general and branch rank 1. SozN is sozD - 4/3, so 40
// gives 38.67. SayN is sayD - 2. Section shares are fixed at 70 and 60.
QVariantMap lgsRow(int no, const QString& name, int sozD, int sayD, double score) {
    QVariantMap row = {{"OgrNo", no},
                       {"OgrAd", name},
                       {"OgrSoyad", "Demir"},
                       {"Sinif", "8"},
                       {"Sube", "C"},
                       {"SinavKd", "L1"},
                       {"Sinavadi", "LGS Denemesi"},
                       {"SinavTar", QDate(2026, 12, 5)},
                       {"LgsPuan", score},
                       {"GnlSira", 1},
                       {"SubeSira", 1},
                       {"KT", "A"},
                       {"SozSS", 50},
                       {"SozD", sozD},
                       {"SozY", 4},
                       {"SozN", sozD - 4 / 3.0},
                       {"SozYuzde", 70.0},
                       {"SaySS", 40},
                       {"SayD", sayD},
                       {"SayY", 6},
                       {"SayN", sayD - 2.0},
                       {"SayYuzde", 60.0},
                       {"SozCevap", QString("ABCDa").repeated(10)},
                       {"SozDCevap", QString("ABCDA").repeated(10)},
                       {"SayCevap", "ABCD"},
                       {"SayDCevap", "ABCC"}};
    // Lesson prefixes with their question counts; Fen has none.
    const QList<QPair<QString, int>> lessons = {{"Tur", 20}, {"Sos", 10}, {"Din", 10},
                                                {"ing", 10}, {"Mat", 20}, {"Fen", 0}};
    for (const auto& [p, ss] : lessons) {
        row[p + "SS"] = ss;
        // Integer halving gives 10, 5 and 0 correct answers. The net is that minus a third, so 20
        // questions give 9.67 and 0 questions give -0.33.
        row[p + "D"] = ss / 2;
        row[p + "Y"] = 1;
        row[p + "N"] = ss / 2 - 1 / 3.0;
    }
    // The totals are set directly and are not computed from the lessons; lists and card print TopN
    // as 33.25.
    row["TopD"] = 35;
    row["TopY"] = 5;
    row["TopN"] = 33.25;
    return row;
}

// A key of `length` questions: letters of the alphabet in turn, started at
// `shift`, so that no two blocks hold the same text.
QString key(int length, const QString& letters, int shift) {
    // Steps through `letters` cyclically from `shift`. For example, length 6, "ABCD" and shift 1
    // give "BCDABC".
    QString k;
    for (int i = 0; i < length; ++i)
        k += letters[(i + shift) % letters.size()];
    return k;
}

// Answers to a key with no blank, every third one wrong: one word to
// pdftotext, its n-th character the answer to question n.
QString answered(const QString& key) {
    // Replaces the answers to questions 1, 4, 7 and so on with a lower-case wrong letter: 'b' for
    // an 'A' and 'a' otherwise. "BCDABC" becomes "aCDbBC".
    QString a = key;
    for (int i = 0; i < a.size(); i += 3)
        a[i] = a[i] == 'A' ? 'b' : 'a';
    return a;
}

// The word of `words` on the same page that lies nearest above `below`,
// starts at its left edge and begins with `start`.
const PdfWord* nearestAbove(const QList<PdfWord>& words, const PdfWord& below, const QString& start) {
    // A candidate must be on the same page and its bottom must be at or above the target's top,
    // with 1 unit of slack. Its left edge must be within 0.5 of the target's and its text must
    // start with `start`. Among candidates, the largest top wins, which is the nearest above. The
    // result is null if none matches.
    const PdfWord* best = nullptr;
    for (const PdfWord& w : words)
        if (w.page == below.page && w.box.bottom() <= below.box.top() + 1 &&
            std::abs(w.box.left() - below.box.left()) < 0.5 && w.text.startsWith(start) &&
            (!best || w.box.top() > best->box.top()))
            best = &w;
    return best;
}

// The top of the line of text right above `w`, beginning at its left edge
// or to the right of it.
double lineAbove(const QList<PdfWord>& words, const PdfWord& w) {
    // Takes the largest top among words on the page that end above w's top (0.5 slack), begin no
    // further left than w's left edge less 0.5, and start within two heights of w. With top 100
    // and height 10, a word's top must exceed 80. The result is -1 when nothing qualifies.
    double top = -1;
    for (const PdfWord& o : words)
        if (o.page == w.page && o.box.bottom() <= w.box.top() + 0.5 && o.box.left() >= w.box.left() - 0.5 &&
            o.box.top() > w.box.top() - 2 * w.box.height())
            top = std::max(top, o.box.top());
    return top;
}

// The character printed over `x` on the line whose top is `top`, or a space.
QChar charAt(const QList<PdfWord>& words, int page, double top, double x) {
    // Matches words whose top is within 0.5 of `top` and picks the character whose box spans x,
    // with the left edge included and the right excluded. A blank tens position yields a space.
    for (const PdfWord& w : words)
        if (w.page == page && std::abs(w.box.top() - top) < 0.5)
            for (int i = 0; i < w.text.size(); ++i)
                if (w.character(i).left() <= x && x < w.character(i).right())
                    return w.text[i];
    return ' ';
}

} // namespace

class TstListsCards : public QObject {
    Q_OBJECT

private slots:
    void kttRankingList();
    void sbsRankingList();
    void sbsFormListLeavesOutEmptyPoints();
    void lgsRankingLists();
    void listPagesRepeatTheHeader();
    void kttCardsFourToAPage();
    void sbsCardShowsLessonsRanksAndPhoto();
    void lgsCardSharesAndSessions();
    void rulerStandsOverEveryAnswer_data();
    void rulerStandsOverEveryAnswer();
};

// Rows print in query order. The target column is Yuzde/71 as a percent, so 87.5/71 gives %123.24.
// Averages: D 43/3 = 14.33, Y 17/3 = 5.67, N 38.75/3 = 12.92, Puan 193.75/3 = 64.58.
void TstListsCards::kttRankingList() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttResultFields());
    add(d.sorgu, kttRow(12, "Ayşe", "Çelik", 18, 2, 17.5, 87.5));
    add(d.sorgu, kttRow(7, "Ali", "Kaya", 15, 5, 13.75, 68.75));
    add(d.sorgu, kttRow(31, "Can", "Demir", 10, 10, 7.5, 37.5));
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "GNLListe", &error), qPrintable(error));
    QCOMPARE(r.prepared().pageCount(), 1);
    const QStringList lines = r.prepared().pageLines(0);
    QCOMPARE(lines, QStringList({
                        // The row's own class and branch; the lesson in Turkish upper case.
                        "5 / A SINIFI FEN BİLİMLERİ DERSİ",
                        "GENEL DERECE LİSTESİ",
                        "Sınav Adı : Ünite Testi Sınav Tarihi : 20.11.2026 Sınav Kodu : K1",
                        "S.N. Öğr. No Ad Soyad Sınıf / Şube Soru Say. Doğru Yanlış Net Puan Yüzde Hedef %71",
                        // Rows in the order of the query; the last column is the
                        // share of the 71 % target reached.
                        "1 12 Ayşe Çelik 5 / A 20 18 2 17.50 87.50 %87.50 %123.24",
                        "2 7 Ali Kaya 5 / A 20 15 5 13.75 68.75 %68.75 %96.83",
                        "3 31 Can Demir 5 / A 20 10 10 7.50 37.50 %37.50 %52.82",
                        "Katılım 3 Öğrenci Ortalamalar : 14.33 5.67 12.92 64.58 %64.58",
                        "En Küçük Puan 37.50 En Büyük Puan 87.50",
                    }));
}

// The score 412.3456 prints with three decimals as 412.346. The average score, (412.3456+380.5)/2
// = 396.4228, prints 396.42. Lesson point averages: Türkçe (75+50)/2 = 62.50.
void TstListsCards::sbsRankingList() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::sbsResultFields());
    add(d.sorgu, sbsRow(101, "Ali", "A", 15, 412.3456, 1, 1));
    add(d.sorgu, sbsRow(102, "Ayşe", "B", 10, 380.5, 2, 1));
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "SBSListe", &error), qPrintable(error));
    const QStringList lines = r.prepared().pageLines(0);
    QCOMPARE(lines.mid(0, 3), QStringList({"SBS DERECE LİSTESİ", "8. SINIFLAR",
                                           "Sınav Adı : Deneme Sınavı Sınav Tarihi : 01.12.2026 Sınav Kodu : D1"}));
    QCOMPARE(lines[3], QString("Öğrenci No Sn/Şb Adı Soyadı Türkçe Matematik FEN/Hayat B. Sosyal İngilizce Din Kült. "
                               "Toplam PUAN GNL / Şube Sırası"));
    // The sub-heading has D Y P for each of the six lessons, then D Y for the totals.
    QCOMPARE(lines[4], QString("D Y P D Y P D Y P D Y P D Y P D Y P D Y"));
    // Per lesson D, Y and points; totals are the six lessons' sums; the score
    // with three decimals; general and branch rank.
    QCOMPARE(lines[5], QString("101 8 / A Ali Kaya 15 2 75.00 16 2 80.00 17 2 85.00 18 2 90.00 19 2 95.00 20 2 100.00 "
                               "105 12 412.346 1 / 1"));
    QCOMPARE(lines[6], QString("102 8 / B Ayşe Kaya 10 2 50.00 11 2 55.00 12 2 60.00 13 2 65.00 14 2 70.00 15 2 75.00 "
                               "75 12 380.500 2 / 1"));
    QCOMPARE(lines[7], QString("Ortalamalar 62.50 67.50 72.50 77.50 82.50 87.50 396.42"));
    QCOMPARE(lines.size(), 8);
}

// Sheets of the SBS form store no lesson points: the stored design leaves
// those columns and their averages out and closes the gap.
void TstListsCards::sbsFormListLeavesOutEmptyPoints() {
    // Returns the left edge of the score item on page 0, or -1 when it is absent.
    auto scoreLeft = [](const Report& r) {
        for (const PreparedItem& i : r.prepared().pages.value(0).items)
            if (i.object.text == "412.346")
                return i.object.geometry.left();
        return -1.0;
    };
    // The report with lesson points serves as the reference position of the score column.
    Report full;
    {
        fixture::Datasets d;
        d.sorgu.setFields(fixture::sbsResultFields());
        add(d.sorgu, sbsRow(101, "Ali", "A", 15, 412.3456, 1, 1));
        QString error;
        QVERIFY2(fixture::run(full, "SBSListe", &error), qPrintable(error));
    }
    fixture::Datasets d;
    d.sorgu.setFields(fixture::sbsResultFields());
    for (const auto& [no, name, score] : {std::tuple{101, "Ali", 412.3456}, std::tuple{102, "Ayşe", 380.5}}) {
        QVariantMap row = sbsRow(no, name, "A", 15, score, no - 100, no - 100);
        for (const QString p : {"T", "M", "F", "S", "ing", "Din"})
            row.remove(p + "P");
        // A lesson holding 0 points counts as absent, just like the removed P fields.
        row["MP"] = 0; // a zero is no point either
        add(d.sorgu, row);
    }
    Report r;
    QVERIFY(templates::forKind("SBSListe", &r.content()));
    // As stored in the school's designs.
    QVERIFY(r.loadFromBytes(r.content().toXml()));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    const QStringList lines = r.prepared().pageLines(0);
    QCOMPARE(lines[3], QString("Öğrenci No Sn/Şb Adı Soyadı Türkçe Matematik FEN/Hayat B. Sosyal İngilizce Din Kült. "
                               "Toplam PUAN GNL / Şube Sırası"));
    // With no points, each lesson keeps only D and Y, and the averages line keeps only the score
    // average.
    QCOMPARE(lines[4], QString("D Y D Y D Y D Y D Y D Y D Y"));
    QCOMPARE(lines[5], QString("101 8 / A Ali Kaya 15 2 16 2 17 2 18 2 19 2 20 2 105 12 412.346 1 / 1"));
    QCOMPARE(lines[7], QString("Ortalamalar 396.42"));
    // Six lesson columns are removed, so the score must move left by more than 6 × 16 = 96 units.
    QVERIFY2(scoreLeft(r) < scoreLeft(full) - 6 * 16,
             qPrintable(QString("%1 %2").arg(scoreLeft(r)).arg(scoreLeft(full))));
}

// Zeynep: Sözel 40 4 38.67, Sayısal 30 6 28.00, total 70 10 66.67. Net averages: Sözel
// (38.67+28.67)/2 = 33.67 and Sayısal (28+18)/2 = 23.00. Score average: (455.125+390)/2 = 422.56.
// Both rows carry rank 1 / 1.
void TstListsCards::lgsRankingLists() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::lgsResultFields());
    add(d.sorgu, lgsRow(5, "Zeynep", 40, 30, 455.125));
    add(d.sorgu, lgsRow(9, "Mert", 30, 20, 390.0));
    Report bySession;
    QString error;
    QVERIFY2(fixture::run(bySession, "LgsListe", &error), qPrintable(error));
    QStringList lines = bySession.prepared().pageLines(0);
    QCOMPARE(lines.mid(0, 2), QStringList({"8. SINIFLAR", "LGS DERECE LİSTESİ"}));
    QCOMPARE(lines[2], QString("Sınav Adı : LGS Denemesi Sınav Tarihi : 05.12.2026 Sınav Kodu : L1"));
    QCOMPARE(lines[3], QString("Öğrenci No Sn/Şb Adı Soyadı SÖZEL SAYISAL Toplam LGS PUAN GNL / Şube Sırası"));
    QCOMPARE(lines[5], QString("5 8 / C Zeynep Demir 40 4 38.67 30 6 28.00 70 10 66.67 455.125 1 / 1"));
    QCOMPARE(lines[6], QString("9 8 / C Mert Demir 30 4 28.67 20 6 18.00 50 10 46.67 390.000 1 / 1"));
    QCOMPARE(lines[7], QString("Net Ortalamaları 33.67 23.00 422.56"));

    // The lesson list prints D Y N for Türkçe, Matematik, Fen, Sosyal, İngilizce and Din from the
    // per-lesson fields, then TopD, TopY and TopN. Both students share these values, so the
    // averages equal the row.
    Report byLesson;
    QVERIFY2(fixture::run(byLesson, "LgsListeD", &error), qPrintable(error));
    lines = byLesson.prepared().pageLines(0);
    QCOMPARE(lines[1], QString("LGS DERS DERECE LİSTESİ"));
    QCOMPARE(lines[3], QString("Öğrenci No Sn/Şb Adı Soyadı Türkçe Matematik Fen Sosyal İngilizce Din Kült. Toplam "
                               "LGS PUAN GNL / Şube Sırası"));
    QCOMPARE(lines[5], QString("5 8 / C Zeynep Demir 10 1 9.67 10 1 9.67 0 1 -0.33 5 1 4.67 5 1 4.67 5 1 4.67 "
                               "35 5 33.25 455.125 1 / 1"));
    QCOMPARE(lines[7], QString("Ortalamalar 9.67 9.67 -0.33 4.67 4.67 4.67 33.25 422.56"));
}

void TstListsCards::listPagesRepeatTheHeader() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttResultFields());
    // Branch A, then B, then both in turn, as a list of every branch mixes them.
    for (int i = 1; i <= 240; ++i) {
        QVariantMap row = kttRow(i, "Öğrenci", QString::number(i), 10, 5, 8.75, 43.75);
        // The ternary reads as (i <= 200 || i % 2) ? "B" : "A". Rows 1–100 are A and rows 101–200
        // are B. From 201 on, odd rows are B and even rows are A.
        row["Sube"] = i <= 100 ? "A" : i <= 200 || i % 2 ? "B" : "A";
        add(d.sorgu, row);
    }
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "GNLListe", &error), qPrintable(error));
    QVERIFY(r.prepared().pageCount() >= 2);
    QStringList all, titles;
    for (int p = 0; p < r.prepared().pageCount(); ++p) {
        const QStringList lines = r.prepared().pageLines(p);
        QCOMPARE(lines[1], QString("GENEL DERECE LİSTESİ"));
        QVERIFY(lines[3].startsWith("S.N. Öğr. No"));
        // The title names the branch of the page's rows, or all branches.
        const bool a = !lines.filter(" 5 / A 20 ").isEmpty(), b = !lines.filter(" 5 / B 20 ").isEmpty();
        const QString expected = a && b ? "Tüm Şubeler FEN BİLİMLERİ DERSİ"
                                        : QString("5 / %1 SINIFI FEN BİLİMLERİ DERSİ").arg(a ? "A" : "B");
        QCOMPARE(lines[0], expected);
        titles << lines[0];
        all << lines;
    }
    QVERIFY(titles.contains("5 / A SINIFI FEN BİLİMLERİ DERSİ") && titles.contains("5 / B SINIFI FEN BİLİMLERİ DERSİ"));
    QVERIFY(titles.contains("Tüm Şubeler FEN BİLİMLERİ DERSİ"));
    // Row 80 has S.N. 80, number 80 and surname "80". Its target share is 43.75/71 = %61.62.
    QVERIFY(all.contains("80 80 Öğrenci 80 5 / A 20 10 5 8.75 43.75 %43.75 %61.62"));
    // The participation summary is printed once, at the end, and not on every page.
    QCOMPARE(all.filter("Katılım").size(), 1);
    QVERIFY(r.prepared().pageLines(r.prepared().pageCount() - 1).contains("En Küçük Puan 43.75 En Büyük Puan 43.75"));
}

// Five rows give four cards on page 1 and one on page 2. Each card has 4 questions, answers "AB d"
// with a blank, and a Kontrol of "DDBY". Net 3 - 1/4 = 2.75.
void TstListsCards::kttCardsFourToAPage() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttResultFields());
    for (int i = 1; i <= 5; ++i) {
        QVariantMap row = kttRow(i, "Öğrenci", QString::number(i), 3, 1, 2.75, 68.75);
        row["SS"] = 4;
        row["Cevap"] = "AB d";
        row["DCevap"] = "ABCD";
        row["Kontrol"] = "DDBY";
        add(d.sorgu, row);
    }
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    QVERIFY2(fixture::run(r, "Karne", &error), qPrintable(error));
    QCOMPARE(r.prepared().pageCount(), 2);
    QCOMPARE(r.prepared().pageLines(0).filter("ÖĞRENCİ KARNESİ").size(), 4);
    QCOMPARE(r.prepared().pageLines(1).filter("ÖĞRENCİ KARNESİ").size(), 1);
    const QStringList lines = r.prepared().pageLines(1);
    for (const QString expected :
         {"FEN BİLİMLERİ DERSİ", "Adı Soyadı : Öğrenci 5 Sınıf / Şube : 5 / A Numara : 5",
          "Sınav Adı : Ünite Testi Sınav Tarihi : 20.11.2026 Sınav Kodu : K1", "Soru Sayısı: 4 Kitapçık : B",
          "Cevap Anahtarı ABCD", "Öğrenci Cevapları AB d", "Soru Analizi DDBY", "Net: 2.75", "Puan: 68.75",
          "Yüzde: 68.75", "Doğru: 3", "1111111111222222222233333333334"})
        QVERIFY2(lines.contains(expected), qPrintable(expected + "\n" + lines.join("\n")));
    // The ruler runs to 40 whatever the question count. The tens line starts at question 10 with
    // 31 digits.
    QVERIFY(lines.contains("1234567890123456789012345678901234567890"));
    // No photo on the KTT card.
    QVERIFY(fixture::items(r.prepared(), "Picture2").isEmpty());
}

// The 999 row's student is not among the students, so its card reuses the photo loaded for the row
// before. The card prints the score with two decimals, so 380.456 gives 380.46.
void TstListsCards::sbsCardShowsLessonsRanksAndPhoto() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::sbsResultFields());
    add(d.sorgu, sbsRow(102, "Ayşe", "B", 10, 380.456, 2, 1));
    add(d.sorgu, sbsRow(101, "Ali", "A", 15, 412.3456, 1, 1));
    add(d.sorgu, sbsRow(999, "Silinen", "A", 15, 100.0, 3, 2));
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    QVERIFY2(fixture::run(r, "SBSKarne", &error), qPrintable(error));
    const QStringList lines = r.prepared().pageLines(0);
    for (const QString expected :
         {"SBS - TEOG", "ÖĞRENCİ KARNESİ", "Adı Soyadı : Ayşe Kaya Sınıf / Şube : 8 / B Numara : 102",
          "Sınav : D1:Deneme Sınavı Tarih : 01.12.2026",
          "Türkçe 20 10 2 9.50 50.00 ABCDABCDABCDABCDABCD ABCDABCDABCDABCDABCD",
          "Din Kültürü 20 15 2 14.50 75.00 ABCDABCDABCDABCDABCD ABCDABCDABCDABCDABCD", "SBS PUANI Dereceleriniz",
          "380.46 GENEL SINIF", "2 1", "412.35 GENEL SINIF"})
        QVERIFY2(lines.contains(expected), qPrintable(expected + "\n" + lines.join("\n")));
    // The lesson table heading appears once per card, and all three cards fall on page 1.
    QVERIFY(lines.filter("DERS ADI Soru Say Doğru Yanlış Net Puan").size() == 3);
    // Each card shows its own student's photo; a result whose student is gone
    // keeps the photo of the student located before.
    const auto photos = fixture::items(r.prepared(), "Picture2");
    QCOMPARE(photos.size(), 3);
    auto colour = [](const QImage& i) { return i.pixelColor(i.width() / 2, i.height() / 2); };
    QVERIFY(colour(photos[0]->picture).blue() > 200);
    QVERIFY(colour(photos[1]->picture).red() > 200);
    QVERIFY(colour(photos[2]->picture).red() > 200);
}

// % Başarı is net/questions × 100: Türkçe 9.67/20 = 48.33 and Sosyal 4.67/10 = 46.67. Fen has 0
// questions and shows 0.00. The section rows print SozYuzde and SayYuzde as given. The score
// rounds to 455.13.
void TstListsCards::lgsCardSharesAndSessions() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::lgsResultFields());
    add(d.sorgu, lgsRow(5, "Zeynep", 40, 30, 455.125));
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    QVERIFY2(fixture::run(r, "LgsKarne", &error), qPrintable(error));
    const QStringList lines = r.prepared().pageLines(0);
    // % Başarı is the net's share of the questions; a lesson without
    // questions shows 0.
    for (const QString expected :
         {"LGS ÖĞRENCİ KARNESİ", "Adı Soyadı : Zeynep Demir Numara : 5", "Sınav : L1:LGS Denemesi",
          "DERS ADI Soru Say Doğru Yanlış Net % Başarı", "12345678901234567890123456789012345678901234567890",
          "Türkçe 20 10 1 9.67 48.33", "Matematik 20 10 1 9.67 48.33", "Fen 0 0 1 -0.33 0.00",
          "Sosyal / Ink 10 5 1 4.67 46.67", "Sözel ABCDaABCDaABCDaABCDaABCDaABCDaABCDaABCDaABCDaABCDa",
          "Doğru ABCDAABCDAABCDAABCDAABCDAABCDAABCDAABCDAABCDAABCDA", "Sayısal ABCD", "Doğru ABCC",
          "BÖLÜM Soru Say Doğru Yanlış Net % Başarı", "SÖZEL 50 40 4 38.67 70.00", "SAYISAL 40 30 6 28.00 60.00",
          "LGS PUANI 455.13 Dereceleriniz", "Top Net 33.25 1 1"})
        QVERIFY2(lines.filter(expected).size() == 1, qPrintable(expected + "\n" + lines.join("\n")));
    QCOMPARE(fixture::items(r.prepared(), "Picture2").size(), 1);
}

// KTT has one block with an empty prefix, so its fields are plain Cevap and DCevap. SBS has five
// blocks totalling 90 or 100 answers, and LGS has two. Each case also runs with fixed-pitch
// objects shrunk to 75 % of their width.
void TstListsCards::rulerStandsOverEveryAnswer_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("fields"); // answers and keys, block by block
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<double>("narrowed"); // share of their width the fixed-pitch texts keep
    const QStringList sbs = {"T", "M", "F", "S", "ing"};
    const QStringList lgs = {"Soz", "Say"};
    for (const double narrowed : {1.0, 0.75}) {
        const QString how = narrowed < 1 ? ", shrunk" : "";
        QTest::newRow(qPrintable("KTT 40" + how)) << "Karne" << QStringList{""} << QList<int>{40} << narrowed;
        QTest::newRow(qPrintable("KTT 36" + how)) << "Karne" << QStringList{""} << QList<int>{36} << narrowed;
        QTest::newRow(qPrintable("SBS 90" + how)) << "SBSKarne" << sbs << QList<int>{20, 20, 20, 20, 10} << narrowed;
        QTest::newRow(qPrintable("SBS 100" + how)) << "SBSKarne" << sbs << QList<int>{23, 20, 20, 20, 17} << narrowed;
        QTest::newRow(qPrintable("LGS 90" + how)) << "LgsKarne" << lgs << QList<int>{50, 40} << narrowed;
        QTest::newRow(qPrintable("LGS 100" + how)) << "LgsKarne" << lgs << QList<int>{50, 50} << narrowed;
    }
}

// Read back from the exported PDF: over the n-th answer and the n-th key
// letter of every block stand the tens and the units of n.
void TstListsCards::rulerStandsOverEveryAnswer() {
    QFETCH(QString, flag);
    QFETCH(QStringList, fields);
    QFETCH(QList<int>, lengths);
    QFETCH(double, narrowed);
    fixture::Datasets d;
    // Sets up the datasets with the kind's fields and no rows; the single row is added below.
    fixture::shape(d, flag, 0);
    // Both Ad and OgrAd are set, so the same row serves the KTT card and the SBS and LGS cards.
    QVariantMap row = {{"OgrNo", 7}, {"Ad", "Ali"}, {"OgrAd", "Ali"}, {"KT", "A"}};
    QStringList printed;
    for (int b = 0; b < fields.size(); ++b) {
        // Shifting the key by block index keeps each block's text different, so find_if below
        // lands on that block's own word.
        const QString k = key(lengths[b], flag == "Karne" ? "ABCDE" : "ABCD", b);
        row[fields[b] + "DCevap"] = k;
        row[fields[b] + "Cevap"] = answered(k);
        printed << k << answered(k);
    }
    add(d.sorgu, row);
    Report r;
    QVERIFY(templates::forKind(flag, &r.content()));
    // Only the widths of page 1's fixed-pitch objects shrink; positions and heights stay as
    // designed.
    for (Band& band : r.content().pages[0].bands)
        for (ReportObject& o : band.objects)
            if (printsFixedPitch(o.font))
                o.geometry.setWidth(o.geometry.width() * narrowed);
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // At their designed width the ruler and the answers print at their own size.
    if (narrowed == 1)
        for (const PreparedItem& i : r.prepared().pages[0].items)
            if (printsFixedPitch(i.object.font))
                QCOMPARE(i.object.font.pointSizeF(), r.content().findObject(i.object.name)->font.pointSizeF());
    QTemporaryDir dir;
    QString error;
    QVERIFY2(exportReport(r.prepared(), "pdf", dir.filePath("karne.pdf"), &error), qPrintable(error));
    const QList<PdfWord> words = pdfWords(dir.filePath("karne.pdf"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QString& text : printed) {
        // Answers contain no blank, so each key or answer text is one PDF word and can be matched
        // exactly.
        const auto line = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
        QVERIFY2(line != words.end(), qPrintable(text + " is not printed whole"));
        // The units ruler is the nearest left-aligned word above that starts "123456789".
        const PdfWord* units = nearestAbove(words, *line, "123456789");
        QVERIFY2(units, qPrintable("no ruler over " + text));
        const double tens = lineAbove(words, *units); // the tens print right above the units
        for (int n = 1; n <= text.size(); ++n) {
            // Reads the tens and units characters lying over the centre of the n-th character.
            const double x = line->character(n - 1).center().x();
            // n = 7 expects " 7", n = 23 expects "23", and n = 100 expects "00", because only the
            // last two digits show.
            const QString expected = QString(n >= 10 ? QChar('0' + n / 10 % 10) : QChar(' ')) + QChar('0' + n % 10);
            const QString read =
                QString(charAt(words, units->page, tens, x)) + charAt(words, units->page, units->box.top(), x);
            QVERIFY2(read == expected,
                     qPrintable(QString("%1: answer %2 stands under \"%3\"").arg(text).arg(n).arg(read)));
        }
    }
}

QTEST_MAIN(TstListsCards)
#include "tst_lists_cards.moc"
