/*
 * Tests the program's self-update from end to end: parsing the version file, checking each entry,
 * spotting web pages served in place of files, replacing files all or none with a backup of the
 * program, and the whole flow from StartAppUpdate through the update dialog to installation and
 * restart. A fake HTTP server takes the maker server's place through SetMakerServerHost, and
 * lambdas stand in for the online probe and the program starter. ScriptedDialogs records message
 * boxes, and net::SetDeadlineScale shrinks every deadline to a tenth. init gives each test row a
 * fresh program folder holding an executable "kalevra", and cleanup restores the global settings.
 * runUpdate drives the dialog by polling every 50 ms. Most flow tests snapshot the whole folder
 * tree before the update and compare it after a failure to show that nothing changed.
 */
#include "app/appupdate.h"
#include "app/makerserver.h"
#include "app/programtitle.h"
#include "app/tmain.h"
#include "app/updatecheck.h"
#include "app/updatefrm.h"
#include "platform/net/httpclient.h"
#include "platform/net/reachability.h"
#include "platform/widgets/messages.h"
#include "schooldb/programplaces.h"
#include "schooldb/programvalues.h"
#include "tests/common/fakehttpserver.h"
#include "tests/common/files.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/mount.h>

namespace {

const QString CrLf = QStringLiteral("\r\n");

using Mode = FakeHttpServer::Mode;

// A stand-in for a new program that answers "--version" as the real one.
QByteArray programScript(const QByteArray& version, const QByteArray& extra = {}) {
    // The script prints the version whatever arguments it gets, which is what the update's trial
    // run looks for; extra shell lines run before the echo, so a row can make the program fail,
    // hang, crash or leave a child process.
    return "#!/bin/sh\n" + extra + "echo " + version + "\n";
}

// Every file (with its bytes) and folder (ending in "/") under folder.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    // Keys are paths relative to folder, with folders marked by a trailing "/" and an empty value.
    // Hidden entries are included, and QMap keeps keys sorted, so two trees compare directly with
    // QCOMPARE and a difference shows the exact path.
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            tree.insert(name + "/", {});
        else
            tree.insert(name, readFile(path));
    }
    return tree;
}

// Whether a process has ended (a zombie has).
bool processGone(qint64 pid) {
    // A missing /proc entry means the process is gone and reaped.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself hold ")", so the state letter is taken after the
    // last one. For "1234 (sh) Z 1", close is 8 and mid(10, 1) is "Z".
    const qsizetype close = text.lastIndexOf(')');
    // A zombie has ended even though its entry is still there, so it counts as gone.
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

} // namespace

// Registers the reply type for QTest data columns in this test program too.
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

class TestUpdate : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after each row of every test function, so no test sees
    // another's folder, server or hooks.
    void init();
    void cleanup();

    void updateInfo_data();
    void updateInfo();
    void parseField_data();
    void parseField();
    void localPath_data();
    void localPath();
    void progressText();
    void backupPath_data();
    void backupPath();
    void replaceFilesAllOrNone_data();
    void replaceFilesAllOrNone();

    void versionFileEncodings_data();
    void versionFileEncodings();
    void entryRefusals_data();
    void entryRefusals();
    void webPages_data();
    void webPages();
    void versionText();
    void programAnswersVersion();

    void newerVersionOpensTheDialog_data();
    void newerVersionOpensTheDialog();
    void startNeverWaitsForTheServer_data();
    void startNeverWaitsForTheServer();
    void refusedUpdateSaysWhichEntryAndWhy_data();
    void refusedUpdateSaysWhichEntryAndWhy();
    void fullUpdate();
    void mainProgramUnderRunningName();
    void listOnlyUpdateClosesWithoutInstalling();
    void failingDownloadLeavesEverythingAsItWas_data();
    void failingDownloadLeavesEverythingAsItWas();
    void webPageNeverReplacesAFile();
    void newProgramIsTriedBeforeAnythingIsReplaced_data();
    void newProgramIsTriedBeforeAnythingIsReplaced();
    void noConnectionNoCheck();
    void mainWindowCreation_data();
    void mainWindowCreation();

    void asksBeforeAnything();
    void waysOut_data();
    void waysOut();
    void installingClosesWorkingWindows();
    void neverOverOpenDialogs();
    void leftoversRemovedAtStart();
    void fullDisk_data();
    void fullDisk();
    void longListStaysOnScreen();
    void packagedProgramOnlyTells_data();
    void packagedProgramOnlyTells();
    void packagedMainWindow();

private:
    // Runs the check as the main window does; answers the dialog's question
    // ("Şimdi kur" unless later is set), clicks "Kapat" when the dialog
    // offers it (keeping its text) and ends the dialog after a generous
    // limit, so a fault cannot hang the test. True when an update was
    // installed.
    bool runUpdate(qint32 installed, bool later = false);
    // Serves the version file of an update of three files, one of them into
    // a folder that does not exist yet, and the new program 2.06; the
    // program folder holds older a.txt and Data/b.dat.
    void serveThreeFileUpdate();
    // Resolves a name inside this row's program folder; programFile is the "kalevra" that init
    // creates there.
    QString file(const QString& name) const { return QDir(FProgram->path()).filePath(name); }
    QString programFile() const { return file("kalevra"); }

    // As a member this folder lives for the whole run, unlike FProgram, which init replaces for
    // each row.
    QTemporaryDir FScratch; // outside the program folder
    // Held by unique_ptr so init and cleanup can make and drop a fresh one for each row.
    std::unique_ptr<QTemporaryDir> FProgram;
    std::unique_ptr<FakeHttpServer> FServer;
    std::unique_ptr<widgets::ScriptedDialogs> FDialogs;
    // Programs the starter hook was asked to run, standing for the restart after a main program is
    // installed.
    QStringList FStarted;
    // Set when runUpdate found the "Kapat" button, which tests read as the dialog ending on a
    // failure it showed.
    bool FClosedByButton = false;
    double FDownloadScale = 0.1; // set when the downloads start
    QString FFailureText;        // what the dialog showed when it offered "Kapat"
    bool FFailureWhole = false;  // and whether all of it could be read
};

void TestUpdate::init() {
    FProgram = std::make_unique<QTemporaryDir>();
    FServer = std::make_unique<FakeHttpServer>();
    FDialogs = std::make_unique<widgets::ScriptedDialogs>();
    FStarted.clear();
    FClosedByButton = false;
    FDownloadScale = 0.1;
    FFailureText.clear();
    // Ten seconds for the version file become 1 s, thirty without a byte
    // for a download 3 s; the new program has 2 s to answer.
    net::SetDeadlineScale(0.1);
    // The new program has 2 s to answer its trial instead of the 5000 ms that cleanup restores.
    TUpdateFrm::SetProgramTrialTimeout(2000);
    // Points the update check at the fake server.
    SetMakerServerHost(FServer->host());
    // The probe always reports a connection; noConnectionNoCheck replaces it to report none.
    net::SetOnlineProbe([] { return true; });
    // The starter records the program instead of launching it and reports success.
    SetProgramStarter([this](const QString& program) {
        FStarted << program;
        return true;
    });
    writeFile(programFile(), "old program");
    // The old program is made executable so tests can check that a replacement keeps that
    // permission.
    QFile::setPermissions(programFile(), QFile::permissions(programFile()) | QFile::ExeOwner);
}

void TestUpdate::cleanup() {
    // Restores the default deadline scale, trial timeout and hooks, so no global setting carries
    // over into the next row.
    net::SetDeadlineScale(1);
    TUpdateFrm::SetProgramTrialTimeout(5000);
    SetProgramStarter({});
    net::SetOnlineProbe({});
    FDialogs.reset();
    FServer.reset();
    FProgram.reset();
}

// Waits for the finished signal of the check for up to 40 s, then returns whether the install
// callback ran.
bool TestUpdate::runUpdate(qint32 installed, bool later) {
    QWidget owner;
    bool done = false;
    // A null check means nothing was started, for example when the online probe reports no
    // connection, and counts as nothing installed.
    UpdateCheck* check = StartAppUpdate(&owner, installed, programFile(), [&done] { done = true; });
    if (!check)
        return false;
    QSignalSpy finished(check, &UpdateCheck::finished);
    QTimer watcher;
    QElapsedTimer elapsed;
    elapsed.start();
    // Polls every 50 ms, since the dialog appears only after the version file arrives and its
    // buttons change as the update moves on.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = owner.findChild<TUpdateFrm*>();
        if (!dialog)
            return;
        // BSonra answers later and BSimdiKur installs now, as the later flag asks.
        auto* answer = dialog->findChild<QPushButton*>(later ? "BSonra" : "BSimdiKur");
        auto* close = dialog->findChild<QPushButton*>("BKapat");
        if (answer->isVisible()) {
            // The scale switches only at the click, so the version file was fetched under 0.1
            // while the downloads use the row's FDownloadScale.
            net::SetDeadlineScale(FDownloadScale);
            QTest::mouseClick(answer, Qt::LeftButton);
        } else if (close->isVisible()) {
            FClosedByButton = true;
            const QLabel* status = dialog->findChild<QLabel*>("LStatus");
            const QScrollArea* area = dialog->findChild<QScrollArea*>("StatusArea");
            FFailureText = status->text();
            // Read whole without scrolling, inside a dialog on the screen.
            FFailureWhole = status->height() >= status->heightForWidth(status->width()) &&
                            area->viewport()->height() >= status->height() &&
                            dialog->screen()->availableGeometry().size().expandedTo(dialog->size()) ==
                                dialog->screen()->availableGeometry().size();
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (elapsed.elapsed() > 30000) {
            dialog->done(QDialog::Rejected);
        }
    });
    watcher.start(50);
    // The wait's own outcome is ignored; callers judge by the return value and the recorded
    // fields.
    finished.wait(40000);
    return done;
}

