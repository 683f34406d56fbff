/*
 * Exercises the HTTP client and the file download built on it against a local fake server that
 * plays one scripted reply per case. Each test serves a reply under a path, sends a GET or POST
 * through an HttpClient, and waits for the request's finished signal through finish. It then
 * checks the HttpResult's state, failure kind, body and error text, and how many requests the
 * server recorded, which shows whether the transport retried. The download tests also inspect the
 * file system: a good download creates missing folders and leaves only the target file, and a
 * failed one leaves an existing target byte for byte as it was.
 */
#include "platform/net/filedownload.h"
#include "platform/net/httpclient.h"
#include "tests/common/fakehttpserver.h"
#include "tests/common/files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using net::Failure;
using net::FileDownload;
using net::HttpClient;
using net::HttpRequest;
using net::HttpResult;
using net::RequestState;
using Mode = FakeHttpServer::Mode;

// Registering these types with the meta-type system lets them travel through QTest data columns
// and QFETCH.
Q_DECLARE_METATYPE(RequestState)
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

namespace {

// Waits for the request's end, as a window's event loop would.
HttpResult finish(HttpRequest* request) {
    // Owning the request here deletes it on every return path, the timeout included, so no request
    // outlives its test row.
    std::unique_ptr<HttpRequest> owned(request);
    // The spy records the finished signal; wait runs an event loop until it fires or ten seconds
    // pass.
    QSignalSpy finished(request, &HttpRequest::finished);
    // On a timeout the caller gets a default-constructed HttpResult instead of hanging, and its
    // comparisons of state and failure then fail the row.
    if (!finished.wait(10000))
        return {};
    return request->result();
}

// Builds a 200 reply with the given body, delivery mode and delay in milliseconds; rows that need
// another status build a Reply directly instead.
FakeHttpServer::Reply reply(Mode mode, const QByteArray& body = {}, int delayMs = 0) {
    FakeHttpServer::Reply r{200, body};
    r.mode = mode;
    r.delayMs = delayMs;
    return r;
}

} // namespace

// Each private slot is a QTest function; a slot ending in _data supplies rows, and the slot of the
// same name without the suffix runs once per row.
class TestNet : public QObject {
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void nobodyListening();
    void onlyWebAddressesAreFetched();
    void deletedRequestReportsNothing();
    void postIsSentOnceWhateverTheServerDoes_data();
    void postIsSentOnceWhateverTheServerDoes();
    void headersGoWithEveryRequest();
    void postSendsBodyAndContentType();
    void downloadWritesFileAndFolders();
    void failedDownloadLeavesFileAsItWas_data();
    void failedDownloadLeavesFileAsItWas();
    void unwritableTargetFails();
};

