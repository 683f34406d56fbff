/*
 * Tests ranking::rankExam on the SBS and LGS result tables. Each test inserts rows with addRow,
 * ranks one exam and class, and reads GnlSira and SubeSira back by student number. Ranks are
 * dense: by score across the class, and again within each branch. Both kinds go through the same
 * table and score-field switches. The tests also pin down what rankExam leaves behind: the view's
 * filter and index, the SQL and rows of the scratch query Query1, checks that refuse before any
 * change, and a refused post that changes no rank.
 */
#include "resultsfixture.h"

#include "sheets/ranking.h"

#include <QTest>

using ranking::RankCheck;
using ranking::ResultKind;

namespace {

// One expected row: its branch, its score and the ranks rankExam should write. The test gives it
// student number 100 plus its index.
struct Scored {
    QString sube;
    double score;
    int gnl;   // expected GnlSira
    int sube_; // expected SubeSira
};

} // namespace

Q_DECLARE_METATYPE(QList<Scored>)

class TestRanking : public QObject {
    Q_OBJECT

    std::unique_ptr<ResultsFixture> fx;

    // Any kind other than Sbs maps to the LGS table.
    db::Table& table(ResultKind kind) { return kind == ResultKind::Sbs ? *fx->dm->TSBSSonuc : *fx->dm->TLgsSonuc; }
    static QString scoreField(ResultKind kind) { return kind == ResultKind::Sbs ? "SBSPuan" : "LgsPuan"; }

    // rank fills both GnlSira and SubeSira and is null by default, so checks can tell which rows
    // rankExam rewrote.
    void addRow(ResultKind kind, const QString& exam, const QString& sinif, const QString& sube, int number,
                double score, const QVariant& rank = {}) {
        ResultsFixture::put(table(kind), {{"SinavKd", exam},
                                          {"Sinif", sinif},
                                          {"Sube", sube},
                                          {"OgrNo", number},
                                          {scoreField(kind), score},
                                          {"GnlSira", rank},
                                          {"SubeSira", rank}});
    }

    // Turns filtering off before clearing the filter, so the whole table is visible for checks
    // across exams and classes.
    void clearFilter(ResultKind kind) {
        table(kind).setFiltered(false);
        table(kind).setFilter({});
    }

    ranking::RankOutcome rank(ResultKind kind, const QString& exam, const QString& sinif) {
        return ranking::rankExam(table(kind), *fx->dm->Query1, kind, exam, sinif);
    }

    static void addKinds() { QTest::addColumn<int>("kind"); }

private slots:
    void init() { fx = std::make_unique<ResultsFixture>(); }
    void cleanup() { fx.reset(); }

