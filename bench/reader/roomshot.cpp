/*
 * Renders a synthetic photograph of a paper picture. A textured desk is painted first. The paper
 * is then mapped onto it through a pinhole camera that curls, turns, tilts and leans it, and a
 * thumb, uneven light with a glare spot, lens blur, motion blur, noise and an optional JPEG round
 * trip follow in that order. The Camera class holds all of the geometry, so roomShot and roomPoint
 * share one mapping and a paper point lands where roomPoint says. One QRandomGenerator, seeded
 * from the options, feeds both the desk pattern and the noise: the same options give the same
 * picture, and the desk's draws shift where the noise's draws begin.
 */
#include "bench/reader/roomshot.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sheetimage {

namespace {

// Converts the degrees in RoomOptions to radians.
constexpr double degree = M_PI / 180;

// The camera's view of the paper: a point of the paper picture (pixels of
// the paper as it is sampled) in space, and in the view.
class Camera {
public:
    // Keeps a reference to the options, not a copy, so a Camera must not outlive the RoomOptions
    // it was built from; roomShot and roomPoint both use it only within the options' lifetime.
    Camera(QSizeF paper, const RoomOptions& o) : w(paper.width()), h(paper.height()), o(o) {
        // Focal length in view pixels: with focal 0.9 and a 1280-wide view, f = 1152.
        f = o.focal * o.size.width();
        // Chosen so that the paper's height h, seen square on at this distance, spans sheetShare
        // of the view's height, since f × h / distance = sheetShare × view height. With f = 1152,
        // h = 1000, sheetShare 0.8 and a 720-high view, distance = 1152 × 1000 / 576 = 2000.
        distance = f * h / (o.sheetShare * o.size.height());
        // The principal point is the view's middle.
        cx = o.size.width() / 2.0;
        cy = o.size.height() / 2.0;
        // Cosine and sine of each angle are worked out once here, because view() runs for every
        // mesh corner.
        const double ct = std::cos(o.turn * degree), st = std::sin(o.turn * degree);
        const double cl = std::cos(o.tilt * degree), sl = std::sin(o.tilt * degree);
        const double cn = std::cos(o.lean * degree), sn = std::sin(o.lean * degree);
        turn = {ct, st};
        tilt = {cl, sl};
        lean = {cn, sn};
        // The paper's centre moved sideways in space so that it shows at
        // the view's centre plus the shift.
        offsetX = o.shift.x() * o.size.width() * distance / f;
        // Both offsets are exact for the paper's centre, because it stays at depth distance: curl
        // is zero there and the three rotations leave the origin where it is.
        offsetY = o.shift.y() * o.size.height() * distance / f;
    }

    // Takes a point in paper pixels measured from the paper's top-left corner, then centres it on
    // the paper's middle so that the rotations turn about the middle.
    QPointF view(QPointF point) const {
        double x = point.x() - w / 2, y = point.y() - h / 2;
        // bend runs from -1 at one edge to 1 at the other, so the lift curl × h × bend² is zero
        // along the middle line and full at both edges. A negative z is nearer the camera, because
        // depth is distance + z.
        const double bend = o.curlAcross ? 2 * x / w : 2 * y / h;
        double z = -o.curl * h * bend * bend;
        // Turned in the paper's plane, then tilted back at the top, then
        // leaned back at the right.
        const double tx = x * turn[0] - y * turn[1], ty = x * turn[1] + y * turn[0];
        x = tx;
        y = ty;
        // Rotation about the horizontal axis: with a positive tilt, a point above the middle (y <
        // 0) gets a positive z and moves away.
        const double y2 = y * tilt[0] + z * tilt[1], z2 = -y * tilt[1] + z * tilt[0];
        y = y2;
        z = z2;
        // Rotation about the vertical axis: with a positive lean, a point right of the middle (x >
        // 0) moves away.
        const double x3 = x * lean[0] - z * lean[1], z3 = x * lean[1] + z * lean[0];
        // The offsets are added after the rotations, so they move the paper without turning it.
        x = x3 + offsetX;
        z = z3;
        y += offsetY;
        // Pinhole projection: offsets from the principal point shrink as depth grows, which
        // shortens the far edges.
        const double depth = distance + z;
        return {cx + f * x / depth, cy + f * y / depth};
    }

