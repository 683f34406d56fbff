/*
 * Checks the shared scoring helpers: fixed-decimal rounding and formatting, the per-question
 * answer check, the penalised net, the fixed-width detection piece and two label texts. Data slots
 * hold tables of inputs and expected outputs, which their paired slots fetch and compare. The rest
 * assert single cases. The tables fix rules the booklet scorers build on: rounding half away from
 * zero on decimal digits, Kontrol codes D, Y, B and * for correct, wrong, blank and cancelled, and
 * wrong letters kept in lower case.
 */
#include "sheets/scoring/answercheck.h"
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/scoringtexts.h"

#include <QLocale>
#include <QtTest>

using namespace scoring;

// QtTest runs each private slot as a test, feeding every x_data table row by row to slot x.
class TestScoringCommon : public QObject {
    Q_OBJECT
private slots:
    void formatFixed_data();
    void formatFixed();
    void roundFixedParsesTheText_data();
    void roundFixedParsesTheText();
    void formatFixedUsesTheLocalePoint();
    void checkAnswers_data();
    void checkAnswers();
    void checkingAMarkedStringAgainGivesTheSameResult();
    void netOf_data();
    void netOf();
    void detectionPieceKeepsItsWidth_data();
    void detectionPieceKeepsItsWidth();
    void labelTexts();
};

// Values are long double, so cases like 70.625 reach formatFixed exactly. The texts show rounding
// half away from zero, no sign on a result that rounds to zero, and no thousands grouping.
void TestScoringCommon::formatFixed_data() {
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("half up, which printf gets wrong") << 70.625L << 2 << "70.63";
    // 28.25 is the net for 30 correct and 7 wrong at DY 4; scaled by 100 over 40 questions it is
    // exactly 70.625.
    QTest::newRow("net 28.25 × 100 / 40") << 28.25L * 100 / 40 << 2 << "70.63";
    // The double 9.33 carries its binary error into the long double, and the product must still
    // show 46.65.
    QTest::newRow("from the stored net 9.33") << static_cast<long double>(9.33) * 100 / 20 << 2 << "46.65";
    QTest::newRow("thirds") << 10.0L - 2.0L / 3 << 2 << "9.33";
    QTest::newRow("negative half away from zero") << -0.125L << 2 << "-0.13";
    QTest::newRow("negative net") << -2.0L << 2 << "-2.00";
    QTest::newRow("small negative rounds to unsigned zero") << -0.001L << 2 << "0.00";
    QTest::newRow("zero") << 0.0L << 2 << "0.00";
    QTest::newRow("integer") << 12.0L << 2 << "12.00";
    // Rounding 99.995 to two places carries through every digit, giving 100.00.
    QTest::newRow("carry through nines") << 99.995L << 2 << "100.00";
    QTest::newRow("below one") << 0.005L << 2 << "0.01";
    QTest::newRow("three decimals, half up") << 450.1245L << 3 << "450.125";
    QTest::newRow("three decimals, just above half") << 450.1251L << 3 << "450.125";
    QTest::newRow("three decimals, just below half") << 450.1249L << 3 << "450.125";
    // 7000/18 is 388.888…, the SBS score asserted in the Teog1 end-to-end booklet test.
    QTest::newRow("TEOG first session 7000/18") << 7000.0L / 18 << 3 << "388.889";
    QTest::newRow("three decimals, negative half") << -1.0005L << 3 << "-1.001";
    QTest::newRow("large") << 123456.0L << 3 << "123456.000";
    // With zero decimals no point is written, and 2.5 rounds up to 3.
    QTest::newRow("no decimals") << 2.5L << 0 << "3";
}

