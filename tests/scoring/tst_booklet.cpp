/*
 * Checks how the KTT, SBS and LGS scorers settle which booklet a sheet is scored against, and then
 * score it. Each data slot holds a table of read letters, answers and key setups. Its paired slot
 * builds a definition from the row and compares the booklet it settles on. The other slots trace
 * single sheets through scoreKttSheet, scoreSbsSheet and scoreLgsSheet. Across the tables, a
 * readable letter is kept and a blank or star falls back to counting matches against each
 * booklet's keys, with ties going to A. A letter whose booklet has empty or missing keys gives A.
 */
#include "sheets/scoring/kttscoring.h"
#include "sheets/scoring/lgsscoring.h"
#include "sheets/scoring/sbsscoring.h"

#include <QtTest>

using namespace scoring;

namespace {

// Each key is the one before rotated by a letter, so at every question the four keys hold four
// different letters and any marked answer matches exactly one booklet.
KttDefinition rotatedKttKeys() {
    KttDefinition d;
    d.CevapA = QStringLiteral("ABCDABCD");
    d.CevapB = QStringLiteral("BCDABCDA");
    d.CevapC = QStringLiteral("CDABCDAB");
    d.CevapD = QStringLiteral("DABCDABC");
    d.MaxPuan = 100;
    return d;
}

// Shorthand that keeps the long keys and answer rows below compact.
QString repeated(const QString& piece, int count) { return piece.repeated(count); }

} // namespace

// QtTest runs each private slot as a test; a slot named x_data feeds rows to slot x, which reads
// them with QFETCH and checks the booklet column with QTEST.
class TestBooklet : public QObject {
    Q_OBJECT
private slots:
    void ktt_data();
    void ktt();
    void kttSheetIsScoredWithTheSettledBooklet();
    void sbs_data();
    void sbs();
    void sbsShortKeyDoesNotShiftTheLessonsAfterIt();
    void sbsReligiousCultureCountsForBothBooklets();
    void sbsSheetWithContradictingMarkerIsNotScored();
    void sbsSheetEndToEnd();
    void lgs_data();
    void lgs();
    void lgsShortVerbalKeyDoesNotShiftTheNumericalSession();
    void lgsSheetEndToEnd();
};

// emptyKey names the booklet whose key ktt() removes before settling; an empty value keeps all
// four keys.
void TestBooklet::ktt_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("emptyKey");
    QTest::addColumn<QString>("booklet");

    QTest::newRow("read letter kept") << "B"
                                      << "ABCDABCD"
                                      << ""
                                      << "B";
    // Blanks around the read letter are ignored.
    QTest::newRow("read letter with blanks") << " D "
                                             << "ABCDABCD"
                                             << ""
                                             << "D";
    // With nothing read, answers equal to key C score 8 matches for C and 0 for every other key.
    QTest::newRow("blank: best match") << ""
                                       << "CDABCDAB"
                                       << ""
                                       << "C";
    // A star is handled like a blank read, and lower-case answers still count as matches.
    QTest::newRow("star: best match") << "*"
                                      << "dabcdabc"
                                      << ""
                                      << "D";
    // All-blank answers match no key, so every booklet has 0 and the tie goes to A.
    QTest::newRow("blank: tie goes to the earlier key") << ""
                                                        << "        "
                                                        << ""
                                                        << "A";
    // BCDA matches key B at four questions and the other keys at none, 4 to 0.
    QTest::newRow("blank: partly matching") << ""
                                            << "BCDA    "
                                            << ""
                                            << "B";
    // E is no booklet letter, so detection from the answers decides, giving B.
    QTest::newRow("unreadable letter is detected") << "E"
                                                   << "BCDABCDA"
                                                   << ""
                                                   << "B";
    // The read letter C is dropped because key C is empty, and the result is A even though the
    // answers match C exactly.
    QTest::newRow("read C with empty key C") << "C"
                                             << "CDABCDAB"
                                             << "C"
                                             << "A";
    QTest::newRow("read D with blank key D") << "D"
                                             << "DABCDABC"
                                             << "D"
                                             << "A";
    QTest::newRow("read B with empty key B") << "B"
                                             << "BCDABCDA"
                                             << "B"
                                             << "A";
    // Detection cannot land on the cleared C: the other keys score 0 each, and the tie gives A.
    QTest::newRow("detected C with empty key C") << ""
                                                 << "CDABCDAB"
                                                 << "C"
                                                 << "A";
}

