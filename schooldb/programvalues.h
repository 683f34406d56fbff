#pragma once

#include <QDate>
#include <QString>

// Folder of the running program file, with a trailing separator. Set while
// the main window is created; the KTT reader finds its sound files under it.
extern QString ExeDir;

// Installed version number read from the local version file at start-up;
// 0 when the file is missing. The version check compares against it.
extern qint32 LocalVersionNo;

// Every date of the program is shown, typed and converted as day.month.year.
// Qt's locales cannot carry a custom short date format, so windows and
// conversions use this format and the two helpers below instead.
inline const QString ShortDateFormat = QStringLiteral("dd.MM.yyyy");

// "05.03.2024"; an invalid date gives an empty text.
QString FormatDate(const QDate& date);

// Accepts "05.03.2024" and the short form "5.3.2024"; anything else gives an
// invalid QDate.
QDate ParseDate(const QString& text);
