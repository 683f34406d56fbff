#include "platform/imaging/imageops.h"

#include <QtGlobal>

// SSE2 is part of x86-64; elsewhere the loops stay scalar.
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace imaging {

namespace {

using Lut = std::array<uchar, 256>;

int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

bool makeRgb32(QImage& image) {
    if (image.isNull())
        return false;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return !image.isNull();
}

// Calls f on every pixel line of an RGB32 image: (pixels, width).
template <typename F> void forEachLine(QImage& image, F f) {
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < h; ++y)
        f(reinterpret_cast<QRgb*>(bits + y * stride), w);
}

template <typename F> void forEachLine(const QImage& image, F f) {
    const int w = image.width(), h = image.height();
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < h; ++y)
        f(reinterpret_cast<const QRgb*>(bits + y * stride), w);
}

QRgb pack(int r, int g, int b) { return 0xff000000u | (uint(r) << 16) | (uint(g) << 8) | uint(b); }

void applyLuts(QImage& image, const Lut& red, const Lut& green, const Lut& blue) {
    forEachLine(image, [&](QRgb* line, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            line[x] = pack(red[(p >> 16) & 0xff], green[(p >> 8) & 0xff], blue[p & 0xff]);
        }
    });
}

} // namespace

void GrayLine(const QRgb* line, int n, uchar* gray) {
    int x = 0;
#ifdef __SSE2__
    // Sixteen pixels at a time. Each pixel's weighted sum (at most 25500)
    // comes from one multiply-add of its channels as 16-bit lanes; the
    // division by 100 is the high half of s * 41944, shifted by 6, which
    // equals s div 100 for every s up to 43690.
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(8, 71, 21, 0, 8, 71, 21, 0);
    const __m128i reciprocal = _mm_set1_epi16(short(41944));
    auto sums = [&](const QRgb* p) { // the weighted sums of four pixels, as 32-bit lanes
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128 lo = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(four, zero), weights));
        const __m128 hi = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(four, zero), weights));
        return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                             _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))));
    };
    auto eight = [&](const QRgb* p) {
        const __m128i s = _mm_packs_epi32(sums(p), sums(p + 4));
        return _mm_srli_epi16(_mm_mulhi_epu16(s, reciprocal), 6);
    };
    for (; x + 16 <= n; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(gray + x), _mm_packus_epi16(eight(line + x), eight(line + x + 8)));
#endif
    for (; x < n; ++x)
        gray[x] = uchar(grayOf(line[x]));
}

namespace {

struct LineStats {
    double mean;
    double deviation;
};

LineStats rowStats(const QImage& image, int y, int x0, int x1) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constBits() + y * image.bytesPerLine());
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

// Statistics of the columns x of rows y0..y1-1, worked out for 32 columns at
// a time in one sweep along the rows, as the walk from a side asks for them.
class ColumnStats {
public:
    ColumnStats(const QImage& image, int y0, int y1)
        : image(image), y0(y0), y1(y1), sums(size_t(image.width())), squares(size_t(image.width())),
          done(size_t((image.width() + block - 1) / block)) {}

    LineStats operator()(int x) {
        const int b = x / block;
        if (!done[size_t(b)])
            fill(b);
        const double n = y1 - y0;
        const double mean = double(sums[size_t(x)]) / n;
        return {mean, std::sqrt(std::max(0.0, double(squares[size_t(x)]) / n - mean * mean))};
    }

private:
    static constexpr int block = 32;

    void fill(int b) {
        const int x0 = b * block, x1 = std::min(image.width(), x0 + block);
        const uchar* bits = image.constBits();
        const qsizetype stride = image.bytesPerLine();
        for (int y = y0; y < y1; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(bits + y * stride);
            for (int x = x0; x < x1; ++x) {
                const qint64 g = grayOf(line[x]);
                sums[size_t(x)] += g;
                squares[size_t(x)] += g * g;
            }
        }
        done[size_t(b)] = true;
    }

    const QImage& image;
    int y0, y1;
    std::vector<qint64> sums, squares;
    std::vector<bool> done;
};

