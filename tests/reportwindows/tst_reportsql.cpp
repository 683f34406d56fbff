/*
 * Tests the builders that turn report choices into SQL texts for KTT, SBS and LGS results, kept as
 * lists of lines. The *_data tables pin the exact lines, so a change of spacing, letter case or
 * clause order fails them. The other tests open the same texts on a database filled through
 * ResultFixture and check which rows come back, in what order and under which column names. The
 * helpers ktt and seviye fill a choices struct with fixed defaults, so each case states only what
 * it varies. Student numbers and quoted values are checked against inputs that carry SQL
 * conditions.
 */
#include <QtTest>

#include "tests/reportwindows/resultfixture.h"

// The SQL texts of the report windows, and what they select on a real
// database with a few result rows.
class TestReportSql : public QObject {
    Q_OBJECT
private slots:
    void kttTexts_data();
    void kttTexts();
    void seviyeTexts_data();
    void seviyeTexts();
    void studentNumbers_data();
    void studentNumbers();
    void kttListsAndCards();
    void kttComparisonAndHistory();
    void kttDetailOneBooklet();
    void seviyeListsAndCards();
    void seviyeComparisons();
    void lgsClassComparisonEmptyPoints();
    void seviyeDetailColumns();
    void quotesInValuesStayValues();
};

namespace {

// Booklet is always A, and the default order 4 puts the best result first in the list test below.
KttReportChoices ktt(const QString& lesson, const QString& exam, const QString& sinif = {}, const QString& sube = {},
                     const QString& numara = {}, int order = 4) {
    KttReportChoices c;
    c.lesson = lesson;
    c.exam = exam;
    c.sinif = sinif;
    c.sube = sube;
    c.numara = numara;
    c.booklet = "A";
    c.order = order;
    return c;
}

SeviyeReportChoices seviye(const QString& exam, const QString& classValue, const QString& branch = {}, int order = 0) {
    SeviyeReportChoices c;
    c.examText = exam;
    c.examLookup = exam;
    c.classValue = classValue;
    // Class "0" gets the text "Sınıf Seçiniz.", and any other class gets its number plus ".
    // Sınıf". Lesson "T" selects the T-prefixed columns in the SBS detail text.
    c.classText = classValue == "0" ? QString("Sınıf Seçiniz.") : classValue + ". Sınıf";
    c.branchText = branch;
    c.branchLookup = branch;
    c.lessonValue = "T";
    c.bookletText = "A";
    c.order = order;
    return c;
}

} // namespace

