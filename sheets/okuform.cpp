/*
 * Drives the sheet-reading window: picks a picture input (a camera, a phone over the network or a
 * folder of images), switches it on and off, reads sheets and lists each one in the session list.
 * Timer2 refreshes the preview ten times a second while the camera is on; Timer1 reads a frame
 * each second while scanning, or keeps the folder batch going. The chosen input lives in ComboBox1
 * and m_chosenInput, and the on and scanning states in the image indexes of CamOn and Basla.
 * storeSheet is the step shared by camera frames and folder pages. bindSharedControls must run
 * before other methods touch the widgets.
 */
#include "sheets/okuform.h"

#include "platform/db/writeretry.h"

#include "sheets/sheetview.h"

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
#include "schooldb/programvalues.h"
#include "schooldb/settingsrow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSoundEffect>
#include <QSpinBox>
#include <QUrl>

#include <algorithm>
#include <exception>

// Tells the folder what to do with a file: a stored sheet counts as Stored, a file giving no
// usable sheet counts as NotRead, and NotStored or Stopped fall through to Kept, so the file stays
// to be read again.
FolderSource::Outcome folderOutcome(FrameRead read) {
    switch (read) {
    case FrameRead::Stored:
        return FolderSource::Outcome::Stored;
    case FrameRead::NoPicture:
    case FrameRead::NotASheet:
    case FrameRead::StudentNotFound:
    case FrameRead::Refused:
        return FolderSource::Outcome::NotRead;
    case FrameRead::NotStored:
    case FrameRead::Stopped:
        break;
    }
    return FolderSource::Outcome::Kept;
}

// The reason shown for a file that gave no stored sheet; the other outcomes get an empty string. A
// refusal passes the reader's own text through unchanged.
QString folderReason(FrameRead read, const QString& sheetNumber, const QString& refusal) {
    switch (read) {
    case FrameRead::NoPicture:
        return QStringLiteral("Resimde okunacak bir görüntü yok.");
    case FrameRead::NotASheet:
        return QStringLiteral("Resimde bir cevap kağıdı bulunamadı.");
    case FrameRead::StudentNotFound:
        return sheetNumber + QStringLiteral(" numaralı öğrenci seçilen öğrenciler arasında bulunamadı.");
    case FrameRead::Refused:
        return refusal;
    case FrameRead::Stored:
    case FrameRead::NotStored:
    case FrameRead::Stopped:
        break;
    }
    return {};
}

// Empty until a file has been read. The total counts files done plus those still in the folder: 12
// done and 30 left gives "12 / 42". The rate is rounded and left out while it is still 0.
QString batchProgressText(const FolderBatch* batch, int filesLeft) {
    if (!batch || batch->filesDone() == 0)
        return {};
    // Files still in the folder wait to be read; those read have moved away.
    QString text =
        QStringLiteral("\nOkunan dosya: %1 / %2").arg(batch->filesDone()).arg(batch->filesDone() + filesLeft);
    if (const double rate = batch->sheetsPerMinute(); rate > 0)
        text += QStringLiteral(", dakikada %1 kağıt").arg(qRound(rate));
    return text;
}

// Timer1 paces the reading tick at one second and Timer2 the preview at 100 ms; neither timer is
// started here.
OkuForm::OkuForm(QWidget* parent)
    : QWidget(parent), Timer1(new QTimer(this)), Timer2(new QTimer(this)), Uyar(new QSoundEffect(this)) {
    Timer1->setInterval(1000);
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &OkuForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &OkuForm::Timer2Timer);
}

// Order matters here: signals are cut first, the timers stop so no tick runs, and the batch, made
// over the folder source, is deleted before that source is disconnected.
OkuForm::~OkuForm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    Timer1->stop();
    Timer2->stop();
    delete m_batch;
    m_batch = nullptr;
    if (m_source)
        m_source->disconnectInput();
    if (m_folder)
        m_folder->disconnectInput();
}

QString OkuForm::cameraFailureText() {
    return QStringLiteral("Kameradan Görüntü Alınamıyor Lütfen \nKameranızın Takılı olduğundan veya \n"
                          "Driver Yazılımının Yüklü Olduğundan Emin Olunuz. ");
}

// Takes ownership: the new source is reparented to the window, and the old one is disconnected and
// deleted. Passing the source already held does nothing, so the source in use is never deleted;
// passing null leaves none, and videoSource then makes a CameraSource.
void OkuForm::setVideoSource(VideoSource* source) {
    if (m_source == source)
        return;
    if (m_source) {
        m_source->disconnectInput();
        delete m_source;
    }
    m_source = source;
    if (m_source) {
        m_source->setParent(this);
        connect(m_source, &VideoSource::errorOccurred, this, &OkuForm::sourceFailed);
    }
}

VideoSource* OkuForm::videoSource() {
    if (!m_source)
        setVideoSource(new CameraSource(this));
    return m_source;
}

// Made on first use with the folder stored under ResimKlasoru; its notes refresh the count labels.
FolderSource* OkuForm::folderSource() {
    if (!m_folder) {
        m_folder = new FolderSource(storedSetting("ResimKlasoru"), this);
        connect(m_folder, &VideoSource::errorOccurred, this, &OkuForm::sourceFailed);
        connect(m_folder, &FolderSource::noted, this, &OkuForm::showUnreadCount);
    }
    return m_folder;
}

// Made on first use. makeReader is called for each file and returns a reader that captures
// sheetKind and readSettings by value at that moment, so the batch's threads never touch the
// window. Each page read comes back to storeFolderPage.
FolderBatch* OkuForm::folderBatch() {
    if (!m_batch) {
        // The reader is made on the window thread for each file taken, with
        // the settings of that moment, and runs on the batch's threads.
        auto makeReader = [this] {
            return [kind = sheetKind(), settings = readSettings()](const QImage& frame) {
                return reader::readSheet(frame, kind, settings);
            };
        };
        m_batch = new FolderBatch(
            folderSource(), makeReader,
            [this](const FolderBatch::Page& page, QString* reason) { return storeFolderPage(page, reason); }, this);
        connect(m_batch, &FolderBatch::progressed, this, &OkuForm::showUnreadCount);
    }
    return m_batch;
}

