#include "sheets/reader/marks.h"

#include "platform/imaging/imageops.h"
#include "sheets/reader/readingtables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace reader {

QPointF mapQuad(const FrameQuad& quad, double p, double q) {
    // x = (a p + b q + c) / (g p + h q + 1), y likewise. For a
    // parallelogram g = h = 0.
    const double x0 = quad.topLeft.x(), y0 = quad.topLeft.y(), x1 = quad.topRight.x(), y1 = quad.topRight.y();
    const double x2 = quad.bottomRight.x(), y2 = quad.bottomRight.y(), x3 = quad.bottomLeft.x(),
                 y3 = quad.bottomLeft.y();
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    if (sx != 0 || sy != 0) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double det = dx1 * dy2 - dx2 * dy1;
        if (det != 0) {
            g = (sx * dy2 - dx2 * sy) / det;
            h = (dx1 * sy - sx * dy1) / det;
        }
    }
    const double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, d = y1 - y0 + g * y1, e = y3 - y0 + h * y3;
    const double w = g * p + h * q + 1.0;
    return {(a * p + b * q + x0) / w, (d * p + e * q + y0) / w};
}

QPointF SheetGrid::at(double x, double y) const {
    constexpr double half = frameLineWidth / 2;
    const QPointF seen = mapQuad(lines, (x + half) / frame.width(), (y + half) / frame.height());
    return seen + QPointF(DKaydir, YKaydir);
}

namespace {

// The bubble is sampled on a lattice of k points per radius (as many as it
// has pixels, from 3 up to 5), out to the ring of paper around it. Five
// points per radius read a mark as well as every pixel of a 300 dpi scan
// does, at a fraction of the time; four let ticks through the patches.
constexpr int maxSamplesPerRadius = 5;
constexpr int minSamplesPerRadius = 3;
// The paper around the bubble is seen at 16 points on each of three circles
// between the bubble's ring and its neighbours' (in bubble radii); fewer
// points, or one circle, let the light pencil of 200 dpi scans go blank.
constexpr double paperCircles[] = {1.15, 1.3, 1.45};
constexpr int paperPointsPerCircle = 16;
// The brightest fifth of those points is taken as the paper: the
// neighbours' rings, the question numbers and a neighbour's mark reach into
// the rest.
constexpr double paperShare = 0.8;
// The inside that is read stays clear of the printed ring, which a camera
// blurs inwards, and of a grid placed a pixel or two off.
constexpr double insideRadius = 0.78;
// The patches take in nothing beyond this: the ring, a neighbour's mark or
// the question number printed against the bubble never darken them.
constexpr double patchReach = 0.9;
// A third of the bubble across: a pencil's hatching and a camera's noise
// even out, a tick's or a dot's thin lines fade below the mark's darkness.
constexpr double patchRadius = 0.35;
// A point is marked when its patch is darker than the paper by this share
// of the paper's gray. HB pencil at grey 150 on white paper lies at 0.41,
// an eraser's smudge below 0.2.
constexpr double markDarkness = 0.27;
// Paper darker than this (a shadow, the dark edge of a photo) is taken as
// this bright: a washed-out bubble reads as unmarked, not as noise blown up.
constexpr int leastPaper = 48;
// A black-and-white scanner's threshold leaves light pencil as grains or
// strokes of black with paper between them, too little of the inside for
// the patches. A bubble whose inside holds at least this many separate
// pieces of black, spread over at least this many of its twelve equal
// parts, holds such a fill: a tick's line, a cross or a dot is one or two
// pieces in a few parts, a blank inside none. The fill scores the share of
// the parts it reaches.
constexpr int fillGrains = 6;
constexpr int fillParts = 6;
constexpr int insideParts = 12;
// The picture's paper around a bubble, before its light was evened, at
// least this bright (a camera's clipped highlight) and this much brighter
// than the sheet's paper, is a glare spot. Uneven light and a phone's
// bright corner stay below it.
constexpr float glareLevel = 250;
constexpr float glareAbovePaper = 8;

// The darker colour of a picture that holds exactly two (a black-and-white
// scan); none for any other. A camera's or a grey scan's picture shows a
// third colour within its first few pixels.
std::optional<QRgb> inkOfTwoColours(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    const QRgb first = image.pixel(0, 0) | 0xff000000u;
    std::optional<QRgb> second;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x] | 0xff000000u;
            if (c == first || c == second)
                continue;
            if (second)
                return std::nullopt;
            second = c;
        }
    }
    if (!second)
        return std::nullopt;
    return imaging::grayOf(first) < imaging::grayOf(*second) ? first : *second;
}

} // namespace

