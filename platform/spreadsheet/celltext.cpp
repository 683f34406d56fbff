#include "platform/spreadsheet/celltext.h"

#include <cmath>

#include <QDate>
#include <QDateTime>

namespace spreadsheet {

QString booleanText(bool value) {
    // The words a Turkish spreadsheet program shows for a logical cell.
    return value ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
}

QString isoDateText(const QString& iso) {
    const QString text = iso.trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return text;
    QString out = date.toString(QStringLiteral("dd.MM.yyyy"));
    const QString rest = text.mid(10).trimmed();
    if (rest.startsWith(QLatin1Char('T')) || rest.startsWith(QLatin1Char(' ')))
        out += QLatin1Char(' ') + rest.mid(1).trimmed();
    else if (!rest.isEmpty())
        out += QLatin1Char(' ') + rest;
    return out;
}

QString serialDateText(double serial, bool epoch1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return QString::number(serial, 'g', 15);
    // Day 60 of the 1900 system is the 29th of February 1900 that never was;
    // counting from 30.12.1899 makes every later serial come out right.
    const QDate epoch = epoch1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    const QDate date = epoch.addDays(qint64(days));
    QString out = date.toString(QStringLiteral("dd.MM.yyyy"));
    const qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    if (seconds > 0 && seconds < 86400)
        out += QLatin1Char(' ') + QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    return out;
}

// True for a number format code that shows a date: it has a day or year
// part outside quoted texts, escapes and bracketed sections.
bool isDateFormatCode(const QString& code) {
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            bracket = qMax(0, bracket - 1);
        } else if (bracket == 0) {
            const QChar l = c.toLower();
            if (l == QLatin1Char('d') || l == QLatin1Char('y'))
                return true;
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

} // namespace spreadsheet