void TestBooklet::ktt() {
    QFETCH(QString, read);
    QFETCH(QString, answers);
    QFETCH(QString, emptyKey);
    KttDefinition d = rotatedKttKeys();
    if (emptyKey == "B")
        d.CevapB.clear();
    if (emptyKey == "C")
        d.CevapC.clear();
    // Key D is set to spaces rather than cleared, so the D rows cover a key that is present but
    // blank.
    if (emptyKey == "D")
        d.CevapD = QStringLiteral("   ");
    QTEST(settleKttBooklet(read, answers, d), "booklet");
}

// With key C cleared, a sheet read as C is scored against key A. Its first seven answers match
// ABCDABC and the lower-case c meets D, so it has 7 correct and 1 wrong, while the answer text
// comes back unchanged.
void TestBooklet::kttSheetIsScoredWithTheSettledBooklet() {
    KttDefinition d = rotatedKttKeys();
    d.CevapC.clear();
    const KttResult r = scoreKttSheet(QStringLiteral("C"), QStringLiteral("ABCDABCc"), d);
    QCOMPARE(r.KT, QStringLiteral("A"));
    QCOMPARE(r.DCevap, d.CevapA);
    QCOMPARE(r.D, 7);
    QCOMPARE(r.Y, 1);
    QCOMPARE(r.Cevap, QStringLiteral("ABCDABCc"));

    // With nothing read, DABCDAB followed by a blank matches key D at seven questions and no other
    // key anywhere. Kontrol codes each correct question D and the blank last one B.
    const KttResult detected = scoreKttSheet(QString(), QStringLiteral("DABCDAB "), d);
    QCOMPARE(detected.KT, QStringLiteral("D"));
    QCOMPARE(detected.D, 7);
    QCOMPARE(detected.Kontrol, QStringLiteral("DDDDDDDB"));
}

// Only the first answer block is filled. keyB[5] is always set, so the last row shows that a B key
// there alone does not let a read B stand.
void TestBooklet::sbs_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("turkish"); // answers of the Turkish block
    QTest::addColumn<bool>("bKeys");      // whether the B keys are present
    QTest::addColumn<QString>("booklet");

    QTest::newRow("read A") << "A"
                            << "BBBB" << true << "A";
    QTest::newRow("read B") << "B"
                            << "AAAA" << true << "B";
    // BBBA gives B three matches against one for A.
    QTest::newRow("blank, answers match B") << ""
                                            << "BBBA" << true << "B";
    // AABB is a 2 to 2 tie, settled as A just like the blank row after it.
    QTest::newRow("star, answers match A") << "*"
                                           << "AABB" << true << "A";
    QTest::newRow("blank, equal counts give A") << ""
                                                << "AABB" << true << "A";
    QTest::newRow("read B without B keys") << "B"
                                           << "BBBB" << false << "A";
}

void TestBooklet::sbs() {
    QFETCH(QString, read);
    QFETCH(QString, turkish);
    QFETCH(bool, bKeys);
    SbsDefinition d;
    d.keyA[0] = QStringLiteral("AAAA");
    if (bKeys)
        d.keyB[0] = QStringLiteral("BBBB");
    // Index 0 keys are the ones compared with the single filled answer block.
    d.keyB[5] = QStringLiteral("BBBB"); // religious culture alone keeps no B booklet
    const auto answers = sbsLessonAnswers(SbsFormType::Sbs, {turkish, "", "", "", ""});
    QTEST(settleSbsBooklet(read, answers, d), "booklet");
}

