/*
 * This window lists the parents to text for a template and exam choice, previews each row's
 * message and sends all the messages in one bulk gateway request. The template and exam combos
 * feed ExamCombosFor, which shows, enables or clears the exam combos, while m_templateId,
 * m_templateType and m_templateText remember the chosen template. Listing fills the shared
 * DM->Query1 and records its SQL in m_listedSql, and holdsOwnList compares the two so that the
 * preview, the send and closing act only on this window's list. A send lists again, builds one
 * message per row, asks for confirmation and keeps the GatewayCall in m_send until sendFinished,
 * abandonSend or closing drops it.
 */
#include "sms/smsgonderim.h"

#include <QAbstractItemView>
#include <QCloseEvent>

#include "schooldb/tdm.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/windowregistry.h"
#include "sms/smsaccount.h"
#include "sms/smsgateway.h"
#include "sms/smstext.h"
#include "ui_smsgonderim.h"

#include <QMdiSubWindow>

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
    // Each lookup is opened before binding so that the combo has rows to list from the start.
    for (const auto& c : combos) {
        openIfClosed(c.lookup);
        c.combo->setLookup(c.lookup, QString::fromLatin1(c.field));
        c.combo->setListColumns(c.shown);
    }
    // A pick from the list names its row; a choice by typed text (or the
    // combo choosing again by text when it loses focus) can only name the
    // first row of that text, and never replaces a row already picked with
    // the same text.
    connect(ui->SablonCombo, &widgets::LookupComboBox::valueChosen, this, [this] { templateChosen(false); });
    connect(ui->SablonCombo, &QComboBox::activated, this, [this] { templateChosen(true); });
    connect(ui->KTTCombo, &widgets::LookupComboBox::valueChosen, this, [this] { kttExamChosen(false); });
    connect(ui->KTTCombo, &QComboBox::activated, this, [this] { kttExamChosen(true); });
    for (widgets::LookupComboBox* exam : {ui->SBSCombo, ui->LGSCombo})
        connect(exam, &widgets::LookupComboBox::valueChosen, this, &TSMSgonderim::SablonComboCloseUp);
    ui->SubeEdt->setCharCase(widgets::CharCase::Upper);

    ui->RxDBGrid1->setColumns({
        GridColumn::chars(QStringLiteral("OgrNo"), 0, QStringLiteral("Numara")),
        GridColumn::chars(QStringLiteral("Sinif"), 0, QStringLiteral("Sınıf")),
        GridColumn::chars(QStringLiteral("Sube"), 0, QStringLiteral("Şube")),
        GridColumn::pixels(QStringLiteral("Ad"), 100),
        GridColumn::pixels(QStringLiteral("Soyad"), 100),
        GridColumn::pixels(QStringLiteral("VeliTel"), 80, QStringLiteral("Veli Telefon")),
    });
    ui->RxDBGrid1->setReadOnly(true);
    ui->RxDBGrid1->setDataSource(DM->DQuery1);
    // Mouse releases over the grid reach eventFilter, which refreshes the preview for the row.
    ui->RxDBGrid1->viewport()->installEventFilter(this);

    connect(ui->Button2, &QAbstractButton::clicked, this, &TSMSgonderim::Button2Click);
    connect(ui->Button1, &QAbstractButton::clicked, this, &TSMSgonderim::Button1Click);
    connect(ui->RzToolButton5, &QAbstractButton::clicked, this, &TSMSgonderim::Button3Click);
    connect(ui->SmsBirak, &QAbstractButton::clicked, this, &TSMSgonderim::abandonSend);
}

TSMSgonderim::~TSMSgonderim() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
    // A send still under way is abandoned: its reply must find no window.
    m_send.reset();
}

QString TSMSgonderim::templateType() const { return m_templateType; }

