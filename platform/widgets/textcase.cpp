#include "platform/widgets/textcase.h"

namespace widgets {

QString applyCase(const QString& text, CharCase charCase) {
    switch (charCase) {
    case CharCase::Upper:
        return turkishUpper(text);
    case CharCase::Lower:
        return turkishLower(text);
    case CharCase::Normal:
        break;
    }
    return text;
}

} // namespace widgets
