#pragma once

#include "platform/capture/video_source.h"

#include <QCameraFormat>
#include <QElapsedTimer>
#include <QVideoFrame>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The cameras the system knows, through Qt Multimedia. Starting a camera is
// asynchronous: run() returns at once, frames arrive later through
// newFrame(), and a camera that fails later reports it through
// errorOccurred() and stops counting as running.
class CameraSource : public VideoSource {
    Q_OBJECT

public:
    explicit CameraSource(QObject* parent = nullptr);
    ~CameraSource() override;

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

    // The format asked of the camera; a null format leaves the choice to the
    // camera. Takes effect at once on a connected camera.
    QCameraFormat cameraFormat() const;
    void setCameraFormat(const QCameraFormat& format);

private:
    void takeFrame(const QVideoFrame& frame);
    void cameraFailed();

    QMediaCaptureSession* m_session;
    QVideoSink* m_sink;
    QCamera* m_camera = nullptr;
    QCameraFormat m_format;
    QVideoFrame m_frame;
    QElapsedTimer m_frameClock;
    // The newest frame converted, made on first demand.
    mutable QImage m_image;
};