void TestReportSql::kttTexts_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("list, class only, by first name")
        << KttGnlListeSql(ktt("Matematik", "K1", "5", {}, {}, 1))
        << QStringList{"Select * from SnvSonuc Where (Sinavkd='K1')", "And (Ders ='Matematik')", "And (Sinif ='5')",
                       "Order By ad COLLATE TURKCE"};
    QTest::newRow("list, class and branch, by percent")
        << KttGnlListeSql(ktt("Matematik", "K1", "5", "A", {}, 5))
        << QStringList{"Select * from SnvSonuc Where (Sinavkd='K1')", "And (Ders ='Matematik')", "And (Sinif ='5')",
                       "And (Sube ='A')", "Order By Yuzde Desc"};
    // The number " 12" is trimmed and written as an unquoted numeric condition.
    QTest::newRow("card with a number") << KttKarneSql(ktt("Fen", "K2", {}, {}, " 12", 0))
                                        << QStringList{"Select * from SnvSonuc Where (Sinavkd='K2')",
                                                       "And (Ders ='Fen')", "And (OgrNo =12)", "Order By OgrNo"};
    // The history text ignores lesson and exam. Its number condition comes before the class one
    // and is written with a lower-case and.
    QTest::newRow("history of one student") << KttOgrTSSql(ktt({}, {}, "6", {}, "7"))
                                            << QStringList{"Select * from SnvSonuc Where (OgrNo >0)", "and (OgrNo =7)",
                                                           "And (Sinif ='6')", "Order By OgrNo,Ders,SinavTar"};
    QTest::newRow("history of everyone") << KttOgrTSSql(ktt({}, {}))
                                         << QStringList{"Select * from SnvSonuc Where (OgrNo >0)",
                                                        "Order By OgrNo,Ders,SinavTar"};
    // Only the branch is given, so only the branch filter follows the lesson. The averages carry
    // the aliases that the comparison test reads back.
    QTest::newRow("comparison")
        << KttCompareSql(ktt("Fen", {}, {}, "B"))
        << QStringList{"Select Sinavkd,SinavTar,SinavAd,Ders,Avg(SS)SoruSay,Avg(D)Dogru,Avg(Y)Yanlis,Avg(N)Net,"
                       "Avg(Puan)Puan from SnvSonuc Where (Ders='Fen')",
                       "And (Sube ='B')", "Group By sinavkd", "Order By SinavTar"};
    // Order 2 sorts by surname with the Turkish collation, and the booklet C replaces the default
    // A.
    KttReportChoices detail = ktt("Fen", "K1", {}, {}, {}, 2);
    detail.booklet = "C";
    QTest::newRow("detail") << KttDetaySql(detail)
                            << QStringList{"Select * from SnvSonuc Where (Sinavkd='K1')", "And (Ders ='Fen')",
                                           "And (KT='C')", "Order By Soyad COLLATE TURKCE"};
    // The frequency text always filters on booklet, and its lines use their own spacing and letter
    // case.
    QTest::newRow("frequency") << KttFrekansSql(ktt("Fen", "K1", "5", "A"))
                               << QStringList{"Select * From snvSonuc Where Ders='Fen'", " And SinavKd='K1'",
                                              "And (Sinif ='5')", "And (Sube ='A')", "And (KT ='A')"};
    // Order -1 adds no Order By line.
    QTest::newRow("no order item") << KttGnlListeSql(ktt("Fen", "K1", {}, {}, {}, -1))
                                   << QStringList{"Select * from SnvSonuc Where (Sinavkd='K1')", "And (Ders ='Fen')"};
}

void TestReportSql::kttTexts() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(lines, expected);
}

