#pragma once

#include <QString>

namespace spreadsheet {

// Texts of values that are not plain numbers or strings, shared by both
// file readers so a cell reads the same whichever format holds it.
QString booleanText(bool value);
// A date as dd.MM.yyyy from the text "YYYY-MM-DD" (any time after it is
// kept after a blank as HH:mm:ss); the text itself when it is no date.
QString isoDateText(const QString& iso);
// A date serial number (days since the workbook's epoch) as dd.MM.yyyy,
// with the time of day after a blank when the serial has one.
QString serialDateText(double serial, bool epoch1904);

// True for a number format code that shows a date: it has a day or year
// part outside quoted texts, escapes and bracketed sections.
bool isDateFormatCode(const QString& code);
// True for the number formats built into every workbook that show a date.
bool isBuiltInDateFormat(int id);

} // namespace spreadsheet