// Columns: the raw version file and the version, site root, main program entry and file entries
// that ParseUpdateInfo should return.
void TestUpdate::updateInfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("mainProgram");
    QTest::addColumn<QStringList>("files");

    // Entries come back raw as "source;local" with backslashes as written; splitting and path
    // checks happen later.
    QTest::newRow("complete") << QByteArray("[Update]\r\nVersiyon=206\r\nSiteRoot=http://h/up/\r\nAciklama=x\r\n"
                                            "[APP]\r\nAnaProgram=kalevra;kalevra.yeni\r\n"
                                            "[Files]\r\nDosya1=a.dat;a.dat\r\nDosya2=b.dat;Data\\b.dat\r\n")
                              << 206 << "http://h/up/"
                              << "kalevra;kalevra.yeni" << QStringList{"a.dat;a.dat", "b.dat;Data\\b.dat"};
    // An empty file gives version 1, the same default a missing, non-integer, partly numeric or
    // empty Versiyon gives; only a real "0" yields 0.
    QTest::newRow("empty file") << QByteArray() << 1 << ""
                                << "" << QStringList{};
    QTest::newRow("no version key") << QByteArray("[Update]\nSiteRoot=s/\n") << 1 << "s/"
                                    << "" << QStringList{};
    QTest::newRow("version not an integer") << QByteArray("[Update]\nVersiyon=2.06\n") << 1 << ""
                                            << "" << QStringList{};
    QTest::newRow("version with text") << QByteArray("[Update]\nVersiyon=206a\n") << 1 << ""
                                       << "" << QStringList{};
    QTest::newRow("version empty") << QByteArray("[Update]\nVersiyon=\n") << 1 << ""
                                   << "" << QStringList{};
    QTest::newRow("version zero") << QByteArray("[Update]\nVersiyon=0\n") << 0 << ""
                                  << "" << QStringList{};
    // Blanks around section names, keys and values are trimmed.
    QTest::newRow("blanks around") << QByteArray("[ Update ]\n  Versiyon =  207  \n") << 207 << ""
                                   << "" << QStringList{};
    // Section and key names match in any letter case.
    QTest::newRow("names in any case") << QByteArray(
                                              "[UPDATE]\nversiyon=5\n[app]\nanaprogram=p;q\n[files]\nDOSYA1=x;y\n")
                                       << 5 << ""
                                       << "p;q" << QStringList{"x;y"};
    // File keys are ordered by number, not text: 1, 4, 10, 400 give a, d, j, z. Blank values are
    // dropped, and Dosya401 is ignored, so numbers stop at 400.
    QTest::newRow("key order, gaps and blanks")
        << QByteArray(
               "[Files]\nDosya4=d;d\nDosya2=   \nDosya1= a;a \nDosya10=j;j\nDosya3=\nDosya400=z;z\nDosya401=no;no\n")
        << 1 << ""
        << "" << QStringList{"a;a", "d;d", "j;j", "z;z"};
    // When a key repeats, the first value wins.
    QTest::newRow("first of a repeated key") << QByteArray("[Update]\nVersiyon=3\nVersiyon=9\n") << 3 << ""
                                             << "" << QStringList{};
    // Keys before any section or in other sections are ignored, as is an unknown key in [Update].
    QTest::newRow("keys of other sections")
        << QByteArray("Versiyon=8\n[Other]\nVersiyon=9\nDosya1=x;x\n[Update]\nFunc=1\n") << 1 << ""
        << "" << QStringList{};
    // Surrounding double quotes are removed, keeping the blank inside, and LF-only line ends work
    // like CRLF.
    QTest::newRow("quoted value and LF lines")
        << QByteArray("[Update]\nSiteRoot=\"http://h/ a/\"\n") << 1 << "http://h/ a/"
        << "" << QStringList{};
    // A leading byte order mark is skipped before the first section.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Update]\r\nVersiyon=12\r\n") << 12 << ""
                                     << "" << QStringList{};
    // A NUL inside a value is kept whole, so the later entry check can refuse it instead of the
    // name being cut short.
    QTest::newRow("NUL in a local name is read whole")
        << QByteArray("[Files]\nDosya1=a;dos") + QByteArray(1, '\0') + "ya.txt\n"
        << 1 << ""
        << "" << QStringList{QStringLiteral("a;dos") + QChar(0) + QStringLiteral("ya.txt")};
}

void TestUpdate::updateInfo() {
    QFETCH(QByteArray, text);
    QFETCH(int, version);
    QFETCH(QString, siteRoot);
    QFETCH(QString, mainProgram);
    QFETCH(QStringList, files);

    const UpdateInfo info = ParseUpdateInfo(text);
    QCOMPARE(info.YeniVersiyon, version);
    QCOMPARE(info.SiteRoot, siteRoot);
    QCOMPARE(info.AnaProgramUrl, mainProgram);
    QCOMPARE(info.Dosyalar, files);
}

// Fields are numbered from 1; a number of 0 or past the last field gives an empty string.
void TestUpdate::parseField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");

    QTest::newRow("first") << "a.dat;Data\\a.dat" << 1 << "a.dat";
    QTest::newRow("second") << "a.dat;Data\\a.dat" << 2 << "Data\\a.dat";
    QTest::newRow("beyond") << "a.dat;b" << 3 << "";
    QTest::newRow("no separator") << "a.dat" << 1 << "a.dat";
    QTest::newRow("no second field") << "a.dat" << 2 << "";
    QTest::newRow("empty first") << ";b" << 1 << "";
    // Empty fields keep their place, so the second field of "a;;c" is empty rather than "c".
    QTest::newRow("empty middle kept") << "a;;c" << 2 << "";
    // A CR ends the last field, while a CR inside an earlier field stays part of it.
    QTest::newRow("last cut at CR") << "a;b\r\nc" << 2 << "b";
    QTest::newRow("middle keeps CR") << "a\rx;b" << 1 << "a\rx";
    QTest::newRow("zero") << "a;b" << 0 << "";
}

void TestUpdate::parseField() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, field);
    QCOMPARE(ParseField(text, QLatin1Char(';'), n), field);
}

// The empty string in relative marks a rejected name.
void TestUpdate::localPath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relative"); // empty = rejected

    QTest::newRow("plain") << "a.dat"
                           << "a.dat";
    QTest::newRow("backslash folder") << "Data\\b.dat"
                                      << "Data/b.dat";
    QTest::newRow("two levels") << "ses\\yeni\\iyi.wav"
                                << "ses/yeni/iyi.wav";
    // Backslashes become slashes, "." segments disappear and surrounding blanks are trimmed.
    QTest::newRow("dot folder") << ".\\a.dat"
                                << "a.dat";
    QTest::newRow("blanks trimmed") << "  a.dat "
                                    << "a.dat";
    // Any "..", absolute path, drive letter, blank name, name of separators only, NUL or line
    // break is rejected with an empty string, so no entry can point outside the program folder.
    QTest::newRow("parent") << "..\\evil.dat"
                            << "";
    QTest::newRow("parent inside") << "Data\\..\\..\\evil.dat"
                                   << "";
    QTest::newRow("parent slash") << "Data/../a.dat"
                                  << "";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "";
    QTest::newRow("absolute backslash") << "\\Windows\\a.dat"
                                        << "";
    QTest::newRow("drive") << "C:\\a.dat"
                           << "";
    QTest::newRow("drive relative") << "c:a.dat"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("folder only") << "\\\\"
                                 << "";
    QTest::newRow("NUL inside") << QStringLiteral("dos") + QChar(0) + QStringLiteral("ya.txt") << "";
    QTest::newRow("line break inside") << "dos\nya.txt"
                                       << "";
}

void TestUpdate::localPath() {
    QFETCH(QString, name);
    QFETCH(QString, relative);
    const QString root = FProgram->path() + "/";
    const QString path = LocalPathInFolder(root, name);
    // A rejected name gives a null QString; an accepted one gives the full path inside the program
    // folder.
    QCOMPARE(path, relative.isEmpty() ? QString() : QDir(FProgram->path()).filePath(relative));
}

