/*
 * Qt Test case for the KTT reading window, run offscreen with an ImageSource fed by pictures from
 * kttSheet instead of a camera. Each test gets a fresh fixture database with two lessons, two
 * class-7 students and two KTT exams. It builds the window, chooses lesson and exam through the
 * combo lists as a user would, and calls the window's click and timer slots directly instead of
 * waiting on timers. Outcomes are read from the SnvSonuc table, the window's labels and buttons,
 * and the texts the scripted dialogs recorded. init must run before any helper, and cleanup
 * deletes the window before the fixture.
 */
#include "platform/widgets/imagelist.h"
#include "readwinfixture.h"
#include "sheetpicture.h"

#include "schooldb/programvalues.h"
#include "platform/capture/image_source.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/lamp.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "sheets/kttoku.h"
#include "sheets/reader/sheetread.h"
#include "tests/common/controls.h"
#include "tests/common/readable.h"
#include "tests/common/images.h"
#include "ui_kttoku.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>
#include <QTimer>
#include <QDir>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>

namespace {

// The five letters repeated eight times: forty answers, with answer i being "ABCDE"[i % 5].
const QString KeyA = QStringLiteral("ABCDEABCDEABCDEABCDEABCDEABCDEABCDEABCDE");
// Student 42's sheet: 30 right, 7 wrong, 3 blank against key A.
const QString Answers42 = QStringLiteral("ABCDEABCDEABCDEABCDEABCDEABCDEBCDEABC   ");

// An 8 × 8 JPEG of one colour, for storing as a grade picture in the settings row.
QByteArray jpeg(QColor colour) { return encodedImage("JPEG", {8, 8}, colour); }

} // namespace

// The KTT reading window driven offscreen with pictures in place of a camera.
class TestKttOku : public QObject {
    Q_OBJECT

private:
    // Recreated by every init, so each test starts from its own database.
    std::unique_ptr<ReadWinFixture> f;
    // Records every message text the window shows, so tests can check that a box appeared, or that
    // none did, without a modal loop.
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;
    // QPointer turns null if the window is destroyed elsewhere, so cleanup's delete never reaches
    // a freed window.
    QPointer<TKTTOkuFrm> w;
    // Kept so tests can advance frames, disconnect the input or read its state.
    ImageSource* source = nullptr;

    // The result table the window writes to; tests read its current row after each stored sheet.
    db::Table& results() { return *f->dm->TSnvSonuc; }

    // The reading window is a top-level window of its own.
    void openWindow(const QList<QImage>& frames) {
        // A QVERIFY failing here returns only from openWindow; the test goes on but is already
        // marked failed.
        w = new TKTTOkuFrm;
        source = new ImageSource(frames);
        w->setVideoSource(source);
        QVERIFY(showActive(w));
    }

    // Chooses as the teacher does: the list opened, a click on the item.
    static void choose(QComboBox* combo, const QString& text, int occurrence = 0) {
        // The text is the failure message, so a missing item names itself.
        QVERIFY2(clickItem(combo, text, occurrence), qPrintable(text));
    }

    void chooseExam(const QString& lesson = "Matematik", const QString& code = "M1") {
        choose(w->ui->Ders, lesson);
        choose(w->ui->Sinavkd, code);
    }

    void setPicture(const char* field, const QByteArray& bytes) {
        db::Table& ayar = *f->dm->TAyar;
        ayar.First();
        ayar.Edit();
        // Writes raw bytes to a picture field of the first Ayar row; the bytes need not be a valid
        // image.
        ayar.FieldByName(field)->setAsBytes(bytes);
        QVERIFY(ayar.Post());
    }

private slots:
    void init() {
        f = std::make_unique<ReadWinFixture>();
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        // Must end with a separator, as later code and tests build paths by appending to ExeDir.
        ExeDir = QDir(qEnvironmentVariable("KALEVRA_SOURCE_DIR")).absolutePath() + QLatin1Char('/');
        f->setSettings(10, 3, "False");
        f->addLesson("Matematik");
        f->addLesson("Türkçe");
        f->addStudent(42, "7", "A", "Ayşe", "Yılmaz");
        f->addStudent(43, "7", "B", "Mehmet", "Kaya");
        // Key A scored with 100 and 4: the expected results below agree with net = right − wrong /
        // 4 and score = net × 100 / 40.
        f->addKttExam("Matematik", "M1", "Birinci Yazılı", KeyA, {}, 100, 4);
        // An exam with no key, for the warning tests.
        f->addKttExam("Türkçe", "T1", "Türkçe Yazılı", {});
    }
    void cleanup() {
        // The window goes before the fixture, while the database it reads and writes still exists.
        delete w;
        dialogs.reset();
        f.reset();
    }

