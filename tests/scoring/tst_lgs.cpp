/*
 * Qt tests for scoreLgs, which folds one sheet's reading into a stored LgsRow. The row holds a
 * verbal session (Soz, 50 questions over Tur, Sos, Din and Ing) and a numerical session (Say, 40
 * questions over Mat and Fen). Each call passes the stored row, a tuple of marker, booklet and the
 * two answer strings, a booklet letter and the definition. The marker chooses what is read: "1"
 * the verbal answers, "2" the numerical ones and empty both, while * and 0 keep the stored
 * answers, keys and score. Lesson figures come from splitting each session by LgsDefinition::SS,
 * and LgsPuan is stored rounded to three decimals.
 */
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/lgsscoring.h"

#include <QtTest>

using namespace scoring;

namespace {

// The seeded defaults of classes 2 to 8, all keys "A", and DY 3.
LgsDefinition seededDefinition(int dy = 3) {
    // Taban 100 and MaxP 700 bound the score, so a blank sheet scores 100 and a full one 700. SS
    // lists the lesson question counts in LgsLesson order, 50 verbal and 40 numerical, matching
    // the key lengths.
    LgsDefinition d;
    d.SozA = QString(50, QLatin1Char('A'));
    d.SozB = QString(50, QLatin1Char('B'));
    d.SayA = QString(40, QLatin1Char('A'));
    d.SayB = QString(40, QLatin1Char('B'));
    d.SS = {20, 10, 10, 10, 20, 20};
    d.Taban = 100;
    d.MaxP = 700;
    d.DY = dy;
    return d;
}

// Correct and wrong marks for one lesson; the rest of that lesson stays blank.
struct Marks {
    int correct = 0;
    int wrong = 0;
};

// Answers to a key of 'A's: per lesson `correct` A's, `wrong` C's, the rest
// blank, each lesson `counts[i]` positions, filled with blanks to `length`.
QString answers(std::initializer_list<std::pair<int, Marks>> lessons, int length = 50) {
    // For example verbal({2, 12}, {10}) gives Tur 2 A's, 12 C's and 6 blanks, then Sos 10 A's,
    // then 20 blanks for Din and Ing. Each lesson needs correct + wrong ≤ count, and all lessons
    // together need at most length positions.
    QString text;
    for (const auto& [count, m] : lessons)
        text += QString(m.correct, QLatin1Char('A')) + QString(m.wrong, QLatin1Char('C')) +
                QString(count - m.correct - m.wrong, QLatin1Char(' '));
    return text + QString(length - text.size(), QLatin1Char(' '));
}

QString verbal(Marks tur, Marks sos = {}, Marks din = {}, Marks ing = {}) {
    return answers({{20, tur}, {10, sos}, {10, din}, {10, ing}});
}

// Numerical sheets fill 40 positions, so these strings end in 10 blanks that lie past the
// 40-letter key.
QString numerical(Marks mat, Marks fen = {}) { return answers({{20, mat}, {20, fen}}); }

// An empty stored row and an empty marker read both sessions from one sheet.
LgsRow readBoth(const QString& verbalAnswers, const QString& numericalAnswers,
                const LgsDefinition& d = seededDefinition()) {
    return scoreLgs({}, {QString(), QStringLiteral("A"), verbalAnswers, numericalAnswers}, QStringLiteral("A"), d);
}

} // namespace

class TestLgsScoring : public QObject {
    Q_OBJECT
private slots:
    void score_data();
    void score();
    void negativeNetsAreCutAtZero();
    void lessonSplitFollowsTheQuestionCounts();
    void cancelledQuestion();
    void sessionsFromTwoSheets();
    void doubleMarkedMarkerStoresNoAnswers();
    void eachSessionKeepsItsOwnBooklet();
    void sessionWithoutQuestionsKeepsItsPercent();
    void noQuestionCountsGiveZero();
    void lessonPrefixes();
};

