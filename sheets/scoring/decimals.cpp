/*
 * Rounds extended-precision values on their decimal digits rather than in binary arithmetic.
 * roundedDigits prints the magnitude in scientific notation, collects its digits and exponent,
 * places the point, and rounds half away from zero on the first dropped digit. formatFixed puts
 * the locale's point and minus sign into that text. roundFixed parses the same text back, so a
 * stored value is exactly the number the text shows.
 */
#include "sheets/scoring/decimals.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace scoring {

namespace {

// Digits of |value| rounded to `decimals` places, with '.' as the point.
std::string roundedDigits(long double value, int decimals) {
    // NaN and infinity are formatted as zero.
    if (!std::isfinite(value))
        value = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    // buf is "d.ddddddddddddddddde+XX": 18 significant digits and an exponent.
    // The point is whatever the C library's locale says, so only digits count.
    const std::string text(buf);
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            digits += text[i];
    int exponent = 0;
    // The exponent is read after the 'e', skipping a '+' sign; a '-' sign is left for from_chars
    // to read.
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    // Place the point: `intDigits` digits stand before it.
    int intDigits = exponent + 1;
    // Example: 0.00123 has exponent -3, so intDigits is -2; three zeros are prepended and the
    // digits read as 0.00123 with one integer digit.
    if (intDigits <= 0) {
        digits.insert(0, std::size_t(1 - intDigits), '0');
        intDigits = 1;
    }
    // Example: 70.625 at 2 decimals has digits "70625…" with intDigits 2, so keep is 4. Digit 4 is
    // '5', so "7062" becomes "7063".
    const std::size_t keep = std::size_t(intDigits + decimals);
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');

    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    // A carry runs left through nines: 9.995 at 2 decimals turns "999" into "000", then a '1' is
    // prepended and intDigits becomes 2, giving "10.00".
    if (roundUp) {
        int i = int(keep) - 1;
        while (i >= 0 && digits[std::size_t(i)] == '9') {
            digits[std::size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++intDigits;
        } else {
            ++digits[std::size_t(i)];
        }
    }

    std::string intPart = digits.substr(0, std::size_t(intDigits));
    // Strips the zeros added by padding; an all-zero integer part becomes "0".
    const std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    std::string result = intPart;
    if (decimals > 0)
        result += '.' + digits.substr(std::size_t(intDigits));
    // The sign is added only when a non-zero digit survives, so -0.001 at 2 decimals gives "0.00".
    if (value < 0 && result.find_first_not_of("0.") != std::string::npos)
        result.insert(0, 1, '-');
    return result;
}

} // namespace

QString formatFixed(long double value, int decimals, const QLocale& locale) {
    QString text = QString::fromLatin1(roundedDigits(value, decimals));
    if (decimals > 0)
        text.replace(QLatin1Char('.'), locale.decimalPoint());
    if (text.startsWith(QLatin1Char('-')))
        text.replace(0, 1, locale.negativeSign());
    return text;
}

double roundFixed(long double value, int decimals) {
    const std::string text = roundedDigits(value, decimals);
    double parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    // A parsed zero of either sign, or a parse that set nothing, comes back as plain 0.0.
    return parsed == 0 ? 0.0 : parsed;
}

} // namespace scoring
