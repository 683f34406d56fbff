#include "sheets/reader/frame.h"

#include <algorithm>
#include <numeric>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace reader {

namespace {

using imaging::grayOf;

// Puts the gray of the pixels x1 <= x < x2 of one row into gray[x1 .. x2),
// adds it to `columns` and returns its sum.
qint64 sumRow(const QRgb* line, int x1, int x2, qint64* columns, uchar* gray) {
    if (x2 <= x1)
        return 0;
    imaging::GrayLine(line + x1, x2 - x1, gray + x1);
    qint64 sum = 0;
    for (int x = x1; x < x2; ++x) {
        sum += gray[x];
        columns[x] += gray[x];
    }
    return sum;
}

// A frame full of noise is thinned to every k-th run start, which keeps
// the lines' share of them and bounds the time of the slanted search.
void thin(std::vector<QPoint>& points) {
    constexpr size_t most = 40000;
    if (points.size() <= most)
        return;
    const size_t step = (points.size() + most - 1) / most;
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); i += step)
        points[kept++] = points[i];
    points.resize(kept);
}

void scaleProfile(std::vector<qint64>& sums, std::vector<int>& profile, int norm) {
    const qint64 m = *std::max_element(sums.begin(), sums.end());
    for (size_t i = 0; i < sums.size(); ++i)
        profile[i] = m == 0 ? 0 : int(double(sums[i]) / double(m) * norm);
}

} // namespace

FramePrint::FramePrint(const QImage& inverted)
    : m_rgb(inverted.format() == QImage::Format_RGB32 ? inverted : inverted.convertToFormat(QImage::Format_RGB32)) {
    holdLines();
}

FramePrint::FramePrint(const QImage& evened, double angle, int limit)
    : m_rgb(evened.format() == QImage::Format_RGB32 ? evened : evened.convertToFormat(QImage::Format_RGB32)),
      m_turned(true), m_limit(limit), m_dark(true) {
    holdLines();
    const imaging::TurnGeometry turn(evened.size(), angle);
    const QPointF origin = turn.source(QPointF(0, 0)) + QPointF(0.5, 0.5);
    const QPointF perX = turn.source(QPointF(1, 0)) - turn.source(QPointF(0, 0));
    const QPointF perY = turn.source(QPointF(0, 1)) - turn.source(QPointF(0, 0));
    constexpr double one = 4294967296.0;
    m_origin = {std::llround(origin.x() * one), std::llround(origin.y() * one)};
    m_perX = {std::llround(perX.x() * one), std::llround(perX.y() * one)};
    m_perY = {std::llround(perY.x() * one), std::llround(perY.y() * one)};
}

void FramePrint::holdLines() {
    if (m_rgb.isNull())
        return;
    m_bits = m_rgb.constBits();
    m_stride = m_rgb.bytesPerLine();
    m_width = m_rgb.width();
    m_height = m_rgb.height();
}

bool FramePrint::operator()(int x, int y) const {
    if (m_turned) {
        const int sx = int((m_origin[0] + x * m_perX[0] + y * m_perY[0]) >> 32);
        y = int((m_origin[1] + x * m_perX[1] + y * m_perY[1]) >> 32);
        x = sx;
    }
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    const int gray = grayOf(reinterpret_cast<const QRgb*>(m_bits + y * m_stride)[x]);
    return m_dark ? gray < m_limit : gray >= m_limit;
}

void DensityHistogramWorker(const QImage& image, int x1, int y1, int x2, int y2, int normVert, int normHoriz,
                            std::vector<int>& vertHist, std::vector<int>& horizHist) {
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    vertHist.assign(size_t(h), 0);
    horizHist.assign(size_t(w), 0);
    if (w == 0 || h == 0)
        return;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    x1 = std::clamp(x1, 0, w);
    x2 = std::clamp(x2, 0, w);
    y1 = std::clamp(y1, 0, h);
    y2 = std::clamp(y2, 0, h);
    std::vector<qint64> rows(size_t(h), 0), columns(size_t(w), 0);
    std::vector<uchar> gray(static_cast<size_t>(w));
    for (int y = y1; y < y2; ++y)
        rows[size_t(y)] =
            sumRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), x1, x2, columns.data(), gray.data());
    scaleProfile(rows, vertHist, normVert);
    scaleProfile(columns, horizHist, normHoriz);
}

void CalcDensityHistogram(const QImage& image, std::vector<int>& vertHist, std::vector<int>& horizHist, int normVert,
                          int normHoriz) {
    DensityHistogramWorker(image, 0, 0, image.width(), image.height(), normVert, normHoriz, vertHist, horizHist);
}

