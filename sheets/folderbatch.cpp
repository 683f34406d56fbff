#include "sheets/folderbatch.h"

#include "platform/capture/reading_thread.h"
#include "platform/capture/sheet_file.h"
#include "sheets/keptsheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <mutex>

// One file being read on a worker thread. The worker appends pages and the
// window thread takes them, under the mutex; the worker waits while the
// pages it drew ahead are not stored yet, so memory stays bounded however
// many pages a file has.
struct FolderBatch::Job {
    QString path;
    int firstPage = 0;

    std::mutex mutex;
    std::condition_variable taken;
    std::deque<Page> pages;
    bool opened = false;
    bool finished = false;
    bool cancelled = false;
    capture::SheetFile::Opened openResult = capture::SheetFile::Opened::Yes;
    QString openError;
    int pageCount = 0;
};

// What a reading thread knows of its batch, which may be gone before the
// thread has drawn and read the page it is on.
struct FolderBatch::Link {
    std::mutex mutex;
    FolderBatch* batch = nullptr;

    void wake() {
        const std::lock_guard lock(mutex);
        if (batch)
            batch->schedulePump();
    }
};

namespace {

// The program's reading threads, shared by its batches. A page still being
// read when its batch goes is finished here, unwaited; the pool itself goes
// with the application, which waits for the last page.
QThreadPool& readingPool() {
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

} // namespace

FolderBatch::FolderBatch(FolderSource* folder, ReaderMaker makeReader, Store store, QObject* parent)
    : QObject(parent), m_folder(folder), m_makeReader(std::move(makeReader)), m_store(std::move(store)),
      m_pool(readingPool()), m_link(std::make_shared<Link>()) {
    m_link->batch = this;
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    m_idle.setInterval(IdleLookMilliseconds);
    connect(&m_idle, &QTimer::timeout, this, &FolderBatch::schedulePump);
}

FolderBatch::~FolderBatch() {
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->batch = nullptr;
    }
    stop();
}

void FolderBatch::setThreads(int threads) { m_pool.setMaxThreadCount(std::max(1, threads)); }

int FolderBatch::threads() const { return m_pool.maxThreadCount(); }

bool FolderBatch::isRunning() const { return m_running; }

int FolderBatch::filesDone() const { return m_filesDone; }

int FolderBatch::sheetsDone() const { return m_sheetsDone; }

double FolderBatch::sheetsPerMinute() const {
    if (m_sheetsDone < 2 || m_lastSettled <= 0)
        return 0;
    return m_sheetsDone * 60000.0 / double(m_lastSettled);
}

QImage FolderBatch::lastPicture() const { return m_lastPicture; }

void FolderBatch::resetCounts() {
    m_filesDone = 0;
    m_sheetsDone = 0;
    m_lastSettled = 0;
    m_clock.invalidate();
}

void FolderBatch::start() {
    if (m_running)
        return;
    m_running = true;
    m_idle.start();
    pump();
}

void FolderBatch::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_idle.stop();
    for (const std::shared_ptr<Job>& job : m_jobs) {
        {
            const std::lock_guard lock(job->mutex);
            job->cancelled = true;
        }
        job->taken.notify_all();
        m_folder->giveBack(job->path);
    }
    m_jobs.clear();
}

void FolderBatch::schedulePump() {
    if (!m_pumpAsked.exchange(true))
        QMetaObject::invokeMethod(this, &FolderBatch::pumpAsked, Qt::QueuedConnection);
}

void FolderBatch::pumpAsked() {
    m_pumpAsked = false;
    pump();
}

void FolderBatch::pump() {
    m_pumpAsked = false;
    // A message box opened while a sheet is stored runs events of its own:
    // the next sheet waits for it.
    if (!m_running || m_storing)
        return;
    takeFiles();
    // Files that gave no page are settled at once; a stored page lets the
    // window's events run before the next.
    while (m_running && !m_jobs.empty()) {
        const std::shared_ptr<Job> job = m_jobs.front();
        bool pageWaiting = false;
        {
            const std::lock_guard lock(job->mutex);
            pageWaiting = !job->pages.empty();
        }
        if (!settleNext())
            return;
        if (pageWaiting) {
            schedulePump();
            return;
        }
    }
}

