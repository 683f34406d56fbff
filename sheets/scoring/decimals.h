#pragma once

#include <QLocale>
#include <QString>

namespace scoring {

// Text of `value` with exactly `decimals` digits after the decimal point
// ("0.00" for 2, "0.000" for 3). The value is first written with 18
// significant digits, as an extended-precision value carries them, and that
// decimal text is rounded with a half going away from zero: 70.625 gives
// "70.63" and -0.125 gives "-0.13" (printf would give "70.62"). A result that
// rounds to zero carries no minus sign. The decimal point is the locale's.
QString formatFixed(long double value, int decimals, const QLocale& locale = QLocale::c());

// The value that formatFixed's text stands for, parsed back: the stored form
// of every rounded net, point, percentage and score.
double roundFixed(long double value, int decimals);

} // namespace scoring
