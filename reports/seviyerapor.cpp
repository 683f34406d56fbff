/*
 * One report window serves both SBS and LGS, chosen by SeviyeKind when it is built; TSBSRapor and
 * TLgsRapor only fix the kind. The constructor fills the choice controls and wires the buttons.
 * Each button handler checks the choices it needs, gathers them through choices(), builds SQL with
 * the reportsql functions, and hands it to RunQueryReport, ShowKindReport or RunFrekans. Choosing
 * a class puts a class filter on the exam table and reloads DM->QSube; choosing a branch filters
 * DM->Togrenci. Both filters are kept in m_filters and restored when the window closes.
 */
#include "reports/seviyerapor.h"

#include "ui_seviyerapor.h"

#include <QStyle>

#include "schooldb/tdm.h"
#include "platform/db/sqltext.h"
#include "platform/widgets/messages.h"
#include "reports/frekans.h"
#include "reports/reportdesigns.h"
#include "reports/reportkinds.h"
#include "reports/reportrun.h"

namespace {
// The index of the "Sınıf Seçiniz." item, which is added after the eight class items 0–7;
// checkClass refuses exactly this index.
constexpr int PlaceholderClass = 8;
}

TSeviyeRapor::TSeviyeRapor(SeviyeKind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), ui(std::make_unique<Ui::TSeviyeRapor>()) {
    ui->setupUi(this);
    // Closing the window also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    const bool sbs = kind == SeviyeKind::Sbs;
    setObjectName(sbs ? QStringLiteral("SBSRapor") : QStringLiteral("LgsRapor"));
    if (sbs) {
        // After this delete, ui->RzToolButton8 must not be touched in the SBS window, which is why
        // its connect below is guarded.
        delete ui->RzToolButton8;
    } else {
        ui->RzToolButton1->setText(QStringLiteral("Genel Derece Listesi (BÖLÜMLERE GÖRE)"));
        // The form's heading names the SBS: the LGS window says what it is.
        setWindowTitle(QStringLiteral("LGS Sınav Raporları"));
        ui->Baslik->setText(QStringLiteral("Lise Giriş Sınavı Raporları"));
    }

    ui->SinifCombo->setEditable(true);
    // Items "1. Sınıf" to "8. Sınıf" carry the values "1" to "8"; the placeholder, value "0",
    // follows and is selected first.
    for (int i = 1; i <= 8; ++i)
        ui->SinifCombo->addValueItem(QStringLiteral("%1. Sınıf").arg(i), QString::number(i));
    ui->SinifCombo->addValueItem(QStringLiteral("Sınıf Seçiniz."), QStringLiteral("0"));
    ui->SinifCombo->setCurrentIndex(PlaceholderClass);

    ui->SinavCombo->setLookup(examTable(), QStringLiteral("SinavKd"));
    ui->SinavCombo->setKeyFields({QStringLiteral("REF")});
    ui->Numara->setLookup(DM->Togrenci, QStringLiteral("OgrNo"));
    ui->SubeCombo->setLookup(DM->QSube, QStringLiteral("Sube"));
    using widgets::GridColumn;
    ui->SinavCombo->setListColumns(
        {GridColumn::chars(QStringLiteral("SinavKd"), 30), GridColumn::chars(QStringLiteral("SinavAdi"), 50)});
    ui->Numara->setListColumns({GridColumn::chars(QStringLiteral("OgrNo"), 10),
                                GridColumn::chars(QStringLiteral("Ad"), 20),
                                GridColumn::chars(QStringLiteral("Soyad"), 20)});
    ui->SubeCombo->setListColumns({GridColumn::chars(QStringLiteral("Sube"), 10, QStringLiteral("Şube")),
                                   GridColumn::chars(QStringLiteral("Sinif"), 10, QStringLiteral("Sınıf"))});
    // The three lookups start editable and empty, and show 15 rows when open.
    for (auto* combo : {ui->SinavCombo, ui->Numara, ui->SubeCombo}) {
        combo->setEditable(true);
        combo->setMaxVisibleItems(15);
        combo->clearValue();
    }
    ui->Ktur->addItems({"A", "B", "C", "D"});
    ui->Ders->setEditable(false);
    // The item values are the column prefixes SeviyeDetaySql puts before Cevap, D, Y and N.
    // RzToolButton5 passes the item index to SbsLessonFields or LgsLessonFields, so the order here
    // matters.
    if (sbs)
        ui->Ders->addValueItems({QStringLiteral("Türkçe"), QStringLiteral("Matematik"), QStringLiteral("Din Kültürü"),
                                 QStringLiteral("Fen/Hayat Bil."), QStringLiteral("Sosyal Bilgiler"),
                                 QStringLiteral("İngilizce")},
                                {"T", "M", "Din", "F", "S", "ing"});
    else
        ui->Ders->addValueItems({QStringLiteral("Sözel"), QStringLiteral("Sayısal")}, {"Soz", "Say"});
    ui->Ders->setCurrentIndex(0);
    ui->Siralama->setEditable(false);
    // The item order matches SeviyeOrderLine indices 0–4, because choices() passes currentIndex.
    ui->Siralama->addValueItems(
        {QStringLiteral("Öğrenci Numara Sıralı Liste"), QStringLiteral("Öğrenci Ad Sıralı Liste"),
         QStringLiteral("Öğrenci Soyad Sıralı Liste"),
         sbs ? QStringLiteral("SBS Puan Sıralı Liste") : QStringLiteral("Lgs Puan Sıralı Liste"),
         QStringLiteral("Toplam Net Sıralı Liste")},
        {"OgrNo", "OgrAd", "OgrSoyad", sbs ? "SbsPuan" : "LgsPuan", "TopN"});
    ui->Siralama->setCurrentIndex(0);
    ui->Gauge1->setVisible(false);
    ui->Image2->setImage(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(32).toImage());

    // activated fires only on a user choice, so setCurrentIndex(PlaceholderClass) above does not
    // run SinifComboSelect.
    connect(ui->SinifCombo, qOverload<int>(&QComboBox::activated), this, &TSeviyeRapor::SinifComboSelect);
    // The branch step runs on the teacher's choice (or clearing) only: a list
    // closed with nothing chosen, or closed because the window maximises or
    // closes, changes no filter.
    connect(ui->SubeCombo, &widgets::LookupComboBox::valueChosen, this, &TSeviyeRapor::SubeComboCloseUp);
    connect(ui->RzToolButton1, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton1Click);
    connect(ui->RzToolButton2, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton2Click);
    connect(ui->RzToolButton3, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton3Click);
    connect(ui->RzToolButton4, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton4Click);
    connect(ui->RzToolButton5, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton5Click);
    connect(ui->RzToolButton6, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton6Click);
    connect(ui->RzToolButton7, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton7Click);
    if (!sbs)
        connect(ui->RzToolButton8, &QToolButton::clicked, this, &TSeviyeRapor::RzToolButton8Click);
    connect(ui->RaporAd, &ReportDesignEdit::buttonClicked, this, &TSeviyeRapor::RaporAdButtonClick);
    connect(ui->Image2, &widgets::PictureBox::clicked, this, &TSeviyeRapor::Image2Click);
}