    // Every case runs for both kinds. Equal scores share a rank and the next rank is 2, not 3.
    // 450.1251 and 450.1249 both round to 450.125 and tie, while 450.1244 rounds to 450.124 and
    // ranks 2. With branches, GnlSira orders all of class 8 (420, 400, 380, 380 give 1, 2, 3, 3),
    // while SubeSira restarts in each branch.
    void denseRanksByClassAndBranch_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<Scored>>("rows");
        const QList<QPair<const char*, QList<Scored>>> cases{
            {"equal scores share a rank", {{"A", 450.125, 1, 1}, {"A", 450.125, 1, 1}, {"A", 430.0, 2, 2}}},
            {"equal to three decimals", {{"A", 450.1251, 1, 1}, {"A", 450.1249, 1, 1}, {"A", 450.1244, 2, 2}}},
            {"branches", {{"A", 400, 2, 1}, {"A", 380, 3, 2}, {"B", 420, 1, 1}, {"B", 380, 3, 2}}},
            {"one row", {{"C", 0, 1, 1}}},
        };
        for (const ResultKind kind : {ResultKind::Sbs, ResultKind::Lgs})
            for (const auto& [name, rows] : cases)
                QTest::addRow("%s %s", kind == ResultKind::Sbs ? "SBS" : "LGS", name) << int(kind) << rows;
    }
    void denseRanksByClassAndBranch() {
        QFETCH(int, kind);
        QFETCH(QList<Scored>, rows);
        const ResultKind k = ResultKind(kind);
        for (int i = 0; i < rows.size(); ++i)
            addRow(k, "S1", "8", rows[i].sube, 100 + i, rows[i].score);

        // A second ranking over ranks already written must give the same numbers.
        for (int pass = 1; pass <= 2; ++pass) {
            const auto out = rank(k, "S1", "8");
            QVERIFY2(out.ok(), qPrintable(out.error));
            QCOMPARE(out.rows, rows.size());
            for (int i = 0; i < rows.size(); ++i) {
                QVERIFY(ResultsFixture::rowOf(table(k), 100 + i));
                QCOMPARE(ResultsFixture::integer(table(k), "GnlSira"), rows[i].gnl);
                QCOMPARE(ResultsFixture::integer(table(k), "SubeSira"), rows[i].sube_);
            }
        }
    }

    void onlyTheChosenClassIsRanked_data() {
        addKinds();
        QTest::newRow("SBS") << int(ResultKind::Sbs);
        QTest::newRow("LGS") << int(ResultKind::Lgs);
    }
    void onlyTheChosenClassIsRanked() {
        QFETCH(int, kind);
        const ResultKind k = ResultKind(kind);
        // Class 7 and exam S2 rows get marker rank 9, so untouched rows show.
        addRow(k, "S1", "8", "A", 1, 300);
        addRow(k, "S1", "8", "B", 2, 350);
        addRow(k, "S1", "7", "A", 3, 500, 9);
        addRow(k, "S2", "8", "A", 4, 600, 9);
        // The window's view may be narrowed to a branch.
        ResultsFixture::filterResults(table(k), "S1", "8", "A");

        // The view shows branch A only, yet both class 8 rows are ranked.
        const auto out = rank(k, "S1", "8");
        QVERIFY(out.ok());
        QCOMPARE(out.rows, 2);
        // The view is left on the exam and class, ordered by the score.
        QCOMPARE(table(k).RecordCount(), 2);
        QCOMPARE(table(k).IndexName(), scoreField(k));
        // The first row is student 1, with the lower score of 300, so the score index runs
        // ascending.
        table(k).First();
        QCOMPARE(ResultsFixture::integer(table(k), "OgrNo"), 1);

        // The scratch query holds the ranked rows for the reports.
        db::Query& q = *fx->dm->Query1;
        const QString t = k == ResultKind::Sbs ? "SbsSonuc" : "LgsSonuc";
        // The query selects by exam and class and orders by exam, branch and score. Its first row
        // is branch A, whose only student is second in the class.
        QCOMPARE(q.SQL().lines(),
                 QStringList({"Select * From " + t + " Where (sinavkd='S1')", "And (Sinif='8')",
                              "Order BY Sinavkd,Sube," + QString(k == ResultKind::Sbs ? "SbsPuan" : "LgsPuan")}));
        QVERIFY(q.Active());
        QCOMPARE(q.RecordCount(), 2);
        q.First();
        QCOMPARE(q.FieldByName("Sube")->AsString(), QString("A"));
        QCOMPARE(q.FieldByName("GnlSira")->AsInteger(), 2);

        // With the filter cleared, the other exams' and classes' rows still hold 9, and student 2,
        // best in the class at 350, holds 1 in both ranks.
        clearFilter(k);
        QCOMPARE(table(k).RecordCount(), 4);
        for (int number : {3, 4}) {
            QVERIFY(ResultsFixture::rowOf(table(k), number));
            QCOMPARE(ResultsFixture::integer(table(k), "GnlSira"), 9);
            QCOMPARE(ResultsFixture::integer(table(k), "SubeSira"), 9);
        }
        QVERIFY(ResultsFixture::rowOf(table(k), 2));
        QCOMPARE(ResultsFixture::integer(table(k), "GnlSira"), 1);
        QCOMPARE(ResultsFixture::integer(table(k), "SubeSira"), 1);
    }

    void checksStopBeforeAnyChange_data() {
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("sinif");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("message");
        QTest::newRow("no class") << "S1"
                                  << "0" << int(RankCheck::NoClass) << "Öncelikle Sınıf Seçiniz.";
        QTest::newRow("empty class") << "S1"
                                     << "" << int(RankCheck::NoClass) << "Öncelikle Sınıf Seçiniz.";
        QTest::newRow("no exam") << ""
                                 << "8" << int(RankCheck::NoExam) << "Öncelikle Sınav Seçiniz.";
        QTest::newRow("no rows") << "S9"
                                 << "8" << int(RankCheck::NoRows) << "Bu Sınav ve Sınıf İçin Okunmuş Sonuç Bulunamadı.";
    }
    // Query1 is first opened on other SQL; a refused check must leave that SQL, the row count and
    // stored rank 5 unchanged. A class of "0" counts as no class, the same as an empty one.
    void checksStopBeforeAnyChange() {
        QFETCH(QString, exam);
        QFETCH(QString, sinif);
        QFETCH(int, check);
        QFETCH(QString, message);
        addRow(ResultKind::Sbs, "S1", "8", "A", 1, 300, 5);
        fx->dm->Query1->SQL().clear();
        fx->dm->Query1->SQL().add("Select * From Ogrenci");
        QVERIFY(fx->dm->Query1->Open());

        const auto out = rank(ResultKind::Sbs, exam, sinif);
        QCOMPARE(int(out.check), check);
        QVERIFY(!out.ok());
        QCOMPARE(ranking::checkMessage(out.check), message);
        QCOMPARE(out.rows, 0);
        QCOMPARE(fx->dm->Query1->SQL().text(), QString("Select * From Ogrenci"));
        clearFilter(ResultKind::Sbs);
        QCOMPARE(table(ResultKind::Sbs).RecordCount(), 1);
        QVERIFY(ResultsFixture::rowOf(table(ResultKind::Sbs), 1));
        QCOMPARE(ResultsFixture::integer(table(ResultKind::Sbs), "GnlSira"), 5);
    }

    void failedWriteChangesNoRank() {
        for (int i = 1; i <= 4; ++i)
            addRow(ResultKind::Sbs, "S1", "8", "A", i, 100 * i, 7);
        int posts = 0;
        // The hook lets the first two posts through and refuses the third. posts ends at 3, so
        // ranking stops at the first refusal.
        table(ResultKind::Sbs).setBeforePost([&posts] { return ++posts < 3; });
        const auto out = rank(ResultKind::Sbs, "S1", "8");
        table(ResultKind::Sbs).setBeforePost({});
        QVERIFY(!out.ok());
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(posts, 3);
        QCOMPARE(table(ResultKind::Sbs).state(), db::Dataset::State::Browse);
        // All four rows keep 7, including the two whose posts went through, so those writes were
        // undone as well.
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(ResultsFixture::rowOf(table(ResultKind::Sbs), i));
            QCOMPARE(ResultsFixture::integer(table(ResultKind::Sbs), "GnlSira"), 7);
        }
        // Fresh from the database, not only the view's copy.
        table(ResultKind::Sbs).Close();
        QVERIFY(table(ResultKind::Sbs).Open());
        QVERIFY(ResultsFixture::rowOf(table(ResultKind::Sbs), 4));
        QCOMPARE(ResultsFixture::integer(table(ResultKind::Sbs), "GnlSira"), 7);

        // A second press ranks them.
        QVERIFY(rank(ResultKind::Sbs, "S1", "8").ok());
        QVERIFY(ResultsFixture::rowOf(table(ResultKind::Sbs), 4));
        QCOMPARE(ResultsFixture::integer(table(ResultKind::Sbs), "GnlSira"), 1);
    }

    void texts() {
        QCOMPARE(ranking::completedMessage(),
                 QString("Sınav Tamamlandı RAPORLAR Bölümünden Çıktılarınızı Alabilirsiniz."));
        QCOMPARE(ranking::checkMessage(RankCheck::Ok), QString());
    }

    void quotesInTheChoices() {
        // The quote in the exam code is doubled in the generated SQL, and the row is still found
        // and ranked.
        addRow(ResultKind::Lgs, "O'N", "8", "A", 1, 300);
        const auto out = rank(ResultKind::Lgs, "O'N", "8");
        QVERIFY2(out.ok(), qPrintable(out.error));
        QCOMPARE(out.rows, 1);
        QCOMPARE(fx->dm->Query1->SQL()[0], QString("Select * From LgsSonuc Where (sinavkd='O''N')"));
    }
};

// Runs each private slot in order, with init and cleanup around each one.
QTEST_MAIN(TestRanking)
#include "tst_ranking.moc"
