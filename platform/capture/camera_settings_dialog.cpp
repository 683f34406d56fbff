/*
 * Builds a settings dialog for one camera device: a list of the device's video formats and, when a
 * live camera is passed in, controls for exposure, focus and white balance. The mode controls all
 * come from one template helper that keeps only the (mode, label) pairs the camera reports as
 * supported and writes a picked mode straight to the camera. A picked format is not applied here;
 * it is emitted through formatChosen with the format at that list position. The dialog rejects
 * itself when the camera object is destroyed, and a note explains why camera controls are absent.
 * finishSettingsDialog appends the close button to the end of the layout, so it must run after
 * every other row has been added.
 */
#include "platform/capture/camera_settings_dialog.h"

#include <QCamera>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVideoFrameFormat>

#include <functional>
#include <utility>

// The one button has AcceptRole, so clicking it emits accepted and closes the dialog through
// accept(); the button box is appended last, which keeps it below whatever the layout already
// holds.
void finishSettingsDialog(QDialog* dialog, QVBoxLayout* layout) {
    dialog->setObjectName(QStringLiteral("cameraSettingsDialog"));
    dialog->setWindowTitle(QStringLiteral("Kamera Ayarları"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* close = buttons->addButton(QStringLiteral("Kapat"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("closeButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
}

namespace {

// The list order is the order the choices appear in the combo box.
template <typename Mode> using ModeNames = QList<std::pair<Mode, QString>>;

// A combo box of the modes the camera supports, showing the current one and
// applying a choice at once; null when there is nothing to choose between.
template <typename Mode>
QComboBox* modeCombo(QWidget* parent, const QString& objectName, const ModeNames<Mode>& names,
                     const std::function<bool(Mode)>& supported, Mode current, const std::function<void(Mode)>& apply) {
    // Only modes the camera reports as supported are kept, in the order of names.
    QList<std::pair<Mode, QString>> offered;
    for (const auto& entry : names) {
        if (supported(entry.first))
            offered.append(entry);
    }
    // A single entry offers no choice, so the caller gets null and adds no row; for example a
    // camera supporting only ExposureAuto shows no exposure combo.
    if (offered.size() < 2)
        return nullptr;
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    for (const auto& entry : offered) {
        // The mode is stored as an int in the item data and turned back into Mode in the slot
        // below.
        combo->addItem(entry.second, int(entry.first));
        // When current is not among the offered modes, the combo stays on its first entry (set by
        // the first addItem) without applying it.
        if (entry.first == current)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // Connected only after filling, so selecting the current mode above does not write it back to
    // the camera; the combo is the context, so the connection ends with it.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo, apply](int index) {
        // An index of -1 (an emptied combo) carries no mode and is ignored.
        if (index >= 0)
            apply(Mode(combo->itemData(index).toInt()));
    });
    return combo;
}

} // namespace

// The formats row is always added first; camera rows follow only when a camera object is given.
CameraSettingsDialog::CameraSettingsDialog(const QCameraDevice& device, QCamera* camera, const QCameraFormat& current,
                                           QWidget* parent)
    : QDialog(parent), m_device(device), m_camera(camera) {
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(device.description(), this);
    name->setObjectName(QStringLiteral("cameraNameLabel"));
    layout->addWidget(name);

    // Every control goes into this form, so its row count tells the note below whether any camera
    // control was added.
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Always the first row, which is why one row or fewer later means no camera control was added.
    addFormats(form, current);
    if (m_camera) {
        // The controls act on the camera directly: they must not outlive it.
        connect(m_camera, &QObject::destroyed, this, &QDialog::reject);
        addExposure(form);
        addFocus(form);
        addWhiteBalance(form);
    }

    // At most one note: without a camera it says those settings need a connected camera; with a
    // camera but only the formats row it says the camera offers none of them.
    QString note;
    if (!m_camera)
        note = QStringLiteral("Pozlama, odak ve beyaz dengesi kamera bağlıyken ayarlanır.");
    else if (form->rowCount() <= 1)
        note = QStringLiteral("Bu kamera pozlama, odak ve beyaz dengesi ayarı sunmuyor.");
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, this);
        label->setObjectName(QStringLiteral("noteLabel"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // Called last so the close button sits below the note.
    finishSettingsDialog(this, layout);
}

// disconnect(this) on each child drops every connection from that child's signals to this dialog,
// such as the format combo's lambda whose context is this.
CameraSettingsDialog::~CameraSettingsDialog() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

// Frame rates are compared to the hundredth: min 30 and max 30 give "30", min 15 and max 30 give
// "15-30", and 29.97 against 29.9701 counts as one rate. 'g' with 4 digits prints 29.97 as "29.97"
// and 30.0 as "30".
QString CameraSettingsDialog::formatText(const QCameraFormat& format) {
    const QSize size = format.resolution();
    const float low = format.minFrameRate();
    const float high = format.maxFrameRate();
    QString rate = QString::number(double(high), 'g', 4);
    if (qRound(low * 100) != qRound(high * 100))
        rate = QString::number(double(low), 'g', 4) + QLatin1Char('-') + rate;
    // The two-string arg fills %3 with the rate and %4 with the pixel format name in one pass.
    return QStringLiteral("%1 x %2, %3 kare/sn, %4")
        .arg(size.width())
        .arg(size.height())
        .arg(rate, QVideoFrameFormat::pixelFormatToString(format.pixelFormat()));
}

// When the device lists no formats, a disabled placeholder entry is shown; the lambda's bounds
// check keeps that index 0 from emitting anything.
void CameraSettingsDialog::addFormats(QFormLayout* form, const QCameraFormat& current) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("formatCombo"));
    const QList<QCameraFormat> formats = m_device.videoFormats();
    if (formats.isEmpty()) {
        combo->addItem(QStringLiteral("Kameranın kendi biçimi"));
        combo->setEnabled(false);
    }
    for (const QCameraFormat& format : formats) {
        combo->addItem(formatText(format));
        // If current matches no listed format, the first entry is shown but not emitted, since the
        // connection is made only after filling.
        if (format == current)
            combo->setCurrentIndex(combo->count() - 1);
    }
    // formats is captured by value, so each combo index maps to the same list the combo was filled
    // from.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, formats](int index) {
        if (index >= 0 && index < formats.size())
            emit formatChosen(formats.at(index));
    });
    form->addRow(QStringLiteral("Çözünürlük ve kare hızı"), combo);
}

// Called only when m_camera is non-null; the camera pointer is copied into a local for the lambdas
// to capture.
void CameraSettingsDialog::addExposure(QFormLayout* form) {
    QCamera* camera = m_camera;
    const ModeNames<QCamera::ExposureMode> names = {
        {QCamera::ExposureAuto, QStringLiteral("Otomatik")},
        {QCamera::ExposureManual, QStringLiteral("Elle")},
        {QCamera::ExposurePortrait, QStringLiteral("Portre")},
        {QCamera::ExposureNight, QStringLiteral("Gece")},
        {QCamera::ExposureSports, QStringLiteral("Spor")},
        {QCamera::ExposureSnow, QStringLiteral("Kar")},
        {QCamera::ExposureBeach, QStringLiteral("Plaj")},
        {QCamera::ExposureAction, QStringLiteral("Hareket")},
        {QCamera::ExposureLandscape, QStringLiteral("Manzara")},
        {QCamera::ExposureNightPortrait, QStringLiteral("Gece portresi")},
        {QCamera::ExposureTheatre, QStringLiteral("Tiyatro")},
        {QCamera::ExposureSunset, QStringLiteral("Gün batımı")},
        {QCamera::ExposureSteadyPhoto, QStringLiteral("Sabit çekim")},
        {QCamera::ExposureFireworks, QStringLiteral("Havai fişek")},
        {QCamera::ExposureParty, QStringLiteral("Parti")},
        {QCamera::ExposureCandlelight, QStringLiteral("Mum ışığı")},
        {QCamera::ExposureBarcode, QStringLiteral("Barkod")},
    };
    if (QComboBox* combo = modeCombo<QCamera::ExposureMode>(
            this, QStringLiteral("exposureModeCombo"), names,
            [camera](QCamera::ExposureMode mode) { return camera->isExposureModeSupported(mode); },
            camera->exposureMode(), [camera](QCamera::ExposureMode mode) { camera->setExposureMode(mode); }))
        form->addRow(QStringLiteral("Pozlama"), combo);

    // The compensation spin box appears only when the camera reports the feature; it covers -4 to
    // +4 EV in half steps.
    if (camera->supportedFeatures().testFlag(QCamera::Feature::ExposureCompensation)) {
        auto* spin = new QDoubleSpinBox(this);
        spin->setObjectName(QStringLiteral("exposureCompensationSpin"));
        spin->setRange(-4.0, 4.0);
        spin->setSingleStep(0.5);
        spin->setDecimals(1);
        // The value is set before connecting, so showing the camera's current compensation does
        // not write it back.
        spin->setValue(double(camera->exposureCompensation()));
        // With the camera as context, the connection goes away when the camera is destroyed.
        connect(spin, &QDoubleSpinBox::valueChanged, camera,
                [camera](double ev) { camera->setExposureCompensation(float(ev)); });
        form->addRow(QStringLiteral("Pozlama düzeltmesi (EV)"), spin);
    }
}

// Only a mode choice is offered for focus; the row is omitted when fewer than two modes are
// supported.
void CameraSettingsDialog::addFocus(QFormLayout* form) {
    QCamera* camera = m_camera;
    const ModeNames<QCamera::FocusMode> names = {
        {QCamera::FocusModeAuto, QStringLiteral("Otomatik")},
        {QCamera::FocusModeAutoNear, QStringLiteral("Otomatik (yakın)")},
        {QCamera::FocusModeAutoFar, QStringLiteral("Otomatik (uzak)")},
        {QCamera::FocusModeHyperfocal, QStringLiteral("Hiperfokal")},
        {QCamera::FocusModeInfinity, QStringLiteral("Sonsuz")},
        {QCamera::FocusModeManual, QStringLiteral("Elle")},
    };
    if (QComboBox* combo = modeCombo<QCamera::FocusMode>(
            this, QStringLiteral("focusModeCombo"), names,
            [camera](QCamera::FocusMode mode) { return camera->isFocusModeSupported(mode); }, camera->focusMode(),
            [camera](QCamera::FocusMode mode) { camera->setFocusMode(mode); }))
        form->addRow(QStringLiteral("Odak"), combo);
}

void CameraSettingsDialog::addWhiteBalance(QFormLayout* form) {
    QCamera* camera = m_camera;
    const ModeNames<QCamera::WhiteBalanceMode> names = {
        {QCamera::WhiteBalanceAuto, QStringLiteral("Otomatik")},
        {QCamera::WhiteBalanceManual, QStringLiteral("Elle")},
        {QCamera::WhiteBalanceSunlight, QStringLiteral("Gün ışığı")},
        {QCamera::WhiteBalanceCloudy, QStringLiteral("Bulutlu")},
        {QCamera::WhiteBalanceShade, QStringLiteral("Gölge")},
        {QCamera::WhiteBalanceTungsten, QStringLiteral("Akkor lamba")},
        {QCamera::WhiteBalanceFluorescent, QStringLiteral("Floresan")},
        {QCamera::WhiteBalanceFlash, QStringLiteral("Flaş")},
        {QCamera::WhiteBalanceSunset, QStringLiteral("Gün batımı")},
    };
    if (QComboBox* combo = modeCombo<QCamera::WhiteBalanceMode>(
            this, QStringLiteral("whiteBalanceCombo"), names,
            [camera](QCamera::WhiteBalanceMode mode) { return camera->isWhiteBalanceModeSupported(mode); },
            camera->whiteBalanceMode(),
            [camera](QCamera::WhiteBalanceMode mode) { camera->setWhiteBalanceMode(mode); }))
        form->addRow(QStringLiteral("Beyaz dengesi"), combo);

    // Shown only when the camera reports colour temperature control, from 2000 K to 10000 K in
    // steps of 100.
    if (camera->supportedFeatures().testFlag(QCamera::Feature::ColorTemperature)) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QStringLiteral("colorTemperatureSpin"));
        spin->setRange(2000, 10000);
        spin->setSingleStep(100);
        spin->setSuffix(QStringLiteral(" K"));
        // A temperature of zero or less from the camera starts the box at 5000 K; a reported value
        // outside 2000–10000 is clamped by the spin box's range.
        spin->setValue(camera->colorTemperature() > 0 ? camera->colorTemperature() : 5000);
        // Connected after setValue, so the starting value is not written to the camera.
        connect(spin, &QSpinBox::valueChanged, camera, [camera](int kelvin) { camera->setColorTemperature(kelvin); });
        form->addRow(QStringLiteral("Renk sıcaklığı"), spin);
    }
}
