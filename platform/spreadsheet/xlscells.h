#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace spreadsheet {

// The cells of a BIFF8 workbook that freexl reads wrongly: a formula's
// cached result (freexl gives none; a number in a date style shows as a
// date) and logical and error cells (freexl gives a logical cell as the
// number 1). Every other cell is left out.
struct XlsSheetCells {
    QString name;
    // Shown text by (row << 32 | column), rows and columns 0-based.
    QHash<quint64, QString> cells;
};

enum class XlsScan {
    Scanned,   // a BIFF8 workbook: sheets hold its formula, logical and error cells
    OtherKind, // no compound file, or a workbook older than BIFF8: left to freexl
    Damaged,   // a compound file or BIFF8 workbook whose structure does not hold
    TooLarge,  // more sheets, cells or records than any reader takes
};

// Scans the compound file held in data. Sheets come in the workbook's order,
// worksheets and others alike; they are filled only when it was Scanned.
// freexl reads past its buffers on some damaged files, so a Damaged file is
// never to be handed to it, nor is one TooLarge. The cost is linear in the
// file's size.
XlsScan scanXlsCells(const QByteArray& data, QList<XlsSheetCells>* sheets);

} // namespace spreadsheet
