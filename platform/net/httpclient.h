#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkReply;
class QNetworkRequest;

namespace net {

// Where a request stands. Canceled is any failure of the transfer itself
// (name resolution, connection, read time-out, an HTTP error status, a body
// cut short); Failed is any other error, such as a received file that could
// not be written.
enum class RequestState { None, Busy, Finished, Failed, Canceled };

struct HttpResult {
    RequestState state = RequestState::None;
    int status = 0;  // HTTP status code; 0 when no answer came
    QByteArray body; // the received body; empty unless Finished
    QString error;   // why the request did not finish; empty when it did

    bool ok() const { return state == RequestState::Finished; }
};

// An HTTP client with fixed request headers and a read time-out. get() and
// the posts block the caller: they run a local event loop, so timers and
// window messages go on while they wait. startGet() returns at once; see
// FileDownload for a download that lands in a file.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);

    // A request is abandoned when no data moves for msecs (0 = wait for ever).
    // 30 s unless set.
    void setReadTimeout(int msecs);
    int readTimeout() const;

    // A header sent with every request; an empty value removes it.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setUserAgent(const QByteArray& value);
    void setAccept(const QByteArray& value);

    HttpResult get(const QUrl& url);
    HttpResult post(const QUrl& url, const QByteArray& body, const QByteArray& contentType);
    // Form post: the lines joined as FormBody() does, sent as
    // application/x-www-form-urlencoded.
    HttpResult postForm(const QUrl& url, const QStringList& lines);

    // Starts a GET and returns its reply (owned by the caller); progress() is
    // emitted while it runs. ResultOf() reads it once it has finished.
    QNetworkReply* startGet(const QUrl& url);

signals:
    // Bytes received so far and the announced length (-1 when unknown).
    void progress(qint64 received, qint64 total);

private:
    QNetworkRequest request(const QUrl& url) const;
    QNetworkReply* watch(QNetworkReply* reply);
    HttpResult wait(QNetworkReply* reply);

    QNetworkAccessManager m_manager;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    int m_readTimeout = 30000;
};

// The lines of a form, each trimmed, joined with "&" and turned into ASCII
// (a character outside ASCII becomes "?"). The values are sent as they
// stand: a caller that needs them URL-encoded encodes them first.
QByteArray FormBody(const QStringList& lines);

// The outcome of a finished reply; a body shorter than its announced length
// counts as cut off.
HttpResult ResultOf(QNetworkReply* reply);

} // namespace net
