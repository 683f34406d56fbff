// A folder of image files read as a camera: order, arrival, moves, waiting
// for files still being written, files that are no picture.

#include "platform/capture/folder_source.h"
#include "tests/common/files.h"
#include "tests/common/images.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using Outcome = FolderSource::Outcome;

namespace {

// Colours stand for sheets: the frame's colour tells which file was read.
const QList<QPair<QColor, char>>& letters() {
    static const QList<QPair<QColor, char>> list = {
        {Qt::red, 'R'}, {Qt::green, 'G'}, {Qt::blue, 'B'}, {Qt::yellow, 'Y'}, {Qt::cyan, 'C'}};
    return list;
}

char letterOf(const QImage& frame) {
    if (frame.isNull())
        return '-';
    // JPEG shifts colours a little: the nearest one counts.
    const QColor seen(frame.pixel(2, 2));
    const auto distance = [&seen](const QColor& c) {
        return std::abs(c.red() - seen.red()) + std::abs(c.green() - seen.green()) + std::abs(c.blue() - seen.blue());
    };
    const auto nearest = std::min_element(letters().begin(), letters().end(), [&](const auto& a, const auto& b) {
        return distance(a.first) < distance(b.first);
    });
    return distance(nearest->first) < 60 ? nearest->second : '?';
}

QColor colourOf(char letter) {
    for (const auto& [colour, l] : letters())
        if (l == letter)
            return colour;
    return Qt::black;
}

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
        QVERIFY(source.newestFrame().isNull());
        file.write(png.mid(80));
        file.close();
        QVERIFY(source.newestFrame().isNull());
        QCOMPARE(filesIn(dir.path()), QStringList{"yeni.png"});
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
};

QTEST_MAIN(TestFolderSource)
#include "tst_folder_source.moc"