MarkSampler::MarkSampler(const QImage& readCopy, QImage* working, const SheetGrid& grid)
    : m_source(readCopy.format() == QImage::Format_RGB32 ? readCopy : readCopy.convertToFormat(QImage::Format_RGB32)),
      m_paint(working), m_grid(grid) {
    if (m_paint && !m_paint->isNull() && m_paint->format() != QImage::Format_RGB32)
        *m_paint = m_paint->convertToFormat(QImage::Format_RGB32);
    m_bits = m_source.constBits();
    m_stride = m_source.bytesPerLine();
    m_width = m_source.width();
    m_height = m_source.height();
    if (m_paint && m_paint->size() == m_source.size()) {
        m_paintBits = m_paint->bits();
        m_paintStride = m_paint->bytesPerLine();
    }
    if (const std::optional<QRgb> ink = inkOfTwoColours(m_source)) {
        m_twoLevel = true;
        m_ink = *ink;
    }
}

MarkSampler::Place MarkSampler::place(double x, double y) const {
    const QPointF centre = m_grid.at(x, y);
    const QPointF ex = m_grid.at(x + 1, y) - centre;
    const QPointF ey = m_grid.at(x, y + 1) - centre;
    return {centre, ex, ey, bubbleDiameter / 2 * (std::hypot(ex.x(), ex.y()) + std::hypot(ey.x(), ey.y())) / 2};
}

inline int MarkSampler::grayAt(QPointF at) const {
    // Rounded by truncation, which is flooring once the point is known to
    // lie right of and below the picture's top-left corner.
    const double fx = at.x() + 0.5, fy = at.y() + 0.5;
    if (fx < 0 || fy < 0 || fx >= m_width || fy >= m_height)
        return -1;
    const int px = int(fx), py = int(fy);
    return imaging::grayOf(reinterpret_cast<const QRgb*>(m_bits + py * m_stride)[px]);
}

double MarkSampler::ringContrast(double x, double y) const {
    if (m_source.isNull())
        return 0;
    constexpr double radius = bubbleDiameter / 2;
    const Place at = place(x, y);
    // Half a pixel between the points searched for the outline's darkest.
    const double step = 0.5 / std::max(at.pixelsPerRadius, 1.0);
    // Every 10 degrees from -50 to 50 on the right side and from 130 to 230
    // on the left.
    static const std::vector<QPointF> sides = [] {
        std::vector<QPointF> directions;
        for (int side = 0; side < 2; ++side)
            for (int degrees = -50; degrees <= 50; degrees += 10) {
                const double angle = (degrees + 180 * side) * M_PI / 180;
                directions.emplace_back(std::cos(angle), std::sin(angle));
            }
        return directions;
    }();
    std::vector<double> contrasts;
    contrasts.reserve(sides.size());
    for (const QPointF& unit : sides) {
        const QPointF dir = (at.ex * unit.x() + at.ey * unit.y()) * radius;
        const int inside = grayAt(at.centre + dir * 0.65), outside = grayAt(at.centre + dir * 1.35);
        if (inside < 0 || outside < 0)
            continue;
        int outline = 255;
        for (double r = 0.88; r <= 1.12; r += step) {
            const int g = grayAt(at.centre + dir * r);
            if (g >= 0)
                outline = std::min(outline, g);
        }
        const int paper = std::min(inside, outside);
        contrasts.push_back(double(paper - outline) / std::max(paper, leastPaper));
    }
    if (contrasts.empty())
        return 0;
    std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
    return contrasts[contrasts.size() / 2];
}

