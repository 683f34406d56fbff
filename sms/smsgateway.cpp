#include "sms/smsgateway.h"

#include <QRegularExpression>

#include "platform/net/httpclient.h"

namespace {

QString& mutluCellHost() {
    static QString value = QStringLiteral("smsgw.mutlucell.com");
    return value;
}

QString& netGsmHost() {
    static QString value = QStringLiteral("api.netgsm.com.tr");
    return value;
}

int& readTimeout() {
    static int value = 30000;
    return value;
}

const QChar Q = QLatin1Char('"');

// The six letters where ISO-8859-9 differs from Latin-1.
struct Latin5Letter {
    char16_t unicode;
    uchar byte;
};
constexpr Latin5Letter latin5Letters[] = {
    {u'Ğ', 0xD0}, {u'İ', 0xDD}, {u'Ş', 0xDE}, {u'ğ', 0xF0}, {u'ı', 0xFD}, {u'ş', 0xFE},
};

} // namespace

SmsGateway GatewayOf(const QString& gid) {
    return gid == QLatin1String("mutlucell") ? SmsGateway::MutluCell : SmsGateway::NetGsm;
}

QString MutluCellHost() { return mutluCellHost(); }

void SetMutluCellHost(const QString& host) { mutluCellHost() = host; }

QString NetGsmHost() { return netGsmHost(); }

void SetNetGsmHost(const QString& host) { netGsmHost() = host; }

QString GatewayUrl(SmsGateway gateway, const QString& pathAndQuery) {
    return QStringLiteral("http://") + (gateway == SmsGateway::MutluCell ? mutluCellHost() : netGsmHost()) +
           pathAndQuery;
}

int SmsReadTimeout() { return readTimeout(); }

void SetSmsReadTimeout(int msecs) { readTimeout() = msecs; }

QByteArray ToLatin5(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char byte = u < 0x100 ? char(u) : '?';
        for (const Latin5Letter& letter : latin5Letters) {
            if (letter.unicode == u)
                byte = char(letter.byte);
            else if (letter.byte == u) // a Latin-1 letter whose place a Turkish one took
                byte = '?';
        }
        bytes.append(byte);
    }
    return bytes;
}

QString FromLatin5(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const uchar byte = uchar(ch);
        QChar c(byte);
        for (const Latin5Letter& letter : latin5Letters) {
            if (letter.byte == byte)
                c = QChar(letter.unicode);
        }
        text.append(c);
    }
    return text;
}

QByteArray XmlPostBody(const QString& xml) {
    // Line breaks stay as they are: they can only stand inside a message's
    // CDATA section, where the gateway takes them as part of the message.
    return ToLatin5(xml.trimmed());
}

QString PostXml(const QString& url, const QString& xml) {
    net::HttpClient client;
    client.setReadTimeout(readTimeout());
    const net::HttpResult result =
        client.post(QUrl(url), XmlPostBody(xml), QByteArrayLiteral("application/x-www-form-urlencoded"));
    return result.ok() ? FromLatin5(result.body) : QString();
}