// Points above the base grow in step with the net. 20 maths nets give 177.797 (277.797) and 19
// give 177.797 × 19/20 = 168.907 (268.907). With DY 3, 19 − 1/3 nets give 165.944 (265.944).
void TestLgsScoring::score_data() {
    QTest::addColumn<QString>("verbalAnswers");
    QTest::addColumn<QString>("numericalAnswers");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("puan");

    QTest::newRow("all 90 correct") << verbal({20}, {10}, {10}, {10}) << numerical({20}, {20}) << 3 << "700.000";
    QTest::newRow("nothing marked") << QString(50, QLatin1Char(' ')) << QString(50, QLatin1Char(' ')) << 3 << "100.000";
    QTest::newRow("mathematics only") << verbal({}) << numerical({20}) << 3 << "277.797";
    QTest::newRow("social studies only") << verbal({}, {10}) << numerical({}) << 3 << "122.262";
    QTest::newRow("mathematics 19 and 1 wrong") << verbal({}) << numerical({19, 1}) << 3 << "265.944";
    QTest::newRow("DY 0: wrong answers cost nothing") << verbal({}) << numerical({19, 1}) << 0 << "268.907";
}

void TestLgsScoring::score() {
    QFETCH(QString, verbalAnswers);
    QFETCH(QString, numericalAnswers);
    QFETCH(int, dy);
    const LgsRow row = readBoth(verbalAnswers, numericalAnswers, seededDefinition(dy));
    QTEST(formatFixed(row.LgsPuan, 3), "puan");
    // LgsPuan itself holds the value rounded to three decimals, not only its printed form.
    QCOMPARE(row.LgsPuan, formatFixed(row.LgsPuan, 3).toDouble()); // stored rounded
    QCOMPARE(row.Soz.SS, 50);
    QCOMPARE(row.Say.SS, 40);
    QCOMPARE(row.TopSS, 90);
}

void TestLgsScoring::negativeNetsAreCutAtZero() {
    // Tur has 2 right and 12 wrong, Sos 10 right, and Mat 6 wrong.
    const LgsRow row = readBoth(verbal({2, 12}, {10}), numerical({0, 6}));
    QCOMPARE(row.lesson(LgsLesson::Tur).D, 2);
    QCOMPARE(row.lesson(LgsLesson::Tur).Y, 12);
    QCOMPARE(row.lesson(LgsLesson::Tur).N, 0.0);
    QCOMPARE(row.lesson(LgsLesson::Sos).N, 10.0);
    QCOMPARE(row.Soz.D, 12);
    QCOMPARE(row.Soz.Y, 12);
    QCOMPARE(row.Soz.N, 8.0); // from the session's own counts, not the lesson nets
    // The session percent counts correct answers, 12 of 50 = 24, while TopYuzde below divides the
    // total net 8 by 90.
    QCOMPARE(row.Soz.Yuzde, 24.0);
    QCOMPARE(row.Say.N, 0.0);
    QCOMPARE(row.lesson(LgsLesson::Mat).N, 0.0);
    // Totals add the sessions: TopN 8 + 0, TopD 12 + 0 and TopY 12 + 6.
    QCOMPARE(row.TopN, 8.0);
    QCOMPARE(row.TopD, 12);
    QCOMPARE(row.TopY, 18);
    QCOMPARE(row.TopYuzde, 8.0 / 90 * 100);
}

void TestLgsScoring::lessonSplitFollowsTheQuestionCounts() {
    // One correct answer at each lesson's first and last position; the
    // numerical answers 41-50 lie past the key and are not compared.
    QString v(50, QLatin1Char(' '));
    // Positions 0/19, 20/29, 30/39 and 40/49 are the first and last questions of Tur, Sos, Din and
    // Ing under SS 20, 10, 10, 10.
    for (const int i : {0, 19, 20, 29, 30, 39, 40, 49})
        v[i] = QLatin1Char('A');
    QString n(50, QLatin1Char('A'));
    // This leaves A at 0, 19, 20 and 39, the ends of Mat and Fen, plus positions 40 to 49.
    n.replace(1, 18, QString(18, QLatin1Char(' ')));
    n.replace(21, 18, QString(18, QLatin1Char(' ')));
    const LgsRow row = readBoth(v, n);
    for (std::size_t i = 0; i < row.lessons.size(); ++i) {
        QCOMPARE(row.lessons[i].D, 2);
        QCOMPARE(row.lessons[i].SS, seededDefinition().SS[i]);
    }
    QCOMPARE(row.Say.D, 4);
    // Sonuc stops at the 40-letter key, while Cevap keeps all 50 read marks.
    QCOMPARE(row.Say.Sonuc.size(), 40);
    QCOMPARE(row.Say.Cevap.mid(40), QString(10, QLatin1Char('A')));

    // Counts that fall short of the key: the rest counts for the session only.
    LgsDefinition d = seededDefinition();
    d.SS = {5, 5, 5, 5, 10, 10};
    // With SS 5, 5, 5, 5, 10, 10 each lesson counts only its share of correct answers. Soz and Say
    // still compare their whole keys, so the score reaches 700.
    const LgsRow shortCounts = readBoth(verbal({20}, {10}, {10}, {10}), numerical({20}, {20}), d);
    QCOMPARE(shortCounts.lesson(LgsLesson::Tur).D, 5);
    QCOMPARE(shortCounts.lesson(LgsLesson::Ing).D, 5);
    QCOMPARE(shortCounts.lesson(LgsLesson::Fen).D, 10);
    QCOMPARE(shortCounts.Soz.D, 50);
    QCOMPARE(shortCounts.Say.D, 40);
    QCOMPARE(shortCounts.LgsPuan, 700.0);
}

