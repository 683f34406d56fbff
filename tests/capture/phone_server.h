#pragma once

// A phone's camera app as the tests need it, on 127.0.0.1: a stream of
// pictures at /video, one picture a request at /shot.jpg, and a web page
// at /. The stream follows a script of steps, one every intervalMs, the
// way phones on a school's network behave: pictures, a part that is no
// picture, a part over the limit, a stall, a reset.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class PhoneServer : public QObject {
public:
    enum class Step {
        Picture,    // the next of the pictures, with its length
        Unlengthed, // the next picture without a length: the boundary ends it
        Garbage,    // a part that is no picture
        Huge,       // a part that announces more than 20 MB
        HugeRaw,    // 21 MB without a length or a boundary
        Stall,      // nothing more, the connection kept open
        Reset,      // the connection dropped
    };

    QList<QByteArray> pictures; // taken in turn, the last one repeated
    QList<Step> script;         // the stream's steps; after the last, the last picture again and again
    int intervalMs = 40;
    QByteArray boundary = "kalevraboundary";

    PhoneServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    ~PhoneServer() override { m_server.close(); }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int requests() const { return m_requests; }
    // No more connections: a phone switched off.
    void close() {
        m_server.close();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
    }

private:
    void read(QTcpSocket* socket) {
        if (socket->property("answered").toBool())
            return;
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        ++m_requests;
        const QByteArray path = buffer.split(' ').value(1);
        if (path == "/video")
            stream(socket);
        else if (path == "/shot.jpg")
            reply(socket, "200 OK", "image/jpeg", pictures.value(std::min<int>(m_requests - 1, pictures.size() - 1)));
        else if (path == "/")
            reply(socket, "200 OK", "text/html", "<html><body>IP Webcam</body></html>");
        else
            reply(socket, "404 Not Found", "text/plain", "yok");
    }

    void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& type, const QByteArray& body) {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    void stream(QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=" + boundary +
                      "\r\nCache-Control: no-cache\r\n\r\n");
        auto* timer = new QTimer(socket);
        auto next = std::make_shared<int>(0);
        auto picture = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, next, picture] {
            const Step step = *next < script.size() ? script[*next] : Step::Picture;
            ++*next;
            const auto part = [&](const QByteArray& head, const QByteArray& body) {
                socket->write("--" + boundary + "\r\n" + head + "\r\n" + body + "\r\n");
            };
            switch (step) {
            case Step::Picture:
            case Step::Unlengthed: {
                const QByteArray bytes = pictures.value(std::min<int>(*picture, pictures.size() - 1));
                ++*picture;
                part(step == Step::Picture
                         ? "Content-Type: image/jpeg\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n"
                         : QByteArray("Content-Type: image/jpeg\r\n"),
                     bytes);
                break;
            }
            case Step::Garbage:
                part("Content-Type: image/jpeg\r\nContent-Length: 19\r\n", "bu bir resim degil!");
                break;
            case Step::Huge:
                part("Content-Type: image/jpeg\r\nContent-Length: 22000000\r\n", QByteArray(1000, 'x'));
                break;
            case Step::HugeRaw:
                socket->write("--" + boundary + "\r\nContent-Type: image/jpeg\r\n\r\n");
                for (int i = 0; i < 21; ++i)
                    socket->write(QByteArray(1024 * 1024, 'x'));
                break;
            case Step::Stall:
                timer->stop();
                break;
            case Step::Reset:
                timer->stop();
                socket->abort();
                break;
            }
        });
        timer->start(intervalMs);
    }

    QTcpServer m_server;
    int m_requests = 0;
};
