/*
 * Drives lgsresult::storeResult through a fresh ResultsFixture for each test. init adds student
 * 201 of class 8, branch B, and narrows the LgsSonuc view to exam L1 and class 8. Each test then
 * writes the L1 definition with addExam, feeds sheet texts through read, locates the student's row
 * and checks the stored fields and the outcome's labels. Answer strings repeat fixed key patterns,
 * so the expected letter at any position is known. The cases cover one-sheet and two-session
 * scoring, merging sessions into one row, booklet settling, cancelled questions, zero counts,
 * emptied keys and a refused database update.
 */
#include "resultsfixture.h"

#include "sheets/lgsresult.h"

#include <QLocale>
#include <QTest>

namespace {

// Repeats unit until the string is long enough, then cuts it to exactly length characters; unit
// "ABCD" with length 50 gives twelve full copies plus "AB".
QString repeated(const QString& unit, int length) {
    QString s;
    while (s.size() < length)
        s += unit;
    return s.left(length);
}

const QString kVerbal = repeated("ABCD", 50);    // Tur 1-20, Sos 21-30, Din 31-40, ing 41-50
const QString kNumerical = repeated("DCBA", 40); // Mat 1-20, Fen 21-40
// The B keys differ from the A keys at every position: BADC is set against ABCD, and CDAB against
// DCBA.
const QString kVerbalB = repeated("BADC", 50);
const QString kNumericalB = repeated("CDAB", 40);

// Gives a letter that is never the key's own: A becomes B, and any other letter becomes A.
QChar wrongFor(QChar key) { return key == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A'); }

// Answers of 50 rows: positions [from, from + correct) as the key, the next
// `wrong` positions wrong; several runs may be given.
struct Run {
    int from; // 1-based
    // Number of positions from `from` onward that take the key's letter.
    int correct;
    int wrong = 0;
};
// Starts from 50 blanks, so positions outside every run stay unanswered, and later runs overwrite
// earlier ones where they overlap; {{1, 2, 12}} puts the key at positions 1 and 2 and wrong
// letters at 3 to 14. Runs must stay within the key's length, because key.at is read at each
// filled position.
QString answers(const QString& key, const QList<Run>& runs) {
    QString s(50, QLatin1Char(' '));
    for (const Run& r : runs) {
        for (int i = 0; i < r.correct; ++i)
            s[r.from - 1 + i] = key.at(r.from - 1 + i);
        for (int i = r.correct; i < r.correct + r.wrong; ++i)
            s[r.from - 1 + i] = wrongFor(key.at(r.from - 1 + i));
    }
    return s;
}

// One scanned form. The number travels as text. An empty session means both sessions are on this
// sheet, and an empty booklet letter leaves the booklet to be settled from the answers.
reader::SheetTexts sheet(int number, const QString& session, const QString& booklet, const QString& verbal,
                         const QString& numerical) {
    reader::SheetTexts t;
    t.SheetNumber = QString::number(number);
    t.SheetSession = session;
    t.SheetBooklet = booklet;
    t.SheetVerbal = verbal;
    t.SheetNumerical = numerical;
    return t;
}

} // namespace

// Each slot gets its own fixture, made in init and dropped in cleanup, so no exam, student or
// result carries over between tests.
class TestLgsResult : public QObject {
    Q_OBJECT

    std::unique_ptr<ResultsFixture> fx;

    // The LGS result table that storeResult writes and the checks read back; init narrows it to
    // exam L1 and class 8.
    db::Table& results() { return *fx->dm->TLgsSonuc; }