namespace {

// The scan of a w x h inverted image whose row y rowAt(y) gives.
template <class Rows> FrameScan scan(int w, int h, int norm, int bright, Rows rowAt) {
    FrameScan scan;
    scan.rows.assign(size_t(h), 0);
    scan.columns.assign(size_t(w), 0);
    if (w <= 0 || h <= 0)
        return scan;
    BrightRuns& runs = scan.runs;
    runs.scale = w > 800 ? 2 : 1;
    const int shift = runs.scale - 1;
    const int blocksWide = w >> shift, blocksHigh = h >> shift;
    std::vector<uchar> blocks(static_cast<size_t>(blocksWide) + 1), above(blocks.size()), gray(static_cast<size_t>(w));
    std::vector<qint64> rowSums(size_t(h), 0), columnSums(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const int by = y >> shift;
        if (by < blocksHigh && (y & shift) == 0) {
            std::swap(blocks, above);
            std::fill(blocks.begin(), blocks.end(), 0);
        }
        rowSums[size_t(y)] = sumRow(rowAt(y), 0, w, columnSums.data(), gray.data());
        // The last pixel of an odd width makes no whole block.
        const uchar* g = gray.data();
        uchar* b = blocks.data();
        if (shift == 0)
            for (int x = 0; x < w; ++x)
                b[x] |= uchar(g[x] >= bright);
        else
            for (int bx = 0; bx < blocksWide; ++bx)
                b[bx] |= uchar(std::max(g[2 * bx], g[2 * bx + 1]) >= bright);
        // A block row is complete after its last pixel row.
        if (by >= blocksHigh || (y & shift) != shift)
            continue;
        for (int bx = 0; bx < blocksWide; ++bx) {
            // Most of an inverted sheet is dark: pass over eight dark
            // blocks at a time.
            if (bx + 8 <= blocksWide) {
                quint64 eight;
                std::memcpy(&eight, b + bx, sizeof eight);
                if (eight == 0) {
                    bx += 7;
                    continue;
                }
            }
            if (!b[bx])
                continue;
            if (bx == 0 || !blocks[size_t(bx) - 1])
                runs.alongRows.emplace_back(bx, by);
            if (by == 0 || !above[size_t(bx)])
                runs.downColumns.emplace_back(bx, by);
        }
    }
    thin(runs.alongRows);
    thin(runs.downColumns);
    scaleProfile(rowSums, scan.rows, norm);
    scaleProfile(columnSums, scan.columns, norm);
    return scan;
}

} // namespace

FrameScan scanFrame(const QImage& inverted, int norm, int bright) {
    if (inverted.isNull())
        return {};
    const QImage rgb =
        inverted.format() == QImage::Format_RGB32 ? inverted : inverted.convertToFormat(QImage::Format_RGB32);
    return scan(rgb.width(), rgb.height(), norm, bright,
                [&](int y) { return reinterpret_cast<const QRgb*>(rgb.constScanLine(y)); });
}

FrameScan scanFrame(const imaging::TurnedRows& inverted, int norm, int bright) {
    const QSize size = inverted.size();
    std::vector<QRgb> line(size_t(std::max(0, size.width())));
    return scan(size.width(), size.height(), norm, bright, [&](int y) {
        inverted.row(y, line.data());
        return line.data();
    });
}

FramePeaks FindFrameLines(const std::vector<int>& profile) {
    // Every peak, in order: a kept entry that a rise reached and that is
    // followed by a kept entry not greater than it, or by a run of skipped
    // entries (a valley: on a clean sheet everything between the two frame
    // lines is skipped, and so is the blank margin after the last line once
    // the surroundings are cut away). A rise whose top is the profile's last
    // entry is no peak.
    struct Peak {
        int at;
        int value;
    };
    std::vector<Peak> found;
    const int n = int(profile.size());
    int prev = 0;
    int trend = 0;
    bool skipped = false; // entries were skipped since the last kept one
    bool kept = false;    // a kept entry was seen
    for (int i = 0; i < n; ++i) {
        const int v = profile[size_t(i)];
        if (v <= 6 || v >= 255) {
            skipped = kept;
            continue;
        }
        const bool afterValley = skipped;
        skipped = false;
        kept = true;
        if (afterValley) {
            if (trend == 1)
                found.push_back({prev, profile[size_t(prev)]});
            trend = 1;
            prev = i;
            continue;
        }
        if (profile[size_t(prev)] < v) {
            trend = 1;
            prev = i;
            continue;
        }
        if (trend == 1)
            found.push_back({prev, profile[size_t(prev)]});
        prev = i;
        trend = -1;
    }
    if (skipped && trend == 1)
        found.push_back({prev, profile[size_t(prev)]});
    // The strongest peak, then the strongest at least a quarter of the
    // profile away from it: one thick or noisy line gives two neighbouring
    // peaks, and the second frame line lies far from the first. Of equal
    // peaks the first wins.
    FramePeaks peaks;
    for (const Peak& p : found)
        if (p.value > peaks.best1) {
            peaks.best1 = p.value;
            peaks.idx1 = p.at;
        }
    for (const Peak& p : found)
        if (p.value > peaks.best2 && 4 * std::abs(p.at - peaks.idx1) >= n) {
            peaks.best2 = p.value;
            peaks.idx2 = p.at;
        }
    return peaks;
}

FrameQuad FrameQuad::translated(double dx, double dy) const {
    const QPointF d(dx, dy);
    FrameQuad moved = *this;
    moved.topLeft += d;
    moved.topRight += d;
    moved.bottomLeft += d;
    moved.bottomRight += d;
    return moved;
}

FrameQuad FrameQuad::inset(double by) const {
    FrameQuad inside = *this;
    inside.topLeft += QPointF(by, by);
    inside.topRight += QPointF(-by, by);
    inside.bottomLeft += QPointF(by, -by);
    inside.bottomRight += QPointF(-by, -by);
    return inside;
}

QRect FrameQuad::bounds() const {
    const double left = std::min(topLeft.x(), bottomLeft.x()) + std::min(0.0, leftBow);
    const double right = std::max(topRight.x(), bottomRight.x()) + std::max(0.0, rightBow);
    const double top = std::min(topLeft.y(), topRight.y()) + std::min(0.0, topBow);
    const double bottom = std::max(bottomLeft.y(), bottomRight.y()) + std::max(0.0, bottomBow);
    const int x1 = int(std::floor(left)), y1 = int(std::floor(top));
    return QRect(x1, y1, int(std::ceil(right)) - x1, int(std::ceil(bottom)) - y1);
}

QPointF FrameQuad::bowAt(double u, double v) const {
    const double acrossU = 4 * u * (1 - u), acrossV = 4 * v * (1 - v);
    return {(leftBow * (1 - u) + rightBow * u) * acrossV, (topBow * (1 - v) + bottomBow * v) * acrossU};
}