// Walks from `from` towards `to` (exclusive) while the lines stay uniform and
// close to the first one; returns the first line that is not border.
template <typename Stats> int borderEnd(int from, int to, double rate, Stats&& stats) {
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

QRgb borderMean(const QImage& image) {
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

// Median gray of the pixels that `at` yields for 0 <= i < n.
template <typename At> int medianGray(int n, At at) {
    std::array<int, 256> histogram{};
    for (int i = 0; i < n; ++i)
        ++histogram[size_t(grayOf(at(i)))];
    int count = 0;
    for (int v = 0; v < 256; ++v) {
        count += histogram[size_t(v)];
        if (2 * count >= n)
            return v;
    }
    return 255;
}

// How far a pixel's gray may lie from a surface's own (the paper's, the
// desk's) and still belong to it.
constexpr int paperTolerance = 24;

// The gray of the middle of a part of the image, where the sheet's paper
// is: the median of every fourth pixel of every fourth row of its middle
// half.
int middleGray(const QImage& image, const QRect& part) {
    const int w = part.width(), h = part.height();
    const int mw = std::max(1, w / 8), mh = std::max(1, h / 8);
    return medianGray(
        mw * mh, [&](int i) { return image.pixel(part.x() + w / 4 + 4 * (i % mw), part.y() + h / 4 + 4 * (i / mw)); });
}

// What surrounds a slanted sheet is left as wedges in the corners of the
// cut image, and a dark desk there would read like print. When the
// outermost ring of the image (its median gray) differs clearly from the
// middle of the sheet, every run of pixels like the ring that starts at an
// end of a row or column is painted in the middle's gray. Print inside the
// sheet is never reached: paper lies between it and the edges.
void blankSurroundings(QImage& image) {
    const int w = image.width(), h = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto pixel = [&](int x, int y) -> QRgb& { return reinterpret_cast<QRgb*>(bits + y * stride)[x]; };
    const int ring = 2 * (w + h);
    const int border = medianGray(ring, [&](int i) {
        if (i < w)
            return pixel(i, 0);
        if (i < 2 * w)
            return pixel(i - w, h - 1);
        if (i < 2 * w + h)
            return pixel(0, i - 2 * w);
        return pixel(w - 1, i - 2 * w - h);
    });
    const int paper = middleGray(image, image.rect());
    if (std::abs(border - paper) <= 2 * paperTolerance)
        return;
    const QRgb fill = qRgb(paper, paper, paper);
    auto surrounding = [&](QRgb p) { return std::abs(grayOf(p) - border) <= paperTolerance; };
    // Runs from the ends of the rows.
    for (int y = 0; y < h; ++y) {
        QRgb* line = &pixel(0, y);
        int x = 0;
        for (; x < w && surrounding(line[x]); ++x)
            line[x] = fill;
        for (int r = w - 1; r > x && surrounding(line[r]); --r)
            line[r] = fill;
    }
    // Runs from the ends of the columns, followed row by row for all the
    // columns still running, downward from the top and upward from the end.
    std::vector<int> running;
    auto columnRuns = [&](int from, int step) {
        running.resize(size_t(w));
        for (int x = 0; x < w; ++x)
            running[size_t(x)] = x;
        for (int y = from; y >= 0 && y < h && !running.empty(); y += step) {
            QRgb* line = &pixel(0, y);
            size_t kept = 0;
            for (int x : running)
                if (surrounding(line[x])) {
                    line[x] = fill;
                    running[kept++] = x;
                }
            running.resize(kept);
        }
    };
    columnRuns(0, 1);
    columnRuns(h - 1, -1);
}

// The sheet's paper, found on a grid of small blocks by their mean gray:
// an automatic threshold splits bright blocks from dark ones, the dark
// blocks reachable from the image's edge through dark blocks are the
// background (the paper's bright margin stops that walk before any print),
// and the largest connected region of what is left is the paper. The walk
// never climbs more than backgroundStep gray levels from one block to the
// next, nor more than backgroundClimb above the darkest block on its way:
// paper in a shadow can fall below the threshold, but its edge still stands
// well above the desk beside it, while a desk's own shading changes by a
// few levels from block to block.
class PaperFinder {
public:
    explicit PaperFinder(const QImage& image)
        : w(image.width()), h(image.height()), block(std::max(4, (std::max(w, h) + 159) / 160)),
          cols((w + block - 1) / block), rows((h + block - 1) / block), mean(size_t(cols) * rows),
          label(size_t(cols) * rows, 0) {
        measure(image);
    }

    // Takes the blocks off the stack one by one, tells `reached` each one's
    // column and row, and offers its four neighbours to `take` (with the
    // block they were reached from), which labels and stacks those it wants.
    template <class Take, class Reached> void spread(std::vector<int>& stack, Take take, Reached reached) const {
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int c = i % cols, r = i / cols;
            reached(c, r);
            const auto from = size_t(i);
            if (c > 0)
                take(from - 1, from);
            if (c + 1 < cols)
                take(from + 1, from);
            if (r > 0)
                take(from - size_t(cols), from);
            if (r + 1 < rows)
                take(from + size_t(cols), from);
        }
    }

    // False when paper and background cannot be told apart: the two sides
    // of the threshold lie close together, nothing dark touches the edge,
    // or what is left is too small or the whole image.
    bool find() {
        const int t = otsuThreshold();
        if (t < 0)
            return false;
        threshold = t;
        // Background: dark blocks reachable from the edge, each block's
        // floor the darkest block on the best way there. The blocks are
        // taken brightest floor first, so every block gets the highest
        // floor any way offers.
        std::vector<int> stack;
        std::array<std::vector<int>, 256> byFloor;
        std::vector<uchar> floor(label.size());
        auto takeDark = [&](size_t i, size_t from) {
            if (label[i] != 0 || mean[i] > threshold || mean[i] > mean[from] + backgroundStep ||
                mean[i] > floor[from] + backgroundClimb)
                return;
            label[i] = background;
            floor[i] = std::min(floor[from], mean[i]);
            byFloor[floor[i]].push_back(int(i));
        };
        bool any = false;
        auto takeEdge = [&](size_t i) {
            floor[i] = mean[i];
            takeDark(i, i);
            any = any || label[i] == background;
        };
        for (int c = 0; c < cols; ++c) {
            takeEdge(size_t(c));
            takeEdge(size_t(rows - 1) * cols + c);
        }
        for (int r = 0; r < rows; ++r) {
            takeEdge(size_t(r) * cols);
            takeEdge(size_t(r) * cols + cols - 1);
        }
        if (!any)
            return false;
        for (int level = 255; level >= 0; --level)
            while (!byFloor[size_t(level)].empty()) {
                stack.assign(1, byFloor[size_t(level)].back());
                byFloor[size_t(level)].pop_back();
                spread(stack, takeDark, [](int, int) {});
            }
        // The largest connected region of the rest.
        int bestSize = 0;
        int next = firstRegion;
        for (size_t start = 0; start < label.size(); ++start) {
            if (label[start] != 0)
                continue;
            const int region = next++;
            int size = 0;
            int c0 = cols, r0 = rows, c1 = -1, r1 = -1;
            auto takeUnlabelled = [&](size_t j, size_t) {
                if (label[j] == 0) {
                    label[j] = region;
                    stack.push_back(int(j));
                }
            };
            takeUnlabelled(start, start);
            spread(stack, takeUnlabelled, [&](int c, int r) {
                ++size;
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            });
            if (size > bestSize) {
                bestSize = size;
                paperStart = start;
                blocks = QRect(QPoint(c0, r0), QPoint(c1, r1));
            }
        }
        // At least a tenth of the image, and not all of it.
        if (10 * bestSize < int(label.size()) || blocks == QRect(0, 0, cols, rows))
            return false;
        paperLabel = label[paperStart];
        return true;
    }

    // The paper's bounding box in pixels.
    QRect bounds() const {
        return QRect(blocks.left() * block, blocks.top() * block, blocks.width() * block, blocks.height() * block)
            .intersected(QRect(0, 0, w, h));
    }

    // Paints everything of `image` (cut to bounds()) that is not paper in the
    // paper's gray: whole blocks off the paper, and the pixels darker than
    // the threshold in paper blocks beside them, where the paper's edge
    // crosses a block.
    void paintOutside(QImage& image, const QPoint& origin) const {
        qint64 sum = 0, n = 0;
        for (size_t i = 0; i < label.size(); ++i)
            if (isPaper(i) && mean[i] > threshold) {
                sum += mean[i];
                ++n;
            }
        const int paper = n ? int(sum / n) : 255;
        const QRgb fill = qRgb(paper, paper, paper);
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int r = blocks.top(); r <= blocks.bottom(); ++r)
            for (int c = blocks.left(); c <= blocks.right(); ++c) {
                const size_t i = size_t(r) * cols + c;
                const bool off = !isPaper(i);
                if (!off && !besideOff(c, r))
                    continue;
                const int x0 = c * block - origin.x(), y0 = r * block - origin.y();
                const int x1 = std::min(x0 + block, image.width()), y1 = std::min(y0 + block, image.height());
                for (int y = std::max(0, y0); y < y1; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
                    for (int x = std::max(0, x0); x < x1; ++x)
                        if (off || grayOf(line[x]) <= threshold)
                            line[x] = fill;
                }
            }
    }

private:
    static constexpr int background = 1;
    static constexpr int firstRegion = 2;
    // Block noise and a desk's shading stay well below this from one block
    // to the next; the edge of paper, even in a shadow, rises above it.
    static constexpr int backgroundStep = 12;
    // Nor does the walk climb more than this above the darkest block on its
    // way: a desk's bright patch is reached from its own bright edge of the
    // image, while paper in a shadow, as bright as a patch of desk beside
    // it, lies beyond the desk's darker parts.
    static constexpr int backgroundClimb = 60;

    bool isPaper(size_t i) const { return label[i] == paperLabel; }

    bool besideOff(int c, int r) const {
        auto off = [&](int cc, int rr) {
            return cc >= 0 && rr >= 0 && cc < cols && rr < rows && !isPaper(size_t(rr) * cols + cc);
        };
        return off(c - 1, r) || off(c + 1, r) || off(c, r - 1) || off(c, r + 1);
    }

    // A block row's gray is summed down each pixel column first, then
    // across each block's columns: both loops run along memory.
    void measure(const QImage& image) {
        std::vector<uchar> gray(static_cast<size_t>(w));
        std::vector<int> down(static_cast<size_t>(w));
        const uchar* bits = image.constBits();
        const qsizetype stride = image.bytesPerLine();
        for (int r = 0; r < rows; ++r) {
            std::fill(down.begin(), down.end(), 0);
            const int y0 = r * block, y1 = std::min(h, y0 + block);
            for (int y = y0; y < y1; ++y) {
                GrayLine(reinterpret_cast<const QRgb*>(bits + y * stride), w, gray.data());
                for (int x = 0; x < w; ++x)
                    down[size_t(x)] += gray[size_t(x)];
            }
            for (int c = 0; c < cols; ++c) {
                const int x0 = c * block, x1 = std::min(w, x0 + block);
                int sum = 0;
                for (int x = x0; x < x1; ++x)
                    sum += down[size_t(x)];
                mean[size_t(r) * cols + c] = uchar(sum / ((x1 - x0) * (y1 - y0)));
            }
        }
    }

    // Otsu's threshold over the block means; -1 when the two classes' means
    // lie less than 40 gray levels apart.
    int otsuThreshold() const {
        std::array<int, 256> histogram{};
        for (uchar m : mean)
            ++histogram[m];
        const double total = double(mean.size());
        double sumAll = 0;
        for (int v = 0; v < 256; ++v)
            sumAll += double(v) * histogram[size_t(v)];
        double weightLow = 0, sumLow = 0, bestSpread = -1;
        int best = -1;
        double bestLowMean = 0, bestHighMean = 0;
        for (int t = 0; t < 255; ++t) {
            weightLow += histogram[size_t(t)];
            sumLow += double(t) * histogram[size_t(t)];
            const double weightHigh = total - weightLow;
            if (weightLow == 0 || weightHigh == 0)
                continue;
            const double lowMean = sumLow / weightLow, highMean = (sumAll - sumLow) / weightHigh;
            const double spread = weightLow * weightHigh * (highMean - lowMean) * (highMean - lowMean);
            if (spread > bestSpread) {
                bestSpread = spread;
                best = t;
                bestLowMean = lowMean;
                bestHighMean = highMean;
            }
        }
        return best >= 0 && bestHighMean - bestLowMean >= 40 ? best : -1;
    }

    int w, h, block, cols, rows;
    std::vector<uchar> mean;
    std::vector<int> label; // 0 unvisited, 1 background, else a region
    int threshold = 0;
    size_t paperStart = 0;
    int paperLabel = 0;
    QRect blocks; // the paper's bounding box in blocks
};

} // namespace

