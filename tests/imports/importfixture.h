#pragma once

#include <QStringList>

#include "platform/spreadsheet/workbook.h"
#include "tests/common/datamodule.h"

namespace importtest {

// A sheet whose rows, from a 1-based row on, hold the given texts from
// column A on; empty texts leave the cell out.
inline spreadsheet::Sheet sheetOf(const QList<QStringList>& rows, int firstRow = 1) {
    spreadsheet::Sheet sheet;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.setCellText(firstRow - 1 + r, c, rows[r][c]);
    }
    return sheet;
}

} // namespace importtest