namespace {

// The lattice of a bubble sampled at k points per radius: side x side
// points over the patches' reach, and which of them lie within that reach
// and inside the part that is read. Made once per k.
struct Lattice {
    int k = 0;
    int n = 0;
    int side = 0;
    int patch = 0;
    std::vector<char> reach;    // per point
    std::vector<QPoint> inside; // (column, row) of the lattice

    explicit Lattice(int samplesPerRadius) : k(samplesPerRadius) {
        n = int(std::ceil(patchReach * k));
        side = 2 * n + 1;
        patch = std::max(1, int(std::lround(patchRadius * k)));
        reach.assign(size_t(side) * side, 0);
        const double k2 = double(k) * k;
        for (int j = -n; j <= n; ++j)
            for (int i = -n; i <= n; ++i) {
                const double d2 = double(i) * i + double(j) * j;
                const int at = (j + n) * side + (i + n);
                reach[size_t(at)] = d2 <= patchReach * patchReach * k2;
                if (d2 <= insideRadius * insideRadius * k2)
                    inside.emplace_back(i + n, j + n);
            }
    }
};

// The points where the paper around a bubble is seen, in bubble radii.
const std::vector<QPointF>& paperPoints() {
    static const std::vector<QPointF> points = [] {
        std::vector<QPointF> all;
        for (size_t c = 0; c < std::size(paperCircles); ++c)
            for (int i = 0; i < paperPointsPerCircle; ++i) {
                // Neighbouring circles' points lie between each other's.
                const double angle = (i + 0.5 * double(c % 2)) * 2 * M_PI / paperPointsPerCircle;
                all.emplace_back(paperCircles[c] * std::cos(angle), paperCircles[c] * std::sin(angle));
            }
        return all;
    }();
    return points;
}

const Lattice& latticeFor(int k) {
    static const std::vector<Lattice> lattices = [] {
        std::vector<Lattice> all;
        for (int samples = minSamplesPerRadius; samples <= maxSamplesPerRadius; ++samples)
            all.emplace_back(samples);
        return all;
    }();
    return lattices[size_t(k - minSamplesPerRadius)];
}

// Points spread over the bubble's inside, in bubble radii: its centre and
// two circles.
const std::vector<QPointF>& probePoints() {
    static const std::vector<QPointF> points = [] {
        std::vector<QPointF> all{QPointF(0, 0)};
        for (const auto& [circle, count] : {std::pair{0.35, 6}, std::pair{0.7, 12}})
            for (int i = 0; i < count; ++i) {
                const double angle = i * 2 * M_PI / count;
                all.emplace_back(circle * std::cos(angle), circle * std::sin(angle));
            }
        return all;
    }();
    return points;
}

} // namespace

