/*
 * Reads the maker's remote version file into an UpdateInfo, checks every entry it lists before
 * anything is downloaded, and puts downloaded files in place. The bytes are decoded by
 * DecodeVersionFile, parsed by ParseIni into lower-case sections and keys, and then
 * ParseUpdateInfo picks the named keys out. FirstRefusedEntry checks the listed files, then
 * AnaProgram, through EntryRefusal, LocalPathInFolder and the staging-name rule. ReplaceFiles
 * swaps staged files in, all or none. The journal functions record staged files and created
 * folders in guncelleme-kaydi.yeni, so that RemoveUpdateLeftovers can clear them after an
 * interrupted run.
 */
#include "app/appupdate.h"

#include "app/makerserver.h"
#include "app/versionfile.h"
#include "platform/net/httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#include <cerrno>

namespace {

// Section -> key -> value, names in lower case; the first of a repeated
// section or key wins.
using IniSections = QHash<QString, QHash<QString, QString>>;

// Strips one pair of enclosing quotes, and only when both ends carry the same kind: "x" becomes x,
// but 'x" and a lone " stay as they are.
QString Unquoted(const QString& value) {
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

// Windows-1254 from 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t cp1254High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178,
};

// Bytes below 0x80 and from 0xA0 up map to the same code point, except the six bytes handled
// below. Bytes 0x80 to 0x9F go through the table, and its empty slots become U+FFFD, so the output
// always has exactly one character per byte.
QString FromWindows1254(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F)
            u = cp1254High[b - 0x80] ? cp1254High[b - 0x80] : char16_t(0xFFFD);
        else if (b == 0xD0)
            u = u'Ğ';
        else if (b == 0xDD)
            u = u'İ';
        else if (b == 0xDE)
            u = u'Ş';
        else if (b == 0xF0)
            u = u'ğ';
        else if (b == 0xFD)
            u = u'ı';
        else if (b == 0xFE)
            u = u'ş';
        text.append(QChar(u));
    }
    return text;
}

// Lines before the first section and lines inside a repeated section are dropped, because current
// is null there. A line whose '=' is missing or comes first, such as "=x", has no key and is
// skipped.
IniSections ParseIni(const QByteArray& bytes) {
    QString text = DecodeVersionFile(bytes);
    // CRLF is folded first so it does not become two line breaks. A lone CR is then treated as a
    // line end too.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    IniSections sections;
    QHash<QString, QString>* current = nullptr;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            // A header with no ']' takes the rest of the line: "[Update" names section "update",
            // and "[ Files ]" names "files".
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed().toLower();
            // A repeated section is not read again.
            current = sections.contains(name) ? nullptr : &sections[name];
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        // The first value of a key is kept, so a later "Versiyon=" line cannot override an earlier
        // one.
        if (!current->contains(key))
            current->insert(key, Unquoted(line.mid(equals + 1).trimmed()));
    }
    return sections;
}

// A missing section or key yields an empty text, because QHash::value returns a
// default-constructed value.
QString IniValue(const IniSections& sections, const QString& section, const QString& key) {
    return sections.value(section.toLower()).value(key.toLower());
}

// Function-local static, built on first use. While it holds no target, StartInstalledProgram falls
// back to QProcess.
ProgramStarter& starter() {
    static ProgramStarter value;
    return value;
}

} // namespace

// Byte-order marks are tried in this order: UTF-8, UTF-16LE, UTF-16BE. Without a mark, plain ASCII
// decodes the same way as UTF-8. Any invalid UTF-8 sequence sends the whole file to Windows-1254,
// and UTF-16 without a mark is never recognised.
QString DecodeVersionFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const QByteArray mark = encoding == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
            return decoder.decode(bytes.mid(2));
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromWindows1254(bytes);
}

