#include "sms/smsgonderim.h"

#include <QCloseEvent>
#include <QAbstractItemView>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "sms/smsgateway.h"
#include "sms/smstext.h"
#include "ui_smsgonderim.h"

using widgets::ShowMessage;

namespace {

void openIfClosed(db::Dataset* dataset) {
    if (!dataset->Active())
        dataset->Open();
}

// The display text of a column of Query1 on a row; "" when the rows lack it.
QString columnText(const db::Dataset* rows, int row, const QString& column) {
    const db::Field* field = rows->field(column);
    return field ? rows->rowText(row, field->Index()) : QString();
}

} // namespace

QString RecipientListChangedMessage() {
    return QStringLiteral("Öğrenci listesi başka bir pencerede değiştirildi. Lütfen Listele ile yeniden listeleyiniz.");
}

TSMSgonderim::TSMSgonderim(QWidget* parent) : QWidget(parent), ui(new Ui::TSMSgonderim) {
    ui->setupUi(this);

    using widgets::GridColumn;
    const struct {
        widgets::LookupComboBox* combo;
        db::Dataset* lookup;
        const char* field;
        QList<GridColumn> shown; // the columns of the drop-down list
    } combos[] = {
        {ui->SablonCombo,
         DM->SMSSABLON,
         "MESAJTIP",
         {GridColumn::chars(QStringLiteral("MESAJTIP"), 0), GridColumn::chars(QStringLiteral("ADI"), 0)}},
        {ui->SBSCombo,
         DM->TSbsSnv,
         "SinavKd",
         {GridColumn::chars(QStringLiteral("SinavKd"), 0), GridColumn::chars(QStringLiteral("SinavAdi"), 0)}},
        {ui->KTTCombo,
         DM->TSnvTanim,
         "SinavKd",
         {GridColumn::chars(QStringLiteral("SinavKd"), 0), GridColumn::chars(QStringLiteral("SinavAdi"), 0),
          GridColumn::chars(QStringLiteral("Ders"), 0)}},
        {ui->LGSCombo,
         DM->TLgsSnv,
         "SinavKd",
         {GridColumn::chars(QStringLiteral("SinavKd"), 0), GridColumn::chars(QStringLiteral("SinavAdi"), 0)}},
    };
    for (const auto& c : combos) {
        openIfClosed(c.lookup);
        c.combo->setLookup(c.lookup, QString::fromLatin1(c.field));
        c.combo->setListColumns(c.shown);
        connect(c.combo, &widgets::LookupComboBox::valueChosen, this, &TSMSgonderim::SablonComboCloseUp);
    }
    ui->SubeEdt->setCharCase(widgets::CharCase::Upper);

    ui->RxDBGrid1->setColumns({
        GridColumn::chars(QStringLiteral("OgrNo"), 0, QStringLiteral("Numara")),
        GridColumn::chars(QStringLiteral("Sinif"), 0),
        GridColumn::chars(QStringLiteral("Sube"), 0),
        GridColumn::pixels(QStringLiteral("Ad"), 100),
        GridColumn::pixels(QStringLiteral("Soyad"), 100),
        GridColumn::pixels(QStringLiteral("VeliTel"), 80, QStringLiteral("Veli Telefon")),
    });
    ui->RxDBGrid1->setReadOnly(true);
    ui->RxDBGrid1->setDataSource(DM->DQuery1);
    ui->RxDBGrid1->viewport()->installEventFilter(this);

    connect(ui->Button2, &QAbstractButton::clicked, this, &TSMSgonderim::Button2Click);
    connect(ui->Button1, &QAbstractButton::clicked, this, &TSMSgonderim::Button1Click);
    connect(ui->RzToolButton5, &QAbstractButton::clicked, this, &TSMSgonderim::Button3Click);
}

TSMSgonderim::~TSMSgonderim() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

QString TSMSgonderim::templateType() const { return ui->SablonCombo->value(); }

void TSMSgonderim::SablonComboCloseUp() {
    const ExamCombos state = ExamCombosFor(templateType());
    using widgets::GridColumn;
    const struct {
        widgets::LookupComboBox* combo;
        bool visible, enabled, clear;
    } combos[] = {
        {ui->SBSCombo, state.sbsVisible, state.sbsEnabled, state.clearSbs},
        {ui->LGSCombo, state.lgsVisible, state.lgsEnabled, state.clearLgs},
        {ui->KTTCombo, state.kttVisible, state.kttEnabled, state.clearKtt},
    };
    for (const auto& c : combos) {
        c.combo->setVisible(c.visible);
        c.combo->setEnabled(c.enabled);
        if (c.clear && !c.combo->value().isEmpty()) {
            const QSignalBlocker quiet(c.combo);
            c.combo->clearValue();
        }
    }
    // The chosen template is the current row of SMSSABLON; a typed type that
    // names no template has no text.
    db::Table* templates = DM->SMSSABLON;
    const bool chosen = !templateType().isEmpty() && templates->RecordCount() > 0 &&
                        templates->FieldByName(QStringLiteral("MESAJTIP"))->AsString() == templateType();
    ui->SablonEdit->setPlainText(chosen ? templates->FieldByName(QStringLiteral("MESAJ"))->AsString() : QString());
}

