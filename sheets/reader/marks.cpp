#include "sheets/reader/marks.h"

#include <cmath>
#include <cstdlib>

namespace reader {

QList<int> placeGrid(const QList<double>& percents, int extent, int shift) {
    QList<int> grid;
    grid.reserve(percents.size());
    for (double p : percents)
        grid.append(int(std::nearbyint(double(extent) * p / 100.0)) + shift);
    return grid;
}

QPoint BubbleGrid::at(double p, double q) const {
    // The projective map of the square 0..100 x 0..100 onto the four
    // corners: x = (a p + b q + 100 c) / (g p + h q + 100), y likewise. For
    // a parallelogram g = h = 0, and for an upright box with its top-left
    // corner at the origin x is width * p / 100 and y height * q / 100, with
    // the same roundings as placeGrid.
    const double x0 = box.topLeft.x(), y0 = box.topLeft.y(), x1 = box.topRight.x(), y1 = box.topRight.y();
    const double x2 = box.bottomRight.x(), y2 = box.bottomRight.y(), x3 = box.bottomLeft.x(), y3 = box.bottomLeft.y();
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
    const double w = g * p + h * q + 100.0;
    const double x = (a * p + b * q + 100.0 * x0) / w, y = (d * p + e * q + 100.0 * y0) / w;
    return QPoint(int(std::nearbyint(x)) + DKaydir, int(std::nearbyint(y)) + YKaydir);
}

MarkSampler::MarkSampler(const QImage& readCopy, QImage* working)
    : source(readCopy.format() == QImage::Format_RGB32 ? readCopy : readCopy.convertToFormat(QImage::Format_RGB32)),
      paint(working) {
    if (paint && !paint->isNull() && paint->format() != QImage::Format_RGB32)
        *paint = paint->convertToFormat(QImage::Format_RGB32);
}

int MarkSampler::CountMarkPixels(int x, int y) {
    if (source.isNull())
        return 0;
    const bool painting = paint && !paint->isNull() && paint->size() == source.size();
    const uchar* from = source.constBits();
    const qsizetype fromStride = source.bytesPerLine();
    uchar* to = painting ? paint->bits() : nullptr;
    const qsizetype toStride = painting ? paint->bytesPerLine() : 0;
    int count = 0;
    for (int xx = x - 5; xx <= x + 5; ++xx) {
        if (xx < 0 || xx >= source.width())
            continue;
        for (int yy = y - 5; yy <= y + 5; ++yy) {
            if (yy < 0 || yy >= source.height())
                continue;
            const bool dark = qRed(reinterpret_cast<const QRgb*>(from + yy * fromStride)[xx]) < 128;
            if (painting)
                reinterpret_cast<QRgb*>(to + yy * toStride)[xx] = dark ? qRgb(255, 0, 0) : qRgb(255, 255, 0);
            count += dark;
        }
    }
    return count;
}

QChar chooseMark(const QList<int>& counts, const QString& alphabet, int minOkuma, int ciftark) {
    bool found = false;
    QChar result = u' ';
    int best = 0;
    for (int pos = 0; pos < counts.size() && pos < alphabet.size(); ++pos) {
        const int c = counts[pos];
        if (c <= minOkuma)
            continue;
        if (!found) {
            found = true;
            result = alphabet[pos];
            best = pos;
        } else if (std::abs(counts[best] - c) < ciftark) {
            result = u'*';
        } else if (c < counts[best]) {
            result = alphabet[best];
        } else {
            result = alphabet[pos];
            best = pos;
        }
    }
    return result;
}

namespace {

// Reads `lines` characters; bubbleAt(line, k) gives the centre of the k-th
// alphabet bubble of a line.
template <typename At>
QString readLines(MarkSampler& sampler, const QString& alphabet, int minOkuma, int ciftark, int lines, At bubbleAt) {
    QString text;
    QList<int> counts(alphabet.size());
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k < alphabet.size(); ++k) {
            const QPoint centre = bubbleAt(line, k);
            counts[k] = sampler.CountMarkPixels(centre.x(), centre.y());
        }
        text.append(chooseMark(counts, alphabet, minOkuma, ciftark));
    }
    return text;
}

} // namespace

QString ReadMarkRows(MarkSampler& sampler, const QList<int>& gridX, const QList<int>& gridY, const QString& alphabet,
                     int minOkuma, int ciftark, int rowCount) {
    return readLines(sampler, alphabet, minOkuma, ciftark, rowCount,
                     [&](int row, int k) { return QPoint(gridX.value(k), gridY.value(row)); });
}

QString ReadMarkColumns(MarkSampler& sampler, const QList<int>& gridX, const QList<int>& gridY, const QString& alphabet,
                        int minOkuma, int ciftark, int columnCount) {
    return readLines(sampler, alphabet, minOkuma, ciftark, columnCount,
                     [&](int column, int k) { return QPoint(gridX.value(column), gridY.value(k)); });
}

QString ReadMarkRows(MarkSampler& sampler, const BubbleGrid& grid, const QList<double>& columns,
                     const QList<double>& rows, const QString& alphabet, int minOkuma, int ciftark) {
    return readLines(sampler, alphabet, minOkuma, ciftark, int(rows.size()),
                     [&](int row, int k) { return grid.at(columns.value(k), rows[row]); });
}

QString ReadMarkColumns(MarkSampler& sampler, const BubbleGrid& grid, const QList<double>& columns,
                        const QList<double>& rows, const QString& alphabet, int minOkuma, int ciftark) {
    return readLines(sampler, alphabet, minOkuma, ciftark, int(columns.size()),
                     [&](int column, int k) { return grid.at(columns[column], rows.value(k)); });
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