// Every key from Dosya1 to Dosya400 is looked up, so gaps are allowed: Dosya1 and Dosya3 give two
// entries, while Dosya401 is never read. YeniVersiyon keeps its default when ParseVersionInteger
// rejects the text.
UpdateInfo ParseUpdateInfo(const QByteArray& text) {
    const IniSections ini = ParseIni(text);
    UpdateInfo info;
    qint32 version = 0;
    if (ParseVersionInteger(IniValue(ini, QStringLiteral("Update"), QStringLiteral("Versiyon")), &version))
        info.YeniVersiyon = version;
    info.SiteRoot = IniValue(ini, QStringLiteral("Update"), QStringLiteral("SiteRoot"));
    info.AnaProgramUrl = IniValue(ini, QStringLiteral("APP"), QStringLiteral("AnaProgram"));
    info.Paket = IniValue(ini, QStringLiteral("Update"), QStringLiteral("Paket"));
    for (int i = 1; i <= 400; ++i) {
        const QString entry = IniValue(ini, QStringLiteral("Files"), QStringLiteral("Dosya%1").arg(i)).trimmed();
        if (!entry.isEmpty())
            info.Dosyalar << entry;
    }
    return info;
}

// Example with "a;;b\r": n=1 gives "a", n=2 gives "", n=3 gives "b", and n=4 gives empty. Only the
// last field is cut at a CR, so in "a\r;b" field 1 is "a\r".
QString ParseField(const QString& text, QChar separator, int n) {
    if (n < 1)
        return {};
    const QStringList fields = text.split(separator);
    if (n > fields.size())
        return {};
    if (n < fields.size())
        return fields.at(n - 1);
    const QString last = fields.last();
    const int cr = last.indexOf(QLatin1Char('\r'));
    return cr < 0 ? last : last.left(cr);
}

