#pragma once

#include <QString>

namespace text {

// Case conversion by Turkish rules: i and İ, ı and I are pairs, so "istanbul"
// becomes "İSTANBUL" and "ISPARTA" becomes "ısparta".
QString turkishUpper(const QString& text);
QString turkishLower(const QString& text);

// A key for matching without regard to case, whichever keyboard typed it:
// I, ı, İ and i all count as one letter, and every other letter matches its
// other case, so "ali", "ALİ" and "ALI" fold alike. For comparing, never for
// showing.
QString turkishFold(const QString& text);

// True when `needle` stands in `haystack`, case aside as turkishFold says.
bool containsFolded(const QString& haystack, const QString& needle);
bool startsWithFolded(const QString& haystack, const QString& needle);

// Alphabetical order by Turkish rules: Ç after C, Ğ after G, ı before i, Ö
// after O, Ş after S, Ü after U, so "Kılıç" comes before "Kurt". Negative,
// zero or positive as a is before, equal to or after b; zero only for equal
// texts, so the order is total.
int turkishCompare(const QString& a, const QString& b);

} // namespace text
