/*
 * Runs the KTT reading window: it ties lookup combos for lesson, exam and class/branch to the
 * shared DM tables, keeps the SnvSonuc view filtered to those choices, and scores each read sheet
 * through kttresult::storeResult. On first show the result filter is set and QSube is filled with
 * the class/branch pairs of Ogrenci. Choosing a lesson narrows the exam list, and choosing an exam
 * loads it and shows key A. prepareScanning checks the choices and narrows both the result view
 * and the student table. scoreSheet then reads the exam row again, stores the row and fills the
 * score labels and grade picture. The filters and current rows live in the DM tables, so the order
 * of these calls decides what each step sees.
 */
#include "sheets/kttoku.h"

#include "ui_kttoku.h"

#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/widgets/lookupcombo.h"
#include "schooldb/programvalues.h"
#include "schooldb/tdm.h"
#include "sheets/kttresult.h"
#include "sheets/scoring/decimals.h"
#include "sheets/scoring/scoringtexts.h"

namespace {

// Fixed two-decimal text through scoring::formatFixed; used for net, score and percentage in the
// labels, in session entries and in scoreText, so a net of 12.5 reads 12.50 everywhere.
QString twoDecimals(double value) { return scoring::formatFixed(value, 2); }

} // namespace

TKTTOkuFrm::TKTTOkuFrm(QWidget* parent)
    : OkuForm(parent), ui(std::make_unique<Ui::TKTTOkuFrm>()), QSube(new db::Query(this)) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("KTTOkuFrm"));
    setWindowTitle(QString());
    bindSharedControls(ui->Camayar, ui->RzBitBtn6, ui->RzToolButton1, ui->RzToolButton2);
    connect(ui->RzToolButton3, &QAbstractButton::clicked, this, &TKTTOkuFrm::RzToolButton3Click);
    QSube->setObjectName(QStringLiteral("QSube"));
    // QSube reads the main database directly rather than a shared DM table, so its class/branch
    // list is not moved by other windows' filters.
    QSube->setDatabase(DM->Data);
    ui->Ders->setLookup(DM->TDers, QStringLiteral("DersAdi"));
    ui->Ders->setKeyFields({QStringLiteral("REF")});
    ui->Sinavkd->setLookup(DM->TSnvTanim, QStringLiteral("SinavKd"));
    ui->Sinavkd->setKeyFields({QStringLiteral("REF")});
    // A branch letter alone is no choice: "A" is in every class.
    ui->SubeCombo->setLookup(QSube, QStringLiteral("Sube"));
    // Each item joins the two fields with "/", so class 8 with branch A is listed as 8/A.
    ui->SubeCombo->setItemFields({QStringLiteral("Sinif"), QStringLiteral("Sube")}, QStringLiteral("/"));
    using widgets::GridColumn;
    ui->Sinavkd->setListColumns(
        {GridColumn::chars(QStringLiteral("SinavKd"), 0), GridColumn::chars(QStringLiteral("SinavAdi"), 0)});
    ui->SubeCombo->setListColumns(
        {GridColumn::chars(QStringLiteral("Sube"), 0), GridColumn::chars(QStringLiteral("Sinif"), 0)});
    connect(ui->Ders, &widgets::LookupComboBox::valueChosen, this, &TKTTOkuFrm::DersCloseUp);
    connect(ui->Sinavkd, &widgets::LookupComboBox::valueChosen, this, &TKTTOkuFrm::SinavkdCloseUp);
    connect(ui->SubeCombo, &widgets::LookupComboBox::valueChosen, this, &TKTTOkuFrm::SubeComboCloseUp);
    // The grid's current row is the row that delete-one removes.
    ui->RzDBGrid1->setDataSource(DM->DTSnvSonuc);
    ui->RzDBGrid1->setReadOnly(true);
    ui->RzDBGrid1->setFitToWidth(true);
    ui->RzDBGrid1->setColumns(
        {GridColumn::chars(QStringLiteral("OgrNo"), 5, QStringLiteral("No")),
         GridColumn::chars(QStringLiteral("Ad"), 10), GridColumn::chars(QStringLiteral("Soyad"), 10),
         GridColumn::chars(QStringLiteral("Sinif"), 3, QStringLiteral("SNF")),
         GridColumn::chars(QStringLiteral("Sube"), 3, QStringLiteral("ŞB")), GridColumn::chars(QStringLiteral("KT"), 2),
         GridColumn::chars(QStringLiteral("SS"), 3), GridColumn::chars(QStringLiteral("D"), 3),
         GridColumn::chars(QStringLiteral("Y"), 3), GridColumn::chars(QStringLiteral("N"), 5),
         GridColumn::chars(QStringLiteral("Puan"), 5)});
}

TKTTOkuFrm::~TKTTOkuFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