// Control characters are checked before trimming, so "x.dat\t" is refused instead of losing its
// tab. Backslashes become slashes, so "Data\sorular.dat" is resolved as Data/sorular.dat.
QString LocalPathInFolder(const QString& folder, const QString& localName) {
    for (const QChar c : localName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return {};
    QString name = localName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // Forms such as "/x", "\\x" and "C:x" are refused here, before any joining with folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || drive.match(name).hasMatch())
        return {};
    // Empty segments are skipped ("a//b" is a/b), and ".." is refused anywhere. "." segments pass
    // and cleanPath drops them.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    // cleanPath also removes a trailing slash, which is why FirstRefusedEntry can pass a
    // programRoot that ends in '/'.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // A name that resolves to the root itself, such as "." or "./", fails here because the root
    // does not start with root + '/'.
    if (!path.startsWith(root + QLatin1Char('/')))
        return {};
    return path;
}

QString ProgressText(qint64 total, qint64 received, const QLocale& locale) {
    // Total comes first. In an English locale, total 1536 and received 512 give "Yükleniyor: 1.50
    // >> 0.50 Kb".
    return QStringLiteral("Yükleniyor: %1 >> %2 Kb")
        .arg(locale.toString(double(total) / 1024.0, 'f', 2), locale.toString(double(received) / 1024.0, 'f', 2));
}

QString VersionFileUrl() { return MakerServerUrl(QStringLiteral("/kalevra/rezavoduve.xml")); }

QString RunningProgramFile(const QString& folder) {
    // Only the executable's file name is kept and joined to folder, so the result names the
    // program as it would sit in folder.
    return QDir(folder).absoluteFilePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString BackupPathOf(const QString& programFile) {
    const QFileInfo info(programFile);
    const QString suffix = info.suffix();
    // The suffix is what follows the file name's last dot: "kalevra.exe" becomes "kalevra.BAK",
    // "a.b.exe" becomes "a.b.BAK", and "kalevra" becomes "kalevra.BAK".
    const QString base = suffix.isEmpty() ? programFile : programFile.left(programFile.size() - suffix.size() - 1);
    return base + QStringLiteral(".BAK");
}

// Passing an empty function restores the QProcess default.
void SetProgramStarter(ProgramStarter value) { starter() = std::move(value); }

bool StartInstalledProgram(const QString& program) {
    if (starter())
        return starter()(program);
    // Starts the program with no arguments, in the current working directory.
    return QProcess::startDetached(program, {}, QDir::currentPath());
}

// The checks run in order and the first failure is the one reported. Extra fields after the local
// name are ignored. siteRoot and the remote name are joined as they stand, with no slash added.
QString EntryRefusal(const QString& entry, const QString& siteRoot, const QString& programRoot) {
    if (!entry.contains(QLatin1Char(';')))
        return QStringLiteral("yerel dosya adı yok (\";\" ile ayrılmalı)");
    const QString remote = ParseField(entry, QLatin1Char(';'), 1);
    const QString local = ParseField(entry, QLatin1Char(';'), 2);
    if (remote.trimmed().isEmpty())
        return QStringLiteral("indirilecek dosyanın adı boş");
    if (local.trimmed().isEmpty())
        return QStringLiteral("yerel dosya adı boş");
    if (local.contains(QChar(0)))
        return QStringLiteral("yerel dosya adında geçersiz karakter (NUL) var");
    if (LocalPathInFolder(programRoot, local).isEmpty())
        return QStringLiteral("yerel dosya program klasörünün dışını ya da geçersiz bir yolu gösteriyor");
    if (!net::IsWebAddress(QUrl(siteRoot + remote)))
        return QStringLiteral("adres http ya da https değil");
    return {};
}

namespace {

// Names the update itself uses beside a target while it works, and the
// running program's backup: an entry that names one could take the place of
// a tried file, or be taken for a leftover and removed.
bool IsStagingName(const QString& path) {
    // Lower-cased first, so "KALEVRA.BAK" and "x.Yeni" both count as staging names. An empty path
    // has an empty name and never matches.
    const QString name = QFileInfo(path).fileName().toLower();
    return name.endsWith(QLatin1String(".yeni")) || name.endsWith(QLatin1String(".bak")) ||
           name.endsWith(QLatin1String(".eski"));
}

} // namespace

// AnaProgram is appended after the listed files, so only it has listedFile false and may target
// the running program or its .BAK. Each entry that passes adds its target to targets, and later
// listed entries are compared against that list.
RefusedEntry FirstRefusedEntry(const UpdateInfo& info, const QString& programFile) {
    const QString program = QFileInfo(programFile).absoluteFilePath();
    const QString programRoot = QFileInfo(program).absolutePath() + QLatin1Char('/');
    QStringList entries = info.Dosyalar;
    if (!info.AnaProgramUrl.trimmed().isEmpty())
        entries << info.AnaProgramUrl.trimmed();
    QStringList targets;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries.at(i);
        const bool listedFile = i < info.Dosyalar.size();
        // This is empty when the local name is invalid, but EntryRefusal refuses such an entry
        // before target is used.
        const QString target = LocalPathInFolder(programRoot, ParseField(entry, QLatin1Char(';'), 2));
        const auto refusal = [&]() -> QString {
            if (const QString reason = EntryRefusal(entry, info.SiteRoot, programRoot); !reason.isEmpty())
                return reason;
            if (IsStagingName(target))
                return QStringLiteral("yerel dosya adı güncellemenin kendi ara dosyalarına ayrılmış bir ad "
                                      "(.yeni, .eski, .BAK)");
            if (listedFile && (target == program || target == BackupPathOf(program)))
                return QStringLiteral("çalışan programın yerine yalnız denenmiş yeni program (AnaProgram) konabilir");
            // The comparison ignores case, so "Data/a.dat" and "data/A.DAT" count as the same
            // file.
            if (listedFile && targets.contains(target, Qt::CaseInsensitive))
                return QStringLiteral("aynı yerel dosya birden çok kez listelenmiş");
            return {};
        };
        if (const QString reason = refusal(); !reason.isEmpty())
            return {entry, reason};
        targets << target;
    }
    return {};
}

// A Content-Type naming HTML decides the answer alone. Otherwise an optional UTF-8 mark and
// surrounding blanks are dropped, and "<?xml ...><html" is caught by the last test.
bool LooksLikeHtml(const QByteArray& head, const QByteArray& contentType) {
    const QByteArray type = contentType.trimmed().toLower();
    if (type.startsWith("text/html") || type.startsWith("application/xhtml"))
        return true;
    // A page may stand behind any number of blanks; what follows them, up
    // to HtmlCheckBytes, decides.
    QByteArray start = head.left(HtmlCheckBytes);
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.mid(3);
    start = start.trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") || start.startsWith("<head") ||
           start.startsWith("<body") || (start.startsWith("<") && start.contains("<html"));
}

bool IsHtmlName(const QString& localName) {
    // Only the last suffix counts: "a.HTML" is a page, but "a.html.bak" is not.
    const QString suffix = QFileInfo(localName.trimmed()).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}

QString VersionText(qint32 version) {
    // 206 gives "2.06", 1 gives "0.01", and 1000 gives "10.00", because the remainder is
    // zero-padded to two digits.
    return QStringLiteral("%1.%2").arg(version / 100).arg(version % 100, 2, 10, QLatin1Char('0'));
}

QString StagingPathOf(const QString& target) { return target + QStringLiteral(".yeni"); }

// Runs three passes: old backups are removed, files are swapped in one at a time, and then the
// temporary .eski copies are deleted. Because the first pass deletes nothing but keptAs files, a
// failure there leaves every target untouched.
ReplaceOutcome ReplaceFiles(const QList<StagedFile>& files) {
    // An older backup goes first: when it cannot, nothing has moved yet.
    for (const StagedFile& file : files) {
        if (!file.keptAs.isEmpty() && QFile::exists(file.keptAs) && !QFile::remove(file.keptAs))
            return {QStringLiteral("Eski yedek silinemedi: %1").arg(QDir::toNativeSeparators(file.keptAs)), {}};
    }
    struct Done {
        QString staged;
        QString target;
        QString aside; // the replaced file; empty when there was none
    };
    QList<Done> done;
    // Each new file goes back to its staged name, each old one to its place.
    const auto undo = [&done](const QString& error) {
        ReplaceOutcome outcome{error, {}};
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (!QFile::rename(it->target, it->staged))
                QFile::remove(it->target);
            if (!it->aside.isEmpty() && !QFile::rename(it->aside, it->target))
                outcome.notRestored << it->target;
        }
        return outcome;
    };
    for (const StagedFile& file : files) {
        if (QFileInfo(file.target).isDir())
            return undo(
                QStringLiteral("Dosyanın yerinde bir klasör var: %1").arg(QDir::toNativeSeparators(file.target)));
        Done step{file.staged, file.target, {}};
        QFile::Permissions permissions;
        if (QFile::exists(file.target)) {
            // QFile::rename does not overwrite, so any stale file at the aside name is removed
            // first.
            step.aside = file.keptAs.isEmpty() ? file.target + QStringLiteral(".eski") : file.keptAs;
            QFile::remove(step.aside);
            // Read before the rename, while the target still exists under its own name.
            permissions = QFile::permissions(file.target);
            if (!QFile::rename(file.target, step.aside))
                return undo(QStringLiteral("Dosya değiştirilemedi: %1").arg(QDir::toNativeSeparators(file.target)));
        }
        if (!QFile::rename(file.staged, file.target)) {
            // The failing step is not yet in done, so undo cannot restore it; its old file is put
            // back here. With no old file there is nothing to restore, and back is true.
            const bool back = step.aside.isEmpty() || QFile::rename(step.aside, file.target);
            ReplaceOutcome outcome =
                undo(QStringLiteral("Dosya yerine konamadı: %1").arg(QDir::toNativeSeparators(file.target)));
            if (!back)
                outcome.notRestored.prepend(file.target);
            return outcome;
        }
        // A replaced file's permissions go to its replacement: a program stays
        // a program.
        if (!step.aside.isEmpty())
            QFile::setPermissions(file.target, permissions);
        done << step;
    }
    // Runs only once every file is in place. keptAs copies, such as the program's .BAK, are left
    // to stay.
    for (const StagedFile& file : files) {
        if (file.keptAs.isEmpty())
            QFile::remove(file.target + QStringLiteral(".eski"));
    }
    return {};
}

