/*
 * Tests sbsresult::storeResult for the SBS and TEOG forms. init adds student 101 of class 8,
 * branch A, and narrows the SBSSonuc view to exam D1 and class 8. addExam writes the D1 definition
 * with keys per lesson and booklet, and read passes a form type with up to five 25-row answer
 * blocks. The SBS form carries five lessons and no Din; TEOG 1 carries T, M and Din, TEOG 2
 * carries F, S and ing, and the TEOG readings merge into one row per student. The checks cover
 * counts, nets, scores, labels, booklet settling, refused form markers, emptied keys, decimal
 * separators and a refused update.
 */
#include "resultsfixture.h"

#include "platform/widgets/dbgrid.h"
#include "sheets/sbsresult.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using scoring::SbsFormType;

namespace {

const QString kKey20 = QStringLiteral("ABCDABCDABCDABCDABCD");
// kKey10 differs from kKey20's first ten letters at every position.
const QString kKey10 = QStringLiteral("DCBADCBADC");

// A letter that is never the key's at that position.
QChar wrongFor(QChar key) { return key == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A'); }

// A 25-row block: `correct` answers as the key, then `wrong` wrong ones, the
// rest blank.
QString block(const QString& key, int correct, int wrong = 0) {
    // Reads the key from its start, so the key must hold at least correct + wrong letters.
    // block(kKey20, 15, 3) gives 15 key letters, 3 wrong ones and 7 blanks.
    QString s;
    for (int i = 0; i < correct; ++i)
        s += key.at(i);
    for (int i = correct; i < correct + wrong; ++i)
        s += wrongFor(key.at(i));
    return s.leftJustified(25, QLatin1Char(' '));
}

// A missing block becomes 25 blanks through value(i)'s empty default, so a test passes only the
// blocks it needs.
reader::SheetTexts sheet(int number, const QString& session, const QString& booklet, const QStringList& blocks) {
    reader::SheetTexts t;
    t.SheetNumber = QString::number(number);
    t.SheetSession = session;
    t.SheetBooklet = booklet;
    QString* slots_[] = {&t.SheetBlock1, &t.SheetBlock2, &t.SheetBlock3, &t.SheetBlock4, &t.SheetBlock5};
    for (int i = 0; i < 5; ++i)
        *slots_[i] = blocks.value(i).leftJustified(25, QLatin1Char(' '));
    return t;
}

} // namespace

class TestSbsResult : public QObject {
    Q_OBJECT

    std::unique_ptr<ResultsFixture> fx;

    db::Table& results() { return *fx->dm->TSBSSonuc; }

    // An exam of class 8 with code "D1"; keys of lesson order T, M, F, S,
    // ing, Din (booklet A, then B).
    void addExam(const QStringList& keysA, const QStringList& keysB = {}, double taban = 100,
                 const QList<double>& sbsK = {3, 3, 3, 1, 1, 1}, int dy = 3, const QList<double>& teogK = {}) {
        // Field names join a stem and a booklet, as in TurkceA. Missing keys become empty strings,
        // and missing SBS coefficients become 0.0 through value(i). TEOG coefficients are written
        // only when given; otherwise the definition keeps its defaults, such as TTK 4.
        const char* stems[] = {"Turkce", "Mat", "Fen", "Sos", "ing", "Din"};
        ResultsFixture::Values v{{"SinavKd", "D1"}, {"SinavAdi", "Deneme 1"}, {"SinavTar", QDate(2026, 12, 1)},
                                 {"Sinif", "8"},    {"Taban", taban},         {"DY", dy}};
        const char* sbs[] = {"TK", "MK", "FK", "SK", "ingK", "DinK"};
        const char* teog[] = {"TTK", "TMK", "TFK", "TSK", "TingK", "TDK"};
        for (int i = 0; i < 6; ++i) {
            v.append({QString(stems[i]) + "A", keysA.value(i)});
            v.append({QString(stems[i]) + "B", keysB.value(i)});
            v.append({sbs[i], sbsK.value(i)});
            if (!teogK.isEmpty())
                v.append({teog[i], teogK.value(i)});
        }
        ResultsFixture::put(*fx->dm->TSbsSnv, v);
    }