// Both byte counts are shown in Kb with two decimals in the given locale: 2048*1024+512 bytes is
// 2048.5 Kb, written "2.048,50" in Turkish, and 1536 bytes is 1.5 Kb.
void TestUpdate::progressText() {
    QCOMPARE(ProgressText(2048 * 1024 + 512, 1536, QLocale(QLocale::Turkish, QLocale::Turkey)),
             QStringLiteral("Yükleniyor: 2.048,50 >> 1,50 Kb"));
    QCOMPARE(ProgressText(0, 0, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("Yükleniyor: 0.00 >> 0.00 Kb"));
}

// The extension is replaced by .BAK, or .BAK is added when there is none; a dot in a folder name
// is not taken as an extension.
void TestUpdate::backupPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("backup");
    QTest::newRow("no extension") << "/opt/k/kalevra"
                                  << "/opt/k/kalevra.BAK";
    QTest::newRow("extension") << "/opt/k/Duvivezoriv.exe"
                               << "/opt/k/Duvivezoriv.BAK";
    QTest::newRow("dotted folder") << "/opt/k.2/kalevra"
                                   << "/opt/k.2/kalevra.BAK";
}

void TestUpdate::backupPath() {
    QFETCH(QString, program);
    QFETCH(QString, backup);
    QCOMPARE(BackupPathOf(program), backup);
}

// The same entry, holding Turkish letters, in five encodings must parse to one result.
void TestUpdate::versionFileEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[Files]\r\nDosya1=a;Öğrenci Şablonu.txt\r\n");
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    QByteArray le("\xFF\xFE", 2);
    QByteArray be("\xFE\xFF", 2);
    // Each QChar is written as one UTF-16 code unit with the byte order its mark announces; every
    // character here lies in the basic plane, so one unit each is enough.
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 little-endian") << le;
    QTest::newRow("UTF-16 big-endian") << be;
    // The last row holds the same text as single-byte code page bytes with no mark, which the
    // parser must also recognise.
    QTest::newRow("Windows-1254") << QByteArray("[Files]\r\nDosya1=a;\xD6\xF0renci \xDE\x61\x62lonu.txt\r\n");
}

void TestUpdate::versionFileEncodings() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(ParseUpdateInfo(bytes).Dosyalar, QStringList{"a;Öğrenci Şablonu.txt"});
}

// An empty reason means the entry is accepted; otherwise the whole Turkish reason text is
// compared.
void TestUpdate::entryRefusals_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("reason"); // empty: accepted

    QTest::newRow("good") << "a.dat;Data\\a.dat"
                          << "http://h/up/"
                          << "";
    QTest::newRow("https") << "a.dat;a.dat"
                           << "https://h/"
                           << "";
    QTest::newRow("only a separator") << ";"
                                      << "http://h/"
                                      << "indirilecek dosyanın adı boş";
    QTest::newRow("no separator") << "a.dat"
                                  << "http://h/"
                                  << "yerel dosya adı yok (\";\" ile ayrılmalı)";
    QTest::newRow("no local name") << "a.dat;"
                                   << "http://h/"
                                   << "yerel dosya adı boş";
    QTest::newRow("leaves the folder") << "a.dat;..\\..\\a.dat"
                                       << "http://h/"
                                       << "yerel dosya program klasörünün dışını ya da geçersiz bir yolu gösteriyor";
    QTest::newRow("NUL in the local name")
        << QStringLiteral("a;dos") + QChar(0) + QStringLiteral("ya.txt") << "http://h/"
        << "yerel dosya adında geçersiz karakter (NUL) var";
    // The site root must be http or https; a file or ftp root, or none at all, is refused with the
    // same reason.
    QTest::newRow("file address") << "etc/hostname;hostname"
                                  << "file:///"
                                  << "adres http ya da https değil";
    QTest::newRow("ftp address") << "a;a"
                                 << "ftp://h/"
                                 << "adres http ya da https değil";
    QTest::newRow("no site root") << "a;a"
                                  << ""
                                  << "adres http ya da https değil";
}

void TestUpdate::entryRefusals() {
    QFETCH(QString, entry);
    QFETCH(QString, siteRoot);
    QFETCH(QString, reason);
    // The root carries a trailing "/", as the update builds it.
    QCOMPARE(EntryRefusal(entry, siteRoot, FProgram->path() + "/"), reason);
}

// A content type of HTML decides on its own, even over bytes that are no page.
void TestUpdate::webPages_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("page");
    QTest::newRow("HTML by its type") << QByteArray("MZ...") << QByteArray("text/html; charset=utf-8") << true;
    // Without that type the start of the body decides: a byte order mark, 2000 blanks, a comment
    // or an XML declaration before a doctype or html element still mark a page, while XML data,
    // text and a program do not.
    QTest::newRow("doctype") << QByteArray("\r\n  <!DOCTYPE HTML><title>Sayfa bulunamadı</title>")
                             << QByteArray("application/octet-stream") << true;
    QTest::newRow("html element") << QByteArray("\xEF\xBB\xBF<html><body>Yasak</body></html>") << QByteArray() << true;
    QTest::newRow("comment first") << QByteArray("<!-- filtre --><html>") << QByteArray() << true;
    QTest::newRow("login page behind 2000 blanks") << QByteArray(2000, ' ') + "\n\t<html><form>Giriş</form></html>"
                                                   << QByteArray("application/octet-stream") << true;
    QTest::newRow("page written as XML") << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"x\">\n<html>")
                                         << QByteArray("application/octet-stream") << true;
    QTest::newRow("program") << QByteArray("\x7F"
                                           "ELF\x02\x01")
                             << QByteArray("application/octet-stream") << false;
    QTest::newRow("XML data") << QByteArray("<?xml version=\"1.0\"?><sorular/>") << QByteArray("text/xml") << false;
    QTest::newRow("text") << QByteArray("Versiyon=206") << QByteArray("text/plain") << false;
}

void TestUpdate::webPages() {
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, page);
    QCOMPARE(LooksLikeHtml(head, contentType), page);
    // IsHtmlName checks only the final extension, in any letter case and behind backslash folders.
    QVERIFY(IsHtmlName("yardim\\Kilavuz.HTM") && IsHtmlName("a.html") && !IsHtmlName("kalevra") &&
            !IsHtmlName("a.html.dat"));
}

// Versions are hundredths: 206 gives "2.06", 7 gives "0.07" and 1210 gives "12.10".
void TestUpdate::versionText() {
    QCOMPARE(VersionText(206), QStringLiteral("2.06"));
    QCOMPARE(VersionText(7), QStringLiteral("0.07"));
    QCOMPARE(VersionText(1210), QStringLiteral("12.10"));
    // The built program's own version text must match version 206.
    QCOMPARE(QString::fromLatin1(ProgramVersionText), VersionText(206));
}

void TestUpdate::programAnswersVersion() {
    // What an update tries before it replaces a program: the program itself.
    QProcess program;
    // Runs the built program two folders above the test binary and expects a normal exit with code
    // 0 and "2.06" on standard output.
    program.start(QCoreApplication::applicationDirPath() + "/../../kalevra", {"--version"});
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("2.06\n"));
}

void TestUpdate::replaceFilesAllOrNone_data() {
    // Each row puts one thing in the way of the replacement and names the start of the error it
    // should cause.
    QTest::addColumn<QString>("blocker"); // what stands in the way; empty: nothing
    QTest::addColumn<QString>("error");
    QTest::newRow("all in place") << ""
                                  << "";
    // A folder standing at c.txt stops the third file from going into place after two have moved.
    QTest::newRow("a folder where a file goes") << "c.txt"
                                                << "Dosyanın yerinde bir klasör var";
    // A non-empty folder at the backup's name cannot be removed, so nothing may move at all.
    QTest::newRow("the old backup cannot be removed") << "kalevra.BAK"
                                                      << "Eski yedek silinemedi";
    // The staged program is removed, so the last step fails after every file has moved.
    QTest::newRow("the new program is missing") << "kalevra.yeni"
                                                << "Dosya yerine konamadı";
}

