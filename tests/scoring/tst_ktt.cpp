/*
 * Data-driven Qt tests for scoreKtt, gradeBand and gradePictureField. Each case builds a
 * KttDefinition, scores one answer string under a booklet letter and checks the per-question marks
 * in Kontrol, the stored answers in Cevap, the counts SS, D and Y, and the derived N, Puan and
 * Yuzde. Two cases pass a first result's KT and Cevap back into scoreKtt with a changed
 * definition, so the stored answer string must stay fit for rescoring. The last cases map a
 * percent to a GradeBand and a band to a picture field name.
 */
#include "sheets/scoring/kttscoring.h"

#include <QtTest>

using namespace scoring;

namespace {

// A definition with key A only, for cases where the booklet does not matter.
KttDefinition keyA(const QString& key, double maxPuan = 100, int dy = 0) {
    // Only CevapA, MaxPuan and DY are set here. The other booklet keys keep their defaults unless
    // the caller sets them, as reevaluationAfterTheKeyWasEmptied does for CevapB.
    KttDefinition definition;
    definition.CevapA = key;
    definition.MaxPuan = maxPuan;
    definition.DY = dy;
    return definition;
}

// An answer string of `correct` right, `wrong` wrong and the rest blank,
// against a key of `count` A's.
QString answersFor(int count, int correct, int wrong) {
    // Correct marks come first, then wrong ones, then blanks, so correct + wrong must not exceed
    // count. For example answersFor(40, 30, 7) gives 30 A's, 7 B's and 3 spaces.
    return QString(correct, QLatin1Char('A')) + QString(wrong, QLatin1Char('B')) +
           QString(count - correct - wrong, QLatin1Char(' '));
}

} // namespace

class TestKttScoring : public QObject {
    Q_OBJECT
private slots:
    void comparison_data();
    void comparison();
    void arithmetic_data();
    void arithmetic();
    void keyOfTheBooklet();
    void reevaluationAfterTheKeyWasCorrected();
    void reevaluationAfterTheKeyWasEmptied();
    void gradeBand_data();
    void gradeBand();
    void bandPictures();
};

// In the expected Kontrol each position is D (correct), Y (wrong), B (blank or past the answers)
// or * (cancelled). Yuzde is the net over SS times 100, rounded to two decimals, and with DY 0 the
// net equals D.
void TestKttScoring::comparison_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("kontrol");
    QTest::addColumn<QString>("cevap");
    QTest::addColumn<int>("ss");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("y");
    QTest::addColumn<double>("yuzde");

    // A and B match, the double mark * counts as wrong against C, the blank gives B and E matches.
    // That makes D 3 and Y 1, so Yuzde is 3/5 = 60.
    QTest::newRow("double mark and no mark") << "ABCDE"
                                             << "AB* E"
                                             << "DDYBD"
                                             << "AB* E" << 5 << 3 << 1 << 60.0;
    // A * in the key drops that question from SS (4 − 1 = 3), and the answer at that position is
    // stored as read, not lower-cased.
    QTest::newRow("cancelled question lowers SS") << "AB*D"
                                                  << "ABCD"
                                                  << "DD*D"
                                                  << "ABCD" << 3 << 3 << 0 << 100.0;
    // An answer equal to the key character counts as correct before the cancel rule applies. So a
    // * answered against a * key scores D, and SS keeps both questions.
    QTest::newRow("double mark at cancelled question keeps SS") << "A*"
                                                                << "A*"
                                                                << "DD"
                                                                << "A*" << 2 << 2 << 0 << 100.0;
    // A blank answer against a blank key position likewise counts as correct.
    QTest::newRow("space in the key") << "A C"
                                      << "A C"
                                      << "DDD"
                                      << "A C" << 3 << 3 << 0 << 100.0;
    // Wrong answers are stored in lower case, so B against C becomes b. Yuzde 2/3 × 100 = 66.666…
    // is rounded to 66.67.
    QTest::newRow("wrong answer in lower case") << "ABC"
                                                << "ABB"
                                                << "DDY"
                                                << "ABb" << 3 << 2 << 1 << 66.67;
    // Positions 41 to 45 have no answer: the four live ones are marked B and the cancelled one *.
    // SS is 45 − 1 = 44 and Yuzde 40/44 × 100 = 90.909… → 90.91, and Cevap is not padded to the
    // key length.
    QTest::newRow("key of 45 against 40 answers")
        << QString(40, QLatin1Char('A')) + "ABC*D" << QString(40, QLatin1Char('A'))
        << QString(40, QLatin1Char('D')) + "BBB*B" << QString(40, QLatin1Char('A')) << 44 << 40 << 0 << 90.91;
    // With no key nothing is compared: Kontrol stays empty, Cevap is the input, and SS 0 yields
    // Yuzde 0.
    QTest::newRow("empty key") << ""
                               << "ABCD"
                               << ""
                               << "ABCD" << 0 << 0 << 0 << 0.0;
}

