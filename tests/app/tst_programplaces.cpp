/*
 * Checks where the program puts its folders for each way of installing it, and what a start does
 * with those folders. Each test gets a fresh temporary root holding usr/bin and a fresh temporary
 * data home. XDG_DATA_HOME points at that home and the installation is set to Package. Cleanup
 * ends the program, puts back ProgramFolder and the earlier XDG_DATA_HOME, then deletes both
 * folders. The places test runs ProgramPlacesFor over a table of paths. The other tests start the
 * whole program with StartProgram and inspect the data module, the dialogs shown and the files
 * left behind.
 */
#include "app/makerserver.h"
#include "app/programfolder.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "schooldb/programplaces.h"
#include "schooldb/programvalues.h"
#include "schooldb/tdm.h"
#include "recordingservices.h"
#include "testfiles.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Where the program keeps its data, run from its own folder and installed by
// the package: the database, the installed files, the old place, the backup.
class TestProgramPlaces : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void places_data();
    void places();
    void packagedStartKeepsDataInHome();
    void oldDatabaseIsLeftAloneAndToldOnce();
    void packagedBackupHoldsDataInUse();
    void unwritableDataFolderEnds();

private:
    // Every file and folder under folder, relative to it.
    static QStringList treeOf(const QString& folder);
    // Under the temporary root, so it mirrors a program installed at /usr/bin.
    QString programFolder() const { return FRoot->filePath("usr/bin"); }
    // Tests expect the data module's folder to be this path plus "/Data".
    QString homeFolder() const { return FHome->filePath("kalevra-ilkogretim"); }

    std::unique_ptr<QTemporaryDir> FRoot; // stands for "/": the program in usr/bin
    std::unique_ptr<QTemporaryDir> FHome; // the teacher's data folder (XDG_DATA_HOME)
    // Null means XDG_DATA_HOME was unset before the tests, which cleanup tells apart from an empty
    // value.
    QByteArray FOldDataHome;
};

void TestProgramPlaces::initTestCase() {
    SetMakerServerHost("127.0.0.1:9");
    // Read once, before any init changes it, so that cleanup can put back the outside value after
    // every test.
    FOldDataHome = qgetenv("XDG_DATA_HOME");
}

void TestProgramPlaces::init() {
    FRoot = std::make_unique<QTemporaryDir>();
    FHome = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(programFolder()));
    // Packaged data from each test lands in its own temporary home, never in the user's real one.
    qputenv("XDG_DATA_HOME", QFile::encodeName(FHome->path()));
    SetCurrentInstallation(Installation::Package);
}