void TestUpdate::replaceFilesAllOrNone() {
    QFETCH(QString, blocker);
    QFETCH(QString, error);
    writeFile(file("a.txt"), "old a");
    // An older backup exists in every row except the one that puts a folder there instead.
    if (blocker != "kalevra.BAK")
        writeFile(file("kalevra.BAK"), "older backup");
    // a.txt is executable so the success case can check that its replacement keeps that
    // permission.
    QFile::setPermissions(file("a.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(file("a.txt.yeni"), "new a");
    // b.dat has no old version: its folder and file are new, so rollback must remove both.
    writeFile(file("Data/b.dat.yeni"), "new b"); // b.dat is new
    writeFile(file("c.txt.yeni"), "new c");
    writeFile(file("kalevra.yeni"), "new program");
    if (blocker == "kalevra.yeni")
        QFile::remove(file(blocker));
    else if (!blocker.isEmpty())
        writeFile(file(blocker + "/inside"), "a folder with a file stands there");
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());

    // Each pair is (staged, target); the program's triple adds the backup path that receives the
    // old program.
    const ReplaceOutcome outcome = ReplaceFiles({{file("a.txt.yeni"), file("a.txt")},
                                                 {file("Data/b.dat.yeni"), file("Data/b.dat")},
                                                 {file("c.txt.yeni"), file("c.txt")},
                                                 {file("kalevra.yeni"), programFile(), file("kalevra.BAK")}});
    // An error is matched by its start, since the message may add details such as the path.
    QVERIFY2(error.isEmpty() ? outcome.ok() : outcome.error.startsWith(error), qPrintable(outcome.error));
    // An empty notRestored list means the rollback put everything back.
    QVERIFY(outcome.notRestored.isEmpty());
    if (!error.isEmpty()) {
        // All or none: what had moved is back, bytes and names; only the
        // older backup has gone before anything moved.
        QMap<QString, QByteArray> expected = before;
        // On failure everything is as before except the older backup, which is deleted before
        // anything moves; when the backup folder is the blocker, even that stays.
        expected.remove("kalevra.BAK");
        QCOMPARE(treeOf(FProgram->path()), blocker == "kalevra.BAK" ? before : expected);
        return;
    }
    // On success the staging files are gone, Data was made for b.dat, and the old program became
    // the backup in place of the older one.
    QCOMPARE(treeOf(FProgram->path()), (QMap<QString, QByteArray>{{"Data/", {}},
                                                                  {"Data/b.dat", "new b"},
                                                                  {"a.txt", "new a"},
                                                                  {"c.txt", "new c"},
                                                                  {"kalevra", "new program"},
                                                                  {"kalevra.BAK", "old program"}}));
    // A replaced file keeps its permissions: the program stays a program.
    QVERIFY(QFile::permissions(programFile()) & QFile::ExeOwner);
    QVERIFY(QFile::permissions(file("a.txt")) & QFile::ExeOwner);
}

// The dialog opens only when the server's version is above the installed one.
void TestUpdate::newerVersionOpensTheDialog_data() {
    QTest::addColumn<int>("installed");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("dialog");

    const QByteArray v206 = "[Update]\r\nVersiyon=206\r\nSiteRoot=http://x/\r\n[Files]\r\nDosya1=a.dat;a.dat\r\n";
    QTest::newRow("older installed") << 205 << v206 << true;
    QTest::newRow("equal") << 206 << v206 << false;
    QTest::newRow("newer installed") << 207 << v206 << false;
    // A missing version key counts as 1, which beats 0 installed but not 1; an explicit 0 never
    // opens the dialog.
    QTest::newRow("no version key, none installed") << 0 << QByteArray("[Update]\nSiteRoot=x/\n") << true;
    QTest::newRow("no version key, version 1 installed") << 1 << QByteArray("[Update]\n") << false;
    QTest::newRow("version zero") << 0 << QByteArray("[Update]\nVersiyon=0\n") << false;
}

void TestUpdate::newerVersionOpensTheDialog() {
    QFETCH(int, installed);
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, dialog);

    // The check fetches the version file from this fixed path on the maker host.
    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    QWidget owner;
    UpdateCheck* check = StartAppUpdate(&owner, installed, programFile(), {});
    QVERIFY(check);
    // The check is still running right after StartAppUpdate returns, so starting never waits for
    // the server.
    QVERIFY(check->isRunning());
    QTRY_VERIFY(!check->isRunning());
    auto* shown = owner.findChild<TUpdateFrm*>();
    QCOMPARE(shown != nullptr, dialog);
    if (shown) {
        QVERIFY(shown->isVisible());
        QVERIFY(shown->findChild<QLabel*>("LStatus")->text().startsWith(" Programın yeni bir sürümü mevcut."));
    }
    // Only the version file is fetched: nothing downloads before the user answers.
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QVERIFY(FDialogs->messages().isEmpty());
}

// Each row is a server that misbehaves; version 999 would open the dialog if accepted, so a
// missing dialog shows the reply was refused.
void TestUpdate::startNeverWaitsForTheServer_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    const auto make = [](Mode mode, const QByteArray& body, int delay = 0) {
        FakeHttpServer::Reply r{200, "[Update]\nVersiyon=999\n"};
        r.mode = mode;
        r.delayMs = delay;
        if (!body.isEmpty())
            r.body = body;
        return r;
    };
    QTest::newRow("accepts and never answers") << make(Mode::Stall, {});
    // Bytes come 40 ms apart, keeping the connection alive while the whole answer runs past the
    // scaled total of 1 s.
    QTest::newRow("trickles") << make(Mode::Trickle, "[Update]\nVersiyon=999\n" + QByteArray(100, '\n'), 40);
    // 3000 ms is beyond the 10 s deadline scaled to 1 s.
    QTest::newRow("answers too late") << make(Mode::Normal, {}, 3000);
    QTest::newRow("resets") << make(Mode::Reset, {});
    QTest::newRow("garbage") << make(Mode::Raw, "\x16\x03\x01 no http");
    QTest::newRow("page not found") << FakeHttpServer::Reply{404, "<html>Sayfa bulunamadı</html>", "text/html"};
    // The body holds valid keys but is wrapped in a web page, so it must be refused like a portal
    // page.
    QTest::newRow("portal page in place of the file")
        << FakeHttpServer::Reply{200, "<html><body>\n[Update]\nVersiyon=999\n</body></html>"};
    FakeHttpServer::Reply huge = make(Mode::Normal, {});
    huge.hugeBytes = 3 * 1024 * 1024;
    QTest::newRow("huge") << huge;
}

void TestUpdate::startNeverWaitsForTheServer() {
    QFETCH(FakeHttpServer::Reply, answer);
    FServer->serve("/kalevra/rezavoduve.xml", answer);
    QWidget owner;
    QElapsedTimer clock;
    clock.start();
    UpdateCheck* check = StartAppUpdate(&owner, 205, programFile(), {});
    // The main window goes on at once.
    QVERIFY(clock.elapsed() < 500);
    QSignalSpy finished(check, &UpdateCheck::finished);
    QVERIFY(finished.wait(5000));
    // 10 s in all, here 1 s.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    // Gives a late dialog time to appear before checking that none did.
    QTest::qWait(200);
    QVERIFY(!owner.findChild<TUpdateFrm*>());
    QVERIFY(FDialogs->messages().isEmpty());
    // One request only: a failed check is not retried.
    QCOMPARE(FServer->requests().size(), 1);
}

// Each version file holds one bad entry; the warning must name it after "Girdi: " and include part
// of the reason.
void TestUpdate::refusedUpdateSaysWhichEntryAndWhy_data() {
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file above the folder")
        << QByteArray("[Update]\nVersiyon=9\nSiteRoot=http://h/\n[Files]\nDosya1=a.dat;a.dat\nDosya2=e.dat;..\\e.dat\n")
        << "e.dat;..\\e.dat"
        << "klasörünün dışını";
    QTest::newRow("empty entry") << QByteArray("[Update]\nVersiyon=9\nSiteRoot=http://h/\n[Files]\nDosya6=;\n") << ";"
                                 << "adı boş";
    QTest::newRow("no separator") << QByteArray("[Update]\nVersiyon=9\nSiteRoot=http://h/\n[Files]\nDosya1=a.dat\n")
                                  << "a.dat"
                                  << "yerel dosya adı yok";
    QTest::newRow("main program without local name")
        << QByteArray("[Update]\nVersiyon=9\nSiteRoot=http://h/\n[APP]\nAnaProgram=k\n") << "k"
        << "yerel dosya adı yok";
    QTest::newRow("file address") << QByteArray("[Update]\nVersiyon=9\nSiteRoot=file:///\n[Files]\nDosya1=etc/hostname;"
                                                "hostname\n")
                                  << "etc/hostname;hostname"
                                  << "http ya da https değil";
    const QByteArray head = "[Update]\nVersiyon=9\nSiteRoot=http://h/\n";
    // A file staged as the tried program's staging name would take its place
    // just before the program goes into place.
    QTest::newRow("the program's staging name") << head + "[Files]\nDosya1=evil.bin;kalevra.yeni\n"
                                                << "evil.bin;kalevra.yeni"
                                                << "ara dosyalarına";
    // Staging names are matched in any letter case and inside folders.
    QTest::newRow("a staging name in a folder") << head + "[Files]\nDosya1=a;Data\\b.dat.YENI\n"
                                                << "a;Data\\b.dat.YENI"
                                                << "ara dosyalarına";
    // The .eski suffix is refused too, as an update's own working name.
    QTest::newRow("a file kept aside") << head + "[Files]\nDosya1=a;a.txt\nDosya2=b;a.txt.eski\n"
                                       << "b;a.txt.eski"
                                       << "ara dosyalarına";
    // The backup's name is refused in any letter case.
    QTest::newRow("the program's backup") << head + "[Files]\nDosya1=a;kalevra.bak\n"
                                          << "a;kalevra.bak"
                                          << "ara dosyalarına";
    // The program's own name is reserved for the main program that the update tries first.
    QTest::newRow("the program itself") << head + "[Files]\nDosya1=a;kalevra\n"
                                        << "a;kalevra"
                                        << "denenmiş yeni program";
    QTest::newRow("main program under a staging name") << head + "[APP]\nAnaProgram=k.bin;kalevra.yeni\n"
                                                       << "k.bin;kalevra.yeni"
                                                       << "ara dosyalarına";
    // Data\x.dat and Data/x.dat name the same file once separators are unified, so the second
    // entry is the one reported.
    QTest::newRow("one file listed twice") << head + "[Files]\nDosya1=a;Data\\x.dat\nDosya2=b;Data/x.dat\n"
                                           << "b;Data/x.dat"
                                           << "birden çok kez";
    // The warning shows the NUL as "\0".
    QTest::newRow("NUL in a local name") << QByteArray(
                                                "[Update]\nVersiyon=9\nSiteRoot=http://h/\n[Files]\nDosya1=a;dos") +
                                                QByteArray(1, '\0') + "ya.txt\n"
                                         << "a;dos\\0ya.txt"
                                         << "NUL";
}