QString UpdateJournalPath(const QString& programRoot) {
    // The name ends in .yeni, so IsStagingName refuses any entry that would take it.
    return QDir(programRoot).filePath(QStringLiteral("guncelleme-kaydi.yeni"));
}

// Walks up from path's folder and stops at the first folder that exists or at the root. Example:
// root /p and path /p/a/b/c.dat with only /p existing give ["/p/a", "/p/a/b"]. The root itself is
// never listed.
QStringList MissingFolders(const QString& programRoot, const QString& path) {
    const QString root = QDir::cleanPath(QDir(programRoot).absolutePath());
    QStringList missing;
    for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(root + QLatin1Char('/'));
         folder = QFileInfo(folder).absolutePath()) {
        if (QFileInfo::exists(folder))
            break;
        missing.prepend(folder);
    }
    return missing;
}

// Writes "D\t" lines for folders, then "F\t" lines for files, as UTF-8 paths relative to
// programRoot. QSaveFile replaces the journal only on commit, so a failed write leaves any earlier
// journal as it was.
QString WriteUpdateJournal(const QString& programRoot, const UpdateJournal& journal) {
    const QDir root(programRoot);
    QByteArray text;
    for (const QString& folder : journal.folders)
        text += "D\t" + root.relativeFilePath(folder).toUtf8() + '\n';
    for (const QString& file : journal.files)
        text += "F\t" + root.relativeFilePath(file).toUtf8() + '\n';
    QSaveFile out(UpdateJournalPath(programRoot));
    // errno is cleared so that only a failure from this write is reported as a full disk.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return errno == ENOSPC ? net::DiskFullText : out.errorString();
    return {};
}