    // The exam list shows code and name of the chosen lesson's exams; the
    // class/branch list shows branch and class of every pair.
    void listsShowTheirColumns() {
        openWindow({});
        choose(w->ui->Ders, "Matematik");
        // Only M1 belongs to Matematik; T1 is filtered out.
        QCOMPARE(w->ui->Sinavkd->count(), 1);
        QCOMPARE(w->ui->Sinavkd->listRow(0), QStringList({"M1", "Birinci Yazılı"}));
        QCOMPARE(w->ui->SubeCombo->count(), 2);
        QSet<QString> pairs;
        // A set, because the order of the two pairs in the list is not fixed by the test.
        for (int row = 0; row < 2; ++row)
            pairs << w->ui->SubeCombo->listRow(row).join('/');
        QCOMPARE(pairs, QSet<QString>({"A/7", "B/7"}));
        // The box shows class and branch of the chosen pair.
        choose(w->ui->SubeCombo, "7/B");
        QCOMPARE(w->ui->SubeCombo->currentText(), QString("7/B"));
        QCOMPARE(w->ui->SubeCombo->chosenText("Sube"), QString("B"));
        QCOMPARE(w->ui->SubeCombo->chosenText("Sinif"), QString("7"));
    }

    // The main road: a sheet held for three seconds is one row, written as
    // new once and updated twice, and shown in the labels.
    void heldSheetGivesOneRow() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        QCOMPARE(w->windowTitle(), QString("Matematik Dersi - Birinci Yazılı Sınavı"));
        // The row read back into the view after the second and third store.
        QSignalSpy updated(&results(), &db::Dataset::rowChanged);

        w->BaslaClick();
        QVERIFY(w->isScanning());
        QVERIFY(w->isCameraOn());
        QCOMPARE(w->ui->Basla->text(), QString("TARAMAYI DURDUR"));
        QVERIFY(w->Timer1->isActive());
        // Three ticks on the same frame: the first inserts, the next two update the same row.
        for (int i = 0; i < 3; ++i)
            w->Timer1Timer();

        QCOMPARE(f->count("SnvSonuc"), 1);
        // Two row changes for the second and third store, and still one row in the table.
        QCOMPARE(updated.count(), 2);
        QCOMPARE(results().RecordCount(), 1);
        QVERIFY(dialogs->texts().isEmpty());
        QVERIFY(w->ui->Led->isActive());
        QVERIFY(!w->ui->ImageEn3->pixmap().isNull());

        QCOMPARE(results().FieldByName("OgrNo")->AsInteger(), 42);
        QCOMPARE(results().FieldByName("KT")->AsString(), QString("A"));
        QCOMPARE(results().FieldByName("D")->AsInteger(), 30);
        QCOMPARE(results().FieldByName("Y")->AsInteger(), 7);
        // 30 − 7 / 4 = 28.25; the score 28.25 × 100 / 40 = 70.625 is shown as 70.63.
        QCOMPARE(results().FieldByName("N")->AsFloat(), 28.25);
        QCOMPARE(results().FieldByName("Puan")->AsFloat(), 70.63);
        // One letter per question in order: 30 D, then 7 Y, then 3 B for the blanks.
        QCOMPARE(results().FieldByName("Kontrol")->AsString(), QString("DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDYYYYYYYBBB"));

