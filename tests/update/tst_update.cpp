#include "app/appupdate.h"
#include "app/makerserver.h"
#include "app/programtitle.h"
#include "app/tmain.h"
#include "app/updatecheck.h"
#include "app/updatefrm.h"
#include "platform/net/httpclient.h"
#include "platform/net/reachability.h"
#include "platform/widgets/messages.h"
#include "schooldb/programvalues.h"
#include "tests/common/fakehttpserver.h"
#include "tests/common/files.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

using Mode = FakeHttpServer::Mode;

// A stand-in for a new program that answers "--version" as the real one.
QByteArray programScript(const QByteArray& version, const QByteArray& extra = {}) {
    return "#!/bin/sh\n" + extra + "echo " + version + "\n";
}

} // namespace

Q_DECLARE_METATYPE(FakeHttpServer::Reply)

class TestUpdate : public QObject {
    Q_OBJECT

private slots:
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
    void replaceProgramFile();
    void replaceProgramFileRestoresOnFailure();
    void replaceFilesAllOrNothing();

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

private:
    // Runs the check as the main window does; clicks "Kapat" when the dialog
    // offers it (keeping its text) and ends the dialog after a generous
    // limit, so a fault cannot hang the test. True when an update was
    // installed.
    bool runUpdate(qint32 installed);
    QString file(const QString& name) const { return QDir(FProgram->path()).filePath(name); }
    QString programFile() const { return file("kalevra"); }

    std::unique_ptr<QTemporaryDir> FProgram;
    std::unique_ptr<FakeHttpServer> FServer;
    std::unique_ptr<widgets::ScriptedDialogs> FDialogs;
    QStringList FStarted;
    bool FClosedByButton = false;
    QString FFailureText;       // what the dialog showed when it offered "Kapat"
    bool FFailureWhole = false; // and whether all of it could be read
};

void TestUpdate::init() {
    FProgram = std::make_unique<QTemporaryDir>();
    FServer = std::make_unique<FakeHttpServer>();
    FDialogs = std::make_unique<widgets::ScriptedDialogs>();
    FStarted.clear();
    FClosedByButton = false;
    FFailureText.clear();
    // Ten seconds for the version file become 1 s, thirty without a byte
    // for a download 3 s; the new program has 2 s to answer.
    net::SetDeadlineScale(0.1);
    TUpdateFrm::SetProgramTrialTimeout(2000);
    SetMakerServerHost(FServer->host());
    net::SetOnlineProbe([] { return true; });
    SetProgramStarter([this](const QString& program) {
        FStarted << program;
        return true;
    });
    writeFile(programFile(), "old program");
    QFile::setPermissions(programFile(), QFile::permissions(programFile()) | QFile::ExeOwner);
}

void TestUpdate::cleanup() {
    net::SetDeadlineScale(1);
    TUpdateFrm::SetProgramTrialTimeout(5000);
    SetProgramStarter({});
    net::SetOnlineProbe({});
    FDialogs.reset();
    FServer.reset();
    FProgram.reset();
}

bool TestUpdate::runUpdate(qint32 installed) {
    QWidget owner;
    bool done = false;
    UpdateCheck* check = StartAppUpdate(&owner, installed, programFile(), [&done] { done = true; });
    if (!check)
        return false;
    QSignalSpy finished(check, &UpdateCheck::finished);
    QTimer watcher;
    QElapsedTimer elapsed;
    elapsed.start();
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = owner.findChild<TUpdateFrm*>();
        if (!dialog)
            return;
        auto* close = dialog->findChild<QPushButton*>("BKapat");
        if (close && close->isVisible()) {
            FClosedByButton = true;
            const QLabel* status = dialog->findChild<QLabel*>("LStatus");
            FFailureText = status->text();
            FFailureWhole = status->height() >= status->heightForWidth(status->width()) &&
                            status->geometry().bottom() < dialog->height();
            QTest::mouseClick(close, Qt::LeftButton);
        } else if (elapsed.elapsed() > 30000) {
            dialog->done(QDialog::Rejected);
        }
    });
    watcher.start(50);
    finished.wait(40000);
    return done;
}

