// Student histories and comparisons: a section per student on its own page,
// per-lesson averages, score bars and bar charts over the rows.

#include "templatefixture.h"

#include <QtTest>

using namespace report;
using fixture::add;

namespace {

using Bars = QList<QPair<QString, double>>;

// Returns the colour of the centre pixel; for a 5 by 5 image that is pixel (2, 2). The photo
// checks test only whether its red or blue channel is above 200.
QColor middle(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Loads a fresh template of the given kind, with no data applied, and returns the designed width
// of the named object. That width is the full-scale reference for bars drawn as a share of it. The
// object has to exist in the template, since the result of findObject is used without a check.
double designedWidth(const QString& flag, const QString& object) {
    ReportTemplate t;
    templates::forKind(flag, &t);
    return t.findObject(object)->geometry.width();
}

} // namespace

class TstHistoriesComparisons : public QObject {
    Q_OBJECT

private slots:
    void kttHistoryByStudentAndLesson();
    void sbsAndLgsHistoriesChartEachStudent_data();
    void sbsAndLgsHistoriesChartEachStudent();
    void kttComparisonAveragesAndBars();
    void classAndExamComparisons_data();
    void classAndExamComparisons();
};

// Two students give two pages, one per student, with a group per lesson and an averages line per
// group. For the Türkçe group: D (4+0)/2 = 2.00, Y (6+10)/2 = 8.00, N (2.5 + -2.5)/2 = 0.00, and
// Puan (40+0)/2 = 20.00.
void TstHistoriesComparisons::kttHistoryByStudentAndLesson() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttResultFields());
    // Y is 10 - D and N is D - Y/4. For dd = 8: Y = 2 and N = 8 - 0.5 = 7.50. Puan and Yuzde carry
    // the same value, so the row prints it twice, the second time with a % sign.
    auto row = [](int no, const QString& name, const QString& lesson, const QString& code, int dd, double yuzde) {
        return QVariantMap{{"OgrNo", no},   {"Ad", name},     {"Soyad", "Kaya"}, {"Sinif", "6"},
                           {"Sube", "B"},   {"Ders", lesson}, {"SinavKd", code}, {"SinavAd", "Tarama " + code},
                           {"SS", 10},      {"D", dd},        {"Y", 10 - dd},    {"N", dd - (10 - dd) / 4.0},
                           {"Puan", yuzde}, {"Yuzde", yuzde}};
    };
    // Ordered by number, lesson and date, as the window's select orders them.
    add(d.sorgu, row(101, "Ali", "Matematik", "M1", 8, 80));
    // The two Türkçe rows of student 101 fall in one lesson group, numbered 1 and 2, and are
    // averaged together.
    add(d.sorgu, row(101, "Ali", "Türkçe", "T1", 4, 40));
    add(d.sorgu, row(101, "Ali", "Türkçe", "T2", 0, 0));
    // A new student number starts a new page; this row opens page 2 with the İNGİLİZCE group.
    add(d.sorgu, row(102, "Ayşe", "İngilizce", "I1", 10, 100));
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    // The error text is filled only when the run fails and is shown as the failure message.
    QVERIFY2(fixture::run(r, "OGRTS", &error), qPrintable(error));
    QCOMPARE(r.prepared().pageCount(), 2);
    const QString headings = "S.N. DERS Sınav Kodu Sınav Adı Soru Say. Doğru Yanlış Net Puan Yüzde";
    QCOMPARE(
        r.prepared().pageLines(0),
        QStringList({"ÖĞRENCİNİN TÜM SINAVLARI", "Adı Soyadı : Ali Kaya", "Sınıf / Şube : 6 / B", "Numara : 101",
                     "MATEMATİK", headings, "1 Matematik M1 Tarama M1 10 8 2 7.50 80.00 %80.00",
                     "Ortalamalar : 8.00 2.00 7.50 80.00 %80.00", "TÜRKÇE", headings,
                     "1 Türkçe T1 Tarama T1 10 4 6 2.50 40.00 %40.00", "2 Türkçe T2 Tarama T2 10 0 10 -2.50 0.00 %0.00",
                     "Ortalamalar : 2.00 8.00 0.00 20.00 %20.00"}));
    QCOMPARE(r.prepared().pageLines(1).mid(0, 5), QStringList({"ÖĞRENCİNİN TÜM SINAVLARI", "Adı Soyadı : Ayşe Kaya",
                                                               "Sınıf / Şube : 6 / B", "Numara : 102", "İNGİLİZCE"}));
    // The bar is the percentage in pixels.
    QList<double> widths;
    // Bars are collected across both pages in print order. Their widths equal the Yuzde values
    // (80, 40, 0, 100), so a 0 % row still yields a bar item, with width 0.
    for (const PreparedItem* bar : fixture::items(r.prepared(), "grafik"))
        widths << bar->object.geometry.width();
    QCOMPARE(widths, QList<double>({80, 40, 0, 100}));
    // There is one photo per student page. Student 101 gets the red image and student 102 the blue
    // one, as the fixture's photo handler supplies them.
    const auto photos = fixture::items(r.prepared(), "Picture2");
    QCOMPARE(photos.size(), 2);
    QVERIFY(middle(photos[0]->picture).red() > 200);
    QVERIFY(middle(photos[1]->picture).blue() > 200);
}

