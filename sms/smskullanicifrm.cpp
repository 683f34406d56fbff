#include "sms/smskullanicifrm.h"

#include <QCloseEvent>
#include <QLayout>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "sms/smsaccount.h"
#include "sms/smsgateway.h"
#include "ui_smskullanicifrm.h"

TSMSKullanicifrm::TSMSKullanicifrm(QWidget* parent) : QWidget(parent), ui(new Ui::TSMSKullanicifrm) {
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui->durum->setTextFormat(Qt::PlainText);

    ui->RzDBComboBox1->addValueItems({QStringLiteral("Mutlu Cell"), QStringLiteral("Marduvo/NetGsm")},
                                     {QStringLiteral("mutlucell"), QStringLiteral("netgsm")});
    ui->RzDBComboBox1->bind(DM->DTSSMSUSER, QStringLiteral("GID"));
    ui->kad->bind(DM->DTSSMSUSER, QStringLiteral("KAD"));
    ui->sifre->bind(DM->DTSSMSUSER, QStringLiteral("SIFRE"));
    ui->baslik->bind(DM->DTSSMSUSER, QStringLiteral("BASLIK"));
    ui->sunucu->bind(DM->DTSSMSUSER, QStringLiteral("SUNUCU"));

    connect(ui->RzToolButton1, &QAbstractButton::clicked, this, &TSMSKullanicifrm::RzToolButton1Click);
    connect(ui->SMSKaydet, &QAbstractButton::clicked, this, &TSMSKullanicifrm::SMSKaydetClick);

    // A fixed size that follows the content: a credit of several lines is
    // shown whole.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
    // Its size is known before it is shown, so it can be centred.
    adjustSize();
}

TSMSKullanicifrm::~TSMSKullanicifrm() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    m_query.reset();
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
    SmsAccount account = StoredSmsAccount(DM->SMSUSER);
    account.user = usname;
    account.password = pasword;
    // The gateway and its address as shown now, saved or not: a changed
    // address is tried at once.
    account.gateway = GatewayOf(ui->RzDBComboBox1->value());
    account.host = ui->sunucu->text().trimmed();
    m_queryMutluCell = account.gateway == SmsGateway::MutluCell;
    m_query = QueryCredit(account);
    connect(m_query.get(), &GatewayCall::finished, this, &TSMSKullanicifrm::creditArrived);
    ui->durum->setText(QStringLiteral("Sorgulanıyor…"));
    setQuerying(true);
}

bool TSMSKullanicifrm::isQuerying() const { return bool(m_query); }

void TSMSKullanicifrm::creditArrived() {
    const GatewayReply reply = m_query->reply();
    m_query.release()->deleteLater();
    setQuerying(false);
    // The credit is the gateway's own text: plain, and cut when it runs long.
    // When no reply came the words are the program's own.
    const QString credit = CreditText(m_queryMutluCell ? SmsGateway::MutluCell : SmsGateway::NetGsm, reply);
    ui->durum->setText(reply.outcome == GatewayReply::Outcome::Answered ? widgets::ShownOutsideText({credit}) : credit);
}

void TSMSKullanicifrm::setQuerying(bool querying) {
    ui->RzToolButton1->setEnabled(!querying);
    ui->SMSKaydet->setEnabled(!querying);
    if (querying)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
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
    // A query under way is abandoned: its reply finds no window.
    m_query.reset();
    if (DM->SMSUSER->isEditing())
        DM->SMSUSER->Cancel();
    event->accept();
}
