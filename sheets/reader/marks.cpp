#include "sheets/reader/marks.h"

#include "platform/imaging/imageops.h"
#include "sheets/reader/readingtables.h"

#include <algorithm>
#include <array>
#include <cmath>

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
// has pixels, from 3 up to 8), out to the ring of paper around it.
constexpr int maxSamplesPerRadius = 8;
constexpr int minSamplesPerRadius = 3;
constexpr double paperInner = 1.15; // the ring of paper, in bubble radii
constexpr double paperOuter = 1.5;
// The brightest fifth of that ring is taken as the paper: the neighbours'
// rings, the question numbers and a neighbour's mark reach into the rest.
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

} // namespace

MarkSampler::MarkSampler(const QImage& readCopy, QImage* working, const SheetGrid& grid)
    : m_source(readCopy.format() == QImage::Format_RGB32 ? readCopy : readCopy.convertToFormat(QImage::Format_RGB32)),
      m_paint(working), m_grid(grid) {
    if (m_paint && !m_paint->isNull() && m_paint->format() != QImage::Format_RGB32)
        *m_paint = m_paint->convertToFormat(QImage::Format_RGB32);
}

int MarkSampler::CountMarkPixels(double x, double y) {
    if (m_source.isNull())
        return 0;
    constexpr double radius = bubbleDiameter / 2;
    const QPointF centre = m_grid.at(x, y);
    const QPointF ex = (m_grid.at(x + 1, y) - m_grid.at(x - 1, y)) / 2;
    const QPointF ey = (m_grid.at(x, y + 1) - m_grid.at(x, y - 1)) / 2;
    const double pixelsPerRadius = radius * (std::hypot(ex.x(), ex.y()) + std::hypot(ey.x(), ey.y())) / 2;
    const int k = std::clamp(int(std::lround(pixelsPerRadius)), minSamplesPerRadius, maxSamplesPerRadius);
    const double step = radius / k;
    const int n = int(std::ceil(paperOuter * k));
    const int side = 2 * n + 1;
    const QPointF stepX = ex * step, stepY = ey * step;

    // Gray of every lattice point, -1 outside the picture; a histogram of
    // the paper ring.
    const int w = m_source.width(), h = m_source.height();
    const uchar* bits = m_source.constBits();
    const qsizetype stride = m_source.bytesPerLine();
    m_darkness.assign(size_t(side) * side, 0.f);
    m_pixels.assign(size_t(side) * side, QPoint(-1, -1));
    std::array<int, 256> ring{};
    int ringCount = 0;
    const double inner2 = paperInner * paperInner * k * k, outer2 = paperOuter * paperOuter * k * k;
    for (int j = -n; j <= n; ++j) {
        for (int i = -n; i <= n; ++i) {
            const QPointF at = centre + stepX * i + stepY * j;
            const int px = int(std::floor(at.x() + 0.5)), py = int(std::floor(at.y() + 0.5));
            const size_t index = size_t(j + n) * side + size_t(i + n);
            if (px < 0 || py < 0 || px >= w || py >= h) {
                m_darkness[index] = -1.f;
                continue;
            }
            m_pixels[index] = QPoint(px, py);
            const int gray = imaging::grayOf(reinterpret_cast<const QRgb*>(bits + py * stride)[px]);
            m_darkness[index] = float(gray);
            const double d2 = double(i) * i + double(j) * j;
            if (d2 >= inner2 && d2 <= outer2) {
                ++ring[gray];
                ++ringCount;
            }
        }
    }
    int paper = 255;
    if (ringCount > 0) {
        const int wanted = int(std::ceil(paperShare * ringCount));
        int seen = 0;
        for (int g = 0; g < 256; ++g) {
            seen += ring[g];
            if (seen >= wanted) {
                paper = g;
                break;
            }
        }
    }
    const float range = float(std::max(paper, leastPaper));
    const double reach2 = patchReach * patchReach * k * k;
    for (int j = -n; j <= n; ++j) {
        for (int i = -n; i <= n; ++i) {
            float& v = m_darkness[size_t(j + n) * side + size_t(i + n)];
            const bool within = double(i) * i + double(j) * j <= reach2;
            v = !within || v < 0 ? -1.f : std::clamp((float(paper) - v) / range, 0.f, 1.f);
        }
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
            const size_t at = size_t(j + 1) * sumSide + i + 1, above = size_t(j) * sumSide + i + 1;
            m_sums[at] = m_sums[above] + row;
            m_counts[at] = m_counts[above] + rowCount;
        }
    }
    const int patch = std::max(1, int(std::lround(patchRadius * k)));
    const bool painting = m_paint && !m_paint->isNull() && m_paint->size() == m_source.size();
    const double inside2 = insideRadius * insideRadius * k * k;
    int marked = 0, total = 0;
    for (int j = -n; j <= n; ++j) {
        for (int i = -n; i <= n; ++i) {
            if (double(i) * i + double(j) * j > inside2)
                continue;
            const int x0 = i + n - patch, x1 = i + n + patch + 1, y0 = j + n - patch, y1 = j + n + patch + 1;
            auto box = [&](const std::vector<float>& t) {
                return t[size_t(y1) * sumSide + x1] - t[size_t(y0) * sumSide + x1] - t[size_t(y1) * sumSide + x0] +
                       t[size_t(y0) * sumSide + x0];
            };
            // A point outside the picture is paper, whatever lies beside it.
            const bool inPicture = m_darkness[size_t(j + n) * side + size_t(i + n)] >= 0;
            const float count = box(m_counts);
            const bool dark = inPicture && box(m_sums) >= markDarkness * count;
            ++total;
            marked += dark;
            const QPoint pixel = m_pixels[size_t(j + n) * side + size_t(i + n)];
            if (painting && pixel.x() >= 0)
                m_paint->setPixel(pixel, dark ? qRgb(255, 0, 0) : qRgb(255, 255, 0));
        }
    }
    return total ? int(std::lround(double(fullMarkScore) * marked / total)) : 0;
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
        for (int k = 0; k < alphabet.size(); ++k) {
            if (alphabet[k] == u' ') {
                counts[k] = 0;
                continue;
            }
            const QPointF place = bubbleAt(line, k);
            counts[k] = sampler.CountMarkPixels(place.x(), place.y());
        }
        const MarkChoice choice = chooseMark(counts, alphabet, minOkuma, ciftark);
        reading.text.append(choice.mark);
        reading.doubts.append(choice.doubtful ? u'?' : u' ');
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
