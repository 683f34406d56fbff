#pragma once

#include <QCameraDevice>
#include <QCameraFormat>
#include <QDialog>

class QCamera;
class QFormLayout;
class QVBoxLayout;

// Gives a settings dialog its caption and its closing button.
void finishSettingsDialog(QDialog* dialog, QVBoxLayout* layout);

// Settings of one camera: the device's formats (resolution, frame rate,
// pixel format) and, while the camera is open, the exposure, focus and white
// balance controls it supports. Controls act on the camera at once; a chosen
// format is handed out through formatChosen().
class CameraSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // camera may be null: then only the formats can be chosen.
    CameraSettingsDialog(const QCameraDevice& device, QCamera* camera, const QCameraFormat& current,
                         QWidget* parent = nullptr);
    ~CameraSettingsDialog() override;

    // "1280 x 720, 30 kare/sn, MJPEG": how a format is listed.
    static QString formatText(const QCameraFormat& format);

signals:
    void formatChosen(const QCameraFormat& format);

private:
    void addFormats(QFormLayout* form, const QCameraFormat& current);
    void addExposure(QFormLayout* form);
    void addFocus(QFormLayout* form);
    void addWhiteBalance(QFormLayout* form);

    QCameraDevice m_device;
    QCamera* m_camera;
};