bool MarkSampler::findGrains(const Place& at) {
    m_grains = 0;
    m_fillParts = 0;
    constexpr double radius = bubbleDiameter / 2;
    const QPointF ex = at.ex * radius, ey = at.ey * radius; // pixels per bubble radius
    const double det = ex.x() * ey.y() - ex.y() * ey.x();
    if (std::abs(det) < 1e-9)
        return false;
    const double widest = std::max(std::hypot(ex.x(), ex.y()), std::hypot(ey.x(), ey.y()));
    const int reach = int(std::ceil(patchReach * widest)) + 1;
    const int left = int(std::floor(at.centre.x() + 0.5)) - reach, top = int(std::floor(at.centre.y() + 0.5)) - reach;
    const int side = 2 * reach + 1;
    // Per pixel of the window: 0 paper, 1 ink within the patches' reach,
    // 2 + its part for ink inside the part that is read.
    m_parts.assign(size_t(side) * side, 0);
    bool any = false;
    for (int j = 0; j < side; ++j) {
        const int py = top + j;
        if (py < 0 || py >= m_height)
            continue;
        const QRgb* line = reinterpret_cast<const QRgb*>(m_bits + py * m_stride);
        const double dy = py - at.centre.y();
        for (int i = 0; i < side; ++i) {
            const int px = left + i;
            if (px < 0 || px >= m_width || (line[px] | 0xff000000u) != m_ink)
                continue;
            // The pixel in bubble radii.
            const double dx = px - at.centre.x();
            const double u = (dx * ey.y() - dy * ey.x()) / det, v = (ex.x() * dy - ex.y() * dx) / det;
            const double d2 = u * u + v * v;
            if (d2 > patchReach * patchReach)
                continue;
            any = true;
            char& here = m_parts[size_t(j) * side + i];
            here = 1;
            if (d2 <= insideRadius * insideRadius) {
                // Four parts within 0.45 of the radius and eight around
                // them, all of the same area.
                const double angle = std::atan2(v, u) + M_PI;
                here = char(2 + (d2 < 0.45 * 0.45 ? int(angle / (M_PI / 2)) % 4 : 4 + int(angle / (M_PI / 4)) % 8));
            }
        }
    }
    // The grains: 8-connected pieces of the inside's ink.
    bool reached[insideParts] = {};
    m_grainStack.clear();
    for (size_t start = 0; start < m_parts.size(); ++start) {
        if (m_parts[start] < 2)
            continue;
        ++m_grains;
        m_grainStack.push_back(int(start));
        while (!m_grainStack.empty()) {
            const int k = m_grainStack.back();
            m_grainStack.pop_back();
            char& part = m_parts[size_t(k)];
            if (part < 2)
                continue;
            reached[part - 2] = true;
            part = 1; // counted
            const int ki = k % side, kj = k / side;
            for (int nj = std::max(0, kj - 1); nj <= std::min(side - 1, kj + 1); ++nj)
                for (int ni = std::max(0, ki - 1); ni <= std::min(side - 1, ki + 1); ++ni)
                    if (m_parts[size_t(nj) * side + ni] >= 2)
                        m_grainStack.push_back(nj * side + ni);
        }
    }
    for (bool part : reached)
        m_fillParts += part;
    return any;
}

void MarkSampler::setUnevened(const Unevened& view) {
    m_unevened = view;
    if (const QImage::Format f = view.picture.format(); f != QImage::Format_RGB32 && f != QImage::Format_ARGB32)
        m_unevened->picture = view.picture.convertToFormat(QImage::Format_RGB32);
    m_unevenedBits = m_unevened->picture.constBits();
    m_sheetPaper = -1;
}

inline int MarkSampler::unevenedGray(QPointF at) const {
    const QImage& picture = m_unevened->picture;
    const QPointF p = m_unevened->turn.source(at + m_unevened->cut) + m_unevened->crop;
    const double fx = p.x() + 0.5, fy = p.y() + 0.5;
    if (fx < 0 || fy < 0 || fx >= picture.width() || fy >= picture.height())
        return -1;
    return imaging::grayOf(
        reinterpret_cast<const QRgb*>(m_unevenedBits + qsizetype(fy) * picture.bytesPerLine())[int(fx)]);
}

bool MarkSampler::inGlare(double x, double y, const Place& at) {
    if (!m_unevened || m_unevened->picture.isNull())
        return false;
    if (m_sheetPaper < 0) {
        // The brightest tenth of a lattice spread over the reading copy: the
        // sheet's own paper where the light falls best, above the print and
        // the blur around it. A glare spot covers far less of the sheet; a
        // shadow over part of it leaves the rest as bright as it is.
        std::vector<int> grays;
        constexpr int across = 16;
        for (int j = 0; j < across; ++j)
            for (int i = 0; i < across; ++i)
                if (const int g = unevenedGray(QPointF((i + 0.5) * m_width / across, (j + 0.5) * m_height / across));
                    g >= 0)
                    grays.push_back(g);
        if (grays.empty())
            return false;
        const auto share = grays.begin() + grays.size() * 9 / 10;
        std::nth_element(grays.begin(), share, grays.end());
        m_sheetPaper = float(*share);
    }
    // Paper too bright for a glare spot to stand above it (a scan, a clean
    // page) is no glare.
    const float glare = std::max(glareLevel, m_sheetPaper + glareAbovePaper);
    if (glare > 255)
        return false;
    constexpr double radius = bubbleDiameter / 2;
    m_paper.clear();
    for (const QPointF& point : paperPoints())
        if (const int gray = unevenedGray(at.centre + (at.ex * point.x() + at.ey * point.y()) * radius); gray >= 0)
            m_paper.push_back(float(gray));
    if (m_paper.empty())
        return false;
    const auto share = m_paper.begin() + std::min(m_paper.size() - 1, size_t(paperShare * m_paper.size()));
    std::nth_element(m_paper.begin(), share, m_paper.end());
    const float lit = *share;
    // A clipped highlight, clearly brighter than the sheet's paper. A scan or
    // a clean page is white to the maximum everywhere: its paper is never
    // brighter than the sheet's.
    if (lit < glare)
        return false;
    // In it, a bubble reads as blank only when it is seen to be: its ring
    // shows and its middle (its centre and the six points around it) is as
    // bright as the spot. A middle left grey is a mark the glare washed out
    // below a mark's darkness; a ring gone may hide one altogether.
    const std::vector<QPointF>& probes = probePoints();
    for (size_t i = 0; i < 7; ++i)
        if (unevenedGray(at.centre + (at.ex * probes[i].x() + at.ey * probes[i].y()) * radius) < glare)
            return true;
    return ringContrast(x, y) < ringsSeen;
}

