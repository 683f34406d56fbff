/*
 * Qt tests for SBS and TEOG scoring. sbsLessonAnswers splits a sheet's five 25-row blocks into six
 * lesson strings, scoreSbsSession scores them as one session, and mergeSbsSession folds that
 * session into the stored row; readSheet chains the three. sbsSessionMismatch returns a message
 * when the sheet's marker does not fit the chosen form type. An SBS sheet scores Taban plus each
 * lesson's net times sbsK. TEOG sheets store a net percent P per lesson and score 7 × Σ P·teogK /
 * Σ teogK over the lessons of both sessions, held at or below 700.
 */
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/sbsscoring.h"

#include <QtTest>

using namespace scoring;

namespace {

// Lesson order of the per-lesson arrays; blocksOfTheFormTypes and lessonPrefixes index them with
// it.
constexpr std::array<SbsLesson, SbsLessonCount> kLessons{SbsLesson::T, SbsLesson::M,   SbsLesson::F,
                                                         SbsLesson::S, SbsLesson::Ing, SbsLesson::Din};

// Keys: booklet A all "A", booklet B all "B", with the given question counts;
// the default TEOG coefficients 4, 4, 4, 2, 2, 2.
SbsDefinition definitionWith(std::array<int, SbsLessonCount> counts, int dy = 0) {
    // Taban and sbsK are left at their defaults, so tests that check an SBS score set them.
    SbsDefinition d;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        d.keyA[i] = QString(counts[i], QLatin1Char('A'));
        d.keyB[i] = QString(counts[i], QLatin1Char('B'));
    }
    d.teogK = {4, 4, 4, 2, 2, 2};
    d.DY = dy;
    return d;
}

// A 25-row block: `correct` letters `letter`, `wrong` letters 'C', the rest blank.
QString block(int correct, int wrong = 0, QChar letter = QLatin1Char('A')) {
    // correct + wrong must not exceed 25.
    return QString(correct, letter) + QString(wrong, QLatin1Char('C')) +
           QString(25 - correct - wrong, QLatin1Char(' '));
}

SbsRow readSheet(const SbsRow& stored, SbsFormType form, const QString& booklet, const std::array<QString, 5>& blocks,
                 const SbsDefinition& definition) {
    // The session is scored on its own and then merged, so stored may be an empty row for a first
    // reading.
    const SbsRow session = scoreSbsSession(form, booklet, sbsLessonAnswers(form, blocks), definition);
    return mergeSbsSession(stored, session, form, definition);
}

} // namespace

class TestSbsScoring : public QObject {
    Q_OBJECT
private slots:
    void sessionMarker_data();
    void sessionMarker();
    void blocksOfTheFormTypes_data();
    void blocksOfTheFormTypes();
    void lessonScoring_data();
    void lessonScoring();
    void bookletBUsesTheBKeys();
    void sbsScore();
    void teogSessionsMergeIntoOneRow();
    void sbsSheetKeepsTeogReligiousCulture();
    void emptyKeyKeepsStoredPercents();
    void teogCoefficientsSummingToZeroGiveZero();
    void teogScoreIsAtMost700();
    void lessonPrefixes();
};

