#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The version check against the maker's server and the rules of the remote
// version file. The dialog that downloads and installs an update is
// TUpdateFrm (app/updatefrm.h).

// What the remote version file announces.
struct UpdateInfo {
    qint32 YeniVersiyon = 1; // Update/Versiyon; 1 when missing or not an integer
    QString SiteRoot;        // Update/SiteRoot: prefix of every remote name
    QString AnaProgramUrl;   // APP/AnaProgram: "remote;local" of the main program
    QStringList Dosyalar;    // Files/Dosya1..Dosya400: non-blank entries, trimmed, in key order
};

// Reads the version file's text the way an INI file is read on the maker's
// side: section and key names without regard to case, the first of a
// repeated key wins, values trimmed and freed of enclosing quotes.
UpdateInfo ParseUpdateInfo(const QByteArray& text);
// The same from a file; a file that cannot be read gives the defaults.
UpdateInfo ReadUpdateInfo(const QString& path);

// Field n (from 1) of text split at separator. A field followed by a
// separator is returned as it stands, even when empty; the last field is cut
// at its first carriage return. Empty for n beyond the fields.
QString ParseField(const QString& text, QChar separator, int n);

// The local name of an entry ("Data\sorular.dat") as a path inside folder, or
// an empty text when the name is blank, absolute, or climbs out of folder.
QString LocalPathInFolder(const QString& folder, const QString& localName);

// "00 %" for 0 of 1, "100 %" for 1 of 1; empty when value is beyond maximum or
// the maximum is not above 0.
QString PercentText(qint64 value, qint64 maximum);

// "Yükleniyor: <total Kb> >> <received Kb> Kb", the amounts with two decimals
// and the locale's thousands separators.
QString ProgressText(qint64 total, qint64 received, const QLocale& locale = QLocale());

// Address of the remote version file on the maker's server.
QString VersionFileUrl();

// The running program file of an installation whose program folder is folder.
QString RunningProgramFile(const QString& folder);

// The running program's file with the extension ".BAK" in place of its own.
QString BackupPathOf(const QString& programFile);

// Puts newFile in place of programFile, keeping the old one as its .BAK: an
// old .BAK is removed, the program renamed to .BAK, the new file moved to the
// program's name and given the old one's permissions. When the move fails the
// old program is renamed back. Returns an empty text, or why it failed.
QString ReplaceProgramFile(const QString& programFile, const QString& newFile);

// Starts a program after an installed update; QProcess::startDetached unless
// replaced (tests). Returns false when it could not be started.
using ProgramStarter = std::function<bool(const QString& program)>;
void SetProgramStarter(ProgramStarter starter);
bool StartInstalledProgram(const QString& program);

// The check run while the main window is created: when the system does not
// report the machine offline, asks the maker's server for the version file and,
// when it announces a version newer than installedVersion, runs the update
// dialog. programFile is the running program. Returns true when an update has
// been installed and started: the running program is to end.
bool RunAppUpdate(QWidget* owner, qint32 installedVersion, const QString& programFile);