// Columns: the scripted reply, the expected state and failure kind, and the expected body, which
// is compared only for rows that finish.
void TestNet::outcomes_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::addColumn<RequestState>("state");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QByteArray>("body");

    // Limits of every row: 1200 ms in all, 600 ms without a byte, 1000 bytes.
    QTest::newRow("page") << reply(Mode::Normal, "[Update]\r\nVersiyon=206") << RequestState::Finished << Failure::None
                          << QByteArray("[Update]\r\nVersiyon=206");
    // An empty body is still a complete answer and finishes with an empty QByteArray.
    QTest::newRow("empty page") << reply(Mode::Normal) << RequestState::Finished << Failure::None << QByteArray();
    // The 200 ms delay stays under the 600 ms allowed without a byte, so the reply counts as in
    // time.
    QTest::newRow("slow but in time") << reply(Mode::Normal, "late", 200) << RequestState::Finished << Failure::None
                                      << QByteArray("late");
    // Raw mode sends the bytes exactly as written; the chunked body must be decoded, joining the
    // 4-byte and 5-byte chunks and skipping the chunk extension after ";".
    QTest::newRow("chunked") << reply(Mode::Raw, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n"
                                                 "5;x=1\r\npedia\r\n0\r\n\r\n")
                             << RequestState::Finished << Failure::None << QByteArray("Wikipedia");
    // The chunk announces 9 bytes but only 4 arrive before the connection ends, so the result is
    // NoAnswer with no partial body.
    QTest::newRow("chunked, cut") << reply(Mode::Raw, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nWiki")
                                  << RequestState::Canceled << Failure::NoAnswer << QByteArray();
    // Non-success statuses end as HttpStatus and drop the body, so an error page is never handed
    // on as content.
    QTest::newRow("missing page") << FakeHttpServer::Reply{404, "yok"} << RequestState::Canceled << Failure::HttpStatus
                                  << QByteArray();
    QTest::newRow("server error") << FakeHttpServer::Reply{500, "boom"} << RequestState::Canceled << Failure::HttpStatus
                                  << QByteArray();
    // A 302 is reported as a status failure: the client does not follow redirects.
    QTest::newRow("redirect not followed") << FakeHttpServer::Reply{302, "<html>portal</html>"}
                                           << RequestState::Canceled << Failure::HttpStatus << QByteArray();
    // Cut mode ends the connection partway through the 200-byte body, which must count as no
    // answer.
    QTest::newRow("cut body") << reply(Mode::Cut, QByteArray(200, 'x')) << RequestState::Canceled << Failure::NoAnswer
                              << QByteArray();
    // A reset connection gives NoAnswer, the same kind as a cut body.
    QTest::newRow("reset") << reply(Mode::Reset) << RequestState::Canceled << Failure::NoAnswer << QByteArray();
    // Bytes that do not form an HTTP status line are treated like a reset, not like a status
    // failure.
    QTest::newRow("garbage") << reply(Mode::Raw, "\x01\x02 this is no HTTP at all\r\n\r\n") << RequestState::Canceled
                             << Failure::NoAnswer << QByteArray();
    // Stall accepts the connection and sends nothing, so only the 600 ms limit without a byte ends
    // the request.
    QTest::newRow("stall: no byte for too long")
        << reply(Mode::Stall) << RequestState::Canceled << Failure::NoAnswer << QByteArray();
    // Gaps of 100 ms keep the limit without a byte from firing, so only the 1200 ms limit for the
    // whole request can end this one.
    QTest::newRow("trickle: too long in all") << reply(Mode::Trickle, QByteArray(100, 't'), 100)
                                              << RequestState::Canceled << Failure::NoAnswer << QByteArray();
    // 3,000,000 bytes is far above the 1000-byte limit.
    FakeHttpServer::Reply huge = reply(Mode::Normal);
    huge.hugeBytes = 3000000;
    // With the length announced the client can refuse at the header.
    QTest::newRow("huge, announced") << huge << RequestState::Canceled << Failure::TooLarge << QByteArray();
    // Without an announced length the client has to count bytes as they arrive and stop once the
    // count passes the limit.
    huge.announceLength = false;
    QTest::newRow("huge, not announced") << huge << RequestState::Canceled << Failure::TooLarge << QByteArray();
}

void TestNet::outcomes() {
    QFETCH(FakeHttpServer::Reply, answer);
    QFETCH(RequestState, state);
    QFETCH(Failure, failure);
    QFETCH(QByteArray, body);

    FakeHttpServer server;
    server.serve("/x", answer);
    HttpClient client;
    // Per the comment in outcomes_data: 1200 ms in all, 600 ms without a byte, 1000 bytes.
    client.setLimits({1200, 600, 1000});
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = finish(client.get(QUrl(server.url("/x"))));
    // The 4000 ms bound leaves room over the 1200 ms limit while still catching a request that
    // ignores its limits; the elapsed time is printed on failure.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.state, state);
    QCOMPARE(result.failure, failure);
    if (state == RequestState::Finished)
        QCOMPARE(result.body, body);
    // The error text is empty exactly when the request finished, so every failure carries a
    // reason.
    QCOMPARE(result.error.isEmpty(), state == RequestState::Finished);
    // Exactly one request reached the server, so no failure row was retried by the transport.
    QCOMPARE(server.requests().size(), 1);
}

// Destroying the server frees its port while its address stays known, so the client meets a
// refused connection.
void TestNet::nobodyListening() {
    auto gone = std::make_unique<FakeHttpServer>();
    const QString deadUrl = gone->url("/x");
    gone.reset();
    HttpClient client;
    const HttpResult result = finish(client.get(QUrl(deadUrl)));
    QCOMPARE(result.state, RequestState::Canceled);
    // NotReached marks a request that never got a connection, as distinct from NoAnswer after one.
    QCOMPARE(result.failure, Failure::NotReached);
}

