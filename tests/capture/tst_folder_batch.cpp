// A reading folder read ahead on several threads: sheets stored in the order
// the files were taken whatever thread finishes first, a stop that gives
// back what was not stored, a file's pages stored one by one and a kept page
// read first the next time, files that give no page settled without the
// window.

#include "platform/capture/reading_thread.h"
#include "sheets/folderbatch.h"
#include "tests/capture/letters.h"
#include "tests/common/files.h"
#include "tests/common/images.h"
#include "tests/common/pdfs.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <sys/resource.h>
#include <unistd.h>

using Outcome = FolderSource::Outcome;

namespace {

// Writes a file whose modification time lies the given seconds in the past,
// so the folder gives the files oldest first.
void putFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes, int secondsAgo) {
    QFile file(writeFile(dir, name, bytes));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// A folder, a batch over it and what the window stored, as "name" or
// "name:page" for a page of a file of several.
struct Bench {
    QTemporaryDir dir;
    FolderSource folder{dir.path()};
    QStringList stored;
    // What the window answers for each page, by its place in `stored`; Stored past the end.
    QList<Outcome> answers;
    // Called after a page is stored, with the count stored so far.
    std::function<void(int)> afterStore;
    // A reader that takes longer for files taken earlier, so that threads
    // finish out of order.
    FolderBatch::Reader reader = [](const QImage& picture) {
        const qsizetype at = QByteArray("RGBYC").indexOf(letterOf(picture));
        QThread::msleep(at < 0 ? 0 : 5 * (5 - at));
        return reader::SheetRead{};
    };
    FolderBatch batch{&folder, [this] { return reader; },
                      [this](const FolderBatch::Page& page, QString* reason) {
                          QString name = QFileInfo(page.path).fileName();
                          if (page.pages > 1)
                              name += QStringLiteral(":%1").arg(page.index + 1);
                          if (!page.error.isEmpty())
                              name += QStringLiteral(" ") + page.error;
                          stored << name;
                          const Outcome outcome = answers.value(stored.size() - 1, Outcome::Stored);
                          if (outcome == Outcome::NotRead)
                              *reason = QStringLiteral("Cevap kağıdı tanınamadı.");
                          if (afterStore)
                              afterStore(int(stored.size()));
                          return outcome;
                      }};

    Bench() { batch.setThreads(4); }

    void start() {
        QVERIFY2(folder.connectInput(), qPrintable(folder.errorText()));
        QVERIFY(folder.run());
        batch.start();
    }
    // Waits until the folder holds nothing to read.
    bool drained() {
        return QTest::qWaitFor([this] { return filesIn(dir.path()).isEmpty(); }, 20000);
    }
    QString reasons() const { return QString::fromUtf8(readFile(dir.filePath("okunamadi/nedenler.txt"))); }
};

QStringList names(const QString& pattern, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << pattern.arg(i, 2, 10, QLatin1Char('0'));
    return list;
}

} // namespace

class TestFolderBatch : public QObject {
    Q_OBJECT

private slots:
    // Four threads read twelve files, the first ones slowest: the window
    // stores them in the folder's order, each once, and each file moves.
    void storesInTheOrderTheFilesWereTaken() {
        Bench b;
        const QStringList files = names("kagit-%1.png", 12);
        for (int i = 0; i < files.size(); ++i)
            putFile(b.dir, files[i], encodedImage("png", {16, 12}, colourOf("RGBYC"[i % 5])), 100 - i);
        b.start();
        QVERIFY(b.drained());
        QCOMPARE(b.stored, files);
        QCOMPARE(filesIn(b.dir.filePath("okundu")), files);
        QCOMPARE(b.batch.filesDone(), 12);
        QCOMPARE(b.batch.sheetsDone(), 12);
    }

    // A stop while the third sheet is stored: that sheet is settled, every
    // file read ahead goes back to the folder unread, and the next start
    // reads on from the fourth, so nothing is lost or stored twice.
    void stopGivesBackWhatWasNotStored() {
        Bench b;
        const QStringList files = names("kagit-%1.jpg", 10);
        for (int i = 0; i < files.size(); ++i)
            putFile(b.dir, files[i], encodedImage("jpeg", {16, 12}, colourOf("RGBYC"[i % 5])), 100 - i);
        b.afterStore = [&b](int count) {
            if (count == 3)
                b.batch.stop();
        };
        b.start();
        QVERIFY(QTest::qWaitFor([&b] { return !b.batch.isRunning(); }, 20000));
        // Threads still drawing what they took put nothing more in.
        QTest::qWait(200);
        QCOMPARE(b.stored, files.mid(0, 3));
        QCOMPARE(filesIn(b.dir.filePath("okundu")), files.mid(0, 3));
        QCOMPARE(filesIn(b.dir.path()), files.mid(3));

        b.afterStore = nullptr;
        b.batch.start();
        QVERIFY(b.drained());
        QCOMPARE(b.stored, files);
        QCOMPARE(filesIn(b.dir.filePath("okundu")), files);
    }