namespace {

#ifdef __SSE2__
// The f x f squares' sums per channel in 16-bit lanes (below 2^16 for
// f <= 16), times the 16.16 scale: the mulhi keeps just the high half, which
// is the mean, at most 255. The alpha lane is summed along and then dropped.
__m128i meanOf(__m128i sums, __m128i scale) { return _mm_mulhi_epu16(sums, scale); }

// The sums of the square whose top-left pixel is `first`, in the low four
// lanes: four pixels a load where the square's row has them.
__m128i squareSums(const uchar* first, qsizetype stride, int rows, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i low = zero, high = zero;
    for (int dy = 0; dy < rows; ++dy) {
        const uchar* p = first + dy * stride;
        int dx = 0;
        for (; dx + 4 <= n; dx += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * dx));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(four, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(four, zero));
        }
        if (dx + 2 <= n) {
            low = _mm_add_epi16(low,
                                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * dx)), zero));
            dx += 2;
        }
        if (dx < n)
            low = _mm_add_epi16(low,
                                _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(reinterpret_cast<const QRgb*>(p)[dx])), zero));
    }
    const __m128i sums = _mm_add_epi16(low, high);
    return _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
}
#endif

// Each pixel of `out` the mean of an f x f square of `rgb` (F is f when
// known at compile time, else 0), by a multiplication in 16.16 fixed
// point. Without SSE2, red and blue are summed together in one word: each
// sum stays below 2^16 for f <= 16.
template <int F> void reduceBy(const QImage& rgb, QImage& out, int f) {
    const int n = F ? F : f;
    const qsizetype stride = rgb.bytesPerLine();
    for (int y = 0; y < out.height(); ++y) {
        const uchar* top = rgb.constBits() + qsizetype(y) * n * stride;
        const int rows = std::min(n, rgb.height() - y * n); // under n only in a frame under n rows high
        const quint64 scale = (65536u + quint32(rows * n) / 2) / quint32(rows * n);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
#ifdef __SSE2__
        // The scale is at most 2^15 (a square has two pixels at least).
        const __m128i scale16 = _mm_set1_epi16(short(scale));
        const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
        int x = 0;
        if (n == 2 && rows == 2) {
            // The tick's halving: four means from two loads on each row.
            const __m128i zero = _mm_setzero_si128();
            const uchar* bottom = top + stride;
            for (; x + 4 <= out.width(); x += 4) {
                __m128i pairs[2];
                for (int half = 0; half < 2; ++half) {
                    const qsizetype at = qsizetype(x) * 8 + half * 16;
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + at));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + at));
                    // Columns summed: pixels 0 and 1 of the four, then 2 and 3.
                    const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
                    const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
                    pairs[half] = meanOf(
                        _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right)), scale16);
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                                 _mm_or_si128(_mm_packus_epi16(pairs[0], pairs[1]), opaque));
            }
        }
        for (; x < out.width(); ++x) {
            const __m128i mean = meanOf(squareSums(top + qsizetype(x) * n * 4, stride, rows, n), scale16);
            dst[x] = QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(mean, mean))) | 0xff000000u;
        }