// Marker 1 stands for a TEOG 1 sheet, 2 for a TEOG 2 sheet and empty for an SBS sheet. A mismatch
// with the chosen form gives a message naming both, ending in the shared check line, and a match
// gives an empty string.
void TestSbsScoring::sessionMarker_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<SbsFormType>("form");
    QTest::addColumn<QString>("message");

    const QString check = QStringLiteral("\nLütfen Form Tipinizi Kontrol Ediniz");
    QTest::newRow("1 on TEOG 2") << "1" << SbsFormType::Teog2
                                 << "TEOG 2 Oturumu İçin Teog 1 Formu Okutuyorsunuz" + check;
    QTest::newRow("1 on SBS") << "1" << SbsFormType::Sbs << "SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz" + check;
    QTest::newRow("2 on TEOG 1") << "2" << SbsFormType::Teog1
                                 << "TEOG 1 Oturumu İçin Teog 2 Formu Okutuyorsunuz" + check;
    QTest::newRow("2 on SBS") << "2" << SbsFormType::Sbs << "SBS Sınavı İçin Teog 2 Formu Okutuyorsunuz" + check;
    QTest::newRow("empty on TEOG 1") << "" << SbsFormType::Teog1 << "TEOG 1 İçin SBS Formu Okutuyorsunuz" + check;
    QTest::newRow("empty on TEOG 2") << "" << SbsFormType::Teog2
                                     << "TEOG 2 Sınavı İçin SBS Formu Okutuyorsunuz" + check;
    QTest::newRow("1 on TEOG 1") << "1" << SbsFormType::Teog1 << QString();
    QTest::newRow("2 on TEOG 2") << "2" << SbsFormType::Teog2 << QString();
    QTest::newRow("empty on SBS") << "" << SbsFormType::Sbs << QString();
    // A double mark * or an unknown marker 0 gives no message for any of the three forms.
    for (const SbsFormType form : {SbsFormType::Sbs, SbsFormType::Teog1, SbsFormType::Teog2}) {
        QTest::addRow("double mark, form %d", int(form)) << "*" << form << QString();
        QTest::addRow("unknown marker, form %d", int(form)) << "0" << form << QString();
    }
}

void TestSbsScoring::sessionMarker() {
    QFETCH(QString, marker);
    QFETCH(SbsFormType, form);
    QTEST(sbsSessionMismatch(marker, form), "message");
}

void TestSbsScoring::blocksOfTheFormTypes_data() {
    QTest::addColumn<SbsFormType>("form");
    QTest::addColumn<QStringList>("answers"); // T, M, F, S, ing, Din

    // Block n carries the text "n". SBS takes blocks 1 to 5 for T to ing, TEOG 1 takes blocks 1, 2
    // and 3 for T, M and Din, and TEOG 2 takes blocks 1, 2 and 3 for F, S and ing. Lessons a form
    // does not carry get an empty string.
    QTest::newRow("SBS") << SbsFormType::Sbs << QStringList{"1", "2", "3", "4", "5", ""};
    QTest::newRow("TEOG 1") << SbsFormType::Teog1 << QStringList{"1", "2", "", "", "", "3"};
    QTest::newRow("TEOG 2") << SbsFormType::Teog2 << QStringList{"", "", "1", "2", "3", ""};
}

void TestSbsScoring::blocksOfTheFormTypes() {
    QFETCH(SbsFormType, form);
    QFETCH(QStringList, answers);
    const auto lessons = sbsLessonAnswers(form, {"1", "2", "3", "4", "5"});
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        QCOMPARE(lessons[i], answers.at(qsizetype(i)));
        // sbsFormCarries must agree with which lessons received answers.
        QCOMPARE(sbsFormCarries(form, kLessons[i]), !answers.at(qsizetype(i)).isEmpty());
    }
}

void TestSbsScoring::lessonScoring_data() {
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("net");

    QTest::newRow("DY 3") << 3 << 14.0;
    QTest::newRow("DY 0") << 0 << 15.0;
}

void TestSbsScoring::lessonScoring() {
    QFETCH(int, dy);
    const SbsDefinition d = definitionWith({20, 20, 20, 20, 20, 0}, dy);
    // 15 correct, 3 wrong, 2 blank; positions 21-25 carry marks that play no part.
    const QString t = QString(15, QLatin1Char('A')) + "CCC  " + "ABCD*";
    const SbsRow row = readSheet({}, SbsFormType::Sbs, "A", {t, block(0), block(0), block(0), block(0)}, d);
    const SbsLessonValues& v = row.lesson(SbsLesson::T);
    QCOMPARE(v.SS, 20);
    QCOMPARE(v.D, 15);
    QCOMPARE(v.Y, 3);
    QTEST(v.N, "net");
    // Yuzde counts correct answers, 15 of 20, whatever DY is. Only N loses Y / DY, giving 15 − 3/3
    // = 14.
    QCOMPARE(v.Yuzde, 75.0);
    // Sonuc covers only the 20 keyed positions, while Cevap keeps all 25 with the wrong C's
    // lower-cased.
    QCOMPARE(v.Sonuc, QString(15, QLatin1Char('D')) + "YYYBB");
    QCOMPARE(v.Cevap, QString(15, QLatin1Char('A')) + "ccc  ABCD*");
    QCOMPARE(v.DCevap, d.keyA[0]);
    QCOMPARE(row.KT, QStringLiteral("A"));
    QCOMPARE(formatFixed(v.N, 2), dy == 3 ? QStringLiteral("14.00") : QStringLiteral("15.00"));
}

