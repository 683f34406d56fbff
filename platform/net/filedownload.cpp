/*
 * Downloads one URL into a QSaveFile through an HttpRequest that writes the body straight into it.
 * The request's finished signal leads to onFinished, which either commits the file under its path
 * or discards it. start and abort both bump m_run. A failure that start or onProgress report
 * through the event loop is therefore dropped if a newer run or an abort has come in between.
 * onProgress checks free disk space once per run, at the first progress that carries a known
 * total.
 */
#include "platform/net/filedownload.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimer>

#include <cerrno>

namespace net {

FileDownload::FileDownload(HttpClient* client, QObject* parent) : QObject(parent), m_client(client) {}

// Ending an active download here deletes the request and discards the partly written file.
FileDownload::~FileDownload() { abort(); }

void FileDownload::reportFailureLater() {
    // Reported from the event loop, like every other outcome, unless the
    // download is abandoned or started anew first.
    QTimer::singleShot(0, this, [this, run = m_run] {
        // An older run's report arrives after abort or a new start, and is dropped.
        if (run != m_run)
            return;
        m_state = RequestState::Failed;
        emit finished();
    });
}

void FileDownload::abort() {
    // Counted before anything else, so a queued failure report of this run is ignored.
    ++m_run;
    // Deleting the request aborts it, so it never emits finished.
    m_request.reset();
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    // Only a running download becomes Canceled. A finished or failed state is kept.
    if (m_state == RequestState::Busy)
        m_state = RequestState::Canceled;
}

void FileDownload::start(const QUrl& url, const QString& path) {
    abort();
    m_path = path;
    m_error.clear();
    m_contentType.clear();
    m_state = RequestState::Busy;
    const QString folder = QFileInfo(path).absolutePath();
    m_file = std::make_unique<QSaveFile>(path);
    // The error text tells a folder that could not be made apart from a file that could not be
    // opened.
    if (!QDir().mkpath(folder) || !m_file->open(QIODevice::WriteOnly)) {
        m_error =
            QDir().exists(folder)
                ? QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(QDir::toNativeSeparators(path), m_file->errorString())
                : QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder));
        m_file.reset();
        // Reported later, so the caller can connect to finished() after start() returns.
        reportFailureLater();
        return;
    }
    m_request.reset(m_client->get(url));
    m_request->setSink(m_file.get());
    connect(m_request.get(), &HttpRequest::progress, this, &FileDownload::onProgress);
    connect(m_request.get(), &HttpRequest::finished, this, &FileDownload::onFinished);
    // Reset for the new run, before control returns to the event loop and any progress arrives.
    m_roomChecked = false;
}

void FileDownload::onProgress(qint64 received, qint64 total) {
    // An unknown length comes as -1, so the check waits until a positive total is known.
    if (!m_roomChecked && total > 0) {
        m_roomChecked = true;
        // A file announced larger than the room left is not fetched at all.
        const QStorageInfo disk(QFileInfo(m_path).absolutePath());
        // Compares the bytes still to come with the free space. For example, 500 MB announced, 0
        // received, and 300 MB free fails at once.
        if (disk.isValid() && disk.bytesAvailable() >= 0 && total - received > disk.bytesAvailable()) {
            // Inside the request's own signal: it goes later.
            m_request->abort();
            // The request is the sender of the signal being handled, so it is deleted later rather
            // than now.
            m_request.release()->deleteLater();
            m_file->cancelWriting();
            m_file.reset();
            m_error = DiskFullText;
            reportFailureLater();
            return;
        }
    }
    emit progress(received, total);
}

void FileDownload::onFinished() {
    const HttpResult result = m_request->result();
    // Deleted later for the same reason: this runs inside the request's finished().
    m_request.release()->deleteLater();
    m_contentType = result.contentType;
    if (!result.ok()) {
        m_file->cancelWriting();
        m_file.reset();
        // Failure::Other from the request is a sink write failure, which becomes Failed. Transfer
        // failures keep the request's Canceled state.
        m_state = result.failure == Failure::Other ? RequestState::Failed : result.state;
        m_error = result.error;
    } else if (errno = 0; !m_file->commit()) {
        m_state = RequestState::Failed;
        m_error = errno == ENOSPC ? DiskFullText
                                  : QStringLiteral("Dosya yazılamadı: %1 (%2)")
                                        .arg(QDir::toNativeSeparators(m_path), m_file->errorString());
        m_file.reset();
    } else {
        m_file.reset();
        m_state = RequestState::Finished;
    }
    emit finished();
}

RequestState FileDownload::state() const { return m_state; }

QString FileDownload::error() const { return m_error; }

QString FileDownload::path() const { return m_path; }

QByteArray FileDownload::contentType() const { return m_contentType; }

} // namespace net
