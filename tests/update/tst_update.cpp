#include "app/appupdate.h"
#include "schooldb/programvalues.h"
#include "app/makerserver.h"
#include "app/tmain.h"
#include "app/updatefrm.h"
#include "platform/net/reachability.h"
#include "platform/widgets/messages.h"
#include "tests/common/files.h"
#include "tests/update/testserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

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
    void percentText_data();
    void percentText();
    void progressText();
    void backupPath_data();
    void backupPath();
    void replaceProgramFile();
    void replaceProgramFileRestoresOnFailure();

    void check_data();
    void check();
    void unreachableServer();
    void escapingPathRefusesUpdate_data();
    void escapingPathRefusesUpdate();
    void fullUpdate();
    void mainProgramUnderRunningName();
    void listOnlyUpdateClosesWithoutInstalling();
    void failingDownloadLeavesEverythingAsItWas_data();
    void failingDownloadLeavesEverythingAsItWas();
    void noConnectionNoCheck();
    void mainWindowCreation_data();
    void mainWindowCreation();

private:
    // Runs RunAppUpdate; clicks "Kapat" when the dialog offers it and ends
    // the dialog after a generous limit, so a fault cannot hang the test.
    bool runUpdate(qint32 installed);
    QString file(const QString& name) const { return QDir(FProgram->path()).filePath(name); }
    QString programFile() const { return file("kalevra"); }

    std::unique_ptr<QTemporaryDir> FProgram;
    std::unique_ptr<TestServer> FServer;
    std::unique_ptr<widgets::ScriptedDialogs> FDialogs;
    QStringList FStarted;
    bool FClosedByButton = false;
};

void TestUpdate::init() {
    FProgram = std::make_unique<QTemporaryDir>();
    FServer = std::make_unique<TestServer>();
    FDialogs = std::make_unique<widgets::ScriptedDialogs>();
    FStarted.clear();
    FClosedByButton = false;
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
    SetProgramStarter({});
    net::SetOnlineProbe({});
    FDialogs.reset();
    FServer.reset();
    FProgram.reset();
}

bool TestUpdate::runUpdate(qint32 installed) {
    QTimer watcher;
    QElapsedTimer elapsed;
    elapsed.start();
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* close = dialog->findChild<QPushButton*>("BKapat");
        if (close && close->isVisible()) {
            FClosedByButton = true;
            close->click();
        } else if (elapsed.elapsed() > 30000) {
            dialog->done(QDialog::Rejected);
        }
    });
    watcher.start(100);
    return RunAppUpdate(nullptr, installed, programFile());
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
}

void TestUpdate::updateInfo() {
    QFETCH(QByteArray, text);
    QFETCH(int, version);
    QFETCH(QString, siteRoot);
    QFETCH(QString, mainProgram);
    QFETCH(QStringList, files);

    const QString path = file("tmp.ini");
    writeFile(path, text);
    for (const UpdateInfo& info : {ParseUpdateInfo(text), ReadUpdateInfo(path)}) {
        QCOMPARE(info.YeniVersiyon, version);
        QCOMPARE(info.SiteRoot, siteRoot);
        QCOMPARE(info.AnaProgramUrl, mainProgram);
        QCOMPARE(info.Dosyalar, files);
    }
    QCOMPARE(ReadUpdateInfo(file("none.ini")).YeniVersiyon, 1);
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
}

void TestUpdate::localPath() {
    QFETCH(QString, name);
    QFETCH(QString, relative);
    const QString root = FProgram->path() + "/";
    const QString path = LocalPathInFolder(root, name);
    QCOMPARE(path, relative.isEmpty() ? QString() : QDir(FProgram->path()).filePath(relative));
}

void TestUpdate::percentText_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("text");

    QTest::newRow("0 of 1") << 0 << 1 << "00 %";
    QTest::newRow("1 of 1") << 1 << 1 << "100 %";
    QTest::newRow("1 of 3") << 1 << 3 << "33 %";
    QTest::newRow("2 of 3") << 2 << 3 << "67 %";
    QTest::newRow("1 of 20") << 1 << 20 << "05 %";
    QTest::newRow("beyond") << 2 << 1 << "";
    QTest::newRow("no maximum") << 0 << 0 << "";
}

