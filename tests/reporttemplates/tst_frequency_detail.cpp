// Frequency and detail reports: counts and shares per question, the scripts'
// colours and bars, and the per-question counting of the detail reports.

#include "templatefixture.h"

#include <QtTest>

using namespace report;
using fixture::add;

namespace {

// One Frekans row: booklet, question, key letter, right, wrong, A..E, blank.
QVariantMap question(const QString& kt, int no, const QString& key, int right, int wrong, QList<int> letters, int blank,
                     int total) {
    // Maps the positional counts onto Frekans columns by name. letters must hold at least five
    // counts, read as A to E, and total fills Toplam, the base of every share.
    return {{"KT", kt},
            {"SoruNo", no},
            {"DogruCevap", key},
            {"DogruToplam", right},
            {"YanlisToplam", wrong},
            {"AToplam", letters[0]},
            {"BToplam", letters[1]},
            {"Ctoplam", letters[2]},
            {"DToplam", letters[3]},
            {"EToplam", letters[4]},
            {"BosToplam", blank},
            {"Toplam", total}};
}

// Widths of every printed copy of the object, in page and item order, so each frequency row or
// student contributes one entry.
QList<double> widths(const PreparedReport& p, const QString& name) {
    QList<double> out;
    for (const PreparedItem* i : fixture::items(p, name))
        out << i->object.geometry.width();
    return out;
}

// Builds the template into a standalone ReportTemplate to read the object's designed width;
// findObject's result is dereferenced directly, so the object must exist in that template.
double designedWidth(const QString& flag, const QString& object) {
    ReportTemplate t;
    templates::forKind(flag, &t);
    return t.findObject(object)->geometry.width();
}

// One detail row; N is derived as D minus a quarter of Y, so 3 right and 1 wrong give 2.75. Keys
// the chosen select lacks are dropped by add, and both score keys are set so one map serves either
// session select.
QVariantMap student(const QString& name, const QString& answers, const QString& key, int d, int y, double yuzde) {
    return {{"SinavKD", "D1"},  {"Sinavadi", "Deneme"}, {"OgrNo", 1},      {"Ad", name},     {"Soyad", "Öz"},
            {"KT", "A"},        {"Cevap", answers},     {"DCevap", key},   {"D", d},         {"Y", y},
            {"N", d - y / 4.0}, {"Yuzde", yuzde},       {"TopN", 10},      {"SbsPuan", 300}, {"LgsPuan", 300},
            {"Sinif", "7"},     {"Sube", "C"},          {"Ders", "Türkçe"}};
}

} // namespace

// Each slot builds its own Datasets, so registrations and rows never carry over between tests.
class TstFrequencyDetail : public QObject {
    Q_OBJECT

private slots:
    void kttFrequencyColoursAndBars();
    void sessionFrequencyBookletPerPage_data();
    void sessionFrequencyBookletPerPage();
    void detailCountsPerQuestion_data();
    void detailCountsPerQuestion();
    void lgsDetailHasFiftyQuestions();
    void detailCountsOverEveryPage();
};