    sbsresult::SbsOutcome read(SbsFormType form, const reader::SheetTexts& t) {
        return sbsresult::storeResult(results(), *fx->dm->Togrenci, *fx->dm->TSbsSnv, "D1", form, t);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // No branch is given, so the view holds every branch of class 8.
    void init() {
        fx = std::make_unique<ResultsFixture>();
        fx->addStudent(101, "8", "A", "Ada", "Yıldız", "12345678901");
        ResultsFixture::filterResults(results(), "D1", "8");
    }
    void cleanup() { fx.reset(); }

    // For 15 correct and 3 wrong: DY 3 gives 15 - 1 = 14 and a score of 142. DY 1 gives 15 - 3 =
    // 12 and 100 + 36 = 136. DY 0 or a negative DY applies no penalty, giving 15 and 145.
    void lessonCountsNetAndScore_data() {
        QTest::addColumn<int>("dy");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("netLabel");
        QTest::addColumn<QString>("scoreLabel");
        // Taban 100 plus the Turkish net times TK 3; every other key is empty.
        QTest::newRow("three wrong cancel one") << 3 << 14.0 << "14.00"
                                                << "142.000";
        QTest::newRow("no penalty") << 0 << 15.0 << "15.00"
                                    << "145.000";
        QTest::newRow("negative DY no penalty") << -2 << 15.0 << "15.00"
                                                << "145.000";
        QTest::newRow("every wrong cancels one") << 1 << 12.0 << "12.00"
                                                 << "136.000";
    }
    void lessonCountsNetAndScore() {
        QFETCH(int, dy);
        QFETCH(double, net);
        addExam({kKey20}, {}, 100, {3, 3, 3, 1, 1, 1}, dy);
        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 15, 3)}));
        QVERIFY2(out.stored, qPrintable(out.error));
        QVERIFY(out.newRow);

        QVERIFY(ResultsFixture::rowOf(results(), 101));
        db::Table& r = results();
        // TSS follows the key's 20 questions, although the block holds 25 rows. TYuzde counts
        // correct answers: 15 of 20 is 75.
        QCOMPARE(ResultsFixture::integer(r, "TSS"), 20);
        QCOMPARE(ResultsFixture::integer(r, "TD"), 15);
        QCOMPARE(ResultsFixture::integer(r, "TY"), 3);
        QCOMPARE(ResultsFixture::number(r, "TN"), net);
        QCOMPARE(ResultsFixture::number(r, "TYuzde"), 75.0);
        // The check string covers only the 20 key positions: D for correct, Y for wrong, B for
        // blank.
        QCOMPARE(ResultsFixture::text(r, "TSonuc"), QString(15, 'D') + "YYYBB");
        // Correct in upper case, wrong in lower case, blanks as read.
        QCOMPARE(ResultsFixture::text(r, "TCevap"),
                 kKey20.left(15) + block(kKey20, 15, 3).mid(15, 3).toLower() + QString(7, ' '));
        QCOMPARE(ResultsFixture::text(r, "TDCevap"), kKey20);
        QCOMPARE(ResultsFixture::text(r, "KT"), QString("A"));
        QCOMPARE(ResultsFixture::integer(r, "TopSS"), 20);
        QCOMPARE(ResultsFixture::number(r, "TopN"), net);
        // TopYuzde follows the net, not the correct count: with DY 3, 14 of 20 gives 70.
        QCOMPARE(ResultsFixture::number(r, "TopYuzde"), net / 20 * 100);
        // The net percents belong to the TEOG forms only.
        QVERIFY(r.FieldByName("TP")->IsNull());
        QVERIFY(r.FieldByName("GnlSira")->IsNull());
        QVERIFY(r.FieldByName("SubeSira")->IsNull());

        QFETCH(QString, netLabel);
        QFETCH(QString, scoreLabel);
        QCOMPARE(out.labels.TSS1, QString("20"));
        QCOMPARE(out.labels.TD1, QString("15"));
        QCOMPARE(out.labels.TY1, QString("3"));
        QCOMPARE(out.labels.TN1, netLabel);
        QCOMPARE(out.labels.TCevap, block(kKey20, 15, 3)); // as read, unmarked
        QCOMPARE(out.labels.TDCevap, kKey20);
        QCOMPARE(out.labels.SBSPuan, scoreLabel);
        // The stored score equals its three-decimal label.
        QCOMPARE(ResultsFixture::number(r, "SBSPuan"), scoreLabel.toDouble());
    }

    // The grid of results and the window's labels show decimals by one rule:
    // the system's separator, on a Turkish system a comma.
    void gridAndLabelsShareTheDecimalSeparator() {
        // DY 4 gives the net 15 - 3/4 = 14.25 and the score 100 + 14.25·3 = 142.75, shown with the
        // Turkish comma.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The guard restores the C locale even when a check returns early.
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        addExam({kKey20}, {}, 100, {3, 3, 3, 1, 1, 1}, 4);
        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 15, 3)}));
        QVERIFY2(out.stored, qPrintable(out.error));
        // The grid is bound to the SBS result data source; shown() reads the model's text at the
        // current row and the field's column.
        widgets::DBGrid grid;
        grid.setDataSource(fx->dm->DTSBSSonuc);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        const auto shown = [&](const QString& field) {
            return grid.gridModel()
                ->index(results().currentIndex(), grid.gridModel()->columnOf(field))
                .data()
                .toString();
        };
        QCOMPARE(out.labels.SBSPuan, QString("142,750"));
        QCOMPARE(shown("SBSPuan"), out.labels.SBSPuan);
        QCOMPARE(out.labels.TN1, QString("14,25"));
        QCOMPARE(shown("TN"), QString("14,25"));
    }

    void copiesStudentAndExamAndFillsIdentityLabels() {
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10});
        fx->put(*fx->dm->Togrenci, {{"OgrNo", 102}, {"Sinif", "8"}, {"Sube", "B"}});
        // Student 102 was put last, so 101 is made current again before its photo is edited.
        fx->chooseStudent(101);
        fx->dm->Togrenci->Edit();
        fx->dm->Togrenci->FieldByName("RESIMJPG")->setAsBytes(QByteArray("\xff\xd8jpeg", 6));
        fx->dm->Togrenci->Post();

        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 20)}));
        QVERIFY2(out.stored, qPrintable(out.error));
        db::Table& r = results();
        QCOMPARE(ResultsFixture::text(r, "SinavKd"), QString("D1"));
        QCOMPARE(ResultsFixture::text(r, "Sinavadi"), QString("Deneme 1"));
        QCOMPARE(r.FieldByName("SinavTar")->AsDate(), QDate(2026, 12, 1));
        QCOMPARE(ResultsFixture::text(r, "Sinif"), QString("8"));
        QCOMPARE(ResultsFixture::text(r, "Sube"), QString("A"));
        QCOMPARE(ResultsFixture::integer(r, "OgrNo"), 101);
        QCOMPARE(ResultsFixture::text(r, "OgrAd"), QString("Ada"));
        QCOMPARE(ResultsFixture::text(r, "OgrSoyad"), QString("Yıldız"));
        // The result's identity field holds ten characters.
        QCOMPARE(ResultsFixture::text(r, "Tckimlik"), QString("1234567890"));

        QCOMPARE(out.labels.LOgrAd, QString("Ada Yıldız"));
        QCOMPARE(out.labels.LOgrNo, QString("101"));
        QCOMPARE(out.labels.LSube, QString("8-A"));
        QCOMPARE(out.labels.LKT, QString("KT:A"));
        QCOMPARE(out.labels.LOgrSay, QString("Okunan Öğrenci Sayısı 1 Adet"));
        // The student's photo bytes come back unchanged in the outcome.
        QCOMPARE(out.photo, QByteArray("\xff\xd8jpeg", 6));

        // The SBS form shows the five lessons it carries and not religion.
        QStringList names;
        for (const auto& [name, text] : out.labels.texts())
            names << name;
        for (const char* name : {"LOgrAd", "LOgrNo", "LSube", "LKT", "TSS1", "TN1", "TCevap", "ingDCevap", "TopSS",
                                 "TopN", "SBSPuan", "LOgrSay"})
            QVERIFY2(names.contains(name), name);
        QVERIFY(!names.contains("DinSS1"));
        QVERIFY(!names.contains("DinCevap"));
    }

    void readingAgainUpdatesTheSameRowAndKeepsRanks() {
        addExam({kKey20});
        QVERIFY(read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 5)})).newRow);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        // Ranks are set by hand; a new reading of the same sheet must rescore the row but keep
        // them.
        results().Edit();
        ResultsFixture::set(results(), {{"GnlSira", 4}, {"SubeSira", 2}});
        QVERIFY(results().Post());

        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 18)}));
        QVERIFY(out.stored);
        QVERIFY(!out.newRow);
        QCOMPARE(results().RecordCount(), 1);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        QCOMPARE(ResultsFixture::integer(results(), "TD"), 18);
        QCOMPARE(ResultsFixture::integer(results(), "GnlSira"), 4);
        QCOMPARE(ResultsFixture::integer(results(), "SubeSira"), 2);
    }

    void teogSessionsMeetInOneRow() {
        // T 20, M 20, F 20, S 10, ing 10, Din 10 questions; TEOG coefficients
        // 4, 4, 4, 2, 2, 2 from the new definition's defaults.
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10});
        QCOMPARE(ResultsFixture::number(*fx->dm->TSbsSnv, "TTK"), 4.0);

        // The TEOG 1 blocks hold T, M and Din, all fully correct.
        const auto first =
            read(SbsFormType::Teog1, sheet(101, "1", "A", {block(kKey20, 20), block(kKey20, 20), block(kKey10, 10)}));
        QVERIFY2(first.stored, qPrintable(first.error));
        // 7 × (100·4 + 100·4 + 100·2) / 18
        QCOMPARE(first.labels.SBSPuan, QString("388.889"));
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        QCOMPARE(ResultsFixture::number(results(), "TP"), 100.0);
        QCOMPARE(ResultsFixture::number(results(), "DinP"), 100.0);
        // F is not on the TEOG 1 form, so its fields stay null.
        QVERIFY(results().FieldByName("FSS")->IsNull());
        QVERIFY(results().FieldByName("Fyuzde")->IsNull());
        const QString turkishAnswers = ResultsFixture::text(results(), "TCevap");
        const QString turkishCheck = ResultsFixture::text(results(), "TSonuc");
        QStringList firstNames;
        for (const auto& [name, text] : first.labels.texts())
            firstNames << name;
        QVERIFY(firstNames.contains("DinSS1"));
        QVERIFY(!firstNames.contains("FSS1"));

        // The TEOG 2 blocks hold F, S and ing. With all six lessons full, the score is 7 × 100 ·
        // 18 / 18 = 700.
        const auto second =
            read(SbsFormType::Teog2, sheet(101, "2", "A", {block(kKey20, 20), block(kKey10, 10), block(kKey10, 10)}));
        QVERIFY2(second.stored, qPrintable(second.error));
        QVERIFY(!second.newRow);
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(second.labels.SBSPuan, QString("700.000"));
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        db::Table& r = results();
        QCOMPARE(ResultsFixture::number(r, "SBSPuan"), 700.0);
        // The second session leaves TEOG 1's stored answers and check strings as they were, while
        // the totals now cover all six lessons: 90 questions, 90 correct.
        QCOMPARE(ResultsFixture::text(r, "TCevap"), turkishAnswers);
        QCOMPARE(ResultsFixture::text(r, "TSonuc"), turkishCheck);
        QCOMPARE(ResultsFixture::integer(r, "TSS"), 20);
        QCOMPARE(ResultsFixture::integer(r, "DinD"), 10);
        QCOMPARE(ResultsFixture::integer(r, "TopSS"), 90);
        QCOMPARE(ResultsFixture::integer(r, "TopD"), 90);
        QCOMPARE(ResultsFixture::number(r, "TopN"), 90.0);
        QCOMPARE(second.labels.TopSS, QString("90"));
        QCOMPARE(second.labels.TSS1, QString()); // the first session's labels stay as shown
    }

    void teogScoreFromPartialNets() {
        // Half of T on TEOG 1, default coefficients: 7 × 50·4 / 18.
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10}, {}, 100, {}, 0);
        // The empty strings become blank blocks for M and Din, so only T scores: 10 of 20 puts TP
        // at 50.
        const auto out = read(SbsFormType::Teog1, sheet(101, "1", "A", {block(kKey20, 10), "", ""}));
        QVERIFY(out.stored);
        QCOMPARE(out.labels.SBSPuan, QString("77.778"));
        QCOMPARE(ResultsFixture::number(results(), "TP"), 50.0);
        QCOMPARE(ResultsFixture::number(results(), "MP"), 0.0);
    }

    void sbsSheetKeepsReligionFromTeog() {
        // Taban 200, SBS coefficients 2, 2, 2, 1, 1, 5 and no penalty. TEOG 1 first stores Din at
        // 6 of 10.
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10}, {}, 200, {2, 2, 2, 1, 1, 5}, 0);
        QVERIFY(read(SbsFormType::Teog1, sheet(101, "1", "A", {"", "", block(kKey10, 6)})).stored);
        // The SBS sheet carries only T, M, F, S and ing, so Din keeps its TEOG values: TopD adds
        // Din's 6, and TopSS includes Din's 10 questions.
        const auto out =
            read(SbsFormType::Sbs,
                 sheet(101, "", "A",
                       {block(kKey20, 10), block(kKey20, 5), block(kKey20, 0), block(kKey10, 4), block(kKey10, 2)}));
        QVERIFY(out.stored);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        db::Table& r = results();
        QCOMPARE(ResultsFixture::integer(r, "DinD"), 6);
        QCOMPARE(ResultsFixture::integer(r, "TopSS"), 90);
        QCOMPARE(ResultsFixture::integer(r, "TopD"), 10 + 5 + 4 + 2 + 6);
        QCOMPARE(ResultsFixture::number(r, "TopN"), 27.0);
        // 200 + 10·2 + 5·2 + 0·2 + 4·1 + 2·1; religion's coefficient is not used.
        QCOMPARE(ResultsFixture::number(r, "SBSPuan"), 236.0);
        // The net percents the TEOG reading wrote stay.
        QCOMPARE(ResultsFixture::number(r, "DinP"), 60.0);
    }

    // Each row pairs a form type with a session marker that names another form; the message names
    // both.
    void contradictingMarkerIsNotScored_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("message");
        QTest::newRow("TEOG 1 sheet as SBS") << int(SbsFormType::Sbs) << "1"
                                             << "SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz";
        QTest::newRow("TEOG 2 sheet as SBS") << int(SbsFormType::Sbs) << "2"
                                             << "SBS Sınavı İçin Teog 2 Formu Okutuyorsunuz";
        QTest::newRow("SBS sheet as TEOG 1") << int(SbsFormType::Teog1) << ""
                                             << "TEOG 1 İçin SBS Formu Okutuyorsunuz";
        QTest::newRow("TEOG 1 sheet as TEOG 2") << int(SbsFormType::Teog2) << "1"
                                                << "TEOG 2 Oturumu İçin Teog 1 Formu Okutuyorsunuz";
    }
    void contradictingMarkerIsNotScored() {
        QFETCH(int, form);
        QFETCH(QString, marker);
        QFETCH(QString, message);
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10});
        // The stored SBS score of the student.
        const auto sbs = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 20)}));
        QVERIFY(sbs.stored);

        const auto out =
            read(SbsFormType(form), sheet(101, marker, "A", {block(kKey20, 3), block(kKey20, 3), block(kKey10, 3)}));
        // refused is set, nothing is stored, and the error gains a second line asking for the form
        // type to be checked.
        QVERIFY(out.refused);
        QVERIFY(!out.stored);
        QCOMPARE(out.error, message + "\nLütfen Form Tipinizi Kontrol Ediniz");
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        QCOMPARE(ResultsFixture::integer(results(), "TD"), 20);
        QCOMPARE(ResultsFixture::number(results(), "SBSPuan"), 160.0);
        QCOMPARE(results().RecordCount(), 1);
    }

    void unreadableMarkerIsScoredByTheFormType_data() {
        QTest::addColumn<QString>("marker");
        QTest::newRow("double mark") << "*";
        QTest::newRow("unknown") << "7";
    }
    // A '*' or an unknown marker names no other form, so the sheet is scored as the chosen TEOG 2
    // form and its first block counts as F.
    void unreadableMarkerIsScoredByTheFormType() {
        QFETCH(QString, marker);
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10});
        const auto out = read(SbsFormType::Teog2, sheet(101, marker, "A", {block(kKey20, 20)}));
        QVERIFY(out.stored);
        QVERIFY(!out.refused);
        QCOMPARE(ResultsFixture::integer(results(), "FD"), 20);
    }

    void teogCoefficientsSummingToZeroStoreZero() {
        // The TEOG coefficients 2 and -2 sum to 0; the score still comes out as a defined 0,
        // labelled 0.000.
        addExam({kKey20, kKey20, kKey20, kKey10, kKey10, kKey10}, {}, 100, {}, 0, {2, -2, 0, 0, 0, 0});
        const auto out = read(SbsFormType::Teog1, sheet(101, "1", "A", {block(kKey20, 20)}));
        QVERIFY2(out.stored, qPrintable(out.error));
        QCOMPARE(ResultsFixture::number(results(), "SBSPuan"), 0.0);
        QCOMPARE(out.labels.SBSPuan, QString("0.000"));
    }

    // With every key empty, each lesson has 0 questions. Counts and nets are 0, key and check
    // strings are empty, percents are null, the booklet falls back to A, and the score is the
    // Taban of 150 alone.
    void emptyKeysGiveADefinedRow() {
        addExam({}, {}, 150);
        const auto out = read(SbsFormType::Sbs, sheet(101, "", "", {block(kKey20, 20)}));
        QVERIFY2(out.stored, qPrintable(out.error));
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        db::Table& r = results();
        QCOMPARE(ResultsFixture::integer(r, "TSS"), 0);
        QCOMPARE(ResultsFixture::integer(r, "TD"), 0);
        QCOMPARE(ResultsFixture::number(r, "TN"), 0.0);
        QCOMPARE(ResultsFixture::text(r, "TDCevap"), QString());
        QCOMPARE(ResultsFixture::text(r, "TSonuc"), QString());
        QVERIFY(r.FieldByName("TYuzde")->IsNull());
        QVERIFY(r.FieldByName("TopYuzde")->IsNull());
        QCOMPARE(ResultsFixture::text(r, "KT"), QString("A"));
        QCOMPARE(ResultsFixture::number(r, "SBSPuan"), 150.0);
        QCOMPARE(out.labels.TSS1, QString("0"));
        QCOMPARE(out.labels.TN1, QString("0.00"));
    }

    void emptyCountKeepsStoredPercent() {
        addExam({kKey20});
        // 10 of 20 correct stores TYuzde 50. Once TurkceA is emptied, the next reading counts 0
        // questions and leaves that percent as it was.
        QVERIFY(read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 10)})).stored);
        // The key is emptied afterwards: the stored percent stays.
        fx->dm->TSbsSnv->Edit();
        fx->dm->TSbsSnv->FieldByName("TurkceA")->setAsString("");
        QVERIFY(fx->dm->TSbsSnv->Post());
        QVERIFY(read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 20)})).stored);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        QCOMPARE(ResultsFixture::integer(results(), "TSS"), 0);
        QCOMPARE(ResultsFixture::number(results(), "TYuzde"), 50.0);
    }

    // A letter read from the sheet stands when B keys allow it: "A read" stays A even though the
    // answers match B. A blank or '*' leaves the choice to the answers. Without usable B keys the
    // result is A.
    void bookletFromSheetOrAnswers_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("answersMatchB");
        QTest::addColumn<bool>("bKeys");
        QTest::addColumn<QString>("booklet");
        QTest::newRow("A read") << "A" << true << true << "A";
        QTest::newRow("B read") << "B" << false << true << "B";
        QTest::newRow("blank, answers of B") << "" << true << true << "B";
        QTest::newRow("double mark, answers of B") << "*" << true << true << "B";
        QTest::newRow("blank, answers of A") << "" << false << true << "A";
        QTest::newRow("B read without B keys") << "B" << true << false << "A";
        QTest::newRow("blank, B detected without B keys") << "" << true << false << "A";
    }
    void bookletFromSheetOrAnswers() {
        QFETCH(QString, read);
        QFETCH(bool, answersMatchB);
        QFETCH(bool, bKeys);
        QFETCH(QString, booklet);
        const QString keyB = QStringLiteral("CDABCDABCDABCDABCDAB");
        // Religion's B key alone does not make booklet B usable.
        addExam({kKey20, kKey20}, bKeys ? QStringList{keyB, keyB} : QStringList{"", "", "", "", "", kKey10});
        const QString answers = answersMatchB ? keyB : kKey20;
        // The same string fills blocks T and M; TDCevap shows which T key the settled booklet
        // used.
        const auto out = this->read(SbsFormType::Sbs, sheet(101, "", read, {answers, answers}));
        QVERIFY(out.stored);
        QCOMPARE(out.labels.LKT, "KT:" + booklet);
        QCOMPARE(ResultsFixture::text(results(), "KT"), booklet);
        const QString usedKey = booklet == "B" ? keyB : kKey20;
        QCOMPARE(ResultsFixture::text(results(), "TDCevap"), usedKey);
        QCOMPARE(out.labels.TDCevap, usedKey);
    }

    // Calls settleSbsBooklet directly with per-lesson keys and the answers the form carries. In
    // the religion case, TEOG 1 carries T, M and Din. T and M match both booklets equally, so the
    // Din answers, which equal B's key, decide.
    void detectionIsNotShiftedByShortKeys_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QStringList>("keysA");
        QTest::addColumn<QStringList>("keysB");
        QTest::addColumn<QStringList>("answers"); // lesson order T, M, F, S, ing, Din
        QTest::addColumn<QString>("booklet");

        // Turkish B key of 10 questions under a block of 25: the social
        // studies piece after it must still meet the social studies answers.
        const QString sos = QStringLiteral("CADBCADBCADBCADBCADBCADBC");
        const QString sosA = QStringLiteral("ABCDABCDABCDABCDABCDABCDA");
        QString sosA20 = sos.left(20) + sosA.mid(20);
        // The A key gives T 25 questions and the B key only 10. The answers follow B's ten T
        // questions and B's S key, so B must win even though every block is 25 rows long.
        QTest::newRow("short Turkish B key")
            << int(SbsFormType::Sbs) << QStringList{"ABCDAB" + QString(19, 'C'), "", "", sosA20, ""}
            << QStringList{"ABCDABCDAB", "", "", sos, ""} << QStringList{block("ABCDABCDAB", 10), "", "", sos, "", ""}
            << "B";
        // The religion answers of the first session count for booklet B too.
        QTest::newRow("religion decides")
            << int(SbsFormType::Teog1) << QStringList{kKey20, kKey20, "", "", "", "BBBBBBBBBB"}
            << QStringList{kKey20, kKey20, "", "", "", kKey10}
            << QStringList{block(kKey20, 20), block(kKey20, 20), "", "", "", block(kKey10, 10)} << "B";
        // The same key serves both booklets, so the 12 matches tie, and a tie settles on A.
        QTest::newRow("equal counts give A") << int(SbsFormType::Sbs) << QStringList{kKey20} << QStringList{kKey20}
                                             << QStringList{block(kKey20, 12), "", "", "", ""} << "A";
    }
    void detectionIsNotShiftedByShortKeys() {
        QFETCH(int, form);
        QFETCH(QStringList, keysA);
        QFETCH(QStringList, keysB);
        QFETCH(QStringList, answers);
        QFETCH(QString, booklet);
        scoring::SbsDefinition def;
        std::array<QString, scoring::SbsLessonCount> lessonAnswers;
        for (int i = 0; i < scoring::SbsLessonCount; ++i) {
            def.keyA[i] = keysA.value(i);
            def.keyB[i] = keysB.value(i);
            // Only lessons the form carries get answers, padded to the 25 rows of a block; the
            // others stay empty.
            lessonAnswers[i] = scoring::sbsFormCarries(SbsFormType(form), scoring::SbsLesson(i))
                                   ? answers.value(i).leftJustified(25, ' ')
                                   : QString();
        }
        // A blank and a double-marked letter must settle the same way.
        QCOMPARE(scoring::settleSbsBooklet("", lessonAnswers, def), booklet);
        QCOMPARE(scoring::settleSbsBooklet("*", lessonAnswers, def), booklet);
    }

    void failedPostLeavesTheStoredRow() {
        addExam({kKey20});
        QVERIFY(read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 7)})).stored);
        // The trigger aborts updates of SBSSonuc, so the second post fails. The table must be back
        // in Browse, with TD 7 from the first reading and a single row.
        QVERIFY(fx->exec("CREATE TRIGGER refuse BEFORE UPDATE ON SBSSonuc BEGIN SELECT RAISE(ABORT, 'x'); END"));
        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 19)}));
        QVERIFY(fx->exec("DROP TRIGGER refuse"));
        QVERIFY(!out.stored);
        QCOMPARE(results().state(), db::Dataset::State::Browse);
        QVERIFY(ResultsFixture::rowOf(results(), 101));
        QCOMPARE(ResultsFixture::integer(results(), "TD"), 7);
        QCOMPARE(results().RecordCount(), 1);
    }

    void decimalSeparatorOfTheSystem() {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Taban 100.5 plus net 14 times TK 3 gives 142.5.
        addExam({kKey20}, {}, 100.5);
        const auto out = read(SbsFormType::Sbs, sheet(101, "", "A", {block(kKey20, 15, 3)}));
        // The locale is reset before the checks, because a failing QCOMPARE returns early and
        // would otherwise leave the Turkish default for later tests.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(out.labels.TN1, QString("14,00"));
        QCOMPARE(out.labels.SBSPuan, QString("142,500"));
    }
};

// Runs each private slot in order, with init and cleanup around each one.
QTEST_MAIN(TestSbsResult)
#include "tst_sbsresult.moc"
