#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Message texts and recipient lists of the SMS window, apart from the window.

// Fills a message template. Every "{adsoyad}" becomes adSoyad; "{sinav}"
// becomes the exam name and "{puanlar}" the score when they are given, and
// stay as written otherwise. Placeholders are found without regard to letter
// case, I, ı, İ and i counting as one letter ("{SİNAV}" and "{SINAV}" both
// match), and a value that itself holds a placeholder is not filled again.
QString FillSmsText(const QString& templateText, const QString& adSoyad, const std::optional<QString>& sinav,
                    const std::optional<QString>& puan);

// The result column that fills "{puanlar}" for a template type: "SBSpuan"
// (SBS), "LgsPuan" (LGS), "Puan" (KTT); empty for any other type.
QString ScoreColumn(const QString& templateType);

// Which exam combo the SMS window shows and enables for a template type.
struct ExamCombos {
    bool sbsVisible = true, sbsEnabled = false;
    bool lgsVisible = false, lgsEnabled = false;
    bool kttVisible = false, kttEnabled = false;
    bool clearSbs = true, clearLgs = true, clearKtt = true;
};
ExamCombos ExamCombosFor(const QString& templateType);

// The choices of the recipient list.
struct RecipientChoice {
    QString templateType; // MESAJTIP of the chosen template
    QString sbsExam;      // SinavKd chosen in each exam combo ("" = none)
    QString kttExam;
    QString kttLesson; // Ders of the chosen KTT definition
    QString lgsExam;
    QString sinif;
    QString sube;
    int templateId = 0; // ID of the chosen template

    bool operator==(const RecipientChoice&) const = default;
};

// The refusal of a choice that cannot be listed; empty when it can.
QString RecipientRefusal(const RecipientChoice& choice);
// The SQL lines that list the recipients of the choice.
QStringList RecipientSql(const RecipientChoice& choice);

// One listed student: the filled message and the parent's phone.
struct Recipient {
    QString message;
    QString phone;
};

// What a bulk send will carry, from the listed rows.
struct SendPlan {
    QStringList messages;   // filled texts, control characters dropped
    QStringList phones;     // the phone of each message
    int skippedNoPhone = 0; // listed students without a parent phone
    int cleaned = 0;        // messages that lost control characters
    int empty = 0;          // messages with nothing to send after filling
};
SendPlan PlanSend(const QList<Recipient>& rows);

// The refusal of a plan that cannot be sent; empty when it can.
QString SendRefusal(const SendPlan& plan);
// The question asked before sending: how many messages go, how many
// students are skipped for lack of a phone, and whether control characters
// were dropped.
QString SendConfirmation(const SendPlan& plan);
// What the teacher is told when the gateway's answer did not come back
// whole: the messages may have gone.
QString SendOutcomeUnknownMessage();
// Told when the teacher stopped waiting for the gateway (the cancel button,
// or closing the window during a send).
QString SendAbandonedMessage();
// Shown while a send of that many messages waits for the gateway.
QString SendingText(int messages);
// "SMS Gönder" with no listed recipient.
QString NothingListedMessage();
