#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <array>
#include <cmath>
#include <memory>

// Image clean-up operations for camera frames of answer sheets.
//
// Every operation works in place on an image that it first brings to
// QImage::Format_RGB32 (a null image stays null and is left alone). The
// formulas are chosen for sheets held by hand in front of a camera: paper
// that is lit unevenly, pencil marks that are dark but not black, and a
// desk or wall around the sheet. Channel values are clamped to 0..255.
namespace imaging {

enum class AntiAliasMode { Fast };

// The gray that every step of reading takes of a pixel.
inline int grayOf(QRgb p) { return (21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100; }

// grayOf of the n pixels of a line, into gray[0 .. n).
void GrayLine(const QRgb* line, int n, uchar* gray);

// A camera frame at the reader's working size: a frame wider than maxWidth
// is reduced by the smallest whole factor f that brings it to maxWidth or
// less, each pixel the mean of an f x f square (the last width % f columns
// and height % f rows are dropped; a frame less than f rows high keeps one
// row); a narrower frame comes back as it is.
// A 3840 x 2160 frame becomes 1280 x 720, a 1920 x 1080 one 960 x 540.
QImage ReduceToWorkingSize(const QImage& frame, int maxWidth);

// Cuts the image to the sheet's paper. The image is seen as blocks of
// about 1/160 of its longer side (4 pixels at least) with their mean gray
// (21 R + 71 G + 8 B) / 100; Otsu's threshold on those means splits bright
// blocks from dark ones. The dark blocks reachable from the image's edge
// through dark blocks are the background: the walk stops at the paper's
// bright margin, so print inside the sheet is never reached. The largest
// connected region of the other blocks is the paper: the image is cut to
// its bounding box, and what lies off the paper in the cut (whole blocks,
// and the pixels at or below the threshold in paper blocks next to them) is
// painted in the paper's gray, the mean of its bright blocks.
// Where paper and background cannot be told apart (the two sides of the
// threshold less than 40 gray levels apart, no dark block at the edge, or a
// paper region under a tenth of the image or filling all of it) the uniform
// border is cut as before: a line (row or column) belongs to the border
// while the standard deviation of its gray values is at most BorderRate and
// its mean lies within BorderRate of the mean of the outermost line of that
// side. An image that is one colour all over keeps its size. When the
// border is as light as the middle of the print (within 24 gray levels) it
// is the sheet's own paper, with nothing around it: a margin of it, 1/80 of
// the longer side (8 pixels at least), is kept around the print. What is left
// of the surroundings, when they differ clearly from the middle of the
// image, is painted in the middle's gray wherever it reaches an end of a
// row or column: gray within 24 of the outermost ring's median.
// With DoCrop false nothing is cut or painted. Returns the part of the
// image that was kept, in the coordinates of the image before.
QRect AutoCrop2(QImage& image, double BorderRate, bool DoCrop);

// Pulls the two sides of LoLimit apart: pixels whose intensity lies in
// LoLimit..HiLimit get v' = v + Change on the chosen channels, pixels darker
// than LoLimit get v' = v - Change. The intensity is (R + G + B) / 3 with
// UseAverageRGB, else each channel is tested on its own value. With a large
// Change this all but binarises the image: ink goes black, paper white,
// also where the paper lies in shadow, so long as it stays above LoLimit.
void Intensity(QImage& image, int LoLimit, int HiLimit, int Change, bool UseAverageRGB, bool DoRed, bool DoGreen,
               bool DoBlue);

// Saturation first: c' = gray + (c - gray) * (100 + Saturation) / 100 with
// gray the mean of the three channels; then per channel
// v' = 128 + (v - 128) * (100 + Contrast) / 100 + Brightness * 128 / 100.
void AdjustBrightnessContrastSaturation(QImage& image, int Brightness, int Contrast, int Saturation);

// Intensity(LoLimit, HiLimit, Change, UseAverageRGB true, all channels)
// followed by AdjustBrightnessContrastSaturation(Brightness, Contrast,
// Saturation), read from `image` into a new image in one pass: the same
// pixels as the two in a row on a copy.
QImage IntensityThenBrightnessContrastSaturation(const QImage& image, int LoLimit, int HiLimit, int Change,
                                                 int Brightness, int Contrast, int Saturation);

// Turns the image about its centre so that a line that descends to the
// right by Angle degrees (y grows downward) comes out level. The canvas
// grows to hold the whole turned image, so nothing near the edges is lost.
// Fast mode takes the nearest source pixel. Pixels that come from outside
// get BackgroundColor (0xRRGGBB); -1 takes the mean colour of the image's
// outermost rows and columns, so that the new corners match the
// surroundings instead of adding lines of their own.
void Rotate(QImage& image, double Angle, AntiAliasMode mode, int BackgroundColor);

// Where Rotate(Angle) puts things: the canvas it turns onto, and for a
// pixel of that canvas the nearest pixel of the image before the turn to
// where it comes from (which may lie outside that image).
class TurnGeometry {
public:
    TurnGeometry(QSize size, double Angle);

    QSize size() const { return canvas; }
    // Inline: the frame finder asks this for every point it checks.
    QPoint source(int x, int y) const {
        const double dx = x - ocx, dy = y - ocy;
        return QPoint(int(std::floor(cx + dx * cosine - dy * sine + 0.5)),
                      int(std::floor(cy + dx * sine + dy * cosine + 0.5)));
    }
    // The same point of the image before the turn, not rounded.
    QPointF source(QPointF p) const {
        const double dx = p.x() - ocx, dy = p.y() - ocy;
        return QPointF(cx + dx * cosine - dy * sine, cy + dx * sine + dy * cosine);
    }

protected:
    QSize canvas;
    double cx, cy, ocx, ocy, cosine, sine;
};

// v' = 255 - v on every channel.
void Negative(QImage& image);

// The image as Rotate(Angle, Fast, BackgroundColor) and then, when asked,
// Negative would leave it, made one row at a time for a caller that reads
// the turned image once: the whole turned image is never held.
class TurnedRows {
public:
    TurnedRows(const QImage& image, double Angle, int BackgroundColor, bool negative);
    ~TurnedRows();
    TurnedRows(const TurnedRows&) = delete;
    TurnedRows& operator=(const TurnedRows&) = delete;

    QSize size() const;
    // Fills dst[0 .. size().width()) with row y.
    void row(int y, QRgb* dst) const;

private:
    class Turn;
    QImage rgb;
    std::unique_ptr<Turn> turn;
    bool invert;
};

// Keeps the pixels x1 <= x < x2, y1 <= y < y2; parts of the rectangle
// outside the image come out white. An empty rectangle leaves a null image.
void Crop(QImage& image, int x1, int y1, int x2, int y2);

// Automatic gain and offset against uneven light. The paper level L of
// every region of 32 x 32 pixels is the brightest gray that at least 1/16
// of the region reaches (every second pixel of every second row counted); the region's gain is g = 255 / max(L, 32),
// the gains are interpolated bilinearly between the region centres, and every channel becomes v' = v * g, so paper
// comes out white wherever it is and ink keeps its share of the paper's brightness. Returns false, changing nothing,
// when the image is null or has no pixels: that is how a camera without a picture shows.
bool AdjustGainOffset(QImage& image);

// Per channel, the value that 1/200 of the pixels reach or exceed (counted
// on every second pixel of every second row) becomes
// white: v' = v * 255 / level (level at least 1); channels already reaching
// 255 stay as they are. With passes > 1 the result is that of as many calls
// in a row, worked out on the histograms and applied once.
void WhiteBalance_AutoWhite(QImage& image, int passes = 1);

// v' = 128 + (v - 128) * (100 + Amount) / 100 on every channel.
void Contrast(QImage& image, double Amount);

// The two operations above are tables of 256 entries per channel. A caller
// that cuts the image right after them can work out the tables on the whole
// image, cut, and apply the tables to the part it keeps: the same pixels.
struct ChannelTables {
    std::array<uchar, 256> red;
    std::array<uchar, 256> green;
    std::array<uchar, 256> blue;
};

ChannelTables WhiteBalanceTables(const QImage& image, int passes = 1);
ChannelTables ContrastTables(double Amount);
// first, then `then`.
ChannelTables compose(const ChannelTables& first, const ChannelTables& then);
// Applies the tables to the pixels of area (clipped to the image).
void ApplyTables(QImage& image, const ChannelTables& tables, const QRect& area);

// Rotate(Angle, Fast, BackgroundColor), then Crop to `cut` (in the turned
// image), then the tables on the part of the cut that lies on the turned
// image, in one pass over the cut alone: the same pixels as the three in a
// row, without the whole turned image. A null image or an empty cut gives
// a null image.
QImage TurnCutAndApply(const QImage& image, double Angle, int BackgroundColor, const QRect& cut,
                       const ChannelTables& tables);

} // namespace imaging
