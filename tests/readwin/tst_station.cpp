#include "readwinfixture.h"
#include "sheetpicture.h"

#include "platform/capture/image_source.h"
#include "platform/widgets/messages.h"
#include "sheets/kttoku.h"
#include "sheets/lgsoku.h"
#include "sheets/sbsoku.h"
#include "sheets/sheetview.h"
#include "tests/common/controls.h"
#include "tests/common/readable.h"
#include "ui_kttoku.h"
#include "ui_lgsoku.h"
#include "ui_sbsoku.h"

#include <QBuffer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

const QString KeyA = QStringLiteral("ABCDEABCDEABCDEABCDEABCDEABCDEABCDEABCDE");
const QString Key25 = QStringLiteral("ABCDABCDABCDABCDABCDABCDA");
const QString Wrong25 = QStringLiteral("BCDABCDABCDABCDABCDABCDAB");

void choose(QComboBox* combo, const QString& text) { QVERIFY2(clickItem(combo, text), qPrintable(text)); }

// The cells of a list whose text is wider than its column, and the columns
// that lie beyond the list's right edge.
QStringList unreadableCells(QTableView* list) {
    QStringList faults;
    const QFontMetrics metrics(list->font());
    const int margin = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 2;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = list->model()->index(row, column).data().toString();
            if (metrics.horizontalAdvance(text) + margin > list->columnWidth(column))
                faults << QStringLiteral("%1 clipped (%2 of %3)")
                              .arg(text)
                              .arg(metrics.horizontalAdvance(text) + margin)
                              .arg(list->columnWidth(column));
        }
        const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
        if (list->fontMetrics().horizontalAdvance(title) > list->columnWidth(column))
            faults << title + QStringLiteral(" title clipped");
    }
    if (list->horizontalScrollBar()->maximum() > 0)
        faults << QStringLiteral("columns beyond the right edge");
    return faults;
}

} // namespace