// Stops the reading only: Timer2 keeps running, so the preview stays live, while the sheet outline
// from the last tick is dropped.
void OkuForm::haltReading() {
    Timer1->stop();
    m_seenFrame.reset();
    if (m_batch)
        m_batch->stop();
}

// Made on first use with the address stored under KameraAdresi.
PhoneSource* OkuForm::phoneSource() {
    if (!m_phone) {
        m_phone = new PhoneSource(this);
        m_phone->setAddress(storedSetting("KameraAdresi"));
        connect(m_phone, &VideoSource::errorOccurred, this, &OkuForm::sourceFailed);
    }
    return m_phone;
}

void OkuForm::sourceFailed(const QString& reason) {
    // Only a source in use that stopped while the button says "on": the
    // button then shows it off, and the teacher is told why.
    if (sender() != currentSource() || !isCameraOn() || currentSource()->isRunning())
        return;
    // The button is switched off before the message appears, so it already shows the camera off
    // while the box is open.
    CamOnClick();
    inform(reason);
}

// Only the phone and folder items carry data, so findData never matches a camera item; it returns
// -1 when the item is absent.
int OkuForm::folderItemIndex() const { return ComboBox1->findData(FolderSource::inputName()); }

int OkuForm::phoneItemIndex() const { return ComboBox1->findData(PhoneSource::inputName()); }

bool OkuForm::isFolderChosen() const {
    // The index check matters on an empty list: both currentIndex and folderItemIndex are then -1,
    // and without it the folder would count as chosen.
    return ComboBox1->currentIndex() >= 0 && ComboBox1->currentIndex() == folderItemIndex();
}

bool OkuForm::isPhoneChosen() const {
    return ComboBox1->currentIndex() >= 0 && ComboBox1->currentIndex() == phoneItemIndex();
}

// The camera is the fallback, also when nothing is chosen, and is made on demand.
VideoSource* OkuForm::currentSource() {
    if (isFolderChosen())
        return folderSource();
    if (isPhoneChosen())
        return phoneSource();
    return videoSource();
}

// Gives an empty string when there is no settings row or no such field.
QString OkuForm::storedSetting(const char* field) const {
    if (DM->TAyar->rowCount() == 0)
        return {};
    const db::Field* value = DM->TAyar->field(QString::fromLatin1(field));
    return value ? value->AsString() : QString();
}

// The folder, or else the phone, remembered is the input chosen at the next
// start; with neither a camera was chosen last.
void OkuForm::storeSetting(const char* field, const QString& value) {
    // Nothing is posted without a settings row, without the field, or when the value is already
    // stored; an empty value is written as null.
    db::Table& ayar = *DM->TAyar;
    db::Field* stored = ayar.field(QString::fromLatin1(field));
    if (ayar.rowCount() == 0 || !stored || stored->AsString() == value)
        return;
    if (!ayar.isEditing())
        ayar.Edit();
    stored->setValue(value.isEmpty() ? QVariant() : QVariant(value));
    if (!ayar.Post())
        inform(ayar.lastError());
}

// Finds the window's controls by objectName, which must all exist; the Q_ASSERT checks this only
// in debug builds. It then binds the two threshold edits to the settings and starts with the
// camera off, scanning stopped, the settings panel hidden and the lamp off. The four buttons are
// passed in by the caller.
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
    OturumListesi = findChild<SessionList*>(QStringLiteral("OturumListesi"));
    Q_ASSERT(ComboBox1 && CamOn && Basla && Led && ImageEn2 && ImageEn3 && Image1 && RzPanel6 && DKaydir && YKaydir &&
             ContrastSpin && LOgrAd && LOgrNo && OturumListesi);

    findChild<widgets::DBEdit*>(QStringLiteral("MinOkuma"))->bind(DM->DTAyar, QStringLiteral("MinOkuma"));
    findChild<widgets::DBEdit*>(QStringLiteral("RzDBEdit2"))->bind(DM->DTAyar, QStringLiteral("Ciftark"));

    SetImageIndex(CamOn, ImgCameraOff);
    showScanState(false);
    RzPanel6->hide();
    Led->setActive(false);

    connect(ComboBox1, &QComboBox::activated, this, &OkuForm::ComboBox1Select);
    connect(CamOn, &QAbstractButton::clicked, this, &OkuForm::CamOnClick);
    connect(Basla, &QAbstractButton::clicked, this, &OkuForm::BaslaClick);
    connect(cameraSettings, &QAbstractButton::clicked, this, &OkuForm::CameraSettingsClick);
    connect(settingsPanel, &QAbstractButton::clicked, this, &OkuForm::SettingsPanelClick);
    connect(deleteOne, &QAbstractButton::clicked, this, &OkuForm::DeleteOneClick);
    connect(deleteAll, &QAbstractButton::clicked, this, &OkuForm::DeleteAllClick);
    connect(OturumListesi, &SessionList::undoRequested, this, &OkuForm::undoEntry);
    connect(OturumListesi, &SessionList::entryOpened, this, &OkuForm::openListEntry);
    // The exam's result grid opens the sheet of the row double-clicked.
    if (auto* grid = findChild<QAbstractItemView*>(QStringLiteral("RzDBGrid1")))
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] {
            // The id field is named after the result table; an empty grid opens nothing, and -1
            // marks a sheet not opened from the session list.
            const QString id = keptsheet::idField(resultTable().TableName());
            if (!resultTable().IsEmpty())
                openSheet(resultTable().FieldByName(id)->AsLargeInt(), -1);
        });
    if (auto* close = findChild<QAbstractButton*>(QStringLiteral("SpeedButton8")))
        connect(close, &QAbstractButton::clicked, this, &OkuForm::SpeedButton8Click);
}

// The on and scanning states are read from the buttons' image indexes, so they change only through
// SetImageIndex; any index other than stopped counts as scanning.
bool OkuForm::isCameraOn() const { return ImageIndex(CamOn) == ImgCameraOn; }

bool OkuForm::isScanning() const { return ImageIndex(Basla) != ImgScanStopped; }