void TSMSgonderim::templateChosen(bool fromList) {
    const QString shown = ui->SablonCombo->value();
    if (shown.isEmpty()) {
        m_templateId = 0;
        m_templateType.clear();
        m_templateText.clear();
    } else if (fromList || shown != m_templateType) {
        db::Table* templates = DM->SMSSABLON;
        // The ID and text are taken only when the dataset's current row holds the shown type. A
        // typed type that matches no current row gets ID 0 and no text, and SablonComboCloseUp
        // then writes that empty text into SablonEdit.
        const bool onRow =
            templates->RecordCount() > 0 && templates->FieldByName(QStringLiteral("MESAJTIP"))->AsString() == shown;
        m_templateId = onRow ? templates->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
        m_templateType = shown;
        m_templateText = onRow ? templates->FieldByName(QStringLiteral("MESAJ"))->AsString() : QString();
    }
    // This is reached on every path, including clearing, so the exam combos and the template text
    // follow the new type.
    SablonComboCloseUp();
}

void TSMSgonderim::kttExamChosen(bool fromList) {
    const QString shown = ui->KTTCombo->value();
    if (shown.isEmpty()) {
        m_kttExam.clear();
        m_kttLesson.clear();
    } else if (fromList || shown != m_kttExam) {
        m_kttExam = shown;
        m_kttLesson = DM->TSnvTanim->FieldByName(QStringLiteral("Ders"))->AsString();
    }
    SablonComboCloseUp();
}

void TSMSgonderim::SablonComboCloseUp() {
    // ExamCombosFor maps the template type to each exam combo's visibility, its enabled state and
    // whether its value must be cleared.
    const ExamCombos state = ExamCombosFor(templateType());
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
            // Blocking the signals stops kttExamChosen and this method from being entered again
            // from inside the loop; the check below clears the stored KTT exam instead.
            const QSignalBlocker quiet(c.combo);
            c.combo->clearValue();
        }
    }
    if (ui->KTTCombo->value().isEmpty()) {
        m_kttExam.clear();
        m_kttLesson.clear();
    }
    // The text of the template chosen by row; a typed type that names no
    // template has none.
    ui->SablonEdit->setPlainText(m_templateText);
}

void TSMSgonderim::Button2Click() { listRecipients(); }

RecipientChoice TSMSgonderim::currentChoice() const {
    RecipientChoice choice;
    choice.templateId = m_templateId;
    choice.templateType = templateType();
    choice.sbsExam = ui->SBSCombo->value();
    choice.kttExam = ui->KTTCombo->value();
    // The lesson goes only with a chosen KTT exam, so a leftover lesson never travels with an
    // empty exam.
    choice.kttLesson = choice.kttExam.isEmpty() ? QString() : m_kttLesson;
    choice.lgsExam = ui->LGSCombo->value();
    choice.sinif = ui->SinifEdt->text();
    choice.sube = ui->SubeEdt->text();
    return choice;
}

bool TSMSgonderim::listRecipients() {
    db::Query* list = DM->Query1;
    // The query and m_listedSql are emptied before the checks, so a refused or failed listing
    // leaves nothing that holdsOwnList would take for this window's list.
    list->Close();
    list->SQL().clear();
    m_listedSql.clear();

    const RecipientChoice choice = currentChoice();
    const QString refusal = RecipientRefusal(choice);
    if (!refusal.isEmpty()) {
        ShowMessage(this, refusal);
        focusMissingChoice(choice.templateType.isEmpty());
        return false;
    }
    for (const QString& line : RecipientSql(choice))
        list->SQL().add(line);
    if (!list->Open()) {
        ShowMessage(this, list->lastError(), widgets::MessageKind::Error);
        return false;
    }
    // The SQL is stored only after Open succeeds; holdsOwnList compares against this text and
    // refreshList reopens it.
    m_listedSql = list->SQL().text();
    m_listed = choice;
    return true;
}

void TSMSgonderim::focusMissingChoice(bool templateMissing) {
    if (templateMissing) {
        ui->SablonCombo->setFocus();
        return;
    }
    for (widgets::LookupComboBox* exam : {ui->SBSCombo, ui->KTTCombo, ui->LGSCombo}) {
        // isVisibleTo judges visibility relative to this window, so the check works even while the
        // window itself is hidden.
        if (exam->isVisibleTo(this) && exam->isEnabled()) {
            exam->setFocus();
            return;
        }
    }
}

bool TSMSgonderim::holdsOwnList() const {
    // Another window that reuses Query1 replaces its SQL, so a different text or a closed query
    // means the rows are not this window's.
    return !m_listedSql.isEmpty() && DM->Query1->Active() && DM->Query1->SQL().text() == m_listedSql;
}