void TestUpdate::refusedUpdateSaysWhichEntryAndWhy() {
    QFETCH(QByteArray, versionFile);
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    // Any other path answers "evil", so a fetch of a listed file would show up in the recorded
    // paths.
    FServer->any = {200, "evil"};

    // One bad entry refuses the whole update, with a single warning and nothing installed.
    QVERIFY(!runUpdate(1));
    QCOMPARE(FDialogs->messages().size(), 1);
    const QString shown = FDialogs->lastText();
    QVERIFY2(shown.contains("Girdi: " + entry) && shown.contains(reason), qPrintable(shown));
    QCOMPARE(FDialogs->messages().first().kind, widgets::MessageKind::Warning);
    QTest::qWait(300);
    // Only the version file was fetched: entries are checked before any download.
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"kalevra"});
    QVERIFY(FStarted.isEmpty());
}

void TestUpdate::fullUpdate() {
    // Three files, one into the new folders ses/yeni, and the main program under the staging name
    // kalevra.indir; Dosya3 is missing, which the key order allows.
    FServer->serve(
        "/kalevra/rezavoduve.xml",
        "[Update]\r\nVersiyon=206\r\nSiteRoot=" + FServer->url("/guncel/").toUtf8() +
            "\r\nAciklama=Yeni sürüm\r\n[APP]\r\nAnaProgram=kalevra.bin;kalevra.indir\r\n"
            "[Files]\r\nDosya1=a.txt;a.txt\r\nDosya2=b.dat;Data\\b.dat\r\nDosya4=c.wav;ses\\yeni\\c.wav\r\n");
    FServer->serve("/guncel/a.txt", "new a");
    FServer->serve("/guncel/b.dat", QByteArray(100000, 'b'));
    FServer->serve("/guncel/c.wav", "new c");
    const QString child = FScratch.filePath("child");
    // The new program starts a background sleep and writes its process number to the scratch file,
    // so the test can check that the trial ended it.
    const QByteArray newProgram = programScript("2.06", "sleep 30 & echo $! > " + QFile::encodeName(child) + "\n");
    FServer->serve("/guncel/kalevra.bin", newProgram);
    writeFile(file("Data/b.dat"), "old b");
    // An existing backup must be replaced by the old program.
    writeFile(file("kalevra.BAK"), "previous backup");

    QVERIFY(runUpdate(205));
    QVERIFY2(!FClosedByButton, qPrintable(FFailureText));
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(file("Data/b.dat")), QByteArray(100000, 'b'));
    QCOMPARE(readFile(file("ses/yeni/c.wav")), QByteArray("new c"));
    QCOMPARE(readFile(programFile()), newProgram);
    // The backup now holds the program that ran before.
    QCOMPARE(readFile(file("kalevra.BAK")), QByteArray("old program"));
    QVERIFY(QFile::permissions(programFile()) & QFile::ExeOwner);
    // No staging name, tmp.ini or journal is left after a successful update.
    QVERIFY(!QFile::exists(file("kalevra.indir")));
    QVERIFY(!QFile::exists(file("tmp.ini")));
    QCOMPARE(QDir(file("Data")).entryList(QDir::Files), QStringList{"b.dat"});
    QVERIFY(!QFile::exists(UpdateJournalPath(FProgram->path())));
    // The starter was asked once, with the absolute path of the new program, to restart.
    QCOMPARE(FStarted, QStringList{QFileInfo(programFile()).absoluteFilePath()});
    // What the tried program started ended with its trial.
    QTRY_VERIFY(processGone(readFile(child).trimmed().toLongLong()));
    // One check, one download of each file: the files in key order and the
    // main program last.
    QCOMPARE(FServer->paths(), (QList<QByteArray>{"/kalevra/rezavoduve.xml", "/guncel/a.txt", "/guncel/b.dat",
                                                  "/guncel/c.wav", "/guncel/kalevra.bin"}));
    // The version file request carries the configured user agent.
    QCOMPARE(FServer->requests().first().headers.value("user-agent"),
             QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QVERIFY(FDialogs->messages().isEmpty());
}

// Only kalevra and its backup remain: the new program took the running name, and the old one moved
// aside.
void TestUpdate::mainProgramUnderRunningName() {
    // The new program is listed under the running program's own name: the
    // running file must still become the .BAK.
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=7\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=k.bin;kalevra\n");
    FServer->serve("/k.bin", programScript("0.07"));
    QVERIFY(runUpdate(6));
    QCOMPARE(readFile(programFile()), programScript("0.07"));
    QCOMPARE(readFile(file("kalevra.BAK")), QByteArray("old program"));
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files), (QStringList{"kalevra", "kalevra.BAK"}));
    QCOMPARE(FStarted.size(), 1);
}

// With no [APP] entry the listed file is installed, yet runUpdate is false: the callback runs only
// when a main program is installed, and no restart follows.
void TestUpdate::listOnlyUpdateClosesWithoutInstalling() {
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=3\nSiteRoot=" + FServer->url("/").toUtf8() + "\n[Files]\nDosya1=a.txt;a.txt\n");
    FServer->serve("/a.txt", "new a");
    QVERIFY(!runUpdate(2));
    // The dialog closed on its own and not through "Kapat", so this counts as success.
    QVERIFY(!FClosedByButton);
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(file("kalevra.BAK")));
    QVERIFY(FStarted.isEmpty());
}

// Entry order: a.txt, then c.dat into ekler\alt, then b.dat, so a row failing on b.dat has two
// files already staged.
void TestUpdate::serveThreeFileUpdate() {
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                       "\n[APP]\nAnaProgram=kalevra.bin;kalevra.indir\n[Files]\nDosya1=a.txt;a.txt\n"
                       "Dosya2=c.dat;ekler\\alt\\c.dat\nDosya3=b.dat;Data\\b.dat\n");
    FServer->serve("/a.txt", "new a");
    FServer->serve("/c.dat", "new c");
    FServer->serve("/b.dat", "new b");
    FServer->serve("/kalevra.bin", programScript("2.06"));
    writeFile(file("a.txt"), "old a");
    writeFile(file("Data/b.dat"), "old b");
}

// Each failure is tried on the third file and on the main program; scale is applied to the
// download deadlines, and reason is a phrase the dialog must show.
void TestUpdate::failingDownloadLeavesEverythingAsItWas_data() {
    QTest::addColumn<QByteArray>("failingPath");
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::addColumn<double>("scale"); // of the download deadlines
    QTest::addColumn<QString>("reason");

    FakeHttpServer::Reply cut{200, QByteArray(50000, 'x')};
    cut.mode = Mode::Cut;
    FakeHttpServer::Reply stall;
    stall.mode = Mode::Stall;
    FakeHttpServer::Reply reset;
    reset.mode = Mode::Reset;
    // A byte now and then keeps the connection alive: only the update's
    // own deadline ends it (10 minutes, here 6 s).
    FakeHttpServer::Reply trickle{200, QByteArray(100000, 'x')};
    trickle.mode = Mode::Trickle;
    // With 20 ms gaps and scale 0.01, the 10-minute limit becomes 6 s.
    trickle.delayMs = 20;
    const FakeHttpServer::Reply missing{404, "gone"};
    const FakeHttpServer::Reply page{200, "<!DOCTYPE html><html><body>Sayfa bulunamadı</body></html>"};
    const FakeHttpServer::Reply typedPage{200, "Sayfa bulunamadı", "text/html"};
    const FakeHttpServer::Reply blanksFirst{200, QByteArray(2000, ' ') + "<html><form>Giriş</form></html>",
                                            "application/octet-stream"};
    // path decides which download fails; the other paths keep serving good bytes.
    for (const QByteArray& path : {QByteArray("/b.dat"), QByteArray("/kalevra.bin")}) {
        const char* which = path == "/b.dat" ? "third file" : "main program";
        QTest::addRow("%s not found", which) << path << missing << 0.1 << "HTTP 404";
        QTest::addRow("%s cut short", which) << path << cut << 0.1 << "bayt beklenirken";
        QTest::addRow("%s never sent", which) << path << stall << 0.1 << "süresi içinde";
        QTest::addRow("%s trickles", which) << path << trickle << 0.01 << "10 dakika içinde";
        QTest::addRow("%s reset", which) << path << reset << 0.1 << "tam bir yanıt";
        QTest::addRow("%s a web page", which) << path << page << 0.1 << "web sayfası";
        QTest::addRow("%s typed as a web page", which) << path << typedPage << 0.1 << "web sayfası";
        QTest::addRow("%s a login page behind blanks", which) << path << blanksFirst << 0.1 << "web sayfası";
    }
}

