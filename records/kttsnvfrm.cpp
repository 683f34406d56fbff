#include "records/kttsnvfrm.h"

#include <QBoxLayout>

#include "platform/widgets/scrollinplace.h"
#include "ui_kttsnvfrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QRegularExpressionValidator>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "records/derstan.h"
#include "records/examrules.h"
#include "records/exceltosnv.h"
#include "records/fixedpitch.h"

using widgets::CharCase;
using widgets::GridColumn;

// The window fills the MDI area at whatever size it has: the heading bar
// and the list's tool bar span its width with "ÇIKIŞ" at the right end, and
// the list takes the rest. The editing page keeps its designed places.
void TKTTSNVFRM::layOut() {
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    ui->RzPanel1->setMinimumHeight(ui->RzPanel1->height());
    window->addWidget(ui->RzPanel1);
    window->addWidget(ui->Page, 1);
    auto* heading = new QHBoxLayout(ui->RzPanel1);
    heading->setContentsMargins(10, 4, 10, 4);
    heading->addWidget(ui->RzLabel2, 1);
    heading->addWidget(ui->RzToolButton5);

    auto* list = new QVBoxLayout(ui->TabSheet1);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    ui->RzPanel2->setMinimumHeight(ui->RzPanel2->height());
    list->addWidget(ui->RzPanel2);
    list->addWidget(ui->RzDBGrid1, 1);
    auto* tools = new QHBoxLayout(ui->RzPanel2);
    tools->setContentsMargins(4, 4, 4, 4);
    for (QWidget* tool : {static_cast<QWidget*>(ui->RzToolButton1), static_cast<QWidget*>(ui->RzToolButton2),
                          static_cast<QWidget*>(ui->RzToolButton3), static_cast<QWidget*>(ui->RzLabel1),
                          static_cast<QWidget*>(ui->Ders), static_cast<QWidget*>(ui->RzToolButton4),
                          static_cast<QWidget*>(ui->RzToolButton6)}) {
        tool->setMinimumWidth(tool->width());
        tools->addWidget(tool);
    }
    tools->addStretch(1);
    // On a small screen the pages scroll under the heading with "ÇIKIŞ".
    widgets::ScrollInPlace(ui->Page);
}

TKTTSNVFRM::TKTTSNVFRM(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TKTTSNVFRM>()) {
    ui->setupUi(this);
    KeepFixedPitch(this);
    setObjectName(QStringLiteral("KTTSNVFRM"));
    setWindowTitle(QString());
    ui->Page->setCurrentWidget(ui->TabSheet1);
    layOut();

    ui->RzDBGrid1->setDataSource(DM->DTSnvTanim);
    ui->RzDBGrid1->setColumns({GridColumn::pixels(QStringLiteral("Ders"), 126, QStringLiteral("Ders Adı")),
                               GridColumn::pixels(QStringLiteral("SinavKd"), 91),
                               GridColumn::chars(QStringLiteral("SinavAdi"), 0),
                               GridColumn::pixels(QStringLiteral("SinavTar"), 134, QStringLiteral("Sınav Tarihi"))});

    ui->Ders->setLookup(DM->TDers, QStringLiteral("DersAdi"));
    ui->Ders->setMaxVisibleItems(15);
    ui->Ders->setMinimumContentsLength(20);
    connect(ui->Ders, &widgets::CloseUpComboBox::closedUp, this, &TKTTSNVFRM::DersCloseUp);
    // Leaving the combo: the focus has gone elsewhere, not into its own list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old != ui->Ders || now == ui->Ders || !now)
            return;
        const bool listOpen =
            ui->Ders->view()->isVisible() || (ui->Ders->completer() && ui->Ders->completer()->popup()->isVisible());
        if (!listOpen)
            DersExit();
    });

    ui->snvtur->setLookup(DM->TDers, QStringLiteral("DersAdi"));
    ui->snvtur->bind(DM->DTSnvTanim, QStringLiteral("Ders"));
    ui->snvtur->setMaxVisibleItems(15);
    ui->snvtur->setMinimumContentsLength(20);

    const struct {
        widgets::DBEdit* edit;
        const char* field;
    } edits[] = {{ui->SinavKd, "SinavKd"},  {ui->RzDBEdit2, "SinavAdi"}, {ui->RzDBEdit7, "MaxPuan"},
                 {ui->RzDBEdit1, "DY"},     {ui->ACEVAP, "CevapA"},      {ui->RzDBEdit4, "CevapB"},
                 {ui->RzDBEdit5, "CevapC"}, {ui->RzDBEdit6, "CevapD"}};
    for (const auto& e : edits) {
        e.edit->bind(DM->DTSnvTanim, QString::fromLatin1(e.field));
        e.edit->setCharCase(CharCase::Upper);
    }
    ui->RzDBDateTimeEdit1->bind(DM->DTSnvTanim, QStringLiteral("SinavTar"));
    // A key field holds more than a teacher may type; the typing limit rides
    // on a validator because the edit sets its length from the field.
    for (widgets::DBEdit* key : {ui->ACEVAP, ui->RzDBEdit4, ui->RzDBEdit5, ui->RzDBEdit6}) {
        key->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,%1}").arg(KeyTypingLimit)), key));
    }

    connect(ui->RzToolButton1, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton1Click);
    connect(ui->RzToolButton2, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton2Click);
    connect(ui->RzToolButton3, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton3Click);
    connect(ui->RzToolButton4, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton4Click);
    connect(ui->RzToolButton5, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton5Click);
    connect(ui->RzToolButton7, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton7Click);
    connect(ui->RzToolButton8, &QAbstractButton::clicked, this, &TKTTSNVFRM::RzToolButton8Click);
    connect(ui->RzToolButton6, &QAbstractButton::clicked, this, [this] { TExcelToSnv::Run(this); });
}