void TestUpdate::updateInfo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("mainProgram");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("complete") << QByteArray("[Update]\r\nVersiyon=206\r\nSiteRoot=http://h/up/\r\nAciklama=x\r\n"
                                            "[APP]\r\nAnaProgram=kalevra;kalevra.yeni\r\n"
                                            "[Files]\r\nDosya1=a.dat;a.dat\r\nDosya2=b.dat;Data\\b.dat\r\n")
                              << 206 << "http://h/up/"
                              << "kalevra;kalevra.yeni" << QStringList{"a.dat;a.dat", "b.dat;Data\\b.dat"};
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
    QTest::newRow("blanks around") << QByteArray("[ Update ]\n  Versiyon =  207  \n") << 207 << ""
                                   << "" << QStringList{};
    QTest::newRow("names in any case") << QByteArray(
                                              "[UPDATE]\nversiyon=5\n[app]\nanaprogram=p;q\n[files]\nDOSYA1=x;y\n")
                                       << 5 << ""
                                       << "p;q" << QStringList{"x;y"};
    QTest::newRow("key order, gaps and blanks")
        << QByteArray(
               "[Files]\nDosya4=d;d\nDosya2=   \nDosya1= a;a \nDosya10=j;j\nDosya3=\nDosya400=z;z\nDosya401=no;no\n")
        << 1 << ""
        << "" << QStringList{"a;a", "d;d", "j;j", "z;z"};
    QTest::newRow("first of a repeated key") << QByteArray("[Update]\nVersiyon=3\nVersiyon=9\n") << 3 << ""
                                             << "" << QStringList{};
    QTest::newRow("keys of other sections")
        << QByteArray("Versiyon=8\n[Other]\nVersiyon=9\nDosya1=x;x\n[Update]\nFunc=1\n") << 1 << ""
        << "" << QStringList{};
    QTest::newRow("quoted value and LF lines")
        << QByteArray("[Update]\nSiteRoot=\"http://h/ a/\"\n") << 1 << "http://h/ a/"
        << "" << QStringList{};
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Update]\r\nVersiyon=12\r\n") << 12 << ""
                                     << "" << QStringList{};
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
    QTest::newRow("empty middle kept") << "a;;c" << 2 << "";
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

void TestUpdate::localPath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("relative"); // empty = rejected

    QTest::newRow("plain") << "a.dat"
                           << "a.dat";
    QTest::newRow("backslash folder") << "Data\\b.dat"
                                      << "Data/b.dat";
    QTest::newRow("two levels") << "ses\\yeni\\iyi.wav"
                                << "ses/yeni/iyi.wav";
    QTest::newRow("dot folder") << ".\\a.dat"
                                << "a.dat";
    QTest::newRow("blanks trimmed") << "  a.dat "
                                    << "a.dat";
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
    QCOMPARE(path, relative.isEmpty() ? QString() : QDir(FProgram->path()).filePath(relative));
}

void TestUpdate::progressText() {
    QCOMPARE(ProgressText(2048 * 1024 + 512, 1536, QLocale(QLocale::Turkish, QLocale::Turkey)),
             QStringLiteral("Yükleniyor: 2.048,50 >> 1,50 Kb"));
    QCOMPARE(ProgressText(0, 0, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("Yükleniyor: 0.00 >> 0.00 Kb"));
}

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

void TestUpdate::replaceProgramFile() {
    writeFile(file("kalevra.BAK"), "older backup");
    writeFile(file("kalevra.yeni"), "new program");
    QVERIFY(ReplaceProgramFile(programFile(), file("kalevra.yeni")).isEmpty());
    QCOMPARE(readFile(programFile()), QByteArray("new program"));
    QCOMPARE(readFile(file("kalevra.BAK")), QByteArray("old program"));
    QVERIFY(!QFile::exists(file("kalevra.yeni")));
    QVERIFY(QFile::permissions(programFile()) & QFile::ExeOwner);
}

void TestUpdate::replaceProgramFileRestoresOnFailure() {
    const QString error = ReplaceProgramFile(programFile(), file("missing"));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(file("kalevra.BAK")));
}