    // Sheets read faster than the window stores them: between two sheets
    // stored, the window's timers (its preview, its tick) run and its
    // events are handled, however many sheets wait; and the threads that
    // read run below the window thread, so it gets a core when it asks.
    void windowTurnsBetweenTwoSheets() {
        Bench b;
        const QStringList files = names("kagit-%1.png", 16);
        for (int i = 0; i < files.size(); ++i)
            putFile(b.dir, files[i], encodedImage("png", {16, 12}, Qt::red), 100 - i);
        std::atomic<int> readersNice = -100;
        b.reader = [&readersNice](const QImage&) {
            readersNice = getpriority(PRIO_PROCESS, id_t(gettid()));
            return reader::SheetRead{};
        };
        int ticks = 0;
        QTimer preview;
        preview.setInterval(2);
        connect(&preview, &QTimer::timeout, [&ticks] { ++ticks; });
        QList<int> ticksAtStore;
        b.afterStore = [&ticks, &ticksAtStore](int) {
            ticksAtStore << ticks;
            // Storing a sheet takes the window a while: the preview's timer is due after it.
            QThread::msleep(10);
        };
        preview.start();
        b.start();
        QVERIFY(b.drained());
        QCOMPARE(b.stored, files);
        // A timer due while a sheet is stored runs before the next sheet's
        // store or right after it, as the event loop orders what is due
        // at once: never more than two sheets in a row.
        for (int i = 2; i < ticksAtStore.size(); ++i)
            QVERIFY2(ticksAtStore[i] > ticksAtStore[i - 2], qPrintable(QStringLiteral("sheet %1").arg(i + 1)));
        // The system's lowest is 19.
        QCOMPARE(readersNice.load(),
                 std::min(19, getpriority(PRIO_PROCESS, id_t(gettid())) + capture::ReadingNiceSteps));
    }

