/*
 * Runs an HTTP server on the loopback address for tests. Each accepted socket is parented to the
 * server, and its readyRead goes to read. read gathers bytes per socket until the headers and the
 * Content-Length body are complete, records the request, then writes the reply configured for that
 * path and closes. Replies are set with serve, serveCut or serveStall, and paths with no reply get
 * 404.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 for the tests: answers each path with a
// fixed reply and records every request. A reply may be cut short (its
// announced length is larger than what is sent before the connection
// closes) or stall (nothing is ever answered).
class TestServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool cut = false;
        bool stall = false;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    TestServer() {
        // Without a port argument the system picks a free one, which host and url report.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Parenting ties each socket's lifetime to the server.
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    // "127.0.0.1:<port>"
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString& path) const { return QStringLiteral("http://") + host() + path; }

    void serve(const QByteArray& path, const QByteArray& body, int status = 200) {
        m_replies[path] = Reply{status, body, false, false};
    }
    void serveCut(const QByteArray& path, const QByteArray& body) { m_replies[path] = Reply{200, body, true, false}; }
    void serveStall(const QByteArray& path) { m_replies[path] = Reply{200, {}, false, true}; }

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
        // Until the blank line after the headers arrives, read returns and waits for more data.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        // Lines are split on LF alone, and trimming later removes the trailing CR.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Lines with no colon, or with nothing before it, are skipped.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // With no Content-Length header, toInt on an empty value gives 0, so no body is awaited.
        // For example, headerEnd 50 and length 10 need 64 bytes in the buffer.
        const int length = request.headers.value("content-length").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Removing the buffer lets a later request on the same socket start empty.
        m_buffers.remove(socket);
        m_requests << request;

        const Reply reply = m_replies.value(request.path, Reply{404, "not found", false, false});
        // A stalled request is still recorded, but it gets no answer, and the socket stays open.
        if (reply.stall)
            return;
        // A cut reply announces twice the body plus 100, for example 120 for 10 bytes, so the
        // announced length always exceeds what is sent.
        const QByteArray announced = QByteArray::number(reply.cut ? reply.body.size() * 2 + 100 : reply.body.size());
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                            " X\r\n"
                            "Content-Type: application/octet-stream\r\n"
                            "Content-Length: " +
                            announced +
                            "\r\n"
                            "Connection: close\r\n\r\n" +
                            reply.body;
        socket->write(answer);
        socket->flush();
        // The connection closes after the reply, as its Connection header says.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    // Holds partial request bytes per socket between readyRead signals.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};
