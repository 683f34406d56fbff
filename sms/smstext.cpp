/*
 * Holds the window-free logic of SMS sending. FillSmsText expands placeholders in one pass over
 * the template. RecipientSql builds the query lines for a RecipientChoice once RecipientRefusal
 * returns empty for it. PlanSend turns the listed rows into parallel message and phone lists with
 * counters, which SendRefusal and SendConfirmation then read. The remaining functions return fixed
 * Turkish texts for the window.
 */
#include "sms/smstext.h"

#include <QRegularExpression>

#include "platform/db/sqltext.h"
#include "platform/text/turkish.h"
#include "sms/smsgateway.h"

QString FillSmsText(const QString& templateText, const QString& adSoyad, const std::optional<QString>& sinav,
                    const std::optional<QString>& puan) {
    // A placeholder is 1 to 10 characters between braces, with no brace inside. A longer name such
    // as "{ogrencininadi}" is never matched and is copied through unchanged.
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]{1,10})\\}"));
    // The known names are folded once, with the same folding applied to each captured name, so the
    // two compare equal regardless of case.
    static const QString adsoyad = text::turkishFold(QStringLiteral("adsoyad"));
    static const QString sinavName = text::turkishFold(QStringLiteral("sinav"));
    static const QString puanlar = text::turkishFold(QStringLiteral("puanlar"));
    QString out;
    qsizetype from = 0;
    // Plain text between matches is copied verbatim. Substituted values are appended but never
    // scanned again. For "Sayın {AdSoyad}, {x}" with adSoyad "Ali Kaya", the first match starts at
    // 6, so "Sayın " is copied and then "Ali Kaya" appended. The unknown "{x}" is copied back as
    // it stands.
    for (auto it = placeholder.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += templateText.mid(from, m.capturedStart() - from);
        const QString name = text::turkishFold(m.captured(1));
        if (name == adsoyad)
            out += adSoyad;
        else if (name == sinavName && sinav)
            out += *sinav;
        else if (name == puanlar && puan)
            out += *puan;
        else
            out += m.captured(0);
        from = m.capturedEnd();
    }
    // This appends the text after the last match. With no match at all, from is still 0 and the
    // whole template is returned.
    out += templateText.mid(from);
    return out;
}

// The comparisons are exact and case-sensitive, so "ktt" gets no column.
QString ScoreColumn(const QString& templateType) {
    if (templateType == QLatin1String("SBS"))
        return QStringLiteral("SBSpuan");
    if (templateType == QLatin1String("LGS"))
        return QStringLiteral("LgsPuan");
    if (templateType == QLatin1String("KTT"))
        return QStringLiteral("Puan");
    return QString();
}

// The defaults show the SBS combo disabled and clear all three choices. Each known type switches
// on only its own combo and keeps only that combo's choice. Any other type, such as GENEL, gets
// the defaults.
ExamCombos ExamCombosFor(const QString& templateType) {
    ExamCombos c;
    if (templateType == QLatin1String("SBS")) {
        c.sbsEnabled = true;
        c.clearSbs = false;
    } else if (templateType == QLatin1String("LGS")) {
        c.sbsVisible = false;
        c.lgsVisible = c.lgsEnabled = true;
        c.clearLgs = false;
    } else if (templateType == QLatin1String("KTT")) {
        c.sbsVisible = false;
        c.kttVisible = c.kttEnabled = true;
        c.clearKtt = false;
    }
    return c;
}

// The missing template is reported first. Only GENEL may list without an exam; for other types,
// any one of the three exam fields is enough.
QString RecipientRefusal(const RecipientChoice& choice) {
    if (choice.templateType.isEmpty())
        return QStringLiteral("Lütfen Mesaj Şablonu Seçiniz");
    if (choice.templateType != QLatin1String("GENEL") && choice.sbsExam.isEmpty() && choice.kttExam.isEmpty() &&
        choice.lgsExam.isEmpty())
        return QStringLiteral("Lütfen Sınav Seçiniz");
    return QString();
}

