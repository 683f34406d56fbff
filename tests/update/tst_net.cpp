#include "platform/net/filedownload.h"
#include "platform/net/httpclient.h"
#include "tests/common/files.h"
#include "tests/update/testserver.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using net::FileDownload;
using net::HttpClient;
using net::HttpResult;
using net::RequestState;

Q_DECLARE_METATYPE(RequestState)

class TestNet : public QObject {
    Q_OBJECT

private slots:
    void getOutcomes_data();
    void getOutcomes();
    void readTimeoutEndsStalledRequest();
    void headersGoWithEveryRequest();
    void formBody_data();
    void formBody();
    void postFormSendsJoinedAsciiLines();
    void postSendsBodyAndContentType();
    void downloadWritesFileAndFolders();
    void failedDownloadLeavesFileAsItWas_data();
    void failedDownloadLeavesFileAsItWas();
    void unwritableTargetFails();
};

void TestNet::getOutcomes_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<RequestState>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("page") << QByteArray("/ok") << RequestState::Finished << 200
                          << QByteArray("[Update]\r\nVersiyon=206");
    QTest::newRow("missing page") << QByteArray("/none") << RequestState::Canceled << 404 << QByteArray();
    QTest::newRow("server error") << QByteArray("/error") << RequestState::Canceled << 500 << QByteArray();
    QTest::newRow("cut body") << QByteArray("/cut") << RequestState::Canceled << 200 << QByteArray();
    QTest::newRow("empty page") << QByteArray("/empty") << RequestState::Finished << 200 << QByteArray();
}

void TestNet::getOutcomes() {
    QFETCH(QByteArray, path);
    QFETCH(RequestState, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    TestServer server;
    server.serve("/ok", "[Update]\r\nVersiyon=206");
    server.serve("/error", "boom", 500);
    server.serveCut("/cut", QByteArray(5000, 'x'));
    server.serve("/empty", "");
    HttpClient client;
    const HttpResult result = client.get(QUrl(server.url(QString::fromLatin1(path))));
    QCOMPARE(result.state, state);
    QCOMPARE(result.status, status);
    QCOMPARE(result.body, body);
    QCOMPARE(result.error.isEmpty(), state == RequestState::Finished);
}

void TestNet::readTimeoutEndsStalledRequest() {
    TestServer server;
    server.serveStall("/slow");
    HttpClient client;
    client.setReadTimeout(300);
    const HttpResult result = client.get(QUrl(server.url("/slow")));
    QCOMPARE(result.state, RequestState::Canceled);
    QVERIFY(!result.error.isEmpty());

    // Nobody listening any more: refused at once.
    auto gone = std::make_unique<TestServer>();
    const QString deadUrl = gone->url("/x");
    gone.reset();
    QCOMPARE(client.get(QUrl(deadUrl)).state, RequestState::Canceled);
}

void TestNet::headersGoWithEveryRequest() {
    TestServer server;
    server.serve("/a", "a");
    HttpClient client;
    client.setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    client.setAccept("text/html, */*");
    client.setHeader("Referer", "x");
    client.setHeader("referer", "");
    client.get(QUrl(server.url("/a")));
    client.postForm(QUrl(server.url("/a")), {"a=1"});
    QCOMPARE(server.requests().size(), 2);
    for (const auto& request : server.requests()) {
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.headers.value("accept"), QByteArray("text/html, */*"));
        QVERIFY(!request.headers.contains("referer"));
    }
}

void TestNet::formBody_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("joined") << QStringList{"usr=okul", "pwd=1234"} << QByteArray("usr=okul&pwd=1234");
    QTest::newRow("trimmed") << QStringList{"  usr=okul \t", "\r\npwd=1 "} << QByteArray("usr=okul&pwd=1");
    QTest::newRow("non-ASCII") << QStringList{"msg=Öğrenci ş"} << QByteArray("msg=??renci ?");
    QTest::newRow("one line") << QStringList{"a=b"} << QByteArray("a=b");
    QTest::newRow("none") << QStringList{} << QByteArray();
}

