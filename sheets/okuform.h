#pragma once

#include "platform/widgets/busynotice.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/sharedfilters.h"
#include "platform/capture/folder_source.h"
#include "platform/capture/phone_source.h"
#include "sheets/folderbatch.h"
#include "sheets/keptsheet.h"
#include "sheets/reader/sheetread.h"
#include "sheets/sessionlist.h"

class SheetView;

#include <QElapsedTimer>
#include <QImage>
#include <QPolygonF>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <optional>

class Lamp;
class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QSoundEffect;
class QSpinBox;
class VideoSource;

namespace db {
class Dataset;
class Field;
class Table;
} // namespace db

namespace widgets {
class LookupComboBox;
} // namespace widgets

// What became of one frame in the reading tick.
enum class FrameRead {
    NoPicture,       // the frame holds no usable picture
    NotASheet,       // no answer sheet was taken from it
    StudentNotFound, // a sheet whose number is not among the chosen students
    Refused,         // a sheet whose number could not be read whole
    Stored,          // read, scored and its result stored
    NotStored,       // read, but its result was not stored (the window said why)
    Stopped,         // scanning stopped on it (a form-type mismatch)
};

// Where a folder's image goes after the tick read it: a stored sheet is
// done, a picture that gave no sheet or no student goes aside, and a sheet
// that stored nothing stays to be read again.
FolderSource::Outcome folderOutcome(FrameRead read);
// Why a picture went aside, as written beside it; empty when it did not.
// `refusal` is the reader's reason for a refused sheet.
QString folderReason(FrameRead read, const QString& sheetNumber, const QString& refusal);

// A folder batch's progress, as a line under the count of files set aside:
// files read out of those present, and sheets a minute; empty before the
// first file.
QString batchProgressText(const FolderBatch* batch, int filesLeft);

// The sheet's frame as the reader found it in a camera frame of frameSize:
// its corners (clockwise from the top left) and whether the sheet was
// accepted.
struct SeenFrame {
    QPolygonF corners;
    QSize frameSize;
    bool accepted = false;
};
// A preview picture (the camera frame at any size) with the frame found
// drawn over it: green when the sheet was accepted, red when not.
QImage drawSeenFrame(const QImage& shown, const SeenFrame& seen);

// What the three reading windows share: the camera and its on/off button,
// the start/stop button, the 100 ms preview and the 1000 ms reading tick,
// the lamp, the reading settings panel and the two delete buttons. Each
// window adds its selections, the rows it reads from a sheet and its
// scoring.
//
// The on/off states live in the buttons' picture indexes, as in the main
// window's picture list (ImgCameraOff/ImgCameraOn, ImgScanStopped/
// ImgScanRunning).
class OkuForm : public QWidget {
    Q_OBJECT

public:
    // Ticks that a running camera may take to deliver its first picture
    // before the window reports that it gives none.
    static constexpr int StartupTicks = 3;

    ~OkuForm() override;

    // The camera the window reads. The window takes ownership; without one
    // it opens the system's cameras on first use.
    void setVideoSource(VideoSource* source);
    VideoSource* videoSource();
    // The image folder offered after the cameras, as "Resim Klasörü…".
    FolderSource* folderSource();
    // What reads the folder while scanning, made on first use.
    FolderBatch* folderBatch();
    // A phone as the camera, offered as "Telefon Kamerası (IP)…".
    PhoneSource* phoneSource();
    // The source of the input chosen in the camera list: the folder, the
    // phone or the camera.
    VideoSource* currentSource();
    bool isFolderChosen() const;
    bool isPhoneChosen() const;

    bool isCameraOn() const;
    bool isScanning() const;

    // Handlers shared by the three windows.
    void CamOnClick();
    void BaslaClick();
    void CameraSettingsClick();
    void SettingsPanelClick();
    void SpeedButton8Click();
    void Timer1Timer();
    void Timer2Timer();
    void FormActivate();
    void DeleteOneClick();
    void DeleteAllClick();
    // An input chosen in the camera list; the folder item asks for a folder.
    void ComboBox1Select(int index);

