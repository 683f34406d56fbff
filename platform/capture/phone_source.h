#pragma once

#include "platform/capture/mjpeg_parts.h"
#include "platform/capture/video_source.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace net {
class HttpRequest;
}

// A phone as the camera, through a camera app that shows its picture on the
// school's network: a stream of pictures ("multipart/x-mixed-replace", as
// at http://PHONE:8080/video or http://PHONE:4747/video), or one picture
// fetched again and again when the address ends in ".jpg"
// (http://PHONE:8080/shot.jpg). It is read with the program's own HTTP
// layer: nothing waits for the phone, a picture may not pass 20 MB, and
// both the connection and a stall in the middle have deadlines.
//
// A picture is decoded only when it is asked for, the newest one. A
// connection that is lost stops the source with the reason; run() connects
// again.
class PhoneSource : public VideoSource {
    Q_OBJECT

public:
    static QString inputName();
    // The address offered when none was given before.
    static QString exampleAddress();
    static constexpr int ConnectMilliseconds = 5000;
    static constexpr int StallMilliseconds = 5000;
    // Pause between two pictures of a single-picture address.
    static constexpr int PollMilliseconds = 100;

    // Why a text cannot be the phone's address; empty when it can.
    static QString refusalOf(const QString& address);

    explicit PhoneSource(QObject* parent = nullptr);
    ~PhoneSource() override;

    void setAddress(const QString& address);
    QString address() const;
    // Whether the address gives one picture a request.
    bool isPolling() const;
    // Pictures received whole since the last run().
    int picturesReceived() const { return m_received; }

    QStringList videoInputs() override;
    bool connectInput() override;
    void disconnectInput() override;
    bool isConnected() const override;
    bool run() override;
    bool isRunning() const override;
    QImage newestFrame() override;
    QImage previewFrame() const override;
    qint64 frameAge() const override;
    QDialog* createSettingsDialog(QWidget* parent = nullptr) override;

private:
    void request();
    void headReceived();
    void bodyReceived(const QByteArray& data);
    void finished();
    void take(const QByteArray& picture);
    void lost(const QString& reason);
    void endRequest();
    // Decodes the newest picture when it is new.
    void decodeNewest() const;

    QString m_address;
    bool m_polling = false;
    bool m_connected = false;
    bool m_running = false;
    QPointer<net::HttpRequest> m_request;
    std::unique_ptr<capture::MjpegParts> m_parts; // null while a single picture is read
    QByteArray m_single;
    QTimer m_poll;
    int m_received = 0;
    QElapsedTimer m_clock;
    // The newest picture as received, and the last one that decoded, with
    // the clock's time at their arrival.
    mutable QByteArray m_newest;
    mutable qint64 m_newestAt = -1;
    mutable QImage m_frame;
    mutable qint64 m_frameAt = -1;
};