void TestNet::formBody() {
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, body);
    QCOMPARE(net::FormBody(lines), body);
}

void TestNet::postFormSendsJoinedAsciiLines() {
    TestServer server;
    server.serve("/sms", "OK 12");
    HttpClient client;
    const HttpResult result = client.postForm(QUrl(server.url("/sms")), {" kullanici=okul ", "mesaj=Çok iyi"});
    QVERIFY(result.ok());
    QCOMPARE(result.body, QByteArray("OK 12"));
    QCOMPARE(server.requests().size(), 1);
    const auto& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("kullanici=okul&mesaj=?ok iyi"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestNet::postSendsBodyAndContentType() {
    TestServer server;
    server.serve("/xml", "<sonuc>1</sonuc>");
    HttpClient client;
    client.setReadTimeout(30000);
    const QByteArray xml = "<?xml version=\"1.0\"?><mesaj>Ş</mesaj>";
    const HttpResult result = client.post(QUrl(server.url("/xml")), xml, "text/xml; charset=utf-8");
    QVERIFY(result.ok());
    QCOMPARE(result.body, QByteArray("<sonuc>1</sonuc>"));
    QCOMPARE(server.requests().first().body, xml);
    QCOMPARE(server.requests().first().headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
}

void TestNet::downloadWritesFileAndFolders() {
    TestServer server;
    const QByteArray content(200000, 'k');
    server.serve("/files/big.dat", content);
    QTemporaryDir dir;
    HttpClient client;
    QSignalSpy progress(&client, &HttpClient::progress);
    FileDownload download(&client);
    QSignalSpy finished(&download, &FileDownload::finished);
    const QString path = dir.filePath("Data/alt/big.dat");
    download.start(QUrl(server.url("/files/big.dat")), path);
    QCOMPARE(download.state(), RequestState::Busy);
    QVERIFY(finished.wait(5000));
    QCOMPARE(download.state(), RequestState::Finished);
    QVERIFY(download.error().isEmpty());
    QCOMPARE(readFile(path), content);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(dir.filePath("Data/alt")).entryList(QDir::Files), QStringList{"big.dat"});
}

void TestNet::failedDownloadLeavesFileAsItWas_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("cut") << QByteArray("/cut");
    QTest::newRow("not found") << QByteArray("/none");
    QTest::newRow("server error") << QByteArray("/error");
}

void TestNet::failedDownloadLeavesFileAsItWas() {
    QFETCH(QByteArray, path);
    TestServer server;
    server.serveCut("/cut", QByteArray(10000, 'n'));
    server.serve("/error", "broken", 500);
    QTemporaryDir dir;
    const QString target = dir.filePath("program.dat");
    writeFile(target, "working");

    HttpClient client;
    FileDownload download(&client);
    QSignalSpy finished(&download, &FileDownload::finished);
    download.start(QUrl(server.url(QString::fromLatin1(path))), target);
    QVERIFY(finished.wait(5000));
    QCOMPARE(download.state(), RequestState::Canceled);
    QVERIFY(!download.error().isEmpty());
    QCOMPARE(readFile(target), QByteArray("working"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"program.dat"});
}

void TestNet::unwritableTargetFails() {
    TestServer server;
    server.serve("/a", "data");
    QTemporaryDir dir;
    // A file stands where the folder would have to be.
    writeFile(dir.filePath("Data"), "a file");
    HttpClient client;
    FileDownload download(&client);
    QSignalSpy finished(&download, &FileDownload::finished);
    download.start(QUrl(server.url("/a")), dir.filePath("Data/a.dat"));
    QVERIFY(finished.wait(5000));
    QCOMPARE(download.state(), RequestState::Failed);
    QVERIFY(!download.error().isEmpty());
    QCOMPARE(readFile(dir.filePath("Data")), QByteArray("a file"));
}

QTEST_MAIN(TestNet)
#include "tst_net.moc"