void TestReportSql::seviyeTexts_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // Order 3 sorts by points, SbsPuan for SBS and LgsPuan for LGS, while order 4 sorts by total
    // net.
    QTest::newRow("SBS rank list by points")
        << SeviyeListeSql(SeviyeKind::Sbs, seviye("D1", "8", "A", 3))
        << QStringList{"Select * from SbsSonuc Where (Sinavkd='D1') and (Sinif='8')", "And (Sube ='A')",
                       "Order By SbsPuan Desc"};
    SeviyeReportChoices card = seviye("L1", "7", {}, 4);
    card.numara = "15";
    QTest::newRow("LGS card by total net") << SeviyeKarneSql(SeviyeKind::Lgs, card)
                                           << QStringList{"Select * from LgsSonuc Where (Sinavkd='L1') and (Sinif='7')",
                                                          "And (OgrNo =15)", "Order By TopN Desc"};
    QTest::newRow("LGS list by points") << SeviyeListeSql(SeviyeKind::Lgs, seviye("L1", "8", {}, 3))
                                        << QStringList{"Select * from LgsSonuc Where (Sinavkd='L1') and (Sinif='8')",
                                                       "Order By LgsPuan Desc"};
    // Class "0" is still written into the history text as Sinif ='0'.
    QTest::newRow("SBS all exams without a class")
        << SeviyeOgrTSSql(SeviyeKind::Sbs, seviye({}, "0"))
        << QStringList{"Select * from SBSSonuc Where (OgrNo >0)", "And (Sinif ='0')", "Order By OgrNo,Sinavkd"};
    SeviyeReportChoices one = seviye({}, "8");
    one.numara = "3";
    QTest::newRow("LGS all exams of one student")
        << SeviyeOgrTSSql(SeviyeKind::Lgs, one)
        << QStringList{"Select * from LgsSonuc Where (OgrNo >0)", "And (Sinif ='8')", "And (Ogrno =3)",
                       "Order By OgrNo,Sinavkd"};
    SeviyeReportChoices allClasses = seviye({}, "8");
    // Clearing examLookup drops the exam condition, so grouping is per class and branch over every
    // exam. mid(1) skips the column line, which seviyeComparisons checks against the database.
    allClasses.examLookup.clear();
    const QStringList sbsClassCompare = SeviyeSubeCompareSql(SeviyeKind::Sbs, allClasses);
    QTest::newRow("SBS class comparison over all exams")
        << sbsClassCompare.mid(1) << QStringList{"Where (Sinif='8')", "Group By Sinif,Sube"};
    // With an exam the grouping is per exam and branch, and the exam condition follows the class.
    QTest::newRow("LGS class comparison in one exam")
        << SeviyeSubeCompareSql(SeviyeKind::Lgs, seviye("L1", "8")).mid(1)
        << QStringList{"Where (Sinif='8')", "and (SinavKd='L1')", "Group By sinavkd,Sube"};
    QTest::newRow("SBS exam comparison, class and branch")
        << SeviyeSinavCompareSql(SeviyeKind::Sbs, seviye({}, "8", "B")).mid(1)
        << QStringList{"Where (Sinif ='8')", "And (Sube ='B')", "Group By sinavkd"};
    SeviyeReportChoices branchOnly = seviye({}, "0", "B");
    // With classText cleared, the exam comparison writes no class condition even though classValue
    // is "0".
    branchOnly.classText.clear();
    QTest::newRow("LGS exam comparison, branch only") << SeviyeSinavCompareSql(SeviyeKind::Lgs, branchOnly).mid(1)
                                                      << QStringList{"Where (Sube ='B')", "Group By sinavkd"};
    // The T-prefixed columns are renamed to Cevap, DCevap, D, Y, N and Yuzde, so the same names
    // come back for any lesson. Order 0 sorts by number.
    QTest::newRow("SBS detail, Turkish")
        << SeviyeDetaySql(SeviyeKind::Sbs, seviye("D1", "8"))
        << QStringList{"Select SinavKD,Sinavadi,OgrNo,OgrAd as Ad,OgrSoyad as Soyad,KT,TCevap as Cevap,TDCevap as "
                       "DCevap,TD as D,TY as Y,TN as N, TYuzde as Yuzde,TopN,SbsPuan from Sbssonuc Where (Sinavkd = "
                       "'D1') and (Sinif='8')",
                       "And (KT='A')", "Order By OgrNo"};
    // Lesson Soz picks the Soz columns of LgsSonuc. Order 2 sorts by surname with the Turkish
    // collation, and the branch line comes before the booklet line.
    SeviyeReportChoices verbal = seviye("L1", "8", "C", 2);
    verbal.lessonValue = "Soz";
    verbal.bookletText = "B";
    QTest::newRow("LGS detail, verbal")
        << SeviyeDetaySql(SeviyeKind::Lgs, verbal)
        << QStringList{"Select SinavKD,Sinavadi,OgrNo,OgrAd as Ad,OgrSoyad as Soyad,KT,SozCevap as Cevap,SozDCevap "
                       "as DCevap,SozD as D,SozY as Y,SozN as N, SozYuzde as Yuzde,TopN,LgsPuan from Lgssonuc Where "
                       "(Sinavkd = 'L1') and (Sinif='8')",
                       "And (Sube ='C')", "And (KT='B')", "Order By OgrSoyad COLLATE TURKCE"};
    QTest::newRow("SBS frequency") << SeviyeFrekansSql(SeviyeKind::Sbs, seviye("D1", "8", "A"))
                                   << QStringList{"Select * From SBSSonuc Where (SinavKd='D1') and (Sinif='8')",
                                                  "And (Sube ='A')"};
    // An empty branch adds no line, and class "0" is written as it stands.
    QTest::newRow("LGS frequency, no branch")
        << SeviyeFrekansSql(SeviyeKind::Lgs, seviye("L1", "0"))
        << QStringList{"Select * From LgsSonuc Where (SinavKd='L1') and (Sinif='0')"};
    QTest::newRow("branch list") << SubeListSql("8")
                                 << QStringList{"Select Distinct(Sinif),Sube From Ogrenci Where (sinif='8')"};
}

void TestReportSql::seviyeTexts() {
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(lines, expected);
}

