// The reading windows with a folder of images as their camera, and the
// camera button's true state, driven as a teacher drives them: the program
// started on the sample school, the windows opened from the main window,
// choices made with clicks in the lists.

#include "app/makerserver.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "platform/capture/image_source.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/messages.h"
#include "sample/sampleschool.h"
#include "sample/sheetphoto.h"
#include "schooldb/tdm.h"
#include "platform/capture/folder_lock.h"
#include "sheets/kttoku.h"
#include "tests/capture/hostile_folder.h"
#include "tests/capture/phone_server.h"
#include "tests/common/files.h"
#include "tests/common/images.h"
#include "tests/common/sql.h"
#include "ui_kttoku.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSqlError>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

#include <sys/stat.h>

namespace {

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// Opens a list with a click on its box (unless it dropped down by itself)
// and clicks the first row whose shown columns begin with `row`.
void pick(QComboBox* combo, const QStringList& row) {
    QAbstractItemView* view = combo->view();
    if (!view->isVisible()) {
        // On the arrow: a list that can be typed into opens only there.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
    }
    QVERIFY(QTest::qWaitFor([view] { return view->isVisible(); }));
    // A list just dropped down takes no release for a double-click's time.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList shown;
        QModelIndex first;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            view->scrollTo(index);
            if (view->visualRect(index).isEmpty())
                continue; // a hidden column
            shown << index.data().toString();
            if (!first.isValid())
                first = index;
        }
        if (shown.mid(0, row.size()) == row) {
            view->scrollTo(first);
            // As a hand does: onto the row, then a click; a busy machine may
            // still be settling the list, so a click it ignored is repeated.
            bool closed = false;
            for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
                const QPoint at = view->visualRect(first).center();
                QTest::mouseMove(view->viewport(), at);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                closed = QTest::qWaitFor([view] { return !view->isVisible(); }, 1000);
            }
            QVERIFY(closed);
            return;
        }
    }
    QFAIL(qPrintable("no row " + row.join('/') + " in " + combo->objectName()));
}

void click(QWidget* window, const char* name) {
    auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A camera whose newest frame is as old as the test says, and that can
// break down while it runs.
struct TestCamera : ImageSource {
    using ImageSource::ImageSource;
    qint64 age = 0;
    qint64 frameAge() const override { return age; }
    void breakDown() {
        disconnectInput();
        fail("Kamera çalışırken hata oluştu: aygıt çıkarıldı");
    }
};

// The number on the sample's KTT pile that belongs to no student.
constexpr int strangerNumber = 301;

// The sample's KTT sheets of students, which a reading of its folder stores.
int studentSheets() {
    return int(std::count_if(sample::kttSheets().begin(), sample::kttSheets().end(),
                             [](const sample::KttSheet& s) { return s.number != strangerNumber; }));
}

// A filled sheet of the sample school's KTT exam, photographed: the JPEG
// file, and the picture.
QByteArray kttPhotoFile(const sample::KttSheet& sheet) {
    const sample::SheetPhotographer camera(sheets::SheetChoice::ABCDE);
    return camera.photo(sample::kttFilling(sheet));
}

QImage kttPhoto(const sample::KttSheet& sheet) { return QImage::fromData(kttPhotoFile(sheet)); }

} // namespace