void TstFrequencyDetail::kttFrequencyColoursAndBars() {
    fixture::Datasets d;
    // Traced: question 1 has 3 right of 4 sheets, so 75.00, a green fill and a right bar of 0.75
    // of grafik1's designed width. Question 2 ties at 2 and 2, so it is red with both bars at
    // half. The B booklet question has none right, so it is red with a full wrong bar.
    add(d.frekans, question("A", 1, "A", 3, 1, {3, 1, 0, 0, 0}, 0, 4));
    add(d.frekans, question("A", 2, "B", 2, 2, {1, 2, 0, 0, 1}, 0, 4));
    add(d.frekans, question("B", 1, "C", 0, 4, {0, 0, 0, 2, 2}, 0, 4));
    Report r;
    QString error;
    // SoruAnaliz is not shaped: the Frekans columns are fixed, and the heading reads the KTT exam
    // row the Datasets constructor adds.
    QVERIFY2(fixture::run(r, "SoruAnaliz", &error), qPrintable(error));
    // The booklets follow one another on one page.
    QCOMPARE(r.prepared().pageCount(), 1);
    const QStringList lines = r.prepared().pageLines(0);
    const QStringList headings = {"Soru Cevap DOĞRU YANLIŞ Şık", "No A B C D E",
                                  "Sayı % Sayı % Sayı % Sayı % Sayı % Sayı % Sayı %"};
    QStringList expected = {"SORU FREKANS ANALİZİ", "Sınav Adı : Ünite Testi Sınav Tarihi : 20.11.2026 Sınav Kodu : K1",
                            "Kitapçık: A"};
    expected << headings << "1 A 3 75.00 1 25.00 3 75.00 1 25.00 0 0.00 0 0.00 0 0.00"
             << "2 B 2 50.00 2 50.00 1 25.00 2 50.00 0 0.00 0 0.00 1 25.00"
             << "Kitapçık: B" << headings << "1 C 0 0.00 4 100.00 0 0.00 0 0.00 0 0.00 2 50.00 2 50.00";
    QCOMPARE(lines, expected);
    // Green where more answered right than wrong; a tie and worse are red.
    QList<QColor> colours;
    for (const PreparedItem* i : fixture::items(r.prepared(), "SoruNoMemo"))
        colours << i->object.fillColor;
    QCOMPARE(colours, QList<QColor>({QColor("#00c000"), QColor("#ff0000"), QColor("#ff0000")}));
    const double full = designedWidth("SoruAnaliz", "grafik1");
    QCOMPARE(widths(r.prepared(), "grafik1"), QList<double>({0.75 * full, 0.5 * full, 0}));
    QCOMPARE(widths(r.prepared(), "grafik2"), QList<double>({0.25 * full, 0.5 * full, full}));
}

void TstFrequencyDetail::sessionFrequencyBookletPerPage_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("title");
    // The title joins SinavKd and SinavAdi of the exam row the Datasets constructor adds for the
    // kind.
    QTest::newRow("SBS") << "SBSSoru"
                         << "D1:Nolu Deneme Sınavı";
    QTest::newRow("LGS") << "LgsSoru"
                         << "L1:Nolu LGS Denemesi";
}

void TstFrequencyDetail::sessionFrequencyBookletPerPage() {
    QFETCH(QString, flag);
    QFETCH(QString, title);
    fixture::Datasets d;
    // Shares are of every counted sheet, of both booklets.
    add(d.frekans, question("A", 1, "A", 5, 5, {5, 2, 1, 0, 0}, 2, 10));
    // An empty key prints as an empty answer cell, so this line runs straight from the number to
    // the right count.
    add(d.frekans, question("A", 2, "", 0, 10, {0, 0, 0, 0, 0}, 10, 10));
    add(d.frekans, question("B", 1, "D", 1, 9, {0, 0, 0, 1, 0}, 0, 10));
    Report r;
    QVERIFY(templates::forKind(flag, &r.content()));
    // The lesson name comes from a memo text set before prepare and prints as the third heading
    // line.
    QVERIFY(r.setMemoText("Ders", "Türkçe"));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // One page per booklet here, where the KTT report keeps the booklets together on one page.
    QCOMPARE(r.prepared().pageCount(), 2);
    const QStringList headings = {"Soru Cevap DOĞRU YANLIŞ Şık", "No A B C D BOŞ",
                                  "Sayı % Sayı % Sayı % Sayı % Sayı % Sayı % Sayı %"};
    QStringList first = {title, "Sınav Soru Frekans Analizi", "Türkçe", "Kitapçık: A"};
    first << headings << "1 A 5 50.00 5 50.00 5 50.00 2 20.00 1 10.00 0 0.00 2 20.00"
          << "2 0 0.00 10 100.00 0 0.00 0 0.00 0 0.00 0 0.00 10 100.00";
    QStringList second = {title, "Sınav Soru Frekans Analizi", "Türkçe", "Kitapçık: B"};
    second << headings << "1 D 1 10.00 9 90.00 0 0.00 0 0.00 0 0.00 1 10.00 0 0.00";
    QCOMPARE(r.prepared().pageLines(0), first);
    QCOMPARE(r.prepared().pageLines(1), second);
    // Bars of 150 pixels for every counted sheet.
    QCOMPARE(widths(r.prepared(), "dg"), QList<double>({75, 0, 15}));
    // Traced on 10 sheets: right counts 5, 0 and 1 give 75, 0 and 15; wrong counts 5, 10 and 9
    // give 75, 150 and 135.
    QCOMPARE(widths(r.prepared(), "yg"), QList<double>({75, 150, 135}));
}

