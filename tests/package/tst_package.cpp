/*
 * Installs the build into a temporary folder with CMake and checks the result as the package would
 * ship it. initTestCase runs the install once, with DESTDIR pointing at FRoot, and records every
 * written file in FFiles, relative to that root. Every later test reads FFiles or opens files
 * through installed(), so each depends on that run having passed. contents checks paths, sizes and
 * executable bits row by row, icons and desktopEntry check the pictures and the launcher entry,
 * versionsAgree ties the version texts together, and validators hands three installed files to
 * outside checkers when they are on PATH.
 */
#include "app/programtitle.h"
#include "schooldb/programplaces.h"
#include "tests/common/files.h"

#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What the Debian package holds: the build's install rules run into a
// folder as scripts/package runs them, and the installed files checked, by
// the desktop's validators where they are installed.
class TestPackage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void contents_data();
    void contents();
    void icons();
    void desktopEntry();
    void versionsAgree();
    void validators_data();
    void validators();

private:
    // Maps a root-relative path such as usr/bin/kalevra to its place inside the temporary folder;
    // every entry of FFiles has this form, with no leading slash.
    QString installed(const QString& path) const { return FRoot.filePath(path); }
    // Lines of the desktop entry, as installed.
    QStringList desktopLines() const;

    // Its path is the DESTDIR of the install run, and it is removed with everything installed into
    // it when the test object is destroyed.
    QTemporaryDir FRoot;
    QStringList FFiles; // every installed file, relative to the root
};

void TestPackage::initTestCase() {
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With DESTDIR set, each file goes to DESTDIR followed by its /usr path, so /usr/bin/kalevra
    // lands at FRoot/usr/bin/kalevra and nothing is written to the real /usr.
    env.insert("DESTDIR", FRoot.path());
    install.setProcessEnvironment(env);
    install.start(KALEVRA_CMAKE, {"--install", KALEVRA_BUILD_DIR, "--prefix", "/usr"});
    // A failure in initTestCase makes QtTest skip every other test of the class, so no test runs
    // against a partial install.
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    QDirIterator it(FRoot.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        FFiles << QDir(FRoot.path()).relativeFilePath(it.next());
    // Sorted, so the listing that contents shows for a missing path comes in path order.
    FFiles.sort();
}

void TestPackage::contents_data() {
    QTest::addColumn<QString>("path");
    // The program column is the executable bit each file must have: true only for the two
    // programs, false for data and documentation.
    QTest::addColumn<bool>("program");
    QTest::newRow("program") << "usr/bin/kalevra" << true;
    // The program looks for its workbook reader here when it runs from /usr/bin.
    QTest::newRow("workbook reader") << "usr/lib/kalevra-ilkogretim/kalevra-workbook" << true;
    // The packaged program reads its sounds here (schooldb/programplaces.h).
    const QString content = "usr/" + ProgramPlacesFor("/usr/bin", Installation::Package).contentFolder.mid(5);
    // Every sound the build puts beside the program.
    for (const QString& sound : QDir(QString(KALEVRA_BUILD_DIR) + "/ses").entryList({"*.wav"}, QDir::Files))
        QTest::addRow("sound %s", qPrintable(sound)) << content + "ses/" + sound << false;
    // DesktopFileName also builds the paths and ids that desktopEntry and validators check, so all
    // of them use one name.
    QTest::newRow("desktop entry") << "usr/share/applications/" + DesktopFileName + ".desktop" << false;
    QTest::newRow("metainfo") << "usr/share/metainfo/" + DesktopFileName + ".metainfo.xml" << false;
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/kalevra-ilkogretim.svg" << false;
    QTest::newRow("copyright") << "usr/share/doc/kalevra-ilkogretim/copyright" << false;
    QTest::newRow("changelog") << "usr/share/doc/kalevra-ilkogretim/changelog.gz" << false;
    QTest::newRow("manual page") << "usr/share/man/man1/kalevra.1.gz" << false;
}

void TestPackage::contents() {
    QFETCH(QString, path);
    QFETCH(bool, program);
    // For a missing path, the failure message lists every installed file, one per line.
    QVERIFY2(FFiles.contains(path), qPrintable(FFiles.join('\n')));
    const QFileInfo info(installed(path));
    QVERIFY(info.size() > 0);
    // Compared both ways: a data file must not be executable, and a program must be.
    QCOMPARE(info.isExecutable(), program);
    if (path.endsWith(".gz")) {
        // Compressed without a time stamp: the same package each build.
        const QByteArray head = readFile(installed(path)).left(8);
        // The first two bytes are the gzip signature; bytes five to eight are the gzip header's
        // modification-time field, which must be all zero.
        QVERIFY(head.startsWith("\x1f\x8b"));
        QCOMPARE(head.mid(4, 4), QByteArray(4, '\0'));
    }
}

void TestPackage::icons() {
    // Captures the width and height from the folder name, e.g.
    // usr/share/icons/hicolor/48x48/apps/kalevra-ilkogretim.png gives 48 and 48; files that do not
    // match, such as the scalable SVG, are skipped.
    const QRegularExpression png("^usr/share/icons/hicolor/(\\d+)x(\\d+)/apps/kalevra-ilkogretim\\.png$");
    QList<int> sizes;
    for (const QString& file : std::as_const(FFiles)) {
        const QRegularExpressionMatch match = png.match(file);
        if (!match.hasMatch())
            continue;
        const QImage image(installed(file));
        // Each picture is of the size its folder names.
        QCOMPARE(image.size(), QSize(match.captured(1).toInt(), match.captured(2).toInt()));
        sizes << image.width();
    }
    std::sort(sizes.begin(), sizes.end());
    // The sorted widths must be exactly these seven, so a missing size, an extra one or the same
    // size installed twice makes the lists differ.
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
}

QStringList TestPackage::desktopLines() const {
    // Skipping empty parts drops blank lines and the empty piece after a final newline, so each
    // element is one whole line of the file.
    return QString::fromUtf8(readFile(installed("usr/share/applications/" + DesktopFileName + ".desktop")))
        .split('\n', Qt::SkipEmptyParts);
}

void TestPackage::desktopEntry() {
    const QStringList lines = desktopLines();
    // Each expected line must appear as a whole line, exactly as written; a value with extra
    // spaces or other text does not count.
    for (const char* line : {"Name[tr]=Kalevra İlköğretim", "Categories=Education;", "Exec=kalevra",
                             "Icon=kalevra-ilkogretim", "Type=Application"})
        QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    // Exactly one Turkish comment line, and its value must start with a non-space character right
    // after the equals sign.
    QVERIFY(lines.filter(QRegularExpression("^Comment\\[tr\\]=\\S")).size() == 1);
    // The AppStream entry launches this entry.
    const QString metainfo =
        QString::fromUtf8(readFile(installed("usr/share/metainfo/" + DesktopFileName + ".metainfo.xml")));
    // Plain substring checks, so the id and launchable elements must appear with exactly this
    // spacing and quoting.
    QVERIFY(metainfo.contains("<id>" + DesktopFileName + "</id>"));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + DesktopFileName + ".desktop</launchable>"));
}