void TestUpdate::versionFileEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("[Files]\r\nDosya1=a;Öğrenci Şablonu.txt\r\n");
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    QByteArray le("\xFF\xFE", 2);
    QByteArray be("\xFE\xFF", 2);
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::newRow("UTF-16 little-endian") << le;
    QTest::newRow("UTF-16 big-endian") << be;
    QTest::newRow("Windows-1254") << QByteArray("[Files]\r\nDosya1=a;\xD6\xF0renci \xDE\x61\x62lonu.txt\r\n");
}

void TestUpdate::versionFileEncodings() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(ParseUpdateInfo(bytes).Dosyalar, QStringList{"a;Öğrenci Şablonu.txt"});
}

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
    QCOMPARE(EntryRefusal(entry, siteRoot, FProgram->path() + "/"), reason);
}

void TestUpdate::webPages_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("page");
    QTest::newRow("HTML by its type") << QByteArray("MZ...") << QByteArray("text/html; charset=utf-8") << true;
    QTest::newRow("doctype") << QByteArray("\r\n  <!DOCTYPE HTML><title>Sayfa bulunamadı</title>")
                             << QByteArray("application/octet-stream") << true;
    QTest::newRow("html element") << QByteArray("\xEF\xBB\xBF<html><body>Yasak</body></html>") << QByteArray() << true;
    QTest::newRow("comment first") << QByteArray("<!-- filtre --><html>") << QByteArray() << true;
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
    QVERIFY(IsHtmlName("yardim\\Kilavuz.HTM") && IsHtmlName("a.html") && !IsHtmlName("kalevra") &&
            !IsHtmlName("a.html.dat"));
}

void TestUpdate::versionText() {
    QCOMPARE(VersionText(206), QStringLiteral("2.06"));
    QCOMPARE(VersionText(7), QStringLiteral("0.07"));
    QCOMPARE(VersionText(1210), QStringLiteral("12.10"));
    QCOMPARE(QString::fromLatin1(ProgramVersionText), VersionText(206));
}

void TestUpdate::programAnswersVersion() {
    // What an update tries before it replaces a program: the program itself.
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/../../kalevra", {"--version"});
    QVERIFY(program.waitForFinished(5000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("2.06\n"));
}

void TestUpdate::replaceFilesAllOrNothing() {
    writeFile(file("a.txt"), "old a");
    writeFile(file("a.txt.yeni"), "new a");
    writeFile(file("Data/b.dat.yeni"), "new b"); // b.dat is new
    writeFile(file("c.txt.yeni"), "new c");
    writeFile(file("c.txt/inside"), "a folder stands where c.txt goes");
    const QList<StagedFile> files{{file("a.txt.yeni"), file("a.txt")},
                                  {file("Data/b.dat.yeni"), file("Data/b.dat")},
                                  {file("c.txt.yeni"), file("c.txt")}};
    QVERIFY(!ReplaceFiles(files).isEmpty());
    // Those already in place are put back.
    QCOMPARE(readFile(file("a.txt")), QByteArray("old a"));
    QVERIFY(!QFile::exists(file("Data/b.dat")));
    QVERIFY(!QFile::exists(file("a.txt.eski")));

    QVERIFY(QDir(file("c.txt")).removeRecursively());
    writeFile(file("a.txt.yeni"), "new a");
    writeFile(file("Data/b.dat.yeni"), "new b");
    QVERIFY(ReplaceFiles(files).isEmpty());
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(file("Data/b.dat")), QByteArray("new b"));
    QCOMPARE(readFile(file("c.txt")), QByteArray("new c"));
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files), (QStringList{"a.txt", "c.txt", "kalevra"}));
}

