#include "platform/imaging/imageops.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace imaging {

namespace {

using Lut = std::array<uchar, 256>;

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

bool makeRgb32(QImage &image)
{
    if (image.isNull())
        return false;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return !image.isNull();
}

void applyLut(QImage &image, const Lut &lut)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(lut[qRed(p)], lut[qGreen(p)], lut[qBlue(p)]);
        }
    }
}

int grayOf(QRgb p)
{
    return (21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100;
}

struct LineStats {
    double mean;
    double deviation;
};

LineStats rowStats(const QImage &image, int y, int x0, int x1)
{
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    double sum = 0, squares = 0;
    for (int x = x0; x < x1; ++x) {
        const int g = grayOf(line[x]);
        sum += g;
        squares += double(g) * g;
    }
    const double n = x1 - x0;
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

LineStats columnStats(const QImage &image, int x, int y0, int y1)
{
    double sum = 0, squares = 0;
    for (int y = y0; y < y1; ++y) {
        const int g = grayOf(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
        sum += g;
        squares += double(g) * g;
    }
    const double n = y1 - y0;
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

// Walks from `from` towards `to` (exclusive) while the lines stay uniform and
// close to the first one; returns the first line that is not border.
template<typename Stats>
int borderEnd(int from, int to, double rate, Stats stats)
{
    const int step = from < to ? 1 : -1;
    const double reference = stats(from).mean;
    int i = from;
    while (i != to) {
        const LineStats s = stats(i);
        if (s.deviation > rate || std::abs(s.mean - reference) > rate)
            break;
        i += step;
    }
    return i;
}

QRgb borderMean(const QImage &image)
{
    const int w = image.width(), h = image.height();
    qint64 r = 0, g = 0, b = 0, n = 0;
    auto add = [&](QRgb p) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
        ++n;
    };
    for (int x = 0; x < w; ++x) {
        add(image.pixel(x, 0));
        add(image.pixel(x, h - 1));
    }
    for (int y = 0; y < h; ++y) {
        add(image.pixel(0, y));
        add(image.pixel(w - 1, y));
    }
    return qRgb(int(r / n), int(g / n), int(b / n));
}

} // namespace

QRect AutoCrop2(QImage &image, double BorderRate, bool DoCrop)
{
    if (!makeRgb32(image))
        return {};
    const int w = image.width(), h = image.height();
    const QRect whole(0, 0, w, h);
    auto rows = [&](int y) { return rowStats(image, y, 0, w); };
    const int top = borderEnd(0, h, BorderRate, rows);
    if (top == h)
        return whole; // one colour all over: nothing to tell border from sheet
    const int bottom = borderEnd(h - 1, top - 1, BorderRate, rows);
    auto columns = [&](int x) { return columnStats(image, x, top, bottom + 1); };
    const int left = borderEnd(0, w, BorderRate, columns);
    const int right = borderEnd(w - 1, left - 1, BorderRate, columns);
    const QRect kept(QPoint(left, top), QPoint(right, bottom));
    if (DoCrop && kept.isValid() && kept != whole)
        image = image.copy(kept);
    return kept;
}

void Intensity(QImage &image, int LoLimit, int HiLimit, int Change, bool UseAverageRGB,
               bool DoRed, bool DoGreen, bool DoBlue)
{
    if (!makeRgb32(image))
        return;
    // The change for an intensity: up inside the range, down below it.
    std::array<int, 256> delta;
    for (int v = 0; v < 256; ++v)
        delta[v] = v < LoLimit ? -Change : (v <= HiLimit ? Change : 0);
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(clampByte(v + delta[v]));
    if (!UseAverageRGB) {
        Lut same;
        for (int v = 0; v < 256; ++v)
            same[v] = uchar(v);
        const Lut &red = DoRed ? lut : same, &green = DoGreen ? lut : same,
                  &blue = DoBlue ? lut : same;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgb(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)]);
            }
        }
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            int r = qRed(p), g = qGreen(p), b = qBlue(p);
            const int d = delta[(r + g + b) / 3];
            if (DoRed)
                r = clampByte(r + d);
            if (DoGreen)
                g = clampByte(g + d);
            if (DoBlue)
                b = clampByte(b + d);
            line[x] = qRgb(r, g, b);
        }
    }
}

void AdjustBrightnessContrastSaturation(QImage &image, int Brightness, int Contrast,
                                        int Saturation)
{
    if (!makeRgb32(image))
        return;
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(clampByte(int(std::lround(128 + (v - 128) * (100.0 + Contrast) / 100.0
                                                 + Brightness * 128.0 / 100.0))));
    const int satScale = 100 + Saturation;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            const int gray = (r + g + b) / 3;
            auto saturate = [&](int c) { return clampByte(gray + (c - gray) * satScale / 100); };
            line[x] = qRgb(lut[saturate(r)], lut[saturate(g)], lut[saturate(b)]);
        }
    }
}

