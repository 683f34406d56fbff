#include "sheets/reader/skew.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace reader {

EdgeImage::EdgeImage(int width, int height)
    : w(std::max(0, width))
    , h(std::max(0, height))
    , stride((w + 31) / 32 * 4)
    , bits(size_t(stride) * size_t(h), 0xff)
{
}

bool EdgeImage::isBlack(int x, int y) const
{
    return !(line(y)[x >> 3] & (0x80 >> (x & 7)));
}

void EdgeImage::setBlack(int x, int y)
{
    bits[size_t(y) * stride + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
}

int EdgeImage::blackCount() const
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += isBlack(x, y);
    return n;
}

namespace {

constexpr int borderWidth = 25;
constexpr int pad = borderWidth + 2;

// Recursive ISEF along one line of n values spaced `step` apart, in place:
// a causal and an anti-causal first-order pass, summed with a shift of one.
struct Isef {
    float b, b1, b2;

    void columns(std::vector<float> &img, int rows, int cols, std::vector<float> &causal,
                 std::vector<float> &anti) const
    {
        // All columns at once, row by row, so the inner loops run along memory.
        causal.resize(size_t(rows) * cols);
        float *a = causal.data();
        const float *x = img.data();
        for (int c = 0; c < cols; ++c)
            a[c] = b1 * x[c];
        for (int r = 1; r < rows; ++r) {
            const float *xr = x + size_t(r) * cols;
            const float *ap = a + size_t(r - 1) * cols;
            float *ar = a + size_t(r) * cols;
            for (int c = 0; c < cols; ++c)
                ar[c] = b1 * xr[c] + b * ap[c];
        }
        anti.resize(size_t(cols));
        float *out = img.data();
        const float *xl = x + size_t(rows - 1) * cols;
        for (int c = 0; c < cols; ++c)
            anti[c] = b2 * xl[c];
        // The last row keeps the causal value alone.
        std::copy(a + size_t(rows - 1) * cols, a + size_t(rows) * cols,
                  out + size_t(rows - 1) * cols);
        for (int r = rows - 2; r >= 0; --r) {
            float *o = out + size_t(r) * cols;
            const float *ar = a + size_t(r) * cols;
            for (int c = 0; c < cols; ++c) {
                const float xv = o[c];
                o[c] = ar[c] + anti[c];
                anti[c] = b2 * xv + b * anti[c];
            }
        }
    }

    void row(float *y, int n, std::vector<float> &causal) const
    {
        causal.resize(size_t(n));
        float *a = causal.data();
        a[0] = b1 * y[0];
        for (int c = 1; c < n; ++c)
            a[c] = b1 * y[c] + b * a[c - 1];
        float anti = b2 * y[n - 1];
        y[n - 1] = a[n - 1];
        for (int c = n - 2; c >= 0; --c) {
            const float xv = y[c];
            y[c] = a[c] + anti;
            anti = b2 * xv + b * anti;
        }
    }
};

} // namespace

