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
      m_turn(std::in_place, evened.size(), angle), m_limit(limit), m_dark(true) {
    holdLines();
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
    if (m_turn) {
        const QPoint at = m_turn->source(x, y);
        x = at.x();
        y = at.y();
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
template <class Rows> FrameScan scan(int w, int h, int norm, Rows rowAt) {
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
        // Bright is a gray of 128 or more. The last pixel of an odd width
        // makes no whole block.
        const uchar* g = gray.data();
        uchar* b = blocks.data();
        if (shift == 0)
            for (int x = 0; x < w; ++x)
                b[x] |= g[x] >> 7;
        else
            for (int bx = 0; bx < blocksWide; ++bx)
                b[bx] |= (g[2 * bx] | g[2 * bx + 1]) >> 7;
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

FrameScan scanFrame(const QImage& inverted, int norm) {
    if (inverted.isNull())
        return {};
    const QImage rgb =
        inverted.format() == QImage::Format_RGB32 ? inverted : inverted.convertToFormat(QImage::Format_RGB32);
    return scan(rgb.width(), rgb.height(), norm,
                [&](int y) { return reinterpret_cast<const QRgb*>(rgb.constScanLine(y)); });
}

FrameScan scanFrame(const imaging::TurnedRows& inverted, int norm) {
    const QSize size = inverted.size();
    std::vector<QRgb> line(size_t(std::max(0, size.width())));
    return scan(size.width(), size.height(), norm, [&](int y) {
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
    return {topLeft + d, topRight + d, bottomLeft + d, bottomRight + d};
}

FrameQuad FrameQuad::inset(double by) const {
    return {topLeft + QPointF(by, by), topRight + QPointF(-by, by), bottomLeft + QPointF(by, -by),
            bottomRight + QPointF(-by, -by)};
}

QRect FrameQuad::bounds() const {
    const double left = std::min(topLeft.x(), bottomLeft.x()), right = std::max(topRight.x(), bottomRight.x());
    const double top = std::min(topLeft.y(), topRight.y()), bottom = std::max(bottomLeft.y(), bottomRight.y());
    const int x1 = int(std::floor(left)), y1 = int(std::floor(top));
    return QRect(x1, y1, int(std::ceil(right)) - x1, int(std::ceil(bottom)) - y1);
}

namespace {

// A frame line known at two points: position `a` at `atA` along the line
// and `b` at `atB` (x of a vertical line at two heights, or y of a
// horizontal one at two places across).
struct Line {
    double a, atA, b, atB;

    double at(double t) const { return atB == atA ? a : a + (b - a) * (t - atA) / (atB - atA); }
};

// Where a vertical and a horizontal line meet; the lines are near upright,
// so a few rounds of alternating settle it.
QPointF meet(const Line& vertical, const Line& horizontal) {
    double x = vertical.a, y = horizontal.a;
    for (int i = 0; i < 4; ++i) {
        x = vertical.at(y);
        y = horizontal.at(x);
    }
    return QPointF(x, y);
}

// The run starts of each side: left and right of splitX for the upright
// lines in rows order (the places along an upright line are rows), above
// and below splitY for the level ones in columns order.
struct SidePoints {
    std::vector<QPoint> left, right, top, bottom;

    SidePoints(const BrightRuns& runs, int splitX, int splitY) {
        const int sx = splitX / runs.scale, sy = splitY / runs.scale;
        for (const QPoint& p : runs.alongRows)
            (p.x() < sx ? left : right).push_back(p);
        // Columns order by a counting sort on x.
        int columns = 0;
        for (const QPoint& p : runs.downColumns)
            columns = std::max(columns, p.x() + 1);
        std::vector<int> perColumn(static_cast<size_t>(columns) + 1);
        for (const QPoint& p : runs.downColumns)
            ++perColumn[size_t(p.x()) + 1];
        for (size_t x = 1; x < perColumn.size(); ++x)
            perColumn[x] += perColumn[x - 1];
        std::vector<QPoint> byColumns(runs.downColumns.size());
        for (const QPoint& p : runs.downColumns)
            byColumns[size_t(perColumn[size_t(p.x())]++)] = p;
        for (const QPoint& p : byColumns)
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
    SlantedLines(std::vector<QPoint> points, bool vertical, int middle, int width)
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
        for (int d = -int(frameLineSlant); d <= int(frameLineSlant); ++d) {
            countPlaces(d, everyThird, places);
            for (size_t s = 0; s < places.size(); ++s)
                if (places[s] > strongest[s]) {
                    strongest[s] = places[s];
                    slant[s] = d;
                }
        }
        const int best = *std::max_element(strongest.begin(), strongest.end());
        if (best == 0)
            return;
        const int near = 2 * width;
        for (int s = 0; s < m_size; ++s) {
            const int v = strongest[size_t(s)];
            if (2 * v < best)
                continue;
            bool top = true;
            for (int t = std::max(0, s - near); t <= std::min(m_size - 1, s + near) && top; ++t)
                top = t < s ? strongest[size_t(t)] < v : (t == s || strongest[size_t(t)] <= v);
            if (top)
                m_candidates.push_back({s, v, slant[size_t(s)]});
        }
        std::stable_sort(m_candidates.begin(), m_candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.votes > b.votes; });
        if (m_candidates.size() > maxCandidates)
            m_candidates.resize(maxCandidates);
    }

    int count() const { return int(m_candidates.size()); }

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

// Along one line from `from` to `to`, every 2 pixels: the start of the
// printed run across the line nearest to it (its first pixel from the
// left or the top, where the profiles put a line), fitted by least
// squares as across = a + b * along; points more than 1.5 pixels off
// the first fit are left out of the second.
std::optional<Line> fitFrameLine(const FramePrint& print, QPointF from, QPointF to, bool vertical) {
    constexpr int reach = 6;
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    const int n = std::max(2, int(length / 2));
    std::vector<std::pair<double, double>> points; // (along, across)
    for (int i = 0; i <= n; ++i) {
        const double t = 0.03 + 0.94 * i / n;
        const double x = from.x() + (to.x() - from.x()) * t, y = from.y() + (to.y() - from.y()) * t;
        const int along = int(std::lround(vertical ? y : x)), at = int(std::lround(vertical ? x : y));
        int best = -1;
        for (int d = -reach; d <= reach; ++d) {
            const int c = at + d;
            const bool starts =
                vertical ? print(c, along) && !print(c - 1, along) : print(along, c) && !print(along, c - 1);
            if (starts && (best < 0 || std::abs(c - at) < std::abs(best - at)))
                best = c;
        }
        if (best >= 0)
            points.push_back({double(along), double(best)});
    }
    double a = 0, b = 0;
    auto solve = [&](const std::vector<std::pair<double, double>>& pts) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [u, v] : pts) {
            sx += u;
            sy += v;
            sxx += u * u;
            sxy += u * v;
        }
        const double m = double(pts.size()), det = m * sxx - sx * sx;
        if (pts.size() < 2 || det == 0)
            return false;
        b = (m * sxy - sx * sy) / det;
        a = (sy - b * sx) / m;
        return true;
    };
    if (!solve(points))
        return std::nullopt;
    std::vector<std::pair<double, double>> kept;
    for (const auto& pt : points)
        if (std::abs(pt.second - (a + b * pt.first)) <= 1.5)
            kept.push_back(pt);
    if (10 * kept.size() < 9 * size_t(n + 1) || !solve(kept))
        return std::nullopt;
    return Line{a, 0.0, a + b, 1.0};
}

} // namespace

std::optional<FrameQuad> refineFrameQuad(const FramePrint& print, const FrameQuad& q) {
    const auto left = fitFrameLine(print, q.topLeft, q.bottomLeft, true);
    const auto right = fitFrameLine(print, q.topRight, q.bottomRight, true);
    const auto top = fitFrameLine(print, q.topLeft, q.topRight, false);
    const auto bottom = fitFrameLine(print, q.bottomLeft, q.bottomRight, false);
    if (!left || !right || !top || !bottom)
        return std::nullopt;
    return FrameQuad{meet(*left, *top), meet(*right, *top), meet(*left, *bottom), meet(*right, *bottom)};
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
            const std::array<std::optional<Line>, 4> fitted{fitFrameLine(print, q.topLeft, q.bottomLeft, true),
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
            if (all) {
                const Line &l = *fitted[Side::Left], &r = *fitted[Side::Right];
                const Line &t = *fitted[Side::Top], &b = *fitted[Side::Bottom];
                return FrameQuad{meet(l, t), meet(r, t), meet(l, b), meet(r, b)};
            }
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

double frameLineCover(const FramePrint& print, const FrameQuad& q) {
    // Points every 2 pixels between the corners, leaving out 3 % at each end.
    auto cover = [&](QPointF from, QPointF to, bool vertical) {
        const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
        const int n = std::max(2, int(length / 2));
        int dark = 0, all = 0;
        for (int i = 0; i <= n; ++i) {
            const double t = 0.03 + 0.94 * i / n;
            const int x = int(std::lround(from.x() + (to.x() - from.x()) * t));
            const int y = int(std::lround(from.y() + (to.y() - from.y()) * t));
            bool found = false;
            for (int d = -3; d <= 3 && !found; ++d)
                found = vertical ? print(x + d, y) : print(x, y + d);
            dark += found;
            ++all;
        }
        return double(dark) / all;
    };
    return std::min({cover(q.topLeft, q.bottomLeft, true), cover(q.topRight, q.bottomRight, true),
                     cover(q.topLeft, q.topRight, false), cover(q.bottomLeft, q.bottomRight, false)});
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
