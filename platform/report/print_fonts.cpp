/*
 * Maps any requested font family onto one of the three Liberation families pages print with, and
 * registers those fonts from the system folder once per process. printFont loads the fonts, then
 * replaces the family and turns hinting off. printFamily chooses the family by looking for typical
 * name parts in a key made without case, spaces or hyphens.
 */
#include "platform/report/print_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace report {

namespace {

const QString Sans = QStringLiteral("Liberation Sans");
const QString Serif = QStringLiteral("Liberation Serif");
const QString Mono = QStringLiteral("Liberation Mono");

const QStringList& fontFiles() {
    // Twelve file names, built once on first use: each of the three families in regular, bold,
    // italic and bold italic.
    static const QStringList files = [] {
        QStringList names;
        for (const char* family : {"Sans", "Serif", "Mono"})
            for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"})
                names << QStringLiteral("Liberation%1-%2.ttf").arg(QLatin1String(family), QLatin1String(style));
        return names;
    }();
    return files;
}

// Family names are compared without case, spaces or hyphens, so "Courier
// New", "CourierNew" and "courier-new" are one.
QString key(const QString& family) {
    QString k = family.toLower();
    k.remove(QLatin1Char(' '));
    k.remove(QLatin1Char('-'));
    return k;
}

// Plain substring test against the normalised key, so "couriernew" matches "courier".
bool containsAny(const QString& k, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (k.contains(QLatin1String(part)))
            return true;
    return false;
}

} // namespace

QString printFontFolder() { return QStringLiteral("/usr/share/fonts/truetype/liberation2"); }

// Returns the paths that loaded. The static list is built only after the GUI check passes, so a
// call made before the application exists returns nothing and a later call can still load the
// fonts.
QStringList loadPrintFonts() {
    // Fonts need the GUI application; without one nothing is loaded yet.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    static const QStringList loaded = [] {
        QStringList files;
        const QDir folder(printFontFolder());
        for (const QString& name : fontFiles()) {
            const QString path = folder.filePath(name);
            // A file that fails to register is reported on stderr and left out, while the others
            // still load.
            if (QFontDatabase::addApplicationFont(path) >= 0)
                files << path;
            else
                std::fprintf(stderr, "Yazı tipi yüklenemedi: %s (fonts-liberation2 paketi kurulu mu?)\n",
                             qPrintable(QDir::toNativeSeparators(path)));
        }
        return files;
    }();
    return loaded;
}

QString printFamily(const QString& family) {
    const QString k = key(family);
    // Monospaced names are checked first, so a name that matches both lists prints as Mono.
    if (containsAny(k, {"courier", "mono", "consol", "typewriter", "fixed", "terminal"}))
        return Mono;
    // The "sansserif" exclusion keeps names such as "MS Sans Serif" on Sans, even though their key
    // contains "serif".
    if (containsAny(k, {"times", "serif", "roman", "georgia", "garamond", "cambria", "antiqua", "palatino"}) &&
        !k.contains(QLatin1String("sansserif")))
        return Serif;
    return Sans;
}

bool printsFixedPitch(const QFont& font) { return printFamily(font.family()) == Mono; }

QFont printFont(const QFont& font) {
    loadPrintFonts();
    QFont f = font;
    f.setFamilies({printFamily(font.family())});
    // No hinting, so glyph outlines are not snapped to the device's pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace report
