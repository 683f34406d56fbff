/*
 * Works out, from the kind of installation and the program file's folder, the folders that one run
 * reads and writes. The kind lives in one function-local static, which CurrentInstallation reads
 * and SetCurrentInstallation overwrites. ProgramPlacesFor uses it by default and builds every path
 * from the cleaned absolute program folder.
 */
#include "schooldb/programplaces.h"

#include <QDir>
#include <QStandardPaths>

namespace {

Installation& installation() {
#if KALEVRA_PACKAGED
    static Installation value = Installation::Package;
#else
    static Installation value = Installation::ProgramFolder;
#endif
    return value;
}

// cleanPath removes any trailing separator first, so the result ends in exactly one slash.
QString withSlash(const QString& folder) { return QDir::cleanPath(folder) + QLatin1Char('/'); }

} // namespace

Installation CurrentInstallation() { return installation(); }

void SetCurrentInstallation(Installation value) { installation() = value; }

ProgramPlaces ProgramPlacesFor(const QString& programFolder, Installation kind) {
    ProgramPlaces places;
    places.installation = kind;
    places.programFolder = QDir::cleanPath(QDir(programFolder).absolutePath());
    if (kind == Installation::ProgramFolder) {
        places.writableFolder = places.programFolder;
        places.contentFolder = withSlash(places.programFolder);
    } else {
        // Not AppDataLocation itself: it follows whatever name the process
        // gave itself (a test runner's), and the place must not move.
        QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // If Qt reports no generic data location, the usual user data folder under the home
        // directory is used instead.
        if (userData.isEmpty())
            userData = QDir::homePath() + QStringLiteral("/.local/share");
        places.writableFolder = QDir::cleanPath(userData + QLatin1Char('/') + PackageName);
        // Example: a program in /usr/bin gives /usr/bin/../share/kalevra-ilkogretim, which
        // withSlash cleans to /usr/share/kalevra-ilkogretim/.
        places.contentFolder = withSlash(places.programFolder + QStringLiteral("/../share/") + PackageName);
        places.oldDataFolder = QDir(places.programFolder).filePath(QStringLiteral("Data"));
    }
    // For both kinds, the data folder is always the "Data" folder inside writableFolder.
    places.dataFolder = QDir(places.writableFolder).filePath(QStringLiteral("Data"));
    return places;
}