void TestSbsScoring::bookletBUsesTheBKeys() {
    SbsDefinition d = definitionWith({4, 4, 4, 4, 4, 4});
    // Every B key is all B's. T answered BBBB scores 4, M answered BBAA scores 2 with its A's
    // lower-cased, and block 3 goes to Din on TEOG 1.
    const SbsRow row = readSheet({}, SbsFormType::Teog1, "B", {"BBBB", "BBAA", "AAAA", "", ""}, d);
    QCOMPARE(row.KT, QStringLiteral("B"));
    QCOMPARE(row.lesson(SbsLesson::T).D, 4);
    QCOMPARE(row.lesson(SbsLesson::M).D, 2);
    QCOMPARE(row.lesson(SbsLesson::M).Cevap, QStringLiteral("BBaa"));
    QCOMPARE(row.lesson(SbsLesson::Din).DCevap, QStringLiteral("BBBB"));
    QCOMPARE(row.lesson(SbsLesson::Din).Y, 4);
    QCOMPARE(row.lesson(SbsLesson::Din).N, 0.0); // DY 0: no penalty
}

void TestSbsScoring::sbsScore() {
    SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10}, 3);
    d.Taban = 194.5;
    d.sbsK = {3.2, 3.3, 3.4, 2.1, 1.5, 9.0};
    // Nets: T 15, M 17 − 3/3 = 16, F 0 − 6/3 = −2, S 20, ing 10; no Din on an SBS sheet.
    const SbsRow row =
        readSheet({}, SbsFormType::Sbs, "A", {block(15), block(17, 3), block(0, 6), block(20), block(10)}, d);
    QCOMPARE(row.lesson(SbsLesson::T).N, 15.0);
    QCOMPARE(row.lesson(SbsLesson::M).N, 16.0);
    QCOMPARE(row.lesson(SbsLesson::F).N, -2.0); // nets are not cut at zero here
    QCOMPARE(row.lesson(SbsLesson::S).N, 20.0);
    QCOMPARE(row.lesson(SbsLesson::Ing).N, 10.0);
    const double expected = 194.5 + 15 * 3.2 + 16 * 3.3 - 2 * 3.4 + 20 * 2.1 + 10 * 1.5;
    QVERIFY(qAbs(row.SBSPuan - expected) < 1e-9);
    QCOMPARE(formatFixed(row.SBSPuan, 3), QStringLiteral("345.500"));
    // Totals leave out Din, which an SBS sheet does not carry: TopSS 4 × 20 + 10 = 90, TopD 15 +
    // 17 + 0 + 20 + 10 = 62, TopY 3 + 6 = 9 and TopN 59.
    QCOMPARE(row.TopSS, 90);
    QCOMPARE(row.TopD, 62);
    QCOMPARE(row.TopY, 9);
    QCOMPARE(row.TopN, 59.0);
    QCOMPARE(row.TopYuzde, 59.0 / 90 * 100);
    // The SBS form writes no net percents.
    for (const SbsLessonValues& v : row.lessons)
        QCOMPARE(v.P, 0.0);
}