void TestBooklet::sbsShortKeyDoesNotShiftTheLessonsAfterIt() {
    // Turkish keys of 20 questions against a block of 25 rows; social studies
    // (next in the detection text) answered exactly as key A. Laid end to end
    // without regard to widths, key B would match the shifted answers.
    SbsDefinition d;
    d.keyA[std::size_t(SbsLesson::T)] = repeated("A", 20);
    d.keyB[std::size_t(SbsLesson::T)] = repeated("B", 20);
    d.keyA[std::size_t(SbsLesson::S)] = repeated("ABCD", 5);
    d.keyB[std::size_t(SbsLesson::S)] = repeated("DABC", 5);
    const QString blank(25, QLatin1Char(' '));
    const QString social = repeated("ABCD", 5) + "     ";
    const auto answers = sbsLessonAnswers(SbsFormType::Sbs, {blank, blank, blank, social, blank});
    // Measured by widths, the social studies answers match key A on all 20 questions and key B on
    // none. The blank Turkish block matches neither, so A wins 20 to 0.
    QCOMPARE(settleSbsBooklet(QString(), answers, d), QStringLiteral("A"));
}

// The Turkish and mathematics keys are the same in both booklets, so they add equal counts. Only
// the religious culture keys differ, and the all-D third block gives B 10 matches against 0 for A.
void TestBooklet::sbsReligiousCultureCountsForBothBooklets() {
    SbsDefinition d;
    for (const SbsLesson l : {SbsLesson::T, SbsLesson::M}) {
        d.keyA[std::size_t(l)] = repeated("A", 10);
        d.keyB[std::size_t(l)] = repeated("A", 10);
    }
    d.keyA[std::size_t(SbsLesson::Din)] = repeated("C", 10);
    d.keyB[std::size_t(SbsLesson::Din)] = repeated("D", 10);
    const auto answers =
        sbsLessonAnswers(SbsFormType::Teog1, {repeated("A", 10), repeated("A", 10), repeated("D", 10), "", ""});
    QCOMPARE(settleSbsBooklet(QStringLiteral("*"), answers, d), QStringLiteral("B"));
}

// The marker 1 disagrees with the SBS form type. The sheet is not scored, the message asks for the
// form type to be checked, and the stored row comes back untouched, as SBSPuan 123 and Turkish D 3
// show.
void TestBooklet::sbsSheetWithContradictingMarkerIsNotScored() {
    SbsDefinition d;
    d.keyA[0] = QStringLiteral("AAAA");
    SbsRow stored;
    stored.SBSPuan = 123;
    stored.lesson(SbsLesson::T).D = 3;
    const SbsOutcome outcome = scoreSbsSheet({"1", "A", {"AAAA", "", "", "", ""}}, SbsFormType::Sbs, d, stored);
    QVERIFY(!outcome.scored);
    QCOMPARE(outcome.message, QStringLiteral("SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz\n"
                                             "Lütfen Form Tipinizi Kontrol Ediniz"));
    QCOMPARE(outcome.row.SBSPuan, 123.0);
    QCOMPARE(outcome.row.lesson(SbsLesson::T).D, 3);
}

// All six lessons get ten-question keys, all A in booklet A and all B in booklet B. Each of the
// three answer blocks holds ten Bs and fifteen blanks.
void TestBooklet::sbsSheetEndToEnd() {
    SbsDefinition d;
    for (std::size_t i = 0; i < d.keyA.size(); ++i) {
        d.keyA[i] = repeated("A", 10);
        d.keyB[i] = repeated("B", 10);
    }
    // The teogK weights sum to 18, the divisor in the expected SBSPuan.
    d.teogK = {4, 4, 4, 2, 2, 2};
    const QString b = repeated("B", 10) + QString(15, QLatin1Char(' '));
    // The marker is a star and no letter is read, so the answers decide: every answered question
    // matches B and none matches A.
    const SbsOutcome outcome = scoreSbsSheet({"*", "", {b, b, b, "", ""}}, SbsFormType::Teog1, d, {});
    QVERIFY(outcome.scored);
    QVERIFY(outcome.message.isEmpty());
    QCOMPARE(outcome.row.KT, QStringLiteral("B"));
    QCOMPARE(outcome.row.lesson(SbsLesson::Din).D, 10);
    // The expected score is the long double 7000/18 narrowed to double, the value the common tests
    // format as 388.889.
    QCOMPARE(outcome.row.SBSPuan, double(7.0L * 1000 / 18));
}