// Every row scores booklet "A", so DCevap must echo the key that was given and KT the booklet
// letter.
void TestKttScoring::comparison() {
    QFETCH(QString, key);
    QFETCH(QString, answers);
    const KttResult r = scoreKtt(QStringLiteral("A"), answers, keyA(key));
    QTEST(r.Kontrol, "kontrol");
    QTEST(r.Cevap, "cevap");
    QTEST(r.SS, "ss");
    QTEST(r.D, "d");
    QTEST(r.Y, "y");
    QTEST(r.Yuzde, "yuzde");
    QCOMPARE(r.DCevap, key);
    QCOMPARE(r.KT, QStringLiteral("A"));
}

// The expected values follow N = D − Y / DY, with no deduction when DY is 0, and N kept to two
// decimals. Puan = N / SS × MaxPuan and Yuzde = N / SS × 100, both rounded to two decimals.
void TestKttScoring::arithmetic_data() {
    QTest::addColumn<int>("ss");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("maxPuan");
    QTest::addColumn<double>("n");
    QTest::addColumn<double>("puan");
    QTest::addColumn<double>("yuzde");

    // 30 − 7/4 = 28.25 nets, and 28.25 / 40 × 100 = 70.625, whose half rounds up to 70.63.
    QTest::newRow("DY 4, 70.625 rounds away from zero") << 40 << 30 << 7 << 4 << 100.0 << 28.25 << 70.63 << 70.63;
    // 10 − 2/3 = 9.333… is stored as 9.33, and Puan is taken from that stored net: 9.33 / 20 × 100
    // = 46.65, not the 46.67 the unrounded net would give.
    QTest::newRow("DY 3, points from the stored net") << 20 << 10 << 2 << 3 << 100.0 << 9.33 << 46.65 << 46.65;
    QTest::newRow("DY 0, no deduction") << 40 << 12 << 20 << 0 << 100.0 << 12.0 << 30.0 << 30.0;
    QTest::newRow("DY 1") << 20 << 12 << 5 << 1 << 50.0 << 7.0 << 17.5 << 35.0;
    // 2 − 12/3 = −2. The net is not cut at zero, so Puan and Yuzde go negative.
    QTest::newRow("DY 3, negative net") << 20 << 2 << 12 << 3 << 100.0 << -2.0 << -10.0 << -10.0;
    // 0 − 1/4 = −0.25 nets, and −0.25 / 40 × 100 = −0.625 rounds away from zero to −0.63.
    QTest::newRow("negative half away from zero") << 40 << 0 << 1 << 4 << 100.0 << -0.25 << -0.63 << -0.63;
    // 20 / 25 × 70 = 56 points, while Yuzde stays on a 100 scale at 80.
    QTest::newRow("MaxPuan other than 100") << 25 << 20 << 0 << 4 << 70.0 << 20.0 << 56.0 << 80.0;
}

void TestKttScoring::arithmetic() {
    QFETCH(int, ss);
    QFETCH(int, d);
    QFETCH(int, y);
    QFETCH(int, dy);
    QFETCH(double, maxPuan);
    // The key is ss A's with no cancelled position, so SS must equal ss and D and Y the counts
    // answersFor wrote.
    const KttResult r =
        scoreKtt(QStringLiteral("A"), answersFor(ss, d, y), keyA(QString(ss, QLatin1Char('A')), maxPuan, dy));
    QCOMPARE(r.SS, ss);
    QCOMPARE(r.D, d);
    QCOMPARE(r.Y, y);
    QTEST(r.N, "n");
    QTEST(r.Puan, "puan");
    QTEST(r.Yuzde, "yuzde");
}

void TestKttScoring::keyOfTheBooklet() {
    KttDefinition definition;
    definition.CevapA = QStringLiteral("AAAA");
    definition.CevapB = QStringLiteral("BBBB");
    definition.CevapC = QStringLiteral("CCC");
    definition.CevapD = QStringLiteral("DD");
    definition.MaxPuan = 100;

    // Booklet C picks CevapC of 3 letters. The fourth answer lies past the key, so SS and D are 3,
    // yet Cevap keeps all four read marks.
    const KttResult c = scoreKtt(QStringLiteral("C"), QStringLiteral("CCCC"), definition);
    QCOMPARE(c.KT, QStringLiteral("C"));
    QCOMPARE(c.DCevap, QStringLiteral("CCC"));
    QCOMPARE(c.SS, 3);
    QCOMPARE(c.D, 3);
    QCOMPARE(c.Cevap, QStringLiteral("CCCC"));

    // Only the exact letters name a key.
    for (const QString& other : {QString(), QStringLiteral("a"), QStringLiteral("*"), QStringLiteral("E")}) {
        // With no key chosen DCevap is empty and SS and D are 0, even though CevapA would match
        // every answer.
        const KttResult r = scoreKtt(other, QStringLiteral("AAAA"), definition);
        QCOMPARE(r.DCevap, QString());
        QCOMPARE(r.SS, 0);
        QCOMPARE(r.D, 0);
    }
}

