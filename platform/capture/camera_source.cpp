/*
 * Wraps a QCamera in a capture session whose video sink hands each frame to takeFrame, which keeps
 * it as a QVideoFrame; preview converts it to an RGB32 image only when asked. The camera lives
 * between connectInput, which builds it from the selected device and the stored format, and
 * disconnectInput, which stops and deletes it; run starts it in between. The requested format is
 * kept in m_format whether or not a camera exists, so it applies on the next connect or at once
 * through setCameraFormat, which the settings dialog's formatChosen signal drives.
 */
#include "platform/capture/camera_source.h"

#include "platform/capture/camera_settings_dialog.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

// The sink is attached once for the object's life; only the camera is swapped in and out of the
// session.
CameraSource::CameraSource(QObject* parent)
    : VideoSource(parent), m_session(new QMediaCaptureSession(this)), m_sink(new QVideoSink(this)) {
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraSource::takeFrame);
}

CameraSource::~CameraSource() { disconnectInput(); }

QStringList CameraSource::videoInputs() {
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        names.append(device.description());
    return names;
}

// Already connected counts as success and changes nothing.
bool CameraSource::connectInput() {
    if (m_camera)
        return true;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty()) {
        fail(QStringLiteral("Bilgisayara bağlı bir kamera bulunamadı."));
        return false;
    }
    // The index refers to the same QMediaDevices::videoInputs() order that videoInputs() lists by
    // description.
    const int index = selectedVideoInput();
    if (index < 0 || index >= devices.size()) {
        fail(QStringLiteral("Seçilen kamera bulunamadı."));
        return false;
    }
    auto* camera = new QCamera(devices.at(index), this);
    // A camera already in error right after construction is deleted before reporting, so m_camera
    // stays null.
    if (camera->error() != QCamera::NoError) {
        const QString reason = camera->errorString();
        delete camera;
        fail(QStringLiteral("Kamera açılamadı: ") + reason);
        return false;
    }
    m_camera = camera;
    // A null format leaves the camera on its own default.
    if (!m_format.isNull())
        m_camera->setCameraFormat(m_format);
    // Later runtime errors go to cameraFailed, which stops the camera but keeps it connected.
    connect(m_camera, &QCamera::errorOccurred, this, &CameraSource::cameraFailed);
    m_session->setCamera(m_camera);
    clearError();
    return true;
}

void CameraSource::disconnectInput() {
    if (!m_camera)
        return;
    // Connections from the camera to this object are dropped first, so nothing it emits while
    // stopping reaches cameraFailed.
    m_camera->disconnect(this);
    m_camera->stop();
    // The camera leaves the session before it is deleted.
    m_session->setCamera(nullptr);
    delete m_camera;
    m_camera = nullptr;
}

bool CameraSource::isConnected() const { return m_camera != nullptr; }

bool CameraSource::run() {
    if (!m_camera) {
        fail(QStringLiteral("Kamera bağlı değil."));
        return false;
    }
    // A frame from before this start is not what is in front of the camera.
    m_frame = QVideoFrame();
    m_image = QImage();
    // With m_frame cleared, frameAge reports -1 until the first new frame restarts the clock.
    m_frameClock.invalidate();
    m_camera->start();
    // start() is asynchronous: only errors present immediately are caught here; later ones arrive
    // through errorOccurred.
    if (m_camera->error() != QCamera::NoError) {
        fail(QStringLiteral("Kamera çalıştırılamadı: ") + m_camera->errorString());
        return false;
    }
    clearError();
    return true;
}

bool CameraSource::isRunning() const { return m_camera && m_camera->isActive(); }

QImage CameraSource::newestFrame() { return previewFrame(); }

QImage CameraSource::previewFrame() const {
    // Converted at most once per frame, since takeFrame clears m_image for each new frame.
    if (m_image.isNull() && m_frame.isValid())
        m_image = m_frame.toImage().convertToFormat(QImage::Format_RGB32);
    // The error text follows the first cause found: no image, then no camera, then a stopped
    // camera, else no frame yet.
    if (!m_image.isNull())
        setErrorQuietly(QString());
    else if (!m_camera)
        setErrorQuietly(QStringLiteral("Kamera bağlı değil."));
    else if (!m_camera->isActive())
        setErrorQuietly(QStringLiteral("Kamera çalışmıyor."));
    else
        setErrorQuietly(QStringLiteral("Kameradan henüz görüntü gelmedi."));
    return m_image;
}

// Milliseconds since the last valid frame, or -1 when none has arrived since the last start or
// failure.
qint64 CameraSource::frameAge() const { return m_frame.isValid() ? m_frameClock.elapsed() : -1; }

// The dialog is offered even while no camera is connected; m_camera is then null and only formats
// can be chosen.
QDialog* CameraSource::createSettingsDialog(QWidget* parent) {
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    const int index = selectedVideoInput();
    if (index < 0 || index >= devices.size())
        return createNothingToSetDialog(QStringLiteral("Ayarlanacak bir kamera yok."), parent);
    auto* dialog = new CameraSettingsDialog(devices.at(index), m_camera, m_format, parent);
    connect(dialog, &CameraSettingsDialog::formatChosen, this, &CameraSource::setCameraFormat);
    return dialog;
}

QCameraFormat CameraSource::cameraFormat() const { return m_format; }

// The format is stored even without a camera and used by the next connectInput.
void CameraSource::setCameraFormat(const QCameraFormat& format) {
    m_format = format;
    if (!m_camera)
        return;
    // Not every camera back end takes a new format while it streams.
    const bool wasActive = m_camera->isActive();
    if (wasActive)
        m_camera->stop();
    m_camera->setCameraFormat(format);
    if (wasActive)
        m_camera->start();
}

// Invalid frames are dropped, so the last valid frame and its age stay in place.
void CameraSource::takeFrame(const QVideoFrame& frame) {
    if (!frame.isValid())
        return;
    m_frame = frame;
    m_image = QImage();
    m_frameClock.start();
    emit newFrame();
}

// Reads the reason before stopping; the camera object is kept, so the source stays connected but
// no longer running.
void CameraSource::cameraFailed() {
    if (!m_camera)
        return;
    const QString reason = m_camera->errorString();
    m_camera->stop();
    // A broken camera's last picture is no longer what is in front of it.
    m_frame = QVideoFrame();
    m_image = QImage();
    fail(QStringLiteral("Kamera çalışırken hata oluştu: ") + reason);
}