void TestUpdate::failingDownloadLeavesEverythingAsItWas() {
    QFETCH(QByteArray, failingPath);
    QFETCH(FakeHttpServer::Reply, answer);
    QFETCH(double, scale);
    QFETCH(QString, reason);
    serveThreeFileUpdate();
    FServer->serve(failingPath, answer);
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());
    // runUpdate applies this scale only when it clicks install, after the version file has
    // arrived.
    FDownloadScale = scale;

    QVERIFY(!runUpdate(205));
    // The dialog must have offered "Kapat", which marks a shown failure.
    QVERIFY(FClosedByButton);
    // The whole reason is shown: the dialog has grown to hold it.
    QVERIFY2(FFailureText.contains(reason), qPrintable(FFailureText));
    QVERIFY(FFailureWhole);
    QVERIFY(FFailureText.contains("Hiçbir dosya değiştirilmedi."));
    // Nothing was replaced, not even the files that had arrived, and the
    // folder made for one of them is gone.
    QCOMPARE(treeOf(FProgram->path()), before);
    QVERIFY(FStarted.isEmpty());
    // When the third file fails the program is never fetched: downloads stop at the first failure.
    if (failingPath == "/b.dat")
        QVERIFY(!FServer->paths().contains("/kalevra.bin"));
}

// An entry whose local name ends in .htm may receive an HTML reply; runUpdate is false only
// because no main program is listed.
void TestUpdate::webPageNeverReplacesAFile() {
    // A web page listed as a web page is a file like any other.
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=3\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[Files]\nDosya1=k.htm;yardim\\Kilavuz.htm\n");
    FServer->serve("/k.htm", FakeHttpServer::Reply{200, "<html>Yeni kılavuz</html>", "text/html"});
    QVERIFY(!runUpdate(2));
    QVERIFY2(!FClosedByButton, qPrintable(FFailureText));
    QCOMPARE(readFile(file("yardim/Kilavuz.htm")), QByteArray("<html>Yeni kılavuz</html>"));
}

// Each row gives a new program that fails its trial in its own way, or one that cannot go into
// place after passing it.
void TestUpdate::newProgramIsTriedBeforeAnythingIsReplaced_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("reason");
    // The trial's whole process group ends with it: a child it leaves
    // behind writes its number here.
    const QByteArray child = "sleep 30 & echo $! > " + QFile::encodeName(FScratch.filePath("child")) + "\n";
    // A program reporting 2.05 fails, since the trial expects the version in the version file.
    QTest::newRow("another version") << programScript("2.05") << "beklenen sürümü (2.06) bildirmedi";
    // exit 3 runs before the echo, so nothing is printed and the expected version is never
    // reported.
    QTest::newRow("fails") << programScript("2.06", "exit 3\n") << "beklenen sürümü (2.06) bildirmedi";
    // A 20 s sleep passes the 2 s trial timeout set in init.
    QTest::newRow("hangs") << programScript("2.06", child + "sleep 20\n") << "süresi içinde yanıt vermedi";
    // The script sends itself SIGSEGV, which is reported as a crash.
    QTest::newRow("crashes") << programScript("2.06", child + "kill -SEGV $$\n")
                             << "Yeni sürüm çalıştırılamadı: indirilen program çöktü";
    QTest::newRow("not a program") << QByteArray("\x01\x02\x03 garbage") << "Yeni sürüm çalıştırılamadı";
    // The program cannot go into place after the files: none of them does.
    QTest::newRow("old backup cannot be removed") << programScript("2.06") << "Eski yedek silinemedi";
}

void TestUpdate::newProgramIsTriedBeforeAnythingIsReplaced() {
    QFETCH(QByteArray, program);
    QFETCH(QString, reason);
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=k.bin;k.indir\n[Files]\nDosya1=a.txt;a.txt\n");
    FServer->serve("/a.txt", "new a");
    FServer->serve("/k.bin", program);
    writeFile(file("a.txt"), "old a");
    // Only the backup row puts a non-empty folder where the backup goes.
    if (QByteArray(QTest::currentDataTag()).contains("backup"))
        writeFile(file("kalevra.BAK/eski"), "a folder with a file in the backup's place");
    // A child file left by an earlier row would make the later process check wrong.
    QFile::remove(FScratch.filePath("child"));
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runUpdate(205));
    // Under 10 s: the trial timeout ends a hanging program.
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(FClosedByButton);
    QVERIFY2(FFailureText.contains(reason), qPrintable(FFailureText));
    QVERIFY(FFailureText.contains("Hiçbir dosya değiştirilmedi."));
    QCOMPARE(treeOf(FProgram->path()), before);
    QVERIFY(FStarted.isEmpty());
    // The child file exists only when the script got as far as starting the child; that child must
    // end with the trial.
    if (QFile::exists(FScratch.filePath("child"))) {
        const qint64 pid = readFile(FScratch.filePath("child")).trimmed().toLongLong();
        QTRY_VERIFY2(processGone(pid), "the trial's child is still running");
    }
}

void TestUpdate::noConnectionNoCheck() {
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\n");
    // With no connection reported, the check makes no request and writes no tmp.ini.
    net::SetOnlineProbe([] { return false; });
    QVERIFY(!runUpdate(0));
    QVERIFY(FServer->requests().isEmpty());
    QVERIFY(!QFile::exists(file("tmp.ini")));
}

// The local version file in the current directory gives the installed version that the main window
// compares.
void TestUpdate::mainWindowCreation_data() {
    QTest::addColumn<QByteArray>("localVersionFile");
    QTest::addColumn<bool>("installed");

    QTest::newRow("older installed") << QByteArray("[Update]\r\nVersiyon=205\r\n") << true;
    QTest::newRow("up to date") << QByteArray("[Update]\r\nVersiyon=206\r\n") << false;
    // A local version file the start-up cannot read skips the check.
    QTest::newRow("unreadable local version") << QByteArray("[Update]\r\nVersiyon=205 \r\n") << false;
    // A server that never answers holds nothing back.
    QTest::newRow("server never answers") << QByteArray("[Update]\r\nVersiyon=205\r\n") << false;
}

void TestUpdate::mainWindowCreation() {
    QFETCH(QByteArray, localVersionFile);
    QFETCH(bool, installed);

    // The main window's program file carries the running program's name.
    const QString running = RunningProgramFile(FProgram->path());
    writeFile(running, "old program");
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=p.bin;p.indir\n");
    FServer->serve("/p.bin", programScript("2.06"));
    // The data tag picks the row whose server stalls on the version file.
    const bool silent = QByteArray(QTest::currentDataTag()).contains("never");
    if (silent)
        FServer->serveStall("/kalevra/rezavoduve.xml");

    QTemporaryDir work;
    writeFile(QDir(work.path()).filePath("rezavoduve.xml"), localVersionFile);
    const QString startDir = QDir::currentPath();
    // TMain reads the local version file from the current directory while it is built, so the
    // directory is switched only around construction.
    QVERIFY(QDir::setCurrent(work.path()));
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TMain>(FProgram->path());
    QDir::setCurrent(startDir);
    // The main window is there at once, whatever the server does.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!window->Terminated());
    window->show();
    // Clicks "Şimdi kur" whenever the dialog shows it, as a user would.
    QTimer teacher;
    connect(&teacher, &QTimer::timeout, this, [&window] {
        if (auto* dialog = window->findChild<TUpdateFrm*>()) {
            if (auto* now = dialog->findChild<QPushButton*>("BSimdiKur"); now->isVisible())
                QTest::mouseClick(now, Qt::LeftButton);
        }
    });
    teacher.start(50);
    // The check object may not exist when the start-up skipped the check.
    if (auto* check = window->findChild<UpdateCheck*>("UpdateCheck")) {
        QSignalSpy finished(check, &UpdateCheck::finished);
        QVERIFY(finished.wait(20000));
    }

    // After an install the window reports itself terminated, ready for the restarted program.
    QCOMPARE(window->Terminated(), installed);
    QCOMPARE(readFile(running), installed ? programScript("2.06") : QByteArray("old program"));
    QCOMPARE(QFile::exists(BackupPathOf(running)), installed);
    QCOMPARE(FStarted.size(), installed ? 1 : 0);
    // No request at all exactly when the local version file is the unreadable one with the
    // trailing blank.
    QCOMPARE(FServer->requests().isEmpty(), localVersionFile.contains(' '));
}