    // A window closed while a thread still reads a sheet: its batch goes
    // at once, without waiting for the thread, and the sheet the thread
    // finishes afterwards is dropped, its file left in the folder.
    void batchGoesWithoutWaitingForItsThreads() {
        QTemporaryDir dir;
        putFile(dir, "a.png", encodedImage("png", {16, 12}, Qt::red), 20);
        FolderSource folder{dir.path()};
        std::mutex mutex;
        std::condition_variable changed;
        bool reading = false, batchGone = false, readerDone = false, goneBeforeReaderFinished = false;
        const FolderBatch::Reader reader = [&](const QImage&) {
            std::unique_lock lock(mutex);
            reading = true;
            changed.notify_all();
            // A batch that waited for this thread would go only after this wait's 10 s.
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return batchGone; });
            goneBeforeReaderFinished = batchGone;
            readerDone = true;
            changed.notify_all();
            return reader::SheetRead{};
        };
        int stored = 0;
        auto batch = std::make_unique<FolderBatch>(
            &folder, [&] { return reader; },
            [&stored](const FolderBatch::Page&, QString*) {
                ++stored;
                return Outcome::Stored;
            });
        QVERIFY2(folder.connectInput(), qPrintable(folder.errorText()));
        QVERIFY(folder.run());
        batch->start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::lock_guard lock(mutex);
                return reading;
            },
            10000));
        batch.reset();
        {
            const std::lock_guard lock(mutex);
            batchGone = true;
        }
        changed.notify_all();
        {
            std::unique_lock lock(mutex);
            QVERIFY(changed.wait_for(lock, std::chrono::seconds(10), [&] { return readerDone; }));
        }
        QVERIFY(goneBeforeReaderFinished);
        QTest::qWait(50);
        QCOMPARE(stored, 0);
        QCOMPARE(filesIn(dir.path()), QStringList{"a.png"});
    }

    // A copier's PDF: its pages are stored one by one and the file moves
    // after the last. A page the window keeps (scanning stopped on it)
    // stops the batch and is the first read at the next start; a page not
    // read is named by its number.
    void pdfPagesAreStoredOneByOne() {
        Bench b;
        const QList<QImage> pages = {filledImage({16, 12}, Qt::red), filledImage({16, 12}, Qt::green),
                                     filledImage({16, 12}, Qt::blue), filledImage({16, 12}, Qt::yellow)};
        putFile(b.dir, "fotokopi.pdf", pdfOfPages(pages), 30);
        putFile(b.dir, "sonra.png", encodedImage("png", {16, 12}, Qt::cyan), 20);
        b.answers = {Outcome::Stored, Outcome::Kept};
        b.start();
        QVERIFY(QTest::qWaitFor([&b] { return !b.batch.isRunning(); }, 20000));
        QCOMPARE(b.stored, (QStringList{"fotokopi.pdf:1", "fotokopi.pdf:2"}));
        QCOMPARE(filesIn(b.dir.path()), (QStringList{"fotokopi.pdf", "sonra.png"}));

        // The answers go on from the third page stored: pages 2 and 3 stored, page 4 not read.
        b.answers << Outcome::Stored << Outcome::Stored << Outcome::NotRead;
        b.batch.start();
        QVERIFY(b.drained());
        QCOMPARE(b.stored, (QStringList{"fotokopi.pdf:1", "fotokopi.pdf:2", "fotokopi.pdf:2", "fotokopi.pdf:3",
                                        "fotokopi.pdf:4", "sonra.png"}));
        QCOMPARE(filesIn(b.dir.filePath("okunamadi")), (QStringList{"fotokopi.pdf", "nedenler.txt"}));
        QCOMPARE(b.reasons(), QString("fotokopi.pdf: 4. sayfa: Cevap kağıdı tanınamadı.\n"));
        QCOMPARE(filesIn(b.dir.filePath("okundu")), QStringList{"sonra.png"});
    }

    // Files that give no picture never reach the window: a damaged PDF and
    // a picture that will not decode go aside with their reasons, and the
    // sheets around them are stored in order.
    void filesWithoutPicturesAreSettledWithoutTheWindow() {
        Bench b;
        putFile(b.dir, "a.png", encodedImage("png", {16, 12}, Qt::red), 40);
        putFile(b.dir, "bozuk.pdf", QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x9c'), 30);
        putFile(b.dir, "b.png", encodedImage("png", {16, 12}, Qt::green), 20);
        putFile(b.dir, "yarim.jpg", encodedImage("jpeg", {16, 12}, Qt::blue).left(40), 15);
        putFile(b.dir, "c.png", encodedImage("png", {16, 12}, Qt::blue), 10);
        b.start();
        QVERIFY(b.drained());
        QCOMPARE(b.stored, (QStringList{"a.png", "b.png", "c.png"}));
        QCOMPARE(filesIn(b.dir.filePath("okunamadi")), (QStringList{"bozuk.pdf", "nedenler.txt", "yarim.jpg"}));
        QVERIFY2(b.reasons().startsWith("bozuk.pdf: PDF dosyası bozuk; okunamadı.\nyarim.jpg: "),
                 qPrintable(b.reasons()));
    }

    // A folder taken away while the batch waits for files (a memory stick
    // pulled out) stops the folder with its reason, which the window shows.
    void removedFolderStopsTheBatch() {
        Bench b;
        putFile(b.dir, "a.png", encodedImage("png", {16, 12}, Qt::red), 20);
        QSignalSpy failures(&b.folder, &VideoSource::errorOccurred);
        b.start();
        QVERIFY(b.drained());
        QVERIFY(b.dir.remove());
        QVERIFY(QTest::qWaitFor([&b] { return !b.folder.isRunning(); }, 5000));
        QCOMPARE(failures.count(), 1);
        QVERIFY2(b.folder.errorText().startsWith("Resim klasörü bulunamadı: "), qPrintable(b.folder.errorText()));
        QCOMPARE(b.stored, QStringList{"a.png"});
    }

    // A reader that fails on a sheet hands the failure to the window, which
    // stops: the sheet stays in the folder.
    void readerFailureReachesTheWindow() {
        Bench b;
        putFile(b.dir, "a.png", encodedImage("png", {16, 12}, Qt::red), 20);
        b.reader = [](const QImage&) -> reader::SheetRead { throw std::runtime_error("bellek yetmedi"); };
        b.answers = {Outcome::Kept};
        b.start();
        QVERIFY(QTest::qWaitFor([&b] { return !b.batch.isRunning(); }, 20000));
        QCOMPARE(b.stored, QStringList{"a.png bellek yetmedi"});
        QCOMPARE(filesIn(b.dir.path()), QStringList{"a.png"});
    }
};

QTEST_GUILESS_MAIN(TestFolderBatch)
#include "tst_folder_batch.moc"
