/*
 * Runs HTTP/1.1 requests over a raw QTcpSocket or QSslSocket, one connection for each request.
 * begin is queued from the constructor; it connects and arms the timers. onConnected sends the
 * head and body, with Connection: close. onReadyRead feeds m_buffer into readHead, then into
 * readBody, which handles fixed-length, chunked and until-close bodies. deliver counts bytes and
 * routes each piece to the stream signal, the sink or m_body. Every outcome ends in complete() or
 * fail(). Both call end(), which clears m_socket. Because signal handlers may abort the request,
 * the code checks m_socket after each emit. HttpClient keeps the shared headers and limits, and
 * creates each request.
 */
#include "platform/net/httpclient.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <cerrno>

namespace net {

namespace {

// The factor is shared by every request in the process.
double& scale() {
    static double value = 1.0;
    return value;
}

// A positive bound never scales to 0, which would mean no bound. With factor 0.001, 50 ms becomes
// 1 ms, not 0.
int scaled(int msecs) { return msecs <= 0 ? 0 : qMax(1, int(msecs * scale())); }

const QString NoAnswerText = QStringLiteral("Sunucudan tam bir yanıt alınamadı.");

} // namespace

QString NotWebAddressError(const QUrl& url) {
    return QStringLiteral("Yalnız http ve https adresleri indirilir: %1").arg(url.toString());
}

// A factor of zero or below resets to 1.
void SetDeadlineScale(double factor) { scale() = factor > 0 ? factor : 1.0; }

int ScaledDeadline(int msecs) { return scaled(msecs); }

HttpRequest::HttpRequest(const Outgoing& outgoing, const Limits& limits, QObject* parent)
    : QObject(parent), m_outgoing(outgoing), m_limits(limits) {
    // The request is Busy from construction, so abort() before begin() cancels it and begin() then
    // returns at once.
    m_result.state = RequestState::Busy;
    m_total.setSingleShot(true);
    m_idle.setSingleShot(true);
    m_connect.setSingleShot(true);
    connect(&m_connect, &QTimer::timeout, this,
            [this] { fail(Failure::NotReached, QStringLiteral("Sunucuya süresi içinde bağlanılamadı.")); });
    connect(&m_total, &QTimer::timeout, this,
            [this] { fail(Failure::NoAnswer, QStringLiteral("Sunucu yanıtı süresi içinde tamamlanmadı.")); });
    connect(&m_idle, &QTimer::timeout, this,
            [this] { fail(Failure::NoAnswer, QStringLiteral("Sunucudan süresi içinde yanıt gelmedi.")); });
    // Started from the event loop, so that every outcome, a refusal too,
    // comes after the caller has connected to finished().
    QTimer::singleShot(0, this, &HttpRequest::begin);
}

HttpRequest::~HttpRequest() { abort(); }

void HttpRequest::setSink(QIODevice* sink) { m_sink = sink; }

void HttpRequest::setStreaming(bool streaming) { m_streaming = streaming; }

bool HttpRequest::isRunning() const { return m_result.state == RequestState::Busy; }

void HttpRequest::abort() {
    const bool running = isRunning();
    end();
    if (running) {
        m_result.state = RequestState::Canceled;
        m_result.failure = Failure::Other;
        m_result.error = QStringLiteral("İstek durduruldu.");
    }
}

void HttpRequest::end() {
    m_total.stop();
    m_idle.stop();
    m_connect.stop();
    // The pointer is cleared before the socket is aborted. Handlers reached from abort() then see
    // m_socket null and stop.
    if (QTcpSocket* socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void HttpRequest::begin() {
    if (!isRunning())
        return;
    const QUrl& url = m_outgoing.url;
    if (!IsWebAddress(url)) {
        fail(Failure::NotReached, NotWebAddressError(url));
        return;
    }
    // The scheme is compared without regard to case, matching IsWebAddress.
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (secure && !QSslSocket::supportsSsl()) {
        fail(Failure::NotReached, QStringLiteral("Bu bilgisayarda https kullanılamıyor."));
        return;
    }
    QTcpSocket* socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &HttpRequest::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &HttpRequest::onDisconnected);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpRequest::onError);
    // Sending also counts as activity. The timer restarts only while it is running, so an idle
    // bound of 0 stays off.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_idle.isActive())
            m_idle.start();
    });
    if (const int total = scaled(m_limits.totalMs))
        m_total.start(total);
    if (const int idle = scaled(m_limits.idleMs))
        m_idle.start(idle);
    // Over https the connect timer stops only on encrypted, so the handshake falls under the
    // connect bound too.
    if (const int reach = scaled(m_limits.connectMs))
        m_connect.start(reach);
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto* ssl = static_cast<QSslSocket*>(socket);
        connect(ssl, &QSslSocket::encrypted, this, &HttpRequest::onConnected);
        ssl->connectToHostEncrypted(url.host(), port);
    } else {
        connect(socket, &QTcpSocket::connected, this, &HttpRequest::onConnected);
        socket->connectToHost(url.host(), port);
    }
}

