#pragma once

#include <QList>
#include <QString>

namespace scoring {

// One result row of an exam, as the ranking sees it.
struct RankEntry {
    qint64 key = 0; // the row's `Ref`
    QString Sinif;
    QString Sube;
    double score = 0; // `SBSPuan` or `LgsPuan`
};

struct RankResult {
    qint64 key = 0;
    int GnlSira = 0;  // rank within the class
    int SubeSira = 0; // rank within the class and branch
};

// Dense ranks from the highest score down, starting at 1: equal scores share
// a rank and the next lower score takes the next rank. Two scores are equal
// when their "0.000" texts are. `GnlSira` ranks within each class, `SubeSira`
// within each class and branch (class and branch texts compared exactly).
// Run it over the rows of one exam code. The results come in input order.
QList<RankResult> rankResults(const QList<RankEntry>& entries);

} // namespace scoring