TSeviyeRapor::~TSeviyeRapor() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

TSBSRapor::TSBSRapor(QWidget* parent) : TSeviyeRapor(SeviyeKind::Sbs, parent) {}

TLgsRapor::TLgsRapor(QWidget* parent) : TSeviyeRapor(SeviyeKind::Lgs, parent) {}

QString TSeviyeRapor::flag(const char* sbs, const char* lgs) const {
    // Returns the literal for this window's kind; every flag passed here is plain ASCII.
    return QString::fromLatin1(m_kind == SeviyeKind::Sbs ? sbs : lgs);
}

db::Table* TSeviyeRapor::examTable() const { return m_kind == SeviyeKind::Sbs ? DM->TSbsSnv : DM->TLgsSnv; }

QString TSeviyeRapor::lookupValue(const QComboBox* combo) {
    const QString text = combo->currentText();
    // Text counts as chosen only when it matches an item case-insensitively, and the typed text is
    // what gets returned. For example, "7a" against an item "7A" returns "7a", while a text
    // matching no item returns empty.
    return !text.isEmpty() && combo->findText(text, Qt::MatchFixedString) >= 0 ? text : QString();
}

SeviyeReportChoices TSeviyeRapor::choices() const {
    SeviyeReportChoices c;
    c.classValue = ui->SinifCombo->value();
    c.classText = ui->SinifCombo->currentText();
    c.examText = ui->SinavCombo->currentText();
    c.examLookup = lookupValue(ui->SinavCombo);
    c.branchText = ui->SubeCombo->currentText();
    c.branchLookup = lookupValue(ui->SubeCombo);
    c.numara = ui->Numara->currentText();
    c.lessonValue = ui->Ders->value();
    c.bookletText = ui->Ktur->currentText();
    c.order = ui->Siralama->currentIndex();
    return c;
}