// The marker 1 or 2 limits detection to the verbal or the numerical session, and an empty marker
// uses both.
void TestBooklet::lgs_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("verbal");
    QTest::addColumn<QString>("numerical");
    QTest::addColumn<bool>("bKeys");
    QTest::addColumn<QString>("booklet");

    QTest::newRow("read B") << ""
                            << "B"
                            << "AAAA"
                            << "AAAA" << true << "B";
    // Verbal BBAA ties 2 to 2 and numerical BBBA adds 3 to 1, so B leads 5 to 3.
    QTest::newRow("blank, both sessions match B") << ""
                                                  << ""
                                                  << "BBAA"
                                                  << "BBBA" << true << "B";
    // BBAA and AABB tie at 4 matches each, so the booklet is A.
    QTest::newRow("star, tie gives A") << ""
                                       << "*"
                                       << "BBAA"
                                       << "AABB" << true << "A";
    QTest::newRow("verbal sheet only") << "1"
                                       << ""
                                       << "BBBA"
                                       << "" << true << "B";
    QTest::newRow("numerical sheet only") << "2"
                                          << ""
                                          << ""
                                          << "AAAB" << true << "A";
    // All answers match B, but without B keys the read B is not kept.
    QTest::newRow("read B without B keys") << ""
                                           << "B"
                                           << "BBBB"
                                           << "BBBB" << false << "A";
}

void TestBooklet::lgs() {
    QFETCH(QString, marker);
    QFETCH(QString, read);
    QFETCH(QString, verbal);
    QFETCH(QString, numerical);
    QFETCH(bool, bKeys);
    LgsDefinition d;
    d.SozA = d.SayA = QStringLiteral("AAAA");
    if (bKeys)
        d.SozB = d.SayB = QStringLiteral("BBBB");
    // The sheet fields run marker, read letter, verbal answers, numerical answers.
    QTEST(settleLgsBooklet({marker, read, verbal, numerical}, d), "booklet");
}

// The verbal key has 45 questions against a 50-row blank block. Laid end to end, the five extra
// rows would move the numerical ABCD cycle onto DABC, key B. Measured by widths, the answers match
// SayA on all 40 questions, so the booklet is A.
void TestBooklet::lgsShortVerbalKeyDoesNotShiftTheNumericalSession() {
    LgsDefinition d;
    d.SozA = repeated("A", 45);
    d.SozB = repeated("B", 45);
    d.SayA = repeated("ABCD", 10);
    d.SayB = repeated("DABC", 10);
    const LgsSheet sheet{QString(), QString(), QString(50, QLatin1Char(' ')),
                         repeated("ABCD", 10) + QString(10, QLatin1Char(' '))};
    QCOMPARE(settleLgsBooklet(sheet, d), QStringLiteral("A"));
}

void TestBooklet::lgsSheetEndToEnd() {
    LgsDefinition d;
    d.SozA = repeated("A", 50);
    d.SozB = repeated("B", 50);
    d.SayA = repeated("A", 40);
    d.SayB = repeated("B", 40);
    // The SS entries sum to 90, the 50 verbal plus 40 numerical questions.
    d.SS = {20, 10, 10, 10, 20, 20};
    d.Taban = 100;
    d.MaxP = 700;
    d.DY = 3;
    // Every answer is B, so B is detected and every keyed question is correct, which lifts the
    // score to MaxP. The ten numerical answers beyond SayB meet no key.
    const LgsRow row = scoreLgsSheet({"", "", repeated("B", 50), repeated("B", 50)}, d, {});
    QCOMPARE(row.KT, QStringLiteral("B"));
    QCOMPARE(row.Soz.DCevap, d.SozB);
    QCOMPARE(row.LgsPuan, 700.0);
}

// QTEST_MAIN supplies main(); TestBooklet is declared in this .cpp with Q_OBJECT, so its moc
// output is included right after.
QTEST_MAIN(TestBooklet)
#include "tst_booklet.moc"