#else
        for (int x = 0; x < out.width(); ++x) {
            quint32 redBlue = 0, green = 0;
            for (int dy = 0; dy < rows; ++dy) {
                const auto* p = reinterpret_cast<const QRgb*>(top + dy * stride) + x * n;
                for (int dx = 0; dx < n; ++dx) {
                    redBlue += p[dx] & 0x00ff00ffu;
                    green += (p[dx] >> 8) & 0xffu;
                }
            }
            dst[x] = pack(int(((redBlue >> 16) * scale) >> 16), int((green * scale) >> 16),
                          int(((redBlue & 0xffffu) * scale) >> 16));
        }
#endif
    }
}

} // namespace

QImage ReduceToWorkingSize(const QImage& frame, int maxWidth) {
    if (frame.isNull() || maxWidth <= 0 || frame.width() <= maxWidth)
        return frame;
    const int f = (frame.width() + maxWidth - 1) / maxWidth;
    if (f > 16) // beyond what the sums below hold: halve first, taking every second pixel
        return ReduceToWorkingSize(frame.scaled(frame.width() / 2, frame.height() / 2), maxWidth);
    const QImage rgb = frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
                           ? frame
                           : frame.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width() / f, h = std::max(1, rgb.height() / f);
    QImage out(w, h, QImage::Format_RGB32);
    switch (f) {
    case 2:
        reduceBy<2>(rgb, out, f);
        break;
    case 3:
        reduceBy<3>(rgb, out, f);
        break;
    case 4:
        reduceBy<4>(rgb, out, f);
        break;
    default:
        reduceBy<0>(rgb, out, f);
    }
    return out;
}

QRect AutoCrop2(QImage& image, double BorderRate, bool DoCrop) {
    if (!makeRgb32(image))
        return {};
    const int w = image.width(), h = image.height();
    const QRect whole(0, 0, w, h);
    PaperFinder paper(image);
    if (paper.find()) {
        const QRect kept = paper.bounds();
        if (DoCrop) {
            image = image.copy(kept);
            paper.paintOutside(image, kept.topLeft());
        }
        return kept;
    }
    auto rows = [&](int y) { return rowStats(image, y, 0, w); };
    const int top = borderEnd(0, h, BorderRate, rows);
    if (top == h)
        return whole; // one colour all over: nothing to tell border from sheet
    const int bottom = borderEnd(h - 1, top - 1, BorderRate, rows);
    ColumnStats columns(image, top, bottom + 1);
    const int left = borderEnd(0, w, BorderRate, columns);
    const int right = borderEnd(w - 1, left - 1, BorderRate, columns);
    QRect kept(QPoint(left, top), QPoint(right, bottom));
    // A sheet with nothing around it (a cropped scan, a copier's page, a
    // phone's document mode): the uniform border is the sheet's own paper.
    // Cut tight to the print, the frame line would become the image's edge
    // and be taken for surroundings; a margin of paper is kept instead. The
    // paper is what most of the print's middle is.
    const int middle = kept.isValid() ? middleGray(image, kept) : 0;
    auto isPaper = [&](double mean) { return std::abs(mean - middle) <= paperTolerance; };
    if (kept.isValid() && isPaper(rows(0).mean) && isPaper(rows(h - 1).mean) && isPaper(columns(0).mean) &&
        isPaper(columns(w - 1).mean)) {
        const int margin = std::max(8, std::max(w, h) / 80);
        kept = kept.adjusted(-margin, -margin, margin, margin) & whole;
    }
    if (DoCrop && kept.isValid() && kept != whole)
        image = image.copy(kept);
    if (DoCrop)
        blankSurroundings(image);
    return kept;
}

namespace {

// Intensity with UseAverageRGB as a function of one pixel: the class of a
// pixel by the sum of its channels (below, inside or above the range), and
// per class and channel a table.
class AveragedIntensity {
public:
    AveragedIntensity(int LoLimit, int HiLimit, int Change, bool DoRed, bool DoGreen, bool DoBlue) {
        Lut down, up;
        for (int v = 0; v < 256; ++v) {
            down[v] = uchar(clampByte(v - Change));
            up[v] = uchar(clampByte(v + Change));
        }
        // Per channel, the three classes' tables one after the other.
        const bool chosen[3] = {DoRed, DoGreen, DoBlue};
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v) {
                tables[ch][v] = chosen[ch] ? down[v] : uchar(v);
                tables[ch][256 + v] = chosen[ch] ? up[v] : uchar(v);
                tables[ch][512 + v] = uchar(v);
            }
        for (int sum = 0; sum < 766; ++sum)
            offsetOf[sum] = (sum / 3 < LoLimit ? 0 : (sum / 3 <= HiLimit ? 1 : 2)) * 256;
    }

    QRgb operator()(QRgb p) const {
        int r, g, b;
        channels(p, r, g, b);
        return pack(r, g, b);
    }