        QCOMPARE(w->ui->LOgrNo->text(), QString("42"));
        QCOMPARE(w->ui->LOgrAd->text(), QString("Ayşe\nYılmaz"));
        QCOMPARE(w->ui->LSNF->text(), QString("7/A"));
        QCOMPARE(w->ui->LKT->text(), QString("A"));
        QCOMPARE(w->ui->LSoruS->text(), QString("40"));
        QCOMPARE(w->ui->LDogru->text(), QString("30"));
        QCOMPARE(w->ui->LYanlis->text(), QString("7"));
        QCOMPARE(w->ui->LNet->text(), QString("28.25"));
        QCOMPARE(w->ui->LPuan->text(), QString("70.63"));
        QCOMPARE(w->ui->LYuzde->text(), QString("70.63"));
        QCOMPARE(w->ui->OgrSay->text(), QString("Okunan Öğrenci Sayısı 1 Adet"));
        QCOMPARE(w->ui->RzDBGrid1->model()->rowCount(), 1);
    }

    void unknownStudentWritesNothing() {
        openWindow({kttSheet("0077", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(w->ui->LOgrAd->text(), QString("77 Nolu Öğrenci\n Bu Sınıfta Bulunamadı"));
        QCOMPARE(results().RecordCount(), 0);
        // Dropping the filter shows that no row exists even outside the chosen exam.
        results().setFiltered(false);
        QCOMPARE(results().RecordCount(), 0);
        QVERIFY(!w->ui->ImageEn3->pixmap().isNull());
        // An unknown number is not an error: scanning goes on.
        QVERIFY(w->isScanning());
    }

    // Sheets read on another thread, with no window or database, are stored
    // by the window as its tick stores them. The read holds the whole sheet,
    // booklet and answers too, even for a number that is no student's.
    void sheetReadOnAnotherThreadIsStored() {
        openWindow({});
        chooseExam();
        w->BaslaClick();
        const QImage known = kttSheet("0042", "A", Answers42);
        const QImage unknown = kttSheet("0077", "B", Answers42);
        // Settings are taken on the main thread; the worker then touches only the images and these
        // settings.
        const reader::ReadSettings settings = w->readSettings();
        reader::SheetRead knownRead;
        reader::SheetRead unknownRead;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            knownRead = reader::readSheet(known, reader::SheetKind::KTT, settings);
            unknownRead = reader::readSheet(unknown, reader::SheetKind::KTT, settings);
        }));
        worker->start();
        // The wait bounds a hung read at one minute; a timeout fails the test.
        QVERIFY(worker->wait(60000));

        QVERIFY(unknownRead.accepted());
        QCOMPARE(unknownRead.texts.SheetNumber, QString("77"));
        QCOMPARE(unknownRead.texts.SheetBooklet, QString("B"));
        QCOMPARE(unknownRead.texts.SheetAnswers, Answers42);
        // Stored only after the read, back on the main thread, so the database is never touched by
        // the worker.
        QCOMPARE(w->storeSheet(unknownRead), FrameRead::StudentNotFound);
        QCOMPARE(w->ui->LOgrAd->text(), QString("77 Nolu Öğrenci\n Bu Sınıfta Bulunamadı"));
        QCOMPARE(results().RecordCount(), 0);

        QCOMPARE(w->storeSheet(knownRead), FrameRead::Stored);
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(results().FieldByName("OgrNo")->AsInteger(), 42);
        QCOMPARE(results().FieldByName("Puan")->AsFloat(), 70.63);
        QVERIFY(w->ui->Led->isActive());
        QVERIFY(!w->ui->ImageEn3->pixmap().isNull());

        reader::SheetRead desk;
        // A default read with head.accepted false stands for a frame that holds no sheet.
        desk.head.accepted = false;
        QCOMPARE(w->storeSheet(desk), FrameRead::NotASheet);
        QVERIFY(!w->ui->Led->isActive());
        // The row of student 42 stays; a non-sheet neither adds nor removes rows.
        QCOMPARE(results().RecordCount(), 1);
    }

    // With a class and branch chosen only their students are found.
    void branchNarrowsTheLookup() {
        openWindow({kttSheet("0043", "A", Answers42)});
        chooseExam();
        // Student 43 is in 7/B, so choosing 7/A must hide that student even though the number
        // exists.
        choose(w->ui->SubeCombo, "7/A");
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(w->ui->LOgrAd->text(), QString("43 Nolu Öğrenci\n Bu Sınıfta Bulunamadı"));
        QCOMPARE(results().RecordCount(), 0);
    }

    void frameThatIsNoSheetIsIgnored() {
        // A plain gray frame with no printed frame on it.
        QImage desk(640, 480, QImage::Format_RGB32);
        desk.fill(QColor(120, 120, 120));
        openWindow({desk});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        QVERIFY(!w->ui->Led->isActive());
        QVERIFY(w->isScanning());
        // A frame that is no sheet is skipped quietly: no box and no Led.
        QVERIFY(dialogs->texts().isEmpty());
        QCOMPARE(results().RecordCount(), 0);
    }

    void emptyCameraStopsScanning() {
        openWindow({});
        chooseExam();
        w->BaslaClick();
        QVERIFY(w->Timer1->isActive());
        // A running camera gets a few seconds for its first picture.
        for (int i = 0; i < OkuForm::StartupTicks; ++i)
            w->Timer1Timer();
        QVERIFY(dialogs->texts().isEmpty());
        QVERIFY(w->isScanning());
        w->Timer1Timer();
        QCOMPARE(dialogs->texts(), QStringList{OkuForm::cameraFailureText()});
        QCOMPARE(OkuForm::cameraFailureText(),
                 QString("Kameradan Görüntü Alınamıyor Lütfen \nKameranızın Takılı olduğundan veya \n"
                         "Driver Yazılımının Yüklü Olduğundan Emin Olunuz. "));
        QVERIFY(!w->isScanning());
        // The start button shows the stopped image and text again after a camera failure.
        QCOMPARE(w->ui->Basla->property("imageIndex").toInt(), int(ImgScanStopped));
        QCOMPARE(w->ui->Basla->text(), QString("TARAMAYI BAŞLAT"));
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(!w->Timer2->isActive());
        QVERIFY(!w->ui->Led->isActive());
    }

    // A camera that was lost gives no picture at once: no waiting.
    void disconnectedCameraFailsAtOnce() {
        openWindow({});
        chooseExam();
        w->BaslaClick();
        // A lost input fails on the first tick, without the startup grace.
        source->disconnectInput();
        w->Timer1Timer();
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY(!w->isScanning());
    }

    void startNeedsLessonAndExam_data() {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("message");
        // An empty lesson means the lesson box is left unchosen.
        QTest::newRow("no lesson") << ""
                                   << "Öncelikle Ders Seçiniz.";
        QTest::newRow("no exam") << "Matematik"
                                 << "Öncelikle Sınav Seçiniz.";
    }
    void startNeedsLessonAndExam() {
        QFETCH(QString, lesson);
        QFETCH(QString, message);
        openWindow({kttSheet("0042", "A", Answers42)});
        if (!lesson.isEmpty())
            choose(w->ui->Ders, lesson);
        w->BaslaClick();
        QCOMPARE(dialogs->lastText(), message);
        QVERIFY(!w->isScanning());
        QVERIFY(!w->isCameraOn());
        QVERIFY(!w->Timer1->isActive());
    }

    void examWithoutKeyWarnsAndStarts() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam("Türkçe", "T1");
        // Shown as soon as T1 is chosen, and again by start; the box is cleared between the two so
        // start's own warning is counted.
        const QString warning =
            "Seçilen Sınava Ait Cevap Anahtarı Girilmemiş.! LÜTFEN ÖNCELİKLE CEVAP ANAHTARINI GİRİNİZ.!";
        QCOMPARE(dialogs->lastText(), warning);
        dialogs->clear();
        w->BaslaClick();
        QCOMPARE(dialogs->texts(), QStringList{warning});
        // The warning does not stop scanning.
        QVERIFY(w->isScanning());
    }

    void resultListStartsEmpty() {
        // A stored row exists before the window opens, yet the grid and count stay empty until its
        // exam is chosen.
        ReadWinFixture::put(results(), {{"Ders", "Matematik"}, {"SinavKd", "M1"}, {"OgrNo", 42}});
        openWindow({});
        QCOMPARE(w->ui->RzDBGrid1->model()->rowCount(), 0);
        // The empty count uses a different wording from the counted one below.
        QCOMPARE(w->ui->OgrSay->text(), QString("Okunan Öğrenci Sayısı: 0"));
        QCOMPARE(w->windowTitle(), QString());
        chooseExam();
        QCOMPARE(w->ui->RzDBGrid1->model()->rowCount(), 1);
        QCOMPARE(w->ui->OgrSay->text(), QString("Okunan Öğrenci Sayısı 1 Adet"));
    }

    // The settings button while the preview runs starts scanning (after the
    // usual checks) before the settings appear.
    void cameraSettingsStartScanningFirst() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->CamOnClick();
        bool shown = false;
        // Queued before the click, it runs inside the settings dialog's modal loop and closes it;
        // without a modal dialog shown stays false.
        QTimer::singleShot(0, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                shown = true;
                dialog->close();
            }
        });
        // click blocks until the dialog closes.
        w->ui->Camayar->click();
        QVERIFY(shown);
        QVERIFY(w->isScanning());
    }

    void cameraButtonSwitchesOnAndOff() {
        openWindow({kttSheet("0042", "A", Answers42)});
        QCOMPARE(w->ui->CamOn->property("imageIndex").toInt(), int(ImgCameraOff));
        w->CamOnClick();
        QCOMPARE(w->ui->CamOn->property("imageIndex").toInt(), int(ImgCameraOn));
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı KAPAT"));
        QVERIFY(source->isConnected() && source->isRunning());
        QVERIFY(w->Timer2->isActive());
        // One preview tick fills the preview picture.
        w->Timer2Timer();
        QVERIFY(!w->ui->ImageEn2->pixmap().isNull());

        chooseExam();
        w->BaslaClick();
        // Switching the camera off while scanning also stops scanning and both timers, and clears
        // the preview.
        w->CamOnClick();
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı AÇ"));
        QVERIFY(!source->isConnected());
        QVERIFY(!w->isScanning());
        QVERIFY(!w->Timer1->isActive() && !w->Timer2->isActive());
        QVERIFY(w->ui->ImageEn2->pixmap().isNull());
    }

    // Activating the window again (after one of its own message boxes, for
    // instance) must not release a running camera.
    void activationKeepsTheRunningCamera() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        QVERIFY(source->isConnected());
        // Sent before FormActivate, as the window would receive it after one of its own boxes
        // closes.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        w->FormActivate();
        QVERIFY(source->isConnected());
        QVERIFY(source->isRunning());
        w->Timer1Timer();
        // The running camera still gives a sheet, and it is stored.
        QCOMPARE(results().RecordCount(), 1);
    }

    void activationProbesAStoppedCamera() {
        openWindow({kttSheet("0042", "A", Answers42)});
        w->FormActivate();
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        // The cameras, then the phone and the image folder.
        QCOMPARE(inputs->count(), source->videoInputs().size() + 2);
        QCOMPARE(inputs->itemText(inputs->count() - 2), QString("Telefon Kamerası (IP)…"));
        QCOMPARE(inputs->itemText(inputs->count() - 1), QString("Resim Klasörü…"));
        QCOMPARE(inputs->currentIndex(), 0);
        QVERIFY(!source->isConnected());
    }

    // Activation keeps the input the teacher chose.
    void activationKeepsTheChosenInput() {
        struct TwoInputs : ImageSource {
            using ImageSource::ImageSource;
            // Two camera inputs give a list of 2 + 2 = 4 items.
            QStringList videoInputs() override { return {"Kamera 1", "Kamera 2"}; }
        };
        w = new TKTTOkuFrm;
        auto* twoInputs = new TwoInputs(QList<QImage>{kttSheet("0042", "A", Answers42)});
        w->setVideoSource(twoInputs);
        // Shown without activation, so FormActivate below is the only activation checked.
        w->show();
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        QCOMPARE(inputs->count(), 4);
        QCOMPARE(inputs->currentIndex(), 0);
        inputs->setCurrentIndex(1);
        w->FormActivate();
        QCOMPARE(inputs->currentIndex(), 1);
        w->CamOnClick();
        // The camera opened is the second input, index 1, the one chosen before activation.
        QCOMPARE(twoInputs->selectedVideoInput(), 1);
    }

    // With sounds on, a new result and a sheet without a student sound
    // apart; a sheet held before the camera sounds once.
    void soundsTellWhatBecameOfTheSheet_data() {
        QTest::addColumn<QString>("sesuyari");
        QTest::addColumn<bool>("sounds");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
        // Only the exact text "True" turns sounds on; "true" does not.
        QTest::newRow("true") << "true" << false;
    }
    void soundsTellWhatBecameOfTheSheet() {
        QFETCH(QString, sesuyari);
        QFETCH(bool, sounds);
        f->setSettings(10, 3, sesuyari);
        openWindow({kttSheet("0042", "A", Answers42), kttSheet("0077", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        const auto played = [this] { return QFileInfo(w->Uyar->source().toLocalFile()).fileName(); };
        w->Timer1Timer();
        QCOMPARE(played(), QString(sounds ? "iyi.wav" : ""));
        // The second frame is student 77, who is in no class here, so the bad sound is expected.
        source->advance();
        w->Timer1Timer();
        QCOMPARE(played(), QString(sounds ? "kotu.wav" : ""));
        // The source is cleared so the third tick, on the same sheet, shows whether anything plays
        // again.
        w->Uyar->setSource(QUrl());
        w->Timer1Timer();
        QVERIFY(w->Uyar->source().isEmpty());
    }

    // Neither a missing sound nor a broken grade picture keeps the row from
    // being stored.
    void missingSoundAndBrokenPictureStillStore() {
        // ExeDir points at the fixture's folder instead of the source folder.
        ExeDir = f->dir.path() + QLatin1Char('/');
        f->setSettings(10, 3, "True");
        setPicture("iyi", QByteArray("not a picture"));
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(results().RecordCount(), 1);
        QVERIFY(w->isScanning());
        QVERIFY(dialogs->texts().isEmpty());
    }

    void gradePictureFollowsTheBand() {
        setPicture("iyi", jpeg(Qt::green));
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        const QImage shown = w->ui->image2->pixmap().toImage();
        QVERIFY(!shown.isNull());
        // JPEG is lossy, so the pixel is checked with margins instead of exact equality.
        QVERIFY(qGreen(shown.pixel(4, 4)) > 200 && qRed(shown.pixel(4, 4)) < 60);
    }

    // A negative net has no grade: the picture stays.
    void negativeNetKeepsThePicture() {
        f->setSettings(10, 3, "True");
        setPicture("kotu", jpeg(Qt::blue));
        // With 1 as the last argument each wrong answer takes off a whole right one.
        f->addKttExam("Matematik", "M3", "Ceza", KeyA, {}, 100, 1);
        // All B against key A: 8 right and 32 wrong, so net 8 − 32 = −24.
        openWindow({kttSheet("0042", "A", QString(40, 'B'))});
        chooseExam("Matematik", "M3");
        QPixmap red(8, 8);
        red.fill(Qt::red);
        // A red picture placed first, so any replacement (blue for kotu) would show at pixel (4,
        // 4).
        w->ui->image2->setPixmap(red);
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(results().FieldByName("N")->AsFloat(), -24.0);
        QCOMPARE(w->ui->LNet->text(), QString("-24.00"));
        QCOMPARE(w->ui->image2->pixmap().toImage().pixelColor(4, 4), QColor(Qt::red));
    }

    // A failure inside the tick stops scanning and is shown once; the stored
    // rows stay as they were.
    void databaseErrorInTheTickIsShownOnce() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        // The trigger aborts every insert into SnvSonuc, so the first store fails inside the tick.
        QVERIFY(f->exec("CREATE TRIGGER refuse BEFORE INSERT ON SnvSonuc BEGIN SELECT RAISE(ABORT, 'x'); END"));
        w->Timer1Timer();
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY(!w->isScanning());
        QVERIFY(!w->Timer1->isActive());
        QVERIFY(f->exec("DROP TRIGGER refuse"));
        // Refresh rereads the table after the trigger is gone; the failed insert left no row.
        results().Refresh();
        QCOMPARE(results().RecordCount(), 0);
    }

    // Another program holds the database: the sheet is not stored, scanning
    // goes on under the busy notice and nothing is shown in a box; once the
    // database is free the sheet, still before the camera, is stored.
    void busyDatabaseWhileReading() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        // A second data module opens the same database folder as another program would.
        TDM other(f->dir.path());
        QVERIFY2(other.lastError().isEmpty(), qPrintable(other.lastError()));
        // The window goes on with its own program's data module.
        DM = f->dm.get();
        QSqlQuery hold(other.Data->connection());
        // BEGIN IMMEDIATE takes SQLite's write lock on the other connection, so the window's
        // writes find the database busy until the ROLLBACK.
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        w->Timer1Timer();
        // Two ticks while busy: neither stores nor shows a box, and scanning goes on.
        w->Timer1Timer();
        QVERIFY(w->isScanning());
        QVERIFY(dialogs->texts().isEmpty());
        auto* notice = w->findChild<QLabel*>("BusyNotice");
        QVERIFY(notice && notice->isVisibleTo(w));
        QCOMPARE(notice->text(), QStringLiteral("Veritabanı başka bir programda meşgul, bekleniyor…"));
        QCOMPARE(f->count("SnvSonuc"), 0);

        QVERIFY(hold.exec("ROLLBACK"));
        // The same sheet is still in front of the camera, so the next tick stores it.
        w->Timer1Timer();
        QVERIFY(!notice->isVisibleTo(w));
        QCOMPARE(f->count("SnvSonuc"), 1);
        QVERIFY(dialogs->texts().isEmpty());
        QVERIFY(w->isScanning());
    }

    void settingsPanelThresholdsCountAtOnce() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->ui->RzBitBtn6->click();
        QVERIFY(w->ui->RzPanel6->isVisible());
        // A threshold above every mark reads the sheet as unmarked: a sheet
        // without a number, refused with its reason and nothing stored.
        w->ui->MinOkuma->setText("200");
        // setText does not emit textEdited, so the edit signal is sent by hand as if typed.
        emit w->ui->MinOkuma->textEdited("200");
        w->BaslaClick();
        w->Timer1Timer();
        // The reason the window gives for the refused sheet appears in the name label.
        QCOMPARE(w->ui->LOgrAd->text(), QString("Öğrenci numarası işaretlenmemiş."));
        QCOMPARE(results().RecordCount(), 0);
        w->ui->SpeedButton8->click();
        QVERIFY(!w->ui->RzPanel6->isVisible());
        f->dm->TAyar->Refresh();
        // Refreshed from the database, so this checks the stored value and not only the edited
        // field.
        QCOMPARE(f->dm->TAyar->FieldByName("MinOkuma")->AsInteger(), 200);
    }

    void reevaluationScoresStoredRowsAgain() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        // The second click stops scanning before the key is changed.
        w->BaslaClick();
        db::Table& exams = *f->dm->TSnvTanim;
        exams.Edit();
        // The key becomes the sheet's own answers with its three blanks as A: 37 right, 0 wrong, 3
        // blank.
        exams.FieldByName("CevapA")->setValue(QString(Answers42).replace(' ', 'A'));
        QVERIFY(exams.Post());
        // The stored row is scored again against the changed key.
        w->ui->RzToolButton3->click();
        QCOMPARE(results().FieldByName("D")->AsInteger(), 37);
        QCOMPARE(results().FieldByName("Y")->AsInteger(), 0);
        QCOMPARE(results().FieldByName("Kontrol")->AsString().count('B'), 3);
    }

    void deleteAllAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << int(QMessageBox::No) << 3;
        // A closed box counts as no.
        QTest::newRow("closed") << int(QMessageBox::NoButton) << 3;
    }
    void deleteAllAsksFirst() {
        QFETCH(int, answer);
        QFETCH(int, left);
        f->addKttExam("Matematik", "M2", "İkinci Yazılı", KeyA);
        ReadWinFixture::put(results(), {{"Ders", "Matematik"}, {"SinavKd", "M1"}, {"OgrNo", 42}, {"Sinif", "7"}});
        // Student 50 in class 8 also sits M1 and is deleted with the rest; only M2's row is kept
        // on yes.
        ReadWinFixture::put(results(), {{"Ders", "Matematik"}, {"SinavKd", "M1"}, {"OgrNo", 50}, {"Sinif", "8"}});
        ReadWinFixture::put(results(), {{"Ders", "Matematik"}, {"SinavKd", "M2"}, {"OgrNo", 42}, {"Sinif", "7"}});
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        QStringList asked;
        widgets::SetMessageResponder([&](const widgets::MessageRequest& request) {
            asked << request.text;
            return QMessageBox::StandardButton(answer);
        });
        w->ui->RzToolButton2->click();
        widgets::SetMessageResponder({});
        // The exam code is joined to the text without a space.
        QCOMPARE(asked, QStringList{"M1Nolu Sınavda TÜM Öğrenciler Silinecek Emin misiniz ?"});
        // The delete button stops scanning whatever the answer.
        QVERIFY(!w->isScanning());
        results().setFiltered(false);
        QCOMPARE(results().RecordCount(), left);
    }

    void deleteOneNeedsAYes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
        QTest::newRow("no") << int(QMessageBox::No) << 1;
        QTest::newRow("closed") << int(QMessageBox::NoButton) << 1;
    }
    void deleteOneNeedsAYes() {
        QFETCH(int, answer);
        QFETCH(int, left);
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        // One stored row, the only one that can be deleted.
        w->Timer1Timer();
        QStringList asked;
        widgets::SetMessageResponder([&](const widgets::MessageRequest& request) {
            asked << request.text;
            return QMessageBox::StandardButton(answer);
        });
        w->ui->RzToolButton1->click();
        widgets::SetMessageResponder({});
        QCOMPARE(asked, QStringList{"Ayşe Yılmaz Adlı Öğrencinin Sınav Kaydı Silinecek Emin misiniz ?"});
        QCOMPARE(results().RecordCount(), left);
    }

    // The teacher chose the second exam of the lesson, then clicked the
    // lesson box and moved on: the exam stays the chosen one. During the
    // scan another window filters and moves SnvTanim: every row is still
    // stored with the chosen exam's code, name and key.
    void chosenExamHoldsThroughFocusAndOtherWindows() {
        // Key all A, scored with 20 and 0: the sheet has 7 A, and 7 × 20 / 40 = 3.5.
        f->addKttExam("Matematik", "M2", "İkinci Yazılı", QString(40, 'A'), {}, 20, 0);
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam("Matematik", "M2");
        // Clicking into the lesson box and tabbing out must not reset the chosen exam.
        QTest::mouseClick(w->ui->Ders->lineEdit(), Qt::LeftButton);
        QTest::keyClick(w->ui->Ders->lineEdit(), Qt::Key_Tab);
        QTest::mouseClick(w->ui->OgrSay, Qt::LeftButton);
        QCOMPARE(w->ui->Sinavkd->currentText(), QString("M2"));
        w->BaslaClick();
        QVERIFY(w->isScanning());
        db::Table& exams = *f->dm->TSnvTanim;
        exams.setFiltered(false);
        // Another window's filter on SnvTanim hides every Matematik exam during the first tick.
        exams.setFilter("Ders = 'Türkçe'");
        exams.setFiltered(true);
        w->Timer1Timer();
        exams.setFiltered(false);
        // Moves SnvTanim to M1 before the second tick; the row must still carry M2.
        QVERIFY(exams.Locate("SinavKd", "M1"));
        w->Timer1Timer();
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(results().FieldByName("SinavKd")->AsString(), QString("M2"));
        QCOMPARE(results().FieldByName("SinavAd")->AsString(), QString("İkinci Yazılı"));
        QCOMPARE(results().FieldByName("DCevap")->AsString(), QString(40, 'A'));
        QCOMPARE(results().FieldByName("D")->AsInteger(), 7);
        QCOMPARE(results().FieldByName("Puan")->AsFloat(), 3.5);

        // Re-evaluation scores against the chosen exam's key, wherever
        // SnvTanim stands.
        w->BaslaClick();
        // SnvTanim stands on M1 again, yet scoring uses M2's key.
        QVERIFY(exams.Locate("SinavKd", "M1"));
        w->ui->RzToolButton3->click();
        QCOMPARE(results().FieldByName("DCevap")->AsString(), QString(40, 'A'));
        QCOMPARE(results().FieldByName("D")->AsInteger(), 7);
        QVERIFY(dialogs->texts().isEmpty());
    }

    // A new lesson without a new exam: start refuses until an exam of that
    // lesson is chosen; while scanning, the choices cannot be changed.
    void lessonChangeNeedsItsOwnExam() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        choose(w->ui->Ders, "Türkçe");
        // Changing the lesson clears the exam choice.
        QVERIFY(w->ui->Sinavkd->currentText().isEmpty());
        w->BaslaClick();
        QCOMPARE(dialogs->lastText(), QString("Öncelikle Sınav Seçiniz."));
        QVERIFY(!w->isScanning());
        QCOMPARE(results().RecordCount(), 0);

        chooseExam();
        w->BaslaClick();
        QVERIFY(w->isScanning());
        // All three choices are disabled while scanning and enabled again once it stops.
        for (QWidget* choice : {static_cast<QWidget*>(w->ui->Ders), static_cast<QWidget*>(w->ui->Sinavkd),
                                static_cast<QWidget*>(w->ui->SubeCombo)})
            QVERIFY2(!choice->isEnabled(), qPrintable(choice->objectName()));
        w->BaslaClick();
        QVERIFY(w->ui->Ders->isEnabled() && w->ui->Sinavkd->isEnabled() && w->ui->SubeCombo->isEnabled());
    }

    // Two classes with a branch A: the pair chosen is the one looked up.
    void branchOfTheChosenClass() {
        f->addStudent(50, "6", "A", "Ali", "Demir");
        // Student 50 is in 6/A, so with 7/A chosen the first sheet finds no one and the second,
        // after advance, is stored.
        openWindow({kttSheet("0050", "A", Answers42), kttSheet("0042", "A", Answers42)});
        chooseExam();
        // Both pairs with branch A are listed, so the class tells them apart.
        QCOMPARE(itemWithText(w->ui->SubeCombo, "7/A") >= 0 && itemWithText(w->ui->SubeCombo, "6/A") >= 0, true);
        choose(w->ui->SubeCombo, "7/A");
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(w->ui->LOgrAd->text(), QString("50 Nolu Öğrenci\n Bu Sınıfta Bulunamadı"));
        QVERIFY(source->advance());
        w->Timer1Timer();
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(results().FieldByName("OgrNo")->AsInteger(), 42);
        QCOMPARE(results().FieldByName("Sinif")->AsString(), QString("7"));
    }

    // A fresh database: the reading panel creates the settings row whole.
    void readingPanelCreatesTheWholeSettingsRow() {
        // Removes every settings row, and Refresh makes the table see the empty database.
        QVERIFY(f->exec("DELETE FROM Ayar"));
        QVERIFY(f->dm->TAyar->Refresh());
        openWindow({});
        w->ui->RzBitBtn6->click();
        // Closing the panel writes the new row.
        w->ui->SpeedButton8->click();
        QCOMPARE(f->count("Ayar"), 1);
        QCOMPARE(f->value("SELECT MinOkuma FROM Ayar").toInt(), reader::ReadSettings{}.MinOkuma);
        QCOMPARE(f->value("SELECT Ciftark FROM Ayar").toInt(), reader::ReadSettings{}.Ciftark);
        QCOMPARE(f->value("SELECT Sesuyari FROM Ayar").toString(), QString("False"));
        QCOMPARE(f->value("SELECT OgrKayit FROM Ayar").toString(), QString("False"));
        // Each grade picture field gets a value, not NULL.
        for (const char* grade : {"kotu", "orta", "iyi", "pekiyi"})
            QVERIFY2(!f->value(QString("SELECT %1 FROM Ayar").arg(grade)).isNull(), grade);
    }

    // A lesson added in the lesson list while the window is open joins the
    // window's list with its name, and can be chosen.
    void lessonAddedElsewhereAppears() {
        openWindow({});
        db::Table& lessons = *f->dm->TDers;
        QVERIFY(lessons.Append());
        // An appended row that is not yet posted does not join the list.
        QCOMPARE(w->ui->Ders->count(), 2);
        QVERIFY(lessons.FieldByName("DersAdi")->setAsString("Fen Bilimleri"));
        QVERIFY(lessons.Post());
        QCOMPARE(w->ui->Ders->count(), 3);
        QVERIFY(itemWithText(w->ui->Ders, "Fen Bilimleri") >= 0);
        for (int i = 0; i < w->ui->Ders->count(); ++i)
            QVERIFY(!w->ui->Ders->itemText(i).isEmpty());
        choose(w->ui->Ders, "Fen Bilimleri");
        // Choosing the new lesson filters the exams to it; the filter text has no space after '='.
        QCOMPARE(f->dm->TSnvTanim->Filter(), QString("Ders ='Fen Bilimleri'"));
    }

    // Every text of the window can be read whole with a sheet read and the
    // camera on; the result grid shows every column without scrolling.
    void everyTextReadable() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        w->BaslaClick();
        w->Timer1Timer();
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı KAPAT"));
        // Both checks are retried until they pass or time out, while layout and painting settle.
        QTRY_VERIFY2(unreadableTexts(w).isEmpty(), qPrintable(unreadableTexts(w).join(", ")));
        auto* grid = w->ui->RzDBGrid1;
        w->ui->Listeler->setCurrentWidget(w->ui->SonucSekmesi);
        // Zero as the scrollbar maximum means every column fits.
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    void closingRemovesTheStudentAndResultFilters() {
        openWindow({kttSheet("0042", "A", Answers42)});
        chooseExam();
        choose(w->ui->SubeCombo, "7/A");
        w->BaslaClick();
        // Choosing a class and branch filters the student table; closing must drop that filter and
        // the results filter.
        QVERIFY(f->dm->Togrenci->Filtered());
        w->close();
        QVERIFY(!f->dm->Togrenci->Filtered());
        QVERIFY(!results().Filtered());
    }
};

// Creates the application and runs every private slot as a test; the moc include builds the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestKttOku)
#include "tst_kttoku.moc"
