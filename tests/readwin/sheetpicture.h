#pragma once

#include "sheets/reader/readingtables.h"

#include <QImage>
#include <QString>
#include <QStringList>

// A camera-like picture of a filled answer sheet: a gray desk, white paper,
// the printed frame and a filled bubble for every mark, at the places the
// printed sheets place them.
struct SheetMarks {
    QString number;  // four characters, a digit or a space per column
    QString session; // "1", "2" or empty (SBS-TEOG and LGS)
    QString booklet; // a letter of the kind's booklet alphabet, or empty
    // Answers per block, one character per row: a letter or a space; "*"
    // marks two bubbles. KTT: blocks 1-2; SBS-TEOG: 1-5; LGS: 1-2 and 4-5.
    QStringList blocks;
};

QImage sheetPicture(reader::SheetKind kind, const SheetMarks& marks);

// The KTT sheet of a student: number, booklet and forty answers.
QImage kttSheet(const QString& number, const QString& booklet, const QString& answers);