// A connected source returns true at once. Only the camera source gets the combo index as its
// video input, which holds because FormActivate lists the cameras first, before the phone and
// folder items.
bool OkuForm::Connect() {
    VideoSource* source = currentSource();
    if (source->isConnected())
        return true;
    if (source == m_source)
        source->selectVideoInput(ComboBox1->currentIndex());
    return source->connectInput();
}

void OkuForm::Disconnect() { currentSource()->disconnectInput(); }

bool OkuForm::event(QEvent* event) {
    // The base class handles the event first. A Show fills the list only while it is empty, so
    // later showings rely on activation alone.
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
    // The input the teacher chose stays chosen while it is still there, so
    // a message box closing does not switch cameras. At first the folder
    // remembered from the last start is chosen, else the first camera; with
    // neither nothing is chosen.
    const QString chosen = ComboBox1->currentText();
    // The list is rebuilt in a fixed order: the cameras, then the phone, then the folder. A camera
    // unplugged since it was chosen is no longer found by findText and falls back to the stored
    // settings.
    ComboBox1->clear();
    const QStringList cameras = videoSource()->videoInputs();
    ComboBox1->addItems(cameras);
    ComboBox1->addItem(PhoneSource::inputName(), PhoneSource::inputName());
    ComboBox1->addItem(FolderSource::inputName(), FolderSource::inputName());
    int index = ComboBox1->findText(chosen);
    if (index < 0) {
        // The folder is checked before the phone, so when both settings hold a value the folder
        // wins.
        if (!storedSetting("ResimKlasoru").isEmpty())
            index = folderItemIndex();
        else if (!storedSetting("KameraAdresi").isEmpty())
            index = phoneItemIndex();
        else
            index = cameras.isEmpty() ? -1 : 0;
    }
    ComboBox1->setCurrentIndex(index);
    // Remembered so ComboBox1Select can put back the input in use when a new choice is cancelled.
    m_chosenInput = index;
    // The chosen camera gets its input index through Connect and is released at once; the result
    // is not checked.
    if (index >= 0 && currentSource() == m_source) {
        Connect();
        Disconnect();
    }
    showUnreadCount();
}

// Returns true when the chosen folder or phone can be used; any index other than the folder's is
// treated as the phone. Picking again the same folder or address for the input already chosen
// keeps the camera running. Otherwise a running camera is switched off before the source changes,
// and the choice is stored.
bool OkuForm::askForSource(int index) {
    if (index == folderItemIndex()) {
        const QString picked =
            widgets::ChooseFolder(this, QStringLiteral("Okunacak Resimlerin Klasörü"), folderSource()->folder());
        // The program's own "okundu" or "okunamadi" holds sheets already sorted.
        const QString refusal = picked.isEmpty() ? QString() : FolderSource::refusalOf(picked);
        if (!refusal.isEmpty())
            inform(refusal, widgets::MessageKind::Warning);
        if (picked.isEmpty() || !refusal.isEmpty())
            return false;
        if (index == m_chosenInput && picked == folderSource()->folder())
            return true;
        if (isCameraOn())
            CamOnClick();
        folderSource()->setFolder(picked);
        storeSetting("ResimKlasoru", picked);
        return true;
    }
    const QString offered =
        phoneSource()->address().isEmpty() ? PhoneSource::exampleAddress() : phoneSource()->address();
    const QString typed =
        widgets::AskText(this, PhoneSource::inputName(),
                         QStringLiteral("Telefondaki kamera uygulamasının gösterdiği adres:"), offered)
            .trimmed();
    const QString refusal = typed.isEmpty() ? QString() : PhoneSource::refusalOf(typed);
    if (!refusal.isEmpty())
        inform(refusal, widgets::MessageKind::Warning);
    if (typed.isEmpty() || !refusal.isEmpty())
        return false;
    if (index == m_chosenInput && typed == phoneSource()->address())
        return true;
    if (isCameraOn())
        CamOnClick();
    phoneSource()->setAddress(typed);
    storeSetting("KameraAdresi", typed);
    // Choosing the phone clears the stored folder, since FormActivate would otherwise prefer the
    // folder at the next start.
    storeSetting("ResimKlasoru", QString());
    return true;
}

// When activated fires the combo already shows the new item, and currentSource reads the combo. It
// is therefore set back to m_chosenInput while the old input is switched off, so CamOnClick closes
// the source really in use.
void OkuForm::ComboBox1Select(int index) {
    const bool asks = index >= 0 && (index == folderItemIndex() || index == phoneItemIndex());
    if (asks) {
        // The input in use is switched off before another one opens; a
        // cancelled or refused choice keeps the input chosen before.
        const int chosen = index;
        ComboBox1->setCurrentIndex(m_chosenInput);
        if (!askForSource(chosen))
            return;
        ComboBox1->setCurrentIndex(chosen);
    } else {
        // Picking the camera already in use does nothing.
        if (index == m_chosenInput)
            return;
        if (isCameraOn()) {
            ComboBox1->setCurrentIndex(m_chosenInput);
            CamOnClick();
            ComboBox1->setCurrentIndex(index);
        }
        // A camera chosen forgets the folder and the phone.
        storeSetting("ResimKlasoru", QString());
        storeSetting("KameraAdresi", QString());
    }
    m_chosenInput = index;
    showUnreadCount();
}