int MarkSampler::CountMarkPixels(double x, double y) {
    m_nearFillLimit = false;
    m_washedOut = false;
    if (m_source.isNull())
        return 0;
    constexpr double radius = bubbleDiameter / 2;
    const Place at = place(x, y);
    const Lattice& lattice =
        latticeFor(std::clamp(int(at.pixelsPerRadius + 0.5), minSamplesPerRadius, maxSamplesPerRadius));
    const int n = lattice.n, side = lattice.side, points = side * side;
    const double step = radius / lattice.k;
    const QPointF stepX = at.ex * step, stepY = at.ey * step;

    m_paper.clear();
    for (const QPointF& point : paperPoints())
        if (const int gray = grayAt(at.centre + (at.ex * point.x() + at.ey * point.y()) * radius); gray >= 0)
            m_paper.push_back(float(gray));
    float paper = 255;
    if (!m_paper.empty()) {
        const auto share = m_paper.begin() + std::min(m_paper.size() - 1, size_t(paperShare * m_paper.size()));
        std::nth_element(m_paper.begin(), share, m_paper.end());
        paper = *share;
    }
    const float range = std::max(paper, float(leastPaper));
    uchar* const paintBits = m_paintBits;
    const qsizetype paintStride = m_paintStride;
    // The pixel of a point, (-1, -1) outside the picture.
    auto pixelOf = [&](QPointF p) {
        const double fx = p.x() + 0.5, fy = p.y() + 0.5;
        return fx < 0 || fy < 0 || fx >= m_width || fy >= m_height ? QPoint(-1, -1) : QPoint(int(fx), int(fy));
    };
    auto paint = [&](QPoint pixel, bool dark) {
        if (paintBits && pixel.x() >= 0)
            reinterpret_cast<QRgb*>(paintBits + pixel.y() * paintStride)[pixel.x()] =
                dark ? qRgb(255, 0, 0) : qRgb(255, 255, 0);
    };

    // Most bubbles are empty: when no point of a few spread over the inside
    // is even half as dark as a mark, no patch there can be, and the bubble
    // reads 0 without the whole lattice.
    const float halfMark = paper - markDarkness / 2 * range;
    // In a picture of two levels any ink within reach is looked at: a
    // grainy fill may lie between the probes.
    bool darkSeen = m_twoLevel && findGrains(at);
    for (const QPointF& point : m_twoLevel ? std::vector<QPointF>() : probePoints()) {
        const QPoint pixel = pixelOf(at.centre + (at.ex * point.x() + at.ey * point.y()) * radius);
        if (pixel.x() >= 0 &&
            float(imaging::grayOf(reinterpret_cast<const QRgb*>(m_bits + pixel.y() * m_stride)[pixel.x()])) <=
                halfMark) {
            darkSeen = true;
            break;
        }
    }
    if (!darkSeen) {
        for (const QPointF& point : probePoints())
            paint(pixelOf(at.centre + (at.ex * point.x() + at.ey * point.y()) * radius), false);
        m_washedOut = inGlare(x, y, at);
        return 0;
    }

    // Gray of every lattice point (-1 outside the picture), and its pixel.
    m_darkness.resize(size_t(points));
    m_pixels.resize(size_t(points));
    for (int j = 0; j < side; ++j) {
        QPointF p = at.centre + stepY * (j - n) - stepX * n;
        for (int i = 0; i < side; ++i, p += stepX) {
            const int index = j * side + i;
            const QPoint pixel = pixelOf(p);
            m_pixels[size_t(index)] = pixel;
            m_darkness[size_t(index)] =
                pixel.x() < 0
                    ? -1.f
                    : float(imaging::grayOf(reinterpret_cast<const QRgb*>(m_bits + pixel.y() * m_stride)[pixel.x()]));
        }
    }
    for (int index = 0; index < points; ++index) {
        float& v = m_darkness[size_t(index)];
        v = !lattice.reach[size_t(index)] || v < 0 ? -1.f : std::clamp((paper - v) / range, 0.f, 1.f);
    }

    // Summed darkness and summed count of the points within reach, for the
    // patch means.
    const int sumSide = side + 1;
    m_sums.assign(size_t(sumSide) * sumSide, 0.f);
    m_counts.assign(size_t(sumSide) * sumSide, 0.f);
    for (int j = 0; j < side; ++j) {
        float row = 0, rowCount = 0;
        for (int i = 0; i < side; ++i) {
            const float v = m_darkness[size_t(j) * side + i];
            row += std::max(v, 0.f);
            rowCount += v >= 0;
            const size_t here = size_t(j + 1) * sumSide + i + 1, above = size_t(j) * sumSide + i + 1;
            m_sums[here] = m_sums[above] + row;
            m_counts[here] = m_counts[above] + rowCount;
        }
    }
    const int patch = lattice.patch;
    int marked = 0;
    for (const QPoint& point : lattice.inside) {
        const int i = point.x(), j = point.y(), index = j * side + i;
        const size_t x0 = size_t(i - patch), x1 = size_t(i + patch + 1);
        const size_t y0 = size_t(j - patch) * sumSide, y1 = size_t(j + patch + 1) * sumSide;
        auto box = [&](const std::vector<float>& t) { return t[y1 + x1] - t[y0 + x1] - t[y1 + x0] + t[y0 + x0]; };
        // A point outside the picture is paper, whatever lies beside it.
        const bool dark = m_darkness[size_t(index)] >= 0 && box(m_sums) >= markDarkness * box(m_counts);
        marked += dark;
        paint(m_pixels[size_t(index)], dark);
    }
    const int score = int(std::lround(double(fullMarkScore) * marked / double(lattice.inside.size())));
    if (!m_twoLevel) {
        m_washedOut = score < fullMarkScore / 2 && inGlare(x, y, at);
        return score;
    }
    const int fillScore = int(std::lround(double(fullMarkScore) * m_fillParts / insideParts));
    // Two grains or parts more or fewer would change whether the grains
    // count as a fill, and the patches alone do not read a mark as strong.
    const bool clearlyFill = m_grains >= fillGrains + 2 && m_fillParts >= fillParts + 2;
    const bool clearlyNone = m_grains <= fillGrains - 3 || m_fillParts <= fillParts - 3;
    m_nearFillLimit = !clearlyFill && !clearlyNone && score < fullMarkScore * fillParts / insideParts;
    if (m_grains >= fillGrains && m_fillParts >= fillParts)
        return std::max(score, fillScore);
    return score;
}

