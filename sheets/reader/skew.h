#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// Measuring how far a sheet is tilted: the Shen-Castan edge detector (ISEF
// smoothing, zero crossings, adaptive gradient, hysteresis tracing) and a
// fixed-point Hough search for the strongest line within a band of angles
// around horizontal.
namespace reader {

// A one-bit image: rows from the top, the leftmost pixel in the most
// significant bit, each row padded to a multiple of 32 bits. A set bit is
// white (background), a clear bit black (edge); padding bits stay white.
class EdgeImage {
public:
    EdgeImage(int width, int height);

    int width() const { return w; }
    int height() const { return h; }
    int bytesPerLine() const { return stride; }
    const uint8_t* line(int y) const { return bits.data() + size_t(y) * stride; }

    bool isBlack(int x, int y) const;
    void setBlack(int x, int y);
    int blackCount() const;

private:
    int w;
    int h;
    int stride;
    std::vector<uint8_t> bits;
};

// The edges of a colour image: ISEF smoothing with b = smooth, a gradient
// from windows of windowSize x windowSize pixels, thresholds from the
// gradient histogram with ratio, and hysteresis tracing. A null image gives
// an empty edge image.
EdgeImage ShenCastanWorker(const QImage& image, double ratio = 0.99, double smooth = 0.9, int windowSize = 7);

// The angle in degrees, from horizontal, of the strongest line among the
// directions within angleRange / 2 degrees of horizontal, searched in steps
// of precision degrees (cut to one decimal). Positive: the line descends to
// the right. A precision outside 0.1..1 or an angle range outside 0..180
// gives 0. When no vote is cast (an edge image without edges, or an angle
// range too small to hold a voting row) the result is 0 as well: there is
// no line, and the sheet is taken as level rather than turned a quarter.
double SkewHoughTransform(const EdgeImage& edges, int angleRange, double precision);

// The skew angle of a colour image: its edges, then the line search. A null
// image gives 0.
double SkewDetection(const QImage& image, int angleRange = 30, double precision = 0.1);

} // namespace reader
