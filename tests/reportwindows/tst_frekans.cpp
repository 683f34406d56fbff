/*
 * Tests the counting of answer frequencies. CountFrekans turns each sheet's booklet, answers, key
 * and length into one row per booklet and question. RebuildFrekans reads the rows of an open query
 * through a reader, counts them and replaces the contents of table Frekans. Rows are compared as
 * text through describe, whose field order its comment gives. The database tests first open a
 * selection with a *FrekansSql text on dm->Query1, so RebuildFrekans counts whatever that query
 * holds at the time.
 */
#include <QtTest>

#include "reports/frekans.h"
#include "tests/reportwindows/resultfixture.h"

// Counting answers per booklet and question, and the rebuild of table Frekans
// from the selected result rows.
class TestFrekans : public QObject {
    Q_OBJECT
private slots:
    void countsPerQuestion_data();
    void countsPerQuestion();
    void bookletsKeepTheirOwnRows();
    void keyShorterThanQuestions();
    void nothingToCount();
    void rebuildSbsFromDefinition();
    void nextRunReplacesRows();
    void unknownBookletRefusedKeepsTable();
    void lessonFields();
};

namespace {

// "KT/SoruNo/DogruCevap: D Y A B C D E Bos Toplam"
QString describe(const FrekansRow& r) {
    return QStringLiteral("%1/%2/%3: %4 %5 %6 %7 %8 %9 %10 %11 %12")
        .arg(r.KT)
        .arg(r.SoruNo)
        .arg(r.DogruCevap)
        .arg(r.DogruToplam)
        .arg(r.YanlisToplam)
        .arg(r.AToplam)
        .arg(r.BToplam)
        .arg(r.Ctoplam)
        .arg(r.DToplam)
        .arg(r.EToplam)
        .arg(r.BosToplam ? QString::number(*r.BosToplam) : QStringLiteral("-"))
        .arg(r.Toplam);
}

// Counts the Turkish answers of the class 8 rows of exam D1 into Frekans.
bool countSbsTurkish(ResultFixture& f, QString* error) {
    SeviyeReportChoices c;
    c.examText = "D1";
    c.classValue = "8";
    if (!OpenWithLines(f.dm->Query1, SeviyeFrekansSql(SeviyeKind::Sbs, c), error))
        return false;
    // Lesson 0 is Turkish. Its answer column, key prefix and length field tell the reader where to
    // look in each result row and in the exam definition TSbsSnv.
    const SeviyeLessonFields t = SbsLessonFields(0);
    // No progress callback is passed. A refused booklet returns false with its message in error.
    return RebuildFrekans(f.dm->Query1, SeviyeFrekansReader(f.dm->TSbsSnv, t.answers, t.keyPrefix, t.length),
                          FrekansRule::Seviye, f.dm->TFrekans, {}, error);
}

QStringList describe(const QList<FrekansRow>& rows) {
    QStringList out;
    for (const FrekansRow& r : rows)
        out << describe(r);
    return out;
}

} // namespace

void TestFrekans::countsPerQuestion_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");

    // Right upper-case, wrong lower-case, blank, double mark.
    QTest::newRow("SBS-TEOG") << int(FrekansRule::Seviye) << "Ac *"
                              << "ABCD"
                              << QStringList{"A/1/A: 1 0 1 0 0 0 0 0 1", "A/2/B: 0 1 0 0 1 0 0 0 1",
                                             "A/3/C: 0 1 0 0 0 0 0 1 1", "A/4/D: 0 1 0 0 0 0 0 0 1"};
    // The KTT rule scores the same sheet alike but leaves the blank column unset. The blank on
    // question 3 still counts as wrong.
    QTest::newRow("KTT") << int(FrekansRule::Ktt) << "Ac *"
                         << "ABCD"
                         << QStringList{"A/1/A: 1 0 1 0 0 0 0 - 1", "A/2/B: 0 1 0 0 1 0 0 - 1",
                                        "A/3/C: 0 1 0 0 0 0 0 - 1", "A/4/D: 0 1 0 0 0 0 0 - 1"};
    // Under KTT a lower-case e against key E counts as right and in the E column.
    QTest::newRow("KTT letter E") << int(FrekansRule::Ktt) << "e"
                                  << "E" << QStringList{"A/1/E: 1 0 0 0 0 0 1 - 1"};
    // Under Seviye the lower-case e against A is wrong and lands in no letter column.
    QTest::newRow("SBS-TEOG does not count E") << int(FrekansRule::Seviye) << "e"
                                               << "A" << QStringList{"A/1/A: 0 1 0 0 0 0 0 0 1"};
    // A blank key letter matched by a blank answer counts as right (question 5). The upper-case E
    // on question 6 is wrong against A but still counted under E.
    QTest::newRow("KTT blank key position, blank answer")
        << int(FrekansRule::Ktt) << "ABCD E"
        << "ABCD A" << QStringList{"A/1/A: 1 0 1 0 0 0 0 - 1", "A/2/B: 1 0 0 1 0 0 0 - 1", "A/3/C: 1 0 0 0 1 0 0 - 1",
                                   "A/4/D: 1 0 0 0 0 1 0 - 1", "A/5/ : 1 0 0 0 0 0 0 - 1", "A/6/A: 0 1 0 0 0 0 1 - 1"};
    // Question 2 has no answer character. Under Seviye it counts as wrong and blank.
    QTest::newRow("answers shorter than the key")
        << int(FrekansRule::Seviye) << "A"
        << "AB" << QStringList{"A/1/A: 1 0 1 0 0 0 0 0 1", "A/2/B: 0 1 0 0 0 0 0 1 1"};
}