class TestReadingFolder : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> program;
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;

    QString sheetFolder() const { return sample::sheetFolder(program->path()); }

    QVariant setting(const char* field) const {
        return selectValue(DM->Data->connection(), QStringLiteral("SELECT %1 FROM Ayar").arg(field));
    }

    // The main window on the sample school; withFolder false forgets the
    // sample's folder, as on a school that never chose one.
    void startProgram(bool withFolder = true) {
        program = std::make_unique<QTemporaryDir>();
        QCOMPARE(sample::makeSampleSchool(program->path()), QString());
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        StartProgram(program->path());
        QVERIFY(DM->lastError().isEmpty());
        if (!withFolder)
            QVERIFY(DM->Data->connection().exec("UPDATE Ayar SET ResimKlasoru = NULL").lastError().type() ==
                    QSqlError::NoError);
        QVERIFY(DM->TAyar->Refresh());
        Main->show();
    }

    // The reading window of an exam kind, opened with the main window's button.
    template <typename W> W* openReading(int kind, const QString& name) {
        Main->SetRGsnvItemIndex(kind);
        click(Main, "RzToolButton2");
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == name && window->isVisible())
                return qobject_cast<W*>(window);
        return nullptr;
    }

    // The KTT window scanning the sample exam with the phone as its camera.
    TKTTOkuFrm* startOnPhone(const PhoneServer& phone) {
        TKTTOkuFrm* w = openKtt();
        if (!w)
            return nullptr;
        dialogs->typeText(phone.url("/video"));
        pick(w->findChild<QComboBox*>("ComboBox1"), {"Telefon Kamerası (IP)…"});
        chooseKttExam(w, true);
        click(w, "Basla");
        return w;
    }

    TKTTOkuFrm* openKtt() {
        auto* window = openReading<TKTTOkuFrm>(0, "KTTOkuFrm");
        if (window)
            window->Timer1->setInterval(100);
        return window;
    }

    void chooseKttExam(TKTTOkuFrm* w, bool withBranch) {
        pick(w->ui->Ders, {sample::lessonName()});
        pick(w->ui->Sinavkd, {sample::kttExamCode(), sample::kttExamName()});
        // Two classes have a branch "A": the row of class 7 is chosen.
        if (withBranch)
            pick(w->ui->SubeCombo, {sample::kttBranch(), sample::kttClass()});
    }