// The reading station as a teacher meets it: the session list of the three
// reading windows, the last sheet in large type, a sheet of no student.
class TestStation : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReadWinFixture> f;
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;
    QPointer<OkuForm> w;
    ImageSource* source = nullptr;

    template <typename W> W* open(const QList<QImage>& frames) {
        auto* window = new W;
        w = window;
        source = new ImageSource(frames);
        window->setVideoSource(source);
        showActive(window);
        return window;
    }

    TKTTOkuFrm* openKtt(const QList<QImage>& frames) {
        auto* ktt = open<TKTTOkuFrm>(frames);
        choose(ktt->ui->Ders, "Matematik");
        choose(ktt->ui->Sinavkd, "M1");
        return ktt;
    }
    TSBSOku* openSbs(const QList<QImage>& frames) {
        auto* sbs = open<TSBSOku>(frames);
        choose(sbs->ui->SinifCombo, "8. Sınıf");
        choose(sbs->ui->SinavCombo, "D1");
        QTest::mouseClick(sbs->ui->SBSOku, Qt::LeftButton, {}, QPoint(8, sbs->ui->SBSOku->height() / 2));
        return sbs;
    }
    TLgsOku* openLgs(const QList<QImage>& frames) {
        auto* lgs = open<TLgsOku>(frames);
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinavCombo, "L1");
        return lgs;
    }

    // Reads every frame of the source once, scanning from Başla.
    void readAll() {
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        QVERIFY(w->isScanning());
        for (int i = 0; i < source->imageCount(); ++i) {
            w->Timer1Timer();
            source->advance();
        }
    }
    QAbstractButton* findBasla() { return control<QAbstractButton>(w, "Basla"); }
    SessionList* list() { return w->OturumListesi; }

    // A double click as a desktop delivers it: press, release, double click, release.
    static void doubleClick(QAbstractItemView* view, const QModelIndex& index) {
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
    // Double-clicks a row of the session list and gives the sheet view it opened.
    SheetView* openRow(int row) {
        doubleClick(list(), list()->model()->index(row, SessionList::Name));
        auto* view = w->findChild<SheetView*>();
        return view && QTest::qWaitForWindowExposed(view) ? view : nullptr;
    }
    // Types over the whole text of an edit of the view, as from the keyboard.
    static void retype(SheetView* view, const char* name, const QString& text) {
        auto* edit = control<QLineEdit>(view, name);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeKeys(edit, text);
    }
    static void save(SheetView* view) { QTest::mouseClick(control<QAbstractButton>(view, "Kaydet"), Qt::LeftButton); }

private slots:
    void init() {
        f = std::make_unique<ReadWinFixture>();
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        f->setSettings(10, 3, "False");
        f->addLesson("Matematik");
        f->addStudent(42, "8", "A", "Zeynep Nur", "Karaosmanoğlu");
        f->addStudent(1043, "8", "B", "Mehmet Ali", "Kayaalp");
        f->addKttExam("Matematik", "M1", "Birinci Yazılı", KeyA, {}, 100, 4);
        f->addSbsExam("8", "D1", {Key25, Key25, Key25, Key25, Key25, Key25});
        f->addLgsExam("8", "L1", Key25 + Key25, Key25 + Key25);
    }
    void cleanup() {
        delete w;
        dialogs.reset();
        f.reset();
    }

    // Each window, with a new result, a student's second result and a sheet
    // of no student in its list, shows every text whole on a 1024 x 768
    // screen, on a 1366 x 768 one and maximised on a large one; the list
    // takes the room that a larger window gives.
    void sessionListReadable_data() {
        QTest::addColumn<std::function<void(TestStation*)>>("openWindow");
        QTest::newRow("KTT") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openKtt(
                {kttSheet("0042", "A", QString(40, 'A')), kttSheet("1043", "A", KeyA), kttSheet("9999", "A", KeyA)});
        });
        QTest::newRow("SBS-TEOG") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openSbs({sheetPicture(reader::SheetKind::SBS, {"0042", "", "A", {Key25, Wrong25, Key25, Key25, Key25}}),
                        sheetPicture(reader::SheetKind::SBS, {"1043", "", "B", {Key25, Key25, Key25, Key25, Key25}}),
                        sheetPicture(reader::SheetKind::SBS, {"9999", "", "A", {Key25}})});
        });
        QTest::newRow("LGS") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openLgs({sheetPicture(reader::SheetKind::LGS, {"0042", "", "A", {Key25, Key25, {}, Key25, Wrong25}}),
                        sheetPicture(reader::SheetKind::LGS, {"1043", "", "B", {Key25, Key25, {}, Key25, Key25}}),
                        sheetPicture(reader::SheetKind::LGS, {"9999", "", "A", {Key25}})});
        });
    }
    void sessionListReadable() {
        QFETCH(std::function<void(TestStation*)>, openWindow);
        openWindow(this);
        QVERIFY(w);
        readAll();
        QCOMPARE(list()->entryCount(), 3);
        QVERIFY(w->minimumSizeHint().width() <= 1024 && w->minimumSizeHint().height() <= 740);
        int listWidth = 0;
        for (const QSize size : {QSize(1024, 740), QSize(1366, 740), QSize(1920, 1050)}) {
            w->resize(size);
            QTRY_COMPARE(w->size(), size);
            QTRY_VERIFY2(unreadableTexts(w).isEmpty(), qPrintable(unreadableTexts(w).join(", ")));
            QTRY_VERIFY2(unreadableCells(list()).isEmpty(), qPrintable(unreadableCells(list()).join(", ")));
            QVERIFY(list()->width() > listWidth);
            listWidth = list()->width();
        }
    }

    // A sheet whose number is no student's, read after a student's sheet,
    // leaves none of that student's values: the number read stands in red,
    // the list names it, and a sheet held before the camera is one row.
    void unknownStudentClearsThePreviousOne_data() {
        QTest::addColumn<std::function<void(TestStation*)>>("openWindow");
        QTest::addColumn<QStringList>("emptied");
        QTest::newRow("KTT") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openKtt({kttSheet("0042", "A", KeyA), kttSheet("0077", "A", KeyA)});
        }) << QStringList{"LSNF",   "LKT",     "LCevap", "LKontrol", "LSoruS",
                          "LDogru", "LYanlis", "LNet",   "LPuan",    "LYuzde"};
        QTest::newRow("SBS-TEOG") << std::function<void(TestStation*)>([](TestStation* t) {
            const QStringList blocks{Key25, Wrong25, Key25, Key25, Key25};
            t->openSbs({sheetPicture(reader::SheetKind::SBS, {"0042", "", "A", blocks}),
                        sheetPicture(reader::SheetKind::SBS, {"0077", "", "A", blocks})});
        }) << QStringList{"LSube", "LKT", "TD1", "MY1", "TN1", "TCevap", "TopD", "TopY", "TopN", "SBSPuan"};
        QTest::newRow("LGS") << std::function<void(TestStation*)>([](TestStation* t) {
            const QStringList blocks{Key25, Key25, {}, Key25, Wrong25};
            t->openLgs({sheetPicture(reader::SheetKind::LGS, {"0042", "", "A", blocks}),
                        sheetPicture(reader::SheetKind::LGS, {"0077", "", "A", blocks})});
        }) << QStringList{"LSube", "LKT", "SozD1", "SayY1", "SozN1", "SozCevap", "TopD", "TopY", "TopN", "LgsPuan"};
    }
    void unknownStudentClearsThePreviousOne() {
        QFETCH(std::function<void(TestStation*)>, openWindow);
        QFETCH(QStringList, emptied);
        openWindow(this);
        QVERIFY(w);
        auto* photo = control<QLabel>(w, "Image1");
        auto* number = control<QLabel>(w, "LOgrNo");
        QPixmap face(8, 8);
        face.fill(Qt::blue);
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        w->Timer1Timer();
        photo->setPixmap(face);
        for (const QString& name : emptied)
            QVERIFY2(!control<QLabel>(w, qPrintable(name))->text().isEmpty(), qPrintable(name));
        const QColor normal = number->palette().color(QPalette::WindowText);

        source->advance();
        w->Timer1Timer();
        w->Timer1Timer();
        for (const QString& name : emptied)
            QVERIFY2(control<QLabel>(w, qPrintable(name))->text().isEmpty(), qPrintable(name));
        QVERIFY(photo->pixmap().isNull());
        QCOMPARE(number->text(), QString("77"));
        number->ensurePolished();
        QCOMPARE(number->palette().color(QPalette::WindowText), QColor(0xc0, 0, 0));
        QVERIFY(!control<QLabel>(w, "LOgrAd")->text().contains("Zeynep"));
        QCOMPARE(list()->entryCount(), 2);
        QCOMPARE(list()->entry(0).state, SessionEntry::State::NoStudent);
        QCOMPARE(list()->item(0, SessionList::Number)->text(), QString("77"));
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Öğrenci yok"));
        QCOMPARE(list()->item(1, SessionList::State)->text(), QString("Yeni"));
        QCOMPARE(list()->item(1, SessionList::Name)->text(), QString("Zeynep Nur Karaosmanoğlu"));

        // The student's sheet again: the number is no longer red.
        source->rewind();
        w->Timer1Timer();
        QCOMPARE(number->text(), QString("42"));
        number->ensurePolished();
        QCOMPARE(number->palette().color(QPalette::WindowText), normal);
    }

    // A sheet held before the camera for several ticks is one sheet: one
    // row, listed as new; the next sheet is the next row, at the top.
    void heldSheetIsOneRow() {
        openKtt({kttSheet("0042", "A", KeyA), kttSheet("1043", "A", KeyA)});
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        for (int tick = 0; tick < 4; ++tick)
            w->Timer1Timer();
        QCOMPARE(list()->entryCount(), 1);
        QCOMPARE(list()->entry(0).state, SessionEntry::State::New);
        QCOMPARE(list()->item(0, SessionList::Number)->text(), QString("42"));
        source->advance();
        w->Timer1Timer();
        w->Timer1Timer();
        QCOMPARE(list()->entryCount(), 2);
        QCOMPARE(list()->item(0, SessionList::Number)->text(), QString("1043"));
        QCOMPARE(list()->item(0, SessionList::Score)->text(), QString("100.00"));
        QCOMPARE(list()->item(1, SessionList::Number)->text(), QString("42"));
        // A new Başla starts a new list.
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        QCOMPARE(list()->entryCount(), 0);
    }

    // A student's second sheet with other answers replaces the result and
    // keeps the first one with its picture: the list shows both scores, and
    // "Geri Al" puts the first result back; deleting the exam's results
    // deletes every picture kept with them.
    void replacedResultAndUndo_data() {
        QTest::addColumn<std::function<void(TestStation*)>>("openWindow");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("deleteAll");
        QTest::newRow("KTT") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openKtt({kttSheet("0042", "A", QString(40, 'A')), kttSheet("0042", "A", KeyA)});
        }) << "SnvSonuc"
                             << "REF"
                             << "Puan"
                             << "RzToolButton2";
        QTest::newRow("SBS-TEOG") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openSbs(
                {sheetPicture(reader::SheetKind::SBS, {"0042", "", "A", {Wrong25, Wrong25, Key25, Key25, Key25}}),
                 sheetPicture(reader::SheetKind::SBS, {"0042", "", "A", {Key25, Key25, Key25, Key25, Key25}})});
        }) << "SBSSonuc"
                                  << "Ref"
                                  << "SBSPuan"
                                  << "RzToolButton4";
        QTest::newRow("LGS") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openLgs({sheetPicture(reader::SheetKind::LGS, {"0042", "", "A", {Wrong25, Key25, {}, Key25, Key25}}),
                        sheetPicture(reader::SheetKind::LGS, {"0042", "", "A", {Key25, Key25, {}, Key25, Key25}})});
        }) << "LgsSonuc"
                             << "Ref"
                             << "LgsPuan"
                             << "RzToolButton4";
    }
    void replacedResultAndUndo() {
        QFETCH(std::function<void(TestStation*)>, openWindow);
        QFETCH(QString, table);
        QFETCH(QString, id);
        QFETCH(QString, score);
        QFETCH(QString, deleteAll);
        openWindow(this);
        QVERIFY(w);
        const QString kept =
            QString("SELECT %3 FROM OkunanKagit k JOIN %1 r ON k.Tablo = '%1' AND k.SonucRef = r.%2").arg(table, id);
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        w->Timer1Timer();
        const double firstScore = f->value(QString("SELECT %1 FROM %2").arg(score, table)).toDouble();
        const QString firstText = list()->item(0, SessionList::Score)->text();
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Yeni"));
        QVERIFY(list()->undoButtonRect(0).isEmpty());

        // The picture kept is a JPEG of the sheet cut to its frame.
        QImage picture;
        QVERIFY(picture.loadFromData(f->value(kept.arg("k.Resim")).toByteArray(), "JPEG"));
        QVERIFY2(picture.width() > 300 && picture.width() <= 1000, qPrintable(QString::number(picture.width())));
        QVERIFY(picture.height() > picture.width() / 2);
        QVERIFY(f->value(kept.arg("k.Okuma")).toString().contains("\"SheetNumber\":\"42\""));

        source->advance();
        w->Timer1Timer();
        QCOMPARE(f->count(table), 1);
        const double secondScore = f->value(QString("SELECT %1 FROM %2").arg(score, table)).toDouble();
        QVERIFY(secondScore > firstScore);
        QCOMPARE(list()->entryCount(), 2);
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Güncellendi"));
        QCOMPARE(list()->item(0, SessionList::Previous)->text(), firstText);
        QVERIFY(list()->item(0, SessionList::Score)->text() != firstText);
        QVERIFY(!f->value(kept.arg("k.OncekiResim")).isNull());

        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->undoButtonRect(0).center());
        QCOMPARE(f->count(table), 1);
        QCOMPARE(f->value(QString("SELECT %1 FROM %2").arg(score, table)).toDouble(), firstScore);
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Geri alındı"));
        QCOMPARE(list()->item(0, SessionList::Score)->text(), firstText);
        QVERIFY(list()->undoButtonRect(0).isEmpty());
        // The result taken back is kept in its turn, so nothing is lost.
        QVERIFY(f->value(kept.arg("k.OncekiSatir")).toString().contains(QString::number(secondScore)));

        dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(control<QAbstractButton>(w, qPrintable(deleteAll)), Qt::LeftButton);
        QCOMPARE(f->count(table), 0);
        QCOMPARE(f->count("OkunanKagit"), 0);
    }

    // The same sheet read again later changes nothing: no replacement to undo.
    void sameSheetAgainKeepsNothingToUndo() {
        openKtt({kttSheet("0042", "A", QString(40, 'A')), kttSheet("1043", "A", KeyA)});
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        w->Timer1Timer();
        source->advance();
        w->Timer1Timer();
        source->rewind();
        w->Timer1Timer();
        QCOMPARE(list()->entryCount(), 3);
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Değişmedi"));
        QVERIFY(list()->undoButtonRect(0).isEmpty());
        QCOMPARE(f->count("OkunanKagit", "OncekiSatir IS NOT NULL"), 0);
        QCOMPARE(f->count("OkunanKagit"), 2);
        // A result stored before sheets were kept gets its sheet when read again.
        QVERIFY(f->exec("DELETE FROM OkunanKagit"));
        source->advance();
        w->Timer1Timer();
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Değişmedi"));
        QCOMPARE(f->count("OkunanKagit", "Resim IS NOT NULL"), 1);
    }

    // A large sheet is kept 1000 px wide, with its frame lines and the
    // panel's shifts scaled alike so that the bubbles land where they were
    // read; a small one is kept as it is. What was read comes back whole.
    void keptPictureSize_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("keptWidth");
        QTest::newRow("camera frame") << 2400 << 1000;
        QTest::newRow("small sheet") << 640 << 640;
    }
    void keptPictureSize() {
        QFETCH(int, width);
        QFETCH(int, keptWidth);
        reader::SheetRead read;
        read.head.readCopy = QImage(width, width * 3 / 2, QImage::Format_RGB32);
        read.head.readCopy.fill(Qt::white);
        read.head.frameLines = {QPointF(width / 10.0, 20), QPointF(width * 0.9, 20), QPointF(width / 10.0, 900),
                                QPointF(width * 0.9, 900)};
        read.texts.SheetNumber = "42";
        read.texts.SheetAnswers = "ABC*";
        read.texts.doubts.SheetAnswers = "  ? ";
        reader::ReadSettings settings;
        settings.DKaydir = width / 100;
        const keptsheet::Kept kept = keptsheet::encoded(keptsheet::keep(read, reader::SheetKind::KTT, settings, {}));
        QImage picture;
        QVERIFY(picture.loadFromData(kept.picture, "JPEG"));
        QCOMPARE(picture.width(), keptWidth);
        QCOMPARE(kept.frameLines.topRight.x(), keptWidth * 0.9);
        QCOMPARE(kept.DKaydir, qRound(width / 100 * double(keptWidth) / width));
        const std::optional<keptsheet::Kept> back = keptsheet::Kept::fromReading(kept.reading(), kept.picture);
        QVERIFY(back);
        QCOMPARE(back->texts.SheetAnswers, QString("ABC*"));
        QCOMPARE(back->texts.doubts.SheetAnswers, QString("  ? "));
        QCOMPARE(back->frameLines.bottomLeft, kept.frameLines.bottomLeft);
        QVERIFY(!keptsheet::Kept::fromReading("no reading", {}));
    }

    // Double-clicking a sheet in the list shows its kept picture; answers
    // corrected there and saved are scored as the tick scores them, stored
    // marked as corrected by hand, shown in the list, and can be undone.
    void handCorrection_data() {
        QTest::addColumn<std::function<void(TestStation*)>>("openWindow");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("answers");
        QTest::newRow("KTT") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openKtt({kttSheet("0042", "A", QString(40, 'A'))});
        }) << "SnvSonuc"
                             << "Puan" << KeyA;
        QTest::newRow("SBS-TEOG") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openSbs(
                {sheetPicture(reader::SheetKind::SBS, {"0042", "", "A", {Wrong25, Key25, Key25, Key25, Key25}})});
        }) << "SBSSonuc"
                                  << "SBSPuan" << Key25.toLower();
        QTest::newRow("LGS") << std::function<void(TestStation*)>([](TestStation* t) {
            t->openLgs({sheetPicture(reader::SheetKind::LGS, {"0042", "", "A", {Wrong25, Key25, {}, Key25, Key25}})});
        }) << "LgsSonuc"
                             << "LgsPuan" << Key25 + Key25;
    }
    void handCorrection() {
        QFETCH(std::function<void(TestStation*)>, openWindow);
        QFETCH(QString, table);
        QFETCH(QString, score);
        QFETCH(QString, answers);
        openWindow(this);
        QVERIFY(w);
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        w->Timer1Timer();
        const QString scoreSql = QString("SELECT %1 FROM %2").arg(score, table);
        const double read = f->value(scoreSql).toDouble();
        const QString readText = list()->item(0, SessionList::Score)->text();

        SheetView* view = openRow(0);
        QVERIFY2(view, qPrintable(dialogs->texts().join(" | ")));
        QVERIFY(!view->picture().isNull());
        QVERIFY(view->picture().width() > 300);
        QCOMPARE(control<QLineEdit>(view, "Numara")->text(), QString("42"));
        // Readable on a 1024 x 768 screen.
        view->resize(1000, 700);
        QTRY_VERIFY2(unreadableTexts(view).isEmpty(), qPrintable(unreadableTexts(view).join(", ")));
        QVERIFY(view->minimumSizeHint().width() <= 1000 && view->minimumSizeHint().height() <= 700);
        retype(view, "Cevap1", answers);
        QCOMPARE(control<QLineEdit>(view, "Cevap1")->text(), answers.toUpper());
        save(view);
        QTRY_VERIFY(!w->findChild<SheetView*>());

        QCOMPARE(f->count(table), 1);
        QVERIFY(f->value(scoreSql).toDouble() > read);
        QCOMPARE(f->value(QString("SELECT ElleDuzeltildi FROM %1").arg(table)).toString(), QString("True"));
        // The sheet still before the camera leaves the correction as it is.
        w->Timer1Timer();
        QVERIFY(f->value(scoreSql).toDouble() > read);
        QCOMPARE(list()->entryCount(), 1);
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Elle düzeltildi"));
        QVERIFY(list()->item(0, SessionList::Score)->text() != readText);
        QCOMPARE(list()->item(0, SessionList::Previous)->text(), readText);
        // The view shows the corrected answers when opened again.
        view = openRow(0);
        QVERIFY(view);
        QCOMPARE(control<QLineEdit>(view, "Cevap1")->text().trimmed(), answers.toUpper().trimmed());
        QTest::mouseClick(control<QAbstractButton>(view, "Vazgec"), Qt::LeftButton);
        QTRY_VERIFY(!w->findChild<SheetView*>());

        // The correction is undone as a replacement is.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->undoButtonRect(0).center());
        QCOMPARE(f->value(scoreSql).toDouble(), read);
        QVERIFY(f->value(QString("SELECT ElleDuzeltildi FROM %1").arg(table)).isNull());
    }

    // A corrected number moves the result to that student, asking first
    // when the student has a result of the exam; a sheet of no student gets
    // its result once its number is corrected.
    void correctedNumberMovesTheResult() {
        openKtt({kttSheet("0042", "A", QString(40, 'A')), kttSheet("1043", "A", KeyA), kttSheet("0077", "A", KeyA)});
        readAll();
        QCOMPARE(list()->entry(0).state, SessionEntry::State::NoStudent);
        QCOMPARE(f->count("SnvSonuc"), 2);

        // 1043's sheet given number 42: asked, and No keeps both results.
        SheetView* view = openRow(1);
        QVERIFY(view);
        retype(view, "Numara", "42");
        dialogs->answer(QMessageBox::No);
        save(view);
        QVERIFY(dialogs->lastText().contains("42 numaralı öğrencinin bu sınavda bir sonucu var"));
        QCOMPARE(f->count("SnvSonuc"), 2);
        QVERIFY(w->findChild<SheetView*>());
        dialogs->answer(QMessageBox::Yes);
        save(view);
        QTRY_VERIFY(!w->findChild<SheetView*>());
        QCOMPARE(f->column("SELECT OgrNo || ':' || Puan || ':' || ElleDuzeltildi FROM SnvSonuc"),
                 QStringList{"42:100.0:True"});
        QCOMPARE(f->count("OkunanKagit"), 1);
        QCOMPARE(list()->item(1, SessionList::Number)->text(), QString("42"));
        QCOMPARE(list()->item(1, SessionList::Name)->text(), QString("Zeynep Nur Karaosmanoğlu"));

        // The sheet of no student, given a student's number.
        view = openRow(0);
        QVERIFY(view);
        QVERIFY(!view->picture().isNull());
        retype(view, "Numara", "9999");
        save(view);
        QVERIFY(dialogs->lastText().contains("9999 numaralı öğrenci"));
        QVERIFY(w->findChild<SheetView*>());
        retype(view, "Numara", "1043");
        save(view);
        QTRY_VERIFY(!w->findChild<SheetView*>());
        QCOMPARE(f->value("SELECT Puan FROM SnvSonuc WHERE OgrNo = 1043").toDouble(), 100.0);
        QCOMPARE(list()->item(0, SessionList::State)->text(), QString("Elle düzeltildi"));
        QCOMPARE(list()->item(0, SessionList::Name)->text(), QString("Mehmet Ali Kayaalp"));
    }

    // The result grid opens the kept sheet of the row double-clicked; a
    // result stored before sheets were kept says so instead.
    void resultGridOpensTheSheet() {
        auto* ktt = openKtt({kttSheet("0042", "A", QString(40, 'A'))});
        readAll();
        QTableView* grid = ktt->ui->RzDBGrid1;
        QTRY_VERIFY(grid->model()->rowCount() == 1);
        doubleClick(grid, grid->model()->index(0, 1));
        SheetView* view = w->findChild<SheetView*>();
        QVERIFY(view);
        QCOMPARE(control<QLineEdit>(view, "Cevap1")->text(), QString(40, 'A'));
        view->close();
        QTRY_VERIFY(!w->findChild<SheetView*>());
        QVERIFY(f->exec("DELETE FROM OkunanKagit"));
        doubleClick(grid, grid->model()->index(0, 1));
        QVERIFY(!w->findChild<SheetView*>());
        QVERIFY(dialogs->lastText().contains("okunduğu kâğıt saklanmamış"));
    }

    // The readings drawn over the kept picture: the mark read filled blue,
    // the key's answer ringed green, a double mark's row barred red at its
    // left, a doubtful row orange at its right, the bubbles left alone
    // untouched.
    void readingsDrawnOverThePicture() {
        const reader::KindLayout& layout = reader::kindLayout(reader::SheetKind::KTT);
        const double by = 2.0; // picture pixels per design unit
        QImage white(int(layout.frame.width() * by) + 20, int(layout.frame.height() * by) + 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        keptsheet::Kept kept;
        kept.kind = reader::SheetKind::KTT;
        QBuffer buffer(&kept.picture);
        buffer.open(QIODevice::WriteOnly);
        white.save(&buffer, "PNG");
        const QPointF o(10, 10);
        const QSizeF s = layout.frame * by;
        kept.frameLines = {o, o + QPointF(s.width(), 0), o + QPointF(0, s.height()),
                           o + QPointF(s.width(), s.height())};
        kept.texts.SheetNumber = "42";
        kept.texts.SheetAnswers = "AB* ";
        kept.texts.doubts.SheetAnswers = "   ?";
        const QImage drawn = sheetview::drawReading(kept, {"BBCD"});
        QCOMPARE(drawn.size(), white.size());
        const reader::SheetGrid grid{kept.frameLines, layout.frame, 0, 0};
        const reader::BubbleBlock& block = layout.answerBlocks.at(0);
        const auto bubble = [&](int question, int letter) {
            return grid.at(block.columns.at(letter), block.row(question));
        };
        const auto colour = [&](QPointF p) { return drawn.pixelColor(p.toPoint()); };
        const double r = reader::bubbleDiameter / 2 * by;
        const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 180; };
        const auto green = [](QColor c) { return c.green() > c.red() + 60 && c.green() > c.blue() + 60; };

        QVERIFY(blue(colour(bubble(0, 0))));                      // A read
        QVERIFY(green(colour(bubble(0, 1) + QPointF(r + 2, 0)))); // B the key's
        QCOMPARE(colour(bubble(0, 2)), QColor(Qt::white));        // C untouched
        QVERIFY(blue(colour(bubble(1, 1))));                      // B read, the key's too
        QVERIFY(green(colour(bubble(1, 1) + QPointF(0, r + 2))));
        const QColor doubled = colour(bubble(2, 0) - QPointF(r + 5, 0));
        QVERIFY2(doubled.red() > 180 && doubled.green() < 80, qPrintable(doubled.name()));
        QVERIFY(!blue(colour(bubble(3, 0)))); // blank
        QVERIFY(!blue(colour(bubble(3, 4) + QPointF(r + 5, 0))));
        const QColor doubtful = colour(bubble(3, 4) + QPointF(r + 5, 0));
        QVERIFY2(doubtful.red() > 200 && doubtful.green() > 100 && doubtful.blue() < 80, qPrintable(doubtful.name()));
        // The number's digits: 0042 read down its four columns.
        QVERIFY(blue(colour(grid.at(layout.number.columns.at(2), layout.number.row(4)))));
        QVERIFY(!blue(colour(grid.at(layout.number.columns.at(2), layout.number.row(2)))));

        kept.picture.clear();
        QVERIFY(sheetview::drawReading(kept, {}).isNull());
    }

    // The answers the reader read close to a threshold are counted in the
    // list and marked in the sheet view, kept with the sheet.
    void doubtfulMarksShown() {
        openKtt({});
        QTest::mouseClick(findBasla(), Qt::LeftButton);
        reader::SheetRead read =
            reader::readSheet(kttSheet("0042", "A", KeyA), reader::SheetKind::KTT, w->readSettings());
        QVERIFY(read.accepted());
        read.texts.doubts.SheetAnswers = QString(40, ' ');
        read.texts.doubts.SheetAnswers[3] = '?';
        read.texts.doubts.SheetAnswers[27] = '?';
        QCOMPARE(w->storeSheet(read), FrameRead::Stored);
        QCOMPARE(list()->entry(0).doubtful, 2);
        QCOMPARE(list()->item(0, SessionList::Doubtful)->text(), QString("2"));
        QVERIFY(!list()->item(0, SessionList::Doubtful)->toolTip().isEmpty());

        SheetView* view = openRow(0);
        QVERIFY(view);
        const std::optional<keptsheet::Kept> kept =
            keptsheet::load(f->dm->Data, "SnvSonuc", f->value("SELECT REF FROM SnvSonuc").toLongLong());
        QVERIFY(kept);
        QCOMPARE(kept->texts.doubts.SheetAnswers, read.texts.doubts.SheetAnswers);
        QCOMPARE(view->picture(), sheetview::drawReading(*kept, {KeyA}));
        keptsheet::Kept unflagged = *kept;
        unflagged.texts.doubts = {};
        QVERIFY(view->picture() != sheetview::drawReading(unflagged, {KeyA}));
    }

    // The form type's caption is whole in its panel.
    void formTypeCaptionReadable() {
        auto* sbs = openSbs({});
        w->resize(1024, 740);
        QGroupBox* panel = sbs->ui->FTip;
        QTRY_VERIFY(panel->width() >= panel->minimumSizeHint().width());
        QVERIFY(panel->height() >= panel->minimumSizeHint().height());
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->title()) < panel->width());
        QCOMPARE(panel->title(), QString("F O R M   T İ P İ"));
    }
};

QTEST_MAIN(TestStation)
#include "tst_station.moc"