    // Opens the chosen video input unless it is open already; false when it
    // cannot be opened (the source's errorText() says why).
    bool Connect();
    void Disconnect();

    QTimer* Timer1;
    QTimer* Timer2;
    // Plays what became of a sheet, when the settings row asks for sounds.
    QSoundEffect* Uyar;

    // The sheets read since Başla.
    SessionList* OturumListesi = nullptr;

    // The sound file, relative to the program folder, of a sheet's state:
    // one for a new result, one for a replaced result, one for a sheet
    // refused or without a student; none for the rest.
    static QString sheetSoundFile(SessionEntry::State state);

    // The message shown when the camera gives no picture.
    static QString cameraFailureText();

    // Reading a frame and storing what it gave are apart: a frame is read
    // with reader::readSheet(frame, sheetKind(), readSettings()) on any
    // thread, and storeSheet() takes the read on the window thread. Camera,
    // folder and every other source store through storeSheet().
    //
    // The kind of sheet the window reads.
    virtual reader::SheetKind sheetKind() const = 0;
    // The reading settings as they stand now: the settings row's thresholds
    // and the panel's shifts and contrast. Window thread only.
    reader::ReadSettings readSettings() const;
    // Stores one read sheet, on the window thread: the lamp, the session
    // marker's check, the student's lookup, the scoring and the result row,
    // the labels and the last sheet's picture. `keptPicture`, when given,
    // is the sheet's kept picture already encoded where it was read.
    FrameRead storeSheet(const reader::SheetRead& read, const QByteArray& keptPicture = {});

protected:
    explicit OkuForm(QWidget* parent = nullptr);

    // Finds the shared controls by name once the window's form is set up,
    // and connects their handlers.
    void bindSharedControls(QAbstractButton* cameraSettings, QAbstractButton* settingsPanel, QAbstractButton* deleteOne,
                            QAbstractButton* deleteAll);

    // Captions of the start button in its two states.
    virtual QString stoppedCaption() const = 0;
    virtual QString runningCaption() const = 0;
    // Start path: checks the selections, prepares the shared tables for the
    // tick; false stops the start (the window said why).
    virtual bool prepareScanning() = 0;
    // The selection checks that delete-one and delete-all run first.
    virtual bool checkSelections() = 0;
    // Every stop of scanning, whatever stopped it.
    virtual void scanningStopped();
    // Whether a camera that gives no picture also stops the preview.
    virtual bool cameraFailureStopsPreview() const = 0;

    // The choices of what is read (lesson, exam, class, branch): disabled
    // while scanning runs, so the rows stored match what the window shows.
    virtual QList<QWidget*> choiceControls() const = 0;
    // The exam choice and the shared definition table its list comes from.
    virtual widgets::LookupComboBox* examCombo() const = 0;
    virtual db::Table& definitionTable() const = 0;