void HttpRequest::onConnected() {
    if (!m_socket)
        return;
    m_connected = true;
    m_connect.stop();
    if (m_idle.isActive())
        m_idle.start();
    const QUrl& url = m_outgoing.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    // A URL without a path requests the root.
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // The Host header names the port only when the URL gives one explicitly.
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    QByteArray head = m_outgoing.method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& header : m_outgoing.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (m_outgoing.method == "POST")
        head += "Content-Length: " + QByteArray::number(m_outgoing.body.size()) + "\r\n";
    // The server closes the connection after the reply, which lets a body without a length end at
    // disconnect.
    head += "Connection: close\r\n\r\n";
    m_socket->write(head + m_outgoing.body);
}

void HttpRequest::onReadyRead() {
    if (!m_socket)
        return;
    if (m_idle.isActive())
        m_idle.start();
    m_buffer += m_socket->readAll();
    if (!m_headDone && !readHead())
        return;
    if (m_headDone && readBody())
        complete();
}

bool HttpRequest::readHead() {
    // The head ends at the first blank line. Without one, more than 64 KiB of buffered bytes fails
    // the request.
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > 64 * 1024)
            fail(Failure::NoAnswer, NoAnswerText);
        return false;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);
    // A status line such as "HTTP/1.1 200 OK" splits into version, code and text. trimmed() drops
    // the \r left by splitting on \n.
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    bool numeric = false;
    m_result.status = status.value(1).toInt(&numeric);
    if (!status.value(0).startsWith("HTTP/") || !numeric) {
        m_result.status = 0;
        fail(Failure::NoAnswer, NoAnswerText);
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            m_length = value.toLongLong();
        else if (name == "transfer-encoding")
            m_chunked = value.toLower().contains("chunked");
        else if (name == "content-type")
            m_result.contentType = value;
    }
    // Chunked encoding overrides any Content-Length.
    if (m_chunked)
        m_length = -1;
    m_headDone = true;
    // An announced length above maxBytes fails before any body byte is taken.
    if (m_limits.maxBytes > 0 && m_length > m_limits.maxBytes) {
        fail(Failure::TooLarge, QStringLiteral("Sunucu yanıtı çok büyük."));
        return false;
    }
    emit progress(0, m_length);
    // A progress handler may have aborted the request, so headReceived and the return value depend
    // on m_socket.
    if (m_socket)
        emit headReceived();
    return m_socket != nullptr;
}

bool HttpRequest::readBody() {
    if (!m_chunked) {
        QByteArray data = m_buffer;
        m_buffer.clear();
        // Bytes past the announced length are dropped. With length 100, 90 received and 20
        // buffered, only 10 are delivered.
        if (m_length >= 0 && m_received + data.size() > m_length)
            data.truncate(m_length - m_received);
        if (!data.isEmpty() && !deliver(data))
            return false;
        // A body without a length is never complete here. Only onDisconnected ends it.
        return m_length >= 0 && m_received == m_length;
    }
    for (;;) {
        if (m_chunkLeft < 0) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // The chunk size is hex before any ';' extension. For example, "1a;x" gives 26.
            const qint64 size = m_buffer.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
            m_buffer.remove(0, lineEnd + 2);
            if (!ok || size < 0) {
                fail(Failure::NoAnswer, NoAnswerText);
                return false;
            }
            if (size == 0)
                return true; // trailers, if any, are not read
            m_chunkLeft = size;
        }
        if (m_buffer.isEmpty())
            return false;
        const qint64 take = qMin<qint64>(m_chunkLeft, m_buffer.size());
        if (take > 0) {
            if (!deliver(m_buffer.left(take)))
                return false;
            m_buffer.remove(0, take);
            m_chunkLeft -= take;
        }
        if (m_chunkLeft > 0)
            return false;
        if (m_buffer.size() < 2)
            return false; // the line end after the chunk is still to come
        // Drops the line end after the chunk, so a size line is due next.
        m_buffer.remove(0, 2);
        m_chunkLeft = -1;
    }
}