void TestReportSql::studentNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sql");
    // Only digits, with blanks around them, are accepted. Anything else, such as "1) or (1=1" or
    // nothing, gives an empty text and false.
    QTest::newRow("plain") << "125" << true << "125";
    QTest::newRow("blanks around") << " 7 " << true << "7";
    QTest::newRow("letters") << "12a" << false << "";
    QTest::newRow("a condition smuggled in") << "1) or (1=1" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void TestReportSql::studentNumbers() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, sql);
    // accepted starts opposite to the expected result, so the check proves that the call sets it.
    bool accepted = !ok;
    QCOMPARE(StudentNumberText(text, &accepted), sql);
    QCOMPARE(accepted, ok);
}

void TestReportSql::kttListsAndCards() {
    ResultFixture f;
    const QDate d(2026, 10, 1);
    f.addKttResult(1, "Zeynep", "5", "A", "Matematik", "K1", d, 8, 80, 80);
    f.addKttResult(2, "Ali", "5", "B", "Matematik", "K1", d, 9, 90, 90);
    f.addKttResult(3, "Cem", "6", "A", "Matematik", "K1", d, 10, 100, 100);
    f.addKttResult(4, "Deniz", "5", "A", "Fen", "K1", d, 5, 50, 50);
    f.addKttResult(5, "Ece", "5 ", "A", "Matematik", "K1", d, 7, 70, 70);

    // A class without a branch: both branches of class 5, best points first;
    // the stored "5 " is not the typed "5".
    QCOMPARE(f.run(KttGnlListeSql(ktt("Matematik", "K1", "5")), "OgrNo,Puan"), (QStringList{"2|90", "1|80"}));
    // Order 1 sorts all classes by first name with the Turkish collation. Deniz is left out by
    // lesson.
    QCOMPARE(f.run(KttGnlListeSql(ktt("Matematik", "K1", {}, {}, {}, 1)), "Ad"),
             (QStringList{"Ali", "Cem", "Ece", "Zeynep"}));
    QCOMPARE(f.run(KttKarneSql(ktt("Matematik", "K1", {}, {}, "3")), "OgrNo"), QStringList{"3"});
    // Class and branch together leave only Zeynep.
    QCOMPARE(f.run(KttGnlListeSql(ktt("Matematik", "K1", "5", "A")), "OgrNo"), QStringList{"1"});
}

void TestReportSql::kttComparisonAndHistory() {
    ResultFixture f;
    f.addKttResult(1, "Ali", "5", "A", "Fen", "K2", QDate(2026, 11, 5), 6, 60, 60);
    f.addKttResult(2, "Can", "5", "A", "Fen", "K2", QDate(2026, 11, 5), 8, 80, 80);
    f.addKttResult(1, "Ali", "5", "A", "Fen", "K1", QDate(2026, 10, 1), 4, 40, 40);
    f.addKttResult(1, "Ali", "5", "A", "Türkçe", "T1", QDate(2026, 9, 1), 9, 90, 90);

    // One row per exam of the lesson, in date order, with the averages under
    // their aliases.
    QCOMPARE(f.run(KttCompareSql(ktt("Fen", {})), "Sinavkd,Ders,Net,Puan"),
             (QStringList{"K1|Fen|4|40", "K2|Fen|7|70"}));
    // The other averaged aliases must exist as fields, though their values are not compared.
    QVERIFY(f.dm->Query1->field("SoruSay") && f.dm->Query1->field("Dogru") && f.dm->Query1->field("Yanlis"));

    // Everyone's history: by student, lesson, date.
    QCOMPARE(f.run(KttOgrTSSql(ktt({}, {})), "OgrNo,Ders,SinavKd"),
             (QStringList{"1|Fen|K1", "1|Fen|K2", "1|Türkçe|T1", "2|Fen|K2"}));
    QCOMPARE(f.run(KttOgrTSSql(ktt({}, {}, {}, {}, "2")), "OgrNo,SinavKd"), QStringList{"2|K2"});
    // An unknown number yields no rows, not an error.
    QCOMPARE(f.run(KttOgrTSSql(ktt({}, {}, {}, {}, "9")), "OgrNo"), QStringList{});
}

