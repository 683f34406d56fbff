#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QIODevice;
class QTcpSocket;

namespace net {

// Where a request stands. Canceled is any failure of the transfer itself
// (name resolution, connection, a deadline, an HTTP error status, a body cut
// short or too large); Failed is any other error, such as a received file
// that could not be written.
enum class RequestState { None, Busy, Finished, Failed, Canceled };

// Why a request did not finish, as far as the caller must tell the cases
// apart: a request that never reached the server certainly did nothing
// there; one that timed out or lost its connection may have been carried out.
enum class Failure { None, NotReached, NoAnswer, TooLarge, HttpStatus, Other };

struct HttpResult {
    RequestState state = RequestState::None;
    Failure failure = Failure::None;
    int status = 0;           // HTTP status code; 0 when no answer came
    QByteArray body;          // the received body; empty unless Finished or HttpStatus
    QString error;            // why the request did not finish; empty when it did
    bool certificate = false; // the server's certificate was not accepted
    QByteArray contentType;

    bool ok() const { return state == RequestState::Finished; }
};

// The bounds of one request; 0 means no bound.
struct Limits {
    int totalMs = 0;     // the whole request, from start to last byte
    int idleMs = 30000;  // time without a byte received
    qint64 maxBytes = 0; // size of the reply body
    int connectMs = 0;   // time to reach the server; 0 = only idleMs bounds it
};

// Every time bound of this layer is multiplied by factor (1 unless set), so
// that tests can shorten the program's real deadlines.
void SetDeadlineScale(double factor);
// A deadline of msecs as this layer runs it (0 stays 0), for a bound that
// spans several requests.
int ScaledDeadline(int msecs);

// Why a received file could not be written when its disk is full.
inline const QString DiskFullText = QStringLiteral("Diskte yer kalmadı.");

// One request under way, on a connection of its own. It never blocks:
// finished() is emitted once, when the reply has come, failed, or broken one
// of its limits. Deleting it (or abort()) ends the transfer without
// finished(). A request is sent once only: when the connection drops before
// the answer it is not sent again, since the server may already have
// carried it out (a bulk SMS spends credits). A redirect is not followed.
class HttpRequest : public QObject {
    Q_OBJECT

public:
    struct Outgoing {
        QByteArray method;
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    HttpRequest(const Outgoing& outgoing, const Limits& limits, QObject* parent = nullptr);
    ~HttpRequest() override;

    // The body is written to sink as it arrives instead of being kept; set
    // before control returns to the event loop.
    void setSink(QIODevice* sink);
    // The body is handed out by bodyReceived() as it arrives and kept
    // nowhere, for a reply without end (a camera's stream); set before
    // control returns to the event loop.
    void setStreaming(bool streaming);

    bool isRunning() const;
    // The outcome; valid once finished() has been emitted.
    const HttpResult& result() const { return m_result; }
    void abort();

signals:
    // Bytes of the body received so far and the announced length (-1 when
    // unknown).
    void progress(qint64 received, qint64 total);
    // The reply's status and content type are known (result()).
    void headReceived();
    // A piece of the body, when streaming.
    void bodyReceived(const QByteArray& data);
    void finished();

private:
    void begin();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    bool readHead();
    bool readBody();
    bool deliver(const QByteArray& data);
    void complete();
    void fail(Failure failure, const QString& error);
    void end();

    Outgoing m_outgoing;
    Limits m_limits;
    QPointer<QTcpSocket> m_socket;
    QTimer m_total;
    QTimer m_idle;
    QTimer m_connect;
    QIODevice* m_sink = nullptr;
    bool m_streaming = false;
    bool m_connected = false;
    bool m_headDone = false;
    bool m_chunked = false;
    qint64 m_chunkLeft = -1; // bytes left in the current chunk; -1 = a size line is next
    qint64 m_length = -1;    // announced body length; -1 = until the connection ends
    qint64 m_received = 0;
    QByteArray m_buffer;
    QByteArray m_body;
    HttpResult m_result;
};

// The fixed request headers and limits of a family of requests; it starts
// them and hands each back as an HttpRequest owned by the caller.
class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);

    void setLimits(const Limits& limits);
    Limits limits() const;

    // A header sent with every request; an empty value removes it.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setUserAgent(const QByteArray& value);
    void setAccept(const QByteArray& value);

    HttpRequest* get(const QUrl& url, QObject* parent = nullptr);
    HttpRequest* post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                      QObject* parent = nullptr);

private:
    QList<QPair<QByteArray, QByteArray>> m_headers;
    Limits m_limits;
};

// Whether the address is one this layer fetches: http or https only.
bool IsWebAddress(const QUrl& url);
// The refusal of any other address.
QString NotWebAddressError(const QUrl& url);

} // namespace net