void TSeviyeRapor::SinifComboSelect() {
    // The exam and branch belong to the previous class, so they are cleared first. The exam list
    // then pops up as the next step, even when loading the branches failed.
    ui->SinavCombo->clearValue();
    ui->SubeCombo->clearValue();
    const QString classValue = ui->SinifCombo->value();
    // The exam table's class filter is stored in m_filters, so closing the window restores it.
    m_filters.set(*examTable(), "Sinif =" + db::quoteString(classValue));
    QString error;
    if (!OpenWithLines(DM->QSube, SubeListSql(classValue), &error))
        widgets::ShowMessage(this, error, widgets::MessageKind::Error);
    ui->SinavCombo->showPopup();
}

// No branch chosen means no branch filter: "Sube = ''" would hide every
// student who has a branch, in every window that lists students.
void TSeviyeRapor::SubeComboCloseUp() {
    const QString branch = lookupValue(ui->SubeCombo);
    m_filters.set(*DM->Togrenci, branch.isEmpty() ? QString() : "Sube =" + db::quoteString(branch));
}

// The filters of the window go with it, so that no other window reads
// through them.
void TSeviyeRapor::closeEvent(QCloseEvent* event) {
    m_filters.restore();
    QWidget::closeEvent(event);
}

bool TSeviyeRapor::positionExam() {
    const SeviyeReportChoices c = choices();
    // Uses the lookup's chosen row while its SinavKd still equals the shown text; otherwise it
    // locates the row by class and exam code. Callers ignore the result.
    if (ui->SinavCombo->chosenText(QStringLiteral("SinavKd")) == c.examText && ui->SinavCombo->locateChosen())
        return true;
    return examTable()->Locate(QStringLiteral("Sinif;SinavKd"), QVariantList{c.classValue, c.examText});
}

bool TSeviyeRapor::checkExam() {
    if (!lookupValue(ui->SinavCombo).isEmpty())
        return true;
    AskChoiceFirst(this, QStringLiteral("Öncelikle Sınıf ve Sınav Seçiniz."));
    // Focus goes to the class, because the exam list depends on it.
    ui->SinifCombo->setFocus();
    return false;
}

bool TSeviyeRapor::checkClass() {
    // Only the placeholder index is refused; any other index passes.
    if (ui->SinifCombo->currentIndex() != PlaceholderClass)
        return true;
    AskChoiceFirst(this, QStringLiteral("Öncelikle Sınıf "));
    ui->SinifCombo->setFocus();
    return false;
}

bool TSeviyeRapor::checkLessonAndExam() {
    // Here the exam text only has to be non-empty, not an item of the list.
    if (!ui->Ders->currentText().isEmpty() && !ui->SinavCombo->currentText().isEmpty())
        return true;
    AskChoiceFirst(this, QStringLiteral("Öncelikle Ders ve Sınav Seçiniz."));
    return false;
}

bool TSeviyeRapor::checkNumber() { return CheckStudentNumber(ui->Numara, this); }

void TSeviyeRapor::listReport(const QString& K, const QStringList& lines) {
    // The exam table is positioned on the chosen exam before the query runs; the result of
    // positioning is not checked.
    positionExam();
    RunQueryReport(DM->Query1, lines, K, ui->RaporAd, this);
}

void TSeviyeRapor::RzToolButton1Click() {
    if (checkExam())
        listReport(flag("SBSListe", "LgsListe"), SeviyeListeSql(m_kind, choices()));
}

void TSeviyeRapor::RzToolButton8Click() {
    if (checkExam())
        listReport(QStringLiteral("LgsListeD"), SeviyeListeSql(m_kind, choices()));
}

void TSeviyeRapor::RzToolButton2Click() {
    if (checkExam() && checkNumber())
        listReport(flag("SBSKarne", "LgsKarne"), SeviyeKarneSql(m_kind, choices()));
}

void TSeviyeRapor::RzToolButton3Click() {
    if (checkNumber())
        listReport(flag("SBSOGRTS", "LgsOGRTS"), SeviyeOgrTSSql(m_kind, choices()));
}

