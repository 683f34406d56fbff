#pragma once

#include <QWidget>

#include <memory>

#include "sms/smsgateway.h"
#include "sms/smstext.h"

namespace Ui {
class TSMSgonderim;
}

// The SMS sending window: lists the recipients of a template into the shared
// query Query1 (students with results in a chosen exam, or all students for a
// general message), previews one recipient's message and sends one message
// per listed student with a parent phone number in one bulk request to the
// gateway of the SMS account.
class TSMSgonderim : public QWidget {
    Q_OBJECT
public:
    explicit TSMSgonderim(QWidget* parent = nullptr);
    ~TSMSgonderim() override;

    void SablonComboCloseUp(); // a template or an exam was chosen
    void Button2Click();       // "Listele"
    void wwDBGrid2MouseUp();   // preview of the current row
    void Button1Click();       // "SMS Gönder"
    void Button3Click();       // "KAPAT"

    // The message of the current row of Query1, filled from SablonEdit.
    QString BuildSmsText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The template and KTT exam the teacher chose, by row: several templates
    // may share a type and one exam code may serve several lessons.
    void templateChosen(bool fromList);
    void kttExamChosen(bool fromList);
    RecipientChoice currentChoice() const;
    bool listRecipients();
    void sendFinished();
    // Stops waiting for the gateway; the teacher is told what that means.
    void abandonSend();
    // Reads the listed recipients again, as they are now.
    void refreshList();
    // While a send runs the window's actions are off and the cursor busy.
    void setSending(bool sending);
    QString templateType() const;
    QString buildSmsText(int row) const;
    // Puts the focus on the choice a refused listing lacks.
    void focusMissingChoice(bool templateMissing);
    // True when Query1 still holds the list this window built.
    bool holdsOwnList() const;

    std::unique_ptr<Ui::TSMSgonderim> ui;
    QString m_listedSql;
    bool m_watchingActivation = false;
    RecipientChoice m_listed; // the choice the list was built from
    int m_templateId = 0;
    QString m_templateType;
    QString m_templateText;
    QString m_kttExam;
    QString m_kttLesson;
    std::unique_ptr<GatewayCall> m_send;
    SmsGateway m_sendGateway = SmsGateway::NetGsm;
};

// Refusal shown when Query1 no longer holds the recipient list.
QString RecipientListChangedMessage();