void TestSbsScoring::teogSessionsMergeIntoOneRow() {
    const SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10}, 3);

    const SbsRow first = readSheet({}, SbsFormType::Teog1, "A", {block(20), block(20), block(10), "", ""}, d);
    // TEOG 1 carries T, M and Din, each fully right, so each P is 100. The unread lessons add
    // nothing to the weighted sum, but their coefficients still divide it: 7 × (400 + 400 + 200) /
    // 18 = 388.889.
    QCOMPARE(first.lesson(SbsLesson::T).P, 100.0);
    QCOMPARE(first.lesson(SbsLesson::Din).P, 100.0);
    QCOMPARE(first.SBSPuan, double(7.0L * 1000 / 18));
    QCOMPARE(formatFixed(first.SBSPuan, 3), QStringLiteral("388.889"));
    QCOMPARE(first.TopSS, 50);
    QCOMPARE(first.lesson(SbsLesson::F).SS, 0);

    // Adding TEOG 2 with every lesson right fills in F, S and ing and leaves the TEOG 1 lessons
    // untouched. The score reaches 700 and every total reaches 100.
    const SbsRow both = readSheet(first, SbsFormType::Teog2, "A", {block(20), block(20), block(10), "", ""}, d);
    QCOMPARE(both.SBSPuan, 700.0);
    for (const SbsLesson l : {SbsLesson::T, SbsLesson::M, SbsLesson::Din}) {
        const SbsLessonValues& before = first.lesson(l);
        const SbsLessonValues& after = both.lesson(l);
        QCOMPARE(after.SS, before.SS);
        QCOMPARE(after.D, before.D);
        QCOMPARE(after.Y, before.Y);
        QCOMPARE(after.N, before.N);
        QCOMPARE(after.Cevap, before.Cevap);
        QCOMPARE(after.Sonuc, before.Sonuc);
    }
    QCOMPARE(both.TopSS, 100);
    QCOMPARE(both.TopD, 100);
    QCOMPARE(both.TopN, 100.0);
    QCOMPARE(both.TopYuzde, 100.0);

    // The second session half right with wrong answers: percents of the net.
    const SbsRow half = readSheet(first, SbsFormType::Teog2, "A", {block(10, 6), block(20), block(4, 3), "", ""}, d);
    // For F, a net of 10 − 6/3 = 8 out of 20 gives P 40, while Yuzde counts the 10 correct answers
    // for 50. For ing, 4 − 3/3 = 3 out of 10 gives P 30.
    QCOMPARE(half.lesson(SbsLesson::F).N, 8.0);
    QCOMPARE(half.lesson(SbsLesson::F).P, 40.0);
    QCOMPARE(half.lesson(SbsLesson::F).Yuzde, 50.0);
    QCOMPARE(half.lesson(SbsLesson::Ing).P, 30.0);
    // (100·4 + 100·4 + 40·4 + 100·2 + 30·2 + 100·2) / 18 · 7
    QCOMPARE(formatFixed(half.SBSPuan, 3), QStringLiteral("552.222"));

    // Reading the first session again refreshes it and keeps the second.
    const SbsRow again = readSheet(half, SbsFormType::Teog1, "A", {block(10), block(20), block(10), "", ""}, d);
    QCOMPARE(again.lesson(SbsLesson::T).D, 10);
    QCOMPARE(again.lesson(SbsLesson::F).N, 8.0);
    QCOMPARE(formatFixed(again.SBSPuan, 3), QStringLiteral("474.444"));
}

void TestSbsScoring::sbsSheetKeepsTeogReligiousCulture() {
    SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10});
    d.Taban = 100;
    d.sbsK = {1, 1, 1, 1, 1, 50};
    // TEOG 1 stores Din with 8 right, and the later SBS sheet keeps that value.
    const SbsRow teog = readSheet({}, SbsFormType::Teog1, "A", {block(0), block(0), block(8), "", ""}, d);
    const SbsRow row = readSheet(teog, SbsFormType::Sbs, "A", {block(5), block(5), block(5), block(5), block(5)}, d);
    QCOMPARE(row.lesson(SbsLesson::Din).D, 8);
    QCOMPARE(row.lesson(SbsLesson::Din).P, teog.lesson(SbsLesson::Din).P);
    QCOMPARE(row.TopSS, 100);
    QCOMPARE(row.TopD, 33);
    QCOMPARE(row.TopN, 33.0);
    // Din counts in the totals (TopSS 90 + 10, TopD 5 × 5 + 8) but not in SBSPuan: 100 + 5 × 5 × 1
    // = 125, with no weight of 50 for Din.
    QCOMPARE(row.SBSPuan, 125.0);
}

