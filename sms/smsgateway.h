#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

#include "platform/net/httpclient.h"

// The two SMS gateways the school can hold an account with, their hosts, and
// the exact texts of their credit queries and bulk sends.

enum class SmsGateway { MutluCell, NetGsm };

// The gateway of an account's GID: "mutlucell" is Mutlu Cell, anything else
// (an empty value too) NetGsm.
SmsGateway GatewayOf(const QString& gid);

// Hosts of the gateways' endpoints (plain HTTP). They live only here; tests
// point them at local servers ("127.0.0.1:port").
QString MutluCellHost();
void SetMutluCellHost(const QString& host);
QString NetGsmHost();
void SetNetGsmHost(const QString& host);
// "http://" + the gateway's host + pathAndQuery. A school whose gateway has
// moved names the new host (or "http(s)://host") in the account's SUNUCU
// column; it replaces the built-in host when not blank.
QString GatewayUrl(SmsGateway gateway, const QString& pathAndQuery, const QString& hostOverride = {});

// Every gateway request ends within 30 s in all, and a reply over 1 MB is
// refused.
net::Limits GatewayLimits();

// Text in the Turkish single-byte code page the XML texts declare
// (ISO-8859-9); a character it lacks becomes "?". And back.
QByteArray ToLatin5(const QString& text);
QString FromLatin5(const QByteArray& bytes);

// The body PostXml sends: the text with leading and trailing blanks removed,
// in ISO-8859-9.
QByteArray XmlPostBody(const QString& xml);

// What became of a gateway request.
struct GatewayReply {
    enum class Outcome {
        Answered,   // the gateway's reply is in text
        NotReached, // refused before the gateway took it: nothing was done
        Unknown,    // the request went out but no whole reply came back
    };
    Outcome outcome = Outcome::NotReached;
    QString text;  // the reply (ISO-8859-9), when answered
    QString error; // why not, otherwise
    // How it failed, for a message of the program's own words.
    net::Failure failure = net::Failure::None;
    int status = 0;           // the HTTP status of a refused request
    bool certificate = false; // the gateway's certificate was not accepted
};

// The teacher's words for a request that got no usable answer: unreachable,
// timed out, a certificate refused, or an HTTP status; empty for a reply
// that came.
QString GatewayProblemText(const GatewayReply& reply);

// One gateway request under way: started by the functions below, it reports
// by finished() and never blocks. Deleting it abandons the request, and
// finished() then never comes.
class GatewayCall : public QObject {
    Q_OBJECT
public:
    GatewayCall(net::HttpClient* client, net::HttpRequest* request, QObject* parent = nullptr);
    ~GatewayCall() override;
    const GatewayReply& reply() const { return m_reply; }

signals:
    void finished();

private:
    std::unique_ptr<net::HttpClient> m_client;
    std::unique_ptr<net::HttpRequest> m_request;
    GatewayReply m_reply;
};

// Posts an XML text to a gateway endpoint as a form post.
std::unique_ptr<GatewayCall> PostXml(const QString& url, const QString& xml);

// A value put into an XML attribute, into element text, or into a CDATA
// section, so that no value can end the element or section it stands in.
QString XmlAttribute(const QString& value);
QString XmlText(const QString& value);
QString XmlCData(const QString& value);

// The text "Kalan SMS:" shows when a credit query did not succeed.
QString CreditFailedText();

struct SmsAccount {
    SmsGateway gateway = SmsGateway::NetGsm;
    QString user;     // KAD
    QString password; // SIFRE
    QString title;    // BASLIK, the sender shown on the phones
    QString host;     // SUNUCU: the gateway's host when it has moved; blank = built in
};

// Mutlu Cell credit query: the XML text posted to "/smsgw-ws/gtcrdtex".
QString MutluCellCreditXml(const QString& user, const QString& password);
// NetGsm credit query: the URL fetched with GET, its values in ISO-8859-9
// like every other text sent to the gateway.
QUrl NetGsmCreditUrl(const QString& user, const QString& password, const QString& hostOverride = {});
// What "Kalan SMS:" shows for a gateway's credit reply: the number of
// messages left ("1500"), a reply of several lines as lines, or
// CreditFailedText() when the gateway refused the log-in.
QString CreditText(SmsGateway gateway, const QString& reply);
// The same for a query, or the words of GatewayProblemText when no reply came.
QString CreditText(SmsGateway gateway, const GatewayReply& reply);
// Starts the credit query of the account (its user and password).
std::unique_ptr<GatewayCall> QueryCredit(const SmsAccount& account);

struct SmsMessage {
    QString text;
    QString phone;
};

// The request text of one bulk send: one element per message.
QString BulkSmsXml(const SmsAccount& account, const QList<SmsMessage>& messages);
// The path of the gateway's bulk endpoint.
QString BulkSmsPath(SmsGateway gateway);
// Whether a bulk-send reply reports success: Mutlu Cell "$...", NetGsm "00...".
bool BulkSmsSucceeded(SmsGateway gateway, const QString& reply);
// Starts the bulk send.
std::unique_ptr<GatewayCall> SendBulkSms(const SmsAccount& account, const QList<SmsMessage>& messages);

// The text without the control characters XML 1.0 does not allow (all
// below a blank but tab, line feed and carriage return) and those of the
// C1 range, which ISO-8859-9 cannot carry either. *removed tells whether
// any was dropped.
QString WithoutControlCharacters(const QString& text, bool* removed = nullptr);
