#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Finding the printed frame of a sheet in the straightened, inverted image:
// a density profile per row and per column, the two strongest peaks of each
// as the frame lines, and the box just inside them.
namespace reader {

// Fills vertHist with one entry per image row and horizHist with one entry
// per image column: the sum of gray = (21 R + 71 G + 8 B) div 100 over that
// row or column, then scaled to Trunc(v / max * norm). Both come out all
// zero for an image whose pixels are all black, and empty for a null image.
void CalcDensityHistogram(const QImage& image, std::vector<int>& vertHist, std::vector<int>& horizHist, int normVert,
                          int normHoriz);

// The same over the rectangle x1 <= x < x2, y1 <= y < y2 (clamped to the
// image); the profiles keep one entry per image row and column.
void DensityHistogramWorker(const QImage& image, int x1, int y1, int x2, int y2, int normVert, int normHoriz,
                            std::vector<int>& vertHist, std::vector<int>& horizHist);

struct FramePeaks {
    int best1 = 0;
    int idx1 = 0;
    int best2 = 0;
    int idx2 = 0;

    // A peak's value is at least 7, so a second peak exists when best2 > 0.
    bool hasTwoPeaks() const { return best2 > 0; }
};

// The two frame lines of one profile. Entries of 6 or less (and 255 or
// more) are passed over. A peak is the top of a rise that is followed by a
// kept entry not greater than it, or by a run of passed-over entries that a
// kept entry ends (a valley; the entry after it starts a new rise); a rise
// that lasts to the end is no peak, and on a plateau its first entry is the
// peak. idx1 is the strongest peak, idx2 the strongest of those at least a
// quarter of the profile's length away from it; equal peaks go to the first.
FramePeaks FindFrameLines(const std::vector<int>& profile);

struct FrameBox {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;

    int width() const { return X2 - X1; }
    int height() const { return Y2 - Y1; }
};

// The box 5 pixels inside the two lines of each profile. A profile without
// a second line falls back to the control size of the working view for its
// far line (640 x 480 in the reading windows).
FrameBox frameBoxFromPeaks(FramePeaks columns, FramePeaks rows, QSize controlSize);

} // namespace reader
