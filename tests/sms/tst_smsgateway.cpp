/*
 * Runs the SMS network calls against local FakeHttpServer instances. PostXml must send its XML as
 * a Latin-5 form body, and every way a gateway can misbehave must end within the shortened
 * deadline with the right outcome and a single request. Credit queries of both gateway kinds must
 * be built and read correctly, and bulk sends must reach each kind's path on the configured or the
 * account's own host. Each sms function returns a GatewayCall, and finish waits for its finished
 * signal. init and cleanup change and restore the deadline scale around every test.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "sms/smsgateway.h"
#include "tests/common/fakehttpserver.h"

using Mode = FakeHttpServer::Mode;
using Outcome = GatewayReply::Outcome;

// Registers these types so data columns can hold them and QFETCH can read them.
Q_DECLARE_METATYPE(FakeHttpServer::Reply)
Q_DECLARE_METATYPE(GatewayReply::Outcome)

namespace {

// Waits for a call's end, as the window's event loop would.
GatewayReply finish(std::unique_ptr<GatewayCall> call) {
    // A call that has not finished within 10 s becomes NotReached with a test-only error, so a
    // hung call fails a comparison instead of blocking the run.
    QSignalSpy finished(call.get(), &GatewayCall::finished);
    if (!finished.wait(10000))
        return GatewayReply{Outcome::NotReached, {}, QStringLiteral("test: no end")};
    return call->reply();
}

// The same path the XML credit query uses.
QString url(const FakeHttpServer& server) { return server.url(QStringLiteral("/smsgw-ws/gtcrdtex")); }

} // namespace

class TestSmsGateway : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void postXmlSendsTheTextAsAFormPost();
    void everyFailureEndsInTimeWithItsOutcome_data();
    void everyFailureEndsInTimeWithItsOutcome();
    void creditQueries();
    void creditQueryFailuresSayWhatHappened_data();
    void creditQueryFailuresSayWhatHappened();
    void netGsmCreditQueryInTurkishCodePage();
    void movedGatewayHost();
    void bulkSendGoesToTheGatewaysBulkEndpoint();
    void controlCharactersNeverReachTheXml();
};

void TestSmsGateway::init() {
    // The gateway deadline of 30 s becomes 1.5 s.
    net::SetDeadlineScale(0.05);
}

// Scale 1 restores the real deadlines after every test.
void TestSmsGateway::cleanup() { net::SetDeadlineScale(1); }

// PostXml trims the spaces around the text and sends it as a POST with a urlencoded content type.
// The body is the raw Latin-5 bytes, not percent-encoded. The reply body comes back as the text
// with outcome Answered.
void TestSmsGateway::postXmlSendsTheTextAsAFormPost() {
    FakeHttpServer gateway;
    // any is the reply given to every request the server receives.
    gateway.any = {200, "$77"};
    const GatewayReply reply = finish(PostXml(url(gateway), QStringLiteral("  <a>Öğrenci</a> ")));
    QCOMPARE(reply.outcome, Outcome::Answered);
    QCOMPARE(reply.text, QStringLiteral("$77"));
    QCOMPARE(gateway.requests().size(), 1);
    const FakeHttpServer::Request& r = gateway.requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/smsgw-ws/gtcrdtex"));
    QCOMPARE(r.contentType(), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.body, QByteArray("<a>\xD6\xF0renci</a>"));
}

// Each row scripts one misbehaving server. An error status is NotReached even when its body looks
// like success. Anything that leaves open whether the gateway took the message is Unknown. An HTML
// page sent with status 200 counts as Answered at this level.
void TestSmsGateway::everyFailureEndsInTimeWithItsOutcome_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::addColumn<Outcome>("outcome");

    // Builds a status-200 reply with the given mode, body and delay in ms.
    const auto make = [](Mode mode, const QByteArray& body = {}, int delay = 0) {
        FakeHttpServer::Reply r{200, body};
        r.mode = mode;
        r.delayMs = delay;
        return r;
    };
    QTest::newRow("HTTP error status with a body")
        << FakeHttpServer::Reply{500, "00 looks like success"} << Outcome::NotReached;
    QTest::newRow("no answer") << make(Mode::Stall) << Outcome::Unknown;
    // A 4000 ms delay is well past the 1.5 s deadline.
    QTest::newRow("answer too late") << make(Mode::Normal, "00 late", 4000) << Outcome::Unknown;
    QTest::newRow("trickle past the deadline")
        << make(Mode::Trickle, "00 1234567890123456789012345678901234567890", 100) << Outcome::Unknown;
    QTest::newRow("reset after the post") << make(Mode::Reset) << Outcome::Unknown;
    QTest::newRow("cut short") << make(Mode::Cut, "00 1") << Outcome::Unknown;
    FakeHttpServer::Reply huge = make(Mode::Normal);
    // 2 MB of reply body, twice the 1 MB named by the row.
    huge.hugeBytes = 2 * 1024 * 1024;
    QTest::newRow("reply over 1 MB") << huge << Outcome::Unknown;
    QTest::newRow("captive portal page") << FakeHttpServer::Reply{200, "<html><body>Giriş yapınız</body></html>",
                                                                  "text/html"}
                                         << Outcome::Answered;
}

// Every row must end within 5 s, far above the 1.5 s deadline, and only an Answered reply carries
// text. The 100 ms wait afterwards gives a second send time to arrive before requests are counted.
void TestSmsGateway::everyFailureEndsInTimeWithItsOutcome() {
    QFETCH(FakeHttpServer::Reply, answer);
    QFETCH(Outcome, outcome);
    FakeHttpServer gateway;
    gateway.any = answer;
    QElapsedTimer clock;
    clock.start();
    const GatewayReply reply = finish(PostXml(url(gateway), QStringLiteral("<a/>")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(reply.outcome, outcome);
    QCOMPARE(reply.text.isEmpty(), outcome != Outcome::Answered);
    // Never sent twice, whatever the gateway did.
    QTest::qWait(100);
    QCOMPARE(gateway.requests().size(), 1);
}

// Both default hosts point at local servers. The XML-credit gateway's $1500 reply shows 1500,
// while a bare code shows the log-in error. The other gateway is queried with GET, its <BR>
// separators become new lines and a leading 00 code is dropped.
void TestSmsGateway::creditQueries() {
    FakeHttpServer mutlu;
    FakeHttpServer netgsm;
    SetMutluCellHost(mutlu.host());
    SetNetGsmHost(netgsm.host());
    // The values are gateway, user, password, header and host. An empty host means the default set
    // above is used.
    SmsAccount account{SmsGateway::MutluCell, QStringLiteral("okul"), QStringLiteral("gizli"), {}, {}};

    mutlu.any = {200, "$1500"};
    QCOMPARE(CreditText(account.gateway, finish(QueryCredit(account))), QStringLiteral("1500"));
    QCOMPARE(mutlu.requests().size(), 1);
    QCOMPARE(mutlu.requests()[0].path, QByteArray("/smsgw-ws/gtcrdtex"));
    QCOMPARE(mutlu.requests()[0].body,
             QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-9\"?><smskredi ka=\"okul\" pwd=\"gizli\" />"));
    mutlu.any = {200, "20"};
    QCOMPARE(CreditText(account.gateway, finish(QueryCredit(account))), QStringLiteral("Kullanıcı bilgileri hatalı"));

    account.gateway = SmsGateway::NetGsm;
    // The & in this password must reach the server as %26, or it would end the parameter.
    account.password = QStringLiteral("g&zli");
    netgsm.any = {200, "SMS 120<BR>MMS 0"};
    QCOMPARE(CreditText(account.gateway, finish(QueryCredit(account))), QStringLiteral("SMS 120\nMMS 0"));
    QCOMPARE(netgsm.requests().size(), 1);
    QCOMPARE(netgsm.requests()[0].method, QByteArray("GET"));
    QCOMPARE(netgsm.requests()[0].path, QByteArray("/get_kredi.asp?usercode=okul&password=g%26zli&tip=1"));

    netgsm.any = {200, "00<BR>1500<BR>SMS"};
    QCOMPARE(CreditText(account.gateway, finish(QueryCredit(account))), QStringLiteral("1500"));

    // A wrong address is not a wrong password.
    netgsm.any = {404, "<BR>"};
    // A 404 names the HTTP status and points at the server address instead of the log-in.
    QCOMPARE(CreditText(account.gateway, finish(QueryCredit(account))),
             QStringLiteral("SMS firmasının sunucusu isteği kabul etmedi (HTTP 404). Lütfen sunucu adresini kontrol "
                            "ediniz."));
}

// Each way of getting no answer has its own words, never the log-in's.
void TestSmsGateway::creditQueryFailuresSayWhatHappened_data() {
    // how picks the failure: a port nobody listens on, a server that never answers, or an https
    // address aimed at a plain HTTP server.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nobody listens") << "closed"
                                    << "SMS firmasının sunucusuna ulaşılamadı. Lütfen internet bağlantınızı ve "
                                       "sunucu adresini kontrol ediniz.";
    QTest::newRow("no answer in time") << "stall"
                                       << "SMS firmasının sunucusu süresi içinde yanıt vermedi. Lütfen biraz sonra "
                                          "yeniden deneyiniz.";
    QTest::newRow("plain server behind https") << "https"
                                               << "SMS firmasının sunucusunun güvenlik sertifikası doğrulanamadı. "
                                                  "Lütfen sunucu adresini kontrol ediniz.";
}

// Each case runs for both gateway kinds through the account's own host, and both must show the
// same text.
void TestSmsGateway::creditQueryFailuresSayWhatHappened() {
    QFETCH(QString, how);
    QFETCH(QString, shown);
    FakeHttpServer gateway;
    // The stalling server serves the stall case and is the default host for the others.
    FakeHttpServer::Reply stall{200, {}};
    stall.mode = Mode::Stall;
    gateway.any = stall;
    // A server that answers a TLS greeting in plain text.
    QTcpServer plain;
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
        QTcpSocket* socket = plain.nextPendingConnection();
        // Answers in plain HTTP as soon as a client connects, which cannot pass as a TLS
        // handshake.
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    QString host = gateway.host();
    if (how == "closed") {
        // gone is destroyed at the end of this block, so its port is closed by the time the query
        // runs.
        FakeHttpServer gone;
        host = gone.host();
    } else if (how == "https") {
        // An account host may carry its own scheme, and https replaces the default http.
        host = QStringLiteral("https://127.0.0.1:%1").arg(plain.serverPort());
    }
    for (const SmsGateway kind : {SmsGateway::MutluCell, SmsGateway::NetGsm}) {
        SmsAccount account{kind, QStringLiteral("okul"), QStringLiteral("gizli"), {}, host};
        const GatewayReply reply = finish(QueryCredit(account));
        // Without TLS support the error text differs, so the case is skipped rather than failed.
        if (how == "https" && reply.error == QStringLiteral("Bu bilgisayarda https kullanılamıyor."))
            QSKIP("this machine has no TLS backend");
        QCOMPARE(CreditText(kind, reply), shown);
    }
}

void TestSmsGateway::netGsmCreditQueryInTurkishCodePage() {
    // The bulk body and the credit query carry one account the same way.
    const QString password = QStringLiteral("şifreĞı");
    // Each Turkish letter of the password becomes one Latin-5 byte.
    const QByteArray latin5 = ToLatin5(password);
    QCOMPARE(latin5, QByteArray("\xFEifre\xD0\xFD"));
    // The third argument is the host that goes into the URL.
    const QUrl query = NetGsmCreditUrl(QStringLiteral("okul"), password, QStringLiteral("h"));
    QCOMPARE(query.toEncoded(), QByteArray("http://h/get_kredi.asp?usercode=okul&password=%FEifre%D0%FD&tip=1"));
    const SmsAccount account{SmsGateway::NetGsm, QStringLiteral("okul"), password, QStringLiteral("OKUL"), {}};
    // The XML is converted to Latin-5 before the search, so the same bytes must appear between the
    // password tags.
    QVERIFY(ToLatin5(BulkSmsXml(account, {})).contains("<password>" + latin5 + "</password>"));
}

void TestSmsGateway::movedGatewayHost() {
    QCOMPARE(GatewayUrl(SmsGateway::NetGsm, QStringLiteral("/x"), QStringLiteral(" yeni.example:8080/ ")),
             QStringLiteral("http://yeni.example:8080/x"));
    QCOMPARE(GatewayUrl(SmsGateway::MutluCell, QStringLiteral("/x"), QStringLiteral("https://s.example")),
             QStringLiteral("https://s.example/x"));
    SetNetGsmHost(QStringLiteral("varsayilan"));
    QCOMPARE(GatewayUrl(SmsGateway::NetGsm, QStringLiteral("/x"), QStringLiteral("  ")),
             QStringLiteral("http://varsayilan/x"));
}

// Bulk sends go to each gateway kind's bulk path with the Latin-5 bulk XML as the body. An account
// host replaces the configured one, and the other servers receive nothing more.
void TestSmsGateway::bulkSendGoesToTheGatewaysBulkEndpoint() {
    FakeHttpServer mutlu;
    FakeHttpServer netgsm;
    FakeHttpServer moved;
    SetMutluCellHost(mutlu.host());
    SetNetGsmHost(netgsm.host());
    // Each message is the text followed by the phone number.
    const QList<SmsMessage> messages{{QStringLiteral("Sayın Veli"), QStringLiteral("5551112233")}};

    mutlu.any = {200, "$991"};
    SmsAccount account{SmsGateway::MutluCell, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("OKUL"), {}};
    // The reply text comes back raw, with no parsing at this level.
    QCOMPARE(finish(SendBulkSms(account, messages)).text, QStringLiteral("$991"));
    QCOMPARE(mutlu.requests().size(), 1);
    QCOMPARE(mutlu.requests()[0].path, QByteArray("/smsgw-ws/sndblkex"));
    QCOMPARE(mutlu.requests()[0].body, ToLatin5(BulkSmsXml(account, messages)));
    // The Turkish letter is present as its Latin-5 byte, not as UTF-8.
    QVERIFY(mutlu.requests()[0].body.contains("Say\xFDn Veli"));

    netgsm.any = {200, "00 5566"};
    account.gateway = SmsGateway::NetGsm;
    QCOMPARE(finish(SendBulkSms(account, messages)).text, QStringLiteral("00 5566"));
    QCOMPARE(netgsm.requests().size(), 1);
    QCOMPARE(netgsm.requests()[0].path, QByteArray("/xmlbulkhttppost.asp"));

    // The account's own host, when the gateway has moved.
    moved.any = {200, "00 1"};
    account.host = moved.host();
    QCOMPARE(finish(SendBulkSms(account, messages)).text, QStringLiteral("00 1"));
    QCOMPARE(moved.requests().size(), 1);
    // Unchanged counts show that only the account's own host got the third send.
    QCOMPARE(netgsm.requests().size(), 1);
    QCOMPARE(mutlu.requests().size(), 1);
}

// WithoutControlCharacters removes control characters other than tab, LF and CR, including DEL and
// U+0085, and reports through removed whether it dropped any. Text without them comes back
// unchanged with removed false. BulkSmsXml applies this to account and message values, since XML
// 1.0 cannot hold most characters below 0x20.
void TestSmsGateway::controlCharactersNeverReachTheXml() {
    bool removed = false;
    QCOMPARE(WithoutControlCharacters(QStringLiteral("A\x01L\x0BI\tV\nE\r\x7F\u0085LI"), &removed),
             QStringLiteral("ALI\tV\nE\rLI"));
    QVERIFY(removed);
    QCOMPARE(WithoutControlCharacters(QStringLiteral("Öğrenci"), &removed), QStringLiteral("Öğrenci"));
    QVERIFY(!removed);
    const SmsAccount account{
        SmsGateway::MutluCell, QStringLiteral("u\x02"), QStringLiteral("p"), QStringLiteral("OKUL"), {}};
    const QString xml = BulkSmsXml(account, {{QStringLiteral("ALİ\x1B VELİ"), QStringLiteral("555\x00")}});
    for (const QChar c : xml)
        QVERIFY2(c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r', qPrintable(xml));
    // The ESC is dropped and the space after it stays, so the two words remain apart.
    QVERIFY(xml.contains(QStringLiteral("ALİ VELİ")));
}

// QTEST_MAIN creates the application object that the event loop of the network calls needs.
QTEST_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