void RemoveUpdateFiles(const QString& programRoot, const UpdateJournal& journal) {
    for (const QString& file : journal.files) {
        // Each path is resolved again from its relative form, so a journal line that climbs out of
        // programRoot or holds ".." is skipped. Only names ending in .yeni, in any case, are
        // deleted.
        const QString path = LocalPathInFolder(programRoot, QDir(programRoot).relativeFilePath(file));
        if (!path.isEmpty() && path.endsWith(QLatin1String(".yeni"), Qt::CaseInsensitive) && !QFileInfo(path).isDir())
            QFile::remove(path);
    }
    // Innermost folders come first, so each outer folder is already empty when its turn comes.
    for (auto it = journal.folders.crbegin(); it != journal.folders.crend(); ++it) {
        const QString path = LocalPathInFolder(programRoot, QDir(programRoot).relativeFilePath(*it));
        // rmdir removes a folder only when it is empty.
        if (!path.isEmpty())
            QDir().rmdir(path);
    }
    QFile::remove(UpdateJournalPath(programRoot));
}

// Does nothing when there is no journal. Lines with another prefix, such as the empty one after
// the final newline, are ignored.
void RemoveUpdateLeftovers(const QString& programRoot) {
    QFile file(UpdateJournalPath(programRoot));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QDir root(programRoot);
    UpdateJournal journal;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString path = root.filePath(QString::fromUtf8(line.mid(2)));
        if (line.startsWith("D\t"))
            journal.folders << path;
        else if (line.startsWith("F\t"))
            journal.files << path;
    }
    // Closed before RemoveUpdateFiles deletes this same file.
    file.close();
    RemoveUpdateFiles(programRoot, journal);
}
