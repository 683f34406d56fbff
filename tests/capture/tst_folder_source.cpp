// A folder of image files read as a camera: order, arrival, moves, waiting
// for files still being written, files that are no picture.

#include "platform/capture/folder_lock.h"
#include "platform/capture/folder_source.h"
#include "tests/capture/hostile_folder.h"
#include "tests/capture/letters.h"
#include "tests/common/files.h"
#include "tests/common/images.h"
#include "tests/common/pdfs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Outcome = FolderSource::Outcome;

namespace {

// Writes a file whose modification time lies the given seconds in the past.
QString putFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, int secondsAgo) {
    const QString path = writeFile(dir, name, bytes);
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
    return path;
}

QString putImage(const QTemporaryDir& dir, const QString& name, char letter, int secondsAgo) {
    const QByteArray format = QFileInfo(name).suffix().toLatin1();
    return putFile(dir, name, encodedImage(format == "jpg" ? "jpeg" : format.constData(), {16, 12}, colourOf(letter)),
                   secondsAgo);
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

void start(FolderSource& source) {
    QVERIFY2(source.connectInput(), qPrintable(source.errorText()));
    QVERIFY(source.run());
}

// The frames of a source settled one after another with the given outcomes,
// as letters; "-" for no frame.
QByteArray readAll(FolderSource& source, const QList<Outcome>& outcomes, const QString& reason = {}) {
    QByteArray read;
    for (Outcome outcome : outcomes) {
        read += letterOf(source.newestFrame());
        source.settleSheet(outcome, reason);
    }
    return read;
}

QString reasonsIn(const QTemporaryDir& dir) {
    return QString::fromUtf8(readFile(dir.filePath("okunamadi/nedenler.txt")));
}

// A stale modification time makes a file settled at once. Set by name:
// opening a pipe to set it would wait for a writer.
bool age(const QByteArray& path, int secondsAgo) {
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

// A file in the folder whose name is not valid UTF-8, as an old Windows
// program or a memory stick from another system may leave.
QByteArray badName(const QTemporaryDir& dir) { return QFile::encodeName(dir.path()) + "/k\xFD\xFEt.png"; }

bool putBadlyNamedFile(const QTemporaryDir& dir, const QByteArray& content) {
    const QByteArray path = badName(dir);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written && age(path, 30);
}

} // namespace

class TestFolderSource : public QObject {
    Q_OBJECT

private slots:
    // Oldest first by modification time, then by name; every format the
    // folder may hold; other files and subfolders are left alone; files
    // that arrive while it runs are read in their turn.
    void readsTheOldestImageFirstAndFilesAsTheyArrive() {
        QTemporaryDir dir;
        putImage(dir, "b.png", 'R', 50);
        putImage(dir, "a.bmp", 'G', 30);
        putImage(dir, "c.jpg", 'B', 30);
        putFile(dir, "d.tif", multiPageTiff({filledImage({16, 12}, Qt::yellow)}), 10);
        putFile(dir, "notlar.txt", "okunmaz", 100);
        putImage(dir, "eski/e.png", 'C', 100);
        FolderSource source(dir.path());
        QCOMPARE(source.videoInputs(), QStringList{FolderSource::inputName()});
        QVERIFY(source.newestFrame().isNull()); // not running yet
        start(source);

        QByteArray read;
        for (int i = 0; i < 4; ++i) {
            read += letterOf(source.newestFrame());
            QVERIFY(source.settleSheet(Outcome::Stored));
        }
        QCOMPARE(read, QByteArray("RGBY"));
        QCOMPARE(filesIn(dir.filePath("okundu")), (QStringList{"a.bmp", "b.png", "c.jpg", "d.tif"}));

        // An empty folder gives no frame and is not failing.
        QVERIFY(source.newestFrame().isNull());
        QVERIFY(source.isRunning());
        QCOMPARE(filesIn(dir.path()), QStringList{"notlar.txt"});
        QCOMPARE(filesIn(dir.filePath("eski")), QStringList{"e.png"});

        // A scanner writes two more sheets.
        putImage(dir, "tarama2.jpeg", 'G', 5);
        putImage(dir, "tarama1.PNG", 'R', 6);
        // The folder is listed again once the system says it changed.
        QVERIFY(QTest::qWaitFor([&] { return !source.newestFrame().isNull(); }));
        read.clear();
        for (int i = 0; i < 3; ++i) {
            read += letterOf(source.newestFrame());
            QVERIFY(source.settleSheet(Outcome::Stored));
        }
        QCOMPARE(read, QByteArray("RG-"));
    }

    // A sheet that is not settled stays the frame; a kept one stays in the
    // folder and is read again; a sheet not read moves to "okunamadi" with
    // its reason.
    void settlingDecidesWhereTheFileGoes() {
        QTemporaryDir dir;
        putImage(dir, "1.png", 'R', 30);
        putImage(dir, "2.png", 'G', 20);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QVERIFY(source.currentFile().endsWith("1.png"));
        QVERIFY(source.settleSheet(Outcome::Kept));
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QVERIFY(source.settleSheet(Outcome::NotRead, "42 numaralı öğrenci bulunamadı."));
        QCOMPARE(letterOf(source.newestFrame()), 'G');
        QVERIFY(source.settleSheet(Outcome::Stored));
        QCOMPARE(filesIn(dir.filePath("okunamadi")), (QStringList{"1.png", "nedenler.txt"}));
        QCOMPARE(filesIn(dir.filePath("okundu")), QStringList{"2.png"});
        QCOMPARE(readFile(dir.filePath("okunamadi/nedenler.txt")),
                 QStringLiteral("1.png: 42 numaralı öğrenci bulunamadı.\n").toUtf8());
        QCOMPARE(source.unreadCount(), 1);
    }

    // Nothing is overwritten: a taken name gets the next free number, and
    // every earlier file keeps its content.
    void movesNeverOverwrite() {
        QTemporaryDir dir;
        putFile(dir, "okundu/sayfa.png", "eski okunan", 100);
        putFile(dir, "okunamadi/sayfa.png", "eski 1", 100);
        putFile(dir, "okunamadi/sayfa (2).png", "eski 2", 100);
        const QByteArray first = encodedImage("png", {16, 12}, Qt::red);
        putFile(dir, "sayfa.png", first, 30);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QVERIFY(source.settleSheet(Outcome::Stored));
        QCOMPARE(readFile(dir.filePath("okundu/sayfa.png")), QByteArray("eski okunan"));
        QCOMPARE(readFile(dir.filePath("okundu/sayfa (2).png")), first);

        const QByteArray second = encodedImage("png", {16, 12}, Qt::green);
        putFile(dir, "sayfa.png", second, 20);
        QCOMPARE(letterOf(source.newestFrame()), 'G');
        QVERIFY(source.settleSheet(Outcome::NotRead, "Cevap kağıdı tanınamadı."));
        QCOMPARE(readFile(dir.filePath("okunamadi/sayfa.png")), QByteArray("eski 1"));
        QCOMPARE(readFile(dir.filePath("okunamadi/sayfa (2).png")), QByteArray("eski 2"));
        QCOMPARE(readFile(dir.filePath("okunamadi/sayfa (3).png")), second);
        QVERIFY(readFile(dir.filePath("okunamadi/nedenler.txt")).startsWith("sayfa (3).png: "));

        QCOMPARE(FolderSource::moveWithoutOverwriting(dir.filePath("yok.png"), dir.filePath("okundu")), QString());
    }

    // A file that is still growing waits; once a look finds it as it was,
    // it is read.
    void waitsForAFileStillBeingWritten() {
        QTemporaryDir dir;
        const QByteArray png = encodedImage("png", {64, 48}, Qt::blue);
        const QString path = dir.filePath("yeni.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png.left(40));
        file.flush();
        FolderSource source(dir.path());
        start(source);
        QVERIFY(source.newestFrame().isNull());
        file.write(png.mid(40, 40));
        file.flush();
        QTest::qWait(capture::FolderListing::SettleLookMilliseconds);
        QVERIFY(source.newestFrame().isNull());
        file.write(png.mid(80));
        file.close();
        QTest::qWait(capture::FolderListing::SettleLookMilliseconds);
        QVERIFY(source.newestFrame().isNull());
        QCOMPARE(filesIn(dir.path()), QStringList{"yeni.png"});
        // Two looks at once tell nothing: the second must come a while later.
        QVERIFY(source.newestFrame().isNull());
        QTest::qWait(capture::FolderListing::SettleLookMilliseconds);
        QCOMPARE(letterOf(source.newestFrame()), 'B');
        QCOMPARE(source.unreadCount(), 0);
    }

    // What is no picture goes to "okunamadi" with its reason, and the next
    // file is read in the same look.
    void unreadableFilesGoAsideWithTheirReason() {
        QTemporaryDir dir;
        putFile(dir, "metin.jpg", "Ad;Soyad\n1;Ali\n", 50);
        putFile(dir, "dev.bmp", bmpHeaderClaiming(12000, 9000), 40);
        putFile(dir, "yarim.jpg", encodedImage("jpeg", {400, 300}, Qt::red).left(200), 30);
        putFile(dir, "bos.png", QByteArray(), 25);
        putImage(dir, "iyi.png", 'G', 20);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'G');
        QCOMPARE(source.unreadCount(), 4);
        const QStringList reasons =
            QString::fromUtf8(readFile(dir.filePath("okunamadi/nedenler.txt"))).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(reasons,
                 (QStringList{"metin.jpg: Dosya bir resim değil.",
                              "dev.bmp: Resim çok büyük (12000 x 9000 piksel); en çok 100 megapiksellik "
                              "resimler okunur.",
                              "yarim.jpg: Resim okunamadı: resim verisi bozuk.", "bos.png: Dosya bir resim değil."}));
        QCOMPARE(filesIn(dir.path()), QStringList{"iyi.png"});
    }

    // A multi-page TIFF holds one sheet per page; the file moves after its
    // last page, to "okunamadi" when any page was not read.
    void readsAMultiPageTiffPageByPage() {
        QTemporaryDir dir;
        const QList<QImage> pages = {filledImage({16, 12}, Qt::red), filledImage({16, 12}, Qt::green),
                                     filledImage({16, 12}, Qt::blue)};
        putFile(dir, "yigin.tiff", multiPageTiff(pages), 30);
        putFile(dir, "tam.tif", multiPageTiff(pages.mid(0, 2)), 20);
        FolderSource source(dir.path());
        start(source);
        QByteArray read;
        const Outcome outcomes[] = {Outcome::Stored, Outcome::NotRead, Outcome::Stored, Outcome::Stored,
                                    Outcome::Stored};
        for (Outcome outcome : outcomes) {
            read += letterOf(source.newestFrame());
            QVERIFY(source.settleSheet(outcome, "Cevap kağıdı tanınamadı."));
        }
        QCOMPARE(read, QByteArray("RGBRG"));
        QCOMPARE(filesIn(dir.filePath("okunamadi")), (QStringList{"nedenler.txt", "yigin.tiff"}));
        QCOMPARE(filesIn(dir.filePath("okundu")), QStringList{"tam.tif"});
    }

    // A folder taken away while it runs stops the source with the reason.
    void removedFolderStopsTheSource() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("tarama");
        putImage(dir, "tarama/1.png", 'R', 30);
        FolderSource source(folder);
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QVERIFY(QDir(folder).removeRecursively());
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        QVERIFY(source.newestFrame().isNull());
        QVERIFY(!source.isRunning());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(source.errorText(), "Resim klasörü bulunamadı: " + folder);
    }

    void connectingNeedsAnExistingFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        QTest::newRow("none chosen") << QString() << QStringLiteral("Resim klasörü seçilmedi.");
        QTest::newRow("gone") << QStringLiteral("/yok/tarama")
                              << QStringLiteral("Resim klasörü bulunamadı: /yok/tarama");
    }
    void connectingNeedsAnExistingFolder() {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        FolderSource source(folder);
        QVERIFY(!source.connectInput());
        QCOMPARE(source.errorText(), error);
        QVERIFY(!source.run());
        QVERIFY(!source.isRunning());
    }

    // The program's own subfolders hold sheets already sorted: reading one
    // as the source would read refused sheets again.
    void refusesTheProgramsOwnFolders_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("refused");
        QTest::newRow("okundu") << "okundu"
                                << "\"okundu\" klasörü okunacak resimlerin klasörü olamaz";
        QTest::newRow("okunamadi") << "okunamadi"
                                   << "\"okunamadi\" klasörü okunacak resimlerin klasörü olamaz";
        QTest::newRow("inside one") << "okunamadi/eski"
                                    << "\"okunamadi\" klasörü okunacak resimlerin klasörü olamaz";
        QTest::newRow("upper case") << "OKUNDU"
                                    << "\"OKUNDU\" klasörü okunacak resimlerin klasörü olamaz";
        QTest::newRow("a name like it") << "okundu-eski" << QString();
        QTest::newRow("sheets") << "tarama" << QString();
    }
    void refusesTheProgramsOwnFolders() {
        QFETCH(QString, folder);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(folder)));
        FolderSource source(dir.filePath(folder));
        QCOMPARE(source.connectInput(), refused.isEmpty());
        QVERIFY2(source.errorText().startsWith(refused), qPrintable(source.errorText()));
        QCOMPARE(FolderSource::refusalOf(dir.filePath(folder)).isEmpty(), refused.isEmpty());
    }

    // One reader per folder: another window of this program, or another
    // program still running, is refused with its name; a lock left by a
    // program that is gone is taken over.
    void oneReaderPerFolder() {
        QTemporaryDir dir;
        FolderSource first(dir.path()), second(dir.path());
        start(first);
        QVERIFY(!second.connectInput());
        QVERIFY2(second.errorText().startsWith("Bu resim klasörü bu programın başka bir okuma penceresinde okunuyor."),
                 qPrintable(second.errorText()));
        first.disconnectInput();
        start(second);
        second.disconnectInput();
        QVERIFY(!QFileInfo::exists(dir.filePath(capture::FolderLock::fileName())));

        // Another program on this computer, known by its process.
        QProcess other;
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        writeFile(dir.filePath(capture::FolderLock::fileName()),
                  QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        QVERIFY(!first.connectInput());
        QVERIFY2(first.errorText().startsWith(QStringLiteral("Bu resim klasörünü başka bir program okuyor (bilgisayar: "
                                                             "%1, işlem: %2 sleep)")
                                                  .arg(QSysInfo::machineHostName())
                                                  .arg(other.processId())),
                 qPrintable(first.errorText()));
        other.kill();
        QVERIFY(other.waitForFinished());
        start(first);
    }

    // Pipes, devices and sockets, and links to them, are never opened: the
    // reading goes on with the next file, the entry is named once with its
    // reason, and skipped until it changes.
    void specialFilesAreNeverOpened_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString special = "scan.png: Dosya okunmadı: dosya bir resim dosyası değil, özel bir sistem dosyası";
        QTest::newRow("pipe") << "pipe" << special;
        QTest::newRow("link to a pipe") << "link to pipe" << special;
        QTest::newRow("link to an endless device") << "link to device" << special;
        QTest::newRow("link to nothing") << "broken link"
                                         << "scan.png: Dosya açılamadı: dosya ya da klasör bulunamadı";
    }
    void specialFilesAreNeverOpened() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString entry = dir.filePath("scan.png");
        const QByteArray pipe = QFile::encodeName(dir.filePath("boru"));
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        QVERIFY(age(pipe, 30));
        if (kind == "pipe")
            QVERIFY(QFile::rename(dir.filePath("boru"), entry));
        else if (kind == "link to pipe")
            QVERIFY(QFile::link(dir.filePath("boru"), entry));
        else if (kind == "link to device")
            QVERIFY(QFile::link("/dev/zero", entry));
        else
            QVERIFY(QFile::link(dir.filePath("yok.png"), entry));
        putImage(dir, "sonra.png", 'G', 10);
        FolderSource source(dir.path());
        QSignalSpy noted(&source, &FolderSource::noted);
        start(source);

        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored}), QByteArray("G-"));
        QCOMPARE(noted.count(), 1);
        QCOMPARE(source.notes().size(), 1);
        QVERIFY2(source.notes().first().startsWith(reason), qPrintable(source.notes().first()));
        QVERIFY2(reasonsIn(dir).startsWith(reason), qPrintable(reasonsIn(dir)));
        QVERIFY(QFileInfo(entry).isSymLink() || QFileInfo::exists(entry));
        QVERIFY(source.isRunning());

        // Changed into a picture, it is read.
        QVERIFY(QFile::remove(entry));
        putImage(dir, "scan.png", 'B', 5);
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'B'; }));
        QCOMPARE(source.notes().size(), 1);
    }

    // A name that is not valid UTF-8 cannot be opened by the name the folder
    // gives back: it is named once and left alone.
    void badlyNamedFileIsNamedOnce() {
        QTemporaryDir dir;
        QVERIFY(putBadlyNamedFile(dir, encodedImage("png", {16, 12}, Qt::red)));
        putImage(dir, "iyi.png", 'G', 10);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored, Outcome::Stored}), QByteArray("G--"));
        QCOMPARE(source.notes().size(), 1);
        QVERIFY2(source.notes().first().endsWith("Dosyanın adı okunamıyor (adında geçersiz harfler var); dosyanın "
                                                 "adını değiştiriniz."),
                 qPrintable(source.notes().first()));
        QCOMPARE(::access(badName(dir).constData(), F_OK), 0);
    }

    // A file without read permission is named once and skipped until it
    // changes. Root reads every file, so for root the case runs again in a
    // child process as an ordinary user.
    void unreadableFileIsSkippedUntilItChanges() {
        if (runsAsRoot() && qEnvironmentVariableIsEmpty("KALEVRA_TEST_CHILD")) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("KALEVRA_TEST_CHILD", "1");
            child.setProcessEnvironment(environment);
            child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    QCoreApplication::applicationFilePath(), "unreadableFileIsSkippedUntilItChanges"});
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
            return;
        }
        QVERIFY(!runsAsRoot());
        QTemporaryDir dir;
        const QString locked = putImage(dir, "kilitli.png", 'R', 30);
        putImage(dir, "acik.png", 'G', 20);
        QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored}), QByteArray("G-"));
        QCOMPARE(source.notes(), QStringList{"kilitli.png: Dosya açılamadı: izin yok"});
        QCOMPARE(filesIn(dir.path()), QStringList{"kilitli.png"});
        QVERIFY(reasonsIn(dir).startsWith("kilitli.png: Dosya açılamadı: izin yok (Dosya klasörde bırakıldı"));

        // The teacher gives the permission back: the file is read at the
        // next listing.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'R'; },
                                capture::FolderListing::FallbackMilliseconds + 2000));
        QCOMPARE(source.notes().size(), 1);
    }

    // A folder that cannot be written is refused before its first sheet:
    // nothing would be stored that could not be moved after.
    void readOnlyFolderIsRefusedBeforeTheFirstSheet() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("tarama");
        putImage(dir, "tarama/1.png", 'R', 30);
        ReadOnlyFolder readOnly(folder);
        QVERIFY(readOnly.ok());
        FolderSource source(folder);
        QVERIFY(!source.connectInput());
        QVERIFY2(source.errorText().startsWith("Resim klasörüne yazılamıyor ("), qPrintable(source.errorText()));
        QVERIFY(source.errorText().contains("\nOkunan resimler taşınamayacağı için tarama yapılmıyor"));
        QVERIFY(source.newestFrame().isNull());
        QCOMPARE(filesIn(folder), QStringList{"1.png"});
    }

    // A folder that stops being writable while read stops the source with
    // the reason, and the sheet's file stays for the next start.
    void folderThatBecomesReadOnlyStopsTheSource() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("tarama");
        putImage(dir, "tarama/1.png", 'R', 30);
        putImage(dir, "tarama/2.png", 'G', 20);
        FolderSource source(folder);
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        ReadOnlyFolder readOnly(folder);
        QVERIFY(readOnly.ok());
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        QVERIFY(!source.settleSheet(Outcome::Stored));
        QVERIFY(!source.isRunning());
        QCOMPARE(errors.count(), 1);
        QVERIFY2(source.errorText().startsWith("Resim klasörüne yazılamıyor ("), qPrintable(source.errorText()));
        QCOMPARE(filesIn(folder), (QStringList{"1.png", "2.png"}));
    }

    // One file that will not move does not stop the reading: it is named,
    // skipped until it changes, and the next file is read.
    void fileThatWillNotMoveIsSkipped() {
        QTemporaryDir dir;
        const QString stuck = putImage(dir, "1.png", 'R', 30);
        putImage(dir, "2.png", 'G', 20);
        const auto pinned = TestMount::pinned(stuck);
        if (!pinned)
            QSKIP("Pinning a file in place needs root (a mount).");
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored, Outcome::Stored}), QByteArray("RG-"));
        QVERIFY(source.isRunning());
        QCOMPARE(source.notes(),
                 QStringList{"1.png: Dosya \"okundu\" klasörüne taşınamadı: dosya başka bir programda kullanılıyor"});
        QCOMPARE(filesIn(dir.filePath("okundu")), QStringList{"2.png"});
    }

    // A full disk stops the source with a Turkish reason; the file being
    // set aside is not lost, the next one waits, and the folder is refused
    // until there is room again.
    void fullDiskStopsTheSourceAndLosesNothing() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("disk");
        const auto disk = TestMount::smallDisk(folder, 256);
        if (!disk) {
            // Without a small disk of its own, a reasons file that cannot be
            // written: the teacher is told, and the reading goes on.
            putFile(dir, "disk/bozuk.jpg", "resim değil", 30);
            putImage(dir, "disk/iyi.png", 'G', 20);
            QVERIFY(QDir().mkpath(dir.filePath("disk/okunamadi/nedenler.txt")));
            FolderSource source(folder);
            start(source);
            QCOMPARE(letterOf(source.newestFrame()), 'G');
            QCOMPARE(source.notes(), QStringList{"nedenler.txt yazılamadı: bir klasör"});
            QSKIP("A small disk needs root (a mount); the failing write was tested instead.");
        }
        putFile(dir, "disk/bozuk.jpg", "resim değil", 30);
        putImage(dir, "disk/iyi.png", 'G', 20);
        FolderSource source(folder);
        start(source);
        // Another program fills the disk.
        const auto fill = [&] {
            QFile filler(dir.filePath("disk/doldur.bin"));
            QVERIFY(filler.open(QIODevice::Append | QIODevice::Unbuffered));
            const QByteArray block(512, 'x');
            while (filler.write(block) == block.size()) {
            }
        };
        fill();
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        QVERIFY(source.newestFrame().isNull());
        QVERIFY(!source.isRunning());
        QCOMPARE(errors.count(), 1);
        QVERIFY2(source.errorText().startsWith("Resim klasörünün bulunduğu diskte yer kalmadı: "),
                 qPrintable(source.errorText()));
        QVERIFY(QFileInfo::exists(dir.filePath("disk/okunamadi/bozuk.jpg")) ||
                QFileInfo::exists(dir.filePath("disk/bozuk.jpg")));
        QVERIFY(QFileInfo::exists(dir.filePath("disk/iyi.png")));

        // Stopping gave back the lock file's room: the disk is filled again.
        fill();
        QVERIFY(!source.connectInput());
        QVERIFY(source.errorText().startsWith("Resim klasörünün bulunduğu diskte yer kalmadı: "));
        QVERIFY(QFile::remove(dir.filePath("disk/doldur.bin")));
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'G');
    }

    // A copier's PDF is read page by page like a multi-page TIFF; the file
    // moves after its last page, to "okunamadi" with the pages that were
    // not read.
    void readsAPdfPageByPage() {
        QTemporaryDir dir;
        const QList<QImage> pages = {filledImage({16, 12}, Qt::red), filledImage({16, 12}, Qt::green),
                                     filledImage({16, 12}, Qt::blue)};
        putFile(dir, "fotokopi.pdf", pdfOfPages(pages), 30);
        putFile(dir, "tam.PDF", pdfOfPages(pages.mid(0, 2)), 20);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'R');
        QCOMPARE(source.currentPage(), 0);
        // Drawn as a 200 dpi scan at the reader's working width.
        QCOMPARE(source.newestFrame().width(), 1280);
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::NotRead, Outcome::Stored}, "Cevap kağıdı tanınamadı."),
                 QByteArray("RGB"));
        QCOMPARE(filesIn(dir.filePath("okunamadi")), (QStringList{"fotokopi.pdf", "nedenler.txt"}));
        QCOMPARE(reasonsIn(dir), QString("fotokopi.pdf: 2. sayfa: Cevap kağıdı tanınamadı.\n"));
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored, Outcome::Stored}), QByteArray("RG-"));
        QCOMPARE(filesIn(dir.filePath("okundu")), QStringList{"tam.PDF"});

        // A small page keeps its 200 dpi: three inches are 600 pixels.
        putFile(dir, "kucuk.pdf",
                pdfOfPages({filledImage({16, 16}, Qt::red)}, QPageSize(QSizeF(3, 3), QPageSize::Inch)), 10);
        QVERIFY(QTest::qWaitFor([&] { return !source.newestFrame().isNull(); }));
        QCOMPARE(source.newestFrame().size(), QSize(600, 600));
    }

    // A damaged, locked or huge PDF goes to "okunamadi" with its reason, and
    // the next file is read in the same look.
    void refusesDamagedLockedAndHugePdfs_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x9c')
                                 << "PDF dosyası bozuk; okunamadı.";
        QTest::newRow("no pages") << QByteArray("%PDF-1.4\n%%EOF\n") << "PDF dosyası bozuk; okunamadı.";
        QTest::newRow("locked") << lockedPdf()
                                << "PDF dosyası şifreli; okunamadı. Tarayıcıda şifresiz kaydedip yeniden deneyiniz.";
        QTest::newRow("1001 pages") << pdfOfBlankPages(1001)
                                    << "PDF dosyası çok büyük (1001 sayfa); en çok 1000 sayfalık dosyalar okunur.";
    }
    void refusesDamagedLockedAndHugePdfs() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        putFile(dir, "tarama.pdf", content, 30);
        putImage(dir, "iyi.png", 'G', 20);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(letterOf(source.newestFrame()), 'G');
        QCOMPARE(filesIn(dir.filePath("okunamadi")), (QStringList{"nedenler.txt", "tarama.pdf"}));
        QCOMPARE(reasonsIn(dir), "tarama.pdf: " + reason + "\n");
        QCOMPARE(source.unreadCount(), 1);
    }

    // The folder is listed again only when it changed, however many files
    // it holds: looks in between cost the same with 10 files or 10,000.
    void listsTheFolderOnlyWhenItChanges() {
        QTemporaryDir dir;
        putImage(dir, "1.png", 'R', 30);
        FolderSource source(dir.path());
        start(source);
        QCOMPARE(readAll(source, {Outcome::Stored, Outcome::Stored}), QByteArray("R-"));
        // The system's notices of the move itself come in first.
        QTest::qWait(50);
        QVERIFY(source.newestFrame().isNull());
        const int listed = source.listing().listingCount();
        for (int i = 0; i < 5; ++i)
            QVERIFY(source.newestFrame().isNull());
        QTest::qWait(50);
        QVERIFY(source.newestFrame().isNull());
        QCOMPARE(source.listing().listingCount(), listed);
        putImage(dir, "2.png", 'G', 10);
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'G'; }));
        QCOMPARE(source.listing().listingCount(), listed + 1);
        QCOMPARE(source.filesPresent(), 1);
    }
};

QTEST_MAIN(TestFolderSource)
#include "tst_folder_source.moc"