void TestReportSql::kttDetailOneBooklet() {
    ResultFixture f;
    const QDate d(2026, 10, 1);
    f.addKttResult(1, "Ali", "5", "A", "Fen", "K1", d, 3, 75, 75, "A", "ABCd", "ABCA");
    f.addKttResult(2, "Can", "5", "A", "Fen", "K1", d, 2, 50, 50, "B", "AB  ", "ABDD");
    f.addKttResult(3, "Efe", "5", "A", "Fen", "K1", d, 4, 100, 100, "A", "ABCA", "ABCA");
    KttReportChoices c = ktt("Fen", "K1", {}, {}, {}, 3);
    // Only booklet A sheets come back, with order 3 putting Efe (100) before Ali (75). DCevap is
    // the key stored with each row.
    QCOMPARE(f.run(KttDetaySql(c), "OgrNo,DCevap"), (QStringList{"3|ABCA", "1|ABCA"}));
    c.booklet = "B";
    QCOMPARE(f.run(KttDetaySql(c), "OgrNo"), QStringList{"2"});
}

void TestReportSql::seviyeListsAndCards() {
    ResultFixture f;
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400);
    f.addSbsResult(2, "Bora", "8", "A", "D1", 50, 450);
    f.addSbsResult(3, "Cenk", "8", "B", "D1", 60, 480);
    f.addSbsResult(4, "Derya", "7", "A", "D1", 70, 490);

    // Order 3 gives points descending: Cenk 480, Bora 450, Ayşe 400. Derya in class 7 is left out.
    QCOMPARE(f.run(SeviyeListeSql(SeviyeKind::Sbs, seviye("D1", "8", {}, 3)), "OgrNo"), (QStringList{"3", "2", "1"}));
    // Branch A with order 2 sorts by surname.
    QCOMPARE(f.run(SeviyeListeSql(SeviyeKind::Sbs, seviye("D1", "8", "A", 2)), "OgrSoyad"),
             (QStringList{"Ayşeoğlu", "Boraoğlu"}));
    // The placeholder class selects nothing.
    QCOMPARE(f.run(SeviyeListeSql(SeviyeKind::Sbs, seviye("D1", "0"))), QStringList{});
    SeviyeReportChoices card = seviye("D1", "8");
    card.numara = "2";
    QCOMPARE(f.run(SeviyeKarneSql(SeviyeKind::Sbs, card), "OgrNo"), QStringList{"2"});

    f.addLgsResult(1, "Ayşe", "8", "A", "L1", 30, 300);
    f.addLgsResult(1, "Ayşe", "8", "A", "L2", 35, 320);
    SeviyeReportChoices history = seviye({}, "8");
    history.numara = "1";
    // The LGS history of student 1 in class 8 lists both exams in exam-code order.
    QCOMPARE(f.run(SeviyeOgrTSSql(SeviyeKind::Lgs, history), "SinavKd"), (QStringList{"L1", "L2"}));
}

void TestReportSql::seviyeComparisons() {
    ResultFixture f;
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400);
    f.addSbsResult(2, "Bora", "8", "A", "D1", 60, 500);
    f.addSbsResult(3, "Cenk", "8", "B", "D1", 30, 300);
    f.addSbsResult(4, "Ayşe", "8", "A", "D2", 50, 410);

    // Per branch over every exam of the class; the engine's names for the
    // unnamed averages are the ones the designs read.
    SeviyeReportChoices all = seviye({}, "8");
    all.examLookup.clear();
    QString error;
    QVERIFY2(OpenWithLines(f.dm->QCompare, SeviyeSubeCompareSql(SeviyeKind::Sbs, all), &error), qPrintable(error));
    QCOMPARE(f.dm->QCompare->RecordCount(), 2);
    f.dm->QCompare->First();
    QCOMPARE(f.dm->QCompare->FieldByName("Sube")->AsString(), QString("A"));
    // Branch A over D1 and D2 has TopN 40, 60 and 50, averaging 50. Its points are (400+500+410)/3
    // = 1310/3, and SnvSay counts those three rows.
    QCOMPARE(f.dm->QCompare->FieldByName("Average Of TopN")->AsFloat(), 50.0);
    QCOMPARE(f.dm->QCompare->FieldByName("Puan")->AsFloat(), 1310.0 / 3);
    QCOMPARE(f.dm->QCompare->FieldByName("SnvSay")->AsInteger(), 3);

    // One exam: per branch of that exam.
    QVERIFY(OpenWithLines(f.dm->QCompare, SeviyeSubeCompareSql(SeviyeKind::Sbs, seviye("D1", "8")), &error));
    QCOMPARE(f.dm->QCompare->RecordCount(), 2);
    // Within D1, the first row is branch A with two rows.
    QCOMPARE(f.dm->QCompare->FieldByName("SnvSay")->AsInteger(), 2);

    // Exams of a branch.
    QVERIFY(OpenWithLines(f.dm->QCompare, SeviyeSinavCompareSql(SeviyeKind::Sbs, seviye({}, "8", "A")), &error));
    QCOMPARE(f.dm->QCompare->RecordCount(), 2);
    f.dm->QCompare->First();
    // Branch A sat D1 and D2. D1 comes first, averaging TopN 40 and 60 to 50.
    QCOMPARE(f.dm->QCompare->FieldByName("SinavKd")->AsString(), QString("D1"));
    QCOMPARE(f.dm->QCompare->FieldByName("Average Of TopN")->AsFloat(), 50.0);
    // The TSS average is present as a field, though no row sets TSS.
    QVERIFY(f.dm->QCompare->field("Average Of TSS"));
}