namespace {

// Clicks a button of the update dialog under owner as soon as it shows.
void clickWhenShown(QWidget* owner, const char* button) {
    // qWaitFor polls the lambda for up to 10 s; a QVERIFY failing here only returns from this
    // helper, so callers go on and fail later.
    QVERIFY(QTest::qWaitFor(
        [owner, button] {
            auto* dialog = owner->findChild<TUpdateFrm*>();
            auto* b = dialog ? dialog->findChild<QPushButton*>(button) : nullptr;
            if (!b || !b->isVisible())
                return false;
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        },
        10000));
}

// A working window that records its close and may refuse it, as one with
// unsaved edits whose teacher answers "Vazgeç".
class WorkingWindow : public QWidget {
public:
    // closes is shared with the test and must outlive the window.
    WorkingWindow(const QString& name, QStringList* closes) : FCloses(closes) { setObjectName(name); }
    bool refuse = false;

protected:
    // Every close attempt is recorded, refused or not; ignoring the event keeps the window open.
    void closeEvent(QCloseEvent* event) override {
        *FCloses << objectName();
        if (refuse)
            event->ignore();
    }

private:
    QStringList* FCloses;
};

// A 64 KB disk mounted over a folder while it lives (root only).
class SmallDisk {
public:
    // Mounting a 64 KB tmpfs over the folder needs root; on failure mounted stays false and the
    // test skips.
    explicit SmallDisk(const QString& folder) : FFolder(QFile::encodeName(folder)) {
        FMounted = ::mount("tmpfs", FFolder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        // A lazy detach unmounts even while files on the small disk are still open.
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
    }
    bool mounted() const { return FMounted; }

private:
    QByteArray FFolder;
    bool FMounted = false;
};

} // namespace

// The dialog first asks, offering only "Şimdi kur" and "Sonra", and fetches nothing until
// answered.
void TestUpdate::asksBeforeAnything() {
    serveThreeFileUpdate();
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());
    QWidget owner;
    UpdateCheck* check = StartAppUpdate(&owner, 205, programFile(), {});
    QSignalSpy finished(check, &UpdateCheck::finished);
    QTRY_VERIFY(owner.findChild<TUpdateFrm*>());
    auto* dialog = owner.findChild<TUpdateFrm*>();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QLabel*>("LStatus")->text().startsWith(" Programın yeni bir sürümü mevcut."));
    for (const char* name : {"BSimdiKur", "BSonra"})
        QVERIFY2(dialog->findChild<QPushButton*>(name)->isVisible(), name);
    for (const char* name : {"BIptal", "BKapat", "Button1"})
        QVERIFY2(!dialog->findChild<QPushButton*>(name)->isVisible(), name);
    QCOMPARE(dialog->findChild<QPushButton*>("BSimdiKur")->text(), QString("Şimdi kur"));
    QCOMPARE(dialog->findChild<QPushButton*>("BSonra")->text(), QString("Sonra"));
    // Left unanswered, it fetches nothing.
    QTest::qWait(1200);
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});

    QTest::mouseClick(dialog->findChild<QPushButton*>("BSonra"), Qt::LeftButton);
    // finished may already have fired during the click.
    QVERIFY(finished.size() == 1 || finished.wait(2000));
    QTRY_VERIFY(!owner.findChild<TUpdateFrm*>());
    // A further 600 ms would catch a download started late.
    QTest::qWait(600);
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QCOMPARE(treeOf(FProgram->path()), before);
    QVERIFY(FStarted.isEmpty());
}

// Four ways out, each during a download and during the trial: eight rows.
void TestUpdate::waysOut_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("trying"); // while the new program is tried, else while a file downloads
    for (const bool trying : {false, true}) {
        const char* when = trying ? "trying" : "downloading";
        QTest::addRow("İptal while %s", when) << "İptal" << trying;
        QTest::addRow("Escape while %s", when) << "Escape" << trying;
        QTest::addRow("close button while %s", when) << "close" << trying;
        QTest::addRow("main window closed while %s", when) << "main window" << trying;
    }
}

void TestUpdate::waysOut() {
    QFETCH(QString, way);
    QFETCH(bool, trying);
    serveThreeFileUpdate();
    const QString child = FScratch.filePath("child");
    QFile::remove(child);
    // While trying, the program sleeps 30 s after starting a child; while downloading, b.dat
    // stalls after two files have arrived.
    if (trying)
        FServer->serve("/kalevra.bin",
                       programScript("2.06", "sleep 30 & echo $! > " + QFile::encodeName(child) + "\nsleep 30\n"));
    else
        FServer->serveStall("/b.dat"); // after two files have arrived
    // A 60 s trial timeout means only the way out can end the trial within 2 s.
    TUpdateFrm::SetProgramTrialTimeout(60000);
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());
    auto owner = std::make_unique<QWidget>();
    // The callback fails the test if the update ever installs anything.
    UpdateCheck* check = StartAppUpdate(owner.get(), 205, programFile(), [] { QFAIL("nothing was to be installed"); });
    QSignalSpy finished(check, &UpdateCheck::finished);
    clickWhenShown(owner.get(), "BSimdiKur");
    // Waits until the child's number is written in full, with its newline, or until b.dat has been
    // asked for.
    if (trying)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(child) && readFile(child).endsWith('\n'), 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(FServer->paths().contains("/b.dat"), 10000);
    // QPointer turns null if the dialog is deleted, as happens when the owner goes.
    QPointer<TUpdateFrm> dialog = owner->findChild<TUpdateFrm*>();
    QVERIFY(dialog->findChild<QPushButton*>("BIptal")->isVisible());
    // A staging file in the tree shows the update was mid-way when cancelled.
    QVERIFY(treeOf(FProgram->path()).contains(trying ? "kalevra.yeni" : "ekler/alt/c.dat.yeni"));

    QElapsedTimer clock;
    clock.start();
    if (way == "İptal")
        QTest::mouseClick(dialog->findChild<QPushButton*>("BIptal"), Qt::LeftButton);
    else if (way == "Escape")
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (way == "close")
        QVERIFY(dialog->close());
    else
        owner.reset();
    // Every way out must hide or destroy the dialog within 2 s.
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QVERIFY(clock.elapsed() < 2000);
    // finished is checked only while the owner still lives.
    if (owner)
        QVERIFY(finished.size() == 1);
    // Every file and folder of this update is gone, the program is as it was.
    QCOMPARE(treeOf(FProgram->path()), before);
    QVERIFY(FStarted.isEmpty());
    if (trying)
        QTRY_VERIFY2(processGone(readFile(child).trimmed().toLongLong()), "the trial's child is still running");
}

// One working window sits in the MDI area; a separate one refuses its first close, as one holding
// unsaved work.
void TestUpdate::installingClosesWorkingWindows() {
    serveThreeFileUpdate();
    QStringList closes;
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    area->addSubWindow(new WorkingWindow("OgrFrm", &closes))->show();
    main.show();
    auto reading = std::make_unique<WorkingWindow>("KTTOkuFrm", &closes);
    reading->refuse = true;
    reading->show();
    bool installed = false;
    StartAppUpdate(&main, 205, programFile(), [&installed] { installed = true; });
    // Installing first asks every working window to close.
    clickWhenShown(&main, "BSimdiKur");
    auto* dialog = main.findChild<TUpdateFrm*>();

    // The reading window keeps its work: nothing is fetched, and the
    // teacher is asked again.
    QCOMPARE(closes, QStringList({"OgrFrm", "KTTOkuFrm"}));
    QVERIFY(dialog->findChild<QLabel*>("LStatus")->text().contains("Açık bir pencere kapanmadığı"));
    QVERIFY(dialog->findChild<QPushButton*>("BSimdiKur")->isVisible());
    QTest::qWait(700);
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QVERIFY(reading->isVisible());

    reading->refuse = false;
    QTest::mouseClick(dialog->findChild<QPushButton*>("BSimdiKur"), Qt::LeftButton);
    // The second click asks only the reading window again, since OgrFrm is already closed.
    QCOMPARE(closes, QStringList({"OgrFrm", "KTTOkuFrm", "KTTOkuFrm"}));
    QVERIFY(!reading->isVisible());
    // Up to 20 s for downloads, trial and replacement to complete.
    QTRY_VERIFY_WITH_TIMEOUT(installed, 20000);
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
}

// While an application-modal dialog is open the version is still checked, but the update dialog
// waits until it closes.
void TestUpdate::neverOverOpenDialogs() {
    serveThreeFileUpdate();
    QWidget owner;
    QDialog busy;
    busy.setWindowModality(Qt::ApplicationModal);
    busy.show();
    QCOMPARE(QApplication::activeModalWidget(), &busy);
    StartAppUpdate(&owner, 205, programFile(), {});
    QTRY_COMPARE(FServer->paths().size(), 1);
    QTest::qWait(1500);
    QVERIFY(!owner.findChild<TUpdateFrm*>());
    busy.close();
    QTRY_VERIFY(owner.findChild<TUpdateFrm*>());
}

// Simulates a program killed mid-download and checks that the next start removes the update's
// leftovers and nothing else.
void TestUpdate::leftoversRemovedAtStart() {
    serveThreeFileUpdate();
    FServer->serveStall("/b.dat");
    // The user's own file with the staging suffix must survive, since cleanup goes by the journal,
    // not by suffix.
    writeFile(file("notlar.yeni"), "the teacher's own file"); // not of the update
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());
    QMap<QString, QByteArray> killed;
    {
        QWidget owner;
        StartAppUpdate(&owner, 205, programFile(), {});
        clickWhenShown(&owner, "BSimdiKur");
        QTRY_VERIFY_WITH_TIMEOUT(FServer->paths().contains("/b.dat"), 10000);
        killed = treeOf(FProgram->path());
    }
    // What a killed program leaves: the files that had arrived, the folder
    // made for one of them, the journal.
    for (const char* name : {"a.txt.yeni", "ekler/alt/c.dat.yeni", "ekler/", "guncelleme-kaydi.yeni"})
        QVERIFY2(killed.contains(name), name);
    // The leftovers are written back, as if the process had died before any cleanup ran.
    for (auto it = killed.cbegin(); it != killed.cend(); ++it) {
        if (it.key().endsWith('/'))
            QDir().mkpath(file(it.key()));
        else
            writeFile(file(it.key()), it.value());
    }
    // A journal names nothing outside the program folder.
    const QString outside = FScratch.filePath("disari.yeni");
    writeFile(outside, "outside");
    QFile journal(UpdateJournalPath(FProgram->path()));
    QVERIFY(journal.open(QIODevice::Append));
    // A journal line is "F", a tab and a relative path; here the path leads outside the folder and
    // must be ignored.
    journal.write("F\t" + QFile::encodeName(QDir(FProgram->path()).relativeFilePath(outside)) + "\n");
    journal.close();

    // The next start.
    auto window = std::make_unique<TMain>(FProgram->path());
    QCOMPARE(treeOf(FProgram->path()), before);
    QVERIFY(QFile::exists(outside));
}