namespace {

// A frame line known at two points: position `a` at `atA` along the line
// and `b` at `atB` (x of a vertical line at two heights, or y of a
// horizontal one at two places across).
struct Line {
    double a, atA, b, atB;

    double at(double t) const { return atB == atA ? a : a + (b - a) * (t - atA) / (atB - atA); }
};

// A frame line as the print shows it: across = a + b d + c d^2, d = t - m
// for the place t along it; c = 0 for a straight line.
struct Curve {
    double a = 0, b = 0, c = 0, m = 0;

    double at(double t) const {
        const double d = t - m;
        return a + b * d + c * d * d;
    }
};

// Where an upright and a level line meet; the lines are near upright and
// level, so a few rounds of alternating settle it.
template <class Upright, class Level> QPointF meet(const Upright& vertical, const Level& horizontal) {
    double x = vertical.at(0), y = horizontal.at(x);
    for (int i = 0; i < 6; ++i) {
        x = vertical.at(y);
        y = horizontal.at(x);
    }
    return QPointF(x, y);
}

// The run starts of each side: left and right of splitX for the upright
// lines in rows order (the places along an upright line are rows), above
// and below splitY for the level ones in columns order.
// The run starts down the columns in columns order, by a counting sort on
// x (each column's starts stay in rows order).
std::vector<QPoint> inColumnsOrder(const std::vector<QPoint>& downColumns) {
    int columns = 0;
    for (const QPoint& p : downColumns)
        columns = std::max(columns, p.x() + 1);
    std::vector<int> perColumn(static_cast<size_t>(columns) + 1);
    for (const QPoint& p : downColumns)
        ++perColumn[size_t(p.x()) + 1];
    for (size_t x = 1; x < perColumn.size(); ++x)
        perColumn[x] += perColumn[x - 1];
    std::vector<QPoint> byColumns(downColumns.size());
    for (const QPoint& p : downColumns)
        byColumns[size_t(perColumn[size_t(p.x())]++)] = p;
    return byColumns;
}

struct SidePoints {
    std::vector<QPoint> left, right, top, bottom;

    SidePoints(const BrightRuns& runs, int splitX, int splitY) {
        const int sx = splitX / runs.scale, sy = splitY / runs.scale;
        for (const QPoint& p : runs.alongRows)
            (p.x() < sx ? left : right).push_back(p);
        for (const QPoint& p : inColumnsOrder(runs.downColumns))
            (p.y() < sy ? top : bottom).push_back(p);
    }
};

// The strong lines among the points: across = offset + slope * (along -
// middle), the slope within frameLineSlant degrees. A line's strength is
// the number of places along it (rows for an upright line, columns for a
// level one) where it has a point within `width` whole pixels of offset: a
// frame line has one all along, however thin it is, while a column of
// marks, even every one of them filled, leaves gaps between them. Whole
// degrees first, counting every third place along only: each offset keeps
// the slope at which it is strongest, and the offsets stronger than every
// other within two windows, and at least half as strong as the strongest,
// are the candidates, strongest first (a printed rule inside the frame may
// be as strong as the frame line itself). A candidate is then taken at
// quarter degrees about its slope, counting every place. Its offset is the
// line's first pixel (from the left or the top), where the refinement
// looks for it: at the best slope, the first of the entries before the
// fullest one near the window that hold at least half as many points.
struct SlantedLine {
    double offset = 0;
    double slope = 0;
    int votes = 0;
};

class SlantedLines {
public:
    // At most `most` candidates, each at least 1/share as strong as the
    // strongest. With `eachSlant`, a line is a candidate when no line of a
    // slope within two degrees is stronger near it, so a line that crosses
    // a stronger one at a small angle is kept.
    SlantedLines(std::vector<QPoint> points, bool vertical, int middle, int width, size_t most = maxCandidates,
                 int share = 2, bool eachSlant = false)
        : m_points(std::move(points)), m_vertical(vertical), m_middle(middle), m_width(width) {
        if (m_points.empty())
            return;
        int low = INT_MAX, high = INT_MIN;
        for (const QPoint& p : m_points) {
            low = std::min(low, across(p));
            high = std::max(high, across(p));
        }
        const int margin = int(std::ceil(std::tan(frameLineSlant * M_PI / 180) * 2 * middle)) + width;
        m_first = low - margin;
        m_size = high + 1 - low + 2 * margin;
        std::vector<QPoint> everyThird;
        for (const QPoint& p : m_points)
            if (along(p) % 3 == 0)
                everyThird.push_back(p);
        std::vector<int> strongest(size_t(m_size), 0), places;
        std::vector<double> slant(size_t(m_size), 0);
        std::vector<std::vector<int>> bySlant;
        for (int d = -int(frameLineSlant); d <= int(frameLineSlant); ++d) {
            countPlaces(d, everyThird, places);
            for (size_t s = 0; s < places.size(); ++s)
                if (places[s] > strongest[s]) {
                    strongest[s] = places[s];
                    slant[s] = d;
                }
            if (eachSlant)
                bySlant.push_back(places);
        }
        const int best = *std::max_element(strongest.begin(), strongest.end());
        if (best == 0)
            return;
        const int near = 2 * width;
        if (eachSlant) {
            const int slants = int(bySlant.size());
            for (int d = 0; d < slants; ++d)
                for (int s = 0; s < m_size; ++s) {
                    const int v = bySlant[size_t(d)][size_t(s)];
                    if (share * v < best)
                        continue;
                    bool top = true;
                    for (int e = std::max(0, d - 2); e <= std::min(slants - 1, d + 2) && top; ++e)
                        for (int t = std::max(0, s - near); t <= std::min(m_size - 1, s + near) && top; ++t) {
                            const int u = bySlant[size_t(e)][size_t(t)];
                            top = (e < d || (e == d && t < s)) ? u < v : (u <= v);
                        }
                    if (top)
                        m_candidates.push_back({s, v, double(d - int(frameLineSlant))});
                }
        } else {
            for (int s = 0; s < m_size; ++s) {
                const int v = strongest[size_t(s)];
                if (share * v < best)
                    continue;
                bool top = true;
                for (int t = std::max(0, s - near); t <= std::min(m_size - 1, s + near) && top; ++t)
                    top = t < s ? strongest[size_t(t)] < v : (t == s || strongest[size_t(t)] <= v);
                if (top)
                    m_candidates.push_back({s, v, slant[size_t(s)]});
            }
        }
        std::stable_sort(m_candidates.begin(), m_candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.votes > b.votes; });
        if (m_candidates.size() > most)
            m_candidates.resize(most);
    }