void TestUpdate::newerVersionOpensTheDialog_data() {
    QTest::addColumn<int>("installed");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("dialog");

    const QByteArray v206 = "[Update]\r\nVersiyon=206\r\nSiteRoot=http://x/\r\n[Files]\r\nDosya1=a.dat;a.dat\r\n";
    QTest::newRow("older installed") << 205 << v206 << true;
    QTest::newRow("equal") << 206 << v206 << false;
    QTest::newRow("newer installed") << 207 << v206 << false;
    QTest::newRow("no version key, none installed") << 0 << QByteArray("[Update]\nSiteRoot=x/\n") << true;
    QTest::newRow("no version key, version 1 installed") << 1 << QByteArray("[Update]\n") << false;
    QTest::newRow("version zero") << 0 << QByteArray("[Update]\nVersiyon=0\n") << false;
}

void TestUpdate::newerVersionOpensTheDialog() {
    QFETCH(int, installed);
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, dialog);

    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    QWidget owner;
    UpdateCheck* check = StartAppUpdate(&owner, installed, programFile(), {});
    QVERIFY(check);
    QVERIFY(check->isRunning());
    QTRY_VERIFY(!check->isRunning());
    auto* shown = owner.findChild<TUpdateFrm*>();
    QCOMPARE(shown != nullptr, dialog);
    if (shown) {
        QVERIFY(shown->isVisible());
        QVERIFY(shown->findChild<QLabel*>("LStatus")->text().startsWith(" Programın yeni bir sürümü mevcut."));
    }
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QVERIFY(FDialogs->messages().isEmpty());
}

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
    QTest::newRow("trickles") << make(Mode::Trickle, {}, 40);
    QTest::newRow("answers too late") << make(Mode::Normal, {}, 3000);
    QTest::newRow("resets") << make(Mode::Reset, {});
    QTest::newRow("garbage") << make(Mode::Raw, "\x16\x03\x01 no http");
    QTest::newRow("page not found") << FakeHttpServer::Reply{404, "<html>Sayfa bulunamadı</html>", "text/html"};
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
    QTest::qWait(200);
    QVERIFY(!owner.findChild<TUpdateFrm*>());
    QVERIFY(FDialogs->messages().isEmpty());
    QCOMPARE(FServer->requests().size(), 1);
}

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
    FServer->any = {200, "evil"};

    QVERIFY(!runUpdate(1));
    QCOMPARE(FDialogs->messages().size(), 1);
    const QString shown = FDialogs->lastText();
    QVERIFY2(shown.contains("Girdi: " + entry) && shown.contains(reason), qPrintable(shown));
    QCOMPARE(FDialogs->messages().first().kind, widgets::MessageKind::Warning);
    QTest::qWait(300);
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"kalevra"});
    QVERIFY(FStarted.isEmpty());
}

void TestUpdate::fullUpdate() {
    FServer->serve(
        "/kalevra/rezavoduve.xml",
        "[Update]\r\nVersiyon=206\r\nSiteRoot=" + FServer->url("/guncel/").toUtf8() +
            "\r\nAciklama=Yeni sürüm\r\n[APP]\r\nAnaProgram=kalevra.bin;kalevra.indir\r\n"
            "[Files]\r\nDosya1=a.txt;a.txt\r\nDosya2=b.dat;Data\\b.dat\r\nDosya4=c.wav;ses\\yeni\\c.wav\r\n");
    FServer->serve("/guncel/a.txt", "new a");
    FServer->serve("/guncel/b.dat", QByteArray(100000, 'b'));
    FServer->serve("/guncel/c.wav", "new c");
    const QByteArray newProgram = programScript("2.06");
    FServer->serve("/guncel/kalevra.bin", newProgram);
    writeFile(file("Data/b.dat"), "old b");
    writeFile(file("kalevra.BAK"), "previous backup");

    QVERIFY(runUpdate(205));
    QVERIFY2(!FClosedByButton, qPrintable(FFailureText));
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(file("Data/b.dat")), QByteArray(100000, 'b'));
    QCOMPARE(readFile(file("ses/yeni/c.wav")), QByteArray("new c"));
    QCOMPARE(readFile(programFile()), newProgram);
    QCOMPARE(readFile(file("kalevra.BAK")), QByteArray("old program"));
    QVERIFY(QFile::permissions(programFile()) & QFile::ExeOwner);
    QVERIFY(!QFile::exists(file("kalevra.indir")));
    QVERIFY(!QFile::exists(file("tmp.ini")));
    QCOMPARE(QDir(file("Data")).entryList(QDir::Files), QStringList{"b.dat"});
    QCOMPARE(FStarted, QStringList{QFileInfo(programFile()).absoluteFilePath()});
    // One check, one download of each file: the files in key order and the
    // main program last.
    QCOMPARE(FServer->paths(), (QList<QByteArray>{"/kalevra/rezavoduve.xml", "/guncel/a.txt", "/guncel/b.dat",
                                                  "/guncel/c.wav", "/guncel/kalevra.bin"}));
    QCOMPARE(FServer->requests().first().headers.value("user-agent"),
             QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QVERIFY(FDialogs->messages().isEmpty());
}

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

