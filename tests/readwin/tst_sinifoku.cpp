/*
 * Drives the SBS-TEOG window (TSBSOku) and the LGS window (TLgsOku) offscreen against a
 * ReadWinFixture database. Each window gets an ImageSource that serves the given sheet pictures as
 * camera frames. The tests call Timer1Timer by hand, so each read happens at a known moment
 * instead of on a timer. Messages go to widgets::ScriptedDialogs, whose recorded texts and kinds
 * the tests compare and whose scripted answer replies to confirmations. A test chooses class and
 * exam through the combos as a user would, starts scanning with BaslaClick or the Basla button,
 * and then checks labels, enabled states and the rows of TSBSSonuc or TLgsSonuc.
 */
#include "readwinfixture.h"
#include "tests/common/controls.h"
#include "tests/common/readable.h"
#include "sheetpicture.h"

#include "platform/capture/image_source.h"
#include "platform/widgets/imagelist.h"
#include "platform/widgets/lamp.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/valuecombo.h"
#include "sheets/lgsoku.h"
#include "sheets/sbsoku.h"
#include "ui_lgsoku.h"
#include "ui_sbsoku.h"

#include <QAbstractItemView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// A 25-answer key that repeats ABCD.
const QString Key25 = QStringLiteral("ABCDABCDABCDABCDABCDABCDA");
// Key25 shifted by one letter, so it differs from Key25 at each of its 25 places and scores none
// right.
const QString Wrong25 = QStringLiteral("BCDABCDABCDABCDABCDABCDAB");

// Builds an SBS sheet picture on booklet A from a student number, a session marker (1, 2 or empty
// in the tests below) and one answer string per block.
QImage sbsSheet(const QString& number, const QString& session, const QStringList& blocks) {
    return sheetPicture(reader::SheetKind::SBS, {number, session, "A", blocks});
}

QImage lgsSheet(const QString& number, const QString& session, const QStringList& blocks) {
    return sheetPicture(reader::SheetKind::LGS, {number, session, "A", blocks});
}

// Chooses as the teacher does: the list opened, a click on the item.
void choose(QComboBox* combo, const QString& text, int occurrence = 0) {
    // occurrence picks which of several items with the same text is clicked, counting from 0.
    QVERIFY2(clickItem(combo, text, occurrence), qPrintable(text));
}

} // namespace

// The SBS-TEOG and LGS reading windows driven offscreen.
class TestSinifOku : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ReadWinFixture> f;
    // Made in init before any window opens, so messages are recorded from a window's first moment.
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;
    // A QPointer turns null if its window is destroyed elsewhere, and deleting null does nothing,
    // so cleanup can delete both windows whichever ones a test opened.
    QPointer<TSBSOku> sbs;
    QPointer<TLgsOku> lgs;

    // Opens a new window whose camera serves exactly the given frames; with an empty list it
    // serves none.
    TSBSOku* openSbs(const QList<QImage>& frames) {
        sbs = new TSBSOku;
        sbs->setVideoSource(new ImageSource(frames));
        showActive(sbs);
        return sbs;
    }

    TLgsOku* openLgs(const QList<QImage>& frames) {
        lgs = new TLgsOku;
        lgs->setVideoSource(new ImageSource(frames));
        showActive(lgs);
        return lgs;
    }

    // Chooses class 8 and exam D1; the branch is chosen only when one is given and otherwise stays
    // unchosen.
    void chooseSbsExam(const QString& branch = {}) {
        choose(sbs->ui->SinifCombo, "8. Sınıf");
        choose(sbs->ui->SinavCombo, "D1");
        if (!branch.isEmpty())
            choose(sbs->ui->SubeCombo, branch);
    }

    // The windows filter the result tables, so the filter is turned off before counting; the table
    // stays unfiltered afterwards.
    static int rowsOf(db::Table& table) {
        table.setFiltered(false);
        return table.RecordCount();
    }

