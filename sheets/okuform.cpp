#include "sheets/okuform.h"

#include "platform/capture/camera_source.h"
#include "platform/capture/video_source.h"
#include "schooldb/tdm.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"
#include "platform/db/table.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/lamp.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "schooldb/settingsrow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <exception>

OkuForm::OkuForm(QWidget* parent) : QWidget(parent), Timer1(new QTimer(this)), Timer2(new QTimer(this)) {
    Timer1->setInterval(1000);
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &OkuForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &OkuForm::Timer2Timer);
}

OkuForm::~OkuForm() {
    Timer1->stop();
    Timer2->stop();
    if (m_source)
        m_source->disconnectInput();
}

QString OkuForm::cameraFailureText() {
    return QStringLiteral("Kameradan Görüntü Alınamıyor Lütfen \nKameranızın Takılı oldğundan veya \n"
                          "Driver Yazılımının Yüklü Olduğundan Emin Olunuz. ");
}

void OkuForm::setVideoSource(VideoSource* source) {
    if (m_source == source)
        return;
    if (m_source) {
        m_source->disconnectInput();
        delete m_source;
    }
    m_source = source;
    if (m_source)
        m_source->setParent(this);
}

VideoSource* OkuForm::videoSource() {
    if (!m_source)
        setVideoSource(new CameraSource(this));
    return m_source;
}

void OkuForm::bindSharedControls(QAbstractButton* cameraSettings, QAbstractButton* settingsPanel,
                                 QAbstractButton* deleteOne, QAbstractButton* deleteAll) {
    ComboBox1 = findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    CamOn = findChild<QAbstractButton*>(QStringLiteral("CamOn"));
    Basla = findChild<QAbstractButton*>(QStringLiteral("Basla"));
    Led = findChild<Lamp*>(QStringLiteral("Led"));
    ImageEn2 = findChild<QLabel*>(QStringLiteral("ImageEn2"));
    ImageEn3 = findChild<QLabel*>(QStringLiteral("ImageEn3"));
    Image1 = findChild<QLabel*>(QStringLiteral("Image1"));
    RzPanel6 = findChild<QFrame*>(QStringLiteral("RzPanel6"));
    DKaydir = findChild<QSpinBox*>(QStringLiteral("DKaydir"));
    YKaydir = findChild<QSpinBox*>(QStringLiteral("YKaydir"));
    ContrastSpin = findChild<QSpinBox*>(QStringLiteral("Contrast"));
    LOgrAd = findChild<QLabel*>(QStringLiteral("LOgrAd"));
    LOgrNo = findChild<QLabel*>(QStringLiteral("LOgrNo"));
    Q_ASSERT(ComboBox1 && CamOn && Basla && Led && ImageEn2 && ImageEn3 && Image1 && RzPanel6 && DKaydir && YKaydir &&
             ContrastSpin && LOgrAd && LOgrNo);

    findChild<widgets::DBEdit*>(QStringLiteral("MinOkuma"))->bind(DM->DTAyar, QStringLiteral("MinOkuma"));
    findChild<widgets::DBEdit*>(QStringLiteral("RzDBEdit2"))->bind(DM->DTAyar, QStringLiteral("Ciftark"));

    SetImageIndex(CamOn, ImgCameraOff);
    SetImageIndex(Basla, ImgScanStopped);
    RzPanel6->hide();
    Led->setActive(false);

    connect(CamOn, &QAbstractButton::clicked, this, &OkuForm::CamOnClick);
    connect(Basla, &QAbstractButton::clicked, this, &OkuForm::BaslaClick);
    connect(cameraSettings, &QAbstractButton::clicked, this, &OkuForm::CameraSettingsClick);
    connect(settingsPanel, &QAbstractButton::clicked, this, &OkuForm::SettingsPanelClick);
    connect(deleteOne, &QAbstractButton::clicked, this, &OkuForm::DeleteOneClick);
    connect(deleteAll, &QAbstractButton::clicked, this, &OkuForm::DeleteAllClick);
    if (auto* close = findChild<QAbstractButton*>(QStringLiteral("SpeedButton8")))
        connect(close, &QAbstractButton::clicked, this, &OkuForm::SpeedButton8Click);
}

bool OkuForm::isCameraOn() const { return ImageIndex(CamOn) == ImgCameraOn; }

bool OkuForm::isScanning() const { return ImageIndex(Basla) != ImgScanStopped; }

void OkuForm::Connect() {
    VideoSource* source = videoSource();
    if (source->isConnected())
        return;
    source->selectVideoInput(ComboBox1->currentIndex());
    source->connectInput();
}

void OkuForm::Disconnect() { videoSource()->disconnectInput(); }

bool OkuForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Showing the window counts as activating it, also on platforms that do
    // not activate windows, so the input list is never empty after showing.
    if (event->type() == QEvent::WindowActivate || (event->type() == QEvent::Show && ComboBox1->count() == 0))
        FormActivate();
    return handled;
}