    // The view's pixels per paper pixel near the paper's centre.
    double scale() const { return f / distance; }

private:
    // The paper picture's size in its own pixels.
    double w, h;
    const RoomOptions& o;
    // Worked out once in the constructor from the options.
    double f, distance, cx, cy, offsetX, offsetY;
    // Cosine and sine of the turn, tilt and lean angles.
    std::array<double, 2> turn, tilt, lean;
};

// Rounds to the nearest integer, then clamps to a channel's 0..255, so scaled or blended values
// cannot wrap around.
int clampByte(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// Multiplies each channel by k and clamps the result; the returned pixel is opaque whatever the
// input's alpha.
QRgb scaled(QRgb p, double k) {
    return qRgb(clampByte(qRed(p) * k), clampByte(qGreen(p) * k), clampByte(qBlue(p) * k));
}

// Fills the whole view with the desk. Each pattern's sizes come from the shared generator, so the
// seed fixes the pattern, and the number of draws made here moves where the later noise starts.
void drawDesk(QImage& view, const RoomOptions& o, QRandomGenerator& random) {
    const int w = view.width(), h = view.height();
    const QColor c = o.deskColour;
    view.fill(c);
    QPainter p(&view);
    switch (o.desk) {
    case Desk::Plain:
        break;
    case Desk::Wood: {
        // k sets the grain's stripe spacing (6 to 12 pixels) and wave sets how far the stripes
        // sway (20 to 60 pixels).
        const double k = 6.0 + random.bounded(6.0), wave = 20 + random.bounded(40.0);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const double grain = std::sin((y + wave * std::sin(x / 90.0 + y / 150.0)) / k);
                // The factor 0.8 + 0.25 × grain swings between 55 % and 105 % of the desk colour.
                line[x] = scaled(c.rgb(), 0.8 + 0.25 * grain);
            }
        }
        break;
    }
    case Desk::Checks: {
        // Squares are 30 to 89 pixels wide; a square is light where x + y is odd and desk-coloured
        // where it is even.
        const int side = 30 + int(random.bounded(60));
        const QColor light(230, 230, 235), other = c;
        p.setPen(Qt::NoPen);
        for (int y = 0; y * side < h; ++y)
            for (int x = 0; x * side < w; ++x) {
                p.setBrush((x + y) % 2 ? light : other);
                p.drawRect(x * side, y * side, side, side);
            }
        // Dark grid lines, 2 or 3 pixels wide, are drawn over every square boundary.
        p.setPen(QPen(QColor(40, 40, 50), 2 + random.bounded(2)));
        for (int x = 0; x < w; x += side)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += side)
            p.drawLine(0, y, w, y);
        break;
    }
    case Desk::Bricks: {
        // Bricks ignore deskColour: light grey mortar with rows of randomly long, randomly grey
        // blocks.
        view.fill(QColor(225, 225, 225));
        const int row = 12 + int(random.bounded(10));
        p.setPen(Qt::NoPen);
        for (int y = 0; y < h; y += row) {
            // Each row starts up to 59 pixels left of the view, so the rows' joints do not line
            // up.
            int x = -int(random.bounded(60));
            while (x < w) {
                const int length = 20 + int(random.bounded(60));
                const int shade = 20 + int(random.bounded(120));
                p.setBrush(QColor(shade, shade, shade));
                // Each block starts 2 pixels below its row's top and is row - 6 high, which leaves
                // 4 pixels of mortar below it.
                p.drawRect(x, y + 2, length, row - 6);
                x += length + 6 + int(random.bounded(10));
            }
        }
        p.setPen(QPen(QColor(20, 20, 20), 2));
        // Three dark vertical lines are drawn at random places down the whole height.
        for (int i = 0; i < 3; ++i) {
            const int x = int(random.bounded(w));
            p.drawLine(x, 0, x, h);
        }
        break;
    }
    case Desk::Tiles: {
        // Tiles are 50 to 129 pixels square, each a random grey from 90 to 209, with 3-pixel grout
        // lines.
        const int side = 50 + int(random.bounded(80));
        p.setPen(Qt::NoPen);
        for (int y = 0; y * side < h; ++y)
            for (int x = 0; x * side < w; ++x) {
                const int v = 90 + int(random.bounded(120));
                p.setBrush(QColor(v, v, v));
                p.drawRect(x * side, y * side, side, side);
            }
        p.setPen(QPen(QColor(50, 50, 50), 3));
        for (int x = 0; x < w; x += side)
            p.drawLine(x, 0, x, h);
        for (int y = 0; y < h; y += side)
            p.drawLine(0, y, w, y);
        break;
    }
    }
}

