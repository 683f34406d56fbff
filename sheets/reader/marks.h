#pragma once

#include "platform/imaging/imageops.h"
#include "sheets/reader/frame.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The bubble grid and the reading of marks from it.
namespace reader {

// The point that a camera shows at the fractions p (from the left edge to
// the right) and q (from the top to the bottom) of a quadrilateral, by the
// projective map of the unit square onto its four corners. For an upright
// box this is its top-left corner plus (width * p, height * q).
QPointF mapQuad(const FrameQuad& quad, double p, double q);

// Where the printed sheet lies in the reading copy. The frame lines are
// found where a scan from the left or from the top first meets their print:
// the left and top lines at their outer edges, the right and bottom ones at
// their inner edges, so the lines found enclose the frame rectangle moved
// left and up by half the line's width, at its full width and height. A
// design point maps through them whatever the size, slant or perspective
// the sheet is seen with; DKaydir and YKaydir then move it by whole pixels.
struct SheetGrid {
    FrameQuad lines;
    QSizeF frame; // the printed frame rectangle, design units
    int DKaydir = 0;
    int YKaydir = 0;

    QPointF at(double x, double y) const;
};

// The mark score of a bubble: how much of its inside is marked, as a share
// of 121, the count of the 11 x 11 pixel window the thresholds MinOkuma and
// Ciftark were first set on. A point inside the bubble counts as marked when
// the mean gray of a patch around it, a third of the bubble across, is at
// least a quarter darker than the paper around the bubble. So a mark reads
// the same at any size and in any light; a pencil fill from light grey to
// black counts whole; a tick's or a dot's thin lines, a smudge left by an
// eraser and the bubble's printed ring count little or nothing. In a
// picture of only two colours (a black-and-white scan) a fill the scanner
// left as many separate grains spread over the inside also counts, scored
// by the share of the inside they reach.
inline constexpr int fullMarkScore = 121;

// A ring contrast (MarkSampler::ringContrast) below this shows no printed
// ring.
inline constexpr double ringsSeen = 0.02;

class MarkSampler {
public:
    // Samples `readCopy` at the places `grid` gives, and paints every
    // sampled pixel of `working` (when not null and of the same size) red
    // when marked and yellow when not.
    MarkSampler(const QImage& readCopy, QImage* working, const SheetGrid& grid);

    // The mark score (0 to fullMarkScore) of the printed bubble centred at
    // (x, y), design units. Places outside the picture count as paper.
    int CountMarkPixels(double x, double y);
    // In a picture of two levels, whether the last bubble counted lies near
    // the limits of the grainy fill: a few grains more or fewer would
    // change whether it reads as a mark, as where the scanner kept only
    // some of a light pencil's grains.
    bool nearFillLimit() const { return m_nearFillLimit; }
    // The picture as the camera gave it, before its light was evened:
    // `picture`, and where a point p of the reading copy lies in it,
    // turn.source(p + cut) + crop. Without it no bubble is seen as washed
    // out.
    struct Unevened {
        QImage picture; // RGB32 or ARGB32
        imaging::TurnGeometry turn;
        QPointF cut;
        QPointF crop;
    };
    void setUnevened(const Unevened& view);
    // Whether the last bubble counted, read as no clear mark, lies in a
    // washed-out spot: a glare where the paper is clearly brighter than the
    // sheet's own paper and the bubble's printed ring no longer shows, so a
    // mark there would not show either.
    bool washedOut() const { return m_washedOut; }

    // How plainly a printed ring shows around the place (x, y): along the
    // bubble's two sides, how much darker its outline is than the paper
    // just inside and just outside it, as a share of that paper's gray (the
    // median over the side). About 0 where no bubble is printed or where a
    // mark fills the bubble; the top and bottom are left out, so a rule
    // running down through the place adds nothing.
    double ringContrast(double x, double y) const;

private:
    struct Place {
        QPointF centre;
        QPointF ex; // pixels per design unit across ...
        QPointF ey; // ... and down
        double pixelsPerRadius;
    };
    Place place(double x, double y) const;
    // Gray at a point, -1 outside the picture.
    inline int grayAt(QPointF at) const;
    // For a picture of two levels: counts the separate pieces of ink inside
    // the bubble at `at` into m_grains and the parts of the inside they
    // reach into m_fillParts; false when no ink lies within the patches'
    // reach.
    bool findGrains(const Place& at);
    // Whether the bubble at (x, y) lies in a washed-out spot (see
    // washedOut).
    bool inGlare(double x, double y, const Place& at);
    // Gray of the unevened picture at a point of the reading copy, -1
    // outside it.
    int unevenedGray(QPointF at) const;

    std::optional<Unevened> m_unevened;
    const uchar* m_unevenedBits = nullptr;
    float m_sheetPaper = -1; // of the unevened picture; worked out when first needed
    bool m_washedOut = false;

    QImage m_source;
    const uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    QImage* m_paint;
    uchar* m_paintBits = nullptr; // of m_paint, when it is painted
    qsizetype m_paintStride = 0;
    SheetGrid m_grid;
    std::vector<float> m_darkness;
    std::vector<float> m_paper;
    std::vector<float> m_sums;
    std::vector<float> m_counts;
    std::vector<QPoint> m_pixels; // (-1, -1) outside the picture
    // The picture holds two colours only (a black-and-white scan): the
    // darker is ink, the lighter paper.
    bool m_twoLevel = false;
    QRgb m_ink = 0;
    std::vector<char> m_parts;
    std::vector<int> m_grainStack;
    int m_grains = 0;    // separate pieces of ink inside the bubble
    int m_fillParts = 0; // of its twelve equal parts, those they reach
    bool m_nearFillLimit = false;
};

// How far a bubble's score may move before a reading counts as doubtful:
// a decision that such a move of the counts would change lies close to a
// threshold, and the teacher should look at it.
inline constexpr int doubtMargin = 8;

struct MarkChoice {
    QChar mark = u' ';
    bool doubtful = false;
};

// One character from the scores of the bubbles of a row (or column), in
// alphabet order; alphabet places that hold a space are no printed bubble
// and never read. The darkest bubble gives its letter when its score is
// above minOkuma; any other bubble above minOkuma within ciftark of it makes
// the row a double mark "*", whatever else the row holds. No score above
// minOkuma gives a space. The choice is doubtful when the scores moved by
// doubtMargin (all down, all up, or the darkest against the rest by half
// of it each way) would give another character.
MarkChoice chooseMark(const QList<int>& counts, const QString& alphabet, int minOkuma, int ciftark);

// Characters read from bubbles, and per character '?' where the choice was
// doubtful or a bubble of the line lay near the limits of a grainy fill
// (MarkSampler::nearFillLimit), ' ' elsewhere.
struct MarkReading {
    QString text;
    QString doubts;
    // A line held a washed-out bubble (MarkSampler::washedOut): what it
    // reads cannot be trusted, whether blank, one letter or a double.
    bool washedOut = false;
};

// One character per row: the bubble of the k-th alphabet character of row j
// is at (columns[k], rows[j]), design units.
MarkReading ReadMarkRows(MarkSampler& sampler, const QList<double>& columns, const QList<double>& rows,
                         const QString& alphabet, int minOkuma, int ciftark);
// One character per column: the bubble of the k-th alphabet character of
// column c is at (columns[c], rows[k]).
MarkReading ReadMarkColumns(MarkSampler& sampler, const QList<double>& columns, const QList<double>& rows,
                            const QString& alphabet, int minOkuma, int ciftark);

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
