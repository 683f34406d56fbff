#pragma once

#include <QStringList>

#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/workbookprocess.h"
#include "tests/common/datamodule.h"

namespace importtest {

// The import windows read workbooks through the helper of this build.
inline void useBuiltHelper() { spreadsheet::setWorkbookHelperProgram(QStringLiteral(KALEVRA_WORKBOOK_HELPER)); }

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
