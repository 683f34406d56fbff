#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

// What each kind of answer sheet looks like to the reader: where the bubbles
// are printed, which rows hold what, and the width-to-height band a frame
// must fall into to be taken as a sheet of that kind. Positions are design
// units (1/96 inch) from the top-left corner of the frame rectangle, the
// middle of the thick frame line, as the printed sheets place them
// (sheets/sheettemplates); the reader maps them onto the frame it finds, so
// they hold at any size the sheet is seen.
namespace reader {

enum class SheetKind { KTT, SBS, LGS };

// A block of bubbles: one column per letter (or digit column), rows from
// firstRow at the given pitch.
struct BubbleBlock {
    QList<double> columns;
    double firstRow;
    double pitch;
    int rows;

    double row(int index) const { return firstRow + pitch * index; }
};

struct KindLayout {
    SheetKind kind;
    // A frame is a sheet of this kind when ratioLow < width / height < ratioHigh.
    double ratioLow;
    double ratioHigh;

    QSizeF frame; // the frame rectangle
    // The four number columns, digits 0..9 down the rows. The session and
    // booklet rows use the same columns.
    BubbleBlock number;
    double sessionRow; // 0 when the kind has no session marker
    QString sessionAlphabet;
    double bookletRow;
    QString bookletAlphabet;
    // Answer blocks, left to right, as read: KTT two of 20 rows, SBS-TEOG
    // five of 25, LGS the verbal two and the numerical two (the last with 15
    // printed rows). A block is read as answerRowCount characters; rows it
    // does not print read as spaces.
    QList<BubbleBlock> answerBlocks;
    int answerRowCount;
    QString answerAlphabet;
};

const KindLayout& kindLayout(SheetKind kind);

// A sheet printed with its student's number (coded) carries a filled mark
// in the second number column one row below digit 9, where no bubble is
// printed. Sheets coded before it was printed have no such mark.
inline QPointF codedMarkPlace(const KindLayout& layout) { return {layout.number.columns[1], layout.number.row(10)}; }

// The printed bubble's diameter and the frame line's width, in design units.
inline constexpr double bubbleDiameter = 12.85;
inline constexpr double frameLineWidth = 4.0;

inline const QString numberAlphabet = QStringLiteral("0123456789");

} // namespace reader
