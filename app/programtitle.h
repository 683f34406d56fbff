#pragma once

#include <QString>

// Application title and caption of the main window.
inline const QString ProgramTitle = QStringLiteral("Kalevra İlköğretim");

// The name of the program's desktop entry (and AppStream id), by which the
// desktop finds its icon.
inline const QString DesktopFileName = QStringLiteral("tr.com.kalevra.ilkogretim");

// The version of this program, as "kalevra --version" prints it: the
// version number of the version files (206) with its last two digits as
// the fraction.
inline const char* const ProgramVersionText = "2.06";
// The same version as the version files write it.
inline constexpr qint32 ProgramVersionNo = 206;