// Local files, ftp, data addresses and a bare name are all refused as NotReached with an empty
// body, so the client never reads the local file it was pointed at.
void TestNet::onlyWebAddressesAreFetched() {
    QTemporaryDir dir;
    writeFile(dir.filePath("secret"), "local file");
    HttpClient client;
    for (const QString& address :
         {QUrl::fromLocalFile(dir.filePath("secret")).toString(), QStringLiteral("ftp://127.0.0.1/x"),
          QStringLiteral("data:text/plain,abc"), QStringLiteral("secret")}) {
        const HttpResult result = finish(client.get(QUrl(address)));
        QCOMPARE(result.state, RequestState::Canceled);
        QCOMPARE(result.failure, Failure::NotReached);
        QVERIFY(result.body.isEmpty());
    }
    // IsWebAddress accepts https and an upper-case scheme.
    QVERIFY(net::IsWebAddress(QUrl("https://h/x")));
    QVERIFY(net::IsWebAddress(QUrl("HTTP://h/x")));
}

// The reply takes 300 ms; the test deletes the request first, then waits 500 ms, and expects no
// finished signal from it.
void TestNet::deletedRequestReportsNothing() {
    FakeHttpServer server;
    server.serve("/slow", reply(Mode::Normal, "late", 300));
    HttpClient client;
    auto request = std::unique_ptr<HttpRequest>(client.get(QUrl(server.url("/slow"))));
    QSignalSpy finished(request.get(), &HttpRequest::finished);
    // Asserting the request is still running proves the deletion happens mid-flight, not after the
    // answer.
    QVERIFY(request->isRunning());
    request.reset();
    QTest::qWait(500);
    QCOMPARE(finished.size(), 0);
}

// Each row is a server that never gives a usable answer to the POST.
void TestNet::postIsSentOnceWhateverTheServerDoes_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::newRow("reset") << reply(Mode::Reset);
    QTest::newRow("garbage") << reply(Mode::Raw, "\x01\x02 this is no HTTP at all\r\n\r\n");
    QTest::newRow("closed without a word") << reply(Mode::Raw);
    QTest::newRow("stall") << reply(Mode::Stall);
}

void TestNet::postIsSentOnceWhateverTheServerDoes() {
    // A post that spends SMS credits must never be repeated by the transport.
    QFETCH(FakeHttpServer::Reply, answer);
    FakeHttpServer server;
    server.serve("/post", answer);
    HttpClient client;
    // Shorter limits of 800 ms in all and 400 ms without a byte keep the stall row quick.
    client.setLimits({800, 400, 1000});
    const HttpResult result = finish(client.post(QUrl(server.url("/post")), "<a/>", "text/xml"));
    QCOMPARE(result.state, RequestState::Canceled);
    QCOMPARE(result.failure, Failure::NoAnswer);
    // The extra 200 ms gives a repeated POST time to reach the server before the requests are
    // counted.
    QTest::qWait(200);
    QCOMPARE(server.requests().size(), 1);
}

// Settings made once on the client must go with both a GET and a POST.
void TestNet::headersGoWithEveryRequest() {
    FakeHttpServer server;
    server.serve("/a", "a");
    HttpClient client;
    client.setUserAgent("Mozilla/3.0 (compatible; Indy Library)");
    client.setAccept("text/html, */*");
    // The second call names the same header in other letter case with an empty value; the test
    // expects that no Referer header goes out at all.
    client.setHeader("Referer", "x");
    client.setHeader("referer", "");
    finish(client.get(QUrl(server.url("/a"))));
    finish(client.post(QUrl(server.url("/a")), "a=1", "application/x-www-form-urlencoded"));
    QCOMPARE(server.requests().size(), 2);
    for (const auto& request : server.requests()) {
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
        QCOMPARE(request.headers.value("accept"), QByteArray("text/html, */*"));
        // Header names are looked up in lower case in what the server recorded.
        QVERIFY(!request.headers.contains("referer"));
    }
}

// The POST body must reach the server byte for byte, including the non-ASCII letter, with the
// content type exactly as given.
void TestNet::postSendsBodyAndContentType() {
    FakeHttpServer server;
    server.serve("/xml", "<sonuc>1</sonuc>");
    HttpClient client;
    const QByteArray xml = "<?xml version=\"1.0\"?><mesaj>Ş</mesaj>";
    const HttpResult result = finish(client.post(QUrl(server.url("/xml")), xml, "text/xml; charset=utf-8"));
    QVERIFY(result.ok());
    QCOMPARE(result.body, QByteArray("<sonuc>1</sonuc>"));
    QCOMPARE(server.requests().first().method, QByteArray("POST"));
    QCOMPARE(server.requests().first().body, xml);
    QCOMPARE(server.requests().first().contentType(), QByteArray("text/xml; charset=utf-8"));
}

