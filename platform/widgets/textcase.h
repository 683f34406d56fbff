#pragma once

#include <QString>

namespace widgets {

// Letter case an edit forces on what is typed into it.
enum class CharCase { Normal, Upper, Lower };

// Case conversion by Turkish rules: i and İ, ı and I are pairs, so "istanbul"
// becomes "İSTANBUL" and "ISPARTA" becomes "ısparta".
QString turkishUpper(const QString& text);
QString turkishLower(const QString& text);
QString applyCase(const QString& text, CharCase charCase);

} // namespace widgets