// A wrong answer stored in lower case must still compare as its upper-case letter once the key is
// corrected.
void TestKttScoring::reevaluationAfterTheKeyWasCorrected() {
    KttDefinition definition = keyA(QStringLiteral("ABCD"), 100, 0);
    const KttResult first = scoreKtt(QStringLiteral("A"), QStringLiteral("ABBD"), definition);
    QCOMPARE(first.Cevap, QStringLiteral("ABbD"));
    QCOMPARE(first.Kontrol, QStringLiteral("DDYD"));

    definition.CevapA = QStringLiteral("ABBD");
    // Rescoring reads the stored KT and Cevap. The lower-case b now matches key B and is written
    // back in upper case, so every position is D.
    const KttResult again = scoreKtt(first.KT, first.Cevap, definition);
    QCOMPARE(again.Cevap, QStringLiteral("ABBD"));
    QCOMPARE(again.Kontrol, QStringLiteral("DDDD"));
    QCOMPARE(again.DCevap, QStringLiteral("ABBD"));
    QCOMPARE(again.D, 4);
    QCOMPARE(again.Yuzde, 100.0);
}

// Booklet B is scored first (BBBA against BBBB gives D 3 and Y 1), then its key is cleared and the
// stored result is rescored.
void TestKttScoring::reevaluationAfterTheKeyWasEmptied() {
    KttDefinition definition = keyA(QStringLiteral("AAAA"), 100, 3);
    definition.CevapB = QStringLiteral("BBBB");
    const KttResult first = scoreKtt(QStringLiteral("B"), QStringLiteral("BBBA"), definition);
    QCOMPARE(first.D, 3);

    definition.CevapB.clear();
    // With no key for B, every count, net and percent is reset to 0 and Kontrol and DCevap to
    // empty. KT stays B, and Cevap keeps the lower-case a from the first pass because nothing is
    // compared again.
    const KttResult again = scoreKtt(first.KT, first.Cevap, definition);
    QCOMPARE(again.KT, QStringLiteral("B"));
    QCOMPARE(again.SS, 0);
    QCOMPARE(again.D, 0);
    QCOMPARE(again.Y, 0);
    QCOMPARE(again.N, 0.0);
    QCOMPARE(again.Puan, 0.0);
    QCOMPARE(again.Yuzde, 0.0);
    QCOMPARE(again.Kontrol, QString());
    QCOMPARE(again.DCevap, QString());
    QCOMPARE(again.Cevap, QStringLiteral("BBBa"));
}

void TestKttScoring::gradeBand_data() {
    QTest::addColumn<double>("yuzde");
    QTest::addColumn<GradeBand>("band");

    QTest::newRow("0") << 0.0 << GradeBand::Kotu;
    QTest::newRow("25.49") << 25.49 << GradeBand::Kotu;
    QTest::newRow("25.50 goes to 26") << 25.5 << GradeBand::Orta;
    QTest::newRow("50.50 goes to 50") << 50.5 << GradeBand::Orta;
    QTest::newRow("50.51") << 50.51 << GradeBand::Iyi;
    QTest::newRow("70.63") << 70.63 << GradeBand::Iyi;
    QTest::newRow("75.50 goes to 76") << 75.5 << GradeBand::Pekiyi;
    QTest::newRow("100") << 100.0 << GradeBand::Pekiyi;
    // −0.4 becomes 0 and still falls in Kotu, while a lower percent such as −10 gets no band.
    QTest::newRow("-0.40 rounds to 0") << -0.4 << GradeBand::Kotu;
    QTest::newRow("negative") << -10.0 << GradeBand::None;
}

void TestKttScoring::gradeBand() {
    QFETCH(double, yuzde);
    QTEST(scoring::gradeBand(yuzde), "band");
}

// Each band maps to a lower-case field name, and None maps to an empty string.
void TestKttScoring::bandPictures() {
    QCOMPARE(gradePictureField(GradeBand::Kotu), QStringLiteral("kotu"));
    QCOMPARE(gradePictureField(GradeBand::Orta), QStringLiteral("orta"));
    QCOMPARE(gradePictureField(GradeBand::Iyi), QStringLiteral("iyi"));
    QCOMPARE(gradePictureField(GradeBand::Pekiyi), QStringLiteral("pekiyi"));
    QCOMPARE(gradePictureField(GradeBand::None), QString());
}

QTEST_MAIN(TestKttScoring)
#include "tst_ktt.moc"
