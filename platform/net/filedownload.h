#pragma once

#include "platform/net/httpclient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace net {

// One file fetched with an HttpClient into a local path, asynchronously: the
// caller polls state() or waits for finished(). The file is written only
// when the whole body has arrived, and then in one step (written beside it
// under a temporary name and renamed over it), so a failed or cut download
// leaves an existing file as it was. Missing folders of the path are made.
class FileDownload : public QObject {
    Q_OBJECT

public:
    explicit FileDownload(HttpClient* client, QObject* parent = nullptr);
    ~FileDownload() override;

    // Starts the download and returns at once; state() is Busy until it ends.
    // A download still running is abandoned first.
    void start(const QUrl& url, const QString& path);

    RequestState state() const;
    // Why the download did not finish; empty when it did.
    QString error() const;
    QString path() const;

signals:
    void finished();

private:
    void onFinished();

    HttpClient* m_client;
    QPointer<QNetworkReply> m_reply;
    QString m_path;
    QString m_error;
    RequestState m_state = RequestState::None;
};

// Writes data to path in one step (see FileDownload), making missing
// folders. Returns an empty text, or why it could not be written.
QString WriteFileAtomically(const QString& path, const QByteArray& data);

} // namespace net