bool HttpRequest::deliver(const QByteArray& data) {
    m_received += data.size();
    // Checked on the running total, which also bounds chunked and unlengthed bodies.
    if (m_limits.maxBytes > 0 && m_received > m_limits.maxBytes) {
        fail(Failure::TooLarge, QStringLiteral("Sunucu yanıtı çok büyük."));
        return false;
    }
    // Streaming wins over a sink. Without either, the body is kept in m_body for the result.
    if (m_streaming) {
        emit bodyReceived(data);
    } else if (m_sink) {
        // errno is cleared so that ENOSPC after a short write can be told from other errors.
        errno = 0;
        if (m_sink->write(data) != data.size()) {
            // The system's own words for a full disk are English and vague.
            fail(Failure::Other,
                 errno == ENOSPC ? DiskFullText : QStringLiteral("Dosya yazılamadı: %1").arg(m_sink->errorString()));
            return false;
        }
    } else {
        m_body += data;
    }
    emit progress(m_received, m_length);
    // False when a handler of bodyReceived or progress aborted the request.
    return m_socket != nullptr;
}

void HttpRequest::onDisconnected() {
    if (!m_socket)
        return;
    // Bytes that arrived together with the close are parsed before the ending is judged.
    m_buffer += m_socket->readAll();
    if (!m_headDone && !readHead()) {
        if (m_socket)
            fail(Failure::NoAnswer, NoAnswerText);
        return;
    }
    if (!m_socket)
        return;
    const bool whole = readBody();
    if (!m_socket)
        return;
    // A non-chunked body with no length ends with the connection, so the close completes it.
    if (whole || (!m_chunked && m_length < 0)) {
        complete();
        return;
    }
    fail(Failure::NoAnswer, m_length >= 0
                                ? QStringLiteral("%1 bayt beklenirken %2 bayt alındı.").arg(m_length).arg(m_received)
                                : NoAnswerText);
}

void HttpRequest::onError(QAbstractSocket::SocketError error) {
    // Other socket errors map to NoAnswer once connected, and to NotReached before.
    if (!m_socket || error == QAbstractSocket::RemoteHostClosedError)
        return; // onDisconnected tells how much had come
    const QString text = m_socket->errorString();
    m_result.certificate = error == QAbstractSocket::SslHandshakeFailedError;
    fail(m_connected ? Failure::NoAnswer : Failure::NotReached, text);
}

void HttpRequest::complete() {
    end();
    // A reply outside 2xx counts as a failure, but its body is kept for the caller.
    if (m_result.status < 200 || m_result.status > 299) {
        m_result.state = RequestState::Canceled;
        m_result.failure = Failure::HttpStatus;
        m_result.error = QStringLiteral("Sunucu yanıtı: HTTP %1").arg(m_result.status);
        m_result.body = m_body;
    } else {
        m_result.state = RequestState::Finished;
        m_result.failure = Failure::None;
        m_result.body = m_body;
    }
    m_body.clear();
    emit finished();
}

void HttpRequest::fail(Failure failure, const QString& error) {
    // Once not Busy, later timeouts and errors are ignored, so finished() is emitted at most once.
    if (!isRunning())
        return;
    end();
    m_result.state = RequestState::Canceled;
    m_result.failure = failure;
    m_result.error = error;
    m_result.body.clear();
    m_body.clear();
    emit finished();
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

void HttpClient::setLimits(const Limits& limits) { m_limits = limits; }

Limits HttpClient::limits() const { return m_limits; }

void HttpClient::setHeader(const QByteArray& name, const QByteArray& value) {
    // Names match without regard to case. A new value replaces the old one rather than adding a
    // second header.
    m_headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        m_headers.append({name, value});
}

void HttpClient::setUserAgent(const QByteArray& value) { setHeader("User-Agent", value); }

void HttpClient::setAccept(const QByteArray& value) { setHeader("Accept", value); }

HttpRequest* HttpClient::get(const QUrl& url, QObject* parent) {
    return new HttpRequest({"GET", url, m_headers, {}}, m_limits, parent);
}

HttpRequest* HttpClient::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType, QObject* parent) {
    auto headers = m_headers;
    // The request's content type replaces any Content-Type set on the client.
    headers.removeIf([](const auto& header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
    headers.append({"Content-Type", contentType});
    return new HttpRequest({"POST", url, headers, body}, m_limits, parent);
}

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A URL with no host fails, whatever its scheme.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace net
