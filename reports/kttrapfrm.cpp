/*
 * Runs the KTT reports from the choices of lesson, exam, class, branch, student number, booklet
 * and order. Choosing a lesson narrows the shared exam table through m_filters to that lesson's
 * exams, and closing the window lifts the filter again. Each report button checks the choices it
 * needs, then hands SQL built from choices() to a shared runner with a report kind and the design
 * edit RaporAd. The frequency button counts through RunFrekans before showing its report, and the
 * e-Okul button writes one branch's scores to a sheet and the clipboard.
 */
#include "reports/kttrapfrm.h"

#include "ui_kttrapfrm.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "schooldb/tdm.h"
#include "platform/db/sqltext.h"
#include "platform/widgets/messages.h"
#include "platform/report/export_sheet.h"
#include "platform/report/report_preview.h"
#include "reports/eokul.h"
#include "reports/reportdesigns.h"
#include "reports/reportkinds.h"
#include "reports/reportrun.h"

TKTTRAPFrm::TKTTRAPFrm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TKTTRAPFrm>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("KTTRAPFrm"));
    setAttribute(Qt::WA_DeleteOnClose);

    ui->Ders->setLookup(DM->TDers, QStringLiteral("DersAdi"));
    ui->Sinavkd->setLookup(DM->TSnvTanim, QStringLiteral("SinavKd"));
    ui->Sinavkd->setKeyFields({QStringLiteral("REF")});
    ui->Numara->setLookup(DM->Togrenci, QStringLiteral("OgrNo"));
    using widgets::GridColumn;
    ui->Sinavkd->setListColumns(
        {GridColumn::chars(QStringLiteral("SinavKd"), 0), GridColumn::chars(QStringLiteral("SinavAdi"), 0)});
    ui->Numara->setListColumns({GridColumn::chars(QStringLiteral("OgrNo"), 0),
                                GridColumn::chars(QStringLiteral("Ad"), 0),
                                GridColumn::chars(QStringLiteral("Soyad"), 0)});
    // Each lookup starts empty, so checkChoices refuses every report until a lesson is picked.
    for (auto* combo : {ui->Ders, ui->Sinavkd, ui->Numara}) {
        combo->setEditable(true);
        combo->setMaxVisibleItems(15);
        combo->clearValue();
    }
    ui->Ktur->addItems({"A", "B", "C", "D"});
    ui->Ktur->setCurrentIndex(0);
    ui->Siralama->setEditable(false);
    // The display texts pair with the order field names; choices() passes on only the item index.
    ui->Siralama->addValueItems(
        {QStringLiteral("Öğrenci Numara Sıralı Liste"), QStringLiteral("Öğrenci Ad Sıralı Liste"),
         QStringLiteral("Öğrenci Soyad Sıralı Liste"), QStringLiteral("Öğrenci Net Sıralı Liste"),
         QStringLiteral("Öğrenci Puan Sıralı Liste"), QStringLiteral("Öğrenci Yüzde Sıralı Liste")},
        {"OgrNo", "ad", "Soyad", "N", "Puan", "Yuzde"});
    // Index 4 is the "Öğrenci Puan Sıralı Liste" item, whose field name is "Puan".
    ui->Siralama->setCurrentIndex(4);
    // The gauge stays hidden here; the frequency button hands it to RunFrekans.
    ui->Gauge1->setVisible(false);

    // The lesson step runs on the teacher's choice only, not on every closing
    // of the list (nor on the window's own closing).
    connect(ui->Ders, &widgets::LookupComboBox::valueChosen, this, &TKTTRAPFrm::DersCloseUp);
    connect(ui->RzToolButton1, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton1Click);
    connect(ui->RzToolButton2, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton2Click);
    connect(ui->RzToolButton3, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton3Click);
    connect(ui->RzToolButton4, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton4Click);
    connect(ui->RzToolButton5, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton5Click);
    connect(ui->RzToolButton6, &QToolButton::clicked, this, &TKTTRAPFrm::RzToolButton6Click);
    // With WA_DeleteOnClose set, this close deletes the window after closeEvent has restored the
    // exam filter.
    connect(ui->RzToolButton7, &QToolButton::clicked, this, &QWidget::close);
    connect(ui->EOkulButton, &QToolButton::clicked, this, &TKTTRAPFrm::EOkulButtonClick);
    connect(ui->RaporAd, &ReportDesignEdit::buttonClicked, this, &TKTTRAPFrm::RaporAdButtonClick);
}

TKTTRAPFrm::~TKTTRAPFrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

KttReportChoices TKTTRAPFrm::choices() const {
    KttReportChoices c;
    c.lesson = ui->Ders->currentText();
    c.exam = ui->Sinavkd->currentText();
    c.sinif = ui->Sinif->text();
    c.sube = ui->Sube->text();
    c.numara = ui->Numara->currentText();
    c.booklet = ui->Ktur->currentText();
    c.order = ui->Siralama->currentIndex();
    return c;
}

void TKTTRAPFrm::DersCloseUp() {
    const QString lesson = ui->Ders->currentText();
    // An empty lesson passes a null filter text; any other lesson gives "Ders =" followed by the
    // quoted lesson name.
    m_filters.set(*DM->TSnvTanim, lesson.isEmpty() ? QString() : "Ders =" + db::quoteString(lesson));
    // An exam of another lesson would report nothing.
    if (ui->Sinavkd->hasChoice() && ui->Sinavkd->chosenText(QStringLiteral("Ders")) != lesson)
        ui->Sinavkd->clearValue();
    // The exam list opens next only for a set lesson in a shown window, leading the user from
    // lesson to exam.
    if (!lesson.isEmpty() && isVisible())
        ui->Sinavkd->showPopup();
}