void TestUpdate::listOnlyUpdateClosesWithoutInstalling() {
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=3\nSiteRoot=" + FServer->url("/").toUtf8() + "\n[Files]\nDosya1=a.txt;a.txt\n");
    FServer->serve("/a.txt", "new a");
    QVERIFY(!runUpdate(2));
    QVERIFY(!FClosedByButton);
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(file("kalevra.BAK")));
    QVERIFY(FStarted.isEmpty());
}

void TestUpdate::failingDownloadLeavesEverythingAsItWas_data() {
    QTest::addColumn<QByteArray>("failingPath");
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::addColumn<QString>("reason");

    FakeHttpServer::Reply cut{200, QByteArray(50000, 'x')};
    cut.mode = Mode::Cut;
    FakeHttpServer::Reply stall;
    stall.mode = Mode::Stall;
    FakeHttpServer::Reply reset;
    reset.mode = Mode::Reset;
    const FakeHttpServer::Reply missing{404, "gone"};
    const FakeHttpServer::Reply page{200, "<!DOCTYPE html><html><body>Sayfa bulunamadı</body></html>"};
    const FakeHttpServer::Reply typedPage{200, "Sayfa bulunamadı", "text/html"};
    for (const QByteArray& path : {QByteArray("/b.dat"), QByteArray("/kalevra.bin")}) {
        const char* which = path == "/b.dat" ? "second file" : "main program";
        QTest::addRow("%s not found", which) << path << missing << "HTTP 404";
        QTest::addRow("%s cut short", which) << path << cut << "bayt beklenirken";
        QTest::addRow("%s never sent", which) << path << stall << "süresi içinde";
        QTest::addRow("%s reset", which) << path << reset << "tam bir yanıt";
        QTest::addRow("%s a web page", which) << path << page << "web sayfası";
        QTest::addRow("%s typed as a web page", which) << path << typedPage << "web sayfası";
    }
}

void TestUpdate::failingDownloadLeavesEverythingAsItWas() {
    QFETCH(QByteArray, failingPath);
    QFETCH(FakeHttpServer::Reply, answer);
    QFETCH(QString, reason);
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                       "\n[APP]\nAnaProgram=kalevra.bin;kalevra.indir\n[Files]\nDosya1=a.txt;a.txt\n"
                       "Dosya2=b.dat;Data\\b.dat\n");
    FServer->serve("/a.txt", "new a");
    FServer->serve("/b.dat", "new b");
    FServer->serve("/kalevra.bin", programScript("2.06"));
    FServer->serve(failingPath, answer);
    writeFile(file("a.txt"), "old a");
    writeFile(file("Data/b.dat"), "old b");

    QVERIFY(!runUpdate(205));
    QVERIFY(FClosedByButton);
    // The whole reason is shown: the dialog has grown to hold it.
    QVERIFY2(FFailureText.contains(reason), qPrintable(FFailureText));
    QVERIFY(FFailureWhole);
    QVERIFY(FFailureText.contains("Hiçbir dosya değiştirilmedi."));
    // Nothing was replaced, not even the file that had arrived.
    QCOMPARE(readFile(file("a.txt")), QByteArray("old a"));
    QCOMPARE(readFile(file("Data/b.dat")), QByteArray("old b"));
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QVERIFY(FStarted.isEmpty());
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files), (QStringList{"a.txt", "kalevra"}));
    QCOMPARE(QDir(file("Data")).entryList(QDir::Files), QStringList{"b.dat"});
    if (failingPath == "/b.dat")
        QVERIFY(!FServer->paths().contains("/kalevra.bin"));
}