    int count() const { return int(m_candidates.size()); }

    // Candidate i as the whole-degree pass found it: the middle of its
    // window, within half a degree of its slope.
    SlantedLine rough(int i) const {
        const Candidate& c = m_candidates[size_t(i)];
        return {m_first + c.entry - (m_width - 1) / 2.0, std::tan(c.degrees * M_PI / 180), c.votes};
    }

    // Candidate i (0 the strongest) at quarter degrees.
    SlantedLine line(int i) const {
        const Candidate& c = m_candidates[size_t(i)];
        SlantedLine best;
        int bestStart = c.entry, bestVotes = 0;
        const int from = std::max(0, c.entry - 2 * m_width), to = std::min(m_size - 1, c.entry + 2 * m_width);
        std::vector<int> places;
        for (double d = c.degrees - 0.75; d <= c.degrees + 0.76; d += 0.25) {
            countPlaces(d, m_points, places);
            for (int s = from; s <= to; ++s)
                if (places[size_t(s)] > bestVotes) {
                    bestVotes = places[size_t(s)];
                    best.slope = std::tan(d * M_PI / 180);
                    bestStart = s;
                }
        }
        best.votes = bestVotes;
        const qint64 fixedSlope = fixed(best.slope);
        std::vector<int> counts(size_t(m_size), 0);
        for (const QPoint& p : m_points)
            ++counts[size_t(entryOf(p, fixedSlope))];
        const auto first = counts.begin() + bestStart;
        const int fullest =
            int(std::max_element(first, counts.begin() + std::min(m_size, bestStart + 2 * m_width)) - counts.begin());
        int start = fullest;
        while (start > 0 && 2 * counts[size_t(start) - 1] >= counts[size_t(fullest)])
            --start;
        best.offset = m_first + start;
        return best;
    }

private:
    static constexpr size_t maxCandidates = 4;

    struct Candidate {
        int entry;
        int votes;
        double degrees;
    };

    int across(const QPoint& p) const { return m_vertical ? p.x() : p.y(); }
    int along(const QPoint& p) const { return m_vertical ? p.y() : p.x(); }
    static qint64 fixed(double slope) { return qint64(std::llround(slope * 65536)); }

    int entryOf(const QPoint& p, qint64 fixedSlope) const {
        const qint64 shifted = (qint64(across(p)) << 16) - fixedSlope * (along(p) - m_middle);
        return int((shifted + 32768) >> 16) - m_first;
    }

    // places[s]: at the slope of `degrees`, the number of places along with
    // a point of `counted` in the window of entries s - width + 1 .. s.
    void countPlaces(double degrees, const std::vector<QPoint>& counted, std::vector<int>& places) const {
        const qint64 fixedSlope = fixed(std::tan(degrees * M_PI / 180));
        // Points come in order along, and those of one place in order
        // across, so their windows at that place move right: only the part
        // of each past the last one's end is new. The windows' counts are
        // kept as changes between neighbouring entries.
        places.assign(size_t(m_size) + 1, 0);
        int at = INT_MIN, covered = 0;
        for (const QPoint& p : counted) {
            const int entry = entryOf(p, fixedSlope);
            if (along(p) != at) {
                at = along(p);
                covered = 0;
            }
            const int from = std::max(covered, entry - m_width + 1);
            if (from <= entry) {
                ++places[size_t(from)];
                --places[size_t(entry) + 1];
                covered = entry + 1;
            }
        }
        places.pop_back();
        std::partial_sum(places.begin(), places.end(), places.begin());
    }

    std::vector<QPoint> m_points;
    bool m_vertical;
    int m_middle, m_width, m_first = 0, m_size = 0;
    std::vector<Candidate> m_candidates;
};

} // namespace

struct FrameLineCandidates::Sides {
    std::array<SlantedLines, 4> lines;
};

FrameLineCandidates::FrameLineCandidates(const BrightRuns& runs, QSize size, const FramePeaks& columns,
                                         const FramePeaks& rows)
    : m_scale(runs.scale) {
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    auto split = [](const FramePeaks& p, int extent) { return p.hasTwoPeaks() ? (p.idx1 + p.idx2) / 2 : extent / 2; };
    SidePoints bright(runs, split(columns, w), split(rows, h));
    const int k = runs.scale;
    // The window of the slanted profiles: as thick as a thin printed line.
    const int width = std::max(3, std::max(w, h) / k / 200);
    m_midX = w / k / 2;
    m_midY = h / k / 2;
    m_sides = std::make_shared<Sides>(Sides{{SlantedLines(std::move(bright.left), true, m_midY, width),
                                             SlantedLines(std::move(bright.right), true, m_midY, width),
                                             SlantedLines(std::move(bright.top), false, m_midX, width),
                                             SlantedLines(std::move(bright.bottom), false, m_midX, width)}});
    for (int side = 0; side < 4; ++side) {
        const SlantedLines& lines = m_sides->lines[size_t(side)];
        for (int i = 0; i < lines.count(); ++i)
            m_lines[size_t(side)].push_back(std::nullopt);
    }
}