QString TSMSgonderim::buildSmsText(int row) const {
    const db::Query* rows = DM->Query1;
    const QString type = templateType();
    const bool examChosen =
        !ui->SBSCombo->value().isEmpty() || !ui->KTTCombo->value().isEmpty() || !ui->LGSCombo->value().isEmpty();
    const QString scoreColumn = ScoreColumn(type);
    // The template text is read from SablonEdit as edited. The exam name is passed only when some
    // exam is chosen, and the score only when ScoreColumn names a column for the type.
    return FillSmsText(ui->SablonEdit->toPlainText(),
                       columnText(rows, row, QStringLiteral("Ad")) + QLatin1Char(' ') +
                           columnText(rows, row, QStringLiteral("Soyad")),
                       examChosen ? std::optional(columnText(rows, row, QStringLiteral("SinavAd"))) : std::nullopt,
                       scoreColumn.isEmpty() ? std::nullopt : std::optional(columnText(rows, row, scoreColumn)));
}

QString TSMSgonderim::BuildSmsText() const { return buildSmsText(DM->Query1->currentIndex()); }

void TSMSgonderim::wwDBGrid2MouseUp() {
    // The preview is skipped while Query1 holds another window's rows.
    if (DM->Query1->Active() && DM->Query1->RecordCount() > 0 && holdsOwnList())
        ui->SmsOnizleme->setPlainText(BuildSmsText());
}

void TSMSgonderim::Button1Click() {
    if (m_send)
        return; // one send at a time: a second would spend the credits twice
    db::Query* list = DM->Query1;
    // A window that never listed gets the nothing-listed message, not the changed-list one.
    if (m_listedSql.isEmpty()) {
        ShowMessage(this, NothingListedMessage());
        return;
    }
    // The list is shared with the report windows: what another window put
    // there is not a list of parents to write to.
    if (!holdsOwnList()) {
        ShowMessage(this, RecipientListChangedMessage());
        return;
    }
    // The list is read again, from the choices as they are now: phones added
    // since it was made count, and a changed template or exam is followed.
    if (!listRecipients())
        return;
    // Listing again can now give zero rows.
    if (list->RecordCount() == 0) {
        ShowMessage(this, NothingListedMessage());
        return;
    }
    db::Table* user = DM->SMSUSER;
    openIfClosed(user);
    if (user->RecordCount() == 0) {
        ShowMessage(this, QStringLiteral("Lütfen önce SMS Kullanıcı bilgilerinizi tanımlayınız."));
        return;
    }

    QList<Recipient> rows;
    // One Recipient is made per listed row, with its own filled text and its VeliTel phone;
    // PlanSend decides what is actually sent.
    for (int row = 0; row < list->RecordCount(); ++row)
        rows.append({buildSmsText(row), columnText(list, row, QStringLiteral("VeliTel"))});
    const SendPlan plan = PlanSend(rows);
    const QString refusal = SendRefusal(plan);
    if (!refusal.isEmpty()) {
        ShowMessage(this, refusal);
        return;
    }
    if (!widgets::AskYesNo(this, SendConfirmation(plan)))
        return;

    const SmsAccount account = StoredSmsAccount(user);
    QList<SmsMessage> messages;
    for (qsizetype i = 0; i < plan.messages.size(); ++i)
        messages.append({plan.messages.at(i), plan.phones.at(i)});
    // The gateway is kept so that sendFinished judges the reply by the gateway the request went
    // to.
    m_sendGateway = account.gateway;
    m_send = SendBulkSms(account, messages);
    connect(m_send.get(), &GatewayCall::finished, this, &TSMSgonderim::sendFinished);
    ui->LGonderim->setText(SendingText(int(messages.size())));
    // While m_send is set, Button1Click and refreshList do nothing.
    setSending(true);
}

void TSMSgonderim::abandonSend() {
    if (!m_send)
        return;
    // Destroying the call abandons the request; its finished never comes, so sendFinished does not
    // run.
    m_send.reset();
    setSending(false);
    ShowMessage(this, SendAbandonedMessage(), widgets::MessageKind::Warning);
}

