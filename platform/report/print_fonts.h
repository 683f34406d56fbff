#pragma once
// The fonts every printed page is drawn with.
//
// Designs and answer sheets name Windows families (Arial, Times New Roman,
// Courier New). A page measured and drawn with whatever the machine's font
// configuration substitutes for them lays out differently from one machine
// to the next: a name that fits here is cut there, a ruler drifts off its
// answers. So the program loads its own metric-compatible fonts by file and
// maps every family a design names to one of them itself; the system's
// substitution never decides what a page looks like.
//
//     report::loadPrintFonts();              // once at start; later calls do nothing
//     painter.setFont(report::printFont(o.font));

#include <QFont>
#include <QStringList>

namespace report {

// The folder the font files are loaded from: the Debian package
// fonts-liberation2, which the program depends on.
QString printFontFolder();

// Loads the font files with QFontDatabase::addApplicationFont, once per
// process (needs the GUI application). Gives the files loaded; a missing or
// unreadable file is named on the error output.
QStringList loadPrintFonts();

// The family a design's family prints with: Liberation Mono for fixed-pitch
// families, Liberation Serif for serif ones, Liberation Sans for all others.
QString printFamily(const QString& family);

// Whether `font` prints with the fixed-pitch family.
bool printsFixedPitch(const QFont& font);

// `font` as pages draw and measure it: its family mapped by printFamily,
// without hinting, so that advances are the font's own at any resolution
// whatever the machine's hinting settings. Loads the fonts on first use.
QFont printFont(const QFont& font);

} // namespace report
