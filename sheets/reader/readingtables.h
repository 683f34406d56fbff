#pragma once

#include <QList>
#include <QString>

// What each kind of answer sheet looks like to the reader: where the bubble
// columns and rows lie, in percent of the frame box, which rows hold what,
// and the width-to-height band a frame must fall into to be taken as a
// sheet of that kind. The printed sheets put their bubbles at these places.
namespace reader {

enum class SheetKind { KTT, SBS, LGS };

struct KindLayout {
    SheetKind kind;
    // A frame is a sheet of this kind when ratioLow < width / height < ratioHigh.
    double ratioLow;
    double ratioHigh;

    // The four number columns; the session and booklet rows use them too.
    QList<double> numberColumns;
    // Answer blocks, left to right, each with one column per answer letter.
    QList<QList<double>> answerColumns;
    // Bubble rows, top to bottom; row n of this list is "row n" (from 1).
    QList<double> rows;

    int numberRowCount; // digits 0..9 in rows 1..10
    int sessionRow;     // 0 when the kind has no session marker
    QString sessionAlphabet;
    int bookletRow;
    QString bookletAlphabet;
    int answerRowCount; // rows 1..answerRowCount hold questions 1..n of a block
    QString answerAlphabet;
};

const KindLayout& kindLayout(SheetKind kind);

inline const QString numberAlphabet = QStringLiteral("0123456789");

} // namespace reader
