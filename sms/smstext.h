#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Message texts and recipient lists of the SMS window, apart from the window.

// Fills a message template. Every "{adsoyad}" becomes adSoyad; "{sinav}"
// becomes the exam name and "{puanlar}" the score when they are given, and
// stay as written otherwise. Placeholders are found without regard to letter
// case, and a value that itself holds a placeholder is not filled again.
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
};

// The refusal of a choice that cannot be listed; empty when it can.
QString RecipientRefusal(const RecipientChoice& choice);
// The SQL lines that list the recipients of the choice.
QStringList RecipientSql(const RecipientChoice& choice);