// The SBS history keeps counting rows across students. Ayşe's two exams are rows 1 and 2, so Ali's
// D1 is row 3. LGS restarts at 1 for Ali.
void TstHistoriesComparisons::sbsAndLgsHistoriesChartEachStudent_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QString>("nextStudentRow");
    QTest::newRow("SBS") << "SBSOGRTS"
                         << "SBSPuan"
                         << "1 01.12.2026 D1 / Deneme D1"
                         << "3 01.12.2026 D1 / Deneme D1";
    // The LGS history numbers the rows of each student from 1.
    QTest::newRow("LGS") << "LgsOGRTS"
                         << "LgsPuan"
                         << "1 01.12.2026 D1 / Deneme D1"
                         << "1 01.12.2026 D1 / Deneme D1";
}

void TstHistoriesComparisons::sbsAndLgsHistoriesChartEachStudent() {
    QFETCH(QString, flag);
    QFETCH(QString, score);
    QFETCH(QString, firstRow);
    QFETCH(QString, nextStudentRow);
    fixture::Datasets d;
    // The SBS and LGS result rows differ in fields; the flag chooses which shape the query gets.
    d.sorgu.setFields(flag == "SBSOGRTS" ? fixture::sbsResultFields() : fixture::lgsResultFields());
    // The lambda captures score by reference, so the points land in SBSPuan or LgsPuan. Student
    // 102 is Ayşe Çelik of 8/B and any other number is Ali Kaya of 8/A. Every row carries GnlSira
    // 4 and SubeSira 2.
    auto row = [&](int no, const QString& code, double points, int day) {
        return QVariantMap{{"OgrNo", no},
                           {"OgrAd", no == 102 ? "Ayşe" : "Ali"},
                           {"OgrSoyad", no == 102 ? "Çelik" : "Kaya"},
                           {"Sinif", "8"},
                           {"Sube", no == 102 ? "B" : "A"},
                           {"SinavKd", code},
                           {"Sinavadi", "Deneme " + code},
                           {"SinavTar", QDate(2026, 12, day)},
                           {score, points},
                           {"GnlSira", 4},
                           {"SubeSira", 2}};
    };
    // Ayşe's rows come first, so page 1 is hers even though her number is larger. Pages follow the
    // row order, not the student number.
    add(d.sorgu, row(102, "D1", 300.5, 1));
    add(d.sorgu, row(102, "D2", 350.25, 8));
    add(d.sorgu, row(101, "D1", 280, 1));
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    QVERIFY2(fixture::run(r, flag, &error), qPrintable(error));
    QCOMPARE(r.prepared().pageCount(), 2);
    // Name lines come from the page's own result rows.
    const QStringList first = r.prepared().pageLines(0), second = r.prepared().pageLines(1);
    QVERIFY(first.contains("Adı Soyadı : Ayşe Çelik"));
    QVERIFY(first.contains("Sınıf / Şube : 8 / B"));
    QVERIFY(second.contains("Adı Soyadı : Ali Kaya"));
    // D1 is printed once on Ayşe's page. Since every row's ranks are 4 / 2, no line may end with
    // D2's score followed by "2 / 2".
    QVERIFY(first.filter(firstRow).size() == 1 && first.filter("350.250 2 / 2").size() == 0);
    // The score is printed with three decimals (300.5 becomes 300.500), and the line ends with the
    // general and branch ranks.
    QVERIFY2(first.filter(QRegularExpression("300\\.500 4 / 2$")).size() == 1, qPrintable(first.join("\n")));
    QVERIFY(second.filter(nextStudentRow).size() == 1);
    // There is one chart per student page, with one bar per exam labelled by exam code and valued
    // by the score.
    const auto charts = fixture::items(r.prepared(), "Chart1");
    QCOMPARE(charts.size(), 2);
    QCOMPARE(charts[0]->bars, Bars({{"D1", 300.5}, {"D2", 350.25}}));
    QCOMPARE(charts[1]->bars, Bars({{"D1", 280}}));
    const auto photos = fixture::items(r.prepared(), "Picture1");
    // The first page is Ayşe's, so its photo is blue; Ali's page shows red.
    QVERIFY(middle(photos[0]->picture).blue() > 200);
    QVERIFY(middle(photos[1]->picture).red() > 200);
}