void TSeviyeRapor::RzToolButton4Click() {
    if (!checkClass())
        return;
    const SeviyeReportChoices c = choices();
    // The Baslik memo gets the class text followed by the heading text.
    RunQueryReport(DM->QCompare, SeviyeSubeCompareSql(m_kind, c), flag("SubeComp", "LgsSube"), ui->RaporAd, this,
                   {{QStringLiteral("Baslik"), c.classText + QStringLiteral(" Sınav Karşılaştırmaları ")}});
}

void TSeviyeRapor::RzToolButton7Click() {
    if (!checkClass())
        return;
    const SeviyeReportChoices c = choices();
    // The query is opened here rather than through RunQueryReport because the memos are built only
    // after it succeeds. The Sube memo is added only when the branch text matches a list item.
    if (!OpenReportQuery(DM->QCompare, SeviyeSinavCompareSql(m_kind, c), this))
        return;
    QList<QPair<QString, QString>> memos{
        {QStringLiteral("Baslik"), c.classText + QStringLiteral(" Sınav Karşılaştırmaları ")}};
    if (!c.branchLookup.isEmpty())
        memos.append({QStringLiteral("Sube"), c.branchText + QStringLiteral(" Şubesine Yapılan Sınavların")});
    ShowKindReport(flag("SbsCompare", "LgsCompare"), ui->RaporAd, this, memos);
}

void TSeviyeRapor::RzToolButton6Click() {
    if (!checkLessonAndExam())
        return;
    const SeviyeReportChoices c = choices();
    positionExam();
    // The Ders memo shows the lesson's shown name, and the KT memo shows the booklet letter with
    // its suffix.
    RunQueryReport(DM->Query1, SeviyeDetaySql(m_kind, c), flag("SBSDETAY", "LgsDETAY"), ui->RaporAd, this,
                   {{QStringLiteral("Ders"), ui->Ders->currentText()},
                    {QStringLiteral("KT"), c.bookletText + QStringLiteral(" Kitapçığı")}});
}

void TSeviyeRapor::RzToolButton5Click() {
    if (!checkLessonAndExam())
        return;
    const SeviyeReportChoices c = choices();
    // The keys come from the definition of the exam chosen, of its class:
    // one exam code may serve several classes, each with its own key. It is
    // read into the window's own table, whatever filter another window has
    // put on the shared one.
    db::Table* shared = examTable();
    // A table object of this handler, pointed at the same database, table and definitions but
    // filtered to this class and exam. It is destroyed when the handler returns, so the reader
    // given its address must be used only inside RunFrekans.
    db::Table definition;
    definition.setDatabase(shared->database());
    definition.setTableName(shared->TableName());
    definition.setDefinitions(shared->definitions());
    definition.setFilter("Sinif =" + db::quoteString(c.classValue) + " And SinavKd =" + db::quoteString(c.examText));
    definition.setFiltered(true);
    // A table that fails to open, or has no row for this class and exam, stops the analysis before
    // any rows are counted.
    if (!definition.Open() || definition.IsEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Seçilen sınavın tanımı bulunamadı: %1").arg(c.examText));
        return;
    }
    positionExam();
    const int lesson = ui->Ders->currentIndex();
    // The lesson index selects the answer column, key prefix and length that the reader uses.
    const SeviyeLessonFields fields = m_kind == SeviyeKind::Sbs ? SbsLessonFields(lesson) : LgsLessonFields(lesson);
    if (!RunFrekans(SeviyeFrekansSql(m_kind, c),
                    SeviyeFrekansReader(&definition, fields.answers, fields.keyPrefix, fields.length),
                    FrekansRule::Seviye, ui->Gauge1, this))
        return;
    // Shown only after the counts are in DM->QFrekans.
    ShowKindReport(flag("SBSSoru", "LgsSoru"), ui->RaporAd, this, {{QStringLiteral("Ders"), ui->Ders->currentText()}});
}

void TSeviyeRapor::RaporAdButtonClick() {
    ::RaporAdButtonClick(WindowReportKinds(m_kind == SeviyeKind::Sbs ? QStringLiteral("SBS") : QStringLiteral("LGS")),
                         ui->RaporAd, this);
}

// close runs closeEvent, which restores the filters, and WA_DeleteOnClose then deletes the window.
void TSeviyeRapor::Image2Click() { close(); }