// The two labels are made once, as children of the preview, and are hidden unless the folder is
// chosen. The notes label shows the newest three notes: with 5 notes mid(2) keeps the last three,
// with 2 mid(0) keeps both. It is at least 200 wide and sits at the preview's bottom, never above
// the count label.
void OkuForm::showUnreadCount() {
    if (!m_unreadLabel) {
        // Written over the live preview's corners, so the count and the
        // files left behind stay in sight wherever the window lays out its
        // controls.
        const QString style = QStringLiteral("background: rgba(255, 255, 255, 200); padding: 2px;");
        m_unreadLabel = new QLabel(ImageEn2);
        m_unreadLabel->setObjectName(QStringLiteral("LOkunamadi"));
        m_unreadLabel->setStyleSheet(style);
        m_unreadLabel->move(2, 2);
        m_notesLabel = new QLabel(ImageEn2);
        m_notesLabel->setObjectName(QStringLiteral("LKlasorNotu"));
        m_notesLabel->setStyleSheet(style + QStringLiteral(" color: #a00000;"));
        m_notesLabel->setWordWrap(true);
    }
    if (!isFolderChosen()) {
        m_unreadLabel->hide();
        m_notesLabel->hide();
        return;
    }
    const FolderSource* folder = folderSource();
    m_unreadLabel->setText(QStringLiteral("okunamadi klasörüne taşınan resim: %1").arg(folder->unreadCount()) +
                           batchProgressText(m_batch, folder->filesPresent()));
    m_unreadLabel->setToolTip(QDir::toNativeSeparators(folder->folder()));
    m_unreadLabel->adjustSize();
    m_unreadLabel->show();
    // The files that could not be read or moved, the newest three in sight
    // and all of them in the tip.
    const QStringList notes = folder->notes();
    m_notesLabel->setVisible(!notes.isEmpty());
    if (notes.isEmpty())
        return;
    m_notesLabel->setText(QStringLiteral("Okunamayan ya da taşınamayan dosyalar klasörde bırakıldı:\n") +
                          notes.mid(std::max<qsizetype>(0, notes.size() - 3)).join(QLatin1Char('\n')));
    m_notesLabel->setToolTip(notes.join(QLatin1Char('\n')));
    m_notesLabel->setFixedWidth(std::max(ImageEn2->width() - 4, 200));
    m_notesLabel->adjustSize();
    m_notesLabel->move(2, std::max(m_unreadLabel->height() + 4, ImageEn2->height() - m_notesLabel->height() - 2));
}

// While the folder batch runs, the preview shows the batch's last picture; otherwise it shows the
// source's frame with the outline from the last tick.
void OkuForm::Timer2Timer() {
    if (isFolderChosen() && m_batch && m_batch->isRunning())
        showImage(ImageEn2, m_batch->lastPicture());
    else
        showImage(ImageEn2, currentSource()->previewFrame(), m_seenFrame ? &*m_seenFrame : nullptr);
}

// On success only the preview timer starts; reading waits for the start button. On failure the
// source is disconnected and the reason shown.
bool OkuForm::switchCameraOn() {
    VideoSource* source = currentSource();
    if (!Connect() || !source->run()) {
        QString reason = source->errorText();
        // Only the folder and the phone in the list: the computer has no camera.
        if (source == m_source && ComboBox1->count() == 2)
            reason += QStringLiteral("\nKamera yerine bir klasördeki resimleri okutmak için kamera listesinden "
                                     "\"Resim Klasörü…\", bir telefonu kamera olarak kullanmak için \"Telefon "
                                     "Kamerası (IP)…\" seçiniz.");
        source->disconnectInput();
        inform(reason);
        return false;
    }
    SetImageIndex(CamOn, ImgCameraOn);
    CamOn->setText(QStringLiteral("Kamerayı KAPAT"));
    Timer2->start();
    return true;
}

// Toggles the camera. Switching off stops scanning first, re-binds the two threshold edits to the
// settings and then releases the source.
void OkuForm::CamOnClick() {
    if (!isCameraOn()) {
        switchCameraOn();
        return;
    }
    showScanState(false);
    haltReading();
    findChild<widgets::DBEdit*>(QStringLiteral("MinOkuma"))->bind(DM->DTAyar, QStringLiteral("MinOkuma"));
    findChild<widgets::DBEdit*>(QStringLiteral("RzDBEdit2"))->bind(DM->DTAyar, QStringLiteral("Ciftark"));

    switchCameraOff();
    setChoicesEnabled(true);
    scanningStopped();
}

// Leaves Timer1 alone; callers halt reading before calling this.
void OkuForm::switchCameraOff() {
    SetImageIndex(CamOn, ImgCameraOff);
    CamOn->setText(QStringLiteral("Kamerayı AÇ"));
    Disconnect();
    Timer2->stop();
    ImageEn2->clear();
    Led->setActive(false);
}

// Three cases: a source already running; a button showing off, which is switched on; and a button
// showing on over a lost camera, whose button is reset before reopening so a failure leaves it
// off.
bool OkuForm::ensureCameraRunning() {
    VideoSource* source = currentSource();
    if (source->isConnected() && source->isRunning())
        return true;
    if (!isCameraOn()) {
        CamOnClick();
        return isCameraOn();
    }
    // The button says "on" but the camera was lost: open it again, and
    // when that fails the button shows it off.
    SetImageIndex(CamOn, ImgCameraOff);
    CamOn->setText(QStringLiteral("Kamerayı AÇ"));
    return switchCameraOn();
}

