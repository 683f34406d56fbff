/*
 * Edits the message templates stored in DM->SMSSABLON through a grid and editors bound to the same
 * data source, laid out on two pages. "Ekle" and "Değiştir" put the table into append or edit mode
 * and switch to page 1. "Kaydet" posts and "Vazgeç" cancels, and both return to page 0. The
 * placeholder buttons append a token to MESAJ, and closing the window drops any edit that was not
 * saved.
 */
#include "sms/smssablon.h"

#include <QCloseEvent>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "ui_smssablon.h"

TSmsSablon::TSmsSablon(QWidget* parent) : QWidget(parent), ui(new Ui::TSmsSablon) {
    ui->setupUi(this);
    db::DataSource* source = DM->DTSMSSABLON;
    // The grid and the bound editors show nothing from a closed table, so the table is opened here
    // unless it is already active.
    if (!DM->SMSSABLON->Active())
        DM->SMSSABLON->Open();

    using widgets::GridColumn;
    ui->RxDBGrid1->setColumns({GridColumn::pixels(QStringLiteral("MESAJTIP"), 75, QStringLiteral("Mesaj Tipi")),
                               GridColumn::pixels(QStringLiteral("ADI"), 250, QStringLiteral("Şablon Adı"))});
    ui->RxDBGrid1->setDataSource(source);

    const QStringList types{QStringLiteral("GENEL"), QStringLiteral("KTT"), QStringLiteral("YGS"),
                            QStringLiteral("YKS")};
    // Labels and values are the same list, so MESAJTIP stores exactly the word the user picks.
    ui->mesajtipi->addValueItems(types, types);
    ui->mesajtipi->bind(source, QStringLiteral("MESAJTIP"));
    ui->ad->bind(source, QStringLiteral("ADI"));
    ui->mesaj->bind(source, QStringLiteral("MESAJ"));
    ui->Page->setCurrentIndex(0);

    connect(ui->Button1, &QAbstractButton::clicked, this, &TSmsSablon::Button1Click);
    connect(ui->Button2, &QAbstractButton::clicked, this, &TSmsSablon::Button2Click);
    connect(ui->Button3, &QAbstractButton::clicked, this, &TSmsSablon::Button3Click);
    connect(ui->KaydetBtn, &QAbstractButton::clicked, this, &TSmsSablon::KaydetBtnClick);
    connect(ui->VazgecBtn, &QAbstractButton::clicked, this, &TSmsSablon::VazgecBtnClick);
    connect(ui->adsoyad, &QAbstractButton::clicked, this, &TSmsSablon::adsoyadClick);
    connect(ui->sinav, &QAbstractButton::clicked, this, &TSmsSablon::sinavClick);
    connect(ui->puanlar, &QAbstractButton::clicked, this, &TSmsSablon::puanlarClick);
}

TSmsSablon::~TSmsSablon() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TSmsSablon::Button1Click() {
    DM->SMSSABLON->Append();
    ui->Page->setCurrentIndex(1);
    ui->mesajtipi->setFocus();
}

void TSmsSablon::Button2Click() {
    DM->SMSSABLON->Edit();
    ui->Page->setCurrentIndex(1);
    ui->mesajtipi->setFocus();
}

void TSmsSablon::Button3Click() {
    db::Table* templates = DM->SMSSABLON;
    // With no template there is nothing to ask about.
    if (templates->RecordCount() == 0)
        return;
    // When the user answers no, nothing is deleted and the page stays as it was.
    if (!widgets::AskYesNo(this, QStringLiteral("Kayıt Silinsin mi?")))
        return;
    if (!templates->Delete())
        widgets::ShowMessage(this, templates->lastError(), widgets::MessageKind::Error);
    // The window returns to the list even when the delete failed and the error was shown.
    ui->Page->setCurrentIndex(0);
}

void TSmsSablon::KaydetBtnClick() {
    db::Table* templates = DM->SMSSABLON;
    // When Post fails, the method returns before switching pages, so the template being written
    // stays on page 1 and is not lost.
    if (templates->isEditing() && !templates->Post()) {
        widgets::ShowMessage(this, templates->lastError(), widgets::MessageKind::Error);
        return;
    }
    ui->Page->setCurrentIndex(0);
}

void TSmsSablon::VazgecBtnClick() {
    DM->SMSSABLON->Cancel();
    ui->Page->setCurrentIndex(0);
}

// The token is always preceded by a space, so an empty message becomes " {adsoyad}". If the field
// size is 160 and the message holds 150 characters, adding " {puanlar}" (10 characters) gives 160,
// which still fits. At 151 characters the result would be 161, and nothing is added. The row is
// switched to edit mode either way.
void TSmsSablon::appendPlaceholder(const QString& placeholder) {
    db::Field* message = DM->SMSSABLON->FieldByName(QStringLiteral("MESAJ"));
    const QString text = message->AsString() + QLatin1Char(' ') + placeholder;
    if (!DM->SMSSABLON->isEditing())
        DM->SMSSABLON->Edit();
    // A text already at the field's size cannot take more.
    if (text.size() <= message->Size())
        message->setAsString(text);
}

void TSmsSablon::adsoyadClick() { appendPlaceholder(QStringLiteral("{adsoyad}")); }

void TSmsSablon::sinavClick() { appendPlaceholder(QStringLiteral("{sinav}")); }

void TSmsSablon::puanlarClick() { appendPlaceholder(QStringLiteral("{puanlar}")); }

// Closing the window cancels an append or edit left open, so an unsaved template never reaches the
// table.
void TSmsSablon::closeEvent(QCloseEvent* event) {
    if (DM->SMSSABLON->isEditing())
        DM->SMSSABLON->Cancel();
    event->accept();
}