// Bilinear sample of an RGB32 picture.
QRgb sample(const QImage& image, double x, double y) {
    // The 0.5 shift puts sample points at pixel centres: x = 10.5 reads pixel 10 exactly, and x =
    // 11 blends pixels 10 and 11 evenly. The clamp keeps x0 at most width - 2, so x0 + 1 is still
    // inside the picture.
    x = std::clamp(x - 0.5, 0.0, image.width() - 1.001);
    y = std::clamp(y - 0.5, 0.0, image.height() - 1.001);
    const int x0 = int(x), y0 = int(y);
    const double fx = x - x0, fy = y - y0;
    const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y0));
    // The min guards keep a picture one pixel wide or high from reading past its last column or
    // row.
    const auto* b = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(y0 + 1, image.height() - 1)));
    const int x1 = std::min(x0 + 1, image.width() - 1);
    // Blends one channel of the four neighbours with the bilinear weights fx and fy.
    auto mix = [&](int (*ch)(QRgb)) {
        return (ch(a[x0]) * (1 - fx) + ch(a[x1]) * fx) * (1 - fy) + (ch(b[x0]) * (1 - fx) + ch(b[x1]) * fx) * fy;
    };
    return qRgb(clampByte(mix(qRed)), clampByte(mix(qGreen)), clampByte(mix(qBlue)));
}

// The paper mapped onto the view through a mesh of small triangles.
void drawPaper(QImage& view, const QImage& paper, const Camera& camera, double paperScale) {
    // Each of the 64 × 64 cells is split into two triangles, and each triangle is mapped affinely.
    // The camera's curved, perspective mapping is therefore followed piecewise, and more cells
    // would follow strong curl more closely.
    constexpr int cells = 64;
    const double w = paper.width(), h = paper.height();
    // View positions of the 65 × 65 grid corners. They are worked out once and shared by
    // neighbouring triangles, so those triangles' edges meet.
    std::vector<QPointF> seen(size_t((cells + 1) * (cells + 1)));
    // Corner (i, j) in the pixels of the sampled source picture, which may have been shrunk.
    auto paperAt = [&](int i, int j) { return QPointF(w * i / cells, h * j / cells); };
    // camera.view expects full-size paper pixels, so each corner is divided by paperScale first:
    // with paperScale 0.864, a source corner at 864 is 1000 on the paper.
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            seen[size_t(j * (cells + 1) + i)] = camera.view(paperAt(i, j) / paperScale);
    // Fills the view pixels inside triangle abc with paper colours; pa, pb and pc are the matching
    // corners in the source picture.
    auto triangle = [&](QPointF a, QPointF b, QPointF c, QPointF pa, QPointF pb, QPointF pc) {
        const double det = (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
        // A triangle squeezed to a line or a point covers no pixel centre and would divide by zero
        // below.
        if (std::abs(det) < 1e-9)
            return;
        // The triangle's bounding box is clipped to the view, so parts of the paper outside the
        // view are not drawn.
        const int x0 = std::max(0, int(std::floor(std::min({a.x(), b.x(), c.x()}))));
        const int x1 = std::min(view.width() - 1, int(std::ceil(std::max({a.x(), b.x(), c.x()}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y(), b.y(), c.y()}))));
        const int y1 = std::min(view.height() - 1, int(std::ceil(std::max({a.y(), b.y(), c.y()}))));
        for (int y = y0; y <= y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Barycentric weights of the pixel centre: l1 for b, l2 for c and l0 for a. A
                // pixel is inside when no weight is negative; the small tolerance lets both
                // triangles fill a pixel that lies exactly on their shared edge, rather than
                // neither.
                const double l1 = ((px - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (py - a.y())) / det;
                const double l2 = ((b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y())) / det;
                const double l0 = 1 - l1 - l2;
                if (l0 < -1e-9 || l1 < -1e-9 || l2 < -1e-9)
                    continue;
                // The same weights applied to the source corners give the paper point to sample.
                const QPointF at = pa * l0 + pb * l1 + pc * l2;
                line[x] = sample(paper, at.x(), at.y());
            }
        }
    };
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const QPointF a = seen[size_t(j * (cells + 1) + i)], b = seen[size_t(j * (cells + 1) + i + 1)];
            const QPointF c = seen[size_t((j + 1) * (cells + 1) + i)], d = seen[size_t((j + 1) * (cells + 1) + i + 1)];
            // The upper-left and lower-right halves of cell (i, j), split along the diagonal from
            // b to c.
            triangle(a, b, c, paperAt(i, j), paperAt(i + 1, j), paperAt(i, j + 1));
            triangle(b, d, c, paperAt(i + 1, j), paperAt(i + 1, j + 1), paperAt(i, j + 1));
        }
}

