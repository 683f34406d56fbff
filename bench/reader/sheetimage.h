#pragma once

#include "sheets/reader/readingtables.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;

// Synthetic answer sheets for tests and benchmarks: the printed geometry of
// each sheet form drawn with QPainter (frame, bubbles, marks), and a camera
// view of it (background, uneven light, tilt, blur, noise).
namespace sheetimage {

// Questions40 prints five answer letters, Questions40ABC three.
enum class SheetForm { Questions40, Questions40ABC, SBS, TEOG1, TEOG2, LGS, LGS1, LGS2 };

reader::SheetKind kindOf(SheetForm form);

// What the student marked. In every text a letter (or digit) marks that
// bubble, a space marks nothing and "*" marks the first two bubbles.
struct SheetMarks {
    QString number; // 4 characters, left to right
    // The number printed in ink, with the mark a coded sheet carries below
    // the second number column.
    bool coded = false;
    QChar booklet = u' '; // a letter of the booklet row ("A".."D" or "A", "B")
    QStringList blocks;   // one text per printed answer block, one character per question
    // How each question's mark is made, one character per question as in
    // blocks (a missing one is "f"):
    //   f  a full fill of dark pencil
    //   g  HB pencil, grey 150
    //   p  three quarters of the bubble filled
    //   o  a fill running over the bubble's edge
    //   t  a tick, d  a dot, e  an eraser's smudge: in the letter's bubble,
    //      each of them read as no mark
    //   x  a full fill with a dot in the next bubble
    //   y  (with "*") a double mark and a dot in the third bubble
    QStringList styles;
};

// Printed geometry of one form, in design units (1/96 inch) from the top
// left corner of the frame rectangle.
struct PrintedGeometry {
    double frameWidth;
    double frameHeight;
    QList<double> numberColumns;
    QList<double> digitRows; // y of the digits 0..9
    double sessionRow;
    double bookletRow;
    QList<int> bookletColumns;         // number columns (0-based) of the booklet letters
    QList<QList<double>> blockColumns; // answer blocks as printed
    QList<QList<double>> blockRows;    // y of each question row of each block
    int sessionColumn;                 // -1 none; else the pre-filled number column
};

PrintedGeometry printedGeometry(SheetForm form);

// Draws the sheet (paper with a margin around the frame, frame, bubbles,
// marks) with the painter's current transform mapping design units, the
// frame's top-left corner at the origin. Print is black; marks are pencil
// grey and fill their bubble.
void drawSheet(QPainter& painter, SheetForm form, const SheetMarks& marks);

// The sheet alone at pxPerUnit pixels per unit, level and sharp.
QImage renderSheet(SheetForm form, const SheetMarks& marks, double pxPerUnit);

// Where the frame lies in renderSheet's image: the margin in design units.
constexpr double paperMargin = 40.0;

struct CameraOptions {
    QSize size{1280, 720};
    double sheetHeight = 0.8; // height of the rendered sheet as a share of the view
    double angle = 0;         // degrees; positive: the sheet descends to the right
    int blurRadius = 1;       // box blur passes of radius 1
    double lightFrom = 1.0;   // light at the left edge ...
    double lightTo = 1.0;     // ... and at the right edge
    int noise = 0;            // uniform noise of +- noise per channel
    // The sheet tilted away at its top, as a camera with a lens of 0.9 view
    // widths aimed at the sheet's middle sees it: the top edge is shorter
    // than the bottom one by this share (negative: longer), and the sheet
    // looks shorter from top to bottom.
    double keystone = 0;
    // The sheet turned away at its left edge likewise: that edge is shorter
    // than the right one by about this share, so its upright frame lines
    // slant apart.
    double lean = 0;
    // A shadow falling across the view (a head or a hand between the lamp
    // and the desk): a diagonal band, a quarter of the view wide, darker by
    // this share, its edges soft.
    double shadow = 0;
    QColor background{168, 160, 150};
    // Blobs of light and shade on the background, as a wooden or cloth desk
    // shows them: up to +- texture gray levels around its colour.
    int texture = 0;
    quint32 seed = 1;
};

// The sheet held in front of a camera: centred on the background, scaled,
// turned, lit unevenly from left to right, blurred and noisy.
QImage cameraShot(SheetForm form, const SheetMarks& marks, const CameraOptions& options);

// The same sheet held in front of the camera for a few reading ticks: a
// hand never keeps it quite still, so each of the six frames is turned and
// scaled a little (and has its own noise).
QList<QImage> heldSheet(SheetForm form, const SheetMarks& marks, const CameraOptions& base);

// Marks for a sheet of the given form: a fixed pattern of answers with
// blanks (and double marks when asked), and the number and booklet given.
SheetMarks sampleMarks(SheetForm form, const QString& number, QChar booklet, bool doubleMarks = true);

// The texts the reader should give for marks on a sheet of that form
// (number normalised as the lookup takes it).
struct ExpectedTexts {
    QString number;
    QString session;
    QString booklet;
    QString answers; // KTT
    QStringList sbsBlocks;
    QString verbal;
    QString numerical;
};
ExpectedTexts expectedTexts(SheetForm form, const SheetMarks& marks);

} // namespace sheetimage
