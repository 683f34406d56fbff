#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include "fakegateway.h"
#include "sms/smsgateway.h"

class TestSmsGateway : public QObject {
    Q_OBJECT
private slots:
    void init();
    void postXmlSendsTheTextAsAFormPost();
    void postXmlGivesEmptyOnEveryFailure_data();
    void postXmlGivesEmptyOnEveryFailure();
    void creditQueries();
    void bulkSendGoesToTheGatewaysBulkEndpoint();
};

void TestSmsGateway::init() { SetSmsReadTimeout(30000); }

void TestSmsGateway::postXmlSendsTheTextAsAFormPost() {
    FakeGateway gateway;
    gateway.reply = "$77";
    const QString reply = PostXml(QStringLiteral("http://") + gateway.host() + QStringLiteral("/smsgw-ws/gtcrdtex"),
                                  QStringLiteral("  <a>Öğrenci</a> "));
    QCOMPARE(reply, QStringLiteral("$77"));
    QCOMPARE(gateway.requests.size(), 1);
    const FakeGateway::Request& r = gateway.requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.target, QByteArray("/smsgw-ws/gtcrdtex"));
    QCOMPARE(r.contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.body, QByteArray("<a>\xD6\xF0renci</a>"));
}

void TestSmsGateway::postXmlGivesEmptyOnEveryFailure_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("HTTP error status with a body") << "status";
    QTest::newRow("no answer within the read time-out") << "silent";
    QTest::newRow("nobody listening") << "refused";
}

void TestSmsGateway::postXmlGivesEmptyOnEveryFailure() {
    QFETCH(QString, kind);
    FakeGateway gateway;
    gateway.reply = "00 looks like success";
    QString host = gateway.host();
    if (kind == QLatin1String("status"))
        gateway.status = 500;
    if (kind == QLatin1String("silent")) {
        gateway.silent = true;
        SetSmsReadTimeout(300);
    }
    if (kind == QLatin1String("refused")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(PostXml(QStringLiteral("http://") + host + QStringLiteral("/x"), QStringLiteral("<a/>")), QString());
    QVERIFY(clock.elapsed() < 10000);
}

void TestSmsGateway::creditQueries() {
    FakeGateway mutlu;
    FakeGateway netgsm;
    SetMutluCellHost(mutlu.host());
    SetNetGsmHost(netgsm.host());

    mutlu.reply = "$1500";
    QCOMPARE(QueryCredit(SmsGateway::MutluCell, QStringLiteral("okul"), QStringLiteral("gizli")),
             QStringLiteral("1500"));
    QCOMPARE(mutlu.requests.size(), 1);
    QCOMPARE(mutlu.requests[0].target, QByteArray("/smsgw-ws/gtcrdtex"));
    QCOMPARE(mutlu.requests[0].body,
             QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-9\"?><smskredi ka=\"okul\" pwd=\"gizli\" />"));
    mutlu.reply = "20";
    QCOMPARE(QueryCredit(SmsGateway::MutluCell, QStringLiteral("okul"), QStringLiteral("yanlis")),
             QStringLiteral("Kullanıcı bilgileri hatalı"));

    netgsm.reply = "SMS 120<BR>MMS 0";
    QCOMPARE(QueryCredit(SmsGateway::NetGsm, QStringLiteral("okul"), QStringLiteral("g&zli")),
             QStringLiteral("SMS 120\nMMS 0"));
    QCOMPARE(netgsm.requests.size(), 1);
    QCOMPARE(netgsm.requests[0].method, QByteArray("GET"));
    QCOMPARE(netgsm.requests[0].target, QByteArray("/get_kredi.asp?usercode=okul&password=g%26zli&tip=1"));

    netgsm.status = 404;
    netgsm.reply = "<BR>";
    QCOMPARE(QueryCredit(SmsGateway::NetGsm, QStringLiteral("okul"), QStringLiteral("x")),
             QStringLiteral("Kullanıcı bilgileri hatalı"));
}

void TestSmsGateway::bulkSendGoesToTheGatewaysBulkEndpoint() {
    FakeGateway mutlu;
    FakeGateway netgsm;
    SetMutluCellHost(mutlu.host());
    SetNetGsmHost(netgsm.host());
    const QList<SmsMessage> messages{{QStringLiteral("Sayın Veli"), QStringLiteral("5551112233")}};

    mutlu.reply = "$991";
    SmsAccount account{SmsGateway::MutluCell, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("OKUL")};
    QCOMPARE(SendBulkSms(account, messages), QStringLiteral("$991"));
    QCOMPARE(mutlu.requests.size(), 1);
    QCOMPARE(mutlu.requests[0].target, QByteArray("/smsgw-ws/sndblkex"));
    QCOMPARE(mutlu.requests[0].body, ToLatin5(BulkSmsXml(account, messages)));
    QVERIFY(mutlu.requests[0].body.contains("Say\xFDn Veli"));

    netgsm.reply = "00 5566";
    account.gateway = SmsGateway::NetGsm;
    QCOMPARE(SendBulkSms(account, messages), QStringLiteral("00 5566"));
    QCOMPARE(netgsm.requests.size(), 1);
    QCOMPARE(netgsm.requests[0].target, QByteArray("/xmlbulkhttppost.asp"));
    QCOMPARE(netgsm.requests[0].body, ToLatin5(BulkSmsXml(account, messages)));
    QCOMPARE(mutlu.requests.size(), 1);
}

QTEST_GUILESS_MAIN(TestSmsGateway)
#include "tst_smsgateway.moc"
