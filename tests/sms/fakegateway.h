/*
 * Listens on a loopback port picked by the system and answers HTTP requests in place of an SMS
 * gateway. The constructor connects each new socket to read. read gathers the socket's bytes in
 * buffers until the header and the Content-Length body are complete, then parses them into a
 * Request and appends it to requests. Unless silent is set, it writes status and reply and
 * disconnects. A test sets reply, status and silent before the call it checks and then inspects
 * requests.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP server on 127.0.0.1 that stands in for an SMS gateway: it
// records every request and answers each with the reply it was given.
class FakeGateway : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray contentType;
        QByteArray body;
    };

    QByteArray reply;
    int status = 200;
    bool silent = false; // accept and read, never answer
    QList<Request> requests;

    FakeGateway() {
        // No port is given, so the system picks a free one, and host reports it.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // Each socket deletes itself once the peer disconnects.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Host and port only, with no scheme.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server.serverPort()); }

private:
    // Runs on every readyRead and returns early until the whole request is in the buffer, so a
    // request split over several reads is recorded exactly once.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Header lines are split on LF, and the trimmed calls below remove each line's CR.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Request request;
        // The request line is method, target and version, separated by spaces.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
        }
        // The 4 skips the blank line. Example: a head ending at offset 100 with Content-Length 10
        // needs at least 114 buffered bytes.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffers.remove(socket);
        requests << request;
        if (silent)
            return;
        // The status line's reason phrase is always X. Content-Length matches the reply, and
        // Connection: close tells the client no more requests follow.
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers;
};
