#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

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
// "http://" + the gateway's host + pathAndQuery.
QString GatewayUrl(SmsGateway gateway, const QString& pathAndQuery);

// How long a gateway request may wait for data before it is given up:
// 30000 ms unless set (tests shorten it).
int SmsReadTimeout();
void SetSmsReadTimeout(int msecs);

// Text in the Turkish single-byte code page the XML texts declare
// (ISO-8859-9); a character it lacks becomes "?". And back.
QByteArray ToLatin5(const QString& text);
QString FromLatin5(const QByteArray& bytes);

// The body PostXml sends: the text with leading and trailing blanks removed,
// in ISO-8859-9.
QByteArray XmlPostBody(const QString& xml);

// Posts an XML text to a gateway endpoint as a form post and returns the
// reply text; empty on any error (connection, time-out, HTTP status).
QString PostXml(const QString& url, const QString& xml);

// A value put into an XML attribute, into element text, or into a CDATA
// section, so that no value can end the element or section it stands in.
QString XmlAttribute(const QString& value);
QString XmlText(const QString& value);
QString XmlCData(const QString& value);

// The text "Kalan SMS:" shows when a credit query did not succeed.
QString CreditFailedText();

// Mutlu Cell credit query: the XML text posted to "/smsgw-ws/gtcrdtex".
QString MutluCellCreditXml(const QString& user, const QString& password);
// NetGsm credit query: the URL fetched with GET.
QUrl NetGsmCreditUrl(const QString& user, const QString& password);
// What "Kalan SMS:" shows for a gateway's credit reply.
QString CreditText(SmsGateway gateway, const QString& reply);
// Runs the credit query of the account and returns what "Kalan SMS:" shows.
QString QueryCredit(SmsGateway gateway, const QString& user, const QString& password);

struct SmsAccount {
    SmsGateway gateway = SmsGateway::NetGsm;
    QString user;     // KAD
    QString password; // SIFRE
    QString title;    // BASLIK, the sender shown on the phones
};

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
// Posts the bulk send and returns the reply (empty when the request failed).
QString SendBulkSms(const SmsAccount& account, const QList<SmsMessage>& messages);
