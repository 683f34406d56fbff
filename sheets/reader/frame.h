#pragma once

#include "platform/imaging/imageops.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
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
// kept entry not greater than it, or by a run of passed-over entries (a
// valley; a kept entry after it starts a new rise); a rise whose top is the
// profile's last entry is no peak, and on a plateau its first entry is the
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

// Corners of a quadrilateral, in pixels, and how far each side bows from
// the straight line between its corners: a curled sheet shows its frame
// lines as gentle arcs. A side's bow is the distance of its middle from
// that straight line, along y for the top and bottom sides and along x for
// the others (positive: down or to the right); along the side the arc
// departs from the line by bow * 4 u (1 - u), u = 0 to 1 from corner to
// corner.
struct FrameQuad {
    QPointF topLeft, topRight, bottomLeft, bottomRight;
    double topBow = 0, bottomBow = 0, leftBow = 0, rightBow = 0;

    // The same corners moved by (dx, dy).
    FrameQuad translated(double dx, double dy) const;
    // Each corner moved by `by` pixels towards the inside along x and y.
    FrameQuad inset(double by) const;
    // The smallest rectangle of whole pixels holding the four sides.
    QRect bounds() const;
    // What the bows add at the point u of the way from the left side to
    // the right and v from the top to the bottom (0 to 1): each pair of
    // opposite sides' arcs, blended by the distance from them.
    QPointF bowAt(double u, double v) const;
};

// A held sheet is seen in perspective, and the skew found is that of one
// of its lines, so the frame is a quadrilateral whose sides may still slant
// by several degrees in the straightened image. Each frame line is the
// line, slanting up to frameLineSlant degrees either way, that has bright
// pixels at the most places along its length: a frame line runs unbroken,
// which no column of marks or line of text does, however many pixels they
// hold. The vertical lines are sought on either side of the middle between
// the two peaks of `columns` (the image's middle without two), the
// horizontal ones likewise by `rows`, among the run starts of an image of
// that size. Empty when a side holds no bright pixel.
inline constexpr double frameLineSlant = 15.0;

// Where the bright runs of an inverted image start: the first pixel of
// every run along a row (for the upright lines) and of every run down a
// column (for the level ones), both in rows order. A line gives one point
// per place along however thick it is, a blot of ink only its edge. A
// frame over 800 pixels wide is seen in blocks of 2 x 2 pixels (scale 2),
// a block bright when any of its pixels is: the lines are only placed
// roughly here, and the refinement finds their pixels. A frame full of
// noise keeps every k-th start only.
struct BrightRuns {
    int scale = 1;
    std::vector<QPoint> alongRows;   // in blocks
    std::vector<QPoint> downColumns; // in blocks
};

// One pass over the straightened, inverted image: its profiles as
// CalcDensityHistogram(image, rows, columns, norm, norm) gives them, and
// where its bright runs start, bright being a gray of `bright` or more.
struct FrameScan {
    std::vector<int> rows;
    std::vector<int> columns;
    BrightRuns runs;
};

FrameScan scanFrame(const QImage& inverted, int norm, int bright = 128);
// The same of a turned image made row by row.
FrameScan scanFrame(const imaging::TurnedRows& inverted, int norm, int bright = 128);

// The strongest line of each side, as a quad.
std::optional<FrameQuad> findFrameQuad(const BrightRuns& runs, QSize size, const FramePeaks& columns,
                                       const FramePeaks& rows);

// Up to four candidate lines for each side of the frame, found as
// findFrameQuad finds its lines, strongest first: a rule printed inside the
// frame, a line of the desk or a column of marks may be as strong as the
// frame line. Each candidate is placed at quarter degrees when first asked
// for.
class FrameLineCandidates {
public:
    enum Side { Left, Right, Top, Bottom };
    using Pick = std::array<int, 4>; // a candidate of each side, by Side

    // A line in pixels: across = offset + slope * (along - middle), where
    // across is x for the upright lines and y for the level ones.
    struct Placed {
        double offset;
        double slope;
        double middle;
        int votes;
    };

    FrameLineCandidates(const BrightRuns& runs, QSize size, const FramePeaks& columns, const FramePeaks& rows);

