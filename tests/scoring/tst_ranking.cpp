/*
 * Tests rankResults, which gives each RankEntry (key, class, branch, score) a rank within its
 * class (GnlSira) and a rank within its class and branch (SubeSira). Results come back in input
 * order. Scores are compared after rounding to three decimals, equal scores share a rank, and the
 * next lower score takes the next rank with no gap.
 */
#include "sheets/scoring/ranking.h"

#include <QtTest>

using namespace scoring;

using Entries = QList<RankEntry>;
using RankList = QList<QPair<int, int>>; // (GnlSira, SubeSira) in input order

class TestRanking : public QObject {
    Q_OBJECT
private slots:
    void ranks_data();
    void ranks();
    void resultsKeepTheInputKeys();
};

void TestRanking::ranks_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<RankList>("ranks");

    // 430 gets rank 2, not 3, because ranks are dense.
    QTest::newRow("tie at the top, next score takes the next rank")
        << Entries{{1, "8", "A", 450.125}, {2, "8", "A", 450.125}, {3, "8", "A", 430.0}}
        << RankList{{1, 1}, {1, 1}, {2, 2}};
    // 450.1251 and 450.1249 both round to 450.125 and tie, while 450.1261 rounds to 450.126 and
    // ranks first.
    QTest::newRow("scores equal to three decimals tie")
        << Entries{{1, "8", "A", 450.1251}, {2, "8", "A", 450.1249}, {3, "8", "A", 450.1261}}
        << RankList{{2, 2}, {2, 2}, {1, 1}};
    // 100.0005 rounds up to 100.001 and ties with it.
    QTest::newRow("half of the last decimal goes away from zero")
        << Entries{{1, "8", "A", 100.0005}, {2, "8", "A", 100.001}} << RankList{{1, 1}, {1, 1}};
    // Class 8 ranks 420, 400 and 380 as 1, 2 and 3, with both 380s on 3. Within branch A, 400 and
    // 380 are 1 and 2; within branch B, 420 and 380 are 1 and 2.
    QTest::newRow("two branches") << Entries{{1, "8", "A", 400},
                                             {2, "8", "A", 380},
                                             {3, "8", "B", 420},
                                             {4, "8", "B", 380}}
                                  << RankList{{2, 1}, {3, 2}, {1, 1}, {3, 2}};
    // Class 7 ranks 300 and 100 as 1 and 2, and the only class 8 entry is first even though its
    // score lies between them.
    QTest::newRow("classes rank apart") << Entries{{1, "7", "A", 300}, {2, "8", "A", 200}, {3, "7", "A", 100}}
                                        << RankList{{1, 1}, {1, 1}, {2, 2}};
    // A, a and the empty name are three branches, so each entry is first in its branch.
    QTest::newRow("branch names compared exactly")
        << Entries{{1, "8", "A", 300}, {2, "8", "a", 200}, {3, "8", "", 100}} << RankList{{1, 1}, {2, 1}, {3, 1}};
    // −0.0001 rounds to zero and ties with 0, and −5 takes rank 2.
    QTest::newRow("negative and zero scores")
        << Entries{{1, "8", "A", -0.0001}, {2, "8", "A", 0}, {3, "8", "A", -5}} << RankList{{1, 1}, {1, 1}, {2, 2}};
    QTest::newRow("single row") << Entries{{9, "8", "A", 10}} << RankList{{1, 1}};
    QTest::newRow("no rows") << Entries{} << RankList{};
}

void TestRanking::ranks() {
    QFETCH(Entries, entries);
    QFETCH(RankList, ranks);
    // Results pair with entries by position, so got lines up with the expected list.
    const QList<RankResult> results = rankResults(entries);
    RankList got;
    for (const RankResult& r : results)
        got.append({r.GnlSira, r.SubeSira});
    QCOMPARE(got, ranks);
}

// Keys pass through unchanged, and results keep input order even when it differs from score order:
// score 1 ranks 3, score 3 ranks 1 and score 2 ranks 2.
void TestRanking::resultsKeepTheInputKeys() {
    const QList<RankResult> results = rankResults({{42, "8", "A", 1}, {7, "8", "A", 3}, {19, "8", "B", 2}});
    QCOMPARE(results.size(), 3);
    QCOMPARE(results[0].key, 42);
    QCOMPARE(results[1].key, 7);
    QCOMPARE(results[2].key, 19);
    QCOMPARE(results[0].GnlSira, 3);
    QCOMPARE(results[1].GnlSira, 1);
    QCOMPARE(results[2].GnlSira, 2);
}

QTEST_MAIN(TestRanking)
#include "tst_ranking.moc"