void TstFrequencyDetail::detailCountsPerQuestion_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<int>("blanksPastTheKey");
    QTest::addColumn<QList<double>>("bars");
    // Questions 6 to 40 of the SBS sheet add thirty-five more zero counts and zero shares after
    // the five keyed ones.
    const QString zeros = QString(" 0").repeated(35), hundredths = QString(" 0.00").repeated(35);
    const double full = designedWidth("DETAY", "grafik");
    // The KTT report leaves zero counters empty and drops the blank count of
    // the questions nobody answered: those past the end of the exam.
    QTest::newRow("KTT") << "DETAY"
                         << QStringList{"TOPLAM: D 3 2 2 1 8 3 7.25 53.33", "Y 3", "B 1 1 2",
                                        "% 100.00 66.67 66.67 33.33"}
                         << 0 << QList<double>{0.6 * full, 0.4 * full, 0.6 * full};
    // Per question over the three rows: right 3, 2, 0, 2, 1; wrong only on question 3; blanks 0,
    // 1, 0, 1, 2, where an answer is a space or the string ends early. Totals are 8 right, 3
    // wrong, net 7.25 and a mean share of 53.33. SBS also counts questions 6 to 40 blank for all
    // three, so b06 is 3, and its student bars use a width of 110.
    QTest::newRow("SBS") << "SBSDETAY"
                         << QStringList{"TOPLAM: D 3 2 0 2 1" + zeros + " 8 3 7.25 53.33", "Y 0 0 3 0 0" + zeros,
                                        "B 0 1 0 1 2" + QString(" 3").repeated(35),
                                        "% 100.00 66.67 0.00 66.67 33.33" + hundredths}
                         << 3 << QList<double>{0.6 * 110, 0.4 * 110, 0.6 * 110};
}

void TstFrequencyDetail::detailCountsPerQuestion() {
    QFETCH(QString, flag);
    QFETCH(QStringList, summary);
    QFETCH(int, blanksPastTheKey);
    QFETCH(QList<double>, bars);
    fixture::Datasets d;
    // Only the columns of the kind; the rows come from student() below.
    fixture::shape(d, flag, 0);
    // An exam of five questions; upper case right, lower case and "*" wrong.
    add(d.sorgu, student("Ali", "ABcD ", "ABCDE", 3, 1, 60));
    add(d.sorgu, student("Ayşe", "AB*", "ABCDE", 2, 1, 40));
    add(d.sorgu, student("Can", "A cDE", "ABCDE", 3, 1, 60));
    Report r;
    QVERIFY(templates::forKind(flag, &r.content()));
    // The KTT heading takes the row's Sinif, Sube and Ders values, whereas the session templates
    // need the Ders and KT memo texts set before prepare.
    if (flag != "DETAY") {
        QVERIFY(r.setMemoText("Ders", "Türkçe"));
        QVERIFY(r.setMemoText("KT", "A Kitapçığı"));
    }
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageCount(), 1);
    const QStringList lines = r.prepared().pageLines(0);
    if (flag == "DETAY") {
        QCOMPARE(lines[0], QString("7 / C SINIFI TÜRKÇE DERSİ"));
        QCOMPARE(lines[1], QString("SORU ANALİZİ"));
        QVERIFY(lines[3].startsWith("S.N. ADI SOYADI 1 2 3 4 5 6"));
        QVERIFY(lines[3].endsWith("39 40 TOPLAM BAŞARI GRAFİK"));
        // Answers print one per question, and the trailing space leaves question 5 empty; the
        // counts follow: 3 right, 1 wrong, net 2.75, 60.00.
        QCOMPARE(lines[5], QString("1 Ali Öz A B c D 3 1 2.75 60.00"));
        QCOMPARE(lines[6], QString("2 Ayşe Öz A B * 2 1 1.75 40.00"));
    } else {
        QCOMPARE(lines[0], QString("Sınav Adı: Deneme Sınavı Türkçe A Kitapçığı"));
        QVERIFY(lines[1].startsWith("Adı Soyadı 1 2 3"));
        QCOMPARE(lines[3], QString("Ali Öz A B c D 3 1 2.75 60.00"));
    }
    // The key once, in the heading cells C1 to C5.
    QStringList key;
    // C6 exists in the template but stays empty because the key has five letters.
    for (int i = 1; i <= 6; ++i)
        key << fixture::items(r.prepared(), QString("C%1").arg(i)).first()->object.text;
    QCOMPARE(key, QStringList({"A", "B", "C", "D", "E", ""}));
    QCOMPARE(lines.mid(lines.size() - 4), summary);
    // Variables hold the final counts after prepare: question 3 is wrong for all three rows,
    // question 5 is right only for the third.
    QCOMPARE(r.variable("b06").toInt(), blanksPastTheKey);
    QCOMPARE(r.variable("Y03").toInt(), 3);
    QCOMPARE(r.variable("D05").toInt(), 1);
    // Each student bar is Yuzde over 100 of the full width: 60, 40 and 60 give 0.6, 0.4 and 0.6.
    QCOMPARE(widths(r.prepared(), "grafik"), bars);
}