void OkuForm::FormActivate() {
    // A running camera is left alone: releasing it here would leave the
    // camera button showing "on" while the tick reads a stale frame.
    if (isCameraOn())
        return;
    VideoSource* source = videoSource();
    // The input the teacher chose stays chosen while it is still there, so
    // a message box closing does not switch cameras.
    const QString chosen = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(source->videoInputs());
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findText(chosen)));
    Connect();
    Disconnect();
}

void OkuForm::Timer2Timer() { showImage(ImageEn2, videoSource()->previewFrame()); }

void OkuForm::CamOnClick() {
    if (!isCameraOn()) {
        SetImageIndex(CamOn, ImgCameraOn);
        CamOn->setText(QStringLiteral("Kamerayı KAPAT"));
        Connect();
        videoSource()->run();
        Timer2->start();
        return;
    }
    SetImageIndex(Basla, ImgScanStopped);
    Basla->setText(stoppedCaption());
    Timer1->stop();
    findChild<widgets::DBEdit*>(QStringLiteral("MinOkuma"))->bind(DM->DTAyar, QStringLiteral("MinOkuma"));
    findChild<widgets::DBEdit*>(QStringLiteral("RzDBEdit2"))->bind(DM->DTAyar, QStringLiteral("Ciftark"));

    SetImageIndex(CamOn, ImgCameraOff);
    CamOn->setText(QStringLiteral("Kamerayı AÇ"));
    Disconnect();
    Timer2->stop();
    ImageEn2->clear();
    Led->setActive(false);
    setChoicesEnabled(true);
    scanningStopped(true);
}

void OkuForm::ensureCameraRunning() {
    VideoSource* source = videoSource();
    if (source->isConnected() && source->isRunning())
        return;
    if (!isCameraOn()) {
        CamOnClick();
        return;
    }
    // The button says "on" but the camera was lost: open it again rather
    // than switching it off.
    Connect();
    source->run();
    Timer2->start();
}

void OkuForm::BaslaClick() {
    if (isScanning()) {
        stopScanning(true);
        return;
    }
    if (!prepareScanning())
        return;
    startScanning();
}

void OkuForm::setChoicesEnabled(bool enabled) {
    for (QWidget* control : choiceControls())
        control->setEnabled(enabled);
}

QString OkuForm::loadChosenExam() {
    const widgets::LookupComboBox* combo = examCombo();
    if (!combo->hasChoice())
        return QStringLiteral("Öncelikle Sınav Seçiniz.");
    const db::Table& shared = definitionTable();
    if (!m_exam) {
        m_exam = new db::Table(this);
        m_exam->setDatabase(shared.database());
        m_exam->setTableName(shared.TableName());
        m_exam->setDefinitions(shared.definitions());
    }
    m_exam->Close();
    m_exam->setFilter(QStringLiteral("REF = ") + QString::number(combo->chosenKey().value(0).toLongLong()));
    m_exam->setFiltered(true);
    if (!m_exam->Open())
        return m_exam->lastError();
    if (m_exam->IsEmpty())
        return QStringLiteral("Seçilen sınavın tanımı bulunamadı; silinmiş olabilir. Lütfen sınavı yeniden seçiniz.");
    return {};
}

void OkuForm::startScanning() {
    setChoicesEnabled(false);
    SetImageIndex(Basla, ImgScanRunning);
    Basla->setText(runningCaption());
    ensureCameraRunning();
    m_ticksWithoutFrame = 0;
    Timer1->start();
}

void OkuForm::stopScanning(bool withFormType) {
    SetImageIndex(Basla, ImgScanStopped);
    Basla->setText(stoppedCaption());
    Timer1->stop();
    Led->setActive(false);
    setChoicesEnabled(true);
    scanningStopped(withFormType);
}

void OkuForm::scanningStopped(bool) {}

void OkuForm::tickDone(qint64) {}

void OkuForm::CameraSettingsClick() {
    if (Timer2->isActive())
        BaslaClick();
    Connect();
    videoSource()->showSettings(this);
}

void OkuForm::cameraFailed() {
    SetImageIndex(Basla, ImgScanStopped);
    Basla->setText(stoppedCaption());
    Timer1->stop();
    if (cameraFailureStopsPreview())
        Timer2->stop();
    Led->setActive(false);
    setChoicesEnabled(true);
    inform(cameraFailureText());
}

void OkuForm::tickFailed(const QString& text) {
    stopScanning(false);
    inform(text);
}

void OkuForm::resultNotStored(const QString& error) {
    tickFailed(QStringLiteral("Sınav sonucu kaydedilemedi. Tarama durduruldu.\n") + error);
}

void OkuForm::Timer1Timer() {
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        const QImage frame = videoSource()->newestFrame();
        if (frame.isNull() && videoSource()->isRunning() && m_ticksWithoutFrame < StartupTicks) {
            // A camera that has just started may need a moment before its
            // first picture.
            ++m_ticksWithoutFrame;
            Led->setActive(false);
            return;
        }
        if (frame.isNull() || !readFrame(frame)) {
            cameraFailed();
            return;
        }
        m_ticksWithoutFrame = 0;
    } catch (const std::exception& error) {
        tickFailed(QString::fromLocal8Bit(error.what()));
        return;
    } catch (...) {
        tickFailed(QStringLiteral("Okuma sırasında beklenmeyen bir hata oluştu. Tarama durduruldu."));
        return;
    }
    tickDone(elapsed.elapsed());
}

