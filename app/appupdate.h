#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

// The rules of the remote version file and of installing what it lists. The
// check at start is app/updatecheck.h; the dialog that downloads and
// installs an update is TUpdateFrm (app/updatefrm.h), which uses these.

// What the remote version file announces.
struct UpdateInfo {
    qint32 YeniVersiyon = 1; // Update/Versiyon; 1 when missing or not an integer
    QString SiteRoot;        // Update/SiteRoot: prefix of every remote name
    QString AnaProgramUrl;   // APP/AnaProgram: "remote;local" of the main program
    QStringList Dosyalar;    // Files/Dosya1..Dosya400: non-blank entries, trimmed, in key order
    QString Paket;           // Update/Paket: where the package of the new version is downloaded
};

// The text of a version file: UTF-8 or UTF-16 when a byte-order mark says
// so, UTF-8 when the bytes are valid UTF-8, Windows-1254 (the Turkish code
// page) otherwise.
QString DecodeVersionFile(const QByteArray& bytes);

// Reads the version file's text the way an INI file is read on the maker's
// side: section and key names without regard to case, the first of a
// repeated key wins, values trimmed and freed of enclosing quotes.
UpdateInfo ParseUpdateInfo(const QByteArray& text);

// Field n (from 1) of text split at separator. A field followed by a
// separator is returned as it stands, even when empty; the last field is cut
// at its first carriage return. Empty for n beyond the fields.
QString ParseField(const QString& text, QChar separator, int n);

// The local name of an entry ("Data\sorular.dat") as a path inside folder, or
// an empty text when the name is blank, absolute, climbs out of folder, or
// holds a control character (a NUL would cut the path short).
QString LocalPathInFolder(const QString& folder, const QString& localName);

// Why an entry of the version file cannot be installed; empty when it can.
// siteRoot + its remote name must be an http or https address and its local
// name a path inside programRoot.
QString EntryRefusal(const QString& entry, const QString& siteRoot, const QString& programRoot);

struct RefusedEntry {
    QString entry; // empty when every entry can be installed
    QString reason;
};
// The first entry of the update (files, then the main program) that cannot
// be installed. One bad entry refuses the whole update. No entry may name
// the update's own staging files (".yeni", ".eski") or a ".BAK"; a listed
// file may not take the running program's place (only the main program
// entry does, after it has been tried), nor be listed twice.
RefusedEntry FirstRefusedEntry(const UpdateInfo& info, const QString& programFile);

// How much of a received file the web page check reads.
inline constexpr qsizetype HtmlCheckBytes = 64 * 1024;

// Whether a received file is a web page: its Content-Type says so, or its
// first HtmlCheckBytes, after any blanks, open an HTML document (also one
// written as XML). School web filters and captive portals answer with such
// pages in place of the file asked for.
bool LooksLikeHtml(const QByteArray& head, const QByteArray& contentType);
// Whether a local name is itself a web page (".htm", ".html").
bool IsHtmlName(const QString& localName);

// "2.06" for version 206: what "kalevra --version" of that version prints.
QString VersionText(qint32 version);

// Where a file of the update waits, beside its target, until every file has
// arrived.
QString StagingPathOf(const QString& target);

// "Yükleniyor: <total Kb> >> <received Kb> Kb", the amounts with two decimals
// and the locale's thousands separators.
QString ProgressText(qint64 total, qint64 received, const QLocale& locale = QLocale());

// Address of the remote version file on the maker's server.
QString VersionFileUrl();

// The running program file of an installation whose program folder is folder.
QString RunningProgramFile(const QString& folder);

// The running program's file with the extension ".BAK" in place of its own.
QString BackupPathOf(const QString& programFile);

// Starts a program after an installed update; QProcess::startDetached unless
// replaced (tests). Returns false when it could not be started.
using ProgramStarter = std::function<bool(const QString& program)>;
void SetProgramStarter(ProgramStarter starter);
bool StartInstalledProgram(const QString& program);

// A file of the update waiting beside its target until every file has
// arrived and the new program has been tried.
struct StagedFile {
    QString staged;
    QString target;
    // Where the file it replaces goes and stays (the running program's
    // .BAK). Empty: the replaced file waits as target + ".eski" only until
    // every file is in place.
    QString keptAs;
};

struct ReplaceOutcome {
    QString error;           // why the files are not in place; empty when they are
    QStringList notRestored; // after a failure, targets that could not be put back
    bool ok() const { return error.isEmpty(); }
};

// Puts every staged file in place of its target, in order, all or none. An
// older keptAs file (the previous .BAK) is removed before anything moves.
// When a step fails, the files already moved are put back; a file whose old
// version could not be put back is named in notRestored. A replaced file's
// permissions go to its replacement.
ReplaceOutcome ReplaceFiles(const QList<StagedFile>& files);

// What an update under way has made in the program folder: its staged files
// and the folders it created for new files. It is written down before the
// first download, so that a start after a killed update can remove it.
struct UpdateJournal {
    QStringList files;   // staged files, whether they have arrived or not
    QStringList folders; // folders that did not exist, outermost first
};

// The journal's file in a program folder. Its name is a staging name, so no
// entry of an update can take it.
QString UpdateJournalPath(const QString& programRoot);
// The folders between programRoot and the folder of path that do not exist
// yet, outermost first.
QStringList MissingFolders(const QString& programRoot, const QString& path);
// Writes the journal; returns an empty text, or why it could not.
QString WriteUpdateJournal(const QString& programRoot, const UpdateJournal& journal);
// Removes what the journal lists: the staged files that are there, the
// folders that are empty (innermost first), then the journal itself. Only
// staging names and folders inside programRoot are touched.
void RemoveUpdateFiles(const QString& programRoot, const UpdateJournal& journal);
// At start: removes the leftovers of an update that did not finish (the
// program was killed or the machine went off), as its journal lists them.
void RemoveUpdateLeftovers(const QString& programRoot);