void TestUpdate::percentText() {
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(QString, text);
    QCOMPARE(PercentText(value, maximum), text);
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

void TestUpdate::check_data() {
    QTest::addColumn<int>("installed");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<QString>("status");

    const QByteArray v206 = "[Update]\r\nVersiyon=206\r\nSiteRoot=http://x/"
                            "\r\n[Files]\r\nDosya1=a.dat;a.dat\r\nDosya3=b.dat;Data\\b.dat\r\n";
    const QString newer = QStringLiteral(" Programın yeni bir sürümü mevcut.") + CrLf +
                          QStringLiteral(" Bilgisayarınıza indirmek için lütfen \"Yükle\" butonuna tıklayın.") + CrLf +
                          CrLf + QStringLiteral("a.dat;a.dat") + CrLf + QStringLiteral("b.dat;Data\\b.dat");
    QTest::newRow("older installed") << 205 << v206 << true << newer;
    QTest::newRow("equal") << 206 << v206 << false << " Program Zaten Güncel";
    QTest::newRow("newer installed") << 207 << v206 << false << " Program Zaten Güncel";
    QTest::newRow("no version key, none installed")
        << 0 << QByteArray("[Update]\nSiteRoot=x/\n") << true
        << QStringLiteral(" Programın yeni bir sürümü mevcut.") + CrLf +
               QStringLiteral(" Bilgisayarınıza indirmek için lütfen \"Yükle\" butonuna tıklayın.") + CrLf + CrLf;
    QTest::newRow("no version key, version 1 installed")
        << 1 << QByteArray("[Update]\n") << false << " Program Zaten Güncel";
    const QString url = QStringLiteral("http://%1/kalevra/rezavoduve.xml");
    QTest::newRow("version zero") << 0 << QByteArray("[Update]\nVersiyon=0\n") << false
                                  << QStringLiteral(" Güncelleme değerleri bulunamıyor!") + CrLf + CrLf +
                                         QStringLiteral(" Lütfen programın sürüm kontrol dosyasını kontrol edin.") +
                                         CrLf + CrLf + " (" + url + ")";
}

void TestUpdate::check() {
    QFETCH(int, installed);
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, newer);
    QFETCH(QString, status);

    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    TUpdateFrm dialog;
    dialog.SetProgramFile(programFile());
    dialog.EskiVersiyon = installed;
    dialog.AUrl = VersionFileUrl();
    QCOMPARE(dialog.GetUpdateEp(), newer);
    QCOMPARE(dialog.findChild<QLabel*>("LStatus")->text(),
             status.contains("%1") ? status.arg(FServer->host()) : status);
    QCOMPARE(dialog.ProgramRoot, FProgram->path() + "/");
    QCOMPARE(FServer->paths(), QList<QByteArray>{"/kalevra/rezavoduve.xml"});
    // The version file passed through tmp.ini, which is gone again.
    QVERIFY(!QFile::exists(file("tmp.ini")));
    QCOMPARE(dialog.findChild<QObject*>("Timer1")->property("active").toBool(), newer);
    QCOMPARE(dialog.InenDosya, 0);
    QCOMPARE(dialog.findChild<QProgressBar*>("PGenel")->maximum(), dialog.Dosyalar.size() + 1);
}

void TestUpdate::unreachableServer() {
    // Nothing served: the version file is not found.
    TUpdateFrm dialog;
    dialog.SetProgramFile(programFile());
    dialog.AUrl = VersionFileUrl();
    QVERIFY(!dialog.GetUpdateEp());
    QCOMPARE(dialog.findChild<QLabel*>("LStatus")->text(),
             QStringLiteral(" Web sitesine bağlanılamıyor!") + CrLf + CrLf +
                 QStringLiteral(" Lütfen Internet bağlantınızı kontrol ediniz."));
    QVERIFY(!QFile::exists(file("tmp.ini")));
    QVERIFY(FDialogs->messages().isEmpty());
}

void TestUpdate::escapingPathRefusesUpdate_data() {
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<QString>("entry");

    QTest::newRow("file above the folder")
        << QByteArray("[Update]\nVersiyon=9\n[Files]\nDosya1=a.dat;a.dat\nDosya2=e.dat;..\\e.dat\n")
        << "e.dat;..\\e.dat";
    QTest::newRow("absolute file") << QByteArray("[Update]\nVersiyon=9\n[Files]\nDosya1=e.dat;/tmp/e.dat\n")
                                   << "e.dat;/tmp/e.dat";
    QTest::newRow("main program above the folder")
        << QByteArray("[Update]\nVersiyon=9\n[APP]\nAnaProgram=k;..\\k\n") << "k;..\\k";
    QTest::newRow("main program without local name")
        << QByteArray("[Update]\nVersiyon=9\n[APP]\nAnaProgram=k\n") << "k";
}