bool FrameLineCandidates::found() const {
    return std::all_of(m_lines.begin(), m_lines.end(), [](const auto& side) { return !side.empty(); });
}

int FrameLineCandidates::count(Side side) const { return int(m_lines[size_t(side)].size()); }

FrameLineCandidates::Placed FrameLineCandidates::line(Side side, int i) const {
    std::optional<Placed>& placed = m_lines[size_t(side)][size_t(i)];
    if (!placed) {
        const SlantedLine l = m_sides->lines[size_t(side)].line(i);
        const int k = m_scale;
        const int middle = side == Left || side == Right ? m_midY : m_midX;
        // Back from blocks to pixels: a block's first pixel.
        placed = Placed{l.offset * k, l.slope, double(middle * k), l.votes};
    }
    return *placed;
}

FrameQuad FrameLineCandidates::quad(const Pick& pick) const {
    auto toLine = [](const Placed& p) { return Line{p.offset, p.middle, p.offset + p.slope, p.middle + 1}; };
    const Line l = toLine(line(Left, pick[Left])), r = toLine(line(Right, pick[Right]));
    const Line t = toLine(line(Top, pick[Top])), b = toLine(line(Bottom, pick[Bottom]));
    return FrameQuad{meet(l, t), meet(r, t), meet(l, b), meet(r, b)};
}

std::optional<FrameQuad> findFrameQuad(const BrightRuns& runs, QSize size, const FramePeaks& columns,
                                       const FramePeaks& rows) {
    const FrameLineCandidates candidates(runs, size, columns, rows);
    if (!candidates.found())
        return std::nullopt;
    return candidates.quad({0, 0, 0, 0});
}

namespace {

// Least squares over the samples (t, s): s = a + b d (+ c d^2 when
// curved), d = t - m, m the middle of the samples' places.
struct Sample {
    int index; // of the place along the line
    double t;  // along
    double s;  // across
};

std::optional<Curve> leastSquares(const std::vector<Sample>& samples, bool curved) {
    if (samples.size() < (curved ? 3u : 2u))
        return std::nullopt;
    double low = samples.front().t, high = samples.front().t;
    for (const Sample& p : samples) {
        low = std::min(low, p.t);
        high = std::max(high, p.t);
    }
    const double m = (low + high) / 2, half = std::max(1.0, (high - low) / 2);
    // Sums over u = d / half, which lies in -1 .. 1.
    double su[5] = {}, sy[3] = {};
    for (const Sample& p : samples) {
        const double u = (p.t - m) / half;
        double power = 1;
        for (int k = 0; k < 5; ++k) {
            su[k] += power;
            if (k < 3)
                sy[k] += power * p.s;
            power *= u;
        }
    }
    double a = 0, b = 0, c = 0;
    if (curved) {
        // The normal equations of the three coefficients, by Cramer's rule.
        const double m00 = su[0], m01 = su[1], m02 = su[2], m11 = su[2], m12 = su[3], m22 = su[4];
        const double det =
            m00 * (m11 * m22 - m12 * m12) - m01 * (m01 * m22 - m12 * m02) + m02 * (m01 * m12 - m11 * m02);
        if (std::abs(det) < 1e-9)
            return std::nullopt;
        a = (sy[0] * (m11 * m22 - m12 * m12) - m01 * (sy[1] * m22 - m12 * sy[2]) + m02 * (sy[1] * m12 - m11 * sy[2])) /
            det;
        b = (m00 * (sy[1] * m22 - m12 * sy[2]) - sy[0] * (m01 * m22 - m12 * m02) + m02 * (m01 * sy[2] - sy[1] * m02)) /
            det;
        c = (m00 * (m11 * sy[2] - sy[1] * m12) - m01 * (m01 * sy[2] - sy[1] * m02) + sy[0] * (m01 * m12 - m11 * m02)) /
            det;
    } else {
        const double det = su[0] * su[2] - su[1] * su[1];
        if (std::abs(det) < 1e-9)
            return std::nullopt;
        b = (su[0] * sy[1] - su[1] * sy[0]) / det;
        a = (sy[0] - b * su[1]) / su[0];
    }
    return Curve{a, b / half, c / (half * half), m};
}

template <class Model> std::vector<Sample> near(const std::vector<Sample>& samples, const Model& model, double within) {
    std::vector<Sample> kept;
    for (const Sample& p : samples)
        if (std::abs(p.s - model.at(p.t)) <= within)
            kept.push_back(p);
    return kept;
}

// A curve fitted to the samples near `model`, then again to those within
// 1.5 pixels of the first fit; with the samples it holds.
struct Fit {
    Curve curve;
    std::vector<Sample> held;
};

template <class Model>
std::optional<Fit> fitNear(const std::vector<Sample>& samples, const Model& model, double within, bool curved) {
    std::optional<Curve> curve = leastSquares(near(samples, model, within), curved);
    for (int round = 0; curve && round < 2; ++round)
        curve = leastSquares(near(samples, *curve, 1.5), curved);
    if (!curve)
        return std::nullopt;
    return Fit{*curve, near(samples, *curve, 1.5)};
}

// Along one line from `from` to `to`, every 2 pixels (3 % of it left out
// at each end): the start of the printed run across the line nearest to it
// within a fiftieth of the line's length, 8 pixels at least, which takes in
// the bow of a curled sheet (its first pixel from the left or the top, where
// the profiles put a line). A straight line is fitted to the starts within 3
// pixels of the line given, and again to those within 1.5 pixels of that
// fit. A curled sheet bows its lines: when the straight line holds fewer
// than 95 % of the places, an arc fitted in the same way takes its place if
// it holds 5 % of them more. The line is refined when it holds 90 % of the
// places, or 60 % with at most two gaps of 3 places or more between them:
// a glare spot or a thumb takes a stretch of a frame line away, while a
// column of marks or a line of text has a gap at every step.
std::optional<Curve> fitFrameLine(const FramePrint& print, QPointF from, QPointF to, bool vertical) {
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    const int reach = std::max(8, int(length / 50));
    const int n = std::max(2, int(length / 2));
    std::vector<Sample> samples;
    for (int i = 0; i <= n; ++i) {
        const double t = 0.03 + 0.94 * i / n;
        const double x = from.x() + (to.x() - from.x()) * t, y = from.y() + (to.y() - from.y()) * t;
        const int along = int(std::lround(vertical ? y : x)), at = int(std::lround(vertical ? x : y));
        // Outwards from the line, the nearer side first: the first start
        // met is the nearest, and on a frame line it lies a pixel or two
        // away.
        auto starts = [&](int c) {
            return vertical ? print(c, along) && !print(c - 1, along) : print(along, c) && !print(along, c - 1);
        };
        int best = -1;
        for (int d = 0; d <= reach && best < 0; ++d)
            if (starts(at - d))
                best = at - d;
            else if (d > 0 && starts(at + d))
                best = at + d;
        if (best >= 0)
            samples.push_back({i, double(along), double(best)});
    }
    const double fromT = vertical ? from.y() : from.x(), toT = vertical ? to.y() : to.x();
    const double fromS = vertical ? from.x() : from.y(), toS = vertical ? to.x() : to.y();
    const Line rough{fromS, fromT, toS, toT};
    std::optional<Fit> fit = fitNear(samples, rough, 3, false);
    if (!fit)
        return std::nullopt;
    const size_t places = size_t(n) + 1;
    if (20 * fit->held.size() < 19 * places) {
        const std::optional<Fit> arc = fitNear(samples, fit->curve, reach, true);
        if (arc && 20 * arc->held.size() >= 20 * fit->held.size() + places)
            fit = arc;
    }
    if (10 * fit->held.size() >= 9 * places)
        return fit->curve;
    if (10 * fit->held.size() < 6 * places)
        return std::nullopt;
    int gaps = 0, previous = -1;
    for (const Sample& p : fit->held) {
        gaps += p.index - previous > 3;
        previous = p.index;
    }
    gaps += n - previous >= 3;
    if (gaps > 2)
        return std::nullopt;
    return fit->curve;
}

// The corners where the four lines meet, and each side's bow.
FrameQuad quadOf(const Curve& left, const Curve& right, const Curve& top, const Curve& bottom) {
    FrameQuad q{meet(left, top), meet(right, top), meet(left, bottom), meet(right, bottom)};
    auto bow = [](const Curve& c, QPointF a, QPointF b, bool upright) {
        const double t = upright ? (a.y() + b.y()) / 2 : (a.x() + b.x()) / 2;
        return c.at(t) - (upright ? (a.x() + b.x()) / 2 : (a.y() + b.y()) / 2);
    };
    q.topBow = bow(top, q.topLeft, q.topRight, false);
    q.bottomBow = bow(bottom, q.bottomLeft, q.bottomRight, false);
    q.leftBow = bow(left, q.topLeft, q.bottomLeft, true);
    q.rightBow = bow(right, q.topRight, q.bottomRight, true);
    return q;
}

} // namespace