// The class comparison averages each column over the exam rows: Doğru (12.5+16)/2 = 14.25, Yanlış
// (7.5+4)/2 = 5.75, Net (10.625+15)/2 = 12.8125, printed 12.81, and Puan (53.125+75)/2 = 64.0625,
// printed 64.06.
void TstHistoriesComparisons::kttComparisonAveragesAndBars() {
    fixture::Datasets d;
    d.sorgu.setFields(fixture::kttCompareFields());
    add(d.sorgu, {{"Sinavkd", "T1"},
                  {"SinavTar", QDate(2026, 10, 1)},
                  {"SinavAd", "Tarama 1"},
                  {"Ders", "Türkçe"},
                  {"SoruSay", 20.0},
                  {"Dogru", 12.5},
                  {"Yanlis", 7.5},
                  {"Net", 10.625},
                  {"Puan", 53.125}});
    add(d.sorgu, {{"Sinavkd", "T2"},
                  {"SinavTar", QDate(2026, 11, 1)},
                  {"SinavAd", "Tarama 2"},
                  {"Ders", "Türkçe"},
                  {"SoruSay", 20.0},
                  {"Dogru", 16.0},
                  {"Yanlis", 4.0},
                  {"Net", 15.0},
                  {"Puan", 75.0}});
    Report r;
    QString error;
    QVERIFY2(fixture::run(r, "SnvCompare", &error), qPrintable(error));
    QCOMPARE(
        r.prepared().pageLines(0),
        QStringList({"SINIFIN TÜM SINAV KARŞILAŞTIRMALARI", "DERS: TÜRKÇE", "TÜRKÇE",
                     "S.N. Sınav Tarihi Sınav Kodu Sınav Adı Soru Say. Doğru Yanlış Net Puan",
                     "1 01.10.2026 T1 Tarama 1 20.00 12.50 7.50 10.63 53.13",
                     "2 01.11.2026 T2 Tarama 2 20.00 16.00 4.00 15.00 75.00", "Ortalamalar : 14.25 5.75 12.81 64.06"}));
    // Unlike the history bars, which are the percentage in pixels, these bars scale the designed
    // width by Puan/100. A Puan of 53.125 gives 0.53125 of the full width.
    const double full = designedWidth("SnvCompare", "grafik");
    const auto bars = fixture::items(r.prepared(), "grafik");
    QCOMPARE(bars.size(), 2);
    QCOMPARE(bars[0]->object.geometry.width(), 0.53125 * full);
    QCOMPARE(bars[1]->object.geometry.width(), 0.75 * full);
}

void TstHistoriesComparisons::classAndExamComparisons_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("headings");
    QTest::addColumn<QString>("row");
    QTest::addColumn<Bars>("bars");
    QTest::newRow("SbsCompare")
        << "SbsCompare"
        << "S.N. Sınav Tarihi Sınav Kodu / Adı Türkçe Matematik FEN/Hayat B. Sosyal İngilizce Toplam PUAN"
        << "2 02.12.2026 D2 / Deneme 2 1.20 2.20 3.20 1.20 2.20 3.20 1.20 2.20 3.20 1.20 2.20 3.20 "
           "1.20 2.20 3.20 6.20 7.20 8.20 412.50"
        << Bars{{"D1", 8.1}, {"D2", 8.2}};
    QTest::newRow("LgsCompare") << "LgsCompare"
                                << "S.N. Sınav Tarihi Sınav Kodu / Adı SÖZEL SAYISAL Toplam PUAN"
                                << "2 02.12.2026 D2 / Deneme 2 1.20 2.20 3.20 1.20 2.20 3.20 6.20 7.20 8.20 412.50"
                                << Bars{{"D1", 411.5}, {"D2", 412.5}};
    QTest::newRow("SubeComp") << "SubeComp"
                              << "Sınav Sayısı Sınıf / Şube Sınav Kodu / Adı Türkçe Matematik FEN/Hayat B. Sosyal "
                                 "İngilizce Din Kült. Toplam PUAN"
                              << "25 8 / B D2 / Deneme 2 1.20 2.20 4.20 1.20 2.20 4.20 1.20 2.20 4.20 1.20 2.20 4.20 "
                                 "1.20 2.20 4.20 1.20 2.20 4.20 6.20 7.20 412.50"
                              << Bars{{"A", 411.5}, {"B", 412.5}};
    QTest::newRow("LgsSube") << "LgsSube"
                             << "Sınav Sayısı Sınıf / Şube Sınav Kodu / Adı SÖZEL SAYISAL Toplam PUAN"
                             << "25 8 / B D2 / Deneme 2 1.20 2.20 3.20 1.20 2.20 3.20 6.20 7.20 8.20 412.50"
                             << Bars{{"A", 411.5}, {"B", 412.5}};
}

