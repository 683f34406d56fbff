#pragma once

#include "schooldb/readingdefaults.h"
#include "sheets/reader/frame.h"
#include "sheets/reader/marks.h"
#include "sheets/reader/readingtables.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// From one camera frame to the read texts of an answer sheet, in the two
// stages a reading window's tick needs: the head (clean-up, straightening,
// frame, acceptance, student number and session marker) on every tick, and
// the body (booklet and answers) only once the student has been found.
namespace reader {

// The reading settings as the window holds them: the thresholds of the
// settings row and the spinners of the reading panel.
struct ReadSettings {
    int MinOkuma = readingdefaults::MinOkuma;
    int Ciftark = readingdefaults::Ciftark;
    double contrast = 20;
    int DKaydir = 0; // added to every grid column, pixels
    int YKaydir = 0; // added to every grid row, pixels
};

// Per character of the booklet and the answer texts, '?' where the reading
// lay close to a threshold (chooseMark), ' ' elsewhere; each as long as the
// text it stands beside, empty when that text was not read. The flags change
// no reading: they tell the teacher which answers to look at.
struct SheetDoubts {
    QString SheetBooklet;
    QString SheetAnswers;
    QString SheetBlock1;
    QString SheetBlock2;
    QString SheetBlock3;
    QString SheetBlock4;
    QString SheetBlock5;
    QString SheetVerbal;
    QString SheetNumerical;

    // The doubtful answers (the booklet left out).
    int answerCount() const;
};

// The texts read from the last accepted sheet. One set per reading window:
// they keep their values across rejected frames, as the scoring reads them.
struct SheetTexts {
    QString SheetNumber;
    QString SheetBooklet;
    QString SheetAnswers; // KTT
    QString SheetSession; // SBS-TEOG and LGS
    QString SheetBlock1;  // SBS-TEOG, 25 characters each
    QString SheetBlock2;
    QString SheetBlock3;
    QString SheetBlock4;
    QString SheetBlock5;
    QString SheetVerbal;    // LGS, 50 characters when read
    QString SheetNumerical; // LGS, 50 characters when read
    SheetDoubts doubts;
};

// Milliseconds spent in each stage of one reading.
struct StageTimes {
    double cleanup = 0; // copies, clean-up of both images, rotation, crops
    double skew = 0;
    double frame = 0; // profiles and frame finder
    double marks = 0; // every bubble sampled, head and body
    double total = 0;
};

struct SheetHead {
    // No usable picture came from the camera: nothing else below is set.
    bool cameraFailure = false;
    bool accepted = false;
    // The four frame lines were found and placed on the print, and each is
    // printed along its length (frameLinesWhole); otherwise the frame is
    // rejected.
    bool frameFound = false;
    double lineCover = 0; // frameLineCover of the four lines found; 0 when not found
    // The frame's width / height: of the rectangle the four lines' corners
    // show in perspective (rectifiedRatio) when they were found, otherwise
    // (X2 - X1) / (Y2 - Y1); 0 when neither gives one.
    double ratio = 0;
    double skew = 0; // degrees; positive: the sheet descended to the right
    // The box in the straightened image: each side the mean of the frame's
    // two corners on it, 5 pixels inside the lines (without four lines, the
    // box of the whole-image profiles with its fall-back to the control size).
    FrameBox box;
    // The part of the straightened image that readCopy holds (the smallest
    // rectangle around the frame's inner corners), and those corners in it.
    QRect cut;
    FrameQuad corners;
    // The four frame lines found, in readCopy (see SheetGrid): the bubbles
    // are placed from them.
    FrameQuad frameLines;
    // The sheet carries the coded mark: its number was printed, a digit in
    // every column, and a blank column refuses it.
    bool coded = false;
    // An accepted sheet whose student number is not whole, or a field of
    // which lies under a glare spot: why, in Turkish. Nothing of such a
    // sheet may be stored.
    QString refusal;
    // The frame's corners as found (the first pixel of each of its lines,
    // from the left and from the top), in the pixels of the frame given;
    // only when the four lines were found.
    std::optional<FrameQuad> pictureCorners;
    // The straightened colour sheet cut to the box: the marks are sampled
    // from readCopy and painted on working (red dark, yellow light).
    QImage readCopy;
    QImage working;
    // The picture readCopy was cut from, before its light was evened: a
    // glare spot shows there as brighter than the sheet's paper.
    std::optional<MarkSampler::Unevened> unevened;
    StageTimes times;
};

// The frame lines are sought, placed and checked on the reading copy once
// its light is evened out (paper near 255): print is what is darker than a
// limit. Through a webcam's blur the thin frame line's darkest gray comes
// to half the paper's level at worst, while the paper's noise stays far
// above; a hand that moves while the picture is taken smears the upright or
// the level lines over twice their width, to some 60 % of the paper. The
// second limit is tried when no frame is found with the first, as it also
// takes in a desk's grain and a sheet's light print.
inline constexpr std::array<int, 2> frameLineLimits{128, 176};

// The control size of the reading windows' working view, which the frame
// finder falls back to when a profile shows no second line.
inline constexpr QSize workingViewSize{640, 480};

// Steps 2 to 14 of a tick: cleans and straightens the frame, finds and cuts
// the sheet frame, and accepts it when the kind's ratio band holds strictly
// and both frame lines were found. On acceptance the kind's texts are reset
// and SheetNumber (and SheetSession for SBS-TEOG and LGS) are read; a
// rejected frame or a camera failure leaves the texts as they were.
SheetHead readSheetHead(const QImage& frame, SheetKind kind, const ReadSettings& settings, SheetTexts& texts,
                        QSize controlSize = workingViewSize);

// The rest of an accepted sheet, once its student has been found: the
// booklet and the answers in the kind's order (KTT booklet first; SBS-TEOG
// and LGS answers first). LGS reads the verbal blocks for session "1" or
// empty and the numerical blocks for "2" or empty. Paints on head.working
// and adds to head.times. Does nothing for a head that was not accepted.
void readSheetBody(SheetHead& head, SheetKind kind, const ReadSettings& settings, SheetTexts& texts);

// Why a frame gave no sheet to store, in Turkish: no picture, no frame
// lines, a frame of another shape than the kind's, or the refusal of its
// number. Empty for an accepted sheet whose number was read whole.
QString whyNotRead(const SheetHead& head, SheetKind kind);

// True when lower bound < ratio < upper bound of the kind, both strict.
bool ratioAccepted(SheetKind kind, double ratio);

// The read digits as the lookup takes them: trimmed, as an integer (0 when
// the text is no integer: empty, a star or a blank between digits), back to
// text. "0042" gives "42".
QString normaliseSheetNumber(const QString& digits);

// The student number of a sheet, whole, or the reason it cannot be taken.
struct SheetNumberReading {
    QString number;  // as normaliseSheetNumber gives it; "0" when refused
    QString refusal; // empty when the number was read whole
};

// The number from its four columns as read, left to right. A column is
// blank only when all its bubbles are clearly unmarked; a doubtful column or
// a double mark refuses the sheet, and so does a number with no marked
// column. Blank columns may stand before and after the digits (the pupil
// wrote a short number at either side) but not between them. A sheet whose
// number was printed (coded) carries a digit in every column: any blank
// column refuses it.
SheetNumberReading wholeSheetNumber(const MarkReading& columns, bool coded);

} // namespace reader
