#include "sms/smstext.h"

#include <QRegularExpression>

#include "platform/db/sqltext.h"

QString FillSmsText(const QString& templateText, const QString& adSoyad, const std::optional<QString>& sinav,
                    const std::optional<QString>& puan) {
    static const QRegularExpression placeholder(QStringLiteral("\\{(adsoyad|sinav|puanlar)\\}"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += templateText.mid(from, m.capturedStart() - from);
        const QString name = m.captured(1).toLower();
        if (name == QLatin1String("adsoyad"))
            out += adSoyad;
        else if (name == QLatin1String("sinav") && sinav)
            out += *sinav;
        else if (name == QLatin1String("puanlar") && puan)
            out += *puan;
        else
            out += m.captured(0);
        from = m.capturedEnd();
    }
    out += templateText.mid(from);
    return out;
}

QString ScoreColumn(const QString& templateType) {
    if (templateType == QLatin1String("SBS"))
        return QStringLiteral("SBSpuan");
    if (templateType == QLatin1String("LGS"))
        return QStringLiteral("LgsPuan");
    if (templateType == QLatin1String("KTT"))
        return QStringLiteral("Puan");
    return QString();
}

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

QString RecipientRefusal(const RecipientChoice& choice) {
    if (choice.templateType.isEmpty())
        return QStringLiteral("Lütfen Mesaj Şablonu Seçiniz");
    if (choice.templateType != QLatin1String("GENEL") && choice.sbsExam.isEmpty() && choice.kttExam.isEmpty() &&
        choice.lgsExam.isEmpty())
        return QStringLiteral("Lütfen Sınav Seçiniz");
    return QString();
}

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