EdgeImage ShenCastanWorker(const QImage &image, double ratio, double smooth, int windowSize)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return EdgeImage(0, 0);
    const QImage rgb = image.format() == QImage::Format_RGB32
        ? image
        : image.convertToFormat(QImage::Format_RGB32);
    const int W = rgb.width(), H = rgb.height();
    const int R = H + 2 * pad, C = W + 2 * pad;
    const size_t N = size_t(R) * size_t(C);

    std::vector<uint8_t> gray(size_t(W) * H);
    for (int y = 0; y < H; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const QRgb p = line[x];
            gray[size_t(y) * W + x] = uint8_t((21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100);
        }
    }
    // The border wraps around the image.
    std::vector<int> wrapX(static_cast<size_t>(C));
    for (int j = 0; j < C; ++j)
        wrapX[size_t(j)] = ((j - pad) % W + W) % W;
    std::vector<float> O(N);
    for (int i = 0; i < R; ++i) {
        const uint8_t *src = gray.data() + size_t(((i - pad) % H + H) % H) * W;
        float *dst = O.data() + size_t(i) * C;
        for (int j = 0; j < C; ++j)
            dst[j] = src[wrapX[size_t(j)]];
    }

    const float b = float(smooth);
    const float b1 = float((1.0 - smooth) / (1.0 + smooth));
    const Isef isef{b, b1, b * b1};
    std::vector<float> S = O;
    std::vector<float> scratch, anti;
    isef.columns(S, R, C, scratch, anti);
    for (int r = 0; r < R; ++r)
        isef.row(S.data() + size_t(r) * C, C, scratch);

    // Sign map of the band-limited Laplacian.
    std::vector<uint8_t> bli(N, 0);
    for (int r = borderWidth; r < R - borderWidth; ++r)
        for (int c = borderWidth; c < C - borderWidth; ++c) {
            const size_t i = size_t(r) * C + c;
            bli[i] = S[i] - O[i] > 0 ? 1 : 0;
        }

    // Zero crossings with the right slope, and their adaptive gradient.
    std::vector<float> G(N, 0.0f);
    const int half = windowSize / 2;
    const int r0 = borderWidth, r1 = R - borderWidth - 1;
    const int c0 = borderWidth, c1 = C - borderWidth - 1;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t i = size_t(r) * C + c;
            if (!bli[i])
                continue;
            bool candidate;
            if (!bli[i + C])
                candidate = S[i + C] - S[i - C] > 0;
            else if (!bli[i + 1])
                candidate = S[i + 1] - S[i - 1] > 0;
            else if (!bli[i - C])
                candidate = S[i + C] - S[i - C] < 0;
            else if (!bli[i - 1])
                candidate = S[i + 1] - S[i - 1] < 0;
            else
                candidate = false;
            if (!candidate)
                continue;
            float sum0 = 0, sum1 = 0;
            int n0 = 0, n1 = 0;
            for (int wr = r - half; wr <= r + half; ++wr) {
                const size_t base = size_t(wr) * C;
                for (int wc = c - half; wc <= c + half; ++wc) {
                    const size_t k = base + wc;
                    if (bli[k]) {
                        sum1 += S[k];
                        ++n1;
                    } else {
                        sum0 += S[k];
                        ++n0;
                    }
                }
            }
            const float mean0 = sum0 == 0 ? 0.0f : sum0 / float(n0);
            const float mean1 = sum1 == 0 ? 0.0f : sum1 / float(n1);
            G[i] = mean0 - mean1;
        }
    }

    // Thresholds from the gradient histogram.
    double vmin = std::abs(G[size_t(20) * C + 20]);
    double vmax = vmin;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const double g = G[size_t(r) * C + c];
            vmin = std::min(vmin, g);
            vmax = std::max(vmax, g);
        }
    const double scale = 256.0 / (vmax - vmin + 1.0);
    std::array<qint64, 256> histogram{};
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int bin = int(scale * (double(G[size_t(r) * C + c]) - vmin));
            ++histogram[size_t(std::clamp(bin, 0, 255))];
        }
    const qint64 target = qint64(double(R) * ratio * double(C));
    int k = 255;
    qint64 count = histogram[255];
    while (count < target) {
        --k;
        if (k < 0)
            break;
        count += histogram[size_t(k)];
    }
    const double high = k / scale + vmin;
    const double low = high / 2;

    // Hysteresis tracing. A traced pixel goes on to its first neighbour (in
    // a fixed order) that can still be traced and stops there, so a trace is
    // one path: followed with a loop, however long the chain.
    std::vector<uint8_t> E(N, 0);
    static constexpr int dr[8] = {0, 0, 1, 1, 1, -1, -1, -1};
    static constexpr int dc[8] = {1, -1, 1, 0, -1, -1, 0, 1};
    auto traceable = [&](int r, int c) {
        if (r < 0 || r >= R || c < 0 || c >= C)
            return false;
        const size_t i = size_t(r) * C + c;
        return E[i] == 0 && G[i] != 0.0f;
    };
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            if (!(G[size_t(r) * C + c] > high) || !traceable(r, c))
                continue;
            int pr = r, pc = c;
            for (;;) {
                const size_t i = size_t(pr) * C + pc;
                E[i] = G[i] > low ? 1 : 255;
                int n = 0;
                while (n < 8 && !traceable(pr + dr[n], pc + dc[n]))
                    ++n;
                if (n == 8)
                    break;
                pr += dr[n];
                pc += dc[n];
            }
        }
    }

    EdgeImage edges(W, H);
    for (int y = 0; y <= H - 2; ++y) {
        const uint8_t *e = E.data() + size_t(y + pad) * C + pad;
        for (int x = 1; x <= W - 1; ++x)
            if (e[x] == 1)
                edges.setBlack(x, y);
    }
    return edges;
}