TKTTSNVFRM::~TKTTSNVFRM() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    // The controls go before this object does; they must not report leaving.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TKTTSNVFRM::showList() { ui->Page->setCurrentWidget(ui->TabSheet1); }

void TKTTSNVFRM::showDetail() { ui->Page->setCurrentWidget(ui->TabSheet2); }

void TKTTSNVFRM::filterByLesson(QString (*filterOf)(const QString&)) {
    const QString lesson = ui->Ders->currentText();
    m_filters.set(*DM->TSnvTanim, lesson.isEmpty() ? QString() : filterOf(lesson));
}

// The lesson filter goes with the window: the reading and report windows
// list the exams of every lesson again.
void TKTTSNVFRM::closeEvent(QCloseEvent* event) {
    m_filters.restore();
    QWidget::closeEvent(event);
}

void TKTTSNVFRM::DersCloseUp() { filterByLesson(records::LessonFilter); }

void TKTTSNVFRM::DersExit() { filterByLesson(records::LessonFilterOnExit); }

void TKTTSNVFRM::RzToolButton1Click() {
    showDetail();
    db::Table* exams = DM->TSnvTanim;
    // A closed window leaves its new definition pending on the shared
    // dataset; it is brought back rather than posted unchecked by an append,
    // unless it was refused.
    if (exams->Refused())
        exams->Cancel();
    if (exams->state() == db::Dataset::State::Insert)
        return;
    if (!exams->Append()) {
        widgets::ShowMessage(this, exams->lastError(), widgets::MessageKind::Error);
        showList();
        return;
    }
    exams->FieldByName(QStringLiteral("DY"))->setAsInteger(0);
    exams->FieldByName(QStringLiteral("MaxPuan"))->setAsFloat(100);
    exams->FieldByName(QStringLiteral("SinavTar"))->setAsDate(QDate::currentDate());
    ui->snvtur->setFocus();
}

void TKTTSNVFRM::RzToolButton2Click() {
    showDetail();
    db::Table* exams = DM->TSnvTanim;
    if (!exams->isEditing() && !exams->Edit())
        widgets::ShowMessage(this, exams->lastError(), widgets::MessageKind::Error);
}

void TKTTSNVFRM::RzToolButton7Click() {
    if (!checkAndSave())
        // Seen refused, the row is dropped rather than saved by the next move.
        DM->TSnvTanim->MarkRefused();
}

QString TKTTSNVFRM::NoLessonQuestion() {
    return QStringLiteral("Lütfen Ders Seçin") + records::MessageLineBreak + records::MessageLineBreak +
           QStringLiteral("Henüz hiç ders tanımlanmamış. Dersler bu penceredeki \"Ders Tanımları\" düğmesiyle "
                          "açılan listede eklenir.") +
           records::MessageLineBreak + records::MessageLineBreak +
           QStringLiteral("Ders listesi şimdi açılsın mı? Yazdığınız sınav bilgileri kaybolmaz.");
}