void OkuForm::DeleteOneClick() {
    if (!checkSelections())
        return;
    stopScanning(false);
    const QString question =
        currentResultName() + QStringLiteral(" Adlı Öğrencinin Sınav Kaydı Silinecek Eminmisiniz ?");
    if (!confirm(question))
        return;
    deleteCurrentResult();
}

void OkuForm::DeleteAllClick() {
    if (!checkSelections())
        return;
    stopScanning(false);
    const QString question = examCode() + QStringLiteral("Nolu Sınavda TÜM Öğrenciler Silinecek Eminmisiniz ?");
    if (!confirm(question))
        return;
    deleteExamResults();
}

void OkuForm::inform(const QString& text, widgets::MessageKind kind) { widgets::ShowMessage(this, text, kind); }

bool OkuForm::confirm(const QString& text) {
    // Only a clear Yes deletes; a box closed any other way is a No.
    return widgets::AskYesNo(this, text);
}

void OkuForm::showImage(QLabel* view, const QImage& image) {
    if (image.isNull()) {
        view->clear();
        return;
    }
    view->setPixmap(QPixmap::fromImage(image));
}

void OkuForm::showLastSheet(const QImage& sheet) { showImage(ImageEn3, sheet); }

int OkuForm::verticalShift() const { return DKaydir->value(); }

int OkuForm::horizontalShift() const { return YKaydir->value(); }

double OkuForm::contrastAmount() const { return ContrastSpin->value(); }

bool OkuForm::sessionAllowed() { return true; }

bool OkuForm::readFrame(const QImage& frame) {
    reader::SheetHead head = reader::readSheetHead(frame, sheetKind(), readSettings(), texts);
    if (head.cameraFailure)
        return false;
    if (!head.accepted) {
        Led->setActive(false);
        return true;
    }
    Led->setActive(true);
    if (sessionAllowed()) {
        if (locateStudent(texts.SheetNumber)) {
            reader::readSheetBody(head, sheetKind(), readSettings(), texts);
            Hesapla();
        } else {
            studentNotFound();
        }
    }
    showLastSheet(head.working);
    return true;
}

bool OkuForm::setTableFilter(db::Dataset& table, const QString& filter) { return m_filters.set(table, filter); }

void OkuForm::closeEvent(QCloseEvent* event) {
    m_filters.restore();
    QWidget::closeEvent(event);
}

QString OkuForm::Q(const QString& value) { return db::quoteString(value); }

void OkuForm::GetJpegImageFromBlobField(QLabel* view, db::Field* field) {
    if (!field || field->IsNull()) {
        view->clear();
        return;
    }
    QImage picture;
    if (!picture.loadFromData(field->AsBytes(), "JPEG"))
        picture.loadFromData(field->AsBytes());
    showImage(view, picture);
}

bool OkuForm::runDelete(const QStringList& lines, db::Dataset& results) {
    db::Query& query = *DM->Query1;
    query.Close();
    query.SQL().clear();
    for (const QString& line : lines)
        query.SQL().add(line);
    if (!query.ExecSQL()) {
        inform(query.lastError());
        return false;
    }
    results.Refresh();
    return true;
}

bool OkuForm::locateStudent(const QString& number) {
    return DM->Togrenci->Locate(QStringLiteral("OgrNo"), number.toInt());
}

reader::ReadSettings OkuForm::readSettings() const {
    reader::ReadSettings settings;
    // Without a settings row, or with a threshold left empty, the reader
    // keeps its defaults, the values a new settings row gets: an empty
    // field read as 0 would read every double mark as a letter.
    if (DM->TAyar->rowCount() > 0) {
        if (const db::Field* f = DM->TAyar->FieldByName(QStringLiteral("MinOkuma")); !f->IsNull())
            settings.MinOkuma = f->AsInteger();
        if (const db::Field* f = DM->TAyar->FieldByName(QStringLiteral("Ciftark")); !f->IsNull())
            settings.Ciftark = f->AsInteger();
    }
    settings.contrast = contrastAmount();
    settings.DKaydir = verticalShift();
    settings.YKaydir = horizontalShift();
    return settings;
}

// The panel edits the settings row, which is created whole when missing.
void OkuForm::SettingsPanelClick() {
    editSettingsRow(*DM->TAyar);
    RzPanel6->setVisible(!RzPanel6->isVisible());
}

// Saves the thresholds typed in the panel and closes it.
void OkuForm::SpeedButton8Click() {
    editSettingsRow(*DM->TAyar);
    if (!DM->TAyar->Post())
        inform(DM->TAyar->lastError());
    RzPanel6->hide();
}