    void channels(QRgb p, int& r, int& g, int& b) const {
        const int r0 = (p >> 16) & 0xff, g0 = (p >> 8) & 0xff, b0 = p & 0xff;
        const int o = offsetOf[r0 + g0 + b0];
        r = tables[0][o + r0];
        g = tables[1][o + g0];
        b = tables[2][o + b0];
    }

    // The table offset of the class of pixels whose channels add up to sum,
    // and what channel ch becomes in the class at that offset.
    int classOf(int sum) const { return offsetOf[size_t(sum)]; }
    int value(int ch, int offset, int v) const { return tables[size_t(ch)][size_t(offset + v)]; }

private:
    std::array<std::array<uchar, 768>, 3> tables;
    std::array<int, 766> offsetOf;
};

// AdjustBrightnessContrastSaturation as a function of one pixel. The
// saturation step, (c - gray) * (100 + Saturation) / 100, depends on the
// difference alone: a table of the 511 differences, and contrast and
// brightness in one of 256 values, are small enough to stay in the
// nearest cache, where a table of every pair of gray and value was not, and
// cost no more to fill than a pixel row.
class BrightnessContrastSaturation {
public:
    BrightnessContrastSaturation(int Brightness, int Contrast, int Saturation) {
        for (int v = 0; v < 256; ++v)
            lut[v] = uchar(
                clampByte(int(std::lround(128 + (v - 128) * (100.0 + Contrast) / 100.0 + Brightness * 128.0 / 100.0))));
        const int satScale = 100 + Saturation;
        for (int d = -255; d <= 255; ++d)
            spread[size_t(d + 255)] = d * satScale / 100;
    }

    QRgb operator()(QRgb p) const { return (*this)((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff); }

    QRgb operator()(int r, int g, int b) const {
        const int gray = (r + g + b) / 3;
        return pack(value(gray, r), value(gray, g), value(gray, b));
    }

    // What channel value c becomes among channels of mean gray.
    int value(int gray, int c) const { return lut[size_t(clampByte(gray + spread[size_t(c - gray + 255)]))]; }

private:
    Lut lut;
    std::array<int, 511> spread;
};

// Paper near white and ink near black each come out as one colour: a level
// such that three channels all at or above it (from 255 down), or all at or
// below it (from 0 up), always give that colour, costs such a pixel a
// comparison in place of seven look-ups. Worked out on the tables: for each
// class that the sums of such pixels fall into, the channel values after
// the first step span lo..hi, and so does their mean; every pair of mean
// and value in that square must give the same byte. A level further on only
// widens the squares, so the first level that fails ends the search.
struct Uniform {
    int level;
    QRgb colour;
};

Uniform uniformFrom(int start, int step, const AveragedIntensity& first, const BrightnessContrastSaturation& then) {
    struct Square {
        int lo = 256, hi = -1;
    };
    std::array<Square, 3> spans, checked; // per class, by table offset / 256
    std::array<bool, 3> present{};
    int colour = -1;
    auto uniform = [&](int gray, int c) {
        const int v = then.value(gray, c);
        if (colour < 0)
            colour = v;
        return v == colour;
    };
    int level = start;
    for (int t = start; t >= 0 && t <= 255; t += step) {
        // The sums that the channels t and beyond add to first.
        const int sumFrom = step < 0 ? 3 * t : std::max(0, 3 * t - 2),
                  sumTo = step < 0 ? std::min(765, 3 * t + 2) : 3 * t;
        for (int sum = sumFrom; sum <= sumTo; ++sum)
            present[size_t(first.classOf(sum) / 256)] = true;
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            Square& span = spans[size_t(k)];
            for (int ch = 0; ch < 3; ++ch) {
                span.lo = std::min(span.lo, first.value(ch, k * 256, t));
                span.hi = std::max(span.hi, first.value(ch, k * 256, t));
            }
            if (!present[size_t(k)])
                continue;
            // Only the part of the square not checked at an earlier level.
            Square& done = checked[size_t(k)];
            for (int gray = span.lo; gray <= span.hi && ok; ++gray)
                for (int c = span.lo; c <= span.hi && ok; ++c) {
                    if (gray >= done.lo && gray <= done.hi && c >= done.lo && c <= done.hi)
                        c = done.hi;
                    else
                        ok = uniform(gray, c);
                }
            done = span;
        }
        if (!ok)
            break;
        level = t;
    }
    return {level, pack(colour, colour, colour)};
}

} // namespace

void Intensity(QImage& image, int LoLimit, int HiLimit, int Change, bool UseAverageRGB, bool DoRed, bool DoGreen,
               bool DoBlue) {
    if (!makeRgb32(image))
        return;
    // The change for an intensity: up inside the range, down below it.
    std::array<int, 256> delta;
    for (int v = 0; v < 256; ++v)
        delta[v] = v < LoLimit ? -Change : (v <= HiLimit ? Change : 0);
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(clampByte(v + delta[v]));
    Lut same;
    for (int v = 0; v < 256; ++v)
        same[v] = uchar(v);
    const Lut &red = DoRed ? lut : same, &green = DoGreen ? lut : same, &blue = DoBlue ? lut : same;
    if (!UseAverageRGB) {
        applyLuts(image, red, green, blue);
        return;
    }
    const AveragedIntensity op(LoLimit, HiLimit, Change, DoRed, DoGreen, DoBlue);
    forEachLine(image, [&](QRgb* line, int w) {
        for (int x = 0; x < w; ++x)
            line[x] = op(line[x]);
    });
}

void AdjustBrightnessContrastSaturation(QImage& image, int Brightness, int Contrast, int Saturation) {
    if (!makeRgb32(image))
        return;
    const BrightnessContrastSaturation op(Brightness, Contrast, Saturation);
    forEachLine(image, [&](QRgb* line, int w) {
        for (int x = 0; x < w; ++x)
            line[x] = op(line[x]);
    });
}