void TSMSgonderim::refreshList() {
    // The list shown is read again whenever the window comes forward: phones
    // typed in the student window meanwhile are in it, and a list another
    // window put into the shared query gives way to this window's own.
    if (m_listedSql.isEmpty() || m_send)
        return;
    db::Query* list = DM->Query1;
    // The current row is restored after reopening only when it is above 0 and still within the new
    // row count.
    const int row = list->Active() ? list->currentIndex() : 0;
    list->Close();
    list->SQL().clear();
    list->SQL().add(m_listedSql);
    if (!list->Open()) {
        // Forgetting the list after a failed reopen makes Button1Click report nothing listed
        // instead of sending.
        m_listedSql.clear();
        return;
    }
    if (row > 0 && row < list->RecordCount())
        list->setCurrentIndex(row);
}

void TSMSgonderim::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshList();
    // The flag keeps a single connection: showEvent runs on every show, and repeated connects
    // would refresh several times.
    if (QMdiSubWindow* sub = SubWindowOf(this); sub && !m_watchingActivation) {
        m_watchingActivation = true;
        connect(sub, &QMdiSubWindow::aboutToActivate, this, &TSMSgonderim::refreshList);
    }
}

void TSMSgonderim::sendFinished() {
    const GatewayReply reply = m_send->reply();
    // This slot runs inside the call's finished signal, so deleteLater is used instead of an
    // immediate delete. Releasing the call also empties m_send, which allows the next send.
    m_send.release()->deleteLater();
    setSending(false);
    // An answered reply is judged by BulkSmsSucceeded, a refused request shows the transport
    // error, and Unknown warns that the gateway may already have taken the send.
    switch (reply.outcome) {
    case GatewayReply::Outcome::Answered:
        if (BulkSmsSucceeded(m_sendGateway, reply.text))
            ShowMessage(this, QStringLiteral("SMS Gönderildi"));
        else
            widgets::ShowMessage(this, QStringLiteral("Bir hata oluştu: "), widgets::OutsideText{reply.text});
        break;
    case GatewayReply::Outcome::NotReached:
        widgets::ShowMessage(this, QStringLiteral("Bir hata oluştu: "), widgets::OutsideText{reply.error});
        break;
    case GatewayReply::Outcome::Unknown:
        ShowMessage(this, SendOutcomeUnknownMessage(), widgets::MessageKind::Warning);
        break;
    }
}

void TSMSgonderim::setSending(bool sending) {
    ui->LGonderim->setVisible(sending);
    ui->SmsBirak->setVisible(sending);
    ui->Button1->setEnabled(!sending);
    ui->Button2->setEnabled(!sending);
    ui->SablonCombo->setEnabled(!sending);
    ui->SinifEdt->setEnabled(!sending);
    ui->SubeEdt->setEnabled(!sending);
    ui->SablonEdit->setReadOnly(sending);
    if (sending) {
        setCursor(Qt::BusyCursor);
        for (widgets::LookupComboBox* exam : {ui->SBSCombo, ui->KTTCombo, ui->LGSCombo})
            exam->setEnabled(false);
    } else {
        unsetCursor();
        // When sending ends, the exam combos go back to the states the template type allows rather
        // than all becoming enabled.
        const ExamCombos state = ExamCombosFor(templateType());
        ui->SBSCombo->setEnabled(state.sbsEnabled);
        ui->KTTCombo->setEnabled(state.kttEnabled);
        ui->LGSCombo->setEnabled(state.lgsEnabled);
    }
}

void TSMSgonderim::Button3Click() { close(); }

bool TSMSgonderim::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->RxDBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease)
        wwDBGrid2MouseUp();
    // The event is passed on so that the grid still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

void TSMSgonderim::closeEvent(QCloseEvent* event) {
    // Closing abandons a send under way; no reply reaches a closed window.
    // The gateway may have taken it already: the teacher is told so, rather
    // than left to send again.
    if (m_send) {
        m_send.reset();
        ShowMessage(this, SendAbandonedMessage(), widgets::MessageKind::Warning);
    }
    // A list another window has put into Query1 since is that window's.
    if (holdsOwnList())
        DM->Query1->Close();
    event->accept();
}