// Downloads 200,000 bytes into Data/alt/big.dat, whose folders do not exist yet.
void TestNet::downloadWritesFileAndFolders() {
    FakeHttpServer server;
    const QByteArray content(200000, 'k');
    server.serve("/files/big.dat", content);
    QTemporaryDir dir;
    HttpClient client;
    FileDownload download(&client);
    QSignalSpy progress(&download, &FileDownload::progress);
    QSignalSpy finished(&download, &FileDownload::finished);
    const QString path = dir.filePath("Data/alt/big.dat");
    // start returns at once with the state Busy; the work goes on in the event loop until
    // finished.
    download.start(QUrl(server.url("/files/big.dat")), path);
    QCOMPARE(download.state(), RequestState::Busy);
    QVERIFY(finished.wait(5000));
    QCOMPARE(download.state(), RequestState::Finished);
    QVERIFY(download.error().isEmpty());
    QCOMPARE(readFile(path), content);
    QVERIFY(!progress.isEmpty());
    // The first argument of the last progress signal is the byte count received, which must equal
    // the full 200,000.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    // Nothing but the file itself is left in its folder.
    QCOMPARE(QDir(dir.filePath("Data/alt")).entryList(QDir::Files), QStringList{"big.dat"});
}

// Every row ends the download without a usable body; the 50,000 bytes sent without an announced
// length pass the 20,000-byte limit.
void TestNet::failedDownloadLeavesFileAsItWas_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::newRow("cut") << reply(Mode::Cut, QByteArray(10000, 'n'));
    QTest::newRow("not found") << FakeHttpServer::Reply{404, "gone"};
    QTest::newRow("server error") << FakeHttpServer::Reply{500, "broken"};
    QTest::newRow("reset") << reply(Mode::Reset);
    QTest::newRow("no byte for too long") << reply(Mode::Stall);
    FakeHttpServer::Reply huge = reply(Mode::Normal);
    huge.hugeBytes = 50000;
    huge.announceLength = false;
    QTest::newRow("over the size limit") << huge;
}

void TestNet::failedDownloadLeavesFileAsItWas() {
    QFETCH(FakeHttpServer::Reply, answer);
    FakeHttpServer server;
    server.serve("/x", answer);
    QTemporaryDir dir;
    const QString target = dir.filePath("program.dat");
    // The target already holds "working", the content a failed download must leave untouched.
    writeFile(target, "working");

    HttpClient client;
    // 300 ms without a byte ends the stall row quickly, and 20,000 bytes is the size limit.
    client.setLimits({0, 300, 20000});
    FileDownload download(&client);
    QSignalSpy finished(&download, &FileDownload::finished);
    download.start(QUrl(server.url("/x")), target);
    QVERIFY(finished.wait(5000));
    // Server-side failures end as Canceled, unlike the Failed state a local write error gives in
    // unwritableTargetFails.
    QCOMPARE(download.state(), RequestState::Canceled);
    QVERIFY(!download.error().isEmpty());
    QCOMPARE(readFile(target), QByteArray("working"));
    // No partial or temporary file remains beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"program.dat"});
}

// A plain file named Data stands where the download needs a folder, so the folder cannot be made.
void TestNet::unwritableTargetFails() {
    FakeHttpServer server;
    server.serve("/a", "data");
    QTemporaryDir dir;
    // A file stands where the folder would have to be.
    writeFile(dir.filePath("Data"), "a file");
    HttpClient client;
    FileDownload download(&client);
    QSignalSpy finished(&download, &FileDownload::finished);
    download.start(QUrl(server.url("/a")), dir.filePath("Data/a.dat"));
    QVERIFY(finished.wait(5000));
    // A local write failure ends as Failed, while the blocking file keeps its content.
    QCOMPARE(download.state(), RequestState::Failed);
    QVERIFY(!download.error().isEmpty());
    QCOMPARE(readFile(dir.filePath("Data")), QByteArray("a file"));
}

// QTEST_MAIN generates main, which creates the application object and runs every slot; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestNet)
#include "tst_net.moc"