std::optional<FrameQuad> refineFrameQuad(const FramePrint& print, const FrameQuad& q) {
    const auto left = fitFrameLine(print, q.topLeft, q.bottomLeft, true);
    const auto right = fitFrameLine(print, q.topRight, q.bottomRight, true);
    const auto top = fitFrameLine(print, q.topLeft, q.topRight, false);
    const auto bottom = fitFrameLine(print, q.bottomLeft, q.bottomRight, false);
    if (!left || !right || !top || !bottom)
        return std::nullopt;
    return quadOf(*left, *right, *top, *bottom);
}

namespace {

QPointF unit(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : v;
}

// Whether a line runs on beyond its corner: print at most of the places
// from `from` to `from + span` pixels past `corner` along `direction`,
// within 2 pixels before and 4 after the line's first pixel across it (a
// level line's print lies below its first pixel, an upright one's to its
// right).
bool runsOn(const FramePrint& print, QPointF corner, QPointF direction, bool level, double from, double span) {
    const int n = std::max(1, int(span));
    int dark = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF p = corner + direction * (from + i);
        const int x = int(std::lround(p.x())), y = int(std::lround(p.y()));
        bool found = false;
        for (int d = -2; d <= 4 && !found; ++d)
            found = level ? print(x, y + d) : print(x + d, y);
        dark += found;
    }
    return 2 * dark > n;
}

} // namespace