namespace {

QChar choose(const QList<int>& counts, const QString& alphabet, int minOkuma, int ciftark, int best) {
    if (best < 0 || counts[best] <= minOkuma)
        return u' ';
    for (int pos = 0; pos < counts.size() && pos < alphabet.size(); ++pos)
        if (pos != best && alphabet[pos] != u' ' && counts[pos] > minOkuma && counts[best] - counts[pos] < ciftark)
            return u'*';
    return alphabet[best];
}

} // namespace

MarkChoice chooseMark(const QList<int>& counts, const QString& alphabet, int minOkuma, int ciftark) {
    int best = -1;
    for (int pos = 0; pos < counts.size() && pos < alphabet.size(); ++pos)
        if (alphabet[pos] != u' ' && (best < 0 || counts[pos] > counts[best]))
            best = pos;
    MarkChoice choice;
    choice.mark = choose(counts, alphabet, minOkuma, ciftark, best);
    if (best < 0)
        return choice;
    // The same choice with the scores moved: all down, all up, the darkest
    // down against the rest and up against the rest.
    const int half = doubtMargin / 2;
    const std::array<std::pair<int, int>, 4> moves{
        {{-doubtMargin, -doubtMargin}, {doubtMargin, doubtMargin}, {-half, half}, {half, -half}}};
    QList<int> moved(counts.size());
    for (const auto& [bestBy, restBy] : moves) {
        for (int pos = 0; pos < counts.size(); ++pos)
            moved[pos] = counts[pos] + (pos == best ? bestBy : restBy);
        if (choose(moved, alphabet, minOkuma, ciftark, best) != choice.mark) {
            choice.doubtful = true;
            break;
        }
    }
    return choice;
}