void TstHistoriesComparisons::classAndExamComparisons() {
    QFETCH(QString, flag);
    QFETCH(QString, headings);
    QFETCH(QString, row);
    QFETCH(Bars, bars);
    fixture::Datasets d;
    // Gives the datasets the fields that this kind's report reads, before the rows are added from
    // the compare fields' names.
    fixture::shape(d, flag, 0);
    // Each averaged column by its suffix: D .1, Y .2, N 3, P 4, totals 6 to 8.
    for (int i = 1; i <= 2; ++i) {
        QVariantMap values = {{"Sinavkd", QString("D%1").arg(i)},
                              {"SinavAdi", QString("Deneme %1").arg(i)},
                              {"SinavTar", QDate(2026, 12, i)},
                              {"Sinif", "8"},
                              {"Sube", i == 1 ? "A" : "B"},
                              {"Puan", 410.5 + i},
                              {"SnvSay", 23 + i}};
        // Only the "Average Of" columns are filled by suffix here; the fixed fields come from the
        // map above.
        for (const QString& f : d.compare.fieldNames()) {
            if (!f.startsWith("Average Of "))
                continue;
            // Strips the 11 characters of "Average Of " to leave the column name.
            const QString column = f.mid(11);
            // For the second exam, i = 2 and tenth = 0.2, so a D column holds 1.2, a total D
            // column 6.2, and so on.
            const double tenth = i / 10.0;
            if (column.startsWith("Top"))
                values[f] = (column.endsWith("D") ? 6 : column.endsWith("Y") ? 7 : 8) + tenth;
            else if (column.endsWith("SS"))
                values[f] = 20;
            else
                values[f] = (column.endsWith("D")   ? 1
                             : column.endsWith("Y") ? 2
                             : column.endsWith("N") ? 3
                                                    : 4) +
                            tenth;
        }
        add(d.compare, values);
    }
    // The class comes from the compared rows, wherever the student table stands.
    add(d.students, {{"OgrNo", 501}, {"Sinif", "5"}, {"Sube", "C"}});
    d.students.setPosition(d.students.rowCount() - 1);
    Report r;
    // The template is loaded directly instead of through fixture::run, so that the memo texts can
    // be set before prepare.
    QVERIFY(templates::forKind(flag, &r.content()));
    QVERIFY(r.setMemoText("Baslik", "8. Sınıf Sınav Karşılaştırmaları "));
    QVERIFY(r.setMemoText("Sube", "B Şubesine Yapılan Sınavların"));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // Six lines are expected: the two memo titles, the headings, two lines that are not checked
    // here, and the second exam's row at index 5.
    const QStringList lines = r.prepared().pageLines(0);
    QCOMPARE(lines[0], QString("8. Sınıf Sınav Karşılaştırmaları"));
    QCOMPARE(lines[1], QString("B Şubesine Yapılan Sınavların"));
    QCOMPARE(lines[2], headings);
    QCOMPARE(lines[5], row);
    QCOMPARE(lines.size(), 6);
    const auto charts = fixture::items(r.prepared(), "Chart1");
    QCOMPARE(charts.size(), 1);
    // Bars are compared one by one, because QCOMPARE on a double compares fuzzily while list
    // equality is exact.
    QCOMPARE(charts[0]->bars.size(), bars.size());
    for (int i = 0; i < bars.size(); ++i) {
        QCOMPARE(charts[0]->bars[i].first, bars[i].first);
        QCOMPARE(charts[0]->bars[i].second, bars[i].second);
    }
}

// Creates the test application and runs every private slot in declaration order.
QTEST_MAIN(TstHistoriesComparisons)
#include "tst_histories_comparisons.moc"