std::optional<FrameQuad> placeFrame(const FramePrint& print, const FrameLineCandidates& candidates) {
    using Side = FrameLineCandidates::Side;
    if (!candidates.found())
        return std::nullopt;
    // The picked lines refined; a side whose line cannot be refined takes
    // its next candidate, until every side has a refined line or a side
    // has no candidate left.
    auto refine = [&](FrameLineCandidates::Pick& pick) -> std::optional<FrameQuad> {
        for (;;) {
            const FrameQuad q = candidates.quad(pick);
            const std::array<std::optional<Curve>, 4> fitted{fitFrameLine(print, q.topLeft, q.bottomLeft, true),
                                                             fitFrameLine(print, q.topRight, q.bottomRight, true),
                                                             fitFrameLine(print, q.topLeft, q.topRight, false),
                                                             fitFrameLine(print, q.bottomLeft, q.bottomRight, false)};
            bool all = true;
            for (size_t s = 0; s < 4; ++s) {
                if (fitted[s])
                    continue;
                all = false;
                if (++pick[s] >= candidates.count(Side(s)))
                    return std::nullopt;
            }
            if (all)
                return quadOf(*fitted[Side::Left], *fitted[Side::Right], *fitted[Side::Top], *fitted[Side::Bottom]);
        }
    };
    FrameLineCandidates::Pick pick{0, 0, 0, 0};
    std::optional<FrameQuad> placed = refine(pick);
    for (int round = 0; placed && round < 4; ++round) {
        const FrameQuad& q = *placed;
        const QPointF top = q.topRight - q.topLeft, bottom = q.bottomRight - q.bottomLeft;
        const QPointF left = q.bottomLeft - q.topLeft, right = q.bottomRight - q.topRight;
        // A frame line is 4 of the sheet's units thick, 1.3 % of the
        // shorter side of the narrowest frame; the run beyond is looked for
        // past that.
        const double size = std::min(std::hypot(top.x(), top.y()), std::hypot(left.x(), left.y()));
        const double from = 2 + 0.016 * size, span = std::max(5.0, 0.02 * size);
        auto on = [&](QPointF corner, QPointF direction, bool level) {
            return runsOn(print, corner, unit(direction), level, from, span);
        };
        std::array<bool, 4> inside{};
        inside[Side::Left] = on(q.topLeft, -top, true) || on(q.bottomLeft, -bottom, true);
        inside[Side::Right] = on(q.topRight, top, true) || on(q.bottomRight, bottom, true);
        inside[Side::Top] = on(q.topLeft, -left, false) || on(q.topRight, -right, false);
        inside[Side::Bottom] = on(q.bottomLeft, left, false) || on(q.bottomRight, right, false);
        FrameLineCandidates::Pick next = pick;
        for (int s = 0; s < 4; ++s) {
            if (!inside[size_t(s)])
                continue;
            const auto side = Side(s);
            const double now = candidates.line(side, pick[size_t(s)]).offset;
            const bool outwardIsLess = side == Side::Left || side == Side::Top;
            for (int i = 0; i < candidates.count(side); ++i) {
                const double offset = candidates.line(side, i).offset;
                if (outwardIsLess ? offset < now - 2 : offset > now + 2) {
                    next[size_t(s)] = i;
                    break;
                }
            }
        }
        if (next == pick)
            break;
        const std::optional<FrameQuad> further = refine(next);
        if (!further)
            break;
        pick = next;
        placed = further;
    }
    return placed;
}

namespace {

// Whether there is print within 3 pixels across each side, at points
// every 2 pixels along it between its corners, 3 % left out at each end;
// the sides in the order left, right, top, bottom.
std::array<std::vector<bool>, 4> printAlongSides(const FramePrint& print, const FrameQuad& q) {
    struct Side {
        QPointF from, to;
        double bow;
        bool upright;
    };
    const Side sides[4] = {{q.topLeft, q.bottomLeft, q.leftBow, true},
                           {q.topRight, q.bottomRight, q.rightBow, true},
                           {q.topLeft, q.topRight, q.topBow, false},
                           {q.bottomLeft, q.bottomRight, q.bottomBow, false}};
    std::array<std::vector<bool>, 4> found;
    for (int s = 0; s < 4; ++s) {
        const Side& side = sides[s];
        const double length = std::hypot(side.to.x() - side.from.x(), side.to.y() - side.from.y());
        const int n = std::max(2, int(length / 2));
        for (int i = 0; i <= n; ++i) {
            const double t = 0.03 + 0.94 * i / n;
            const double arc = side.bow * 4 * t * (1 - t);
            const int x =
                int(std::lround(side.from.x() + (side.to.x() - side.from.x()) * t + (side.upright ? arc : 0)));
            const int y =
                int(std::lround(side.from.y() + (side.to.y() - side.from.y()) * t + (side.upright ? 0 : arc)));
            bool dark = false;
            for (int d = -3; d <= 3 && !dark; ++d)
                dark = side.upright ? print(x + d, y) : print(x, y + d);
            found[size_t(s)].push_back(dark);
        }
    }
    return found;
}

} // namespace

double frameLineCover(const FramePrint& print, const FrameQuad& q) {
    double least = 1;
    for (const std::vector<bool>& side : printAlongSides(print, q))
        least = std::min(least, double(std::count(side.begin(), side.end(), true)) / double(side.size()));
    return least;
}

bool frameLinesWhole(const FramePrint& print, const FrameQuad& q) {
    for (const std::vector<bool>& side : printAlongSides(print, q)) {
        const int n = int(side.size());
        int gaps = 0, inGaps = 0, specks = 0;
        for (int i = 0; i < n;) {
            if (side[size_t(i)]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && !side[size_t(j)])
                ++j;
            if (j - i >= 3) {
                ++gaps;
                inGaps += j - i;
            } else {
                specks += j - i;
            }
            i = j;
        }
        if (gaps > maximumLineGaps || inGaps > maximumGapShare * n || specks > (1 - minimumLineCover) * n)
            return false;
    }
    return true;
}

namespace {

// A line of the whole-degree pass in pixels, and where along it, every 2
// pixels across the whole picture, print lies near it: within the line's
// window and what half a degree of slope moves it by that far from the
// middle. covered[i] counts the places before place i that have print.
struct RoughLine {
    double offset, slope, middle;
    std::vector<int> covered;

    double at(double along) const { return offset + slope * (along - middle); }

