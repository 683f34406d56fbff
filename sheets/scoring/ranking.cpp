/*
 * Turns a list of scored rows into two dense rankings, one within each class and one within each
 * class and branch, both comparing scores rounded to three places; rankResults rounds once and
 * runs the shared ranking pass twice with different group keys.
 */
#include "sheets/scoring/ranking.h"

#include "sheets/scoring/decimals.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace scoring {

namespace {

// Gives every entry of each group (by `groupOf`) its dense rank by the
// rounded score, through `assign`.
template <typename Group, typename Assign>
void denseRanks(const QList<RankEntry>& entries, const QList<double>& rounded, Group groupOf, Assign assign) {
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal scores keep their input order; descending, so within each group every score
    // met is at most the one before it.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rounded[a] > rounded[b]; });

    struct Last {
        double score;
        int rank;
    };
    QHash<decltype(groupOf(entries.front())), Last> last;
    for (const qsizetype i : order) {
        const auto group = groupOf(entries[i]);
        auto it = last.find(group);
        if (it == last.end())
            it = last.insert(group, {rounded[i], 1});
        else if (it->score != rounded[i])
            *it = {rounded[i], it->rank + 1};
        assign(i, it->rank);
    }
}

} // namespace

QList<RankResult> rankResults(const QList<RankEntry>& entries) {
    QList<RankResult> results(entries.size());
    QList<double> rounded(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        results[i].key = entries[i].key;
        rounded[i] = roundFixed(entries[i].score, 3);
    }
    if (entries.isEmpty())
        return results;

    denseRanks(
        entries, rounded, [](const RankEntry& e) { return e.Sinif; },
        [&](qsizetype i, int rank) { results[i].GnlSira = rank; });
    denseRanks(
        entries, rounded, [](const RankEntry& e) { return std::make_pair(e.Sinif, e.Sube); },
        [&](qsizetype i, int rank) { results[i].SubeSira = rank; });
    return results;
}

} // namespace scoring
