#include "sms/smskullanicifrm.h"

#include <QCloseEvent>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "sms/smsgateway.h"
#include "ui_smskullanicifrm.h"

TSMSKullanicifrm::TSMSKullanicifrm(QWidget* parent) : QWidget(parent), ui(new Ui::TSMSKullanicifrm) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    ui->RzDBComboBox1->addValueItems({QStringLiteral("Mutlu Cell"), QStringLiteral("Marduvo/NetGsm")},
                                     {QStringLiteral("mutlucell"), QStringLiteral("netgsm")});
    ui->RzDBComboBox1->bind(DM->DTSSMSUSER, QStringLiteral("GID"));
    ui->kad->bind(DM->DTSSMSUSER, QStringLiteral("KAD"));
    ui->sifre->bind(DM->DTSSMSUSER, QStringLiteral("SIFRE"));
    ui->baslik->bind(DM->DTSSMSUSER, QStringLiteral("BASLIK"));

    connect(ui->RzToolButton1, &QAbstractButton::clicked, this, &TSMSKullanicifrm::RzToolButton1Click);
    connect(ui->SMSKaydet, &QAbstractButton::clicked, this, &TSMSKullanicifrm::SMSKaydetClick);

    FormCreate();
    setFixedSize(sizeHint());
}

TSMSKullanicifrm::~TSMSKullanicifrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void TSMSKullanicifrm::FormCreate() {
    db::Table* user = DM->SMSUSER;
    if (!user->Active())
        user->Open();
    if (user->RecordCount() == 0)
        user->Append();
    else
        user->Edit();
    const QString stored = user->FieldByName(QStringLiteral("KAD"))->AsString();
    if (!stored.isEmpty())
        kalan(stored, user->FieldByName(QStringLiteral("SIFRE"))->AsString());
}

void TSMSKullanicifrm::kalan(const QString& usname, const QString& pasword) {
    const SmsGateway gateway = GatewayOf(DM->SMSUSER->FieldByName(QStringLiteral("GID"))->AsString());
    ui->durum->setText(QueryCredit(gateway, usname, pasword));
}

void TSMSKullanicifrm::RzToolButton1Click() {
    if (!ui->kad->text().isEmpty() && !ui->sifre->text().isEmpty())
        kalan(ui->kad->text(), ui->sifre->text());
}

void TSMSKullanicifrm::SMSKaydetClick() {
    db::Table* user = DM->SMSUSER;
    if (user->isEditing() && !user->Post()) {
        widgets::ShowMessage(this, user->lastError(), widgets::MessageKind::Error);
        return;
    }
    close();
}

void TSMSKullanicifrm::closeEvent(QCloseEvent* event) {
    if (DM->SMSUSER->isEditing())
        DM->SMSUSER->Cancel();
    event->accept();
}