QString XmlText(const QString& value) {
    QString out = value;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString XmlAttribute(const QString& value) {
    QString out = XmlText(value);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return out;
}

QString XmlCData(const QString& value) {
    // "]]>" would end the section: it is split over two sections.
    QString out = value;
    out.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return out;
}

QString CreditFailedText() { return QStringLiteral("Kullanıcı bilgileri hatalı"); }

QString MutluCellCreditXml(const QString& user, const QString& password) {
    return QStringLiteral("<?xml version=") + Q + QStringLiteral("1.0") + Q + QStringLiteral(" encoding=") + Q +
           QStringLiteral("iso-8859-9") + Q + QStringLiteral("?><smskredi ka=") + Q + XmlAttribute(user) + Q +
           QStringLiteral(" pwd=") + Q + XmlAttribute(password) + Q + QStringLiteral(" />");
}

QUrl NetGsmCreditUrl(const QString& user, const QString& password) {
    const QByteArray pathAndQuery = QByteArrayLiteral("/get_kredi.asp?usercode=") + QUrl::toPercentEncoding(user) +
                                    QByteArrayLiteral("&password=") + QUrl::toPercentEncoding(password) +
                                    QByteArrayLiteral("&tip=1");
    return QUrl::fromEncoded(GatewayUrl(SmsGateway::NetGsm, {}).toLatin1() + pathAndQuery, QUrl::StrictMode);
}

QString CreditText(SmsGateway gateway, const QString& reply) {
    if (gateway == SmsGateway::MutluCell) {
        if (!reply.startsWith(QLatin1Char('$')))
            return CreditFailedText();
        return reply.mid(1).trimmed();
    }
    if (!reply.contains(QLatin1String("BR")))
        return CreditFailedText();
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    QString text = reply;
    text.replace(br, QStringLiteral("\n"));
    return text.trimmed();
}

QString QueryCredit(SmsGateway gateway, const QString& user, const QString& password) {
    if (gateway == SmsGateway::MutluCell)
        return CreditText(gateway, PostXml(GatewayUrl(gateway, QStringLiteral("/smsgw-ws/gtcrdtex")),
                                           MutluCellCreditXml(user, password)));
    // The same read time-out as the posts: an unanswered query must not hold
    // the window for ever.
    net::HttpClient client;
    client.setReadTimeout(readTimeout());
    const net::HttpResult result = client.get(NetGsmCreditUrl(user, password));
    return CreditText(gateway, result.ok() ? FromLatin5(result.body) : QString());
}

QString BulkSmsXml(const SmsAccount& account, const QList<SmsMessage>& messages) {
    QString xml = QStringLiteral("<?xml version='1.0' encoding='ISO-8859-9'?>");
    if (account.gateway == SmsGateway::MutluCell) {
        xml += QStringLiteral("<smspack ka=") + Q + XmlAttribute(account.user) + Q + QStringLiteral(" pwd=") + Q +
               XmlAttribute(account.password) + Q + QStringLiteral(" org=") + Q + XmlAttribute(account.title) + Q +
               QStringLiteral(">");
        for (const SmsMessage& m : messages)
            xml += QStringLiteral("<mesaj><metin><![CDATA[") + XmlCData(m.text) + QStringLiteral("]]></metin><nums>") +
                   XmlText(m.phone) + QStringLiteral("</nums></mesaj>");
        xml += QStringLiteral("</smspack>");
        return xml;
    }
    xml += QStringLiteral("<mainbody><header><company>NETGSM</company><usercode>") + XmlText(account.user) +
           QStringLiteral("</usercode><password>") + XmlText(account.password) +
           QStringLiteral("</password><startdate></startdate><stopdate></stopdate><type>n:n</type><msgheader>") +
           XmlText(account.title) + QStringLiteral("</msgheader></header><body>");
    for (const SmsMessage& m : messages)
        xml += QStringLiteral("<mp><msg><![CDATA[") + XmlCData(m.text) + QStringLiteral("]]></msg><no>") +
               XmlText(m.phone) + QStringLiteral("</no></mp>");
    xml += QStringLiteral("</body></mainbody>");
    return xml;
}

QString BulkSmsPath(SmsGateway gateway) {
    return gateway == SmsGateway::MutluCell ? QStringLiteral("/smsgw-ws/sndblkex")
                                            : QStringLiteral("/xmlbulkhttppost.asp");
}

bool BulkSmsSucceeded(SmsGateway gateway, const QString& reply) {
    return gateway == SmsGateway::MutluCell ? reply.startsWith(QLatin1Char('$'))
                                            : reply.startsWith(QLatin1String("00"));
}

QString SendBulkSms(const SmsAccount& account, const QList<SmsMessage>& messages) {
    return PostXml(GatewayUrl(account.gateway, BulkSmsPath(account.gateway)), BulkSmsXml(account, messages));
}