    // The places with print between two points along the line, and the
    // number of places between them.
    std::pair<int, int> cover(double from, double to) const {
        const int last = int(covered.size()) - 1;
        const int a = std::clamp(int(std::ceil(from / 2)), 0, last), b = std::clamp(int(std::floor(to / 2)), 0, last);
        if (b <= a)
            return {0, 0};
        return {covered[size_t(b)] - covered[size_t(a)], b - a};
    }
};

std::vector<RoughLine> roughLines(const FramePrint& print, const SlantedLines& lines, int scale, int middle, int extent,
                                  bool vertical, double window) {
    std::vector<RoughLine> rough;
    const double halfDegree = std::tan(0.5 * M_PI / 180);
    for (int i = 0; i < lines.count(); ++i) {
        const SlantedLine l = lines.rough(i);
        RoughLine r{l.offset * scale, l.slope, double(middle * scale), {0}};
        for (int t = 0; t < extent; t += 2) {
            const double across = r.at(t);
            const int reach = int(window + 2 + std::abs(t - r.middle) * halfDegree);
            const int c = int(std::lround(across));
            bool dark = false;
            for (int d = 0; d <= reach && !dark; ++d)
                dark = vertical ? print(c + d, t) || print(c - d, t) : print(t, c + d) || print(t, c - d);
            r.covered.push_back(r.covered.back() + dark);
        }
        rough.push_back(std::move(r));
    }
    return rough;
}

// Where an upright and a level rough line meet.
QPointF meetRough(const RoughLine& upright, const RoughLine& level) {
    const double x = (upright.offset + upright.slope * (level.offset - level.slope * level.middle - upright.middle)) /
                     (1 - upright.slope * level.slope);
    return QPointF(x, level.at(x));
}

struct Choice {
    int left, right, top, bottom;
    double score;
};

} // namespace

std::optional<FrameQuad> searchFrame(const FramePrint& print, const BrightRuns& runs, QSize size) {
    const int w = size.width(), h = size.height(), k = runs.scale;
    if (w <= 0 || h <= 0)
        return std::nullopt;
    const int width = std::max(3, std::max(w, h) / k / 200);
    const SlantedLines uprights(runs.alongRows, true, h / k / 2, width, searchCandidates, searchShare, true);
    const SlantedLines levels(inColumnsOrder(runs.downColumns), false, w / k / 2, width, searchCandidates, searchShare,
                              true);
    const double window = width * k / 2.0;
    const std::vector<RoughLine> upright = roughLines(print, uprights, k, h / k / 2, h, true, window);
    const std::vector<RoughLine> level = roughLines(print, levels, k, w / k / 2, w, false, window);
    const double shortest = std::min(w, h) * searchSmallestSide;
    std::vector<Choice> choices;
    for (size_t l = 0; l < upright.size(); ++l)
        for (size_t r = 0; r < upright.size(); ++r) {
            if (upright[r].at(h / 2.0) - upright[l].at(h / 2.0) < shortest)
                continue;
            for (size_t t = 0; t < level.size(); ++t)
                for (size_t b = 0; b < level.size(); ++b) {
                    if (level[b].at(w / 2.0) - level[t].at(w / 2.0) < shortest)
                        continue;
                    const QPointF tl = meetRough(upright[l], level[t]), tr = meetRough(upright[r], level[t]);
                    const QPointF bl = meetRough(upright[l], level[b]), br = meetRough(upright[r], level[b]);
                    struct Side {
                        const RoughLine& line;
                        double from, to;
                    };
                    const Side sides[4] = {{upright[l], tl.y(), bl.y()},
                                           {upright[r], tr.y(), br.y()},
                                           {level[t], tl.x(), tr.x()},
                                           {level[b], bl.x(), br.x()}};
                    const double side = std::min(std::min(bl.y() - tl.y(), br.y() - tr.y()),
                                                 std::min(tr.x() - tl.x(), br.x() - bl.x()));
                    if (side < shortest)
                        continue;
                    // Past the line across, as far again as the rough
                    // lines may be off, and on for twice as long as
                    // placeFrame looks.
                    const double from = 2 + 0.016 * side + 2 * window + 4, span = std::max(5.0, 0.04 * side);
                    double score = 0;
                    bool frame = true;
                    for (const Side& s : sides) {
                        const auto [held, places] = s.line.cover(s.from, s.to);
                        const auto [before, beforePlaces] = s.line.cover(s.from - from - span, s.from - from);
                        const auto [after, afterPlaces] = s.line.cover(s.to + from, s.to + from + span);
                        if (10 * held < 6 * places || 2 * before > beforePlaces || 2 * after > afterPlaces) {
                            frame = false;
                            break;
                        }
                        score += 2 * held - places;
                    }
                    if (frame)
                        choices.push_back({int(l), int(r), int(t), int(b), score});
                }
        }
    std::sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.score > b.score; });
    if (choices.size() > searchTries)
        choices.resize(searchTries);
    for (const Choice& c : choices) {
        // The four lines placed at quarter degrees, as placeFrame's are.
        auto placed = [&](const SlantedLines& lines, int i, int middle) {
            const SlantedLine p = lines.line(i);
            return RoughLine{p.offset * k, p.slope, double(middle * k), {}};
        };
        const RoughLine l = placed(uprights, c.left, h / k / 2), r = placed(uprights, c.right, h / k / 2);
        const RoughLine t = placed(levels, c.top, w / k / 2), b = placed(levels, c.bottom, w / k / 2);
        const FrameQuad rough{meetRough(l, t), meetRough(r, t), meetRough(l, b), meetRough(r, b)};
        std::optional<FrameQuad> refined = refineFrameQuad(print, rough);
        if (refined && frameLinesWhole(print, *refined))
            return refined;
    }
    return std::nullopt;
}

FrameBox frameBoxFromPeaks(FramePeaks columns, FramePeaks rows, QSize controlSize) {
    auto lines = [](FramePeaks p, int controlExtent, int& first, int& second) {
        first = std::min(p.idx1, p.idx2);
        second = std::max(p.idx1, p.idx2);
        if (first <= 0)
            first = 0;
        if (second <= 0)
            second = controlExtent;
    };
    int left, right, top, bottom;
    lines(columns, controlSize.width(), left, right);
    lines(rows, controlSize.height(), top, bottom);
    return {left + 5, top + 5, right - 5, bottom - 5};
}

} // namespace reader
