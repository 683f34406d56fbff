#include "sheets/reader/skew.h"

#include "platform/imaging/imageops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace reader {

EdgeImage::EdgeImage(int width, int height)
    : w(std::max(0, width)), h(std::max(0, height)), stride((w + 31) / 32 * 4), bits(size_t(stride) * size_t(h), 0xff) {
}

bool EdgeImage::isBlack(int x, int y) const { return !(line(y)[x >> 3] & (0x80 >> (x & 7))); }

void EdgeImage::setBlack(int x, int y) { bits[size_t(y) * stride + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7))); }

int EdgeImage::blackCount() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += isBlack(x, y);
    return n;
}

namespace {

constexpr int borderWidth = 25;
constexpr int pad = borderWidth + 2;

// Recursive ISEF: a causal and an anti-causal first-order pass, summed with
// a shift of one: y[r] = A[r] + B[r + 1], y[last] = A[last].
struct Isef {
    float b, b1, b2;

    // Along the columns of x into out, all columns at once, row by row, so
    // that the inner loops run along memory. The causal pass is stored in
    // out; the anti-causal one is carried as one row.
    void columns(const float* x, float* out, int rows, int cols, std::vector<float>& anti) const {
        for (int c = 0; c < cols; ++c)
            out[c] = b1 * x[c];
        for (int r = 1; r < rows; ++r) {
            const float* xr = x + size_t(r) * cols;
            const float* ap = out + size_t(r - 1) * cols;
            float* ar = out + size_t(r) * cols;
            for (int c = 0; c < cols; ++c)
                ar[c] = b1 * xr[c] + b * ap[c];
        }
        anti.resize(size_t(cols));
        const float* xl = x + size_t(rows - 1) * cols;
        for (int c = 0; c < cols; ++c)
            anti[c] = b2 * xl[c];
        for (int r = rows - 2; r >= 0; --r) {
            const float* xr = x + size_t(r) * cols;
            float* o = out + size_t(r) * cols;
            float* bn = anti.data();
            for (int c = 0; c < cols; ++c) {
                o[c] = o[c] + bn[c];
                bn[c] = b2 * xr[c] + b * bn[c];
            }
        }
    }

    // Along each row of y, in place. Four rows go side by side so that
    // their independent recursions overlap in the processor.
    void rows(float* y, int rows, int cols, std::vector<float>& causal) const {
        constexpr int lanes = 4;
        causal.resize(size_t(cols) * lanes);
        int r = 0;
        for (; r + lanes <= rows; r += lanes) {
            float* line[lanes];
            for (int k = 0; k < lanes; ++k)
                line[k] = y + size_t(r + k) * cols;
            float a[lanes];
            for (int k = 0; k < lanes; ++k) {
                a[k] = b1 * line[k][0];
                causal[size_t(k)] = a[k];
            }
            for (int c = 1; c < cols; ++c)
                for (int k = 0; k < lanes; ++k) {
                    a[k] = b1 * line[k][c] + b * a[k];
                    causal[size_t(c) * lanes + k] = a[k];
                }
            float bn[lanes];
            for (int k = 0; k < lanes; ++k) {
                bn[k] = b2 * line[k][cols - 1];
                line[k][cols - 1] = causal[size_t(cols - 1) * lanes + k];
            }
            for (int c = cols - 2; c >= 0; --c)
                for (int k = 0; k < lanes; ++k) {
                    const float xv = line[k][c];
                    line[k][c] = causal[size_t(c) * lanes + k] + bn[k];
                    bn[k] = b2 * xv + b * bn[k];
                }
        }
        for (; r < rows; ++r) {
            float* line = y + size_t(r) * cols;
            float a = b1 * line[0];
            causal[0] = a;
            for (int c = 1; c < cols; ++c) {
                a = b1 * line[c] + b * a;
                causal[size_t(c)] = a;
            }
            float bn = b2 * line[cols - 1];
            line[cols - 1] = causal[size_t(cols - 1)];
            for (int c = cols - 2; c >= 0; --c) {
                const float xv = line[c];
                line[c] = causal[size_t(c)] + bn;
                bn = b2 * xv + b * bn;
            }
        }
    }
};

// The sign map of S - O along one row: 1 where S exceeds O.
void signRow(const float* S, const float* O, uint8_t* bli, int n) {
    for (int c = 0; c < n; ++c)
        bli[c] = S[c] - O[c] > 0 ? 1 : 0;
}

// The mean of S where the sign map is 0 less its mean where it is 1, over
// the size x size window whose top left pixel is at `first`; an empty sum
// gives a mean of 0. The sums run through the window in row order, as a
// branch each would, with -0.0 added for the pixels of the other sum: that
// leaves every value, signed zeros included, as it was, and spares the
// branches that the sign map's pattern keeps mispredicting.
// The usual 7 x 7 window is known here to the compiler, which lays its
// loops out flat.
template <int fixedSize>
float windowGradient(const float* S, const uint8_t* bli, size_t first, int stride, int anySize) {
    const int size = fixedSize ? fixedSize : anySize;
    float sum0 = 0, sum1 = 0;
    int n1 = 0;
    for (int wr = 0; wr < size; ++wr) {
        const float* s = S + first + size_t(wr) * stride;
        const uint8_t* m = bli + first + size_t(wr) * stride;
        for (int wc = 0; wc < size; ++wc) {
            const bool one = m[wc] != 0;
            sum1 += one ? s[wc] : -0.0f;
            sum0 += one ? -0.0f : s[wc];
            n1 += one;
        }
    }
    const int n0 = size * size - n1;
    const float mean0 = sum0 == 0 ? 0.0f : sum0 / float(n0);
    const float mean1 = sum1 == 0 ? 0.0f : sum1 / float(n1);
    return mean0 - mean1;
}

// The working images, kept between calls on the same thread so that a
// camera's frames do not allocate (and fault in) some 15 MB each; they only
// grow. The gradient and the edge marks are 0 outside the pixels that a
// call touched, and a call puts those back to 0 before it returns: they are
// 0 all over, whatever size comes next. The sign map must be 0 outside its
// band, which moves with the size: it is cleared when the size changes.
struct Workspace {
    int rows = 0;
    int cols = 0;
    std::vector<uint8_t> gray;
    std::vector<float> O, S, G;
    std::vector<uint8_t> bli, E;
    std::vector<float> scratch;
    std::vector<uint32_t> candidates;

