/*
 * Holds the program-wide folder and version values and converts dates to and from day.month.year
 * text, trying the padded form before the short one.
 */
#include "schooldb/programvalues.h"

QString ExeDir;
qint32 LocalVersionNo = 0;

QString FormatDate(const QDate& date) { return date.isValid() ? date.toString(ShortDateFormat) : QString(); }

QDate ParseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    const QDate full = QDate::fromString(trimmed, ShortDateFormat);
    if (full.isValid())
        return full;
    return QDate::fromString(trimmed, QStringLiteral("d.M.yyyy"));
}