// The filter on SnvTanim goes with the window: other windows list every exam.
void TKTTRAPFrm::closeEvent(QCloseEvent* event) {
    m_filters.restore();
    QWidget::closeEvent(event);
}

// True when a lesson is set and, if needExam, an exam too. Otherwise the message names what is
// missing and the lesson list opens even when only the exam is missing; choosing a lesson then
// opens the exam list through DersCloseUp.
bool TKTTRAPFrm::checkChoices(bool needExam) {
    if (!ui->Ders->currentText().isEmpty() && (!needExam || !ui->Sinavkd->currentText().isEmpty()))
        return true;
    AskChoiceFirst(this, needExam ? QStringLiteral("Öncelikle Ders ve Sınav Seçiniz.")
                                  : QStringLiteral("Öncelikle Ders Seçiniz."));
    ui->Ders->showPopup();
    return false;
}

bool TKTTRAPFrm::checkNumber() { return CheckStudentNumber(ui->Numara, this); }

void TKTTRAPFrm::runReport(const QString& K, const QStringList& lines) {
    // The design prints the exam from SnvTanim's current row.
    ui->Sinavkd->locateChosen();
    // RunQueryReport gets the shared query DM->Query1, the SQL lines, the kind K and RaporAd, so
    // the design for K is selected through this window's edit.
    RunQueryReport(DM->Query1, lines, K, ui->RaporAd, this);
}

void TKTTRAPFrm::RzToolButton1Click() {
    if (checkChoices(true))
        runReport(QStringLiteral("GNLListe"), KttGnlListeSql(choices()));
}

void TKTTRAPFrm::RzToolButton2Click() {
    if (checkChoices(true) && checkNumber())
        runReport(QStringLiteral("Karne"), KttKarneSql(choices()));
}

// All exams of one student: only the number is checked, so lesson and exam may stay empty.
void TKTTRAPFrm::RzToolButton3Click() {
    if (checkNumber())
        runReport(QStringLiteral("OGRTS"), KttOgrTSSql(choices()));
}

// The comparison covers every exam of the lesson, so no exam is required.
void TKTTRAPFrm::RzToolButton4Click() {
    if (checkChoices(false))
        runReport(QStringLiteral("SnvCompare"), KttCompareSql(choices()));
}

void TKTTRAPFrm::RzToolButton5Click() {
    if (checkChoices(true) && checkNumber())
        runReport(QStringLiteral("DETAY"), KttDetaySql(choices()));
}

void TKTTRAPFrm::RzToolButton6Click() {
    if (!checkChoices(true))
        return;
    // The chosen exam row is located before counting, as runReport does for the other reports.
    ui->Sinavkd->locateChosen();
    // SoruAnaliz is shown only when RunFrekans succeeded; the hidden gauge goes along with the KTT
    // reader and rule.
    if (RunFrekans(KttFrekansSql(choices()), ReadKttFrekansRow, FrekansRule::Ktt, ui->Gauge1, this))
        ShowKindReport(QStringLiteral("SoruAnaliz"), ui->RaporAd, this);
}

// The design list opens only when the last report kind run is one of this window's KTT kinds.
void TKTTRAPFrm::RaporAdButtonClick() {
    ::RaporAdButtonClick(WindowReportKinds(QStringLiteral("KTT")), ui->RaporAd, this);
}

void TKTTRAPFrm::EOkulButtonClick() {
    if (!checkChoices(true))
        return;
    const KttReportChoices c = choices();
    // e-Okul takes the grades of one branch at a time.
    if (c.sinif.trimmed().isEmpty() || c.sube.trimmed().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("e-Okul listesi bir şubenin listesidir: Sınıf ve Şube yazınız."),
                             widgets::MessageKind::Warning);
        (c.sinif.trimmed().isEmpty() ? ui->Sinif : ui->Sube)->setFocus();
        return;
    }
    QList<EOkulRow> rows;
    QString error;
    if (!ReadEOkulRows(DM->Data, c.lesson, c.exam, c.sinif, c.sube, &rows, &error)) {
        widgets::ShowMessage(this, error, widgets::MessageKind::Error);
        return;
    }
    if (rows.isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("%1 / %2 şubesinde öğrenci yok.").arg(c.sinif, c.sube),
                             widgets::MessageKind::Warning);
        return;
    }
    const QString path = report::chooseSavePath(this, QStringLiteral("e-Okul Listesi"),
                                                EOkulTitle(c.sinif, c.sube, c.lesson, c.exam), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    if (!report::writeXlsx(EOkulSheet(rows), path, &error)) {
        widgets::ShowMessage(this, error, widgets::MessageKind::Error);
        return;
    }
    // The clipboard is filled only after the sheet was written; a failed write leaves it as it
    // was.
    QGuiApplication::clipboard()->setText(EOkulClipboardText(rows));
    // Counts the rows whose score tests false; they are reported as left blank.
    const auto missing = std::count_if(rows.begin(), rows.end(), [](const EOkulRow& r) { return !r.score; });
    // For example 30 rows with 2 unscored give the saved path, the line about 30 students copied,
    // and an added line naming the 2 without a result.
    QString text = QStringLiteral("e-Okul listesi kaydedildi:\n%1\n\n%2 öğrencinin puanı okul numarası sırasıyla "
                                  "panoya kopyalandı; e-Okul'da not giriş ekranının ilk puan kutusuna yapıştırınız.")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(rows.size());
    if (missing > 0)
        text += QStringLiteral("\n%1 öğrencinin bu sınavda sonucu yok: satırları boş bırakıldı.").arg(missing);
    widgets::ShowMessage(this, text, widgets::MessageKind::Information);
}