    void prepare(int W, int H, int R, int C) {
        gray.resize(size_t(W) * H);
        if (R == rows && C == cols)
            return;
        rows = R;
        cols = C;
        const size_t N = size_t(R) * C;
        for (std::vector<float>* v : {&O, &S, &G})
            if (v->size() < N)
                v->resize(N);
        if (E.size() < N)
            E.resize(N);
        if (bli.size() < N)
            bli.resize(N);
        std::fill_n(bli.begin(), N, uint8_t(0));
    }
};

} // namespace

EdgeImage ShenCastanWorker(const QImage& image, double ratio, double smooth, int windowSize) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return EdgeImage(0, 0);
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int W = rgb.width(), H = rgb.height();
    const int R = H + 2 * pad, C = W + 2 * pad;

    thread_local Workspace ws;
    ws.prepare(W, H, R, C);
    std::vector<uint8_t>& gray = ws.gray;
    for (int y = 0; y < H; ++y)
        imaging::GrayLine(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), W, gray.data() + size_t(y) * W);
    // The border wraps around the image: each padded row is the tail of its
    // gray row, the row, and its head (repeated when the image is narrower
    // than the border).
    std::vector<float>& O = ws.O;
    for (int i = 0; i < R; ++i) {
        const uint8_t* src = gray.data() + size_t(((i - pad) % H + H) % H) * W;
        float* dst = O.data() + size_t(i) * C;
        for (int j = 0; j < C;) {
            const int from = ((j - pad) % W + W) % W;
            const int n = std::min(W - from, C - j);
            for (int k = 0; k < n; ++k)
                dst[j + k] = src[from + k];
            j += n;
        }
    }

    const float b = float(smooth);
    const float b1 = float((1.0 - smooth) / (1.0 + smooth));
    const Isef isef{b, b1, b * b1};
    std::vector<float>& S = ws.S;
    std::vector<float>& scratch = ws.scratch;
    isef.columns(O.data(), S.data(), R, C, scratch);
    isef.rows(S.data(), R, C, scratch);

    // Sign map of the band-limited Laplacian.
    std::vector<uint8_t>& bli = ws.bli;
    for (int r = borderWidth; r < R - borderWidth; ++r) {
        const size_t i = size_t(r) * C + borderWidth;
        signRow(S.data() + i, O.data() + i, bli.data() + i, C - 2 * borderWidth);
    }

    // Zero crossings with the right slope, and their adaptive gradient.
    std::vector<float>& G = ws.G;
    std::vector<uint32_t>& candidates = ws.candidates; // in row order
    candidates.clear();
    const int half = windowSize / 2;
    const int r0 = borderWidth, r1 = R - borderWidth - 1;
    const int c0 = borderWidth, c1 = C - borderWidth - 1;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t i = size_t(r) * C + c;
            // Most of the map is 0: pass over eight of those at a time.
            if (c + 8 <= c1) {
                uint64_t eight;
                std::memcpy(&eight, &bli[i], sizeof eight);
                if (eight == 0) {
                    c += 7;
                    continue;
                }
            }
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
            const size_t first = i - size_t(half) * C - half;
            G[i] = half == 3 ? windowGradient<7>(S.data(), bli.data(), first, C, 7)
                             : windowGradient<0>(S.data(), bli.data(), first, C, 2 * half + 1);
            if (G[i] != 0.0f)
                candidates.push_back(uint32_t(i));
        }
    }

    // Thresholds from the gradient histogram. Only the candidates hold a
    // gradient; every other pixel of the area (and the pixel at (20, 20)
    // that starts the search) holds 0.
    double vmin = std::abs(G[size_t(20) * C + 20]);
    double vmax = vmin;
    const qint64 area = qint64(r1 - r0 + 1) * (c1 - c0 + 1);
    if (qint64(candidates.size()) < area) {
        vmin = std::min(vmin, 0.0);
        vmax = std::max(vmax, 0.0);
    }
    for (uint32_t i : candidates) {
        vmin = std::min(vmin, double(G[i]));
        vmax = std::max(vmax, double(G[i]));
    }
    const double scale = 256.0 / (vmax - vmin + 1.0);
    auto binOf = [&](double g) { return std::clamp(int(scale * (g - vmin)), 0, 255); };
    std::array<qint64, 256> histogram{};
    histogram[size_t(binOf(0.0))] += area - qint64(candidates.size());
    for (uint32_t i : candidates)
        ++histogram[size_t(binOf(G[i]))];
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
    std::vector<uint8_t>& E = ws.E;
    static constexpr int dr[8] = {0, 0, 1, 1, 1, -1, -1, -1};
    static constexpr int dc[8] = {1, -1, 1, 0, -1, -1, 0, 1};
    auto traceable = [&](int r, int c) {
        if (r < 0 || r >= R || c < 0 || c >= C)
            return false;
        const size_t i = size_t(r) * C + c;
        return E[i] == 0 && G[i] != 0.0f;
    };
    // Pixels of G = 0 never start a trace, so the candidates, in row order,
    // are all the starting points there are.
    for (uint32_t start : candidates) {
        int r = int(start / uint32_t(C)), c = int(start % uint32_t(C));
        if (!(G[start] > high) || !traceable(r, c))
            continue;
        for (;;) {
            const size_t i = size_t(r) * C + c;
            E[i] = G[i] > low ? 1 : 255;
            int n = 0;
            while (n < 8 && !traceable(r + dr[n], c + dc[n]))
                ++n;
            if (n == 8)
                break;
            r += dr[n];
            c += dc[n];
        }
    }

    // The pixels marked 1 are the edges, except in column 0 and the last
    // row. Traces only ever mark candidates, so those are all the marks
    // there are to read and to clear.
    EdgeImage edges(W, H);
    for (uint32_t i : candidates) {
        const int y = int(i / uint32_t(C)) - pad, x = int(i % uint32_t(C)) - pad;
        if (E[i] == 1 && y >= 0 && y <= H - 2 && x >= 1 && x <= W - 1)
            edges.setBlack(x, y);
        G[i] = 0.0f;
        E[i] = 0;
    }
    return edges;
}