void TestFrekans::countsPerQuestion() {
    QFETCH(int, rule);
    QFETCH(QString, answers);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    // Every input is booklet A, and the key's length is its question count.
    const QList<FrekansInput> rows{{"A", answers, key, int(key.size())}};
    QCOMPARE(describe(CountFrekans(rows, FrekansRule(rule))), expected);
}

void TestFrekans::bookletsKeepTheirOwnRows() {
    // Three sheets of booklet A and one of B: each counts into its booklet's
    // rows, while every row's total is the whole selection.
    const QList<FrekansInput> rows{
        {"A", "AB", "AB", 2}, {"B", "BA", "BA", 2}, {"A", "Ba", "AB", 2}, {"A", "  ", "AB", 2}};
    // Question 1 of booklet A has one right A, a wrong B and a blank, giving right 1, wrong 2, A
    // 1, B 1, blank 1, total 4. On question 2 the lower-case a still counts under A.
    QCOMPARE(describe(CountFrekans(rows, FrekansRule::Seviye)),
             (QStringList{"A/1/A: 1 2 1 1 0 0 0 1 4", "A/2/B: 1 2 1 1 0 0 0 1 4", "B/1/B: 1 0 0 1 0 0 0 0 4",
                          "B/2/A: 1 0 1 0 0 0 0 0 4"}));
}

void TestFrekans::keyShorterThanQuestions() {
    // The question count comes from booklet A; booklet B's shorter key leaves
    // the last correct letters empty.
    const QList<FrekansInput> rows{{"B", "ABC", "AB", 3}};
    // Question 3 has no key letter. The answer C is wrong and counted under C.
    QCOMPARE(describe(CountFrekans(rows, FrekansRule::Seviye)).last(), QString("B/3/: 0 1 0 0 1 0 0 0 1"));
}

void TestFrekans::nothingToCount() {
    QVERIFY(CountFrekans({}, FrekansRule::Ktt).isEmpty());
    // A sheet of length 0 yields no rows, not rows of zero counts.
    QVERIFY(CountFrekans({{"A", "ABC", "", 0}}, FrekansRule::Seviye).isEmpty());
}