QImage IntensityThenBrightnessContrastSaturation(const QImage& image, int LoLimit, int HiLimit, int Change,
                                                 int Brightness, int Contrast, int Saturation) {
    if (image.isNull())
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const AveragedIntensity first(LoLimit, HiLimit, Change, true, true, true);
    const BrightnessContrastSaturation then(Brightness, Contrast, Saturation);
    const Uniform paper = uniformFrom(255, -1, first, then), ink = uniformFrom(0, 1, first, then);
    auto one = [&](QRgb p) {
        const int r0 = (p >> 16) & 0xff, g0 = (p >> 8) & 0xff, b0 = p & 0xff;
        if (r0 >= paper.level && g0 >= paper.level && b0 >= paper.level)
            return paper.colour;
        if (r0 <= ink.level && g0 <= ink.level && b0 <= ink.level)
            return ink.colour;
        int r, g, b;
        first.channels(p, r, g, b);
        return then(r, g, b);
    };
    QImage out(rgb.size(), QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        int x = 0;
#ifdef __SSE2__
        // Four pixels of paper, or of ink, at once: every byte at or above
        // the level, or at or below it, alpha set aside.
        const __m128i paperLevel = _mm_set1_epi8(char(paper.level)), inkLevel = _mm_set1_epi8(char(ink.level));
        const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
        const __m128i paperColour = _mm_set1_epi32(int(paper.colour)), inkColour = _mm_set1_epi32(int(ink.colour));
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i light = _mm_or_si128(p, alpha), dark = _mm_andnot_si128(alpha, p);
            auto* at = reinterpret_cast<__m128i*>(dst + x);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(light, paperLevel), light)) == 0xffff) {
                _mm_storeu_si128(at, paperColour);
            } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(dark, inkLevel), dark)) == 0xffff) {
                _mm_storeu_si128(at, inkColour);
            } else {
                for (int i = x; i < x + 4; ++i)
                    dst[i] = one(src[i]);
            }
        }
#endif
        for (; x < w; ++x)
            dst[x] = one(src[x]);
    }
    return out;
}

TurnGeometry::TurnGeometry(QSize size, double Angle) {
    const int w = size.width(), h = size.height();
    const double radians = Angle * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // The canvas grows by the same whole number of pixels on either side,
    // so that the centre stays on the pixel grid and a tiny turn moves
    // nothing by half a pixel.
    auto grown = [](int extent, double needed) {
        return extent + 2 * std::max(0, int(std::ceil((needed - extent) / 2 - 1e-9)));
    };
    canvas = QSize(grown(w, std::abs(w * c) + std::abs(h * s)), grown(h, std::abs(w * s) + std::abs(h * c)));
    cx = (w - 1) / 2.0;
    cy = (h - 1) / 2.0;
    ocx = (canvas.width() - 1) / 2.0;
    ocy = (canvas.height() - 1) / 2.0;
    cosine = c;
    sine = s;
}

namespace {

// A turn about the image's centre onto a canvas that holds the whole
// turned image, and the pixels of any part of that canvas.
class TurnedImage : private TurnGeometry {
public:
    TurnedImage(const QImage& image, double angle, int backgroundColor)
        : TurnGeometry(image.size(), angle), image(image),
          background(backgroundColor == -1 ? borderMean(image) : QRgb(0xff000000u | uint(backgroundColor))),
          stepX(std::llround(cosine * one)), stepY(std::llround(sine * one)),
          longest(std::min(runLimit(stepY), runLimit(stepX - qint64(one)))) {}

    using TurnGeometry::size;

    // Fills dst[0 .. x1 - x0) with the canvas pixels x0 <= x < x1 of row y,
    // each passed through `map`. The nearest source pixel is taken, its
    // position stepped along the row in 16.16 fixed point.
    template <typename Map> void row(int y, int x0, int x1, QRgb* dst, Map map) const {
        const int w = image.width(), h = image.height();
        const double dy = y - ocy;
        const qint64 sx = std::llround((cx - ocx * cosine - dy * sine + 0.5) * one);
        const qint64 sy = std::llround((cy - ocx * sine + dy * cosine + 0.5) * one);
        // The source position moves along a straight line, so the pixels
        // that come from inside the image form one run.
        auto inside = [&](int x) {
            const qint64 ix = (sx + x * stepX) >> 16, iy = (sy + x * stepY) >> 16;
            return ix >= 0 && ix < w && iy >= 0 && iy < h;
        };
        const QRgb fill = map(background);
        int first = x0, last = x1 - 1;
        while (first <= last && !inside(first))
            dst[first++ - x0] = fill;
        while (last >= first && !inside(last))
            dst[last-- - x0] = fill;
        const uchar* src = image.constBits();
        const qsizetype srcStride = image.bytesPerLine();
        qint64 px = sx + first * stepX, py = sy + first * stepY;
        // Past about 5 degrees a stretch (below) is too short to repay
        // finding its end.
        if (longest < 12) {
            for (int x = first; x <= last; ++x, px += stepX, py += stepY)
                dst[x - x0] = map(reinterpret_cast<const QRgb*>(src + (py >> 16) * srcStride)[px >> 16]);
            return;
        }
        // For a small angle the source row changes only every 1 / sine
        // pixels and the column, but for a repeat every 1 / (1 - cosine),
        // grows by one per pixel: between such changes the pixels are a
        // stretch of one source line, copied without stepping. A stretch
        // ends where a pixel leaves the source row or the column's steady
        // growth; it is at most `longest` pixels and mostly that or one
        // fewer, which two tries find without dividing.
        for (int x = first; x <= last;) {
            const qint64 row = py >> 16, column = px >> 16;
            auto keeps = [&](int n) {
                return ((py + (n - 1) * stepY) >> 16) == row && ((px + (n - 1) * stepX) >> 16) == column + n - 1;
            };
            int n = int(std::min<qint64>(longest, last + 1 - x));
            if (!keeps(n) && !keeps(--n))
                n = int(std::min(keeping(py & 0xffff, stepY), keeping(px & 0xffff, stepX - qint64(one))));
            const QRgb* line = reinterpret_cast<const QRgb*>(src + row * srcStride) + column;
            QRgb* out = dst + (x - x0);
            for (int i = 0; i < n; ++i)
                out[i] = map(line[i]);
            x += n;
            px += n * stepX;
            py += n * stepY;
        }
    }

private:
    static constexpr double one = 65536.0;

    // How many pixels, from one whose position (16.16) has the given
    // fraction, keep the position's whole part as it moves by `step` per
    // pixel.
    static qint64 keeping(qint64 fraction, qint64 step) {
        if (step == 0)
            return LLONG_MAX;
        return (step > 0 ? 65535 - fraction : fraction) / std::abs(step) + 1;
    }
    // The most pixels that any position moving by `step` keeps it for.
    static qint64 runLimit(qint64 step) { return keeping(step > 0 ? 0 : 65535, step); }

