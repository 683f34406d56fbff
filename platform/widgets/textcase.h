#pragma once

#include "platform/text/turkish.h"

#include <QString>

namespace widgets {

// Letter case an edit forces on what is typed into it. Names and texts
// follow Turkish rules; an e-mail address is lower-cased by ASCII rules
// only, so its "I" stays an "i" and other letters are kept as typed.
enum class CharCase { Normal, Upper, Lower, AsciiLower };

using text::turkishLower;
using text::turkishUpper;
QString applyCase(const QString& text, CharCase charCase);

} // namespace widgets