void TestUpdate::fullDisk_data() {
    QTest::addColumn<bool>("announced");
    QTest::newRow("size announced") << true;
    QTest::newRow("size not announced") << false;
}

// A 64 KB disk cannot hold the 300 KB file, whether or not its size is announced.
void TestUpdate::fullDisk() {
    QFETCH(bool, announced);
    SmallDisk disk(FProgram->path());
    if (!disk.mounted())
        QSKIP("a small disk can only be mounted by root");
    // The mount hides the files init wrote, so the old program and a.txt are written again on the
    // small disk.
    writeFile(programFile(), "old program");
    writeFile(file("a.txt"), "old a");
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=kalevra.bin;kalevra.indir\n[Files]\n"
                                                  "Dosya1=a.txt;a.txt\nDosya2=big.dat;Veri\\big.dat\n");
    FServer->serve("/a.txt", "new a");
    FakeHttpServer::Reply big{200, {}};
    big.hugeBytes = 300 * 1024;
    big.announceLength = announced;
    FServer->serve("/big.dat", big);
    FServer->serve("/kalevra.bin", programScript("2.06"));
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());

    QVERIFY(!runUpdate(205));
    QVERIFY2(FFailureText.contains(" Diskte yer kalmadı.") && FFailureText.contains("big.dat"),
             qPrintable(FFailureText));
    QVERIFY(FFailureText.contains("Hiçbir dosya değiştirilmedi."));
    // A full disk must also leave every file as it was.
    QCOMPARE(treeOf(FProgram->path()), before);
}

// The dialog lists the first 20 entries and then "ve 380 dosya daha", staying within the screen
// although the first name is 3000 characters long.
void TestUpdate::longListStaysOnScreen() {
    QByteArray versionFile = "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() + "\n[Files]\n";
    // The first entry's name alone is longer than a screen is wide.
    versionFile += "Dosya1=uzun;" + QByteArray(3000, 'u') + "\n";
    for (int i = 2; i <= 400; ++i)
        versionFile += QStringLiteral("Dosya%1=d%2;Veri\\d%2.dat\n").arg(i).arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    QWidget owner;
    StartAppUpdate(&owner, 205, programFile(), {});
    QTRY_VERIFY(owner.findChild<TUpdateFrm*>());
    auto* dialog = owner.findChild<TUpdateFrm*>();
    QTest::qWait(100);

    const QString status = dialog->findChild<QLabel*>("LStatus")->text();
    QVERIFY(status.contains("d020;Veri\\d020.dat"));
    QVERIFY(!status.contains("d021"));
    QVERIFY(status.endsWith("ve 380 dosya daha"));
    const QRect screen = dialog->screen()->availableGeometry();
    QVERIFY2(dialog->width() <= screen.width() && dialog->height() <= screen.height(),
             qPrintable(QString("%1 x %2").arg(dialog->width()).arg(dialog->height())));
}

// A packaged program never installs; it only tells of a newer version, once per version.
void TestUpdate::packagedProgramOnlyTells_data() {
    QTest::addColumn<QByteArray>("update"); // the Update section's extra lines
    QTest::addColumn<int>("announced");     // the version file's version
    QTest::addColumn<int>("told");          // the version told before; 0 for none
    QTest::addColumn<QString>("address");   // in the notice; empty: no notice

    QTest::newRow("newer, with its package's address")
        << QByteArray("Paket=https://indir.example/kalevra-ilkogretim_2.07_amd64.deb\n") << 207 << 0
        << "https://indir.example/kalevra-ilkogretim_2.07_amd64.deb";
    // "maker" stands for the maker server's root address, filled in by the test.
    QTest::newRow("newer, no package address") << QByteArray() << 207 << 0 << "maker";
    // A package address that is no web address is ignored in favour of the maker server's root.
    QTest::newRow("a package address that is no web address")
        << QByteArray("Paket=file:///etc/passwd\n") << 207 << 0 << "maker";
    // A version already told is not told again; a later one is.
    QTest::newRow("told before") << QByteArray() << 207 << 207 << "";
    QTest::newRow("newer than told") << QByteArray() << 208 << 207 << "maker";
    QTest::newRow("not newer") << QByteArray() << 206 << 0 << "";
}

void TestUpdate::packagedProgramOnlyTells() {
    QFETCH(QByteArray, update);
    QFETCH(int, announced);
    QFETCH(int, told);
    QFETCH(QString, address);
    if (address == "maker")
        address = "http://" + FServer->host() + "/";
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=" + QByteArray::number(announced) +
                                                  "\nSiteRoot=" + FServer->url("/").toUtf8() + "\n" + update +
                                                  "[APP]\nAnaProgram=k.bin;k\n[Files]\nDosya1=a.txt;a.txt\n");
    FServer->any = {200, "anything"};
    // The settings file in which the told version is remembered.
    const QString memory = FScratch.filePath("guncelleme.ini");
    QFile::remove(memory);
    if (told)
        writeFile(memory, "[Guncelleme]\nDuyurulanSurum=" + QByteArray::number(told) + "\n");
    const QMap<QString, QByteArray> before = treeOf(FProgram->path());

    QWidget owner;
    // Passing the settings file makes the check only tell; the install callback fails the test if
    // called.
    UpdateCheck* check = StartAppUpdate(
        &owner, 206, programFile(), [] { QFAIL("a packaged program installs nothing"); }, memory);
    QSignalSpy finished(check, &UpdateCheck::finished);
    QVERIFY(finished.wait(5000));

    QVERIFY(!owner.findChild<TUpdateFrm*>());
    if (address.isEmpty()) {
        QVERIFY(FDialogs->messages().isEmpty());
    } else {
        QCOMPARE(FDialogs->messages().size(), 1);
        QCOMPARE(FDialogs->messages().first().kind, widgets::MessageKind::Information);
        QCOMPARE(FDialogs->lastText(), NewVersionNotice(announced, address));
        QVERIFY(FDialogs->lastText().contains(VersionText(announced)));
        // Once: the next start says nothing of the same version.
        QCOMPARE(QSettings(memory, QSettings::IniFormat).value("Guncelleme/DuyurulanSurum").toInt(), announced);
    }
    QTest::qWait(300);
    // Only the version file was fetched, and the program folder is unchanged.
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QCOMPARE(treeOf(FProgram->path()), before);
}

void TestUpdate::packagedMainWindow() {
    // Installed by the package: the program is the version it was built as,
    // whatever version file the current directory holds, and only tells.
    QTemporaryDir home;
    // XDG_DATA_HOME is pointed at a temporary home; the scope guard restores it and the
    // installation kind even when a check returns early.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    SetCurrentInstallation(Installation::Package);
    const auto restore = qScopeGuard([&dataHome] {
        SetCurrentInstallation(Installation::ProgramFolder);
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    });
    // The data folder exists by then: the data module has made it.
    QVERIFY(QDir().mkpath(home.filePath("kalevra-ilkogretim/Data")));
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=207\nSiteRoot=" + FServer->url("/").toUtf8() + "\n[APP]\nAnaProgram=k.bin;k\n");
    QTemporaryDir work;
    writeFile(QDir(work.path()).filePath("rezavoduve.xml"), "[Update]\r\nVersiyon=100\r\n");
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    auto window = std::make_unique<TMain>(FProgram->path());
    QDir::setCurrent(startDir);
    window->show();

    // The version file in the current directory says 100, but a packaged program keeps the version
    // it was built as.
    QCOMPARE(LocalVersionNo, ProgramVersionNo);
    QVERIFY(!window->Terminated());
    auto* check = window->findChild<UpdateCheck*>("UpdateCheck");
    QVERIFY(check);
    QSignalSpy finished(check, &UpdateCheck::finished);
    QVERIFY(finished.wait(5000));
    // A single notice for 207, pointing at the maker server's root.
    QCOMPARE(FDialogs->texts(), QStringList(NewVersionNotice(207, "http://" + FServer->host() + "/")));
    QCOMPARE(treeOf(FProgram->path()), (QMap<QString, QByteArray>{{"kalevra", "old program"}}));
    // The told version is remembered under the data home.
    QVERIFY(QFile::exists(home.filePath("kalevra-ilkogretim/guncelleme.ini")));
}

// Generates main for this test program; the moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