void TestSbsScoring::emptyKeyKeepsStoredPercents() {
    SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10});
    const SbsRow first = readSheet({}, SbsFormType::Teog2, "A", {block(10), block(10), block(5), "", ""}, d);
    QCOMPARE(first.lesson(SbsLesson::F).Yuzde, 50.0);
    QCOMPARE(first.lesson(SbsLesson::F).P, 50.0);

    d.keyA[std::size_t(SbsLesson::F)].clear();
    // Clearing the F key leaves F without questions. Its counts and Sonuc go to zero, Cevap takes
    // the new answers, and Yuzde and P keep the stored 50.
    const SbsRow again = readSheet(first, SbsFormType::Teog2, "A", {block(20), block(10), block(5), "", ""}, d);
    const SbsLessonValues& f = again.lesson(SbsLesson::F);
    QCOMPARE(f.SS, 0);
    QCOMPARE(f.D, 0);
    QCOMPARE(f.N, 0.0);
    QCOMPARE(f.Sonuc, QString());
    QCOMPARE(f.Cevap, block(20));
    QCOMPARE(f.Yuzde, 50.0);
    QCOMPARE(f.P, 50.0);
    // The kept percent still weighs in the TEOG score: (50·4 + 50·2 + 50·2) / 18 · 7
    QCOMPARE(formatFixed(again.SBSPuan, 3), QStringLiteral("155.556"));

    // An SBS definition without keys scores the base point only.
    SbsDefinition empty;
    empty.Taban = 250;
    empty.sbsK = {4, 4, 4, 4, 4, 4};
    const SbsRow none =
        readSheet({}, SbsFormType::Sbs, "A", {block(25), block(25), block(25), block(25), block(25)}, empty);
    // Without keys TopSS and TopYuzde are 0, and SBSPuan is Taban alone.
    QCOMPARE(none.SBSPuan, 250.0);
    QCOMPARE(none.TopSS, 0);
    QCOMPARE(none.TopYuzde, 0.0);
}

void TestSbsScoring::teogCoefficientsSummingToZeroGiveZero() {
    SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10});
    d.teogK = {0, 0, 0, 0, 0, 0};
    // Coefficients summing to zero give SBSPuan 0, whether all are 0 or they cancel as 4 and −4,
    // while P is still worked out.
    const SbsRow row = readSheet({}, SbsFormType::Teog1, "A", {block(20), block(20), block(10), "", ""}, d);
    QCOMPARE(row.SBSPuan, 0.0);
    d.teogK = {4, -4, 0, 0, 0, 0};
    QCOMPARE(readSheet({}, SbsFormType::Teog1, "A", {block(20), block(20), block(10), "", ""}, d).SBSPuan, 0.0);
    QCOMPARE(row.lesson(SbsLesson::T).P, 100.0);
}

void TestSbsScoring::teogScoreIsAtMost700() {
    SbsDefinition d = definitionWith({20, 20, 20, 20, 10, 10});
    d.teogK = {2, -1, 0, 0, 0, 0}; // 7 × 200 / 1 would be 1400
    const SbsRow row = readSheet({}, SbsFormType::Teog1, "A", {block(20), block(0), block(10), "", ""}, d);
    // The score is held at 700.
    QCOMPARE(row.SBSPuan, 700.0);
    // With every P at 100 the exact result is 700. The check requires the computed value not to
    // exceed 700 and to format as 700.000.
    d.teogK = {0.1, 0.2, 0.3, 0.7, 1.1, 1.3};
    const SbsRow first = readSheet({}, SbsFormType::Teog1, "A", {block(20), block(20), block(10), "", ""}, d);
    const SbsRow full = readSheet(first, SbsFormType::Teog2, "A", {block(20), block(20), block(10), "", ""}, d);
    QVERIFY(full.SBSPuan <= 700.0);
    QCOMPARE(formatFixed(full.SBSPuan, 3), QStringLiteral("700.000"));
}

void TestSbsScoring::lessonPrefixes() {
    QStringList prefixes;
    for (const SbsLesson l : kLessons)
        prefixes << sbsLessonPrefix(l);
    // The ing prefix is lower case, unlike the other prefixes.
    QCOMPARE(prefixes, (QStringList{"T", "M", "F", "S", "ing", "Din"}));
}

QTEST_MAIN(TestSbsScoring)
#include "tst_sbs.moc"
