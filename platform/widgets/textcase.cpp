#include "platform/widgets/textcase.h"

namespace widgets {

QString turkishUpper(const QString& text) {
    QString out = text;
    out.replace(QChar(u'i'), QChar(u'İ')).replace(QChar(u'ı'), QChar(u'I'));
    return out.toUpper();
}

QString turkishLower(const QString& text) {
    // Replaced first: QString::toLower would turn İ into i with a combining dot.
    QString out = text;
    out.replace(QChar(u'I'), QChar(u'ı')).replace(QChar(u'İ'), QChar(u'i'));
    return out.toLower();
}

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