namespace {

// The black pixels of an edge image, row by row: the columns of each row's
// black pixels, left to right, and for each row that has any its range in
// those columns.
struct BlackRun {
    int32_t y;
    uint32_t begin, end;
};

struct BlackPixels {
    std::vector<int32_t> xs;
    std::vector<BlackRun> rows;
};

BlackPixels blackPixelsOf(const EdgeImage& edges) {
    BlackPixels black;
    const int W = edges.width();
    for (int y = 0; y < edges.height(); ++y) {
        const uint8_t* line = edges.line(y);
        const auto begin = uint32_t(black.xs.size());
        // All-white bytes are passed over; padding bits are white.
        for (int byte = 0; byte < edges.bytesPerLine(); ++byte) {
            if (line[byte] == 0xff)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x < W && !(line[byte] & (0x80 >> bit)))
                    black.xs.push_back(x);
            }
        }
        if (black.xs.size() > begin)
            black.rows.push_back({y, begin, uint32_t(black.xs.size())});
    }
    return black;
}

// The votes of one image row's black pixels, in columns x .. end, for the
// angle row whose terms are s (the row's) and cosTerm (each column's).
void voteRun(int32_t* const lane[4], int32_t s, const int32_t* x, const int32_t* end, const int32_t* cosTerm) {
    int32_t* c0 = lane[0] + s;
    int32_t* c1 = lane[1] + s;
    int32_t* c2 = lane[2] + s;
    int32_t* c3 = lane[3] + s;
    for (; end - x >= 4; x += 4) {
        ++c0[cosTerm[x[0]]];
        ++c1[cosTerm[x[1]]];
        ++c2[cosTerm[x[2]]];
        ++c3[cosTerm[x[3]]];
    }
    for (; x < end; ++x)
        ++c0[cosTerm[*x]];
}

