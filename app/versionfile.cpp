/*
 * Reads the installed version number from the local version file. ReadLocalVersionFile splits the
 * text into lines and cuts nine characters from the second line. ParseVersionInteger then checks
 * them by hand and leaves the value untouched when it refuses them.
 */
#include "app/versionfile.h"

#include <QFile>
#include <QStringList>

#include <limits>

bool ParseVersionInteger(const QString& text, qint32* value) {
    int pos = 0;
    while (pos < text.size() && text.at(pos) == QLatin1Char(' '))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    // Empty text, blanks alone or a lone sign carry no digit.
    if (pos == text.size())
        return false;
    qint64 number = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text.at(pos);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        number = number * 10 + (c.unicode() - '0');
        // Capping at 2^31 keeps the qint64 from overflowing on long digit runs and still lets
        // -2147483648 through; 2147483648 passes here and is refused below once the sign is known.
        if (number > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<qint32>::max())
        return false;
    *value = qint32(number);
    return true;
}

LocalVersion ReadLocalVersionFile(const QString& fileName) {
    LocalVersion result;
    QFile file(fileName);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Sürüm dosyası okunamadı: %1").arg(fileName);
        return result;
    }
    // Lines end at CR LF, LF or a lone CR, as a text editor splits them.
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece; dropping it makes "a\n" one line, not two.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2) {
        result.error = QStringLiteral("Sürüm dosyasında ikinci satır yok: %1").arg(fileName);
        return result;
    }
    // A second line of nine characters or fewer gives empty text, which the parser refuses.
    const QString digits = lines.at(1).mid(9, 9);
    if (!ParseVersionInteger(digits, &result.number)) {
        result.number = 0;
        result.error = QStringLiteral("'%1' geçerli bir tamsayı değeri değil").arg(digits);
    }
    return result;
}
