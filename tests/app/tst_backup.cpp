/*
 * Qt Test cases for ZipFolder. The archive must hold the whole tree under relative paths,
 * including hidden files, empty folders and Turkish names. An existing archive must be replaced
 * only when the new one succeeds. Every failing call must return an error text and leave no file
 * in the target folder. ZipEntries reads archives back for the checks.
 */
#include "app/backup.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A small program folder: database, sounds, a hidden file, an empty folder
// and a file deeper down, with a name in Turkish.
void makeTree(const QString& root) {
    writeFile(root + "/kalevra", "program");
    // The 5000 bytes give a larger entry whose content is compared byte for byte.
    writeFile(root + "/Data/kalevra.db", QByteArray(5000, 'x'));
    writeFile(root + "/ses/iyi.wav", "RIFF");
    writeFile(root + "/.gizli", "hidden");
    writeFile(root + "/Raporlar/2024/Öğrenci listesi.txt", "Çalışkan");
    QDir().mkpath(root + "/bos");
}

// Folders are not listed, so only stray files such as a leftover archive count.
QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void archivesTreeWithRelativePaths_data();
    void archivesTreeWithRelativePaths();
    void replacesOldArchiveOnlyOnSuccess();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
};

void TestBackup::archivesTreeWithRelativePaths_data() {
    QTest::addColumn<bool>("insideFolder");
    QTest::newRow("archive elsewhere") << false;
    QTest::newRow("archive inside the folder") << true;
}

void TestBackup::archivesTreeWithRelativePaths() {
    QFETCH(bool, insideFolder);
    QTemporaryDir program;
    QTemporaryDir elsewhere;
    makeTree(program.path());
    // In the "inside the folder" row, the archive is written into the tree being zipped. Since the
    // expected list has no "yedek.zip", the archive must not contain itself.
    const QString archive = (insideFolder ? program.path() : elsewhere.path()) + "/yedek.zip";

    QCOMPARE(ZipFolder(program.path(), archive), QString());

    const QMap<QString, QByteArray> entries = ZipEntries(archive);
    QStringList expected = {"kalevra",   "Data/",          "Data/kalevra.db",
                            "ses/",      "ses/iyi.wav",    ".gizli",
                            "Raporlar/", "Raporlar/2024/", "Raporlar/2024/Öğrenci listesi.txt",
                            "bos/"};
    // QMap keys come out sorted, so the expected names are sorted too.
    expected.sort();
    QCOMPARE(entries.keys(), expected);
    QCOMPARE(entries.value("Data/kalevra.db"), QByteArray(5000, 'x'));
    QCOMPARE(QString::fromUtf8(entries.value("Raporlar/2024/Öğrenci listesi.txt")), QString("Çalışkan"));
}

void TestBackup::replacesOldArchiveOnlyOnSuccess() {
    QTemporaryDir program;
    makeTree(program.path());
    const QString archive = program.path() + "/yedek.zip";
    // The older file at the archive path must be overwritten and must not appear as an entry.
    writeFile(archive, "an older backup");

    QCOMPARE(ZipFolder(program.path(), archive), QString());
    const QMap<QString, QByteArray> entries = ZipEntries(archive);
    QVERIFY(entries.contains("Data/kalevra.db"));
    QVERIFY(!entries.contains("yedek.zip"));

    // A tree that cannot be read leaves the last good archive as it was.
    const QByteArray good = [&] {
        QFile file(archive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A symlink to a missing target makes the tree unreadable, so the next ZipFolder call must
    // fail.
    QVERIFY(QFile::link(program.path() + "/nowhere", program.path() + "/broken-link"));
    QVERIFY(!ZipFolder(program.path(), archive).isEmpty());
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), good);
    // The root holds exactly the four files made here, so no temporary file is left beside the
    // archive.
    QCOMPARE(files(program.path()), QStringList({".gizli", "broken-link", "kalevra", "yedek.zip"}));
}

void TestBackup::failureLeavesNoFile_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("archive");

    // An empty folder column means the program tree. "broken" and "empty" select special setups,
    // and any other value is used as a literal path. An empty archive column passes an empty path.
    QTest::newRow("folder missing") << "/missing-program"
                                    << "yedek.zip";
    QTest::newRow("archive folder missing") << ""
                                            << "yok/yedek.zip";
    QTest::newRow("archive is a folder") << ""
                                         << "Data";
    QTest::newRow("unreadable entry") << "broken"
                                      << "yedek.zip";
    QTest::newRow("empty folder") << "empty"
                                  << "yedek.zip";
    QTest::newRow("no archive name") << ""
                                     << "";
}

void TestBackup::failureLeavesNoFile() {
    QFETCH(QString, folder);
    QFETCH(QString, archive);
    QTemporaryDir program;
    QTemporaryDir target;
    makeTree(program.path());
    QString source = program.path();
    if (folder == "broken")
        QVERIFY(QFile::link(program.path() + "/nowhere", program.path() + "/broken-link"));
    else if (folder == "empty")
        source = target.path() + "/bos", QDir().mkpath(source);
    else if (!folder.isEmpty())
        source = folder;
    const QString archivePath = archive.isEmpty() ? QString() : target.path() + "/" + archive;
    // A folder already sits at the archive path, so the archive cannot be written as a file there.
    if (archive == "Data")
        QDir().mkpath(archivePath);

    const QString error = ZipFolder(source, archivePath);
    QVERIFY2(!error.isEmpty(), "a failed backup must say why");
    // A failure must leave neither an archive nor a partial file in the target.
    QCOMPARE(files(target.path()), QStringList());
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