    // The seeded defaults of the classes 2 to 8 and DY 3.
    void addExam(const QString& sozA = kVerbal, const QString& sayA = kNumerical, const QString& sozB = kVerbalB,
                 const QString& sayB = kNumericalB, const QList<int>& counts = {20, 10, 10, 10, 20, 20}, int dy = 3) {
        // Every call writes exam code L1, so a test adds the exam once. counts is indexed directly
        // in the order Tur, Sos, Din, ing, Mat, Fen and must hold six entries. Taban 100 and MaxP
        // 700 are the scores an empty and a full sheet reach below.
        ResultsFixture::put(*fx->dm->TLgsSnv, {{"SinavKd", "L1"},
                                               {"SinavAdi", "LGS Deneme"},
                                               {"SinavTar", QDate(2026, 12, 5)},
                                               {"Sinif", "8"},
                                               {"SozA", sozA},
                                               {"SayA", sayA},
                                               {"SozB", sozB},
                                               {"SayB", sayB},
                                               {"TurSS", counts[0]},
                                               {"SosSS", counts[1]},
                                               {"DinSS", counts[2]},
                                               {"ingSS", counts[3]},
                                               {"MatSS", counts[4]},
                                               {"FenSS", counts[5]},
                                               {"Taban", 100},
                                               {"MaxP", 700},
                                               {"DY", dy}});
    }

    // Passes the fixture's result, student and definition tables with exam code L1; the outcome
    // carries stored, newRow, error and the label texts.
    lgsresult::LgsOutcome read(const reader::SheetTexts& t) {
        return lgsresult::storeResult(results(), *fx->dm->Togrenci, *fx->dm->TLgsSnv, "L1", t);
    }

    void current(int number) { QVERIFY(ResultsFixture::rowOf(results(), number)); }

private slots:
    // Pins the default locale to C, so number labels such as "700.000" use a dot whatever the
    // machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init() {
        fx = std::make_unique<ResultsFixture>();
        fx->addStudent(201, "8", "B", "Can", "Demir", "98765432109");
        // Filters on exam and class with no branch, as a reading window does, so student 201's
        // branch B row stays visible.
        ResultsFixture::filterResults(results(), "L1", "8");
    }
    void cleanup() { fx.reset(); }

