/*
 * Applies a CharCase to text: Turkish-rule upper or lower case, or lowering of A to Z only.
 */
#include "platform/widgets/textcase.h"

namespace widgets {

QString applyCase(const QString& text, CharCase charCase) {
    switch (charCase) {
    case CharCase::Upper:
        return turkishUpper(text);
    case CharCase::Lower:
        return turkishLower(text);
    case CharCase::AsciiLower: {
        QString lowered = text;
        for (QChar& ch : lowered) {
            if (ch >= u'A' && ch <= u'Z')
                ch = QChar(ch.unicode() + (u'a' - u'A'));
        }
        return lowered;
    }
    case CharCase::Normal:
        break;
    }
    return text;
}

} // namespace widgets