void FolderBatch::takeFiles() {
    // One file more than threads, so a thread finds the next file taken.
    while (m_running && int(m_jobs.size()) <= m_pool.maxThreadCount()) {
        const FolderSource::Taking taking = m_folder->takeFile();
        if (taking.path.isEmpty())
            return;
        if (!m_clock.isValid())
            m_clock.start();
        auto job = std::make_shared<Job>();
        job->path = taking.path;
        job->firstPage = taking.firstPage;
        m_jobs.push_back(job);
        m_pool.start([job, reader = m_makeReader(), link = m_link] { readFile(job, reader, link); });
    }
}

bool FolderBatch::settleNext() {
    const std::shared_ptr<Job> job = m_jobs.front();
    std::unique_lock lock(job->mutex);
    if (!job->opened)
        return false;
    if (job->openResult != capture::SheetFile::Opened::Yes) {
        const capture::SheetFile::Opened result = job->openResult;
        const QString reason = job->openError;
        lock.unlock();
        m_jobs.pop_front();
        ++m_filesDone;
        if (!m_folder->settleUnopened(job->path, result, reason))
            stop();
        emit progressed();
        return true;
    }
    if (job->pages.empty()) {
        if (!job->finished)
            return false;
        lock.unlock();
        m_jobs.pop_front();
        // Pages gone since a stopped reading: the file is read again whole.
        m_folder->readAgainWhole(job->path);
        return true;
    }
    Page page = std::move(job->pages.front());
    job->pages.pop_front();
    lock.unlock();
    job->taken.notify_all();

    QString reason = page.reason;
    FolderSource::Outcome outcome = FolderSource::Outcome::NotRead;
    if (!page.picture.isNull()) {
        m_storing = true;
        outcome = m_store(page, &reason);
        m_storing = false;
        m_lastPicture = page.picture;
    }
    // Settled even when the store stopped the batch: the sheet stored is
    // not read again, and a sheet kept is read first next time.
    if (outcome != FolderSource::Outcome::Kept)
        ++m_sheetsDone;
    if (page.index + 1 >= page.pages && outcome != FolderSource::Outcome::Kept)
        ++m_filesDone;
    m_lastSettled = m_clock.isValid() ? m_clock.elapsed() : 0;
    const bool folderWell = m_folder->settlePage(page.path, page.pages, page.index, outcome, reason);
    if (!m_jobs.empty() && m_jobs.front() == job && page.index + 1 >= page.pages)
        m_jobs.pop_front();
    if (!folderWell || outcome == FolderSource::Outcome::Kept)
        stop();
    emit progressed();
    return true;
}

void FolderBatch::readFile(const std::shared_ptr<Job>& job, Reader reader, const std::shared_ptr<Link>& link) {
    capture::runBelowWindowThread();
    capture::SheetFile file;
    const capture::SheetFile::Opened opened = file.open(job->path);
    {
        const std::lock_guard lock(job->mutex);
        job->opened = true;
        job->openResult = opened;
        job->openError = file.openError();
        job->pageCount = file.pageCount();
        job->finished = opened != capture::SheetFile::Opened::Yes || job->firstPage >= job->pageCount;
    }
    link->wake();
    if (opened != capture::SheetFile::Opened::Yes)
        return;
    for (int index = job->firstPage; index < file.pageCount(); ++index) {
        {
            std::unique_lock lock(job->mutex);
            job->taken.wait(lock, [&] { return job->cancelled || int(job->pages.size()) < PagesAhead; });
            if (job->cancelled)
                return;
        }
        Page page;
        page.path = job->path;
        page.index = index;
        page.pages = file.pageCount();
        page.picture = file.page(index, &page.reason);
        if (!page.picture.isNull()) {
            try {
                page.read = reader(page.picture);
                if (page.read.accepted() && page.read.head.refusal.isEmpty())
                    page.keptPicture = keptsheet::encodedPicture(page.read.head.readCopy);
            } catch (const std::exception& error) {
                page.error = QString::fromLocal8Bit(error.what());
            } catch (...) {
                page.error = QStringLiteral("Okuma sırasında beklenmeyen bir hata oluştu. Tarama durduruldu.");
            }
        }
        {
            const std::lock_guard lock(job->mutex);
            job->pages.push_back(std::move(page));
            job->finished = index + 1 >= file.pageCount();
        }
        link->wake();
    }
}