double SkewHoughTransform(const EdgeImage &edges, int angleRange, double precision)
{
    const double p = std::trunc(precision * 10) / 10;
    if (p < 0.1 || p > 1 || angleRange < 0 || angleRange > 180)
        return 0.0;
    const int steps = int(std::nearbyint(1 / p));
    const double step = (1.0 / steps) * 0.017453292519444445;
    const int angleRows = 180 * steps;
    const int half = (angleRange * steps) / 2;
    const int centre = angleRows / 2;
    const int firstRow = centre - half;
    const int lastVoted = centre + half - 2;
    const int lastScanned = centre + half - 1;

    constexpr double fixedOne = 131072.0;
    std::vector<qint64> sinT(static_cast<size_t>(angleRows)), cosT(static_cast<size_t>(angleRows));
    double theta = 0;
    for (int l = 0; l < angleRows; ++l) {
        sinT[size_t(l)] = qint64(std::trunc(std::sin(theta) * fixedOne));
        cosT[size_t(l)] = qint64(std::trunc(std::cos(theta) * fixedOne));
        theta += step;
    }

    const int W = edges.width(), H = edges.height();
    const int halfDiag = int(std::trunc(std::sqrt(double(W) * W + double(H) * H) / 2));
    const int cols = 2 * halfDiag + 1;
    const int scanned = std::max(0, lastScanned - firstRow + 1);
    const int voted = std::max(0, lastVoted - firstRow + 1);
    std::vector<int32_t> accumulator(size_t(scanned) * cols, 0);

    auto rnd = [](qint64 v) -> int {
        return int(v >= 0 ? (v + 65536) >> 17 : -((-v + 65536) >> 17));
    };
    // The cosine term of every column and the sine term of the current row,
    // laid out per voting row, so each vote is one addition.
    std::vector<int32_t> cosTerm(size_t(W) * voted);
    for (int x = 0; x < W; ++x)
        for (int l = 0; l < voted; ++l)
            cosTerm[size_t(x) * voted + l] = rnd(cosT[size_t(firstRow + l)] * (x - W / 2));
    std::vector<int32_t> sinTerm(static_cast<size_t>(voted));
    bool anyVote = false;
    for (int y = 0; y < H; ++y) {
        const uint8_t *line = edges.line(y);
        bool rowReady = false;
        for (int byte = 0; byte < edges.bytesPerLine(); ++byte) {
            if (line[byte] == 0xff)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x >= W || (line[byte] & (0x80 >> bit)))
                    continue;
                if (!rowReady) {
                    for (int l = 0; l < voted; ++l)
                        sinTerm[size_t(l)] = rnd(sinT[size_t(firstRow + l)] * (y - H / 2))
                            + halfDiag;
                    rowReady = true;
                }
                const int32_t *ct = cosTerm.data() + size_t(x) * voted;
                int32_t *acc = accumulator.data();
                for (int l = 0; l < voted; ++l, acc += cols) {
                    const int rho = sinTerm[size_t(l)] + ct[l];
                    if (rho >= 0 && rho < cols) {
                        ++acc[rho];
                        anyVote = true;
                    }
                }
            }
        }
    }
    if (!anyVote)
        return 0.0;

    int best = 0, bestRow = 0;
    for (int l = 0; l < scanned; ++l) {
        const int32_t *acc = accumulator.data() + size_t(l) * cols;
        for (int rho = 0; rho < cols; ++rho)
            if (acc[rho] > best) {
                best = acc[rho];
                bestRow = firstRow + l;
            }
    }
    return bestRow / double(steps) - 90.0;
}

double SkewDetection(const QImage &image, int angleRange, double precision)
{
    if (image.isNull())
        return 0.0;
    return SkewHoughTransform(ShenCastanWorker(image), angleRange, precision);
}

} // namespace reader