private slots:
    void initTestCase() { SetMakerServerHost("127.0.0.1:9"); }

    void cleanup() {
        EndProgram();
        dialogs.reset();
        program.reset();
    }

    // The sample school read from its folder through the KTT window: every
    // sheet of a student is scored and stored and its file moves to
    // "okundu"; the sheet of no student and a picture of the desk go to
    // "okunamadi", which the window counts; the empty folder then waits
    // without failing.
    void sampleFolderStoresTheExpectedRows() {
        startProgram();
        QImage desk(640, 480, QImage::Format_RGB32);
        desk.fill(QColor(120, 116, 110));
        QVERIFY(desk.save(QDir(sheetFolder()).filePath("masa.png")));
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        QCOMPARE(w->findChild<QComboBox*>("ComboBox1")->currentText(), QString("Resim Klasörü…"));
        chooseKttExam(w, true);
        click(w, "Basla");
        QVERIFY(w->isScanning());
        QVERIFY(w->isCameraOn());
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı KAPAT"));

        const QString read = QDir(sheetFolder()).filePath("okundu");
        const QString unread = QDir(sheetFolder()).filePath("okunamadi");
        QVERIFY2(QTest::qWaitFor([&] { return filesIn(sheetFolder()).isEmpty(); }, 60000),
                 qPrintable(filesIn(sheetFolder()).join(',')));
        QTest::qWait(300);
        QVERIFY(w->isScanning());
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        // Every sheet of a student of class 7-A, scored against the key.
        QStringList readFiles, rowsWanted;
        const QString key = sample::kttKey();
        for (qsizetype i = 0; i < sample::kttSheets().size(); ++i) {
            const sample::KttSheet& sheet = sample::kttSheets()[i];
            if (sheet.number == strangerNumber)
                continue;
            readFiles << QStringLiteral("kagit-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'));
            int right = 0, wrong = 0;
            for (qsizetype q = 0; q < key.size(); ++q) {
                right += sheet.answers[q] == key[q];
                wrong += sheet.answers[q] != key[q] && sheet.answers[q] != u' ';
            }
            rowsWanted
                << QStringLiteral("%1 7A A %2 %3 %4").arg(sheet.number).arg(right).arg(wrong).arg(right - wrong / 4.0);
        }
        QCOMPARE(filesIn(read), readFiles);
        QCOMPARE(filesIn(unread), (QStringList{"kagit-04.jpg", "masa.png", "nedenler.txt"}));
        const QString reasons = QString::fromUtf8(readFile(QDir(unread).filePath("nedenler.txt")));
        QVERIFY2(reasons.contains("kagit-04.jpg: 301 numaralı öğrenci") &&
                     reasons.contains("masa.png: Resimde bir cevap kağıdı bulunamadı."),
                 qPrintable(reasons));
        const QStringList counts = w->findChild<QLabel*>("LOkunamadi")->text().split('\n');
        QCOMPARE(counts.value(0), QString("okunamadi klasörüne taşınan resim: 2"));
        const QString files = QString::number(readFiles.size() + 2);
        QVERIFY2(counts.value(1).startsWith(QStringLiteral("Okunan dosya: %1 / %1, dakikada ").arg(files)),
                 qPrintable(counts.value(1)));

        QStringList rows;
        QSqlQuery q(DM->Data->connection());
        QVERIFY(q.exec("SELECT OgrNo, Sinif, Sube, KT, D, Y, N FROM SnvSonuc WHERE SinavKd = 'MAT1' AND "
                       "Ders = 'Matematik' ORDER BY OgrNo"));
        while (q.next())
            rows << QStringLiteral("%1 %2%3 %4 %5 %6 %7")
                        .arg(q.value(0).toInt())
                        .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString())
                        .arg(q.value(4).toInt())
                        .arg(q.value(5).toInt())
                        .arg(q.value(6).toDouble());
        QCOMPARE(rows, rowsWanted);
        QCOMPARE(w->ui->OgrSay->text(), QStringLiteral("Okunan Öğrenci Sayısı %1 Adet").arg(rowsWanted.size()));

        click(w, "Basla");
        QVERIFY(!w->isScanning());
    }

    // The live preview shows the frame the last tick found: drawn in green
    // over a sheet read and accepted, and nothing over a picture of the desk.
    void previewShowsTheFrameFound() {
        startProgram(false);
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        w->Timer1->setInterval(1000);
        QImage desk(1280, 720, QImage::Format_RGB32);
        desk.fill(QColor(120, 116, 110));
        auto* camera = new TestCamera(QList<QImage>{kttPhoto(sample::kttSheets().first()), desk});
        w->setVideoSource(camera);
        w->FormActivate();
        chooseKttExam(w, false);
        click(w, "Basla");
        QVERIFY(w->isScanning());
        const auto greenPixels = [w] {
            const QImage shown = w->ui->ImageEn2->pixmap().toImage();
            int green = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    green += c.green() > 150 && c.red() < 90 && c.blue() < 90;
                }
            return green;
        };
        w->Timer1Timer();
        w->Timer2Timer();
        const QSize shown = w->ui->ImageEn2->pixmap().size();
        // The frame's outline, not a patch: about its four sides' length.
        QVERIFY2(greenPixels() > shown.width() + shown.height(), qPrintable(QString::number(greenPixels())));
        QVERIFY(camera->advance());
        w->Timer1Timer();
        w->Timer2Timer();
        QCOMPARE(greenPixels(), 0);
        click(w, "Basla");
    }

    // A frame found but not accepted is drawn red; the outline follows the
    // corners at the preview's own size.
    void seenFrameIsDrawnAtThePreviewsSize() {
        QImage preview(320, 180, QImage::Format_RGB32);
        preview.fill(Qt::white);
        SeenFrame seen{QPolygonF{QPointF(128, 72), QPointF(1152, 72), QPointF(1152, 648), QPointF(128, 648)},
                       QSize(1280, 720), false};
        const QImage drawn = drawSeenFrame(preview, seen);
        const QColor onSide = drawn.pixelColor(160, 18);
        QVERIFY2(onSide.red() > 200 && onSide.green() < 80, qPrintable(onSide.name()));
        QCOMPARE(drawn.pixelColor(160, 90), QColor(Qt::white));
        seen.accepted = true;
        const QColor green = drawSeenFrame(preview, seen).pixelColor(32, 90);
        QVERIFY2(green.green() > 150 && green.red() < 80, qPrintable(green.name()));
    }

    // Without a camera the camera button does not pretend: it stays off and
    // says why, and a start does not switch to scanning.
    void noCameraKeepsTheButtonOff() {
        startProgram(false);
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        QCOMPARE(inputs->count(), 2);
        QCOMPARE(inputs->currentIndex(), -1);
        const QString caption = w->ui->CamOn->text();

        click(w, "CamOn");
        QCOMPARE(dialogs->texts().size(), 1);
        QCOMPARE(dialogs->lastText(), QString("Bilgisayara bağlı bir kamera bulunamadı.\nKamera yerine bir klasördeki "
                                              "resimleri okutmak için kamera listesinden \"Resim Klasörü…\", bir "
                                              "telefonu kamera olarak kullanmak için \"Telefon Kamerası (IP)…\" "
                                              "seçiniz."));
        QVERIFY(!w->isCameraOn());
        QCOMPARE(w->ui->CamOn->property("imageIndex").toInt(), int(ImgCameraOff));
        QCOMPARE(w->ui->CamOn->text(), caption);
        QVERIFY(!w->Timer2->isActive());

        chooseKttExam(w, false);
        dialogs->clear();
        click(w, "Basla");
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY(dialogs->lastText().startsWith("Bilgisayara bağlı bir kamera bulunamadı."));
        QVERIFY(!w->isScanning());
        QVERIFY(!w->isCameraOn());
        QCOMPARE(w->ui->Basla->text(), QString("TARAMAYI BAŞLAT"));
        QVERIFY(!w->Timer1->isActive());
    }

    // A camera frame older than two ticks is a camera that stopped sending:
    // scanning stops instead of scoring the last picture again and again.
    void staleCameraFrameStopsScanning_data() {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("fails");
        QTest::newRow("fresh") << 50 << false;
        QTest::newRow("two ticks old") << 2000 << false;
        QTest::newRow("older than two ticks") << 2001 << true;
    }
    void staleCameraFrameStopsScanning() {
        QFETCH(int, age);
        QFETCH(bool, fails);
        startProgram(false);
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        w->Timer1->setInterval(1000);
        auto* camera = new TestCamera(QList<QImage>{kttPhoto(sample::kttSheets().first())});
        w->setVideoSource(camera);
        w->FormActivate();
        chooseKttExam(w, false);
        click(w, "Basla");
        QVERIFY(w->isScanning());
        camera->age = age;
        w->Timer1Timer();
        QCOMPARE(w->isScanning(), !fails);
        QCOMPARE(dialogs->texts(), fails ? QStringList{OkuForm::cameraFailureText()} : QStringList());
        QCOMPARE(selectValue(DM->Data->connection(), "SELECT count(*) FROM SnvSonuc").toInt(), fails ? 0 : 1);
    }

    // A camera that breaks down while on turns its button off and says why.
    void brokenCameraTurnsTheButtonOff() {
        startProgram(false);
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        auto* camera = new TestCamera(QList<QImage>{kttPhoto(sample::kttSheets().first())});
        w->setVideoSource(camera);
        w->FormActivate();
        chooseKttExam(w, false);
        click(w, "Basla");
        QVERIFY(w->isScanning() && w->isCameraOn());
        camera->breakDown();
        QVERIFY(!w->isCameraOn());
        QVERIFY(!w->isScanning());
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı AÇ"));
        QVERIFY(!w->Timer1->isActive() && !w->Timer2->isActive());
        QCOMPARE(dialogs->texts(), QStringList{"Kamera çalışırken hata oluştu: aygıt çıkarıldı"});
    }

    // The camera list: the folder item asks for a folder and remembers it
    // in the settings row; a cancelled dialog keeps the input chosen before;
    // a camera chosen forgets the folder; the input in use is switched off
    // before another opens.
    void folderChoiceIsRemembered() {
        startProgram();
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        auto* camera = new ImageSource(QList<QImage>{filledImage({64, 48}, Qt::gray)});
        w->setVideoSource(camera);
        w->FormActivate();
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        QCOMPARE(inputs->currentText(), QString("Resim Klasörü…"));

        pick(inputs, {camera->videoInputs().first()});
        QVERIFY(setting("ResimKlasoru").isNull());
        QCOMPARE(inputs->currentIndex(), 0);

        pick(inputs, {"Resim Klasörü…"});
        QCOMPARE(dialogs->fileDialogs(), 1);
        QCOMPARE(inputs->currentIndex(), 0);
        QVERIFY(setting("ResimKlasoru").isNull());

        QTemporaryDir other;
        dialogs->chooseFile(other.path());
        pick(inputs, {"Resim Klasörü…"});
        QCOMPARE(inputs->currentText(), QString("Resim Klasörü…"));
        QCOMPARE(setting("ResimKlasoru").toString(), other.path());
        QVERIFY(w->isFolderChosen());

        click(w, "CamOn");
        QVERIFY(w->isCameraOn());
        QVERIFY(w->folderSource()->isRunning());
        pick(inputs, {camera->videoInputs().first()});
        QVERIFY(!w->isCameraOn());
        QVERIFY(!w->folderSource()->isConnected());
        QVERIFY(dialogs->texts().isEmpty());
    }

    // A sheet of the wrong form type stops scanning, as with a camera, and
    // stays in the folder for the next start.
    void formTypeStopKeepsTheSheet() {
        startProgram();
        QDir(sheetFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(sheetFolder()));
        const sample::SheetPhotographer teog(sheets::SheetChoice::TEOG1);
        QStringList blocks;
        for (const sheets::AnswerBlock& block : teog.sheet().blocks)
            blocks << QString("ABCD").repeated(block.rows).left(block.rows);
        const QByteArray photo = teog.photo({"0201", "A", blocks});
        QVERIFY(!photo.isEmpty());
        const QString path = QDir(sheetFolder()).filePath("teog.jpg");
        writeFile(path, photo);
        // Written a while ago: a file just written waits for a second look.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        file.close();

        QWidget* w = openReading<QWidget>(1, "SBSOku");
        QVERIFY(w);
        pick(w->findChild<QComboBox*>("SinifCombo"), {"8. Sınıf"});
        pick(w->findChild<QComboBox*>("SinavCombo"), {"SBS1"});
        click(w, "SBSOku");
        click(w, "Basla");
        auto* form = static_cast<OkuForm*>(w);
        QVERIFY(QTest::qWaitFor([form] { return !form->isScanning(); }, 20000));
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith("SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz"),
                 qPrintable(dialogs->lastText()));
        QCOMPARE(filesIn(sheetFolder()), QStringList{"teog.jpg"});
        QVERIFY(!QFileInfo::exists(QDir(sheetFolder()).filePath("okundu")));
        QVERIFY(!QFileInfo::exists(QDir(sheetFolder()).filePath("okunamadi")));
        QCOMPARE(selectValue(DM->Data->connection(), "SELECT count(*) FROM SbsSonuc").toInt(), 0);
    }

    int storedResults() const { return selectValue(DM->Data->connection(), "SELECT count(*) FROM SnvSonuc").toInt(); }

    // A scanner's batch in the emptied sample folder: `count` students more
    // in the KTT class, numbered from 7001, and their sheets scanned at 200
    // dpi, oldest first by number. The numbers in the order written.
    QStringList putScannedBatch(int count) {
        QDir(sheetFolder()).removeRecursively();
        if (!QDir().mkpath(sheetFolder()))
            return {};
        const sample::SheetPhotographer scanner(sheets::SheetChoice::ABCDE);
        const QDateTime first = QDateTime::currentDateTime().addSecs(-3600);
        QStringList numbers;
        for (int i = 0; i < count; ++i) {
            const int number = 7001 + i;
            QSqlQuery q(DM->Data->connection());
            if (!q.exec(QStringLiteral("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad, Soyad) VALUES (%1, '7', 'A', "
                                       "'Öğrenci', 'Numara %1')")
                            .arg(number))) {
                qWarning("student %d not added: %s", number, qPrintable(q.lastError().text()));
                return {};
            }
            const QString answers = QString("ABCDE").repeated(8).left(i % 40) + QString(40 - i % 40, ' ');
            const QByteArray scan = scanner.scan(
                {QString::number(number).rightJustified(4, u'0'), "A", {answers.left(20), answers.mid(20)}}, 200);
            QFile file(
                QDir(sheetFolder()).filePath(QStringLiteral("tarama-%1.jpg").arg(i + 1, 3, 10, QLatin1Char('0'))));
            if (scan.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(scan) != scan.size() ||
                !file.setFileTime(first.addSecs(i), QFileDevice::FileModificationTime)) {
                qWarning("sheet %d not scanned: %d bytes", number, int(scan.size()));
                return {};
            }
            numbers << QString::number(number);
        }
        return numbers;
    }

    // The numbers of the session list's sheets, oldest first.
    static QStringList sessionNumbers(const OkuForm* w) {
        QStringList numbers;
        for (int row = w->OturumListesi->entryCount() - 1; row >= 0; --row)
            numbers << w->OturumListesi->entry(row).number;
        return numbers;
    }

    // A scanner's batch read at the reader's speed, in the order scanned. A
    // click on Durdur mid-batch stops after the sheet being stored: what
    // was stored moved to "okundu", the rest waits in the folder, and the
    // next start reads on, so every sheet is stored once and none is lost.
    void scannedBatchIsStoredInOrderAndStopsMidBatch() {
        startProgram();
        const QStringList numbers = putScannedBatch(16);
        QCOMPARE(numbers.size(), 16);
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        chooseKttExam(w, true);
        const QString read = QDir(sheetFolder()).filePath("okundu");
        click(w, "Basla");
        QVERIFY(QTest::qWaitFor([&] { return filesIn(read).size() >= 2; }, 20000));
        click(w, "Basla");
        QVERIFY(!w->isScanning());
        QTest::qWait(500);
        const int stored = int(filesIn(read).size());
        QVERIFY2(stored < numbers.size(), "the batch went on after Durdur");
        QCOMPARE(storedResults(), stored);
        QCOMPARE(sessionNumbers(w), numbers.mid(0, stored));
        QCOMPARE(int(filesIn(sheetFolder()).size()), numbers.size() - stored);

        click(w, "Basla");
        QVERIFY2(QTest::qWaitFor([&] { return filesIn(sheetFolder()).isEmpty(); }, 60000),
                 qPrintable(filesIn(sheetFolder()).join(',')));
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        QCOMPARE(sessionNumbers(w), numbers.mid(stored));
        QCOMPARE(storedResults(), numbers.size());
        QStringList scans;
        for (int i = 1; i <= numbers.size(); ++i)
            scans << QStringLiteral("tarama-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(filesIn(read), scans);
        QCOMPARE(selectValue(DM->Data->connection(), "SELECT count(DISTINCT OgrNo) FROM SnvSonuc WHERE OgrNo > 7000")
                     .toInt(),
                 numbers.size());
        // Each result keeps its sheet, encoded where it was read: a gray
        // picture of the sheet at most 1000 px wide.
        QSqlQuery kept(DM->Data->connection());
        QVERIFY(kept.exec("SELECT Resim FROM OkunanKagit WHERE Tablo = 'SnvSonuc'"));
        int pictures = 0;
        while (kept.next()) {
            const QImage picture = QImage::fromData(kept.value(0).toByteArray(), "JPEG");
            QVERIFY(!picture.isNull() && picture.isGrayscale());
            QVERIFY2(picture.width() > 500 && picture.width() <= 1000, qPrintable(QString::number(picture.width())));
            ++pictures;
        }
        QCOMPARE(pictures, numbers.size());
        click(w, "Basla");
    }

    // The program's own "okunamadi" cannot be chosen as the source: the
    // teacher is told why, and the folder chosen before stays.
    void ownFolderIsRefusedAsTheSource() {
        startProgram();
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        const QString unread = QDir(sheetFolder()).filePath("okunamadi");
        QVERIFY(QDir().mkpath(unread));
        dialogs->chooseFile(unread);
        pick(inputs, {"Resim Klasörü…"});
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith("\"okunamadi\" klasörü okunacak resimlerin klasörü olamaz"),
                 qPrintable(dialogs->lastText()));
        QCOMPARE(inputs->currentText(), QString("Resim Klasörü…"));
        QCOMPARE(w->folderSource()->folder(), sheetFolder());
        QCOMPARE(setting("ResimKlasoru").toString(), sheetFolder());
    }

    // A folder that cannot be written is refused at the start, before any
    // sheet is stored: the teacher would otherwise store the first sheet
    // again at every start.
    void readOnlyFolderStoresNothing() {
        startProgram();
        const QStringList before = filesIn(sheetFolder());
        ReadOnlyFolder readOnly(sheetFolder());
        QVERIFY(readOnly.ok());
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        chooseKttExam(w, true);
        click(w, "Basla");
        QVERIFY(!w->isScanning());
        QVERIFY(!w->isCameraOn());
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith("Resim klasörüne yazılamıyor ("), qPrintable(dialogs->lastText()));
        QTest::qWait(300);
        QCOMPARE(storedResults(), 0);
        QCOMPARE(filesIn(sheetFolder()), before);
    }

    // Another program reading the folder is named, and nothing is read.
    void folderReadByAnotherProgramIsRefused() {
        startProgram();
        QProcess other;
        other.start("sleep", {"60"});
        QVERIFY(other.waitForStarted());
        writeFile(QDir(sheetFolder()).filePath(capture::FolderLock::fileName()),
                  QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        chooseKttExam(w, true);
        click(w, "Basla");
        QVERIFY(!w->isScanning());
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith(
                     QStringLiteral("Bu resim klasörünü başka bir program okuyor (bilgisayar: %1, işlem: %2 sleep)")
                         .arg(QSysInfo::machineHostName())
                         .arg(other.processId())),
                 qPrintable(dialogs->lastText()));
        QCOMPARE(storedResults(), 0);
        other.kill();
        other.waitForFinished();
    }

    // A link named like a sheet that leads to a pipe never holds the
    // window: it is named over the preview and in the reasons file, and
    // every sheet around it is read and stored.
    void pipeBehindALinkIsNamedAndSkipped() {
        startProgram();
        const QByteArray pipe = QFile::encodeName(QDir(program->path()).filePath("boru"));
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        QVERIFY(QFile::link(QString::fromUtf8(pipe), QDir(sheetFolder()).filePath("kagit-00.png")));
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        chooseKttExam(w, true);
        click(w, "Basla");
        QVERIFY2(QTest::qWaitFor([&] { return filesIn(sheetFolder()) == QStringList{"kagit-00.png"}; }, 60000),
                 qPrintable(filesIn(sheetFolder()).join(',')));
        QVERIFY(w->isScanning());
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        QCOMPARE(storedResults(), studentSheets());
        // The link is as young as its pipe: it settles after the sheets.
        QLabel* notes = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            notes = w->findChild<QLabel*>("LKlasorNotu");
            return notes && notes->isVisible();
        }));
        QVERIFY2(notes->text().contains("kagit-00.png: Dosya okunmadı: dosya bir resim dosyası değil, özel bir sistem "
                                        "dosyası (boru, aygıt ya da soket); açılmadı"),
                 qPrintable(notes->text()));
        QVERIFY(
            readFile(QDir(sheetFolder()).filePath("okunamadi/nedenler.txt")).contains("kagit-00.png: Dosya okunmadı"));
        click(w, "Basla");
    }

    // The folder chooser offers the folder itself, chosen among its
    // neighbours: accepting keeps it, instead of a dialog opened inside it
    // that lists only "okundu" and "okunamadi".
    void folderChooserOffersTheFolderItself() {
        startProgram();
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        QVERIFY(QDir().mkpath(QDir(sheetFolder()).filePath("okunamadi")));
        widgets::SetFolderResponder({});
        QString shownIn;
        QStringList offered;
        int result = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            shownIn = dialog->directory().absolutePath();
            offered = dialog->selectedFiles();
            QObject::connect(dialog, &QDialog::finished, [&](int r) { result = r; });
            // As the teacher does: Enter on the name the dialog offers.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
            // A dialog that did not take it must not hold the test.
            QTimer::singleShot(2000, dialog, &QDialog::reject);
        });
        look.start(50);
        pick(w->findChild<QComboBox*>("ComboBox1"), {"Resim Klasörü…"});
        QCOMPARE(shownIn, QFileInfo(sheetFolder()).absolutePath());
        QCOMPARE(offered, QStringList{sheetFolder()});
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(w->folderSource()->folder(), sheetFolder());
        QVERIFY(dialogs->texts().isEmpty());
    }

    // The phone item asks for the app's address, offering the example
    // first and the remembered one after; a wrong address is refused with
    // the reason; the address is remembered in the settings row, and the
    // phone is the input chosen when the window opens again.
    void phoneAddressIsAskedAndRemembered() {
        startProgram();
        TKTTOkuFrm* w = openKtt();
        QVERIFY(w);
        auto* inputs = w->findChild<QComboBox*>("ComboBox1");
        pick(inputs, {"Telefon Kamerası (IP)…"});
        QCOMPARE(dialogs->offeredTexts(), QStringList{"http://192.168.1.20:8080/video"});
        QCOMPARE(inputs->currentText(), QString("Resim Klasörü…"));

        dialogs->typeText("telefonum");
        pick(inputs, {"Telefon Kamerası (IP)…"});
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith("\"telefonum\" bir telefon kamerası adresi değil."),
                 qPrintable(dialogs->lastText()));
        QCOMPARE(inputs->currentText(), QString("Resim Klasörü…"));

        dialogs->typeText("http://10.0.0.7:4747/video");
        pick(inputs, {"Telefon Kamerası (IP)…"});
        QCOMPARE(inputs->currentText(), QString("Telefon Kamerası (IP)…"));
        QVERIFY(w->isPhoneChosen());
        QCOMPARE(setting("KameraAdresi").toString(), QString("http://10.0.0.7:4747/video"));
        QVERIFY(setting("ResimKlasoru").isNull());

        w->close();
        QTRY_VERIFY(!w->isVisible());
        w = openKtt();
        QVERIFY(w);
        QCOMPARE(w->findChild<QComboBox*>("ComboBox1")->currentText(), QString("Telefon Kamerası (IP)…"));
        pick(w->findChild<QComboBox*>("ComboBox1"), {"Telefon Kamerası (IP)…"});
        QCOMPARE(dialogs->offeredTexts().last(), QString("http://10.0.0.7:4747/video"));
    }

    // A phone streaming a filled sheet is read as a camera is: the sheet is
    // scored and stored. When the phone goes, the camera turns off with the
    // reason, and "Kamera Aç" connects again.
    void phoneSheetIsStoredAndALostPhoneTurnsTheCameraOff() {
        startProgram();
        PhoneServer phone;
        const sample::KttSheet sheet = sample::kttSheets().first();
        phone.pictures = {kttPhotoFile(sheet)};
        phone.intervalMs = 100;
        TKTTOkuFrm* w = startOnPhone(phone);
        QVERIFY(w);
        QVERIFY(w->isCameraOn());
        QVERIFY(QTest::qWaitFor([&] { return storedResults() == 1; }, 10000));
        QCOMPARE(selectValue(DM->Data->connection(), "SELECT OgrNo FROM SnvSonuc").toInt(), sheet.number);
        QVERIFY(w->isScanning());
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));

        phone.close();
        QVERIFY(QTest::qWaitFor([&] { return !w->isCameraOn(); }, 10000));
        QVERIFY(!w->isScanning());
        QCOMPARE(w->ui->CamOn->text(), QString("Kamerayı AÇ"));
        QCOMPARE(dialogs->texts().size(), 1);
        QVERIFY2(dialogs->lastText().startsWith("Telefon kamerasıyla bağlantı kesildi."),
                 qPrintable(dialogs->lastText()));

        PhoneServer back;
        back.pictures = phone.pictures;
        dialogs->typeText(back.url("/video"));
        pick(w->findChild<QComboBox*>("ComboBox1"), {"Telefon Kamerası (IP)…"});
        click(w, "CamOn");
        QVERIFY(w->isCameraOn());
        QVERIFY(QTest::qWaitFor([&] { return !w->phoneSource()->previewFrame().isNull(); }, 10000));
        QCOMPARE(dialogs->texts().size(), 1);
    }

    // A phone whose pictures stop coming is a failed camera, as a webcam
    // is; the connection is closed with it, so one message says so.
    void stalledPhoneIsAFailedCamera() {
        startProgram();
        PhoneServer phone;
        phone.pictures = {kttPhotoFile(sample::kttSheets().first())};
        phone.script = {PhoneServer::Step::Picture, PhoneServer::Step::Stall};
        TKTTOkuFrm* w = startOnPhone(phone);
        QVERIFY(w);
        QVERIFY(QTest::qWaitFor([&] { return !w->isCameraOn(); }, 10000));
        QVERIFY(!w->isScanning());
        QCOMPARE(dialogs->texts(), QStringList{OkuForm::cameraFailureText()});
        QVERIFY(!w->phoneSource()->isConnected());
        QTest::qWait(PhoneSource::StallMilliseconds + 500);
        QCOMPARE(dialogs->texts().size(), 1);
    }
};

QTEST_MAIN(TestReadingFolder)
#include "tst_reading_folder.moc"
