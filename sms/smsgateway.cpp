/*
 * Builds the requests sent to the two SMS gateways and reads their replies. XmlText, XmlAttribute
 * and XmlCData escape values, the credit and bulk builders assemble them into request text, and
 * ToLatin5 turns that text into ISO-8859-9 bytes. GatewayUrl joins a path to a host and prefers an
 * account's own host. PostXml and QueryCredit give a fresh HttpClient and its request to a
 * GatewayCall, which turns the finished result into a GatewayReply for CreditText,
 * BulkSmsSucceeded and GatewayProblemText to interpret. The built-in hosts are process-wide values
 * read at each call, so a setter affects only later requests.
 */
#include "sms/smsgateway.h"

#include <QRegularExpression>

#include "platform/net/httpclient.h"

namespace {

// A function-local static is created on first use and shared by every caller, so SetMutluCellHost
// changes the host for every later URL.
QString& mutluCellHost() {
    static QString value = QStringLiteral("smsgw.mutlucell.com");
    return value;
}

QString& netGsmHost() {
    static QString value = QStringLiteral("api.netgsm.com.tr");
    return value;
}

// Delimiter of the double-quoted attribute values in the MutluCell request XML.
const QChar Q = QLatin1Char('"');

// The six letters where ISO-8859-9 differs from Latin-1.
struct Latin5Letter {
    char16_t unicode;
    uchar byte;
};
// Each entry pairs a Turkish letter with its ISO-8859-9 byte; both conversion directions scan this
// table.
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

QString GatewayUrl(SmsGateway gateway, const QString& pathAndQuery, const QString& hostOverride) {
    QString host = hostOverride.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.isEmpty())
        host = gateway == SmsGateway::MutluCell ? mutluCellHost() : netGsmHost();
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("http://"));
    return host + pathAndQuery;
}

net::Limits GatewayLimits() { return net::Limits{30000, 0, 1024 * 1024}; }

QByteArray ToLatin5(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Code points up to 0xFF start as their Latin-1 byte and anything above as "?", so "€"
        // becomes "?". The table then gives each listed Turkish letter its byte, and a Latin-1
        // character whose code equals one of those bytes becomes "?", because that byte now stands
        // for the Turkish letter.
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
        // Every byte starts as the Latin-1 character with the same number, and only the table's
        // bytes are swapped for their letters, so decoding never fails and yields one character
        // per byte.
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

GatewayCall::GatewayCall(net::HttpClient* client, net::HttpRequest* request, QObject* parent)
    : QObject(parent), m_client(client), m_request(request) {
    // The reply is filled in before finished() is emitted, so a handler that reads reply() sees
    // it.
    connect(request, &net::HttpRequest::finished, this, [this] {
        const net::HttpResult& result = m_request->result();
        if (result.ok()) {
            m_reply.outcome = GatewayReply::Outcome::Answered;
            m_reply.text = FromLatin5(result.body);
        } else {
            // A connection failure or an HTTP status means the gateway did not take the request.
            // Any other failure, such as no answer in time or a reply too large, may come after it
            // was taken, so the outcome is Unknown and a send cannot be counted as lost.
            const bool refused =
                result.failure == net::Failure::NotReached || result.failure == net::Failure::HttpStatus;
            m_reply.outcome = refused ? GatewayReply::Outcome::NotReached : GatewayReply::Outcome::Unknown;
            m_reply.error = result.error;
            m_reply.failure = result.failure;
            m_reply.status = result.status;
            m_reply.certificate = result.certificate;
        }
        emit finished();
    });
}

GatewayCall::~GatewayCall() {
    // The request goes before the client that made it.
    m_request.reset();
}

namespace {

net::HttpClient* gatewayClient() {
    // The returned client becomes owned by the GatewayCall built from its request, and it carries
    // GatewayLimits so that every gateway request runs under the time and size caps.
    auto* client = new net::HttpClient;
    client->setLimits(GatewayLimits());
    return client;
}

} // namespace

std::unique_ptr<GatewayCall> PostXml(const QString& url, const QString& xml) {
    net::HttpClient* client = gatewayClient();
    return std::make_unique<GatewayCall>(
        client, client->post(QUrl(url), XmlPostBody(xml), QByteArrayLiteral("application/x-www-form-urlencoded")));
}

QString WithoutControlCharacters(const QString& text, bool* removed) {
    QString out;
    out.reserve(text.size());
    bool dropped = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Example: "A\x01B\tC" becomes "AB\tC" with *removed set. DEL (0x7F), the C1 range
        // 0x80–0x9F and U+FFFE and U+FFFF are dropped too.
        const bool control = (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F) ||
                             u == 0xFFFE || u == 0xFFFF;
        if (control)
            dropped = true;
        else
            out.append(c);
    }
    if (removed)
        *removed = dropped;
    return out;
}

QString XmlText(const QString& value) {
    QString out = WithoutControlCharacters(value);
    // Ampersands are replaced first so that the "&" of the entities added afterwards is not
    // escaped again: "<" becomes "&lt;", not "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString XmlAttribute(const QString& value) {
    // Building on XmlText keeps the ampersand ordering, and escaping both quote kinds lets the
    // value sit in either style of attribute.
    QString out = XmlText(value);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    return out;
}

QString XmlCData(const QString& value) {
    // "]]>" would end the section: it is split over two sections.
    QString out = WithoutControlCharacters(value);
    // Example: "a]]>b" becomes "a]]]]><![CDATA[>b". Inside the caller's wrapper the first section
    // ends after "a]]" and a new one begins with ">b", so a parser reads the original text.
    out.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return out;
}