void TestLgsScoring::cancelledQuestion() {
    LgsDefinition d = seededDefinition();
    // Position 25 lies in Sos (positions 20 to 29).
    d.SozA[25] = QLatin1Char('*');
    const LgsRow row = readBoth(verbal({}, {10}), numerical({}), d);
    // The cancelled question is marked * and its answer A is kept as read. It counts as neither
    // right nor wrong, yet Soz.SS stays 50 and Sos.SS stays 10.
    QCOMPARE(row.Soz.Sonuc.at(25), QLatin1Char('*'));
    QCOMPARE(row.Soz.Cevap.at(25), QLatin1Char('A'));
    QCOMPARE(row.Soz.D, 9);
    QCOMPARE(row.Soz.Y, 0);
    QCOMPARE(row.lesson(LgsLesson::Sos).D, 9);
    QCOMPARE(row.Soz.SS, 50);
    QCOMPARE(row.lesson(LgsLesson::Sos).SS, 10);
}

void TestLgsScoring::sessionsFromTwoSheets() {
    const LgsDefinition d = seededDefinition();
    // Marker 2 reads only the numerical answers, so the verbal session has no answers, key or
    // marks. The score matches that of the same numerical answers read with a blank verbal sheet.
    const LgsRow numericalOnly = scoreLgs({}, {"2", "A", QString(), numerical({20})}, "A", d);
    QCOMPARE(numericalOnly.Soz.Cevap, QString());
    QCOMPARE(numericalOnly.Soz.DCevap, QString());
    QCOMPARE(numericalOnly.Soz.D, 0);
    QCOMPARE(numericalOnly.Soz.Sonuc, QString());
    QCOMPARE(numericalOnly.Soz.Yuzde, 0.0); // no key stored yet: 0 of 50
    QCOMPARE(numericalOnly.Say.Cevap, QString(20, QLatin1Char('A')) + QString(30, QLatin1Char(' ')));
    QCOMPARE(formatFixed(numericalOnly.LgsPuan, 3), QStringLiteral("277.797"));

    // Marker 1 adds the verbal answers and keeps the stored numerical session as it was.
    const LgsRow both = scoreLgs(numericalOnly, {"1", "A", verbal({}, {10}), QString()}, "A", d);
    QCOMPARE(both.Say.Cevap, numericalOnly.Say.Cevap);
    QCOMPARE(both.Say.D, 20);
    QCOMPARE(both.Soz.D, 10);
    // 100 + 600 × (20 × 4.0061 + 10 × 1.0032) / 270.382
    QCOMPARE(formatFixed(both.LgsPuan, 3), QStringLiteral("300.059"));

    // The other order gives the same row.
    const LgsRow verbalFirst = scoreLgs({}, {"1", "A", verbal({}, {10}), QString()}, "A", d);
    const LgsRow reversed = scoreLgs(verbalFirst, {"2", "A", QString(), numerical({20})}, "A", d);
    // Reading verbal first and numerical second gives the same score and strings.
    QCOMPARE(reversed.LgsPuan, both.LgsPuan);
    QCOMPARE(reversed.Soz.Cevap, both.Soz.Cevap);
    QCOMPARE(reversed.Say.Sonuc, both.Say.Sonuc);
}