// Each branch selects a result table joined to Ogrenci. The "Where 1=1" lets every filter start
// with " And". Every filter value passes through db::quoteString before it enters the SQL.
QStringList RecipientSql(const RecipientChoice& choice) {
    QStringList sql;
    const QString& type = choice.templateType;
    if (type == QLatin1String("SBS"))
        sql << QStringLiteral(
            "Select SBSSONUC.OgrNo, Ad, Soyad, SinavAdi as SinavAd, Sinif, Sube, SBSpuan, Ogrenci.VeliTel From "
            "SBSSONUC LEFT JOIN Ogrenci on Ogrenci.OgrNo=SBSSONUC.OgrNo Where 1=1 ");
    else if (type == QLatin1String("LGS"))
        sql << QStringLiteral(
            "Select LGSSONUC.OgrNo, Ad, Soyad, SinavAdi as SinavAd, Sinif, Sube, LgsPuan, Ogrenci.VeliTel From "
            "LGSSONUC LEFT JOIN Ogrenci on Ogrenci.OgrNo=LGSSONUC.OgrNo Where 1=1 ");
    else if (type == QLatin1String("KTT"))
        sql << QStringLiteral(
            "Select SnvSonuc.OgrNo,Ad, Soyad, SinavAd, Sinif, Sube, Puan, Ogrenci.VeliTel From SnvSonuc LEFT JOIN "
            "Ogrenci on Ogrenci.OgrNo=SnvSonuc.OgrNo Where 1=1 ");
    else
        sql << QStringLiteral("Select * From Ogrenci Where 1=1 ");
    if (!choice.sbsExam.isEmpty())
        sql << QStringLiteral(" And SinavKd=") + db::quoteString(choice.sbsExam);
    if (!choice.kttExam.isEmpty()) {
        // The lesson filter comes only with a KTT exam, because one exam code can cover several
        // lessons.
        sql << QStringLiteral(" And SinavKd=") + db::quoteString(choice.kttExam);
        sql << QStringLiteral(" And Ders=") + db::quoteString(choice.kttLesson);
    }
    if (!choice.lgsExam.isEmpty())
        sql << QStringLiteral(" And SinavKd=") + db::quoteString(choice.lgsExam);
    if (!choice.sinif.isEmpty())
        sql << QStringLiteral(" And CAST(Sinif AS VARCHAR(24))=") + db::quoteString(choice.sinif);
    if (!choice.sube.isEmpty())
        sql << QStringLiteral(" And Sube=") + db::quoteString(choice.sube);
    sql << QStringLiteral("Group BY OgrNo") << QStringLiteral("Order By Sinif,Sube,OgrNo");
    return sql;
}

// A phone is stripped of control characters and trimmed. If nothing remains, the row counts in
// skippedNoPhone and adds no message. For phones "5321234567", "" and "  " the result is one
// message and skippedNoPhone 2. An all-blank message is still planned, but it is counted in empty.
// messages and phones always grow together, so the same index pairs a text with its phone.
SendPlan PlanSend(const QList<Recipient>& rows) {
    SendPlan plan;
    for (const Recipient& row : rows) {
        const QString phone = WithoutControlCharacters(row.phone).trimmed();
        if (phone.isEmpty()) {
            ++plan.skippedNoPhone;
            continue;
        }
        bool removed = false;
        const QString message = WithoutControlCharacters(row.message, &removed);
        plan.cleaned += removed ? 1 : 0;
        plan.empty += message.trimmed().isEmpty() ? 1 : 0;
        plan.messages << message;
        plan.phones << phone;
    }
    return plan;
}

// A plan with no message is refused before the empty count is checked.
QString SendRefusal(const SendPlan& plan) {
    if (plan.messages.isEmpty())
        return QStringLiteral("Veli numarası olan öğrenci yok");
    if (plan.empty > 0)
        return QStringLiteral("Mesaj metni boş: %1 öğrencinin mesajında gönderilecek bir şey yok. Lütfen mesajı "
                              "yazınız.")
            .arg(plan.empty);
    return {};
}

// The extra lines appear only for positive counts. For 12 messages with 3 skipped students and
// none cleaned, the text has exactly one extra line.
QString SendConfirmation(const SendPlan& plan) {
    QString text = QStringLiteral("Mesaj Gönderimi Başlasın mı?\n\nGönderilecek mesaj: %1").arg(plan.messages.size());
    if (plan.skippedNoPhone > 0)
        text += QStringLiteral("\nVeli telefonu olmadığı için atlanan öğrenci: %1").arg(plan.skippedNoPhone);
    if (plan.cleaned > 0)
        text += QStringLiteral("\nDenetim karakterleri çıkarılan mesaj: %1").arg(plan.cleaned);
    return text;
}

QString SendOutcomeUnknownMessage() {
    return QStringLiteral("SMS gönderiminin sonucu bilinmiyor: SMS firmasından süresi içinde tam bir yanıt gelmedi.\n"
                          "Mesajlar gönderilmiş olabilir. Yeniden göndermeden önce hangi mesajların gittiğini SMS "
                          "firmanızın kendi gönderim raporundan kontrol ediniz.");
}

QString SendAbandonedMessage() {
    return QStringLiteral("Gönderim, SMS firmasının yanıtı beklenmeden bırakıldı; sonucu bilinmiyor.\n"
                          "Mesajlar gönderilmiş olabilir. Yeniden göndermeden önce hangi mesajların gittiğini SMS "
                          "firmanızın kendi gönderim raporundan kontrol ediniz.");
}

// The 30 seconds is fixed wording and is not computed here.
QString SendingText(int messages) {
    return QStringLiteral("%1 mesaj SMS firmasına gönderiliyor, yanıt bekleniyor (en çok 30 saniye)…\n"
                          "Beklemeyi bırakmak gönderimi geri almaz: firma mesajları almış olabilir.")
        .arg(messages);
}

QString NothingListedMessage() {
    return QStringLiteral("Gönderilecek öğrenci listelenmedi. Lütfen mesaj şablonunu (ve sınavı) seçip "
                          "\"Listele\" düğmesine tıklayınız.");
}