// The counts of one angle row, the four copies' sum, and the largest of
// them; the copies are left at 0.
int sumLanes(int32_t* const lane[4], int cols) {
    int32_t* __restrict c0 = lane[0];
    int32_t* __restrict c1 = lane[1];
    int32_t* __restrict c2 = lane[2];
    int32_t* __restrict c3 = lane[3];
    int best = 0;
    for (int rho = 0; rho < cols; ++rho) {
        best = std::max(best, c0[rho] + c1[rho] + c2[rho] + c3[rho]);
        c0[rho] = c1[rho] = c2[rho] = c3[rho] = 0;
    }
    return best;
}

} // namespace

double SkewHoughTransform(const EdgeImage& edges, int angleRange, double precision) {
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
    const int voted = std::max(0, lastVoted - firstRow + 1);

    // v / 131072 to the nearest integer, halves away from zero: for a
    // negative v, ceil((v - 65536) / 131072) = floor((v + 65535) / 131072).
    auto rnd = [](qint64 v) -> int32_t { return int32_t((v + 65536 + (v >> 63)) >> 17); };
    const BlackPixels black = blackPixelsOf(edges);
    if (black.xs.empty())
        return 0.0;
    // One angle row at a time, so that its counts stay in the cache: the
    // sine term of every image row and the cosine term of every column are
    // tabled for the row, and each vote is a look-up and an addition on the
    // image row's part of the counts.
    std::vector<int32_t> sinTerm(static_cast<size_t>(H)), cosTerm(static_cast<size_t>(W));
    // |dx cos + dy sin| stays within halfDiag + 1 and each of the two
    // roundings adds at most one half: two cells either side hold any vote.
    constexpr int spill = 2;
    const size_t laneSize = size_t(cols) + 2 * spill;
    std::vector<int32_t> lanes(4 * laneSize, 0);
    // Only the strongest count matters, and the first angle row that holds
    // it: the scan runs over each row's counts as they are summed. The row
    // after the last voting one holds no vote and cannot win.
    int best = 0, bestRow = 0;
    for (int l = 0; l < voted; ++l) {
        const qint64 sl = sinT[size_t(firstRow + l)], cl = cosT[size_t(firstRow + l)];
        for (int y = 0; y < H; ++y)
            sinTerm[size_t(y)] = rnd(sl * (y - H / 2)) + halfDiag;
        for (int x = 0; x < W; ++x)
            cosTerm[size_t(x)] = rnd(cl * (x - W / 2));
        // Neighbouring pixels of a line vote for the same cell; four
        // interleaved copies of the row keep those increments from waiting
        // on each other.
        // Each copy has `spill` cells on either side for the few votes that
        // rounding puts just outside 0 .. 2 halfDiag; they are dropped.
        // The copies are emptied as they are summed.
        int32_t* lane[4];
        for (int k = 0; k < 4; ++k)
            lane[k] = lanes.data() + size_t(k) * laneSize + spill;
        for (const BlackRun& run : black.rows)
            voteRun(lane, sinTerm[size_t(run.y)], black.xs.data() + run.begin, black.xs.data() + run.end,
                    cosTerm.data());
        const int rowBest = sumLanes(lane, cols);
        if (rowBest > best) {
            best = rowBest;
            bestRow = firstRow + l;
        }
        for (int k = 0; k < 4; ++k) {
            std::fill(lane[k] - spill, lane[k], 0);
            std::fill(lane[k] + cols, lane[k] + cols + spill, 0);
        }
    }
    if (best == 0)
        return 0.0; // no vote was cast: no line to go by
    return bestRow / double(steps) - 90.0;
}

double SkewDetection(const QImage& image, int angleRange, double precision) {
    if (image.isNull())
        return 0.0;
    return SkewHoughTransform(ShenCastanWorker(image), angleRange, precision);
}

} // namespace reader