void TestLgsScoring::doubleMarkedMarkerStoresNoAnswers() {
    LgsDefinition d = seededDefinition();
    const LgsRow first = readBoth(verbal({10}), numerical({20}), d);
    d.SayA = QString(20, QLatin1Char('B')) + QString(20, QLatin1Char('A')); // corrected key
    for (const QString& marker : {QStringLiteral("*"), QStringLiteral("0")}) {
        // Neither * nor 0 reads the new answers or the corrected key, so the stored sessions and
        // score come back unchanged.
        const LgsRow again = scoreLgs(first, {marker, "A", verbal({20}), numerical({20})}, "A", d);
        QCOMPARE(again.Soz.Cevap, first.Soz.Cevap);
        QCOMPARE(again.Say.DCevap, first.Say.DCevap); // the stored key, not the corrected one
        QCOMPARE(again.Soz.D, 10);
        QCOMPARE(again.Say.D, 20);
        QCOMPARE(again.LgsPuan, first.LgsPuan);
    }
}

void TestLgsScoring::eachSessionKeepsItsOwnBooklet() {
    const LgsDefinition d = seededDefinition();
    const QString allB(50, QLatin1Char('B'));
    const LgsRow verbalB = scoreLgs({}, {"1", "B", allB, QString()}, "B", d);
    // KT follows the latest sheet, while each session keeps the key of the booklet it was read
    // with: SozB for verbal and SayA for numerical.
    const LgsRow row = scoreLgs(verbalB, {"2", "A", QString(), numerical({20}, {20})}, "A", d);
    QCOMPARE(row.KT, QStringLiteral("A"));
    QCOMPARE(row.Soz.DCevap, d.SozB);
    QCOMPARE(row.Say.DCevap, d.SayA);
    QCOMPARE(row.Soz.D, 50);
    QCOMPARE(row.Say.D, 40);
    QCOMPARE(row.LgsPuan, 700.0);
}

void TestLgsScoring::sessionWithoutQuestionsKeepsItsPercent() {
    LgsRow stored;
    stored.Soz.Yuzde = 55;
    stored.TopYuzde = 33;
    LgsDefinition d = seededDefinition();
    d.SozA.clear();
    // With SozA empty the verbal session has no questions, so its counts are 0 and the stored
    // Yuzde 55 is kept. Say, which was never read, gets 0 of 40.
    const LgsRow row = scoreLgs(stored, {"1", "A", verbal({20}), QString()}, "A", d);
    QCOMPARE(row.Soz.SS, 0);
    QCOMPARE(row.Soz.D, 0);
    QCOMPARE(row.Soz.Yuzde, 55.0);
    QCOMPARE(row.Say.Yuzde, 0.0); // 0 of 40

    d.SayA.clear();
    // With both keys empty TopSS is 0, TopYuzde keeps the stored 33, and the score is the base
    // 100.
    const LgsRow none = scoreLgs(stored, {"", "A", verbal({20}), numerical({20})}, "A", d);
    QCOMPARE(none.TopSS, 0);
    QCOMPARE(none.TopYuzde, 33.0);
    QCOMPARE(formatFixed(none.LgsPuan, 3), QStringLiteral("100.000"));
}

void TestLgsScoring::noQuestionCountsGiveZero() {
    LgsDefinition d = seededDefinition();
    // With every lesson count at 0 the score is 0, below the base 100, and lesson counts are 0.
    // The sessions still compare their keys: Soz D is 20 + 10 = 30 and TopD is 30 + 20 = 50.
    d.SS = {0, 0, 0, 0, 0, 0};
    const LgsRow row = readBoth(verbal({20}, {10}), numerical({20}), d);
    QCOMPARE(row.LgsPuan, 0.0);
    QCOMPARE(row.Soz.D, 30); // the sessions are still counted
    QCOMPARE(row.lesson(LgsLesson::Tur).D, 0);
    QCOMPARE(row.TopD, 50);
}

void TestLgsScoring::lessonPrefixes() {
    QStringList prefixes;
    for (const LgsLesson l :
         {LgsLesson::Tur, LgsLesson::Sos, LgsLesson::Din, LgsLesson::Ing, LgsLesson::Mat, LgsLesson::Fen})
        prefixes << lgsLessonPrefix(l);
    // The Ing prefix is lower case, unlike the others.
    QCOMPARE(prefixes, (QStringList{"Tur", "Sos", "Din", "ing", "Mat", "Fen"}));
}

QTEST_MAIN(TestLgsScoring)
#include "tst_lgs.moc"