    // Each row gives the two answer strings of one sheet with no session marker, the expected
    // score label, and fields to check; a field is compared as a double when its expected value is
    // a double.
    void scoreOfBothSessions_data() {
        QTest::addColumn<QString>("verbal");
        QTest::addColumn<QString>("numerical");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QVariantMap>("fields");

        // All correct reaches MaxP 700. Nothing marked stays at Taban 100, yet blanks still count
        // into SozSS, SaySS and TopSS.
        QTest::newRow("all correct") << answers(kVerbal, {{1, 50}}) << answers(kNumerical, {{1, 40}}) << "700.000"
                                     << QVariantMap{{"SozD", 50}, {"SayD", 40}, {"TopN", 90.0}, {"TopYuzde", 100.0}};
        QTest::newRow("nothing marked") << QString(50, ' ') << QString(50, ' ') << "100.000"
                                        << QVariantMap{{"SozSS", 50}, {"SaySS", 40}, {"TopSS", 90}, {"SozYuzde", 0.0}};
        QTest::newRow("mathematics only") << QString(50, ' ') << answers(kNumerical, {{1, 20}}) << "277.797"
                                          << QVariantMap{{"MatD", 20}, {"FenD", 0}, {"SayN", 20.0}, {"SayYuzde", 50.0}};
        QTest::newRow("social studies only") << answers(kVerbal, {{21, 10}}) << QString(50, ' ') << "122.262"
                                             << QVariantMap{{"SosD", 10}, {"TurD", 0}, {"SozN", 10.0}};
        // With DY 3, one wrong takes a third off one correct answer: MatN is 19 - 1/3, about
        // 18.667.
        QTest::newRow("mathematics one wrong") << QString(50, ' ') << answers(kNumerical, {{1, 19, 1}}) << "265.944"
                                               << QVariantMap{{"MatD", 19}, {"MatY", 1}, {"MatN", 19 - 1.0 / 3}};
        // Tur has 2 correct and 12 wrong, so its net 2 - 4 = -2 is stored as 0, and the score
        // equals the social-studies-only row. The session values still use the raw counts: SozN is
        // 12 - 12/3 = 8, and SozYuzde is 12 of 50, that is 24.
        QTest::newRow("negative lesson net")
            << answers(kVerbal, {{1, 2, 12}, {21, 10}}) << QString(50, ' ') << "122.262"
            << QVariantMap{{"TurD", 2},  {"TurY", 12}, {"TurN", 0.0}, {"SosN", 10.0},
                           {"SozD", 12}, {"SozY", 12}, {"SozN", 8.0}, {"SozYuzde", 24.0}};
        // Each run straddles a lesson boundary of the counts 20, 10, 10, 10 and 20, 20. Verbal
        // 20|21 splits Tur and Sos, 30|31 splits Sos and Din, 40|41 splits Din and ing, and 50 is
        // ing. Numerical 20|21 splits Mat and Fen.
        QTest::newRow("lesson split by counts")
            << answers(kVerbal, {{20, 2}, {30, 2}, {40, 2}, {50, 1}}) << answers(kNumerical, {{20, 2}}) << "140.007"
            << QVariantMap{{"TurD", 1}, {"SosD", 2}, {"DinD", 2}, {"ingD", 2}, {"MatD", 1}, {"FenD", 1}};
        // The numerical key has 40 questions: answers 41-50 are not compared.
        QTest::newRow("numerical answers past the key")
            << QString(50, ' ') << QString(40, ' ') + "DCBADCBADC"
            << "100.000" << QVariantMap{{"SayD", 0}, {"SayY", 0}, {"SaySonuc", QString(40, 'B')}};
    }
    // typeId picks the rows that need the 1e-9 tolerance; integers and strings are compared as
    // text.
    void scoreOfBothSessions() {
        QFETCH(QString, verbal);
        QFETCH(QString, numerical);
        QFETCH(QString, score);
        QFETCH(QVariantMap, fields);
        addExam();
        const auto out = read(sheet(201, "", "A", verbal, numerical));
        QVERIFY2(out.stored, qPrintable(out.error));
        QCOMPARE(out.labels.LgsPuan, score);
        current(201);
        QCOMPARE(ResultsFixture::number(results(), "LgsPuan"), score.toDouble());
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            const QVariant actual = results().FieldByName(it.key())->Value();
            if (it.value().typeId() == QMetaType::Double)
                QVERIFY2(qAbs(actual.toDouble() - it.value().toDouble()) < 1e-9, qPrintable(it.key()));
            else
                QVERIFY2(actual.toString() == it.value().toString(), qPrintable(it.key()));
        }
        // TurSS and FenSS are copied from the definition's counts, and GnlSira stays null until
        // ranking runs.
        QCOMPARE(ResultsFixture::integer(results(), "TurSS"), 20);
        QCOMPARE(ResultsFixture::integer(results(), "FenSS"), 20);
        QVERIFY(results().FieldByName("GnlSira")->IsNull());
    }

    // A sheet with no session and no booklet letter still creates the row, and copies exam and
    // student data into it.
    void rowCopiesAndLabels() {
        addExam();
        const auto out = read(sheet(201, "", "", answers(kVerbal, {{1, 20}}), QString(50, ' ')));
        QVERIFY(out.stored);
        QVERIFY(out.newRow);
        current(201);
        QCOMPARE(ResultsFixture::text(results(), "SinavKd"), QString("L1"));
        QCOMPARE(ResultsFixture::text(results(), "Sinavadi"), QString("LGS Deneme"));
        QCOMPARE(results().FieldByName("SinavTar")->AsDate(), QDate(2026, 12, 5));
        QCOMPARE(ResultsFixture::text(results(), "Sube"), QString("B"));
        QCOMPARE(ResultsFixture::text(results(), "OgrAd"), QString("Can"));
        // Tckimlik keeps only the first ten of the student's eleven digits.
        QCOMPARE(ResultsFixture::text(results(), "Tckimlik"), QString("9876543210"));
        QCOMPARE(out.labels.LOgrAd, QString("Can Demir"));
        QCOMPARE(out.labels.LSube, QString("8-B"));
        // No booklet letter was read; the answers follow the A key, so KT settles on A.
        QCOMPARE(out.labels.LKT, QString("KT:A"));
        QCOMPARE(out.labels.SozSS1, QString("50"));
        QCOMPARE(out.labels.SozD1, QString("20"));
        QCOMPARE(out.labels.SozN1, QString("20.00"));
        QCOMPARE(out.labels.SaySS1, QString("40"));
        QCOMPARE(out.labels.TopSS, QString("90"));
        QCOMPARE(out.labels.TopN, QString("20.00"));
        QCOMPARE(out.labels.LOgrSay, QString("Okunan Öğrenci Sayısı 1 Adet"));
        // texts() lists 22 name and text pairs, with LOgrAd first.
        QCOMPARE(out.labels.texts().size(), 22);
        QCOMPARE(out.labels.texts().first().first, QString("LOgrAd"));
    }

    // Both reading orders must end in the same merged row.
    void sessionsMeetInOneRow_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("verbal then numerical") << "1"
                                               << "2";
        QTest::newRow("numerical then verbal") << "2"
                                               << "1";
    }
    void sessionsMeetInOneRow() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        addExam();
        const auto verbalSheet = sheet(201, "1", "A", answers(kVerbal, {{1, 50}}), {});
        const auto numericalSheet = sheet(201, "2", "A", {}, answers(kNumerical, {{1, 40}}));
        const auto out1 = read(first == "1" ? verbalSheet : numericalSheet);
        QVERIFY(out1.stored);
        // After one session the other session's answers are missing, so the score stays below 700.
        QVERIFY(out1.labels.LgsPuan != "700.000");
        const auto out2 = read(second == "1" ? verbalSheet : numericalSheet);
        QVERIFY(out2.stored);
        // The second reading updates the row made by the first: newRow is false and the filtered
        // view holds one row.
        QVERIFY(!out2.newRow);
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(out2.labels.LgsPuan, QString("700.000"));
        current(201);
        QCOMPARE(ResultsFixture::integer(results(), "TopD"), 90);
    }

    // The verbal session is read as booklet B and scored with SozB; the numerical session is read
    // as A and scored with SayA. Each session stores its own key string, while KT ends with the
    // booklet of the latest reading.
    void eachSessionKeepsItsBooklet() {
        addExam();
        QVERIFY(read(sheet(201, "1", "B", answers(kVerbalB, {{1, 50}}), {})).stored);
        const auto out = read(sheet(201, "2", "A", {}, answers(kNumerical, {{1, 40}})));
        QVERIFY(out.stored);
        current(201);
        QCOMPARE(ResultsFixture::text(results(), "SozDCevap"), kVerbalB);
        QCOMPARE(ResultsFixture::text(results(), "SayDCevap"), kNumerical);
        QCOMPARE(ResultsFixture::text(results(), "KT"), QString("A"));
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), 50);
        QCOMPARE(out.labels.LgsPuan, QString("700.000"));
        // The other session's strings show as last marked, the new ones as read.
        QCOMPARE(out.labels.SozCevap, kVerbalB);
        QCOMPARE(out.labels.SozDCevap, kVerbalB);
        QCOMPARE(out.labels.SayCevap, answers(kNumerical, {{1, 40}}));
    }

    void labelsShowTheJustReadAnswersUnmarked() {
        addExam();
        // Numerical position 1 is correct and position 2 is wrong.
        QVERIFY(read(sheet(201, "2", "A", {}, answers(kNumerical, {{1, 1, 1}}))).stored);
        // {1, 0, 3} gives three wrong verbal answers and no correct ones.
        const QString verbal = answers(kVerbal, {{1, 0, 3}});
        const auto out = read(sheet(201, "1", "A", verbal, {}));
        QCOMPARE(out.labels.SozCevap, verbal);
        // The numerical answers were marked by their scoring: wrong in lower case.
        QCOMPARE(out.labels.SayCevap.left(2), QString(kNumerical.left(1) + QString(wrongFor(kNumerical[1])).toLower()));
        current(201);
        // In storage the verbal answers are marked, with wrong letters in lower case, while the
        // label kept them as read.
        QCOMPARE(ResultsFixture::text(results(), "SozCevap").left(3), verbal.left(3).toLower());
    }

    void unreadableMarkerStoresNoAnswers_data() {
        QTest::addColumn<QString>("marker");
        QTest::newRow("double mark") << "*";
        QTest::newRow("unknown") << "3";
    }
    // After a first verbal reading of 30 correct, the student's surname is changed. A sheet with
    // an unreadable session marker is then read: its answers are not stored, so SozD stays 30 and
    // SayD 0, yet the row is still posted with the new surname.
    void unreadableMarkerStoresNoAnswers() {
        QFETCH(QString, marker);
        addExam();
        QVERIFY(read(sheet(201, "1", "A", answers(kVerbal, {{1, 30}}), {})).stored);
        current(201);
        const QString stored = ResultsFixture::text(results(), "SozCevap");
        fx->dm->Togrenci->Edit();
        fx->dm->Togrenci->FieldByName("Soyad")->setAsString("Demirci");
        QVERIFY(fx->dm->Togrenci->Post());

        const auto out = read(sheet(201, marker, "A", answers(kVerbal, {{1, 50}}), answers(kNumerical, {{1, 40}})));
        QVERIFY(out.stored);
        current(201);
        QCOMPARE(ResultsFixture::text(results(), "SozCevap"), stored);
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), 30);
        QCOMPARE(ResultsFixture::integer(results(), "SayD"), 0);
        QCOMPARE(ResultsFixture::text(results(), "OgrSoyad"), QString("Demirci"));
    }

    void cancelledQuestionStaysCounted() {
        QString key = kVerbal;
        // Index 4 is question 5; a '*' in the key marks it cancelled.
        key[4] = '*';
        addExam(key);
        const auto out = read(sheet(201, "1", "A", QString(50, ' '), {}));
        QVERIFY(out.stored);
        current(201);
        // The check string shows '*' at the cancelled position, and SozSS still counts all 50
        // questions.
        QCOMPARE(ResultsFixture::text(results(), "SozSonuc").mid(4, 1), QString("*"));
        QCOMPARE(ResultsFixture::integer(results(), "SozSS"), 50);
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), 0);
    }

    // Columns: the letter read, whether the answers follow the B keys, whether the definition has
    // B keys, and the expected booklet. A read B stands only when B keys exist. A blank, a space
    // or '*' leaves the choice to the answers.
    void bookletFromSheetOrAnswers_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("answersOfB");
        QTest::addColumn<bool>("bKeys");
        QTest::addColumn<QString>("booklet");
        QTest::newRow("B read") << "B" << true << true << "B";
        QTest::newRow("blank, answers of B") << "" << true << true << "B";
        QTest::newRow("double mark, answers of B") << "*" << true << true << "B";
        QTest::newRow("blank, answers of A") << " " << false << true << "A";
        QTest::newRow("B read, no B keys") << "B" << true << false << "A";
    }
    void bookletFromSheetOrAnswers() {
        QFETCH(QString, read);
        QFETCH(bool, answersOfB);
        QFETCH(bool, bKeys);
        QFETCH(QString, booklet);
        addExam(kVerbal, kNumerical, bKeys ? kVerbalB : QString(), bKeys ? kNumericalB : QString());
        const QString v = answersOfB ? kVerbalB : kVerbal;
        // Ten trailing blanks make the numerical string 50 long; settling must not count them.
        const QString n = (answersOfB ? kNumericalB : kNumerical) + QString(10, ' ');
        const auto out = this->read(sheet(201, "", read, v, n));
        QVERIFY(out.stored);
        QCOMPARE(out.labels.LKT, "KT:" + booklet);
        current(201);
        QCOMPARE(ResultsFixture::text(results(), "KT"), booklet);
        // Without B keys, answers of B are scored against A. They match at no position, so SozD is
        // 0.
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), bKeys ? 50 : (answersOfB ? 0 : 50));
    }

    void shortVerbalKeyDoesNotShiftDetection() {
        // The B verbal key holds 30 questions; the numerical answers match
        // booklet B and must still be compared with SayB.
        const QString sozB = kVerbalB.left(30);
        scoring::LgsDefinition def;
        def.SozA = kVerbal;
        def.SayA = kNumerical;
        def.SozB = sozB;
        def.SayB = kNumericalB;
        scoring::LgsSheet s;
        s.verbal = sozB + answers(kVerbal, {{31, 20}}).mid(30);
        s.numerical = kNumericalB + QString(10, ' ');
        // A matches 20 verbal answers, B matches 30 verbal and 40 numerical ones.
        s.booklet = "";
        // A blank and a double-marked letter both go to settling, and both must give B.
        QCOMPARE(scoring::settleLgsBooklet(s, def), QString("B"));
        s.booklet = "*";
        QCOMPARE(scoring::settleLgsBooklet(s, def), QString("B"));
    }

    // With every lesson count 0 the score is a defined 0, not Taban 100.
    void allCountsZeroGiveADefinedScore() {
        addExam(kVerbal, kNumerical, kVerbalB, kNumericalB, {0, 0, 0, 0, 0, 0});
        const auto out = read(sheet(201, "", "A", answers(kVerbal, {{1, 50}}), answers(kNumerical, {{1, 40}})));
        QVERIFY2(out.stored, qPrintable(out.error));
        current(201);
        QCOMPARE(ResultsFixture::number(results(), "LgsPuan"), 0.0);
        QCOMPARE(out.labels.LgsPuan, QString("0.000"));
        // The sessions still count their questions.
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), 50);
        QCOMPARE(ResultsFixture::integer(results(), "TurD"), 0);
    }

    // The first reading scores 25 of 50 verbal correct, so SozYuzde is 50. After both A keys are
    // emptied, the second reading counts no questions (SozSS 0) and the earlier percents stay:
    // SozYuzde 50, and TopYuzde 25 of 90, about 27.78.
    void emptyKeyKeepsStoredPercent() {
        addExam();
        QVERIFY(read(sheet(201, "", "A", answers(kVerbal, {{1, 25}}), QString(50, ' '))).stored);
        fx->dm->TLgsSnv->Edit();
        fx->dm->TLgsSnv->FieldByName("SozA")->setAsString("");
        fx->dm->TLgsSnv->FieldByName("SayA")->setAsString("");
        QVERIFY(fx->dm->TLgsSnv->Post());
        const auto out = read(sheet(201, "", "A", answers(kVerbal, {{1, 50}}), QString(50, ' ')));
        QVERIFY(out.stored);
        current(201);
        QCOMPARE(ResultsFixture::integer(results(), "SozSS"), 0);
        QCOMPARE(ResultsFixture::number(results(), "SozYuzde"), 50.0);
        QCOMPARE(ResultsFixture::number(results(), "TopYuzde"), 25.0 / 90 * 100);
    }

    void failedPostLeavesTheStoredRow() {
        addExam();
        QVERIFY(read(sheet(201, "", "A", answers(kVerbal, {{1, 5}}), QString(50, ' '))).stored);
        // The trigger aborts every update of LgsSonuc, so the second reading's post fails.
        // out.stored is false and the row keeps SozD 5 from the first reading.
        QVERIFY(fx->exec("CREATE TRIGGER refuse BEFORE UPDATE ON LgsSonuc BEGIN SELECT RAISE(ABORT, 'x'); END"));
        const auto out = read(sheet(201, "", "A", answers(kVerbal, {{1, 45}}), QString(50, ' ')));
        QVERIFY(fx->exec("DROP TRIGGER refuse"));
        QVERIFY(!out.stored);
        current(201);
        QCOMPARE(ResultsFixture::integer(results(), "SozD"), 5);
    }
};

// QTEST_MAIN creates the application object and runs each private slot in order, with init and
// cleanup around each one.
QTEST_MAIN(TestLgsResult)
#include "tst_lgsresult.moc"