void TstFrequencyDetail::lgsDetailHasFiftyQuestions() {
    fixture::Datasets d;
    fixture::shape(d, "LgsDETAY", 0);
    // The key repeats ABCDA, so position 50 is A, the letter C50 must show.
    const QString key = QString("ABCDA").repeated(10);
    QString answers = key;
    // Question 50 gets a lower-case, hence wrong, answer and question 49 a blank, while the other
    // 48 stay right.
    answers[49] = 'b';
    answers[48] = ' ';
    add(d.sorgu, student("Ali", answers, key, 48, 1, 96));
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "LgsDETAY", &error), qPrintable(error));
    const auto keyCells = fixture::items(r.prepared(), "C50");
    QCOMPARE(keyCells.size(), 1);
    QCOMPARE(keyCells[0]->object.text, QString("A"));
    QCOMPARE(r.variable("D48").toInt(), 1);
    QCOMPARE(r.variable("B49").toInt(), 1);
    QCOMPARE(r.variable("Y50").toInt(), 1);
    QCOMPARE(r.variable("D50").toInt(), 0);
    const QStringList lines = r.prepared().pageLines(0);
    QVERIFY(lines[1].contains("49 50 TOPLAM"));
    // The share row starts with question 1 at 100.00 and ends with questions 48, 49 and 50 at
    // 100.00, 0.00 and 0.00.
    QVERIFY(lines.last().startsWith("% 100.00"));
    QVERIFY(lines.last().endsWith("100.00 0.00 0.00"));
}

void TstFrequencyDetail::detailCountsOverEveryPage() {
    fixture::Datasets d;
    fixture::shape(d, "SBSDETAY", 0);
    // Odd rows answer AB and even rows Ab, so question 2 is wrong on 30 rows; nobody answers
    // questions 3 and 4, so every row counts blank there.
    for (int i = 0; i < 60; ++i)
        add(d.sorgu, student(QString("Öğrenci %1").arg(i), i % 2 ? "AB" : "Ab", "ABCD", 2, 0, 50));
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "SBSDETAY", &error), qPrintable(error));
    QVERIFY(r.prepared().pageCount() >= 2);
    // The key heads every page; the counters run over all 60 rows.
    for (int p = 0; p < r.prepared().pageCount(); ++p)
        QVERIFY(r.prepared().pageLines(p)[2].startsWith("A B C D"));
    // 60 rights on question 1 and a 30/30 split on question 2 show that the counters do not
    // restart with each page.
    QCOMPARE(r.variable("D01").toInt(), 60);
    QCOMPARE(r.variable("D02").toInt(), 30);
    QCOMPARE(r.variable("Y02").toInt(), 30);
    QCOMPARE(r.variable("B03").toInt(), 60);
    const QStringList last = r.prepared().pageLines(r.prepared().pageCount() - 1);
    // Shares on the last page's summary: 60 of 60, 30 of 60, then 0 for the two unanswered
    // questions.
    QVERIFY(last.last().startsWith("% 100.00 50.00 0.00 0.00"));
}

QTEST_MAIN(TstFrequencyDetail)
#include "tst_frequency_detail.moc"