QString TKTTOkuFrm::stoppedCaption() const { return QStringLiteral("TARAMAYI BAŞLAT"); }

QString TKTTOkuFrm::runningCaption() const { return QStringLiteral("TARAMAYI DURDUR"); }

bool TKTTOkuFrm::cameraFailureStopsPreview() const { return true; }

reader::SheetKind TKTTOkuFrm::sheetKind() const { return reader::SheetKind::KTT; }

QList<QWidget*> TKTTOkuFrm::choiceControls() const { return {ui->Ders, ui->Sinavkd, ui->SubeCombo}; }

widgets::LookupComboBox* TKTTOkuFrm::examCombo() const { return ui->Sinavkd; }

db::Table& TKTTOkuFrm::definitionTable() const { return *DM->TSnvTanim; }

bool TKTTOkuFrm::chosenPair(QString* sinif, QString* sube) const {
    // Both outputs are written only when a pair is chosen; on false the callers' strings are left
    // as they were.
    if (!ui->SubeCombo->hasChoice())
        return false;
    *sinif = ui->SubeCombo->chosenText(QStringLiteral("Sinif"));
    *sube = ui->SubeCombo->chosenText(QStringLiteral("Sube"));
    return true;
}

void TKTTOkuFrm::showEvent(QShowEvent* event) {
    OkuForm::showEvent(event);
    // m_shown makes FormShow run on the first show only, so hiding and showing the window again
    // keeps the loaded lists and filters.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

QString TKTTOkuFrm::lesson() const { return ui->Ders->value(); }

QString TKTTOkuFrm::examCode() const { return ui->Sinavkd->value(); }

void TKTTOkuFrm::FormShow() {
    setResultFilter();
    // The query is closed and its SQL replaced before reopening, so each call lists the pairs as
    // Ogrenci holds them now.
    QSube->Close();
    QSube->SQL().clear();
    QSube->SQL().add(QStringLiteral("Select Distinct(Sinif),Sube From Ogrenci"));
    QSube->Open();
}

// The results of the chosen lesson and exam, of every class and branch.
void TKTTOkuFrm::setResultFilter() {
    // No class or branch is part of this filter; SubeComboCloseUp adds them when a pair is chosen.
    setTableFilter(*DM->TSnvSonuc,
                   QStringLiteral("ders =") + Q(lesson()) + QStringLiteral(" And sinavkd=") + Q(examCode()));
}

// RecordCount is taken from the filtered view, so the count follows whatever filter was set last.
void TKTTOkuFrm::updateCount() { ui->OgrSay->setText(scoring::readCountText(DM->TSnvSonuc->RecordCount())); }

void TKTTOkuFrm::showKeyA() {
    ui->LKT->setText(QStringLiteral("A Kitapçığı S. No"));
    // Key A is read from the current row of chosenExam(), so the exam must be loaded first.
    ui->LDcevap->setText(chosenExam().FieldByName(QStringLiteral("CevapA"))->AsString());
}

void TKTTOkuFrm::DersCloseUp() {
    const QString chosen = lesson();
    // An empty lesson sets an empty filter, so every exam definition is listed again.
    setTableFilter(*DM->TSnvTanim, chosen.isEmpty() ? QString() : QStringLiteral("Ders =") + Q(chosen));
    // An exam of another lesson is no longer a choice: the start asks for
    // an exam of this lesson.
    if (ui->Sinavkd->hasChoice() && ui->Sinavkd->chosenText(QStringLiteral("Ders")) != chosen)
        ui->Sinavkd->clearValue();
    // The exam popup opens only once a lesson is chosen, leading straight to the next choice.
    if (!chosen.isEmpty())
        ui->Sinavkd->showPopup();
}

void TKTTOkuFrm::SinavkdCloseUp() {
    // The filter and count are refreshed before any check, so even clearing the exam updates the
    // grid.
    setResultFilter();
    updateCount();
    if (!ui->Sinavkd->hasChoice()) {
        setWindowTitle(QString());
        ui->LDcevap->clear();
        return;
    }
    // A non-empty text from loadChosenExam is an error, and the method returns with the title and
    // key left untouched.
    if (!loadChosenExam().isEmpty())
        return;
    // A key of spaces counts as missing. With lesson "Matematik" and exam "Deneme", the title
    // becomes "Matematik Dersi - Deneme Sınavı".
    if (!chosenExam().FieldByName(QStringLiteral("CevapA"))->AsString().trimmed().isEmpty()) {
        showKeyA();
        setWindowTitle(lesson() + QStringLiteral(" Dersi - ") +
                       chosenExam().FieldByName(QStringLiteral("SinavAdi"))->AsString() + QStringLiteral(" Sınavı"));
    } else {
        inform(QStringLiteral(
            "Seçilen Sınava Ait Cevap Anahtarı Girilmemiş.! LÜTFEN ÖNCELİKLE CEVAP ANAHTARINI GİRİNİZ.!"));
    }
}

void TKTTOkuFrm::SubeComboCloseUp() {
    QString sinif;
    QString sube;
    // Without a pair, the view falls back to all classes of the lesson and exam.
    if (!chosenPair(&sinif, &sube)) {
        setResultFilter();
        return;
    }
    setTableFilter(*DM->TSnvSonuc, QStringLiteral("SinavKd =") + Q(examCode()) + QStringLiteral(" And Ders =") +
                                       Q(lesson()) + QStringLiteral(" And Sube =") + Q(sube) +
                                       QStringLiteral(" And Sinif =") + Q(sinif));
}

bool TKTTOkuFrm::checkSelections() {
    // Choices are checked in order: lesson, then an exam of that lesson, then the exam's row. The
    // first failure informs the user, opens the matching popup and returns false.
    if (!ui->Ders->hasChoice()) {
        inform(QStringLiteral("Öncelikle Ders Seçiniz."));
        ui->Ders->showPopup();
        return false;
    }
    // The exam must be one of the chosen lesson: rows are stored under the
    // lesson, the exam's code and the exam's key together.
    if (!ui->Sinavkd->hasChoice() || ui->Sinavkd->chosenText(QStringLiteral("Ders")) != lesson()) {
        inform(QStringLiteral("Öncelikle Sınav Seçiniz."));
        ui->Sinavkd->showPopup();
        return false;
    }
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        inform(error);
        return false;
    }
    return true;
}