    const QImage& image;
    QRgb background;
    qint64 stepX, stepY;
    qint64 longest;
};

} // namespace

void Rotate(QImage& image, double Angle, AntiAliasMode, int BackgroundColor) {
    if (!makeRgb32(image) || Angle == 0.0)
        return;
    const TurnedImage turn(image, Angle, BackgroundColor);
    QImage out(turn.size(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        turn.row(y, 0, out.width(), reinterpret_cast<QRgb*>(out.scanLine(y)), [](QRgb p) { return p; });
    image = out;
}

QImage TurnCutAndApply(const QImage& image, double Angle, int BackgroundColor, const QRect& cut,
                       const ChannelTables& tables) {
    if (image.isNull() || cut.isEmpty())
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // What the cut takes from beyond the turned image stays white.
    QImage out(cut.size(), QImage::Format_RGB32);
    auto whiteUnless = [&](const QRect& canvas) {
        if (!canvas.contains(cut))
            out.fill(Qt::white);
    };
    auto apply = [&](QRgb p) {
        return pack(tables.red[(p >> 16) & 0xff], tables.green[(p >> 8) & 0xff], tables.blue[p & 0xff]);
    };
    if (Angle == 0.0) {
        whiteUnless(rgb.rect());
        const QRect inside = cut.intersected(rgb.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y - cut.top())) - cut.left();
            for (int x = inside.left(); x <= inside.right(); ++x)
                dst[x] = apply(src[x]);
        }
        return out;
    }
    const TurnedImage turn(rgb, Angle, BackgroundColor);
    whiteUnless(QRect(QPoint(0, 0), turn.size()));
    const QRect inside = cut.intersected(QRect(QPoint(0, 0), turn.size()));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        turn.row(y, inside.left(), inside.right() + 1,
                 reinterpret_cast<QRgb*>(out.scanLine(y - cut.top())) + (inside.left() - cut.left()), apply);
    return out;
}

void Negative(QImage& image) {
    if (!makeRgb32(image))
        return;
    image.invertPixels();
}

class TurnedRows::Turn : public TurnedImage {
    using TurnedImage::TurnedImage;
};

TurnedRows::TurnedRows(const QImage& image, double Angle, int BackgroundColor, bool negative)
    : rgb(image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32)),
      turn(rgb.isNull() ? nullptr : std::make_unique<Turn>(rgb, Angle, BackgroundColor)), invert(negative) {}

TurnedRows::~TurnedRows() = default;

QSize TurnedRows::size() const { return turn ? turn->size() : QSize(0, 0); }

void TurnedRows::row(int y, QRgb* dst) const {
    if (!turn)
        return; // a null image has no rows
    const int w = size().width();
    if (invert)
        turn->row(y, 0, w, dst, [](QRgb p) { return p ^ 0x00ffffffu; });
    else
        turn->row(y, 0, w, dst, [](QRgb p) { return p; });
}

void Crop(QImage& image, int x1, int y1, int x2, int y2) {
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
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y - y1));
        std::copy(src + inside.left(), src + inside.right() + 1, dst + (inside.left() - x1));
    }
    image = out;
}

bool AdjustGainOffset(QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    makeRgb32(image);
    const int w = image.width(), h = image.height();
    constexpr int region = 32;
    const int cols = (w + region - 1) / region, rows = (h + region - 1) / region;
    // The paper level of each region: the gray that a sixteenth of it
    // reaches.
    std::vector<int> level(size_t(cols) * rows);
    // Row by row across a band of regions, so that the samples are read in
    // the order they lie in memory; a region has at most 16 x 16 samples.
    std::vector<quint16> histograms(size_t(cols) * 256);
    // A sampled row's grays first, in a loop of their own that the
    // compiler turns into vector code.
    const int samplesPerRow = (w + 1) / 2;
    std::vector<quint8> grays(samplesPerRow);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int ry = 0; ry < rows; ++ry) {
        std::fill(histograms.begin(), histograms.end(), 0);
        const int y0 = ry * region, y1 = std::min(h, y0 + region);
        for (int y = y0; y < y1; y += 2) {
            const auto* line = reinterpret_cast<const QRgb*>(bits + y * stride);
            for (int i = 0; i < samplesPerRow; ++i)
                grays[i] = quint8(grayOf(line[2 * i]));
            for (int i = 0; i < samplesPerRow; ++i)
                ++histograms[size_t(i / (region / 2)) * 256 + grays[i]];
        }
        for (int rx = 0; rx < cols; ++rx) {
            const quint16* histogram = histograms.data() + size_t(rx) * 256;
            const int x0 = rx * region, x1 = std::min(w, x0 + region);
            const int samples = (y1 - y0 + 1) / 2 * ((x1 - x0 + 1) / 2);
            const int wanted = std::max(1, samples / 16);
            int v = 255, count = histogram[255];
            while (count < wanted && v > 0)
                count += histogram[--v];
            level[size_t(ry) * cols + rx] = v;
        }
    }
    // The gain of each region in 8.8 fixed point, 255 / its paper level. A
    // filled bubble on a large frame can cover a whole region, whose own
    // level is then the pencil's and would be lifted to white; such a
    // region is darker than all its neighbours, which the bubble never
    // covers whole, and takes the darkest of their levels. Light falling
    // off across the sheet or a shadow's edge always leaves a neighbour at
    // least as dark, and keeps the region's own level.
    std::vector<float> gain(size_t(cols) * rows);
    for (int ry = 0; ry < rows; ++ry)
        for (int rx = 0; rx < cols; ++rx) {
            const int own = level[size_t(ry) * cols + rx];
            int around = 256;
            for (const auto& [nx, ny] : {std::pair{rx - 1, ry}, {rx + 1, ry}, {rx, ry - 1}, {rx, ry + 1}})
                if (nx >= 0 && nx < cols && ny >= 0 && ny < rows)
                    around = std::min(around, level[size_t(ny) * cols + nx]);
            const int v = around < 256 ? std::max(own, around) : own;
            gain[size_t(ry) * cols + rx] = 255.0f * 256.0f / float(std::max(v, 32));
        }
    // The gains interpolated bilinearly between region centres, clamped at
    // the edges: no division per pixel.
    auto axis = [](int p, int n, int& i0, int& i1, float& t) {
        const float f = std::clamp((p + 0.5f) / region - 0.5f, 0.0f, float(n - 1));
        i0 = int(f);
        i1 = std::min(i0 + 1, n - 1);
        t = f - i0;
    };
    // The two regions mixed change only at region centres: the pixels in
    // between share them, so a row's gains come from plain arrays by the
    // same float operations per pixel.
    struct Run {
        int x0, x1, i0, i1;
    };
    std::vector<Run> runs;
    // Three more than the width: the vector loop below works in fours.
    std::vector<float> tx(w + 3), ux(w + 3);
    for (int x = 0; x < w; ++x) {
        int i0, i1;
        axis(x, cols, i0, i1, tx[x]);
        ux[x] = 1 - tx[x];
        if (runs.empty() || runs.back().i0 != i0 || runs.back().i1 != i1)
            runs.push_back({x, x + 1, i0, i1});
        else
            runs.back().x1 = x + 1;
    }
    std::vector<float> rowGain(cols);
    std::vector<int> gains(w + 3);
    for (int y = 0; y < h; ++y) {
        int iy0, iy1;
        float ty;
        axis(y, rows, iy0, iy1, ty);
        for (int c = 0; c < cols; ++c)
            rowGain[c] = gain[size_t(iy0) * cols + c] * (1 - ty) + gain[size_t(iy1) * cols + c] * ty;
#ifdef __SSE2__
        // Runs are short, so four at a time with no loop tail: a run's last
        // four may spill into the next run's first gains, which that run
        // then writes again.
        for (const Run& run : runs) {
            const __m128 left = _mm_set1_ps(rowGain[run.i0]), right = _mm_set1_ps(rowGain[run.i1]);
            for (int x = run.x0; x < run.x1; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(gains.data() + x),
                                 _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(left, _mm_loadu_ps(ux.data() + x)),
                                                             _mm_mul_ps(right, _mm_loadu_ps(tx.data() + x)))));
        }