namespace {

// Reads `lines` characters; bubbleAt(line, k) gives the design place of the
// k-th alphabet bubble of a line.
template <typename At>
MarkReading readLines(MarkSampler& sampler, const QString& alphabet, int minOkuma, int ciftark, int lines,
                      At bubbleAt) {
    MarkReading reading;
    QList<int> counts(alphabet.size());
    for (int line = 0; line < lines; ++line) {
        bool nearFillLimit = false;
        for (int k = 0; k < alphabet.size(); ++k) {
            if (alphabet[k] == u' ') {
                counts[k] = 0;
                continue;
            }
            const QPointF place = bubbleAt(line, k);
            counts[k] = sampler.CountMarkPixels(place.x(), place.y());
            nearFillLimit |= sampler.nearFillLimit();
            reading.washedOut |= sampler.washedOut();
        }
        const MarkChoice choice = chooseMark(counts, alphabet, minOkuma, ciftark);
        reading.text.append(choice.mark);
        reading.doubts.append(choice.doubtful || nearFillLimit ? u'?' : u' ');
    }
    return reading;
}

} // namespace

MarkReading ReadMarkRows(MarkSampler& sampler, const QList<double>& columns, const QList<double>& rows,
                         const QString& alphabet, int minOkuma, int ciftark) {
    return readLines(sampler, alphabet, minOkuma, ciftark, int(rows.size()),
                     [&](int row, int k) { return QPointF(columns.value(k), rows[row]); });
}

MarkReading ReadMarkColumns(MarkSampler& sampler, const QList<double>& columns, const QList<double>& rows,
                            const QString& alphabet, int minOkuma, int ciftark) {
    return readLines(sampler, alphabet, minOkuma, ciftark, int(columns.size()),
                     [&](int column, int k) { return QPointF(columns[column], rows.value(k)); });
}

int bookletMatches(const QString& key, const QString& answers) {
    const qsizetype n = std::min(key.size(), answers.size());
    int matches = 0;
    for (qsizetype p = 0; p < n; ++p)
        matches += key[p].toUpper() == answers[p].toUpper();
    return matches;
}

QString DetectBooklet(const QString& keyA, const QString& keyB, const QString& keyC, const QString& keyD,
                      const QString& answers) {
    const QString letters = QStringLiteral("ABCD");
    const int matches[4] = {bookletMatches(keyA, answers), bookletMatches(keyB, answers), bookletMatches(keyC, answers),
                            bookletMatches(keyD, answers)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (matches[i] > matches[best])
            best = i;
    return QString(letters[best]);
}

QString DetectBooklet(const QString& keyA, const QString& keyB, const QString& answers) {
    return bookletMatches(keyB, answers) > bookletMatches(keyA, answers) ? QStringLiteral("B") : QStringLiteral("A");
}

} // namespace reader