void TestFrekans::rebuildSbsFromDefinition() {
    ResultFixture f;
    f.addSbsExam("8", "D1", {"ABCD", "AB"});
    // Booklet B's Turkish key lives only in the exam definition, while addSbsResult stores "ABCD"
    // in every row. Bora's all-right B rows therefore show that the reader takes the key from
    // TSbsSnv by booklet.
    f.dm->TSbsSnv->Edit();
    f.dm->TSbsSnv->FieldByName("TurkceB")->setValue("DCBA");
    QVERIFY(f.dm->TSbsSnv->Post());
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400, "A", "Ac *");
    f.addSbsResult(2, "Bora", "8", "A", "D1", 40, 400, "B", "DCBA");
    // Cenk is in class 7 and falls outside the class 8 selection.
    f.addSbsResult(3, "Cenk", "7", "A", "D1", 40, 400, "A", "ABCD");

    SeviyeReportChoices c;
    c.examText = "D1";
    c.classValue = "8";
    QString error;
    QVERIFY(OpenWithLines(f.dm->Query1, SeviyeFrekansSql(SeviyeKind::Sbs, c), &error));
    const SeviyeLessonFields turkish = SbsLessonFields(0);
    QList<int> steps;
    QVERIFY2(RebuildFrekans(
                 f.dm->Query1, SeviyeFrekansReader(f.dm->TSbsSnv, turkish.answers, turkish.keyPrefix, turkish.length),
                 FrekansRule::Seviye, f.dm->TFrekans, [&](int done) { steps << done; }, &error),
             qPrintable(error));
    // The callback gets the running number of rows read: the two class 8 sheets give 1, then 2.
    QCOMPARE(steps, (QList<int>{1, 2}));
    const QStringList stored =
        f.rows("select KT,SoruNo,DogruCevap,DogruToplam,YanlisToplam,AToplam,Ctoplam,BosToplam,Toplam,EToplam "
               "from Frekans order by KT,SoruNo");
    // Toplam is 2 on every row, booklet B's too, because it counts all selected sheets.
    QCOMPARE(stored,
             (QStringList{"A|1|A|1|0|1|0|0|2|0", "A|2|B|0|1|0|1|0|2|0", "A|3|C|0|1|0|0|1|2|0", "A|4|D|0|1|0|0|0|2|0",
                          "B|1|D|1|0|0|0|0|2|0", "B|2|C|1|0|0|1|0|2|0", "B|3|B|1|0|0|0|0|2|0", "B|4|A|1|0|1|0|0|2|0"}));
    QCOMPARE(f.dm->TFrekans->RecordCount(), 8);
}

void TestFrekans::nextRunReplacesRows() {
    ResultFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400, "A", "ABCD");
    QString error;
    QVERIFY(countSbsTurkish(f, &error));
    // Four rows, one per Turkish question of booklet A.
    QCOMPARE(f.count("Frekans"), 4);

    // A KTT run of one booklet: only its rows remain, blanks left empty.
    f.addKttResult(5, "Ali", "5", "A", "Fen", "K1", QDate(2026, 10, 1), 1, 50, 50, "B", "A ", "AB");
    f.addKttResult(6, "Can", "5", "A", "Fen", "K1", QDate(2026, 10, 1), 1, 50, 50, "A", "AB", "AB");
    KttReportChoices k;
    k.lesson = "Fen";
    k.exam = "K1";
    k.booklet = "B";
    // Only Ali's booklet B sheet is selected.
    QVERIFY(OpenWithLines(f.dm->Query1, KttFrekansSql(k), &error));
    QVERIFY(RebuildFrekans(f.dm->Query1, ReadKttFrekansRow, FrekansRule::Ktt, f.dm->TFrekans, {}, &error));
    // Ali's "A " against "AB" makes question 1 right and question 2 blank, so wrong, with
    // BosToplam stored empty. The four SBS rows of the first run are gone.
    QCOMPARE(f.rows("select KT,SoruNo,DogruToplam,YanlisToplam,BosToplam,Toplam from Frekans order by SoruNo"),
             (QStringList{"B|1|1|0||1", "B|2|0|1||1"}));
}

void TestFrekans::unknownBookletRefusedKeepsTable() {
    ResultFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    f.addSbsResult(1, "Ayşe", "8", "A", "D1", 40, 400, "A", "ABCD");
    QString error;
    QVERIFY(countSbsTurkish(f, &error));

    f.addSbsResult(2, "Bora", "8", "A", "D1", 40, 400, "C", "ABCD");
    // Bora's booklet C fails the whole rebuild. The message names his number and booklet, and
    // Frekans keeps the first run's four rows.
    QVERIFY(!countSbsTurkish(f, &error));
    QCOMPARE(error,
             QString("2 numaralı öğrencinin kitapçık türü (C) A ya da B değil; soru frekansları hesaplanamadı."));
    QCOMPARE(f.count("Frekans"), 4);
}

void TestFrekans::lessonFields() {
    // These spot-check the field names behind a lesson index for each exam kind.
    QCOMPARE(SbsLessonFields(2).answers, QString("DinCevap"));
    QCOMPARE(SbsLessonFields(3).keyPrefix, QString("Fen"));
    QCOMPARE(SbsLessonFields(5).length, QString("ingA"));
    QCOMPARE(LgsLessonFields(1).answers, QString("SayCevap"));
    QCOMPARE(LgsLessonFields(0).length, QString("SozA"));
}

QTEST_MAIN(TestFrekans)
#include "tst_frekans.moc"
