#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// A small HTTP server on 127.0.0.1 for the tests, standing in for the maker's
// server and the SMS gateways. It records every request and answers each
// path with its reply (any other path with `any`), which may misbehave the
// ways real servers and school networks do: answer late, trickle, stall,
// reset the connection, cut the body short, send a huge body or garbage.
// Every timer and socket ends with the server.
class FakeHttpServer : public QObject {
public:
    enum class Mode {
        Normal,  // the whole reply at once (after delayMs)
        Stall,   // read the request, never answer
        Trickle, // the head at once, then one body byte every delayMs
        Reset,   // drop the connection without a word
        Cut,     // announce more than is sent, then close
        Raw,     // send body as it is, no HTTP head, then close
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain";
        Mode mode = Mode::Normal;
        int delayMs = 0;
        qint64 hugeBytes = 0;       // a body of this many 'x' in place of body
        bool announceLength = true; // false: no Content-Length, the end of the connection ends the body
    };
    struct Request {
        QByteArray method;
        QByteArray path;                      // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray contentType() const { return headers.value("content-type"); }
    };

    Reply any{404, "not found"};

    FakeHttpServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    // "127.0.0.1:<port>"
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString& path) const { return QStringLiteral("http://") + host() + path; }

    void serve(const QByteArray& path, const Reply& reply) { m_replies[path] = reply; }
    void serve(const QByteArray& path, const QByteArray& body, int status = 200) { serve(path, Reply{status, body}); }
    void serveCut(const QByteArray& path, const QByteArray& body) {
        Reply r{200, body};
        r.mode = Mode::Cut;
        serve(path, r);
    }
    void serveStall(const QByteArray& path) {
        Reply r;
        r.mode = Mode::Stall;
        serve(path, r);
    }

    const QList<Request>& requests() const { return m_requests; }
    QList<QByteArray> paths() const {
        QList<QByteArray> result;
        for (const Request& request : m_requests)
            result << request.path;
        return result;
    }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        m_requests << request;
        const Reply reply = m_replies.value(request.path, any);
        if (reply.mode == Mode::Normal && reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, [this, socket, reply] { answer(socket, reply); });
        else
            answer(socket, reply);
    }

    void answer(QTcpSocket* socket, const Reply& reply) {
        const QByteArray body = reply.hugeBytes > 0 ? QByteArray(reply.hugeBytes, 'x') : reply.body;
        switch (reply.mode) {
        case Mode::Stall:
            return;
        case Mode::Reset:
            socket->abort();
            return;
        case Mode::Raw:
            socket->write(body);
            socket->disconnectFromHost();
            return;
        default:
            break;
        }
        const qint64 announced = reply.mode == Mode::Cut ? body.size() * 2 + 100 : body.size();
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType + "\r\n";
        if (reply.announceLength)
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (reply.mode == Mode::Trickle) {
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(qMax(1, reply.delayMs));
            return;
        }
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};
