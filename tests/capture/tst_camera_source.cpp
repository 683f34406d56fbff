/*
 * Runs CameraSource and CameraSettingsDialog on a machine with no camera, where every step must
 * fail at once with a Turkish message instead of waiting. init() skips every case when any video
 * input is found. Frames are fed by hand into the QVideoSink that the source owns as a child, so
 * the path from sink to newest frame is tested without a device. The settings cases build the
 * dialog from the source, or directly over a null QCameraDevice, and check its labels and how it
 * closes.
 */
#include "platform/capture/camera_settings_dialog.h"
#include "platform/capture/camera_source.h"
#include "tests/common/images.h"

#include <QCamera>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

namespace {

// A frame as a camera back end hands it to the sink: 32-bit BGRX.
QVideoFrame solidFrame(QSize size, QRgb colour) {
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    // If mapping fails, an invalid frame comes back, which the caller's isValid() check catches.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const QImage image = filledImage(size, colour);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(size.width()) * 4);
    frame.unmap();
    return frame;
}

} // namespace

// This machine has no camera: every step must fail cleanly and at once.
class TestCameraSource : public QObject {
    Q_OBJECT

private slots:
    void init();
    void listsNoInputs();
    void connectAndRunFailWithAnError();
    void nothingArrivesAndNothingHangs();
    void framesFromTheSinkBecomeTheNewestFrame();
    void settingsWithoutCameraSayThereIsNothingToSet();
    void settingsShowModallyAndClose();
    void settingsDialogOverACameraWithoutControls();
    void settingsDialogClosesWhenItsCameraGoes();
};

void TestCameraSource::init() {
    // init() runs before each case, so the QSKIP skips every case on a machine that has a camera.
    CameraSource probe;
    if (!probe.videoInputs().isEmpty())
        QSKIP("this machine has a camera; these cases need one without");
}

void TestCameraSource::listsNoInputs() {
    CameraSource source;
    QVERIFY(source.videoInputs().isEmpty());
    // With no inputs, index 0 is out of range and is refused; -1 (no input) is accepted.
    QVERIFY(!source.selectVideoInput(0));
    QCOMPARE(source.selectedVideoInput(), -1);
    QVERIFY(source.selectVideoInput(-1));
}

void TestCameraSource::connectAndRunFailWithAnError() {
    CameraSource source;
    QSignalSpy errors(&source, &VideoSource::errorOccurred);

    QVERIFY(!source.connectInput());
    QVERIFY(!source.isConnected());
    // Each failure emits errorOccurred once, so the count grows to 2 after run() fails.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(source.errorText(), QStringLiteral("Bilgisayara bağlı bir kamera bulunamadı."));

    QVERIFY(!source.run());
    QVERIFY(!source.isRunning());
    QCOMPARE(errors.count(), 2);
    QCOMPARE(source.errorText(), QStringLiteral("Kamera bağlı değil."));

    source.disconnectInput();
    QVERIFY(!source.isConnected());
}

void TestCameraSource::nothingArrivesAndNothingHangs() {
    CameraSource source;
    QSignalSpy frames(&source, &VideoSource::newFrame);
    // The return values are ignored on purpose: these calls must simply return, and after 300 ms
    // no frame may have arrived.
    source.selectVideoInput(0);
    source.connectInput();
    source.run();
    QTest::qWait(300);
    QCOMPARE(frames.count(), 0);
    QVERIFY(source.newestFrame().isNull());
    QVERIFY(source.previewFrame().isNull());
    QVERIFY(!source.errorText().isEmpty());
}