QString CreditFailedText() { return QStringLiteral("Kullanıcı bilgileri hatalı"); }

QString MutluCellCreditXml(const QString& user, const QString& password) {
    return QStringLiteral("<?xml version=") + Q + QStringLiteral("1.0") + Q + QStringLiteral(" encoding=") + Q +
           QStringLiteral("iso-8859-9") + Q + QStringLiteral("?><smskredi ka=") + Q + XmlAttribute(user) + Q +
           QStringLiteral(" pwd=") + Q + XmlAttribute(password) + Q + QStringLiteral(" />");
}

QUrl NetGsmCreditUrl(const QString& user, const QString& password, const QString& hostOverride) {
    // Each value is converted to ISO-8859-9 before percent-encoding, so a Turkish letter travels
    // as its single byte.
    const QByteArray pathAndQuery = QByteArrayLiteral("/get_kredi.asp?usercode=") + ToLatin5(user).toPercentEncoding() +
                                    QByteArrayLiteral("&password=") + ToLatin5(password).toPercentEncoding() +
                                    QByteArrayLiteral("&tip=1");
    // fromEncoded takes the bytes as already encoded, so the escapes are not encoded a second
    // time. GatewayUrl is given an empty path and supplies only the scheme and host.
    return QUrl::fromEncoded(GatewayUrl(SmsGateway::NetGsm, {}, hostOverride).toUtf8() + pathAndQuery,
                             QUrl::StrictMode);
}

QString CreditText(SmsGateway gateway, const QString& reply) {
    // MutluCell: a reply starting with "$" carries the credit after it, so "$1500 " gives "1500".
    // Any other reply counts as a failed log-in.
    if (gateway == SmsGateway::MutluCell) {
        if (!reply.startsWith(QLatin1Char('$')))
            return CreditFailedText();
        return reply.mid(1).trimmed();
    }
    // NetGsm: only a reply that contains uppercase "BR" is read further.
    if (!reply.contains(QLatin1String("BR")))
        return CreditFailedText();
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    // A reply that starts with the success code "00" carries the number of
    // messages left after it: that number alone is the credit.
    const QStringList parts = reply.split(br, Qt::SkipEmptyParts);
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    // Example: "00<BR>1500<BR>" splits into "00" and "1500", and the first later part that begins
    // with digits gives "1500". If the reply does not start with "00", or no later part begins
    // with digits, the whole reply is shown with each <br> turned into a line break, so "30<BR>x"
    // becomes two lines.
    if (parts.size() > 1 && parts.first().trimmed() == QLatin1String("00")) {
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QRegularExpressionMatch m = number.match(parts.at(i));
            if (m.hasMatch())
                return m.captured(1);
        }
    }
    QString text = reply;
    text.replace(br, QStringLiteral("\n"));
    return text.trimmed();
}

QString GatewayProblemText(const GatewayReply& reply) {
    if (reply.outcome == GatewayReply::Outcome::Answered)
        return {};
    // A refused certificate is reported before the failure kind is checked.
    if (reply.certificate)
        return QStringLiteral("SMS firmasının sunucusunun güvenlik sertifikası doğrulanamadı. Lütfen sunucu adresini "
                              "kontrol ediniz.");
    switch (reply.failure) {
    case net::Failure::NoAnswer:
        return QStringLiteral("SMS firmasının sunucusu süresi içinde yanıt vermedi. Lütfen biraz sonra yeniden "
                              "deneyiniz.");
    case net::Failure::HttpStatus:
        return QStringLiteral("SMS firmasının sunucusu isteği kabul etmedi (HTTP %1). Lütfen sunucu adresini "
                              "kontrol ediniz.")
            .arg(reply.status);
    case net::Failure::TooLarge:
        return QStringLiteral("SMS firmasının sunucusundan beklenmeyen bir yanıt geldi.");
    case net::Failure::NotReached:
    case net::Failure::None:
    case net::Failure::Other:
        break;
    }
    return QStringLiteral("SMS firmasının sunucusuna ulaşılamadı. Lütfen internet bağlantınızı ve sunucu adresini "
                          "kontrol ediniz.");
}

QString CreditText(SmsGateway gateway, const GatewayReply& reply) {
    if (reply.outcome != GatewayReply::Outcome::Answered)
        return GatewayProblemText(reply);
    return CreditText(gateway, reply.text);
}

std::unique_ptr<GatewayCall> QueryCredit(const SmsAccount& account) {
    // MutluCell posts its credit XML. NetGsm's query is a GET with the log-in in the URL, made on
    // a client of its own.
    if (account.gateway == SmsGateway::MutluCell)
        return PostXml(GatewayUrl(account.gateway, QStringLiteral("/smsgw-ws/gtcrdtex"), account.host),
                       MutluCellCreditXml(account.user, account.password));
    // The same limits as the posts: an unanswered query must not hold the
    // window for ever.
    net::HttpClient* client = gatewayClient();
    return std::make_unique<GatewayCall>(client,
                                         client->get(NetGsmCreditUrl(account.user, account.password, account.host)));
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
    // Only the reply's prefix is checked.
    return gateway == SmsGateway::MutluCell ? reply.startsWith(QLatin1Char('$'))
                                            : reply.startsWith(QLatin1String("00"));
}

std::unique_ptr<GatewayCall> SendBulkSms(const SmsAccount& account, const QList<SmsMessage>& messages) {
    return PostXml(GatewayUrl(account.gateway, BulkSmsPath(account.gateway), account.host),
                   BulkSmsXml(account, messages));
}