bool TKTTOkuFrm::prepareScanning() {
    if (!checkSelections())
        return false;
    // A missing key A only warns here: the method still returns true, and scanning starts.
    if (!chosenExam().FieldByName(QStringLiteral("CevapA"))->AsString().trimmed().isEmpty())
        showKeyA();
    else
        inform(QStringLiteral(
            "Seçilen Sınava Ait Cevap Anahtarı Girilmemiş.! LÜTFEN ÖNCELİKLE CEVAP ANAHTARINI GİRİNİZ.!"));

    QString sinif;
    QString sube;
    // With a pair, both the results and the students are narrowed to that class and branch.
    // Without one, the student table's filter is cleared, so a sheet of any class can find its
    // student.
    if (chosenPair(&sinif, &sube)) {
        SubeComboCloseUp();
        setTableFilter(*DM->Togrenci, QStringLiteral("Sube =") + Q(sube) + QStringLiteral(" And Sinif =") + Q(sinif));
    } else {
        setResultFilter();
        setTableFilter(*DM->Togrenci, QString());
    }
    return true;
}

void TKTTOkuFrm::studentNotFound() {
    // The message shows the number read from the sheet, since no student row exists to name.
    LOgrAd->setText(texts.SheetNumber + QStringLiteral(" Nolu Öğrenci\n Bu Sınıfta Bulunamadı"));
}

void TKTTOkuFrm::clearStudentValues() {
    // The grade picture image2 is cleared with the text labels, so nothing of the previous student
    // stays in view.
    for (QLabel* label : {LOgrAd, ui->LSNF, ui->LKT, ui->LCevap, ui->LKontrol, ui->LSoruS, ui->LDogru, ui->LYanlis,
                          ui->LNet, ui->LPuan, ui->LYuzde, ui->image2})
        label->clear();
}

// The form argument is unused for KTT. Student photo, name and class are shown before scoring, so
// they stay visible even if the store fails.
resultstore::Stored TKTTOkuFrm::scoreSheet(db::Dataset& student, const reader::SheetTexts& sheet, const QString&,
                                           const resultstore::Hooks& hooks) {
    GetJpegImageFromBlobField(Image1, student.FieldByName(QStringLiteral("RESIMJPG")));
    LOgrNo->setText(sheet.SheetNumber);
    LOgrAd->setText(student.FieldByName(QStringLiteral("Ad"))->AsString() + QLatin1Char('\n') +
                    student.FieldByName(QStringLiteral("Soyad"))->AsString());
    ui->LSNF->setText(student.FieldByName(QStringLiteral("Sinif"))->AsString() + QLatin1Char('/') +
                      student.FieldByName(QStringLiteral("Sube"))->AsString());

    // The chosen exam's row is read again for every sheet: a key corrected
    // meanwhile counts, and no other window's move of SnvTanim does.
    if (const QString error = loadChosenExam(); !error.isEmpty()) {
        resultstore::Stored failed;
        failed.error = error;
        return failed;
    }
    const kttresult::StoreOutcome outcome =
        kttresult::storeResult(*DM->TSnvSonuc, student, chosenExam(), {lesson(), examCode()},
                               {sheet.SheetNumber, sheet.SheetBooklet, sheet.SheetAnswers}, hooks);
    // A failed store returns the store's own outcome and leaves the score labels, picture and
    // count as they were.
    if (!outcome.stored)
        return outcome.written;

    const scoring::KttResult& r = outcome.result;
    ui->LKT->setText(r.KT);
    ui->LCevap->setText(r.Cevap);
    ui->LDcevap->setText(r.DCevap);
    ui->LKontrol->setText(r.Kontrol);
    ui->LSoruS->setText(QString::number(r.SS));
    ui->LDogru->setText(QString::number(r.D));
    ui->LYanlis->setText(QString::number(r.Y));
    ui->LNet->setText(twoDecimals(r.N));
    ui->LPuan->setText(twoDecimals(r.Puan));
    ui->LYuzde->setText(twoDecimals(r.Yuzde));

    const scoring::GradeBand band = scoring::gradeBand(r.Yuzde);
    // No picture is loaded for GradeBand::None; any other band takes its picture from the field in
    // TAyar named by gradePictureField.
    if (band != scoring::GradeBand::None)
        GetJpegImageFromBlobField(ui->image2, DM->TAyar->FieldByName(scoring::gradePictureField(band)));
    updateCount();
    return outcome.written;
}