    // Every side has a candidate.
    bool found() const;
    int count(Side side) const;
    Placed line(Side side, int i) const;
    FrameQuad quad(const Pick& pick) const;

private:
    struct Sides;
    std::shared_ptr<const Sides> m_sides;
    mutable std::array<std::vector<std::optional<Placed>>, 4> m_lines;
    int m_scale = 1;
    int m_midX = 0;
    int m_midY = 0;
};

// The print of the straightened sheet, pixel by pixel, as the frame lines
// are placed and checked on it.
class FramePrint {
public:
    // The bright pixels (gray at least 128) of an inverted image.
    explicit FramePrint(const QImage& inverted);
    // The pixels darker than `limit` (gray) of `evened`, a frame whose light
    // has been evened out so that its paper is near white all over, at the
    // places they take when `evened` is turned by `angle` as Rotate turns
    // it. A camera blurs the thin printed line to half the paper's
    // brightness or less, short of the black that the working image keeps,
    // but far below the paper around it.
    FramePrint(const QImage& evened, double angle, int limit);

    bool operator()(int x, int y) const;

private:
    // The picture's lines are looked up once, not on every point.
    void holdLines();

    QImage m_rgb;
    const uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    // The turn as whole numbers over 2^32: a point's place in the picture
    // is (origin + x * perX + y * perY) >> 32 along each axis, rounded as
    // the turn rounds it, without a floating-point step on every look-up.
    bool m_turned = false;
    std::array<qint64, 2> m_origin{}, m_perX{}, m_perY{};
    int m_limit = 128;
    bool m_dark = false; // print is dark (the evened frame) rather than bright
};

// The four lines placed again on the print: along each line of the rough
// quad, every 2 pixels, the start of the printed run across it nearest to
// it (within 6 pixels), and a straight line fitted to those starts. Empty
// when a line has such a start at fewer than 90 % of its points within 1.5
// pixels of the fit.
std::optional<FrameQuad> refineFrameQuad(const FramePrint& print, const FrameQuad& rough);

// The frame among the candidates, placed on the print: the strongest line
// of each side first, refined. A frame line ends at the frame's corners,
// where a rule inside the frame ends short of the lines across it: where
// a line runs on beyond a corner, past the thickness of a frame line, the
// line across it there lies inside the frame, and the strongest candidate
// further out takes its place. Empty when the lines cannot be refined.
std::optional<FrameQuad> placeFrame(const FramePrint& print, const FrameLineCandidates& candidates);

// Whether each of the four lines is printed along its length, as a frame
// line is: at points every 2 pixels between its corners (its bow
// followed), print within 3 pixels across it, but for at most
// maximumLineGaps gaps of 3 points or more that take at most
// maximumGapShare of it (a glare spot or a thumb over the line) and for
// 1 - minimumLineCover of it elsewhere (specks of noise). A text line, a
// rule or an edge of the desk taken for a frame line has gaps all along.
inline constexpr double minimumLineCover = 0.98;
inline constexpr int maximumLineGaps = 2;
inline constexpr double maximumGapShare = 0.35;
bool frameLinesWhole(const FramePrint& print, const FrameQuad& lines);

// The frame sought among more lines than placeFrame weighs, for a sheet
// on a busy desk: a tiled or striped desk draws lines across the whole
// picture, longer than the frame's, and the frame's own lines need not be
// among the strongest. Up to searchCandidates upright and as many level
// lines at least 1/searchShare as strong as the strongest are paired into
// quadrilaterals whose sides are at least searchSmallestSide of the
// picture's shorter side. A frame's four lines are each printed along 60 %
// of their length between its corners at least and end there: a line that
// runs on beyond a corner belongs to the desk's pattern or lies inside the
// frame. Of the quadrilaterals so drawn, the one whose sides have print
// along the most of their length, less where they have none, is refined
// and checked as the frame (frameLinesWhole); then the next, up to
// searchTries of them. Empty when none holds.
inline constexpr size_t searchCandidates = 14;
inline constexpr int searchShare = 5;
inline constexpr double searchSmallestSide = 0.15;
inline constexpr size_t searchTries = 3;
std::optional<FrameQuad> searchFrame(const FramePrint& print, const BrightRuns& runs, QSize size);

// The share (0 to 1) of the points along each of the four lines between
// their corners where there is print within 3 pixels across the line; the
// least of the four is returned. A true frame line is dark along all its
// length; a text line, a rule or an edge of the desk taken for one is not.
double frameLineCover(const FramePrint& print, const FrameQuad& lines);

} // namespace reader