private slots:
    void init() {
        f = std::make_unique<ReadWinFixture>();
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        f->setSettings(10, 3, "False");
        f->addStudent(42, "8", "A", "Ayşe", "Yılmaz");
        f->addStudent(43, "8", "B", "Mehmet", "Kaya");
        f->addStudent(44, "7", "A", "Can", "Demir");
        // Class 8's SBS exam D1 has six keys, all Key25, and its LGS exam L1 has two 50-answer
        // keys.
        f->addSbsExam("8", "D1", {Key25, Key25, Key25, Key25, Key25, Key25});
        f->addLgsExam("8", "L1", Key25 + Key25, Key25 + Key25);
    }
    void cleanup() {
        // The windows are deleted first, while the dialogs and the database they were opened with
        // still exist.
        delete sbs;
        delete lgs;
        dialogs.reset();
        f.reset();
    }

    void captionsAtStart() {
        // A stored D1 row for class 8 exists before the window opens, so an empty list shows the
        // window hides that row instead of having nothing to show.
        ReadWinFixture::put(*f->dm->TSBSSonuc, {{"SinavKd", "D1"}, {"Sinif", "8"}, {"OgrNo", 42}});
        openSbs({});
        // No exam chosen yet: the result list starts empty.
        QCOMPARE(sbs->findChild<QAbstractItemView*>("RzDBGrid1")->model()->rowCount(), 0);
        QCOMPARE(sbs->windowTitle(), QString("SBS- TEOG Sınavları Okuma"));
        QCOMPARE(sbs->ui->SinifCombo->currentText(), QString("Sınıf Seçiniz."));
        // With no class chosen, the class value is "0".
        QCOMPARE(sbs->classValue(), QString("0"));
        QCOMPARE(sbs->ui->LOgrSay->text(), QString());
        QCOMPARE(sbs->ui->CamOn->text(), QString("Kamerayı Aç     "));
        openLgs({});
        QCOMPARE(lgs->windowTitle(), QString("Lgs Sınavları Okuma"));
    }

    void startChecks_data() {
        QTest::addColumn<bool>("chooseClass");
        QTest::addColumn<bool>("chooseExam");
        QTest::addColumn<QString>("message");
        // Each row stops one step further: first no class, then a class but no exam, then both but
        // no form-type button clicked.
        QTest::newRow("no class") << false << false << "Öncelikle Sınıf Seçiniz.";
        QTest::newRow("no exam") << true << false << "Öncelikle Sınav Seçiniz.";
        QTest::newRow("no form type") << true << true << "Lütfen Okuma Yapacağınız Form Tipini Seçiniz.";
    }
    void startChecks() {
        QFETCH(bool, chooseClass);
        QFETCH(bool, chooseExam);
        QFETCH(QString, message);
        openSbs({sbsSheet("0042", "", {Key25})});
        if (chooseClass)
            choose(sbs->ui->SinifCombo, "8. Sınıf");
        if (chooseExam)
            choose(sbs->ui->SinavCombo, "D1");
        sbs->BaslaClick();
        QCOMPARE(dialogs->lastText(), message);
        // A refused start turns on neither the scan nor the camera.
        QVERIFY(!sbs->isScanning());
        QVERIFY(!sbs->isCameraOn());
    }

    // The exam lists of both windows show code (titled "Kod"), name and date.
    void examListsShowCodeNameAndDate() {
        openSbs({});
        openLgs({});
        choose(sbs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        for (auto [combo, name] : {std::pair{sbs->ui->SinavCombo, QString("Deneme D1")},
                                   std::pair{lgs->ui->SinavCombo, QString("LGS L1")}}) {
            // Each exam list's first column is titled Kod; row 0 shows the item's code, the exam
            // name and a date containing the fixture's year.
            QCOMPARE(combo->listTitles().value(0), QString("Kod"));
            const QStringList row = combo->listRow(0);
            QCOMPARE(row.mid(0, 2), QStringList({combo->itemText(0), name}));
            QVERIFY2(row.value(2).contains("2026"), qPrintable(row.value(2)));
        }
    }

    void choosingAClassEmptiesExamAndBranch() {
        openSbs({});
        chooseSbsExam("A");
        // Class 7 has no SBS exam in the fixture, so the exam list is empty as well as the chosen
        // exam and branch.
        choose(sbs->ui->SinifCombo, "7. Sınıf");
        QCOMPARE(sbs->examCode(), QString());
        QCOMPARE(sbs->branch(), QString());
        QCOMPARE(sbs->ui->SinavCombo->count(), 0);
    }

    // A sheet of another form type stops scanning with the form-type
    // message; it is neither looked up nor scored.
    void formTypeMustMatchTheSheet_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // Each mismatch message ends with this line.
        const QString check = "\nLütfen Form Tipinizi Kontrol Ediniz";
        // The marker fills the sheet's session field; going by the expected messages, 1 and 2
        // stand for TEOG 1 and TEOG 2 forms and an empty marker for an SBS form.
        QTest::newRow("1 on TEOG 2") << "1"
                                     << "TEOG2OKU"
                                     << "TEOG 2 Oturumu İçin Teog 1 Formu Okutuyorsunuz" + check;
        QTest::newRow("1 on SBS") << "1"
                                  << "SBSOku"
                                  << "SBS Sınavı İçin Teog 1 Formu Okutuyorsunuz" + check;
        QTest::newRow("2 on TEOG 1") << "2"
                                     << "TEOG1OKU"
                                     << "TEOG 1 Oturumu İçin Teog 2 Formu Okutuyorsunuz" + check;
        QTest::newRow("2 on SBS") << "2"
                                  << "SBSOku"
                                  << "SBS Sınavı İçin Teog 2 Formu Okutuyorsunuz" + check;
        QTest::newRow("SBS sheet on TEOG 1") << ""
                                             << "TEOG1OKU"
                                             << "TEOG 1 İçin SBS Formu Okutuyorsunuz" + check;
        QTest::newRow("SBS sheet on TEOG 2") << ""
                                             << "TEOG2OKU"
                                             << "TEOG 2 Sınavı İçin SBS Formu Okutuyorsunuz" + check;
        // The last three rows pair each sheet with its own form type and expect no message.
        QTest::newRow("1 on TEOG 1") << "1"
                                     << "TEOG1OKU"
                                     << "";
        QTest::newRow("2 on TEOG 2") << "2"
                                     << "TEOG2OKU"
                                     << "";
        QTest::newRow("SBS sheet on SBS") << ""
                                          << "SBSOku"
                                          << "";
    }
    void formTypeMustMatchTheSheet() {
        QFETCH(QString, marker);
        QFETCH(QString, button);
        QFETCH(QString, message);
        // Five full-key blocks for student 42 of class 8.
        openSbs({sbsSheet("0042", marker, {Key25, Key25, Key25, Key25, Key25})});
        chooseSbsExam();
        sbs->findChild<QRadioButton*>(button)->click();
        sbs->BaslaClick();
        QVERIFY(sbs->isScanning());
        // The chosen form type's button is locked while scanning.
        QVERIFY(!sbs->findChild<QRadioButton*>(button)->isEnabled());
        // One tick reads the single frame.
        sbs->Timer1Timer();
        if (message.isEmpty()) {
            QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
            QVERIFY(sbs->isScanning());
            // A matching sheet is scored into one row, and scanning goes on.
            QCOMPARE(rowsOf(*f->dm->TSBSSonuc), 1);
            return;
        }
        QCOMPARE(dialogs->texts(), QStringList{message});
        QVERIFY(!sbs->isScanning());
        // A mismatch clears the form type and unlocks all three buttons for a new choice.
        QVERIFY(!sbs->formType());
        for (const char* name : {"SBSOku", "TEOG1OKU", "TEOG2OKU"})
            QVERIFY(sbs->findChild<QRadioButton*>(name)->isEnabled());
        QCOMPARE(rowsOf(*f->dm->TSBSSonuc), 0);
        QCOMPARE(sbs->ui->LOgrAd->text(), QString());
    }

    void sbsSheetIsScoredIntoOneRow() {
        openSbs({sbsSheet("0042", "", {Key25, Wrong25, Key25, Key25, Key25})});
        chooseSbsExam();
        sbs->ui->SBSOku->click();
        sbs->BaslaClick();
        // Two ticks, yet the checks below expect one row and no message.
        sbs->Timer1Timer();
        sbs->Timer1Timer();
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        db::Table& rows = *f->dm->TSBSSonuc;
        QCOMPARE(rows.RecordCount(), 1);
        QCOMPARE(rows.FieldByName("OgrNo")->AsInteger(), 42);
        // The first block equals the key, and TD reads 25.
        QCOMPARE(rows.FieldByName("TD")->AsInteger(), 25);
        // The second block is Wrong25, which differs from the key at each of its 25 places, and MY
        // reads 25.
        QCOMPARE(rows.FieldByName("MY")->AsInteger(), 25);
        QCOMPARE(sbs->ui->TD1->text(), QString("25"));
        QCOMPARE(sbs->ui->MY1->text(), QString("25"));
        QCOMPARE(sbs->ui->LOgrNo->text(), QString("42"));
        QCOMPARE(sbs->ui->LOgrAd->text(), QString("Ayşe Yılmaz"));
        // The branch label joins class and branch, as in 8-A.
        QCOMPARE(sbs->ui->LSube->text(), QString("8-A"));
        QCOMPARE(sbs->ui->LOgrSay->text(), QString("Okunan Öğrenci Sayısı 1 Adet"));
        QVERIFY(!sbs->ui->SBSPuan->text().isEmpty());
        QVERIFY(sbs->ui->Led->isActive());
        // The time of the reading stands beside the count; the title stays.
        QCOMPARE(sbs->windowTitle(), QString("SBS- TEOG Sınavları Okuma"));
        // LSure holds minutes, seconds and milliseconds in the form elapsedCaption builds.
        QVERIFY(QRegularExpression("^\\d+:\\d+\\.\\d+$").match(sbs->ui->LSure->text()).hasMatch());
    }

    void unknownStudentShowsTheNumber_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("branch");
        // Each row hides the student from the lookup: 0077 is no student, 0044 is in class 7 while
        // class 8 is chosen, and 0043 is in branch B while A is chosen.
        QTest::newRow("not in the school") << "0077"
                                           << "";
        QTest::newRow("another class") << "0044"
                                       << "";
        QTest::newRow("another branch") << "0043"
                                        << "A";
    }
    void unknownStudentShowsTheNumber() {
        QFETCH(QString, number);
        QFETCH(QString, branch);
        openSbs({sbsSheet(number, "", {Key25, Key25, Key25, Key25, Key25})});
        chooseSbsExam(branch);
        sbs->ui->SBSOku->click();
        sbs->BaslaClick();
        sbs->Timer1Timer();
        // The label shows the number without its leading zeros, as toInt turns "0077" into 77.
        QCOMPARE(sbs->ui->LOgrNo->text(), QString::number(number.toInt()));
        QCOMPARE(sbs->ui->LOgrAd->text(), QString("Öğrenci Bulunamadı."));
        QCOMPARE(sbs->ui->LSube->text(), QString());
        // A sheet whose student is not found stores no row.
        QCOMPARE(rowsOf(*f->dm->TSBSSonuc), 0);
    }

    void elapsedCaption_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("caption");
        // 1234 ms is 0 minutes, 1 second and 234 ms.
        QTest::newRow("1234") << qint64(1234) << "0:1.234";
        // Milliseconds are not padded: 5 ms reads .5, not .005.
        QTest::newRow("5") << qint64(5) << "0:0.5";
        // 61050 ms is 1 minute, 1 second and 50 ms.
        QTest::newRow("61050") << qint64(61050) << "1:1.50";
        // Minutes do not roll over into hours: 3602000 ms reads as 60 minutes and 2 seconds.
        QTest::newRow("hour") << qint64(3600000 + 2000) << "60:2.0";
    }
    void elapsedCaption() {
        QFETCH(qint64, ms);
        QFETCH(QString, caption);
        QCOMPARE(SinifOkuForm::elapsedCaption(ms), caption);
    }

    // The form type stays chosen through Durdur and the next Başla; the
    // start button shows a start picture while stopped and a stop picture
    // while scanning.
    void formTypeStaysAfterStopping() {
        // Fills the image list that ImageListIcon reads below.
        LoadImageList();
        openSbs({sbsSheet("0042", "", {Key25})});
        chooseSbsExam();
        sbs->ui->TEOG1OKU->click();
        QVERIFY(sbs->ui->TEOG1OKU->isChecked());
        sbs->ui->SBSOku->click();
        // The form-type buttons exclude each other: clicking SBSOku unchecks TEOG1OKU.
        QVERIFY(!sbs->ui->TEOG1OKU->isChecked());
        // While stopped, the button is expected to show the ImgScanRunning picture, and while
        // scanning the ImgScanStopped one.
        const QImage start = ImageListIcon(ImgScanRunning).pixmap(16).toImage();
        const QImage stop = ImageListIcon(ImgScanStopped).pixmap(16).toImage();
        QCOMPARE(sbs->ui->Basla->icon().pixmap(16).toImage(), start);
        QTest::mouseClick(sbs->ui->Basla, Qt::LeftButton);
        QVERIFY(sbs->isScanning());
        QCOMPARE(sbs->ui->Basla->text(), QString("Durdur"));
        QCOMPARE(sbs->ui->Basla->icon().pixmap(16).toImage(), stop);
        QVERIFY(!sbs->ui->SBSOku->isEnabled());
        QTest::mouseClick(sbs->ui->Basla, Qt::LeftButton);
        QVERIFY(!sbs->isScanning());
        QCOMPARE(sbs->ui->Basla->text(), QString("Başla"));
        QCOMPARE(sbs->ui->Basla->icon().pixmap(16).toImage(), start);
        QCOMPARE(sbs->formType(), scoring::SbsFormType::Sbs);
        QVERIFY(sbs->ui->SBSOku->isEnabled() && sbs->ui->TEOG1OKU->isEnabled());
        // A second start raises no form-type prompt, because the choice survived the stop.
        QTest::mouseClick(sbs->ui->Basla, Qt::LeftButton);
        QVERIFY(sbs->isScanning());
        QVERIFY(dialogs->texts().isEmpty());
    }

    // Delete all removes the chosen class's rows of the exam, whatever
    // branch is chosen; other classes keep theirs.
    void deleteAllRemovesTheClassRows() {
        db::Table& rows = *f->dm->TSBSSonuc;
        ReadWinFixture::put(rows, {{"SinavKd", "D1"}, {"Sinif", "8"}, {"Sube", "A"}, {"OgrNo", 42}});
        ReadWinFixture::put(rows, {{"SinavKd", "D1"}, {"Sinif", "8"}, {"Sube", "B"}, {"OgrNo", 43}});
        ReadWinFixture::put(rows, {{"SinavKd", "D1"}, {"Sinif", "7"}, {"Sube", "A"}, {"OgrNo", 44}});
        openSbs({});
        chooseSbsExam("A");
        // The answer is set before the click, so the confirmation the click raises is answered
        // Yes.
        dialogs->answer(QMessageBox::Yes);
        sbs->ui->RzToolButton4->click();
        QCOMPARE(dialogs->texts(), QStringList{"D1Nolu Sınavda TÜM Öğrenciler Silinecek Emin misiniz ?"});
        // Both class 8 rows go, branch B's as well as the chosen A's; class 7's row remains.
        QCOMPARE(rowsOf(rows), 1);
        QVERIFY(rows.Locate("OgrNo", 44));
    }

    void rankingStopsScanningAndRanks() {
        openSbs({sbsSheet("0042", "", {Key25, Key25, Key25, Key25, Key25})});
        chooseSbsExam();
        sbs->ui->SBSOku->click();
        sbs->BaslaClick();
        sbs->Timer1Timer();
        // RzToolButton5 runs the ranking while scanning is still on.
        sbs->ui->RzToolButton5->click();
        QVERIFY(!sbs->isScanning());
        QVERIFY(!sbs->ui->Led->isActive());
        // Stopped as by the start button: the form type stays, and can be changed.
        QVERIFY(sbs->ui->SBSOku->isEnabled());
        QCOMPARE(sbs->formType(), scoring::SbsFormType::Sbs);
        QCOMPARE(dialogs->lastText(), QString("Sınav Tamamlandı RAPORLAR Bölümünden Çıktılarınızı Alabilirsiniz."));
        db::Table& rows = *f->dm->TSBSSonuc;
        QVERIFY(rows.Locate("OgrNo", 42));
        // The only stored student ranks first, both overall and in its branch.
        QCOMPARE(rows.FieldByName("GnlSira")->AsInteger(), 1);
        QCOMPARE(rows.FieldByName("SubeSira")->AsInteger(), 1);
    }

    void lgsSheetIsScoredIntoOneRow() {
        openLgs({lgsSheet("0042", "", {Key25, Key25, {}, Key25, Wrong25})});
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinavCombo, "L1");
        // Choosing L1 fills the question counts: 50 in SozSS1 and 100 in TopSS.
        QCOMPARE(lgs->ui->SozSS1->text(), QString("50"));
        QCOMPARE(lgs->ui->TopSS->text(), QString("100"));
        // The LGS window has no form-type choice, so one click starts scanning.
        lgs->BaslaClick();
        QVERIFY(lgs->isScanning());
        lgs->Timer1Timer();
        lgs->Timer1Timer();
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        db::Table& rows = *f->dm->TLgsSonuc;
        QCOMPARE(rows.RecordCount(), 1);
        // The first two blocks are full key, and SozD reads 50.
        QCOMPARE(rows.FieldByName("SozD")->AsInteger(), 50);
        QCOMPARE(rows.FieldByName("SayD")->AsInteger(), 25);
        // The sheet prints questions 26-40 of the numerical second block:
        // 41-50 have no bubbles and read blank.
        QCOMPARE(rows.FieldByName("SayY")->AsInteger(), 15);
        QCOMPARE(lgs->ui->SozD1->text(), QString("50"));
        QCOMPARE(lgs->ui->LOgrAd->text(), QString("Ayşe Yılmaz"));
        QCOMPARE(lgs->ui->LOgrSay->text(), QString("Okunan Öğrenci Sayısı 1 Adet"));
    }

    void lgsEmptyCameraKeepsThePreview() {
        openLgs({});
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinavCombo, "L1");
        lgs->BaslaClick();
        // StartupTicks + 1 ticks without a frame, since the loop runs from 0 up to StartupTicks
        // inclusive.
        for (int i = 0; i <= OkuForm::StartupTicks; ++i)
            lgs->Timer1Timer();
        // The camera failure text is the only message.
        QCOMPARE(dialogs->texts(), QStringList{OkuForm::cameraFailureText()});
        QVERIFY(!lgs->isScanning());
        QCOMPARE(lgs->ui->Basla->text(), QString("Başla"));
        QVERIFY(!lgs->Timer1->isActive());
        // Timer1 stops with the scan while Timer2 keeps running, which is the preview the test
        // name refers to.
        QVERIFY(lgs->Timer2->isActive());
    }

    // One exam code in two classes, each with its own key: the exam chosen
    // for class 8 is class 8's, in the labels and in the stored row. No key
    // shows before an exam is chosen, and the choices rest while scanning.
    void examOfTheChosenClass() {
        // Class 7 gets its own D1 with Wrong25 keys, so scoring with class 7's key would give none
        // right.
        f->addSbsExam("7", "D1", {Wrong25, Wrong25, Wrong25, Wrong25, Wrong25, Wrong25});
        f->addStudent(45, "8", "A", "Deniz", "Ak");
        openSbs({sbsSheet("0045", "", {Key25, Key25, Key25, Key25, Key25})});
        choose(sbs->ui->SinifCombo, "8. Sınıf");
        // Escape goes to the exam list's view, so no exam is chosen there.
        QTest::keyClick(sbs->ui->SinavCombo->view(), Qt::Key_Escape);
        // Opening the branch list before an exam is chosen shows no key.
        QTest::mouseClick(sbs->ui->SubeCombo, Qt::LeftButton);
        QTest::keyClick(sbs->ui->SubeCombo->view(), Qt::Key_Escape);
        // The key and count labels stay blank until an exam is chosen.
        QCOMPARE(sbs->ui->TDCevap->text(), QString());
        QCOMPARE(sbs->ui->TSS1->text(), QString());
        QCOMPARE(sbs->ui->TopSS->text(), QString());

        choose(sbs->ui->SinavCombo, "D1");
        // Class 8's key shows, not class 7's Wrong25.
        QCOMPARE(sbs->ui->TDCevap->text(), Key25);
        sbs->ui->SBSOku->click();
        sbs->BaslaClick();
        // All three choices are locked while scanning.
        QVERIFY(!sbs->ui->SinifCombo->isEnabled() && !sbs->ui->SinavCombo->isEnabled() &&
                !sbs->ui->SubeCombo->isEnabled());
        sbs->Timer1Timer();
        db::Table& rows = *f->dm->TSBSSonuc;
        QVERIFY(rows.Locate("OgrNo", 45));
        // 25 right and the stored key show that class 8's exam scored the sheet.
        QCOMPARE(rows.FieldByName("TD")->AsInteger(), 25);
        QCOMPARE(rows.FieldByName("TDCevap")->AsString(), Key25);
        sbs->BaslaClick();
        // Stopping unlocks class and exam again.
        QVERIFY(sbs->ui->SinifCombo->isEnabled() && sbs->ui->SinavCombo->isEnabled());
    }

    // The prompt for the form type and the ranking's checks are plain
    // messages; the ranking's end is a confirmation.
    void messageIcons() {
        openSbs({});
        choose(sbs->ui->SinifCombo, "8. Sınıf");
        choose(sbs->ui->SinavCombo, "D1");
        // No form type is chosen, so Başla raises the form-type prompt.
        sbs->BaslaClick();
        QCOMPARE(dialogs->messages().last().kind, widgets::MessageKind::Plain);
        // Ranking with no stored row for this exam and class.
        sbs->ui->RzToolButton5->click();
        QCOMPARE(dialogs->lastText(), QString("Bu Sınav ve Sınıf İçin Okunmuş Sonuç Bulunamadı."));
        QCOMPARE(dialogs->messages().last().kind, widgets::MessageKind::Plain);
    }

    // On a 1366 x 768 screen every text of the two windows can be read whole,
    // with a sheet read and the camera on: the keys and answers of all the
    // questions, the buttons' captions.
    void everyTextReadable() {
        openLgs({lgsSheet("0042", "", {Key25, Key25, {}, Key25, Wrong25})});
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinavCombo, "L1");
        lgs->BaslaClick();
        lgs->Timer1Timer();
        // SozDCevap and SozCevap hold 50 characters each, so both must fit whole on screen.
        QCOMPARE(lgs->ui->SozDCevap->text().size(), 50);
        QCOMPARE(lgs->ui->SozCevap->text().size(), 50);
        QCOMPARE(lgs->ui->CamOn->text(), QString("Kamerayı KAPAT"));
        // QTRY_VERIFY2 retries until the check passes or times out, which gives the layout time to
        // settle after the read.
        QTRY_VERIFY2(unreadableTexts(lgs).isEmpty(), qPrintable(unreadableTexts(lgs).join(", ")));

        openSbs({sbsSheet("0042", "", {Key25, Wrong25, Key25, Key25, Key25})});
        chooseSbsExam();
        sbs->ui->SBSOku->click();
        sbs->BaslaClick();
        sbs->Timer1Timer();
        // The SBS window is checked the same way after reading its own sheet.
        QTRY_VERIFY2(unreadableTexts(sbs).isEmpty(), qPrintable(unreadableTexts(sbs).join(", ")));
    }

    void closingRemovesTheFilters() {
        openLgs({});
        choose(lgs->ui->SinifCombo, "8. Sınıf");
        choose(lgs->ui->SinavCombo, "L1");
        lgs->BaslaClick();
        // Starting a scan filters both the student table and the exam table.
        QVERIFY(f->dm->Togrenci->Filtered());
        QVERIFY(f->dm->TLgsSnv->Filtered());
        lgs->close();
        // Every filter the window set goes with it, the result table's too.
        QVERIFY(!f->dm->Togrenci->Filtered());
        QVERIFY(!f->dm->TLgsSnv->Filtered());
        QVERIFY(!f->dm->TLgsSonuc->Filtered());
    }
};

QTEST_MAIN(TestSinifOku)
#include "tst_sinifoku.moc"