void TestUpdate::escapingPathRefusesUpdate() {
    QFETCH(QByteArray, versionFile);
    QFETCH(QString, entry);
    FServer->serve("/kalevra/rezavoduve.xml", versionFile);
    FServer->serve("/a.dat", "a");
    FServer->serve("/e.dat", "evil");
    FServer->serve("/k", "evil program");

    QVERIFY(!runUpdate(1));
    TUpdateFrm dialog;
    dialog.SetProgramFile(programFile());
    dialog.EskiVersiyon = 1;
    dialog.AUrl = VersionFileUrl();
    QVERIFY(!dialog.GetUpdateEp());
    QCOMPARE(dialog.findChild<QLabel*>("LStatus")->text(),
             QStringLiteral(" Güncelleme dosya listesi geçersiz:") + CrLf + " " + entry);
    QTest::qWait(700);
    for (const QByteArray& path : FServer->paths())
        QCOMPARE(path, QByteArray("/kalevra/rezavoduve.xml"));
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
    FServer->serve("/guncel/kalevra.bin", "new program");
    writeFile(file("Data/b.dat"), "old b");
    writeFile(file("kalevra.BAK"), "previous backup");

    QVERIFY(runUpdate(205));
    QVERIFY(!FClosedByButton);
    QCOMPARE(readFile(file("a.txt")), QByteArray("new a"));
    QCOMPARE(readFile(file("Data/b.dat")), QByteArray(100000, 'b'));
    QCOMPARE(readFile(file("ses/yeni/c.wav")), QByteArray("new c"));
    QCOMPARE(readFile(programFile()), QByteArray("new program"));
    QCOMPARE(readFile(file("kalevra.BAK")), QByteArray("old program"));
    QVERIFY(QFile::permissions(programFile()) & QFile::ExeOwner);
    QVERIFY(!QFile::exists(file("kalevra.indir")));
    QVERIFY(!QFile::exists(file("tmp.ini")));
    QCOMPARE(FStarted, QStringList{QFileInfo(programFile()).absoluteFilePath()});
    // The version file is read once by the check and again by the shown
    // dialog; then the files in key order and the main program last.
    QCOMPARE(FServer->paths(), (QList<QByteArray>{"/kalevra/rezavoduve.xml", "/kalevra/rezavoduve.xml", "/guncel/a.txt",
                                                  "/guncel/b.dat", "/guncel/c.wav", "/guncel/kalevra.bin"}));
    QCOMPARE(FServer->requests().first().headers.value("user-agent"),
             QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
    QVERIFY(FDialogs->messages().isEmpty());
}

void TestUpdate::mainProgramUnderRunningName() {
    // The new program is listed under the running program's own name: the
    // running file must still become the .BAK.
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=7\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=k.bin;kalevra\n");
    FServer->serve("/k.bin", "new program");
    QVERIFY(runUpdate(6));
    QCOMPARE(readFile(programFile()), QByteArray("new program"));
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
    QTest::addColumn<bool>("cut");
    QTest::newRow("file not found") << QByteArray("/b.dat") << false;
    QTest::newRow("file cut short") << QByteArray("/b.dat") << true;
    QTest::newRow("main program not found") << QByteArray("/kalevra.bin") << false;
    QTest::newRow("main program cut short") << QByteArray("/kalevra.bin") << true;
}

void TestUpdate::failingDownloadLeavesEverythingAsItWas() {
    QFETCH(QByteArray, failingPath);
    QFETCH(bool, cut);
    FServer->serve("/kalevra/rezavoduve.xml",
                   "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                       "\n[APP]\nAnaProgram=kalevra.bin;kalevra.indir\n[Files]\nDosya1=b.dat;Data\\b.dat\n");
    FServer->serve("/b.dat", "new b");
    FServer->serve("/kalevra.bin", "new program");
    if (cut)
        FServer->serveCut(failingPath, QByteArray(50000, 'x'));
    else
        FServer->serve(failingPath, "gone", 404);
    writeFile(file("Data/b.dat"), "old b");

    QVERIFY(!runUpdate(205));
    QVERIFY(FClosedByButton);
    QCOMPARE(readFile(programFile()), QByteArray("old program"));
    QVERIFY(!QFile::exists(file("kalevra.BAK")));
    QVERIFY(!QFile::exists(file("kalevra.indir")));
    QVERIFY(FStarted.isEmpty());
    if (failingPath == "/b.dat") {
        QCOMPARE(readFile(file("Data/b.dat")), QByteArray("old b"));
        QVERIFY(!FServer->paths().contains("/kalevra.bin"));
    }
    QCOMPARE(QDir(file("Data")).entryList(QDir::Files), QStringList{"b.dat"});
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
}

void TestUpdate::mainWindowCreation() {
    QFETCH(QByteArray, localVersionFile);
    QFETCH(bool, installed);

    // The main window's program file carries the running program's name.
    const QString running = RunningProgramFile(FProgram->path());
    writeFile(running, "old program");
    FServer->serve("/kalevra/rezavoduve.xml", "[Update]\nVersiyon=206\nSiteRoot=" + FServer->url("/").toUtf8() +
                                                  "\n[APP]\nAnaProgram=p.bin;p.indir\n");
    FServer->serve("/p.bin", "new program");

    QTemporaryDir work;
    writeFile(QDir(work.path()).filePath("rezavoduve.xml"), localVersionFile);
    const QString startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    auto window = std::make_unique<TMain>(FProgram->path());
    QDir::setCurrent(startDir);

    QCOMPARE(window->Terminated(), installed);
    QCOMPARE(readFile(running), installed ? QByteArray("new program") : QByteArray("old program"));
    QCOMPARE(QFile::exists(BackupPathOf(running)), installed);
    QCOMPARE(FStarted.size(), installed ? 1 : 0);
    QCOMPARE(FServer->requests().isEmpty(), localVersionFile.contains(' '));
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