    // Reads the definition row chosen in the exam combo into the window's
    // own copy, chosenExam(): the shared table's current row is moved by
    // other windows and filters. Returns the reason when it cannot (no exam
    // chosen, or its definition is gone), else empty.
    QString loadChosenExam();
    db::Table& chosenExam() const { return *m_exam; }
    // Checks an accepted sheet's session marker before the lookup; false
    // stops scanning (the window said why) and the sheet goes no further.
    virtual bool sessionAllowed();
    // Labels for a sheet whose number is not among the chosen students,
    // once every value of the previous student is gone.
    virtual void studentNotFound() = 0;
    // Labels for a sheet refused for its number: the reason, no student.
    void sheetRefused(const QString& reason);
    // Empties the labels of the last student's values, and their pictures.
    virtual void clearStudentValues() = 0;
    // Scores `sheet` for the student that is the current row of `student`,
    // stores it through the storing path with `hooks` added, and shows it in
    // the labels. `form` is the SBS-TEOG form type's name the sheet is
    // scored with. Not stored: the reason is in the error.
    virtual resultstore::Stored scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString& form,
                                           const resultstore::Hooks& hooks) = 0;
    // The tick's scoring of the sheet just read, for the student found: its
    // picture kept with the result. The sheet as the session list shows it,
    // or nothing when it was not stored (the window has then said why).
    std::optional<SessionEntry> Hesapla(const reader::SheetRead& read, const QByteArray& keptPicture);
    // The name of the form type sheets are read with now; empty but for SBS-TEOG.
    virtual QString formName() const;
    // The kind's result table and its score field.
    virtual db::Table& resultTable() const = 0;
    virtual QString scoreField() const = 0;
    // A score as the window shows it.
    virtual QString scoreText(double score) const = 0;
    // The session list's values of a stored result row.
    virtual void fillEntry(SessionEntry& entry, db::Dataset& row) const = 0;
    // The session list's entry of a stored result after a store: its values
    // as stored now, and what the store did.
    SessionEntry entryOf(const resultstore::Stored& stored, const keptsheet::Keeping& keeping);
    // "Geri Al" on a row of the session list.
    void undoEntry(int row);
    // The result row of the kind's table with the id, alone in `row`;
    // false when there is none.
    bool openResultRow(db::Table& row, qint64 rowId);
    // The sheet view of a session list row, or of a stored result (listRow
    // -1 when it was opened from the result grid).
    void openListEntry(int listRow);
    void openSheet(qint64 rowId, int listRow);
    void showSheetView(const keptsheet::Kept& kept, const QStringList& keys, qint64 rowId, int listRow);
    // "Kaydet" in the sheet view: the corrected sheet scored and stored as
    // the tick stores a sheet, marked as corrected by hand; a changed number
    // moves the result to that student, asking first when the student has
    // a result of the exam already.
    void saveCorrection(SheetView* view, qint64 rowId, int listRow);
    // The keys of a stored result's row laid over the kept sheet's answer
    // texts (sheetview::answerTexts).
    virtual QStringList keysOf(db::Dataset& row, const keptsheet::Kept& kept) const = 0;
    // The key of the chosen exam's result of the current student.
    virtual resultstore::Key resultKey(db::Dataset& student) const = 0;
    // The readings of the sheets corrected by hand since Başla.
    QSet<QString> m_correctedReadings;
    // Shows how many results the exam has.
    virtual void updateCount() = 0;
    // Lists a sheet at the top of the session list and plays its sound;
    // the sheet at the top held again before the camera adds nothing.
    void recordSheet(const SessionEntry& entry);
    // The sheet is the one at the top of the list, still held.
    bool isHeld(const SessionEntry& entry) const;
    // Plays the sound of a sheet's state when sounds are on.
    void playSheetSound(SessionEntry::State state);
    // The sounds switch of the settings row.
    static bool soundsOn();
    // Everything read from a sheet in one text: two readings of one sheet
    // give the same key.
    static QString sheetKey(const reader::SheetTexts& texts);

    // One frame read and stored on the window thread, as the camera's tick does.
    FrameRead readFrame(const QImage& frame);
    // Finds the student of the read number among the students chosen when
    // scanning started, making that row current.
    bool locateStudent(const QString& number);

    // Delete one: the text naming the current result row, and its deletion.
    virtual QString currentResultName() const = 0;
    virtual bool deleteCurrentResult() = 0;
    // Delete all: the question's exam code and the deletion of the exam's rows.
    virtual QString examCode() const = 0;
    virtual bool deleteExamResults() = 0;

    // Stops scanning as the stop button, the delete buttons and the tick's
    // failures do.
    void stopScanning();
    // Puts the start button and the tick into their running state.
    void startScanning();
    void cameraFailed();

    // Shows a failure of the tick once: scanning stops first, so the next
    // second does not show it again.
    void tickFailed(const QString& text);
    // A result row the database refused: scanning stops and the reason is
    // shown once.
    void resultNotStored(const QString& error);
    // A result another program kept the database from storing: scanning
    // goes on under the busy notice, and the sheet, still before the camera
    // or still the folder's current picture, is stored on a later tick.
    // False once the database has been busy past the patience of a write.
    bool waitForDatabase();
    void databaseFree();

    // Sets a filter on a shared table in three steps: filtering off, the
    // new text, filtering on. An empty text leaves the table unfiltered.
    // Closing the window puts back what the table had before.
    bool setTableFilter(db::Dataset& table, const QString& filter);
    // Text in single quotes with inner quotes doubled, for filters and SQL.
    static QString Q(const QString& value);

    // Shows the JPEG picture of a blob field; an empty field empties the
    // view, and bytes that are no picture leave it empty too.
    static void GetJpegImageFromBlobField(QLabel* view, db::Field* field);

    // Runs a delete statement of the given lines on the scratch query and
    // refreshes the result table; a failure is shown and changes nothing.
    bool runDelete(const QStringList& lines, db::Dataset& results);

    // Message boxes of the window: confirmation-style unless said otherwise.
    void inform(const QString& text, widgets::MessageKind kind = widgets::MessageKind::Confirmation);
    bool confirm(const QString& text);

    // The last accepted sheet, shown in ImageEn3.
    void showLastSheet(const QImage& sheet);
    // With `seen`, the frame the reader found is drawn over the picture.
    static void showImage(QLabel* view, const QImage& image, const SeenFrame* seen = nullptr);

    // The reading settings chosen in the window.
    int verticalShift() const;
    int horizontalShift() const;
    double contrastAmount() const;

    // The texts of the last accepted sheet, which the scoring reads.
    reader::SheetTexts texts;

    QComboBox* ComboBox1 = nullptr;
    QAbstractButton* CamOn = nullptr;
    QAbstractButton* Basla = nullptr;
    Lamp* Led = nullptr;
    QLabel* ImageEn2 = nullptr;
    QLabel* ImageEn3 = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* RzPanel6 = nullptr;
    QSpinBox* DKaydir = nullptr;
    QSpinBox* YKaydir = nullptr;
    QSpinBox* ContrastSpin = nullptr;
    QLabel* LOgrAd = nullptr;
    QLabel* LOgrNo = nullptr;

    // Called after every tick that processed its frame, with its duration.
    virtual void tickDone(qint64 milliseconds);

    // The labels in large type (those with a "bigPointSize" property) take
    // the largest size up to that one at which their text fits whole.
    void fitBigLabels();
    // Shows the scanning state on the start button: its picture index is
    // the state, its icon what a click does (start or stop).
    void showScanState(bool running);

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Switches the camera (or folder) on; false, with the reason shown and
    // the button left off, when it cannot be opened or run.
    bool switchCameraOn();
    bool ensureCameraRunning();
    // A source that failed while in use.
    void sourceFailed(const QString& reason);
    // A page the batch read from the folder, stored; the outcome its file
    // is settled with.
    FolderSource::Outcome storeFolderPage(const FolderBatch::Page& page, QString* reason);
    // Stops the tick and the folder's batch.
    void haltReading();
    void showUnreadCount();
    // Switches the camera (or folder, or phone) off: its button, the preview
    // and the lamp.
    void switchCameraOff();
    int folderItemIndex() const;
    int phoneItemIndex() const;
    // The item of a chosen folder or phone: asks for the folder or the
    // address; false when cancelled or refused (the window said why).
    bool askForSource(int index);
    // The folder and the phone's address remembered in the settings row.
    QString storedSetting(const char* field) const;
    void storeSetting(const char* field, const QString& value);
    void setChoicesEnabled(bool enabled);

    QPointer<VideoSource> m_source;
    FolderSource* m_folder = nullptr;
    FolderBatch* m_batch = nullptr;
    // The frame found at the last camera tick, drawn over the preview.
    std::optional<SeenFrame> m_seenFrame;
    PhoneSource* m_phone = nullptr;
    QLabel* m_unreadLabel = nullptr;
    QLabel* m_notesLabel = nullptr;
    int m_chosenInput = -1;
    db::Table* m_exam = nullptr;
    widgets::SharedFilters m_filters;
    int m_ticksWithoutFrame = 0;
    QString m_refusal; // of the last frame read
    // The refused sheet last read by the camera, which sounded once.
    QString m_refusedKey;
    QElapsedTimer m_busySince; // since the database was first found busy
    widgets::BusyNotice* m_busyNotice = nullptr;
};
