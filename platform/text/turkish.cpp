#include "platform/text/turkish.h"

#include <QCollator>
#include <QLocale>

namespace text {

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

QString turkishFold(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'I':
        case u'ı':
        case u'İ':
            out.append(QChar(u'i'));
            break;
        default:
            out.append(c.toLower());
        }
    }
    // A dotted capital written as I + combining dot (U+0307) folds like İ.
    out.remove(QChar(0x0307));
    return out;
}

bool containsFolded(const QString& haystack, const QString& needle) {
    return turkishFold(haystack).contains(turkishFold(needle));
}

bool startsWithFolded(const QString& haystack, const QString& needle) {
    return turkishFold(haystack).startsWith(turkishFold(needle));
}

int turkishCompare(const QString& a, const QString& b) {
    // A collator is not to be shared between threads: one per thread.
    thread_local const QCollator collator(QLocale(QLocale::Turkish, QLocale::Turkey));
    const int order = collator.compare(a, b);
    if (order != 0)
        return order;
    return a.compare(b);
}

} // namespace text
