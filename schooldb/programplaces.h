#pragma once

#include <QString>

// How the running program was installed; it decides where the teacher's
// data is kept, where the installed files are read from and who updates the
// program.
enum class Installation {
    // Run from a folder of its own (the build folder, a copied program
    // folder): the database in "Data" beside the program file, the installed
    // files (grade sounds in ses/) beside it too; the program updates itself.
    ProgramFolder,
    // Installed by the Debian package: the program file in /usr/bin, the
    // installed files in /usr/share/kalevra-ilkogretim, the database in the
    // teacher's ~/.local/share/kalevra-ilkogretim/Data. The package manager
    // updates the program, which never writes under /usr.
    Package,
};

// The build decides (the CMake option KALEVRA_PACKAGED, which only the
// package's build sets); tests set the other to try it.
Installation CurrentInstallation();
void SetCurrentInstallation(Installation installation);

// Where one start of the program keeps and finds its files. Everything that
// opens the database, makes a backup, makes the sample school or updates the
// program asks ProgramPlacesFor.
struct ProgramPlaces {
    Installation installation = Installation::ProgramFolder;
    QString programFolder; // folder of the program file
    // The folder the program writes in: the database's folder "Data" lies in
    // it, and a backup holds it whole.
    QString writableFolder;
    QString dataFolder;    // writableFolder's "Data"
    QString contentFolder; // installed files (ses/...), with a trailing "/"
    // Packaged only: the program folder's "Data", where a program run from
    // its own folder kept its database. It is never used or moved.
    QString oldDataFolder;

    bool selfUpdating() const { return installation == Installation::ProgramFolder; }
};

// The folder names of the packaged program, as installed by CMake.
inline const QString PackageName = QStringLiteral("kalevra-ilkogretim");

// programFolder is the folder of the program file. A packaged program's
// installed files lie in "../share/kalevra-ilkogretim" from it, its data in
// the user's data folder (XDG_DATA_HOME, else ~/.local/share) under
// "kalevra-ilkogretim": Qt's AppDataLocation for the program's name.
ProgramPlaces ProgramPlacesFor(const QString& programFolder, Installation installation = CurrentInstallation());