#else
        for (const Run& run : runs) {
            const float left = rowGain[run.i0], right = rowGain[run.i1];
            for (int x = run.x0; x < run.x1; ++x)
                gains[x] = int(left * ux[x] + right * tx[x]);
        }
#endif
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        int x = 0;
#ifdef __SSE2__
        // The gains lie in 256..2040, so c << 8 and the gain both fit 16-bit
        // lanes and (c * gain) >> 8 is the high half of their product; the
        // signed pack clamps at 255. Four pixels at a time.
        const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xff000000u));
        for (; x + 4 <= w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
            const __m128i g =
                _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gains.data() + x)), zero);
            const __m128i twice = _mm_unpacklo_epi16(g, g);
            const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, p), _mm_unpacklo_epi32(twice, twice));
            const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, p), _mm_unpackhi_epi32(twice, twice));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
        }
#endif
        for (; x < w; ++x) {
            const int gain = gains[x];
            const QRgb p = line[x];
            line[x] =
                pack(std::min(255, int(((p >> 16) & 0xff) * gain) >> 8),
                     std::min(255, int(((p >> 8) & 0xff) * gain) >> 8), std::min(255, int((p & 0xff) * gain) >> 8));
        }
    }
    return true;
}

ChannelTables WhiteBalanceTables(const QImage& image, int passes) {
    ChannelTables tables;
    for (Lut* lut : {&tables.red, &tables.green, &tables.blue})
        for (int i = 0; i < 256; ++i)
            (*lut)[i] = uchar(i);
    if (image.isNull())
        return tables;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    // Every second pixel of every second row.
    std::array<std::array<qint64, 256>, 3> histogram{};
    qint64 counted = 0;
    const int w = rgb.width(), h = rgb.height();
    for (int y = 0; y < h; y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; x += 2, ++counted) {
            const QRgb p = line[x];
            ++histogram[0][(p >> 16) & 0xff];
            ++histogram[1][(p >> 8) & 0xff];
            ++histogram[2][p & 0xff];
        }
    }
    const qint64 wanted = std::max<qint64>(1, counted / 200);
    Lut* luts[3] = {&tables.red, &tables.green, &tables.blue};
    for (int pass = 0; pass < passes; ++pass) {
        for (int ch = 0; ch < 3; ++ch) {
            int v = 255;
            qint64 count = histogram[ch][255];
            while (count < wanted && v > 1)
                count += histogram[ch][--v];
            if (v == 255)
                continue;
            // The pass's table, composed into the total and applied to the
            // histogram for the next pass.
            Lut step;
            for (int i = 0; i < 256; ++i)
                step[i] = uchar(std::min(255, i * 255 / v));
            for (int i = 0; i < 256; ++i)
                (*luts[ch])[i] = step[(*luts[ch])[i]];
            std::array<qint64, 256> next{};
            for (int i = 0; i < 256; ++i)
                next[step[i]] += histogram[ch][i];
            histogram[ch] = next;
        }
    }
    return tables;
}

ChannelTables ContrastTables(double Amount) {
    Lut lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = uchar(clampByte(int(std::lround(128 + (v - 128) * (100.0 + Amount) / 100.0))));
    return {lut, lut, lut};
}

ChannelTables compose(const ChannelTables& first, const ChannelTables& then) {
    ChannelTables out;
    for (int i = 0; i < 256; ++i) {
        out.red[i] = then.red[first.red[i]];
        out.green[i] = then.green[first.green[i]];
        out.blue[i] = then.blue[first.blue[i]];
    }
    return out;
}

void ApplyTables(QImage& image, const ChannelTables& tables, const QRect& area) {
    if (!makeRgb32(image))
        return;
    const QRect inside = area.intersected(image.rect());
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = line[x];
            line[x] = pack(tables.red[(p >> 16) & 0xff], tables.green[(p >> 8) & 0xff], tables.blue[p & 0xff]);
        }
    }
}

void WhiteBalance_AutoWhite(QImage& image, int passes) {
    if (!makeRgb32(image))
        return;
    ApplyTables(image, WhiteBalanceTables(image, passes), image.rect());
}

void Contrast(QImage& image, double Amount) {
    if (!makeRgb32(image))
        return;
    ApplyTables(image, ContrastTables(Amount), image.rect());
}

} // namespace imaging
