// kalevra-sms-gateway [PORT]: a stand-in SMS gateway on 127.0.0.1 for the
// sample school, whose SMS account points here. It answers the Mutlu Cell
// credit query with 1500 messages and takes every bulk send, printing each
// message it was given instead of sending it.

#include "sms/smsgateway.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

namespace {

// The body of a complete request, or null while it is still arriving.
QByteArray completeBody(const QByteArray& request, QByteArray* path) {
    // This waits for the blank line that ends the headers. The path is the request line's second
    // word, and Content-Length is found case-insensitively, with its value starting after the
    // 15-character name. The body is returned only once that many bytes are there, and with no
    // such header the length stays 0.
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    const QList<QByteArray> head = request.left(end).split('\n');
    *path = head.value(0).split(' ').value(1);
    qsizetype length = 0;
    for (const QByteArray& line : head)
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    const QByteArray body = request.mid(end + 4);
    return body.size() >= length ? body.left(length) : QByteArray();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Without an argument it listens on 8025.
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUInt()) : 8025;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        QTextStream(stderr) << "127.0.0.1:" << port << " dinlenemiyor: " << server.errorString() << '\n';
        return 1;
    }
    out << "Örnek SMS sunucusu 127.0.0.1:" << port << " adresinde; mesajlar gönderilmez, burada yazılır.\n";
    out.flush();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &out] {
            // A request may arrive in pieces, so its bytes pile up in the socket's "request"
            // property and the whole is parsed again on each readyRead.
            QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            QByteArray path;
            const QByteArray body = completeBody(request, &path);
            // The handler waits until a request line is parsed and any declared body has fully
            // arrived.
            if (path.isEmpty() || (body.isEmpty() && request.contains("Content-Length")))
                return;
            // Any path other than the bulk send gets this credit reply.
            QByteArray reply = "$1500";
            // The body is converted with FromLatin5. The lazy pattern with
            // DotMatchesEverythingOption matches each message separately even across lines, and
            // each one is printed as its numbers, then its text.
            if (path.startsWith("/smsgw-ws/sndblkex")) {
                const QString xml = FromLatin5(body);
                static const QRegularExpression message(
                    QStringLiteral("<metin><!\\[CDATA\\[(.*?)\\]\\]></metin><nums>(.*?)</nums>"),
                    QRegularExpression::DotMatchesEverythingOption);
                int count = 0;
                for (auto it = message.globalMatch(xml); it.hasNext(); ++count) {
                    const QRegularExpressionMatch m = it.next();
                    out << m.captured(2) << ": " << m.captured(1) << '\n';
                }
                out << count << " mesaj alındı.\n";
                out.flush();
                reply = "$" + QByteArray::number(count) + "#1.0";
            }
            // After the reply the connection is closed, and the socket deletes itself through its
            // disconnected connection.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                          QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
            socket->disconnectFromHost();
        });
    });
    return app.exec();
}