// Drawn after the paper and before light, so the thumb is shaded, blurred and noisy like the rest
// of the scene. Its place is given in full-size paper pixels and mapped like any paper point.
void drawThumb(QImage& view, const Camera& camera, QSizeF paper, const RoomOptions& o) {
    const QPointF at = camera.view(QPointF(o.thumbAt.x() * paper.width(), o.thumbAt.y() * paper.height()));
    // It points from the nearest paper edge towards the paper's middle.
    const QPointF middle = camera.view(QPointF(paper.width() / 2, paper.height() / 2));
    // Length in view pixels: thumbLength of the paper's height, times the camera's scale near the
    // middle.
    const double length = o.thumbLength * paper.height() * camera.scale();
    const QPointF towards = middle - at;
    const double angle = std::atan2(towards.y(), towards.x()) * 180 / M_PI;
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    // After the translate and rotate, +x runs from the thumb's point towards the paper's middle,
    // and the shapes below are laid out along that axis.
    p.translate(at);
    p.rotate(angle);
    QRadialGradient skin(QPointF(length * 0.1, -length * 0.08), length * 0.6);
    skin.setColorAt(0, QColor(236, 190, 160));
    skin.setColorAt(1, QColor(190, 130, 100));
    p.setPen(QPen(QColor(150, 100, 80), 1));
    p.setBrush(skin);
    // From behind the edge to over the paper, the nail towards the middle.
    p.drawEllipse(QRectF(-length * 0.55, -length * 0.22, length, length * 0.44));
    p.setBrush(QColor(235, 200, 190));
    // The nail spans 0.18 to 0.42 lengths along the axis, inside the front part of the thumb.
    p.drawEllipse(QRectF(length * 0.18, -length * 0.14, length * 0.24, length * 0.28));
}