bool TKTTSNVFRM::checkAndSave() {
    db::Table* exams = DM->TSnvTanim;
    if (ui->snvtur->currentText().isEmpty()) {
        // With no lesson at all there is nothing to choose: the teacher is
        // told where lessons are made and may make one now; the exam typed
        // so far stays as it is.
        if (DM->TDers->RecordCount() == 0) {
            if (widgets::AskYesNo(this, NoLessonQuestion()))
                RzToolButton4Click();
            if (DM->TDers->RecordCount() == 0)
                return false;
        } else {
            widgets::ShowMessage(this, QStringLiteral("Lütfen Ders Seçin"));
        }
        ui->snvtur->setFocus();
        ui->snvtur->showPopup();
        return false;
    }
    if (ui->SinavKd->text().trimmed().isEmpty()) {
        widgets::ShowMessageBox(this, widgets::MessageKind::Confirmation,
                                QStringLiteral("Öncelikle Sınav Kodu Girmelisiniz."), QMessageBox::Ok);
        ui->SinavKd->setFocus();
        return false;
    }
    if (ui->ACEVAP->text().trimmed().isEmpty()) {
        widgets::ShowMessage(this, QStringLiteral("Lütfen Sınav Cevap Anahtarını Giriniz"));
        ui->ACEVAP->setFocus();
        return false;
    }
    // The lesson as the row stores it: a lesson name longer than the field is
    // kept cut, and the test must compare what is stored. A stored definition
    // is tested too, without its own row: two definitions under one lesson and
    // code would share their result rows.
    const QString lesson = exams->FieldByName(QStringLiteral("Ders"))->AsString();
    const QString code = ui->SinavKd->text();
    const QString select =
        exams->state() == db::Dataset::State::Insert
            ? records::KttDuplicateSql(lesson, code)
            : records::KttDuplicateSqlExcept(lesson, code, exams->FieldByName(QStringLiteral("REF"))->AsLargeInt());
    if (records::SelectFindsRow(DM->Query1, select)) {
        widgets::ShowMessage(this, records::KttDuplicateMessage(ui->snvtur->currentText(), code));
        ui->SinavKd->setFocus();
        return false;
    }
    if (!exams->isEditing() && !exams->Edit()) {
        widgets::ShowMessage(this, exams->lastError(), widgets::MessageKind::Error);
        return true;
    }
    db::Field* maxPuan = exams->FieldByName(QStringLiteral("MaxPuan"));
    maxPuan->setAsFloat(records::KttMaxPoint(maxPuan->AsFloat()));
    if (!exams->Post()) {
        widgets::ShowMessage(this, exams->lastError(), widgets::MessageKind::Error);
        return true;
    }
    showList();
    return true;
}

void TKTTSNVFRM::RzToolButton8Click() {
    DM->TSnvTanim->Cancel();
    showList();
}

void TKTTSNVFRM::RzToolButton3Click() {
    db::Table* exams = DM->TSnvTanim;
    // A delete acts on stored rows only: a new or changed row not saved is
    // dropped first, so that the stored definition's code is the one whose
    // results are deleted.
    exams->Cancel();
    if (exams->IsEmpty())
        return;
    if (!widgets::AskYesNo(this, QStringLiteral("Kaydı Silinecek Onaylıyor musunuz")))
        return;
    const QString code = exams->FieldByName(QStringLiteral("SinavKd"))->AsString();
    const QString lesson = exams->FieldByName(QStringLiteral("Ders"))->AsString();
    if (!records::RunLines(DM->Query1, records::KttResultDeleteSql(code, lesson))) {
        widgets::ShowMessage(this, DM->Query1->lastError(), widgets::MessageKind::Error);
        return;
    }
    if (!exams->Delete())
        widgets::ShowMessage(this, exams->lastError(), widgets::MessageKind::Error);
}

void TKTTSNVFRM::RzToolButton4Click() {
    TDersTan lessons(this);
    lessons.exec();
}

void TKTTSNVFRM::RzToolButton5Click() { close(); }
