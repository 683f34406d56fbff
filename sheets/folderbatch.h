#pragma once

#include "platform/capture/folder_source.h"
#include "sheets/reader/sheetread.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// A reading folder read at the reader's speed. Files are taken ahead from
// the folder and drawn and read on other threads, as many at once as the
// batch has threads, each below the window thread's priority; what they
// gave comes back to the window thread one sheet at a time, in the order
// the files were taken, to be stored and settled there. The kept sheet's
// picture is encoded where it was read, so storing is all the window does.
// Between two sheets the window's own events run, so it repaints and
// answers its stop button at once; a stop lets the sheet being stored
// finish, waits for no thread and gives every file not yet settled back to
// the folder: what the threads still read is dropped unstored. A batch that
// goes (its window closed) waits for no thread either.
class FolderBatch : public QObject {
    Q_OBJECT

public:
    // Reads one page's picture; called on any thread.
    using Reader = std::function<reader::SheetRead(const QImage&)>;
    // One page of a file, as read.
    struct Page {
        QString path;
        int index = 0;
        int pages = 1;
        QImage picture; // null when the page could not be drawn
        QString reason; // why it could not be drawn
        reader::SheetRead read;
        // The sheet as it is kept beside its result (keptsheet's JPEG);
        // empty when the read is no sheet to keep.
        QByteArray keptPicture;
        QString error; // the reader failed on it
    };
    // Stores a page drawn and read, on the window thread: the outcome the
    // file is settled with and, for a sheet not read, why.
    using Store = std::function<FolderSource::Outcome(const Page& page, QString* reason)>;
    // Makes the reader for the next file taken, on the window thread, so
    // that it reads with the settings of the moment.
    using ReaderMaker = std::function<Reader()>;

    // Pages drawn ahead per file, waiting to be stored.
    static constexpr int PagesAhead = 1;
    // How often an idle batch looks for new files.
    static constexpr int IdleLookMilliseconds = 250;

    FolderBatch(FolderSource* folder, ReaderMaker makeReader, Store store, QObject* parent = nullptr);
    ~FolderBatch() override;

    // Threads that read at once; unless set, one fewer than the machine's
    // cores, the window keeping one for itself. The program's batches share
    // one pool of reading threads.
    void setThreads(int threads);
    int threads() const;

    // Starts, or goes on after a stop: the counts go on until reset.
    void start();
    void resetCounts();
    // Stops taking files: the sheet being stored finishes, the files taken
    // and not settled go back to the folder, a file settled part way to be
    // read on from its next page.
    void stop();
    bool isRunning() const;

    // Files settled since start, and the sheets (pages) among them stored
    // or set aside.
    int filesDone() const;
    int sheetsDone() const;
    // Sheets a minute from the first file taken to the last sheet settled;
    // 0 before two sheets.
    double sheetsPerMinute() const;
    // The picture of the last page stored.
    QImage lastPicture() const;

signals:
    // A page was settled.
    void progressed();

private:
    struct Job;
    struct Link;

    void pump();
    // Asks for one pump on the window thread, from any thread: asked again
    // before it ran, it still runs once, so the sheets waiting are stored
    // one an event-loop turn and never many in a row.
    void schedulePump();
    void pumpAsked();
    void takeFiles();
    // Settles the next page or file of the oldest job; false when it is
    // still being read.
    bool settleNext();
    static void readFile(const std::shared_ptr<Job>& job, Reader reader, const std::shared_ptr<Link>& link);

    FolderSource* m_folder;
    ReaderMaker m_makeReader;
    Store m_store;
    QThreadPool& m_pool;
    std::shared_ptr<Link> m_link;
    QTimer m_idle;
    std::deque<std::shared_ptr<Job>> m_jobs;
    std::atomic<bool> m_pumpAsked = false;
    bool m_running = false;
    bool m_storing = false;
    int m_filesDone = 0;
    int m_sheetsDone = 0;
    QElapsedTimer m_clock;
    qint64 m_lastSettled = 0;
    QImage m_lastPicture;
};
