#pragma once

#include "sheets/reader/frame.h"

#include <QImage>
#include <QList>
#include <QString>

// The bubble grid and the reading of marks from it.
namespace reader {

// Pixel positions of bubble centres along one side of the frame box:
// Round(extent * percent / 100) + shift, halves going to the even neighbour.
QList<int> placeGrid(const QList<double>& percents, int extent, int shift);

// Bubble centres on a frame seen in perspective: the point that a camera
// shows at p percent of the way from the left edge to the right and q
// percent from the top to the bottom, by the projective map of the box onto
// its four corners, rounded (halves to even) and shifted by the spinners.
// For an upright box with its top-left corner at the origin this is
// placeGrid's Round(width * p / 100) + DKaydir and
// Round(height * q / 100) + YKaydir.
struct BubbleGrid {
    FrameQuad box;
    int DKaydir = 0;
    int YKaydir = 0;

    QPoint at(double p, double q) const;
};

// Counts the dark pixels (red below 128) of the 11 x 11 window around a
// bubble centre in the reading copy, and paints every sampled pixel of the
// working image red when dark and yellow when not. Pixels outside the
// image count as not dark and are not painted. Both images must have the
// same size; the working image may be null, and then nothing is painted.
class MarkSampler {
public:
    MarkSampler(const QImage& readCopy, QImage* working);

    int CountMarkPixels(int x, int y);

private:
    QImage source;
    QImage* paint;
};

// One character from the counts of the bubbles of a row (or column), in
// alphabet order: the first count above minOkuma gives its letter; a later
// count within ciftark of the best gives "*"; a clearly weaker one brings
// back the best letter; a clearly stronger one becomes the best. No count
// above minOkuma gives a space.
QChar chooseMark(const QList<int>& counts, const QString& alphabet, int minOkuma, int ciftark);

// One character for each of the first rowCount rows; the bubble of the k-th
// alphabet character of row j is at (gridX[k], gridY[j]).
QString ReadMarkRows(MarkSampler& sampler, const QList<int>& gridX, const QList<int>& gridY, const QString& alphabet,
                     int minOkuma, int ciftark, int rowCount);

// One character for each of the first columnCount columns; the bubble of the
// k-th alphabet character of column c is at (gridX[c], gridY[k]).
QString ReadMarkColumns(MarkSampler& sampler, const QList<int>& gridX, const QList<int>& gridY, const QString& alphabet,
                        int minOkuma, int ciftark, int columnCount);

// As ReadMarkRows and ReadMarkColumns, with the bubbles of the k-th
// alphabet character of a row (column) at grid.at(columns[k], rows[j])
// (grid.at(columns[c], rows[k])).
QString ReadMarkRows(MarkSampler& sampler, const BubbleGrid& grid, const QList<double>& columns,
                     const QList<double>& rows, const QString& alphabet, int minOkuma, int ciftark);
QString ReadMarkColumns(MarkSampler& sampler, const BubbleGrid& grid, const QList<double>& columns,
                        const QList<double>& rows, const QString& alphabet, int minOkuma, int ciftark);

// The booklet whose key matches the answers in the most positions, letters
// compared without regard to case. Four keys: "A" unless a later key has
// strictly more matches (ties go to the earlier key). Two keys: "B" only
// when B has strictly more matches than A.
QString DetectBooklet(const QString& keyA, const QString& keyB, const QString& keyC, const QString& keyD,
                      const QString& answers);
QString DetectBooklet(const QString& keyA, const QString& keyB, const QString& answers);

// Positions where key and answers agree, up to the shorter of the two.
int bookletMatches(const QString& key, const QString& answers);

} // namespace reader