void TestScoringCommon::formatFixed() {
    QFETCH(long double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(scoring::formatFixed(value, decimals), text);
}

// Each expected double is the formatted text read back, and QCOMPARE on doubles is fuzzy, so
// roundFixed must return the number the fixed text shows.
void TestScoringCommon::roundFixedParsesTheText_data() {
    QTest::addColumn<long double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("stored");

    QTest::newRow("70.625") << 70.625L << 2 << 70.63;
    QTest::newRow("9.333…") << 10.0L - 2.0L / 3 << 2 << 9.33;
    QTest::newRow("-0.125") << -0.125L << 2 << -0.13;
    QTest::newRow("265.9444") << 265.9444L << 3 << 265.944;
    QTest::newRow("122.2615") << 122.2615L << 3 << 122.262;
}

void TestScoringCommon::roundFixedParsesTheText() {
    QFETCH(long double, value);
    QFETCH(int, decimals);
    QFETCH(double, stored);
    QCOMPARE(roundFixed(value, decimals), stored);
}

// The Turkish locale swaps the point for a comma. The minus sign and digits stay as they are, and
// 123456 gets no thousands separator.
void TestScoringCommon::formatFixedUsesTheLocalePoint() {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QCOMPARE(scoring::formatFixed(7000.0L / 18, 3, turkish), QStringLiteral("388,889"));
    QCOMPARE(scoring::formatFixed(-2.0L, 2, turkish), QStringLiteral("-2,00"));
    QCOMPARE(scoring::formatFixed(123456.0L, 2, turkish), QStringLiteral("123456,00"));
}

// marked is the answer text after checking, and kontrol holds one code per key question. In every
// row marked keeps the length of the answers and kontrol the length of the key.
void TestScoringCommon::checkAnswers_data() {
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("kontrol");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("blank");
    QTest::addColumn<int>("cancelled");

    // The star answer is a double mark and counts as wrong; the blank fourth answer counts as
    // blank.
    QTest::newRow("double mark wrong, no mark blank") << "AB* E"
                                                      << "ABCDE"
                                                      << "AB* E"
                                                      << "DDYBD" << 3 << 1 << 1 << 0;
    // Against a star in the key the answer C is kept, coded star and counted as cancelled rather
    // than correct.
    QTest::newRow("cancelled question keeps its answer") << "ABCD"
                                                         << "AB*D"
                                                         << "ABCD"
                                                         << "DD*D" << 3 << 0 << 0 << 1;
    // A double mark meeting a cancelled key counts as correct, not cancelled.
    QTest::newRow("double mark at a cancelled question is correct") << "A*"
                                                                    << "A*"
                                                                    << "A*"
                                                                    << "DD" << 2 << 0 << 0 << 0;
    // A blank in the key is met by a blank answer, so it counts as correct.
    QTest::newRow("blank key accepts no mark") << "A C"
                                               << "A C"
                                               << "A C"
                                               << "DDD" << 3 << 0 << 0 << 0;
    QTest::newRow("wrong letter in lower case") << "ABB"
                                                << "ABC"
                                                << "ABb"
                                                << "DDY" << 2 << 1 << 0 << 0;
    // Letters are compared without case. Correct ones come back upper case, and the wrong c stays
    // lower.
    QTest::newRow("case is ignored, correct goes upper") << "abc"
                                                         << "ABD"
                                                         << "ABc"
                                                         << "DDY" << 2 << 1 << 0 << 0;
    // Key questions with no answer are coded B and the cancelled fifth stays star, while marked
    // keeps only the two answers.
    QTest::newRow("key longer than the answers") << "AB"
                                                 << "ABCD*"
                                                 << "AB"
                                                 << "DDBB*" << 2 << 0 << 2 << 1;
    // Answers beyond the key are neither coded nor counted, and the lower-case a stays as read.
    QTest::newRow("answers past the key stay as read") << "ABCDa"
                                                       << "AB"
                                                       << "ABCDa"
                                                       << "DD" << 2 << 0 << 0 << 0;
    QTest::newRow("empty key") << "ABC"
                               << ""
                               << "ABC"
                               << "" << 0 << 0 << 0 << 0;
    QTest::newRow("empty answers") << ""
                                   << "AB"
                                   << ""
                                   << "BB" << 0 << 0 << 2 << 0;
    // A blank under a cancelled key counts as cancelled, not blank.
    QTest::newRow("blank under a cancelled key") << " "
                                                 << "*"
                                                 << " "
                                                 << "*" << 0 << 0 << 0 << 1;
}

void TestScoringCommon::checkAnswers() {
    QFETCH(QString, answers);
    QFETCH(QString, key);
    const AnswerCheck check = scoring::checkAnswers(answers, key);
    QTEST(check.marked, "marked");
    QTEST(check.kontrol, "kontrol");
    QTEST(check.correct, "correct");
    QTEST(check.wrong, "wrong");
    QTEST(check.blank, "blank");
    QTEST(check.cancelled, "cancelled");
}

// Feeding marked back in must reproduce it. The first pass finds 3 correct (A, B and the double
// mark on the cancelled fifth), 6 wrong and 1 blank. The lower-case wrong letters are compared
// without case, so on the second pass they stay wrong and lower case.
void TestScoringCommon::checkingAMarkedStringAgainGivesTheSameResult() {
    const QString key = QStringLiteral("ABCD*ABCDA");
    const AnswerCheck first = scoring::checkAnswers(QStringLiteral("ABDC* Ab*d"), key);
    const AnswerCheck second = scoring::checkAnswers(first.marked, key);
    QCOMPARE(second.marked, first.marked);
    QCOMPARE(second.kontrol, first.kontrol);
    QCOMPARE(second.correct, first.correct);
    QCOMPARE(second.wrong, first.wrong);

    // A wrong b re-checked against a corrected key becomes a correct B.
    const AnswerCheck corrected = scoring::checkAnswers(QStringLiteral("AbC"), QStringLiteral("ABC"));
    QCOMPARE(corrected.marked, QStringLiteral("ABC"));
    QCOMPARE(corrected.kontrol, QStringLiteral("DDD"));
}

// The net is correct minus wrong divided by DY when DY is positive: 30 − 7/4 = 28.25 and 2 − 12/3
// = −2. A DY of zero or below leaves the net equal to correct.
void TestScoringCommon::netOf_data() {
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("net");

    QTest::newRow("DY 0: no penalty") << 12 << 20 << 0 << 12.0;
    QTest::newRow("DY negative: no penalty") << 12 << 20 << -3 << 12.0;
    QTest::newRow("DY 1") << 12 << 5 << 1 << 7.0;
    QTest::newRow("DY 3") << 15 << 3 << 3 << 14.0;
    QTest::newRow("DY 4") << 30 << 7 << 4 << 28.25;
    QTest::newRow("negative net") << 2 << 12 << 3 << -2.0;
}

void TestScoringCommon::netOf() {
    QFETCH(int, correct);
    QFETCH(int, wrong);
    QFETCH(int, dy);
    QFETCH(double, net);
    QCOMPARE(double(scoring::netOf(correct, wrong, dy)), net);
}

// detectionPiece cuts or pads a key to exactly the given width. A width of zero gives an empty
// piece whatever the key.
void TestScoringCommon::detectionPieceKeepsItsWidth_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("kept");

    QTest::newRow("longer key is cut") << "ABCDE" << 3 << "ABC";
    QTest::newRow("equal") << "ABC" << 3 << "ABC";
    QTest::newRow("shorter key is filled") << "AB" << 4 << "AB";
    QTest::newRow("no answers, no piece") << "ABC" << 0 << "";
}

void TestScoringCommon::detectionPieceKeepsItsWidth() {
    QFETCH(QString, piece);
    QFETCH(int, width);
    QFETCH(QString, kept);
    const QString text = detectionPiece(piece, width);
    QCOMPARE(text.size(), qsizetype(width));
    QCOMPARE(text.left(kept.size()), kept);
    // The filling matches no character a sheet can carry.
    for (qsizetype i = kept.size(); i < text.size(); ++i)
        QVERIFY(!QStringLiteral("ABCDEabcde *").contains(text.at(i)));
}

// bookletLabel prefixes KT:, and readCountText writes the count, zero included, into a fixed
// Turkish sentence.
void TestScoringCommon::labelTexts() {
    QCOMPARE(bookletLabel(QStringLiteral("A")), QStringLiteral("KT:A"));
    QCOMPARE(readCountText(1), QStringLiteral("Okunan Öğrenci Sayısı 1 Adet"));
    QCOMPARE(readCountText(0), QStringLiteral("Okunan Öğrenci Sayısı 0 Adet"));
}

// QTEST_MAIN supplies main(), and the moc output for the Q_OBJECT class declared in this file
// follows it.
QTEST_MAIN(TestScoringCommon)
#include "tst_common.moc"