// Works on every pixel of the view, desk and thumb included: first the left-to-right gradient,
// then the shadow band, then the glare.
void light(QImage& view, const Camera& camera, QSizeF paper, const RoomOptions& o) {
    const int w = view.width(), h = view.height();
    const QPointF glare = camera.view(QPointF(o.glareAt.x() * paper.width(), o.glareAt.y() * paper.height()));
    // The spot's Gaussian sigma is half the glare radius in view pixels, and at least 1, so the
    // exponent's divisor is never zero.
    const double sigma = std::max(1.0, o.glareRadius * paper.height() * camera.scale() / 2);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // max(1, w - 1) keeps a one-pixel-wide view from dividing by zero; otherwise x = 0
            // gets lightFrom and x = w - 1 gets lightTo.
            double k = o.lightFrom + (o.lightTo - o.lightFrom) * x / std::max(1, w - 1);
            if (o.shadow != 0) {
                // (x + 0.5 y) / (w + 0.5 h) runs from 0 at the top-left to 1 at the bottom-right,
                // so the band slants; it is centred at 0.55 with half width 0.125. The factor is 1
                // while across ≤ 0.4 and falls to 0 at across = 1: across 0.7 gives 0.5, darkening
                // by shadow / 2.
                const double across = std::abs((x + 0.5 * y) / (w + 0.5 * h) - 0.55) / 0.125;
                k *= 1 - o.shadow * std::clamp((1 - across) / 0.6, 0.0, 1.0);
            }
            QRgb p = scaled(line[x], k);
            // Glare is blended after the shading, so the shadow band does not dim the spot.
            if (o.glare > 0) {
                const double dx = x - glare.x(), dy = y - glare.y();
                // A flat-topped spot: washed out to white in its middle.
                const double g = std::min(1.0, o.glare * 1.6 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
                // Moves each channel towards white by g. At the centre with glare 1, g = min(1,
                // 1.6) = 1 and the pixel turns white; glare 0.5 gives g = 0.8 there.
                p = qRgb(clampByte(qRed(p) + (255 - qRed(p)) * g), clampByte(qGreen(p) + (255 - qGreen(p)) * g),
                         clampByte(qBlue(p) + (255 - qBlue(p)) * g));
            }
            line[x] = p;
        }
    }
}

// One pass of a box blur of the given radius along rows and one along
// columns, on the three channels packed in each pixel.
void boxPass(QImage& image, int radius) {
    // A radius of zero or less leaves the picture as it is.
    if (radius <= 0)
        return;
    const int w = image.width(), h = image.height(), n = 2 * radius + 1;
    // Blurs one row or column in place. The original values are copied first, because the moving
    // window still reads pixels that have already been overwritten. Reads past either end repeat
    // the end pixel.
    auto blurLine = [&](QRgb* first, qsizetype step, int length, std::vector<QRgb>& copy) {
        copy.resize(size_t(length));
        for (int i = 0; i < length; ++i)
            copy[size_t(i)] = first[i * step];
        auto at = [&](int i) { return copy[size_t(std::clamp(i, 0, length - 1))]; };
        int r = 0, g = 0, b = 0;
        // Starts the running sum with the window centred on index 0. Each step writes the average,
        // adds the pixel entering on the right and drops the one leaving on the left. With radius
        // 1, n = 3 and each pixel becomes the mean of itself and its two neighbours.
        for (int i = -radius; i <= radius; ++i) {
            r += qRed(at(i));
            g += qGreen(at(i));
            b += qBlue(at(i));
        }
        for (int i = 0; i < length; ++i) {
            first[i * step] = qRgb(r / n, g / n, b / n);
            const QRgb add = at(i + radius + 1), drop = at(i - radius);
            r += qRed(add) - qRed(drop);
            g += qGreen(add) - qGreen(drop);
            b += qBlue(add) - qBlue(drop);
        }
    };
    std::vector<QRgb> copy;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    // The row length in pixels, which can exceed the width when rows are padded; the column pass
    // steps by it.
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (int y = 0; y < h; ++y)
        blurLine(bits + y * stride, 1, w, copy);
    for (int x = 0; x < w; ++x)
        blurLine(bits + x, stride, h, copy);
}

// A Gaussian blur of about sigma, as three box blurs.
void lensBlur(QImage& image, double sigma) {
    if (sigma < 0.3)
        return;
    // Three box passes of width n = 2 radius + 1 have variance (n² - 1) / 4, so n = √(4 sigma² +
    // 1), and radius is (n - 1) / 2 rounded, at least 1. Sigma 0.6 gives 0.28, raised to radius 1;
    // sigma 2 gives 1.56, rounded to 2.
    const int radius = std::max(1, int(std::lround(std::sqrt(4 * sigma * sigma + 1) / 2 - 0.5)));
    for (int pass = 0; pass < 3; ++pass)
        boxPass(image, radius);
}

