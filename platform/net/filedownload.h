#pragma once

#include "platform/net/httpclient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QSaveFile;

namespace net {

// One file fetched with an HttpClient into a local path, asynchronously:
// start() returns at once and finished() is emitted when it ends. The body
// goes to disk as it arrives, under a temporary name beside the path, and
// takes the path's name only when the whole body has arrived, so a failed
// or cut download leaves an existing file as it was. Missing folders of the
// path are made. A full disk, or a file announced larger than the room left
// on it, fails with DiskFullText. Deleting the download ends it.
class FileDownload : public QObject {
    Q_OBJECT

public:
    explicit FileDownload(HttpClient* client, QObject* parent = nullptr);
    ~FileDownload() override;

    // A download still running is abandoned first.
    void start(const QUrl& url, const QString& path);
    void abort();

    RequestState state() const;
    // Why the download did not finish; empty when it did.
    QString error() const;
    QString path() const;
    // The Content-Type the server gave the file.
    QByteArray contentType() const;

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void onProgress(qint64 received, qint64 total);
    void reportFailureLater();
    void onFinished();

    HttpClient* m_client;
    std::unique_ptr<HttpRequest> m_request;
    std::unique_ptr<QSaveFile> m_file;
    QString m_path;
    QString m_error;
    QByteArray m_contentType;
    RequestState m_state = RequestState::None;
    bool m_roomChecked = false;
    quint64 m_run = 0; // counts starts and aborts: a late report of an older run is dropped
};

} // namespace net
