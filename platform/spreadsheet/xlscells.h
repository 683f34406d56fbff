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

// Scans the compound file held in data; false when the file cannot be
// scanned (damaged, hostile or too large), so the caller keeps freexl's
// reading. Sheets come in the workbook's order, worksheets and others alike.
bool scanXlsCells(const QByteArray& data, QList<XlsSheetCells>* sheets);

} // namespace spreadsheet