void TSMSgonderim::Button2Click() {
    db::Query* list = DM->Query1;
    list->Close();
    list->SQL().clear();
    m_listedSql.clear();

    RecipientChoice choice;
    choice.templateType = templateType();
    choice.sbsExam = ui->SBSCombo->value();
    choice.kttExam = ui->KTTCombo->value();
    choice.lgsExam = ui->LGSCombo->value();
    choice.sinif = ui->SinifEdt->text();
    choice.sube = ui->SubeEdt->text();
    const QString refusal = RecipientRefusal(choice);
    if (!refusal.isEmpty()) {
        ShowMessage(this, refusal);
        focusMissingChoice(choice.templateType.isEmpty());
        return;
    }
    if (!choice.kttExam.isEmpty())
        choice.kttLesson = DM->TSnvTanim->FieldByName(QStringLiteral("Ders"))->AsString();
    for (const QString& line : RecipientSql(choice))
        list->SQL().add(line);
    if (!list->Open()) {
        ShowMessage(this, list->lastError(), widgets::MessageKind::Error);
        return;
    }
    m_listedSql = list->SQL().text();
}

void TSMSgonderim::focusMissingChoice(bool templateMissing) {
    if (templateMissing) {
        ui->SablonCombo->setFocus();
        return;
    }
    for (widgets::LookupComboBox* exam : {ui->SBSCombo, ui->KTTCombo, ui->LGSCombo}) {
        if (exam->isVisibleTo(this) && exam->isEnabled()) {
            exam->setFocus();
            return;
        }
    }
}

bool TSMSgonderim::holdsOwnList() const {
    return !m_listedSql.isEmpty() && DM->Query1->Active() && DM->Query1->SQL().text() == m_listedSql;
}

QString TSMSgonderim::buildSmsText(int row) const {
    const db::Query* rows = DM->Query1;
    const QString type = templateType();
    const bool examChosen =
        !ui->SBSCombo->value().isEmpty() || !ui->KTTCombo->value().isEmpty() || !ui->LGSCombo->value().isEmpty();
    const QString scoreColumn = ScoreColumn(type);
    return FillSmsText(ui->SablonEdit->toPlainText(),
                       columnText(rows, row, QStringLiteral("Ad")) + QLatin1Char(' ') +
                           columnText(rows, row, QStringLiteral("Soyad")),
                       examChosen ? std::optional(columnText(rows, row, QStringLiteral("SinavAd"))) : std::nullopt,
                       scoreColumn.isEmpty() ? std::nullopt : std::optional(columnText(rows, row, scoreColumn)));
}

QString TSMSgonderim::BuildSmsText() const { return buildSmsText(DM->Query1->currentIndex()); }

void TSMSgonderim::wwDBGrid2MouseUp() {
    if (DM->Query1->Active() && DM->Query1->RecordCount() > 0 && holdsOwnList())
        ui->SmsOnizleme->setPlainText(BuildSmsText());
}

void TSMSgonderim::Button1Click() {
    db::Query* list = DM->Query1;
    if (!list->Active() || list->RecordCount() == 0)
        return;
    // The list is shared with the report windows: what another window put
    // there is not a list of parents to write to.
    if (!holdsOwnList()) {
        ShowMessage(this, RecipientListChangedMessage());
        return;
    }
    db::Table* user = DM->SMSUSER;
    openIfClosed(user);
    if (user->RecordCount() == 0) {
        ShowMessage(this, QStringLiteral("Lütfen önce SMS Kullanıcı bilgilerinizi tanımlayınız."));
        return;
    }
    if (!widgets::AskYesNo(this, QStringLiteral("Mesaj Gönderimi Başlasın mı?")))
        return;

    SmsAccount account;
    account.gateway = GatewayOf(user->FieldByName(QStringLiteral("GID"))->AsString());
    account.user = user->FieldByName(QStringLiteral("KAD"))->AsString();
    account.password = user->FieldByName(QStringLiteral("SIFRE"))->AsString();
    account.title = user->FieldByName(QStringLiteral("BASLIK"))->AsString();

    QList<SmsMessage> messages;
    for (int row = 0; row < list->RecordCount(); ++row) {
        const QString phone = columnText(list, row, QStringLiteral("VeliTel")).trimmed();
        if (!phone.isEmpty())
            messages.append({buildSmsText(row), phone});
    }
    if (messages.isEmpty()) {
        ShowMessage(this, QStringLiteral("Veli numarası olan öğrenci yok"));
        return;
    }
    const QString reply = SendBulkSms(account, messages);
    if (BulkSmsSucceeded(account.gateway, reply))
        ShowMessage(this, QStringLiteral("SMS Gönderildi"));
    else
        ShowMessage(this, QStringLiteral("Bir hata oluştu: ") + reply);
}

void TSMSgonderim::Button3Click() { close(); }

bool TSMSgonderim::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RxDBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease)
        wwDBGrid2MouseUp();
    return QWidget::eventFilter(watched, event);
}

void TSMSgonderim::closeEvent(QCloseEvent* event) {
    // A list another window has put into Query1 since is that window's.
    if (holdsOwnList())
        DM->Query1->Close();
    event->accept();
}
