#pragma once

#include "platform/text/turkish.h"

#include <QString>

namespace widgets {

// Letter case an edit forces on what is typed into it.
enum class CharCase { Normal, Upper, Lower };

using text::turkishLower;
using text::turkishUpper;
QString applyCase(const QString& text, CharCase charCase);

} // namespace widgets