void TestUpdate::webPageNeverReplacesAFile() {
    // A web page listed as a web page is a file like any other.
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=3\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[Files]\nDosya1=k.htm;yardim\\Kilavuz.htm\n");
    FServer->serve("/k.htm", FakeHttpServer::Reply{200, "<html>Yeni kılavuz</html>", "text/html"});
    QVERIFY(!runUpdate(2));
    QVERIFY2(!FClosedByButton, qPrintable(FFailureText));
    QCOMPARE(readFile(file("yardim/Kilavuz.htm")), QByteArray("<html>Yeni kılavuz</html>"));
}

void TestUpdate::newProgramIsTriedBeforeAnythingIsReplaced_data() {
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another version") << programScript("2.05") << "beklenen sürümü (2.06) bildirmedi";
    QTest::newRow("fails") << programScript("2.06", "exit 3\n") << "beklenen sürümü (2.06) bildirmedi";
    QTest::newRow("hangs") << programScript("2.06", "sleep 20\n") << "süresi içinde yanıt vermedi";
    QTest::newRow("not a program") << QByteArray("\x01\x02\x03 garbage") << "çalıştırılamadı";
}

void TestUpdate::newProgramIsTriedBeforeAnythingIsReplaced() {
    QFETCH(QByteArray, program);
    QFETCH(QString, reason);
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=k.bin;k.indir\n[Files]\nDosya1=a.txt;a.txt\n");
    FServer->serve("/a.txt", "new a");
    FServer->serve("/k.bin", program);
    writeFile(file("a.txt"), "old a");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!runUpdate(205));
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(FClosedByButton);
    QVERIFY2(FFailureText.contains(reason), qPrintable(FFailureText));
    QCOMPARE(readFile(file("a.txt")), QByteArray("old a"));
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QCOMPARE(QDir(FProgram->path()).entryList(QDir::Files), (QStringList{"a.txt", "kalevra"}));
    QVERIFY(FStarted.isEmpty());
}

void TestUpdate::noConnectionNoCheck() {
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\n");
    net::SetOnlineProbe([] { return false; });
    QVERIFY(!runUpdate(0));
    QVERIFY(FServer->requests().isEmpty());
    QVERIFY(!QFile::exists(file("tmp.ini")));
}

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
    const bool silent = QByteArray(QTest::currentDataTag()).contains("never");
    if (silent)
        FServer->serveStall("/kalevra/rezavoduve.xml");

    QTemporaryDir work;
    writeFile(QDir(work.path()).filePath("rezavoduve.xml"), localVersionFile);
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TMain>(FProgram->path());
    QDir::setCurrent(startDir);
    // The main window is there at once, whatever the server does.
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(!window->Terminated());
    window->show();
    if (auto* check = window->findChild<UpdateCheck*>("UpdateCheck")) {
        QSignalSpy finished(check, &UpdateCheck::finished);
        QVERIFY(finished.wait(20000));
    }

    QCOMPARE(window->Terminated(), installed);
    QCOMPARE(readFile(running), installed ? programScript("2.06") : QByteArray("old program"));
    QCOMPARE(QFile::exists(BackupPathOf(running)), installed);
    QCOMPARE(FStarted.size(), installed ? 1 : 0);
    QCOMPARE(FServer->requests().isEmpty(), localVersionFile.contains(' '));
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