void TestProgramPlaces::cleanup() {
    // Ends any started program before the temporary folders it uses are removed below.
    EndProgram();
    SetCurrentInstallation(Installation::ProgramFolder);
    if (FOldDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", FOldDataHome);
    FRoot.reset();
    FHome.reset();
}

// QDir::Hidden makes dot folders such as .local count, and sorting makes the result independent of
// the iterator's order. A root holding only usr/bin gives {"usr", "usr/bin"}.
QStringList TestProgramPlaces::treeOf(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// In the ProgramFolder rows the writable folder is the cleaned program folder itself, with no old
// folder, and the program updates itself. In the Package rows the writable folder is under the
// data home, the content is in share beside bin, the old folder is bin/Data, and there is no
// self-update.
void TestProgramPlaces::places_data() {
    QTest::addColumn<int>("installation");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("writable");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("selfUpdating");

    // "~" is the data home the test sets; "/" the temporary root.
    QTest::newRow("run from its own folder") << int(Installation::ProgramFolder) << "/okul/kalevra/"
                                             << "/okul/kalevra"
                                             << "/okul/kalevra/"
                                             << "" << true;
    // "build/../build" must come back as ".../build", so the program folder is cleaned and not
    // kept as typed.
    QTest::newRow("run from the build folder by a relative path")
        << int(Installation::ProgramFolder) << "/okul/kalevra/build/../build"
        << "/okul/kalevra/build"
        << "/okul/kalevra/build/"
        << "" << true;
    QTest::newRow("installed by the package") << int(Installation::Package) << "/usr/bin"
                                              << "~/kalevra-ilkogretim"
                                              << "/usr/share/kalevra-ilkogretim/"
                                              << "/usr/bin/Data" << false;
    // A trailing slash on the program folder and a prefix other than /usr still give share and
    // Data beside that same bin.
    QTest::newRow("package installed elsewhere") << int(Installation::Package) << "/opt/k/bin/"
                                                 << "~/kalevra-ilkogretim"
                                                 << "/opt/k/share/kalevra-ilkogretim/"
                                                 << "/opt/k/bin/Data" << false;
}

void TestProgramPlaces::places() {
    QFETCH(int, installation);
    QFETCH(QString, program);
    QFETCH(QString, writable);
    QFETCH(QString, content);
    QFETCH(QString, old);
    QFETCH(bool, selfUpdating);
    // Maps the table's notation to real paths. "~/kalevra-ilkogretim" becomes the temporary home
    // plus "/kalevra-ilkogretim", and "/usr/bin" becomes the temporary root plus "/usr/bin". An
    // empty path stays empty, so "no old folder" compares as an empty string.
    const auto real = [this](QString path) {
        if (path.startsWith('~'))
            return path.replace(0, 1, FHome->path());
        return path.isEmpty() ? path : FRoot->path() + path;
    };

    const ProgramPlaces places = ProgramPlacesFor(real(program), Installation(installation));
    QCOMPARE(places.programFolder, QDir::cleanPath(real(program)));
    QCOMPARE(places.writableFolder, real(writable));
    // In every row the data folder is the writable folder plus "/Data".
    QCOMPARE(places.dataFolder, real(writable) + "/Data");
    QCOMPARE(places.contentFolder, real(content));
    QCOMPARE(places.oldDataFolder, real(old));
    QCOMPARE(places.selfUpdating(), selfUpdating);
    // The build's own rule, unless a test says otherwise.
    QCOMPARE(ProgramPlacesFor(real(program)).installation, Installation::Package);
}

// Points HOME at the temporary home, so the fallback data folder is the .local/share one under it.
void TestProgramPlaces::packagedStartKeepsDataInHome() {
    // Without XDG_DATA_HOME the data goes to ~/.local/share.
    qunsetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(FHome->path()));
    const QString dataFolder = FHome->filePath(".local/share/kalevra-ilkogretim/Data");
    widgets::ScriptedDialogs dialogs;

    TMain* window = StartProgram(programFolder());
    // HOME is put back straight after the start, before any failing check can return early and
    // leave it changed.
    qputenv("HOME", home);

    // A first packaged start with nothing old to report shows no dialog at all.
    QVERIFY(dialogs.messages().isEmpty());
    QVERIFY(!window->Terminated());
    QCOMPARE(DM->dataFolder(), dataFolder);
    QVERIFY(QFile::exists(dataFolder + "/kalevra.sqlite"));
    // Created with the installed content.
    QVERIFY(DM->Tilkod->Active());
    QVERIFY(DM->Tilkod->RecordCount() > 0);
    QVERIFY(DM->TBrans->RecordCount() > 0);
    // The sounds are read where the package installs them; nothing is
    // written beside the program.
    QCOMPARE(ExeDir, FRoot->filePath("usr/share/kalevra-ilkogretim") + "/");
    // Only the folders init made remain under the root: nothing was written beside the program.
    QCOMPARE(treeOf(FRoot->path()), QStringList({"usr", "usr/bin"}));
}

// A database sits in the old place, usr/bin/Data. Over two starts, the first shows exactly one
// information notice naming both that file and the new data folder, and the second shows none. The
// old file's bytes are unchanged each time.
void TestProgramPlaces::oldDatabaseIsLeftAloneAndToldOnce() {
    const QString oldDatabase = programFolder() + "/Data/kalevra.sqlite";
    writeFile(oldDatabase, "the school's older records");
    // Both starts share one data home, so the second start sees whatever the first left there.
    for (int start = 1; start <= 2; ++start) {
        widgets::ScriptedDialogs dialogs;
        StartProgram(programFolder());
        const QStringList notices = TextsOf(dialogs, widgets::MessageKind::Information);
        if (start == 1) {
            QCOMPARE(notices.size(), 1);
            QVERIFY2(notices.first().contains(oldDatabase) && notices.first().contains(homeFolder() + "/Data"),
                     qPrintable(notices.first()));
        } else {
            QVERIFY(notices.isEmpty());
        }
        // The information notice is the only dialog either start shows.
        QCOMPARE(dialogs.messages().size(), notices.size());
        QCOMPARE(DM->dataFolder(), homeFolder() + "/Data");
        QCOMPARE(readFile(oldDatabase), QByteArray("the school's older records"));
        // Ending the program inside the loop lets the next StartProgram begin afresh.
        EndProgram();
    }
    // The old database was neither moved nor given company.
    QCOMPARE(treeOf(programFolder()), QStringList({"Data", "Data/kalevra.sqlite"}));
}

// Writes a file standing for the program binary, then expects the backup to contain the database
// in use and not that file.
void TestProgramPlaces::packagedBackupHoldsDataInUse() {
    writeFile(programFolder() + "/kalevra", "program");
    RecordingServices services;
    widgets::ScriptedDialogs dialogs;
    TMain* window = StartProgram(programFolder(), &services);
    // The path the recording services hand back when the backup asks where to save; it is set
    // after the start and before the click.
    services.saveAnswer = FRoot->filePath("yedek.zip");
    // Queues an Ok answer for the question the click leads to.
    dialogs.answer(QMessageBox::Ok);
    QTest::mouseClick(window->findChild<QToolButton*>("RzToolButton9"), Qt::LeftButton);

    QCOMPARE(TextsOf(dialogs, widgets::MessageKind::Plain), QStringList("Yedekleme işlemi başarı ile tamamlandı."));
    const QStringList entries = ZipEntries(services.saveAnswer).keys();
    QVERIFY2(entries.contains("Data/kalevra.sqlite"), qPrintable(entries.join(", ")));
    QVERIFY(!entries.contains("kalevra"));
}

// The start must end the window, show the data module's last error and then a plain message about
// rights on the home folder. It must leave the root untouched, so nothing is written beside the
// program.
void TestProgramPlaces::unwritableDataFolderEnds() {
    // The teacher's data home is a file: no folder can be made under it.
    writeFile(FHome->filePath("kalevra-ilkogretim"), "not a folder");
    widgets::ScriptedDialogs dialogs;
    TMain* window = StartProgram(programFolder());

    QVERIFY(window->Terminated());
    QCOMPARE(TextsOf(dialogs, widgets::MessageKind::Error), QStringList(DM->lastError()));
    QCOMPARE(TextsOf(dialogs, widgets::MessageKind::Plain), QStringList(DataFolderRightsMessage(homeFolder())));
    QCOMPARE(treeOf(FRoot->path()), QStringList({"usr", "usr/bin"}));
}

QTEST_MAIN(TestProgramPlaces)
#include "tst_programplaces.moc"