void TestReportSql::lgsClassComparisonEmptyPoints() {
    ResultFixture f;
    f.addLgsResult(1, "Ayşe", "8", "A", "L1", 30, 300);
    f.addLgsResult(2, "Bora", "8", "A", "L1", 40, 340);
    QString error;
    QVERIFY2(OpenWithLines(f.dm->QCompare, SeviyeSubeCompareSql(SeviyeKind::Lgs, seviye("L1", "8")), &error),
             qPrintable(error));
    QCOMPARE(f.dm->QCompare->RecordCount(), 1);
    // SozN is half of TopN, so 15 and 20 average to 17.5. No row sets SozP, and its average reads
    // as an empty string.
    QCOMPARE(f.dm->QCompare->FieldByName("Average Of SozN")->AsFloat(), 17.5);
    QCOMPARE(f.dm->QCompare->FieldByName("Average Of SozP")->AsString(), QString());
    QCOMPARE(f.dm->QCompare->FieldByName("Puan")->AsFloat(), 320.0);
}

void TestReportSql::seviyeDetailColumns() {
    ResultFixture f;
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400, "A", "AbC ");
    f.addSbsResult(2, "Bora", "8", "A", "D1", 60, 500, "B", "ABCD");
    // The booklet A filter leaves Ayşe. D, Y and Yuzde come from the fixed TD 2, TY 1 and TYuzde
    // 50, not from the answers "AbC ".
    QCOMPARE(f.run(SeviyeDetaySql(SeviyeKind::Sbs, seviye("D1", "8")), "OgrNo,Ad,Soyad,Cevap,DCevap,D,Y,Yuzde"),
             QStringList{"1|Ayşe|Ayşeoğlu|AbC |ABCD|2|1|50"});
    SeviyeReportChoices verbal = seviye("L1", "8");
    verbal.lessonValue = "Say";
    f.addLgsResult(3, "Cenk", "8", "A", "L1", 30, 300, "A", "AB", "CD");
    // Lesson Say selects SayCevap and SayN, so Cenk's "CD" and half of 30 come back as Cevap and
    // N.
    QCOMPARE(f.run(SeviyeDetaySql(SeviyeKind::Lgs, verbal), "OgrNo,Cevap,N,LgsPuan"), QStringList{"3|CD|15|300"});
}

void TestReportSql::quotesInValuesStayValues() {
    ResultFixture f;
    const QDate d(2026, 10, 1);
    f.addKttResult(1, "Ali", "5", "A'", "Fen'in", "K'1", d, 3, 30, 30);
    f.addKttResult(2, "Can", "5", "A", "Fen", "K1", d, 3, 30, 30);
    // Values holding single quotes still match the row stored with them.
    QCOMPARE(f.run(KttGnlListeSql(ktt("Fen'in", "K'1", {}, "A'")), "OgrNo"), QStringList{"1"});
    // An exam text carrying a quoted or-condition matches no row instead of widening the
    // selection.
    QCOMPARE(f.run(KttGnlListeSql(ktt("Fen", "K1' or '1'='1")), "OgrNo"), QStringList{});
}

QTEST_MAIN(TestReportSql)
#include "tst_reportsql.moc"