db::Table& TKTTOkuFrm::resultTable() const { return *DM->TSnvSonuc; }

QString TKTTOkuFrm::scoreField() const { return QStringLiteral("Puan"); }

QString TKTTOkuFrm::scoreText(double score) const { return twoDecimals(score); }

void TKTTOkuFrm::fillEntry(SessionEntry& entry, db::Dataset& row) const {
    const auto field = [&row](const char* name) { return row.FieldByName(QLatin1String(name)); };
    entry.number = field("OgrNo")->AsString();
    entry.name = field("Ad")->AsString() + QLatin1Char(' ') + field("Soyad")->AsString();
    entry.booklet = field("KT")->AsString();
    entry.right = field("D")->AsInteger();
    entry.wrong = field("Y")->AsInteger();
    // Blanks are the number of 'B' characters in Kontrol: "DYBB" gives 2.
    entry.blank = int(field("Kontrol")->AsString().count(QLatin1Char('B')));
    entry.net = twoDecimals(field("N")->AsFloat());
    entry.score = twoDecimals(field("Puan")->AsFloat());
}

void TKTTOkuFrm::RzToolButton3Click() {
    // Every row of the chosen exam, against that exam's key as stored now.
    if (!checkSelections())
        return;
    // SubeComboCloseUp sets the view that reevaluate walks: the exam's rows in every class, or
    // only the chosen class/branch when one is picked.
    SubeComboCloseUp();
    const kttresult::ReevaluationOutcome outcome =
        kttresult::reevaluate(*DM->TSnvSonuc, kttresult::definitionOf(chosenExam()));
    // On error, the rows before the failing one stay re-scored and posted.
    if (!outcome.error.isEmpty())
        inform(QStringLiteral("Yeniden değerlendirme tamamlanamadı.\n") + outcome.error);
}

QString TKTTOkuFrm::currentResultName() const {
    return DM->TSnvSonuc->FieldByName(QStringLiteral("Ad"))->AsString() + QLatin1Char(' ') +
           DM->TSnvSonuc->FieldByName(QStringLiteral("Soyad"))->AsString();
}

bool TKTTOkuFrm::deleteCurrentResult() {
    // An empty view counts as success, with nothing deleted.
    if (DM->TSnvSonuc->IsEmpty())
        return true;
    // On failure the table's last error is shown and the count is left as it was.
    if (!DM->TSnvSonuc->Delete()) {
        inform(DM->TSnvSonuc->lastError());
        return false;
    }
    updateCount();
    return true;
}

bool TKTTOkuFrm::deleteExamResults() {
    // Every row of the chosen exam code and lesson is deleted, whatever class/branch filter the
    // grid shows.
    const bool deleted =
        runDelete({QStringLiteral("Delete From SnvSonuc Where(SinavKd =") + Q(examCode()) + QStringLiteral(")"),
                   QStringLiteral("And (Ders=") + Q(lesson()) + QStringLiteral(")")},
                  *DM->TSnvSonuc);
    // The count is refreshed even when the delete failed.
    updateCount();
    return deleted;
}

QStringList TKTTOkuFrm::keysOf(db::Dataset& row, const keptsheet::Kept&) const {
    // Only the row's stored key, DCevap, is returned; the kept sheet is not consulted.
    return {row.FieldByName(QStringLiteral("DCevap"))->AsString()};
}

resultstore::Key TKTTOkuFrm::resultKey(db::Dataset& student) const {
    // The key has the same shape that kttresult::storeResult builds: the Ders field with lesson,
    // exam code and student number.
    return {QStringLiteral("Ders"), lesson(), examCode(), student.FieldByName(QStringLiteral("OgrNo"))->AsLargeInt()};
}