void TestCameraSource::framesFromTheSinkBecomeTheNewestFrame() {
    CameraSource source;
    // This is the source's own sink, so a frame set on it reaches the source as it would from a
    // back end.
    auto* sink = source.findChild<QVideoSink*>();
    QVERIFY(sink);
    QSignalSpy frames(&source, &VideoSource::newFrame);
    QCOMPARE(source.frameAge(), -1);

    const QVideoFrame frame = solidFrame(QSize(16, 12), qRgb(10, 200, 30));
    QVERIFY(frame.isValid());
    sink->setVideoFrame(frame);
    // The count is read at once, with no waiting, so the frame must reach the source during
    // setVideoFrame itself.
    QCOMPARE(frames.count(), 1);

    QImage newest = source.newestFrame();
    QCOMPARE(newest.size(), QSize(16, 12));
    QCOMPARE(newest.format(), QImage::Format_RGB32);
    QCOMPARE(newest.pixel(5, 5), qRgb(10, 200, 30));
    QVERIFY(source.errorText().isEmpty());

    // The caller's copy is its own.
    newest.fill(Qt::black);
    QCOMPARE(source.previewFrame().pixel(5, 5), qRgb(10, 200, 30));

    sink->setVideoFrame(solidFrame(QSize(16, 12), qRgb(250, 0, 0)));
    QCOMPARE(frames.count(), 2);
    QCOMPARE(source.newestFrame().pixel(0, 0), qRgb(250, 0, 0));

    // An empty frame from the back end does not wipe out the last picture,
    // nor does it count as a new one: the picture ages from its arrival.
    QTest::qWait(60);
    sink->setVideoFrame(QVideoFrame());
    QCOMPARE(frames.count(), 2);
    QCOMPARE(source.newestFrame().pixel(0, 0), qRgb(250, 0, 0));
    QVERIFY(source.frameAge() >= 50);
}

void TestCameraSource::settingsWithoutCameraSayThereIsNothingToSet() {
    CameraSource source;
    QDialog* dialog = source.createSettingsDialog();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("nothingToSetLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Ayarlanacak bir kamera yok."));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kamera Ayarları"));
    delete dialog;
}

void TestCameraSource::settingsShowModallyAndClose() {
    CameraSource source;
    bool sawDialog = false;
    // A zero-delay timer fires inside the modal loop that showSettings() starts, so it finds the
    // dialog and clicks its close button; closing counts as Accepted.
    QTimer::singleShot(0, this, [&sawDialog] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    });
    QCOMPARE(source.showSettings(), int(QDialog::Accepted));
    QVERIFY(sawDialog);
}

void TestCameraSource::settingsDialogOverACameraWithoutControls() {
    // A default QCameraDevice is a null device, so the dialog finds no formats and no controls.
    QCamera camera{QCameraDevice()};
    CameraSettingsDialog dialog(QCameraDevice(), &camera, QCameraFormat());
    auto* formats = dialog.findChild<QComboBox*>(QStringLiteral("formatCombo"));
    QVERIFY(formats);
    QVERIFY(!formats->isEnabled());
    QCOMPARE(formats->currentText(), QStringLiteral("Kameranın kendi biçimi"));
    QVERIFY(!dialog.findChild<QComboBox*>(QStringLiteral("focusModeCombo")));
    auto* note = dialog.findChild<QLabel*>(QStringLiteral("noteLabel"));
    QVERIFY(note);
    QCOMPARE(note->text(), QStringLiteral("Bu kamera pozlama, odak ve beyaz dengesi ayarı sunmuyor."));

    // Without a camera object, the note says the settings can be made once the camera is
    // connected.
    CameraSettingsDialog closed(QCameraDevice(), nullptr, QCameraFormat());
    QCOMPARE(closed.findChild<QLabel*>(QStringLiteral("noteLabel"))->text(),
             QStringLiteral("Pozlama, odak ve beyaz dengesi kamera bağlıyken ayarlanır."));
}

void TestCameraSource::settingsDialogClosesWhenItsCameraGoes() {
    auto* camera = new QCamera(QCameraDevice());
    CameraSettingsDialog dialog(QCameraDevice(), camera, QCameraFormat());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Deleting the camera while the dialog is shown must hide the dialog at once, with a Rejected
    // result.
    delete camera;
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestCameraSource)
#include "tst_camera_source.moc"