// prepareScanning can refuse, and then scanning never starts.
void OkuForm::BaslaClick() {
    if (isScanning()) {
        stopScanning();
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

// Returns an empty string on success and a message otherwise. The filter goes on this window's own
// table, not on the shared definition table, and uses the key's first value as a number, e.g. "REF
// = 42".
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

// The camera must run before the choices are disabled. Corrections from an earlier run are
// forgotten, and the folder batch's counts restart with it.
void OkuForm::startScanning() {
    // No picture source, no scanning: the start button keeps its stopped state.
    if (!ensureCameraRunning()) {
        stopScanning();
        return;
    }
    setChoicesEnabled(false);
    showScanState(true);
    // The list shows the sheets of this run of scanning.
    OturumListesi->clearEntries();
    m_correctedReadings.clear();
    m_ticksWithoutFrame = 0;
    Timer1->start();
    // A folder is read as fast as the reader goes, not once a tick.
    if (isFolderChosen()) {
        folderBatch()->resetCounts();
        folderBatch()->start();
    }
}

// Any wait for a busy database is given up before scanning stops.
void OkuForm::stopScanning() {
    databaseFree();
    showScanState(false);
    haltReading();
    Led->setActive(false);
    setChoicesEnabled(true);
    scanningStopped();
}

void OkuForm::scanningStopped() {}

// The image index holds the state, while the icon shows the action the button would take next.
void OkuForm::showScanState(bool running) {
    SetImageIndex(Basla, running ? ImgScanRunning : ImgScanStopped);
    Basla->setIcon(ImageListIcon(running ? ImgScanStopped : ImgScanRunning));
    Basla->setText(running ? runningCaption() : stoppedCaption());
}

void OkuForm::tickDone(qint64) {}

// Connects the current source first, so its settings dialog has an input to show.
void OkuForm::CameraSettingsClick() {
    if (Timer2->isActive())
        BaslaClick();
    Connect();
    currentSource()->showSettings(this);
}

// Stops reading as stopScanning does; whether the preview stops as well is left to
// cameraFailureStopsPreview.
void OkuForm::cameraFailed() {
    showScanState(false);
    haltReading();
    if (cameraFailureStopsPreview())
        Timer2->stop();
    Led->setActive(false);
    setChoicesEnabled(true);
    scanningStopped();
    // A phone that stopped sending is a connection gone: it is closed, and
    // "Kamera Aç" connects again.
    if (isPhoneChosen())
        switchCameraOff();
    inform(cameraFailureText());
}

void OkuForm::tickFailed(const QString& text) {
    stopScanning();
    inform(text);
}

// The busy wait is cleared before scanning stops, so the notice does not stay up.
void OkuForm::resultNotStored(const QString& error) {
    databaseFree();
    tickFailed(QStringLiteral("Sınav sonucu kaydedilemedi. Tarama durduruldu.\n") + error);
}

// An invalid m_busySince means no wait is in progress: the first busy call starts the clock. While
// within WriteRetry::PatienceMs the notice shows and true tells the caller to try again; after
// that false makes the caller report the failure. databaseFree ends the wait.
bool OkuForm::waitForDatabase() {
    if (!m_busySince.isValid())
        m_busySince.start();
    if (m_busySince.elapsed() > db::WriteRetry::PatienceMs)
        return false;
    if (!m_busyNotice)
        m_busyNotice = new widgets::BusyNotice(this);
    m_busyNotice->setWaiting(true);
    return true;
}

void OkuForm::databaseFree() {
    m_busySince.invalidate();
    if (m_busyNotice)
        m_busyNotice->setWaiting(false);
}

// The folder path returns before tickDone, as do the failed ticks.
void OkuForm::Timer1Timer() {
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        // The folder's batch reads on its own; the tick only keeps its
        // counts in sight.
        if (isFolderChosen()) {
            // A sheet the database could not take yet (another program
            // holds it) stopped the batch while scanning goes on: it is
            // read again from that sheet.
            if (!folderBatch()->isRunning())
                folderBatch()->start();
            showUnreadCount();
            return;
        }
        VideoSource* source = currentSource();
        const QImage frame = source->newestFrame();
        // StartupTicks empty ticks are allowed only while the source runs; a null frame after that
        // counts as a camera failure.
        if (frame.isNull() && source->isRunning() && m_ticksWithoutFrame < StartupTicks) {
            // A camera that has just started may need a moment before its
            // first picture.
            ++m_ticksWithoutFrame;
            Led->setActive(false);
            return;
        }
        // A camera whose newest frame is older than two ticks has stopped
        // sending: reading it again would score a sheet no longer there.
        const bool stale = source->frameAge() > 2 * Timer1->interval();
        if (frame.isNull() || stale || readFrame(frame) == FrameRead::NoPicture) {
            cameraFailed();
            return;
        }
        // A frame read resets the grace count for the next camera start.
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

// Called by the batch for each page. A page error stops scanning and keeps the file. A reason is
// worked out for every read, and each reading without a sheet is listed under its file name.
FolderSource::Outcome OkuForm::storeFolderPage(const FolderBatch::Page& page, QString* reason) {
    if (!page.error.isEmpty()) {
        tickFailed(page.error);
        return FolderSource::Outcome::Kept;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const FrameRead read = storeSheet(page.read, page.keptPicture);
    // Every file of a folder counts: one that gave no sheet is listed too.
    *reason = folderReason(read, texts.SheetNumber, m_refusal);
    if (read == FrameRead::NotASheet || read == FrameRead::NoPicture || read == FrameRead::Refused) {
        SessionEntry entry;
        entry.state = SessionEntry::State::Unreadable;
        entry.time = QTime::currentTime();
        entry.reason = QFileInfo(page.path).fileName() + QStringLiteral(": ") + *reason;
        recordSheet(entry);
    }
    tickDone(elapsed.elapsed());
    return folderOutcome(read);
}

// Scanning stops before the question, also when the answer is No.
void OkuForm::DeleteOneClick() {
    if (!checkSelections())
        return;
    stopScanning();
    const QString question =
        currentResultName() + QStringLiteral(" Adlı Öğrencinin Sınav Kaydı Silinecek Emin misiniz ?");
    if (!confirm(question))
        return;
    deleteCurrentResult();
}

void OkuForm::DeleteAllClick() {
    if (!checkSelections())
        return;
    stopScanning();
    const QString question = examCode() + QStringLiteral("Nolu Sınavda TÜM Öğrenciler Silinecek Emin misiniz ?");
    if (!confirm(question))
        return;
    deleteExamResults();
}

void OkuForm::inform(const QString& text, widgets::MessageKind kind) { widgets::ShowMessage(this, text, kind); }

bool OkuForm::confirm(const QString& text) {
    // Only a clear Yes deletes; a box closed any other way is a No.
    return widgets::AskYesNo(this, text);
}

// Returns the picture unchanged without a frame size or with fewer than three corners. The painter
// is scaled from frame to picture coordinates: a 1920x1080 frame shown at 640x360 scales by one
// third. The cosmetic pen keeps its 3 pixel width under that scale; green marks an accepted sheet,
// red any other.
QImage drawSeenFrame(const QImage& shown, const SeenFrame& seen) {
    if (shown.isNull() || seen.frameSize.isEmpty() || seen.corners.size() < 3)
        return shown;
    QImage drawn = shown.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(seen.accepted ? QColor(0, 200, 0) : QColor(230, 0, 0), 3);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.scale(double(drawn.width()) / seen.frameSize.width(), double(drawn.height()) / seen.frameSize.height());
    painter.drawPolygon(seen.corners);
    return drawn;
}

// A null image clears the stored key, so the next picture is always drawn. The key joins the
// image's cache key with every corner and its accepted mark.
void OkuForm::showImage(QLabel* view, const QImage& image, const SeenFrame* seen) {
    if (image.isNull()) {
        view->clear();
        view->setProperty("shownImage", QVariant());
        return;
    }
    // The preview asks ten times a second: a picture already shown, with
    // the same frame over it, is not drawn again.
    QString key = QString::number(image.cacheKey());
    if (seen)
        for (const QPointF& corner : seen->corners)
            key += QStringLiteral(" %1,%2").arg(corner.x()).arg(corner.y()) + (seen->accepted ? u'+' : u'-');
    if (view->property("shownImage") == key && !view->pixmap().isNull())
        return;
    view->setProperty("shownImage", key);
    // A sheet of a few million pixels is made the label's size here, once:
    // drawn whole, the label would smooth it down at every paint, and
    // converting it whole costs the window thread tens of milliseconds.
    const QSize room = view->size() * view->devicePixelRatio();
    QImage shown = image;
    // Two steps: a fast cut to twice the room, then a smooth one to the room. With a 400x300 room,
    // a 4000x3000 sheet goes to 800x600 and then to 400x300; a 700x500 picture skips the first
    // step and, keeping its aspect, ends at 400x286.
    if (room.isValid() && (image.width() > 2 * room.width() || image.height() > 2 * room.height()))
        shown = image.scaled(room * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (room.isValid() && (shown.width() > room.width() || shown.height() > room.height()))
        shown = shown.scaled(room, view->hasScaledContents() ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    // Drawn on the picture at the label's size: a preview with no sheet
    // seen costs nothing more.
    if (seen)
        shown = drawSeenFrame(shown, *seen);
    view->setPixmap(QPixmap::fromImage(shown));
}

void OkuForm::showLastSheet(const QImage& sheet) { showImage(ImageEn3, sheet); }

int OkuForm::verticalShift() const { return DKaydir->value(); }

int OkuForm::horizontalShift() const { return YKaydir->value(); }

double OkuForm::contrastAmount() const { return ContrastSpin->value(); }

bool OkuForm::sessionAllowed() { return true; }

// The corners are listed clockwise from the top left so the polygon is drawn without crossing; the
// frame size is kept to scale it onto the preview.
FrameRead OkuForm::readFrame(const QImage& frame) {
    const reader::SheetRead read = reader::readSheet(frame, sheetKind(), readSettings());
    // The preview shows the frame found until the next tick.
    m_seenFrame.reset();
    if (const std::optional<reader::FrameQuad>& quad = read.head.pictureCorners)
        m_seenFrame = SeenFrame{QPolygonF{quad->topLeft, quad->topRight, quad->bottomRight, quad->bottomLeft},
                                frame.size(), read.accepted()};
    return storeSheet(read);
}

// Saves the refusal first, so folderReason can use it for every outcome. Stopped is returned only
// when sessionAllowed refuses. The last sheet picture is shown for every reading that gets past
// the camera check.
FrameRead OkuForm::storeSheet(const reader::SheetRead& read, const QByteArray& keptPicture) {
    m_refusal = read.head.refusal;
    if (read.cameraFailure())
        return FrameRead::NoPicture;
    if (!read.accepted()) {
        Led->setActive(false);
        return FrameRead::NotASheet;
    }
    Led->setActive(true);
    texts = read.texts;
    FrameRead stored = FrameRead::Stopped;
    // A sheet with a hand correction counts as stored without being written again.
    if (m_correctedReadings.contains(sheetKey(texts))) {
        // The sheet the teacher corrected by hand, still before the camera:
        // its reading must not undo the correction.
        stored = FrameRead::Stored;
    } else if (sessionAllowed()) {
        if (!read.head.refusal.isEmpty()) {
            // A number not read whole is never looked up: a digit lost
            // would store the sheet under another pupil.
            clearStudentValues();
            Image1->clear();
            LOgrNo->setStyleSheet(QString());
            sheetRefused(read.head.refusal);
            // A folder lists the file; a camera sounds once for the sheet held.
            const QString key = sheetKey(texts);
            // The sound plays once for each different refused reading; a folder lists its file
            // instead.
            if (!isFolderChosen() && key != m_refusedKey)
                playSheetSound(SessionEntry::State::Unreadable);
            m_refusedKey = key;
            stored = FrameRead::Refused;
        } else if (locateStudent(texts.SheetNumber)) {
            m_refusedKey.clear();
            LOgrNo->setStyleSheet(QString());
            std::optional<SessionEntry> entry = Hesapla(read, keptPicture);
            stored = entry ? FrameRead::Stored : FrameRead::NotStored;
            if (entry) {
                entry->sheetKey = sheetKey(texts);
                recordSheet(*entry);
            }
        } else {
            m_refusedKey.clear();
            clearStudentValues();
            Image1->clear();
            LOgrNo->setText(texts.SheetNumber);
            LOgrNo->setStyleSheet(QStringLiteral("color: #c00000;"));
            studentNotFound();
            SessionEntry entry;
            entry.state = SessionEntry::State::NoStudent;
            entry.time = QTime::currentTime();
            entry.number = texts.SheetNumber;
            entry.booklet = texts.SheetBooklet;
            entry.sheetKey = sheetKey(texts);
            // Kept in the list only, for the sheet view to give it its number.
            if (!isHeld(entry))
                entry.kept = std::make_shared<const keptsheet::Kept>(
                    keptsheet::encoded(keptsheet::keep(read, sheetKind(), readSettings(), formName(), keptPicture)));
            recordSheet(entry);
            stored = FrameRead::StudentNotFound;
        }
        fitBigLabels();
    }
    showLastSheet(read.head.working);
    return stored;
}

// Returns nullopt when nothing was stored. A busy database within its patience returns quietly, so
// the next tick or batch run tries again; any other failure stops scanning through
// resultNotStored. storeSheet turns nullopt into NotStored, which keeps a folder file.
std::optional<SessionEntry> OkuForm::Hesapla(const reader::SheetRead& read, const QByteArray& keptPicture) {
    const keptsheet::Kept kept = keptsheet::keep(read, sheetKind(), readSettings(), formName(), keptPicture);
    keptsheet::Keeping keeping;
    const resultstore::Stored stored =
        scoreSheet(*DM->Togrenci, texts, formName(),
                   keptsheet::keeping(DM->Data, resultTable().TableName(), kept, false, &keeping));
    if (!stored.stored) {
        if (!stored.busy || !waitForDatabase())
            resultNotStored(stored.error);
        return std::nullopt;
    }
    databaseFree();
    SessionEntry entry = entryOf(stored, keeping);
    entry.doubtful = texts.doubts.answerCount();
    return entry;
}

QString OkuForm::formName() const { return {}; }

// The state is New when no row was replaced, Updated when the replaced row changed, and Unchanged
// otherwise; only Updated carries the previous score. The rest comes from the row freshly read by
// its id.
SessionEntry OkuForm::entryOf(const resultstore::Stored& stored, const keptsheet::Keeping& keeping) {
    SessionEntry entry;
    entry.time = QTime::currentTime();
    entry.resultRef = stored.rowId;
    entry.state = !stored.replaced ? SessionEntry::State::New
                  : stored.changed ? SessionEntry::State::Updated
                                   : SessionEntry::State::Unchanged;
    if (entry.state == SessionEntry::State::Updated)
        entry.previousScore = scoreText(stored.previous.value(scoreField()).toDouble());
    entry.canUndo = keeping.previousKept;
    // The values as the database holds them now, whatever view the window shows.
    db::Table row;
    if (openResultRow(row, stored.rowId))
        fillEntry(entry, row);
    return entry;
}

// False also when the row is no longer there, e.g. after it was deleted.
bool OkuForm::openResultRow(db::Table& row, qint64 rowId) {
    return resultstore::openFiltered(row, resultTable(),
                                     keptsheet::idField(resultTable().TableName()) + QStringLiteral(" = ") +
                                         QString::number(rowId)) &&
           !row.IsEmpty();
}

// An entry with a result opens the stored sheet; one without, such as a student not found, opens
// the sheet kept in the list with row id 0.
void OkuForm::openListEntry(int listRow) {
    const SessionEntry& entry = OturumListesi->entry(listRow);
    if (entry.resultRef != 0)
        openSheet(entry.resultRef, listRow);
    else if (entry.kept)
        showSheetView(*entry.kept, {}, 0, listRow);
}

// The keys come from the result row only when that row can still be opened.
void OkuForm::openSheet(qint64 rowId, int listRow) {
    const std::optional<keptsheet::Kept> kept = keptsheet::load(DM->Data, resultTable().TableName(), rowId);
    if (!kept) {
        inform(QStringLiteral("Bu sonucun okunduğu kâğıt saklanmamış: sonuç, kâğıtlar saklanmaya başlamadan önce "
                              "kaydedilmiş."));
        return;
    }
    db::Table row;
    showSheetView(*kept, openResultRow(row, rowId) ? keysOf(row, *kept) : QStringList(), rowId, listRow);
}

// A child of the window shown as its own window, so it closes with it; its size is capped at
// 1000x720.
void OkuForm::showSheetView(const keptsheet::Kept& kept, const QStringList& keys, qint64 rowId, int listRow) {
    auto* view = new SheetView(kept, keys, this);
    view->setWindowFlag(Qt::Window);
    connect(view, &SheetView::saveRequested, this,
            [this, view, rowId, listRow] { saveCorrection(view, rowId, listRow); });
    view->resize(std::min(1000, window()->width()), std::min(720, window()->height()));
    view->show();
}

// A row id of 0 marks a sheet with no result yet. An existing row must still be there and belong
// to the exam now chosen. When the student named by the correction already has another row, the
// teacher decides whether it is overwritten.
void OkuForm::saveCorrection(SheetView* view, qint64 rowId, int listRow) {
    const keptsheet::Kept corrected = view->corrected();
    db::Table row;
    if (rowId != 0) {
        if (!openResultRow(row, rowId)) {
            inform(QStringLiteral("Bu sonuç artık kayıtlı değil: silinmiş olabilir."));
            return;
        }
        if (row.FieldByName(QStringLiteral("SinavKd"))->AsString() != examCode()) {
            inform(QStringLiteral("Bu sonuç şu an seçili olan sınavın değil. Düzeltmek için önce %1 kodlu sınavı "
                                  "seçiniz.")
                       .arg(row.FieldByName(QStringLiteral("SinavKd"))->AsString()));
            return;
        }
    }
    const QString number = corrected.texts.SheetNumber;
    if (!locateStudent(number)) {
        inform(QStringLiteral("%1 numaralı öğrenci seçili öğrenciler arasında bulunamadı.").arg(number));
        return;
    }
    const qint64 existing = resultstore::findRow(resultTable(), resultKey(*DM->Togrenci));
    if (existing != 0 && existing != rowId &&
        !confirm(QStringLiteral("%1 numaralı öğrencinin bu sınavda bir sonucu var.\nO sonucun yerine bu kâğıdın "
                                "sonucu yazılsın mı?")
                     .arg(number)))
        return;
    keptsheet::Keeping keeping;
    resultstore::Hooks hooks = keptsheet::keeping(DM->Data, resultTable().TableName(), corrected, true, &keeping);
    // A result moved to another student leaves its first student in the
    // same transaction; what was kept beside it goes with it.
    const bool moved = rowId != 0 && existing != rowId;
    // The old row is deleted inside the same transaction as the store, so either both happen or
    // neither does.
    if (moved) {
        hooks.within = [within = hooks.within, this, rowId](const resultstore::Stored& stored, QString* error) {
            return within(stored, error) && keptsheet::deleteRow(resultTable(), rowId, error);
        };
    }
    const resultstore::Stored stored = scoreSheet(*DM->Togrenci, corrected.texts, corrected.form, hooks);
    if (!stored.stored) {
        inform(QStringLiteral("Düzeltilen sonuç kaydedilemedi.\n") + stored.error, widgets::MessageKind::Warning);
        return;
    }
    // After a move the table view is refreshed, since a row has left it.
    if (moved)
        resultTable().Refresh();
    SessionEntry entry = entryOf(stored, keeping);
    entry.state = SessionEntry::State::Corrected;
    entry.doubtful = corrected.texts.doubts.answerCount();
    entry.sheetKey = sheetKey(corrected.texts);
    // Every list row of this result is replaced, plus the row it was opened from, each keeping its
    // own time.
    QList<int> rows = OturumListesi->rowsOfResult(rowId);
    if (listRow >= 0 && !rows.contains(listRow))
        rows << listRow;
    for (const int r : rows) {
        entry.time = OturumListesi->entry(r).time;
        OturumListesi->replaceEntry(r, entry);
    }
    // The original reading's key is kept, so the uncorrected sheet still before the camera does
    // not overwrite the correction.
    m_correctedReadings.insert(sheetKey(view->original().texts));
    updateCount();
    view->accept();
}

// Keeps the entry's number, time and key and takes the booklet and scores from the restored row;
// an undone entry cannot be undone again.
void OkuForm::undoEntry(int row) {
    SessionEntry entry = OturumListesi->entry(row);
    const resultstore::Stored stored = keptsheet::undo(resultTable(), entry.resultRef);
    if (!stored.stored) {
        inform(QStringLiteral("Önceki sonuç geri konamadı.\n") + stored.error);
        return;
    }
    const SessionEntry restored = entryOf(stored, {});
    entry.state = SessionEntry::State::Undone;
    entry.canUndo = false;
    entry.booklet = restored.booklet;
    entry.right = restored.right;
    entry.wrong = restored.wrong;
    entry.blank = restored.blank;
    entry.net = restored.net;
    entry.score = restored.score;
    entry.previousScore = restored.previousScore;
    OturumListesi->replaceEntry(row, entry);
    updateCount();
}

void OkuForm::sheetRefused(const QString& reason) {
    LOgrNo->clear();
    LOgrAd->setText(reason);
}

bool OkuForm::isHeld(const SessionEntry& entry) const {
    // A sheet left before the camera is read on every tick: the same sheet
    // again at the top of the list is the one still held.
    const SessionEntry* top = OturumListesi->newest();
    // Unreadable entries are never held, so each unreadable folder file gets its own line even
    // when two files read alike.
    return top && entry.state != SessionEntry::State::Unreadable && top->number == entry.number &&
           top->sheetKey == entry.sheetKey && top->hasResult() == entry.hasResult();
}

// A held sheet is neither listed nor sounded again.
void OkuForm::recordSheet(const SessionEntry& entry) {
    if (isHeld(entry))
        return;
    OturumListesi->addEntry(entry);
    playSheetSound(entry.state);
}

// The file path is relative to ExeDir, and sounds play only while Sesuyari is "True".
void OkuForm::playSheetSound(SessionEntry::State state) {
    const QString sound = sheetSoundFile(state);
    if (sound.isEmpty() || !soundsOn())
        return;
    // A missing or unplayable file only stays silent.
    const QString path = QDir(ExeDir).filePath(sound);
    if (!QFileInfo::exists(path))
        return;
    Uyar->setSource(QUrl::fromLocalFile(path));
    Uyar->play();
}

// Two readings share a key when all eleven texts match, which marks the same sheet read the same
// way.
QString OkuForm::sheetKey(const reader::SheetTexts& t) {
    return QStringList{t.SheetNumber, t.SheetSession, t.SheetBooklet, t.SheetAnswers, t.SheetBlock1,   t.SheetBlock2,
                       t.SheetBlock3, t.SheetBlock4,  t.SheetBlock5,  t.SheetVerbal,  t.SheetNumerical}
        .join(QLatin1Char('|'));
}

QString OkuForm::sheetSoundFile(SessionEntry::State state) {
    switch (state) {
    case SessionEntry::State::New:
    case SessionEntry::State::Unchanged:
        return QStringLiteral("ses/iyi.wav");
    case SessionEntry::State::Updated:
        return QStringLiteral("ses/guncellendi.wav");
    case SessionEntry::State::NoStudent:
    case SessionEntry::State::Unreadable:
        return QStringLiteral("ses/kotu.wav");
    case SessionEntry::State::Undone:
    case SessionEntry::State::Corrected:
        break;
    }
    return {};
}

bool OkuForm::soundsOn() {
    return DM->TAyar->rowCount() > 0 &&
           DM->TAyar->FieldByName(QStringLiteral("Sesuyari"))->AsString() == QLatin1String("True");
}

// Only labels with a positive bigPointSize are fitted. Sizes are tried downward from that size
// until the widest line fits, stopping at 8. Setting 36 on a text that first fits at 19 gives 19.
// The font is set only when it changes.
void OkuForm::fitBigLabels() {
    for (QLabel* label : findChildren<QLabel*>()) {
        const int biggest = label->property("bigPointSize").toInt();
        if (biggest <= 0)
            continue;
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        const int room = label->contentsRect().width() - 2 * label->margin();
        QFont font = label->font();
        int size = biggest;
        for (; size > 8; --size) {
            font.setPointSize(size);
            const QFontMetrics metrics(font);
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest <= room)
                break;
        }
        font.setPointSize(size);
        if (font != label->font())
            label->setFont(font);
    }
}

void OkuForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBigLabels();
}

// Each filter set here is restored when the window closes.
bool OkuForm::setTableFilter(db::Dataset& table, const QString& filter) { return m_filters.set(table, filter); }

void OkuForm::closeEvent(QCloseEvent* event) {
    m_filters.restore();
    QWidget::closeEvent(event);
}

QString OkuForm::Q(const QString& value) { return db::quoteString(value); }

// JPEG is tried first, then any format Qt can recognise; a picture that cannot be loaded ends up
// as a null image, which clears the view.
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

// The shared query runs the statements as given, one line each; the results view is refreshed only
// after success.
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
    // The number is converted to an integer first, so a number that is not numeric looks up 0.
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
    // The contrast and both shifts are read from the spin boxes at each call, so each folder file
    // gets the values of the moment it is taken.
    settings.contrast = contrastAmount();
    settings.DKaydir = verticalShift();
    settings.YKaydir = horizontalShift();
    return settings;
}

// The panel edits the settings row, which is created whole when missing.
void OkuForm::SettingsPanelClick() {
    editSettingsRow(*DM->TAyar);
    // Each click shows or hides the panel.
    RzPanel6->setVisible(!RzPanel6->isVisible());
}

// Saves the thresholds typed in the panel and closes it.
void OkuForm::SpeedButton8Click() {
    editSettingsRow(*DM->TAyar);
    if (!DM->TAyar->Post())
        inform(DM->TAyar->lastError());
    RzPanel6->hide();
}