void Rotate(QImage &image, double Angle, AntiAliasMode, int BackgroundColor)
{
    if (!makeRgb32(image) || Angle == 0.0)
        return;
    const int w = image.width(), h = image.height();
    const QRgb background = BackgroundColor == -1 ? borderMean(image)
                                                  : QRgb(0xff000000u | uint(BackgroundColor));
    const double radians = Angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    // Source position of an output pixel, in 16.16 fixed point, stepped
    // along each output row.
    constexpr double one = 65536.0;
    const qint64 stepX = std::llround(c * one), stepY = std::llround(s * one);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const double dy = y - cy;
        qint64 sx = std::llround((cx - cx * c - dy * s + 0.5) * one);
        qint64 sy = std::llround((cy - cx * s + dy * c + 0.5) * one);
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x, sx += stepX, sy += stepY) {
            const qint64 ix = sx >> 16, iy = sy >> 16;
            dst[x] = (ix >= 0 && ix < w && iy >= 0 && iy < h)
                ? reinterpret_cast<const QRgb *>(image.constScanLine(int(iy)))[ix]
                : background;
        }
    }
    image = out;
}

void Negative(QImage &image)
{
    if (!makeRgb32(image))
        return;
    image.invertPixels();
}

void Crop(QImage &image, int x1, int y1, int x2, int y2)
{
    if (image.isNull())
        return;
    if (x2 <= x1 || y2 <= y1) {
        image = QImage();
        return;
    }
    makeRgb32(image);
    const QRect wanted(x1, y1, x2 - x1, y2 - y1);
    if (wanted == image.rect())
        return;
    QImage out(wanted.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    const QRect inside = wanted.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y - y1));
        std::copy(src + inside.left(), src + inside.right() + 1, dst + (inside.left() - x1));
    }
    image = out;
}

bool AdjustGainOffset(QImage &image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    makeRgb32(image);
    const int w = image.width(), h = image.height();
    constexpr int region = 32;
    const int cols = (w + region - 1) / region, rows = (h + region - 1) / region;
    std::vector<float> level(size_t(cols) * rows);
    std::array<int, 256> histogram;
    for (int ry = 0; ry < rows; ++ry) {
        for (int rx = 0; rx < cols; ++rx) {
            histogram.fill(0);
            const int x0 = rx * region, x1 = std::min(w, x0 + region);
            const int y0 = ry * region, y1 = std::min(h, y0 + region);
            for (int y = y0; y < y1; ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    ++histogram[grayOf(line[x])];
            }
            const int wanted = std::max(1, (x1 - x0) * (y1 - y0) / 16);
            int v = 255, count = histogram[255];
            while (count < wanted && v > 0)
                count += histogram[--v];
            level[size_t(ry) * cols + rx] = float(std::max(v, 32));
        }
    }
    // Bilinear interpolation between region centres, clamped at the edges.
    auto axis = [](int p, int n, int &i0, int &i1, float &t) {
        const float f = std::clamp((p + 0.5f) / region - 0.5f, 0.0f, float(n - 1));
        i0 = int(f);
        i1 = std::min(i0 + 1, n - 1);
        t = f - i0;
    };
    std::vector<int> ix0(w), ix1(w);
    std::vector<float> tx(w);
    for (int x = 0; x < w; ++x)
        axis(x, cols, ix0[x], ix1[x], tx[x]);
    std::vector<float> rowLevel(cols);
    for (int y = 0; y < h; ++y) {
        int iy0, iy1;
        float ty;
        axis(y, rows, iy0, iy1, ty);
        for (int c = 0; c < cols; ++c)
            rowLevel[c] = level[size_t(iy0) * cols + c] * (1 - ty) + level[size_t(iy1) * cols + c] * ty;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float paper = rowLevel[ix0[x]] * (1 - tx[x]) + rowLevel[ix1[x]] * tx[x];
            const int gain = int(255.0f * 256.0f / paper);
            const QRgb p = line[x];
            line[x] = qRgb(std::min(255, (qRed(p) * gain) >> 8), std::min(255, (qGreen(p) * gain) >> 8),
                           std::min(255, (qBlue(p) * gain) >> 8));
        }
    }
    return true;
}

void WhiteBalance_AutoWhite(QImage &image)
{
    if (!makeRgb32(image))
        return;
    std::array<std::array<int, 256>, 3> histogram{};
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ++histogram[0][qRed(line[x])];
            ++histogram[1][qGreen(line[x])];
            ++histogram[2][qBlue(line[x])];
        }
    }
    const qint64 wanted = std::max<qint64>(1, qint64(image.width()) * image.height() / 200);
    std::array<Lut, 3> luts;
    for (int ch = 0; ch < 3; ++ch) {
        int v = 255;
        qint64 count = histogram[ch][255];
        while (count < wanted && v > 1)
            count += histogram[ch][--v];
        for (int i = 0; i < 256; ++i)
            luts[ch][i] = uchar(std::min(255, i * 255 / v));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(luts[0][qRed(p)], luts[1][qGreen(p)], luts[2][qBlue(p)]);
        }
    }
}

void Contrast(QImage &image, double Amount)
{
    if (!makeRgb32(image))
        return;
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(clampByte(int(std::lround(128 + (v - 128) * (100.0 + Amount) / 100.0))));
    applyLut(image, lut);
}

} // namespace imaging
