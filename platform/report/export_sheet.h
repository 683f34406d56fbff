#pragma once
// The prepared pages as one grid of rows and columns, for the spreadsheet and
// row-based exports. Texts that start at the same left edge share a column on
// every page; rows keep the page headers and footers, rows of empty texts and
// the blank line a larger vertical gap leaves, so the sheet reads like the
// printed page.

#include "platform/report/prepared_report.h"

#include <QList>
#include <QString>

namespace report {

struct SheetCell {
    int column = 0;
    QString text;
    bool isNumber = false; // text reads as a number; `number` holds it
    double number = 0;
    bool bold = false;
    bool percent = false; // printed as a percentage ("%71.83"): `number` is 71.83
};

struct SheetRow {
    QList<SheetCell> cells; // by rising column, each column at most once
    bool pageBreakAfter = false;
};

struct Sheet {
    QList<SheetRow> rows;
    QList<double> columnLefts;  // design units
    QList<double> columnWidths; // design units
    int columnCount() const { return int(columnLefts.size()); }
};

Sheet sheetFromReport(const PreparedReport& report);

// The grid as an Excel workbook of one sheet, replacing `path`; numbers are
// stored as numbers.
bool writeXlsx(const Sheet& sheet, const QString& path, QString* error);

// A cell text that is a plain number ("85", "-3.25", "71,83"), read with a
// point or comma as the decimal mark. Numbers with leading zeros ("0012")
// and very long digit runs stay texts: they are codes, not quantities.
bool readNumber(const QString& text, double* value);
// A percentage as printed, "%71.83" or "71,83%": its number (71.83).
bool readPercent(const QString& text, double* value);
// The value a spreadsheet stores for a number cell: the number, or for a
// percentage its fraction, rounded as printed (0.7183 for "%71.83").
double sheetValue(const SheetCell& cell);
// The decimals a printed number shows ("95.00": 2, "%7.5": 1, "12": 0).
int decimalsOf(const QString& text);

} // namespace report