void TestPackage::versionsAgree() {
    // The package's version is the project's; the program, its changelog
    // and its AppStream release say the same.
    const QString version = KALEVRA_VERSION;
    QCOMPARE(QString::fromLatin1(ProgramVersionText), version);
    const QString changelog = QString::fromUtf8(readFile(QString(KALEVRA_SOURCE) + "/packaging/changelog"));
    // The changelog is read from the source tree, not the install; for version 2.1.0 it must begin
    // with the text kalevra-ilkogretim (2.1.0) and a space. The failure message shows its first 60
    // characters.
    QVERIFY2(changelog.startsWith("kalevra-ilkogretim (" + version + ") "), qPrintable(changelog.left(60)));
    const QString metainfo =
        QString::fromUtf8(readFile(installed("usr/share/metainfo/" + DesktopFileName + ".metainfo.xml")));
    // Only the start of the release element is matched, so other attributes may follow the
    // version.
    QVERIFY(metainfo.contains("<release version=\"" + version + "\""));
}

void TestPackage::validators_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // Each row names a tool looked up on PATH and its leading arguments; the installed file is
    // appended as the last argument.
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList()
                                   << "usr/share/applications/" + DesktopFileName + ".desktop";
    QTest::newRow("AppStream metainfo") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                        << "usr/share/metainfo/" + DesktopFileName + ".metainfo.xml";
    // With -l, man formats the given file instead of looking up a page by name.
    QTest::newRow("manual page") << "man" << QStringList{"--warnings", "-E", "UTF-8", "-l"}
                                 << "usr/share/man/man1/kalevra.1.gz";
}

void TestPackage::validators() {
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QString program = QStandardPaths::findExecutable(tool);
    // A tool not found on PATH skips its row instead of failing it.
    if (program.isEmpty())
        QSKIP(qPrintable(tool + " is not installed"));
    QProcess run;
    // arguments is a local copy fetched from the row, so appending the file here leaves the data
    // row as it was.
    run.start(program, arguments << installed(file));
    QVERIFY(run.waitForFinished(60000));
    const QByteArray errors = run.readAllStandardError();
    // The failure message joins error output and standard output.
    const QByteArray said = errors + run.readAllStandardOutput();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
    // The manual page is written out; its warnings come on the error output.
    if (tool == "man")
        QVERIFY2(errors.isEmpty(), errors.constData());
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
