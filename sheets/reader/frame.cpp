#include "sheets/reader/frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace reader {

namespace {

void scaleProfile(std::vector<qint64>& sums, std::vector<int>& profile, int norm) {
    const qint64 m = *std::max_element(sums.begin(), sums.end());
    for (size_t i = 0; i < sums.size(); ++i)
        profile[i] = m == 0 ? 0 : int(double(sums[i]) / double(m) * norm);
}

// The pixels of an inverted frame (frame lines bright) that are bright:
// gray at least 128; nothing outside the image is.
class BrightPixels {
public:
    explicit BrightPixels(const QImage& inverted)
        : m_rgb(inverted.format() == QImage::Format_RGB32 ? inverted : inverted.convertToFormat(QImage::Format_RGB32)) {
    }

    bool operator()(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_rgb.width() || y >= m_rgb.height())
            return false;
        const QRgb p = reinterpret_cast<const QRgb*>(m_rgb.constScanLine(y))[x];
        return (21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100 >= 128;
    }

private:
    QImage m_rgb;
};

} // namespace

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
    for (int y = y1; y < y2; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        qint64 rowSum = 0;
        for (int x = x1; x < x2; ++x) {
            const QRgb p = line[x];
            const int gray = (21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100;
            rowSum += gray;
            columns[size_t(x)] += gray;
        }
        rows[size_t(y)] = rowSum;
    }
    scaleProfile(rows, vertHist, normVert);
    scaleProfile(columns, horizHist, normHoriz);
}

void CalcDensityHistogram(const QImage& image, std::vector<int>& vertHist, std::vector<int>& horizHist, int normVert,
                          int normHoriz) {
    DensityHistogramWorker(image, 0, 0, image.width(), image.height(), normVert, normHoriz, vertHist, horizHist);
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

FrameProfiles CalcFrameProfiles(const QImage& image, int norm) {
    FrameProfiles p;
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    for (auto* v : {&p.rows, &p.rowsLeft, &p.rowsRight})
        v->assign(size_t(h), 0);
    for (auto* v : {&p.columns, &p.columnsTop, &p.columnsBottom})
        v->assign(size_t(w), 0);
    if (w == 0 || h == 0)
        return p;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const auto rowCount = static_cast<size_t>(h), columnCount = static_cast<size_t>(w);
    std::vector<qint64> rows(rowCount), left(rowCount), right(rowCount);
    std::vector<qint64> columns(columnCount), top(columnCount), bottom(columnCount);
    const int leftEnd = w / frameBandShare, rightStart = w - w / frameBandShare;
    const int topEnd = h / frameBandShare, bottomStart = h - h / frameBandShare;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        qint64* band = y < topEnd ? top.data() : y >= bottomStart ? bottom.data() : nullptr;
        qint64 l = 0, r = 0, all = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb px = line[x];
            const int gray = (21 * qRed(px) + 71 * qGreen(px) + 8 * qBlue(px)) / 100;
            all += gray;
            columns[size_t(x)] += gray;
            if (band)
                band[x] += gray;
            if (x < leftEnd)
                l += gray;
            else if (x >= rightStart)
                r += gray;
        }
        rows[size_t(y)] = all;
        left[size_t(y)] = l;
        right[size_t(y)] = r;
    }
    scaleProfile(rows, p.rows, norm);
    scaleProfile(columns, p.columns, norm);
    scaleProfile(left, p.rowsLeft, norm);
    scaleProfile(right, p.rowsRight, norm);
    scaleProfile(top, p.columnsTop, norm);
    scaleProfile(bottom, p.columnsBottom, norm);
    return p;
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

bool twoLines(const std::vector<int>& profile, int& first, int& second) {
    const FramePeaks p = FindFrameLines(profile);
    if (!p.hasTwoPeaks())
        return false;
    first = std::min(p.idx1, p.idx2);
    second = std::max(p.idx1, p.idx2);
    return true;
}

} // namespace

std::optional<FrameQuad> findFrameQuad(const FrameProfiles& profiles, QSize imageSize) {
    int leftTop, rightTop, leftBottom, rightBottom, topLeft, bottomLeft, topRight, bottomRight;
    if (!twoLines(profiles.columnsTop, leftTop, rightTop) ||
        !twoLines(profiles.columnsBottom, leftBottom, rightBottom) ||
        !twoLines(profiles.rowsLeft, topLeft, bottomLeft) || !twoLines(profiles.rowsRight, topRight, bottomRight))
        return std::nullopt;
    // Each band holds its part of a line from the frame's edge to the
    // band's inner edge: the position found is taken at that part's middle.
    const int w = imageSize.width(), h = imageSize.height();
    const double leftEnd = w / frameBandShare, rightStart = w - w / frameBandShare;
    const double topEnd = h / frameBandShare, bottomStart = h - h / frameBandShare;
    const double frameTop = (topLeft + topRight) / 2.0, frameBottom = (bottomLeft + bottomRight) / 2.0;
    const double frameLeft = (leftTop + leftBottom) / 2.0, frameRight = (rightTop + rightBottom) / 2.0;
    const double upper = (frameTop + topEnd) / 2, lower = (bottomStart + frameBottom) / 2;
    const double leftPart = (frameLeft + leftEnd) / 2, rightPart = (rightStart + frameRight) / 2;
    const Line left{double(leftTop), upper, double(leftBottom), lower};
    const Line right{double(rightTop), upper, double(rightBottom), lower};
    const Line top{double(topLeft), leftPart, double(topRight), rightPart};
    const Line bottom{double(bottomLeft), leftPart, double(bottomRight), rightPart};
    return FrameQuad{meet(left, top), meet(right, top), meet(left, bottom), meet(right, bottom)};
}

std::optional<FrameQuad> refineFrameQuad(const QImage& inverted, const FrameQuad& q) {
    if (inverted.isNull())
        return std::nullopt;
    const BrightPixels bright(inverted);
    constexpr int reach = 6;
    // Along one line from `from` to `to`, every 2 pixels: the start of the
    // bright run across the line nearest to it (its first pixel from the
    // left or the top, where the profiles put a line), fitted by least
    // squares as across = a + b * along; points more than 1.5 pixels off
    // the first fit are left out of the second.
    auto fit = [&](QPointF from, QPointF to, bool vertical) -> std::optional<Line> {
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
                    vertical ? bright(c, along) && !bright(c - 1, along) : bright(along, c) && !bright(along, c - 1);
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
    };
    const auto left = fit(q.topLeft, q.bottomLeft, true), right = fit(q.topRight, q.bottomRight, true);
    const auto top = fit(q.topLeft, q.topRight, false), bottom = fit(q.bottomLeft, q.bottomRight, false);
    if (!left || !right || !top || !bottom)
        return std::nullopt;
    return FrameQuad{meet(*left, *top), meet(*right, *top), meet(*left, *bottom), meet(*right, *bottom)};
}

double frameLineCover(const QImage& inverted, const FrameQuad& q) {
    if (inverted.isNull())
        return 0;
    const BrightPixels bright(inverted);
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
                found = vertical ? bright(x + d, y) : bright(x, y + d);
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