void motionBlur(QImage& image, double length, double angle) {
    // n is the number of samples along the direction; with fewer than 2 there is no smear.
    const int n = int(std::lround(length));
    if (n < 2)
        return;
    // Reads come from this unchanged copy, so every output pixel averages original values, not
    // ones already smeared.
    const QImage source = image;
    const int w = image.width(), h = image.height();
    const double dx = std::cos(angle * degree), dy = std::sin(angle * degree);
    std::vector<QPoint> steps;
    // Offsets are spread evenly about the pixel: 5 samples at angle 0 give -2 to 2 along x, while
    // 4 samples round to -2, -1, 1 and 2.
    for (int k = 0; k < n; ++k) {
        const double t = k - (n - 1) / 2.0;
        steps.emplace_back(int(std::lround(t * dx)), int(std::lround(t * dy)));
    }
    // Reads beyond the picture repeat its border pixels.
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y, 0, h - 1)))[std::clamp(x, 0, w - 1)];
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0;
            for (const QPoint& s : steps) {
                const QRgb p = pixel(x + s.x(), y + s.y());
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
            line[x] = qRgb(r / n, g / n, b / n);
        }
    }
}

void addNoise(QImage& image, int sigma, QRandomGenerator& random) {
    if (sigma <= 0)
        return;
    // Gaussian values drawn once, picked at random for each channel.
    std::vector<int> gauss(4096);
    // Box–Muller: √(-2 ln u) cos(2πv) is standard normal, then scaled by sigma and rounded. u is
    // kept at least 1e-12 so that the logarithm stays finite.
    for (int& g : gauss) {
        const double u = std::max(1e-12, random.generateDouble()), v = random.generateDouble();
        g = int(std::lround(std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v) * sigma));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One 32-bit draw per pixel supplies all three 12-bit table indices, from bits 0–11,
            // 12–23 and 20–31, rather than one draw per channel.
            const quint32 pick = random.generate();
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + gauss[pick & 4095], 0, 255),
                           std::clamp(qGreen(p) + gauss[(pick >> 12) & 4095], 0, 255),
                           std::clamp(qBlue(p) + gauss[(pick >> 20) & 4095], 0, 255));
        }
    }
}

} // namespace

// Builds the same Camera as roomShot, so, given the paper's full size and the same options, the
// point lands where roomShot drew it.
QPointF roomPoint(QSize paper, const RoomOptions& options, QPointF point) {
    return Camera(QSizeF(paper), options).view(point);
}

// The steps run in a fixed order: desk, paper, thumb, light, lens blur, motion blur, noise,
// compression. Light follows the paper and thumb so they are shaded together, and noise follows
// the blurs so the blurs do not soften it.
QImage roomShot(const QImage& paper, const RoomOptions& o) {
    QRandomGenerator random(o.seed);
    QImage view(o.size, QImage::Format_RGB32);
    drawDesk(view, o, random);
    const Camera camera(QSizeF(paper.size()), o);
    // The paper is brought near the size it is seen at first, so that its
    // thin lines are averaged, not skipped.
    const double paperScale = std::min(1.0, camera.scale() * 1.5);
    // The sampler reads pixels as 32-bit RGB values, so the source is converted in both branches.
    const QImage source = paperScale < 1
                              ? paper.scaled(paper.size() * paperScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32)
                              : paper.convertToFormat(QImage::Format_RGB32);
    drawPaper(view, source, camera, paperScale);
    if (o.thumbLength > 0)
        drawThumb(view, camera, QSizeF(paper.size()), o);
    light(view, camera, QSizeF(paper.size()), o);
    lensBlur(view, o.blur);
    motionBlur(view, o.motion, o.motionAngle);
    addNoise(view, o.noise, random);
    // The view is encoded to JPEG in memory and decoded back, so it keeps the compression
    // artefacts; a quality of 0 skips this.
    if (o.jpegQuality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        view.save(&buffer, "JPG", o.jpegQuality);
        view = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB32);
    }
    return view;
}

} // namespace sheetimage
