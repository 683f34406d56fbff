// A phone as the camera: the stream of pictures split into its parts, and
// the source over the program's own HTTP layer against a phone server on
// 127.0.0.1 that streams, stalls, resets and sends what is no picture.

#include "platform/capture/mjpeg_parts.h"
#include "platform/capture/phone_source.h"
#include "platform/net/httpclient.h"
#include "tests/capture/letters.h"
#include "tests/capture/phone_server.h"
#include "tests/common/images.h"

#include <QSignalSpy>
#include <QTest>

using capture::MjpegParts;
using Step = PhoneServer::Step;

namespace {

// Encodes a 32x24 JPEG filled with the colour the letter maps to, so a decoded frame can be turned
// back into its letter with letterOf.
QByteArray picture(char letter) { return encodedImage("jpeg", {32, 24}, colourOf(letter)); }

// A stream body: each letter a picture part, '?' a part that is no picture.
QByteArray streamOf(const QByteArray& letters, const QByteArray& boundary, bool withLength, const char* lineEnd) {
    // Bytes before the first boundary are there so the splitter has to skip a preamble rather than
    // take it as a part.
    QByteArray out = "preamble\r\n";
    for (char letter : letters) {
        // A '?' gives plain text that does not decode as an image, which is the part the splitter
        // and the source must pass over.
        const QByteArray body = letter == '?' ? QByteArray("kayip veri") : picture(letter);
        out += "--" + boundary + lineEnd + "Content-Type: image/jpeg" + lineEnd;
        // With withLength false, only the next boundary can end a part, so the boundary path is
        // exercised without Content-Length.
        if (withLength)
            out += "Content-Length: " + QByteArray::number(body.size()) + lineEnd;
        out += QByteArray(lineEnd) + body + lineEnd;
    }
    // The boundary with a trailing "--" marks the end of the multipart body.
    return out + "--" + boundary + "--" + lineEnd;
}

// Feeds a stream in pieces of the given size, taking the newest picture
// after each piece; the letters of the pictures taken.
QByteArray lettersTaken(MjpegParts& parts, const QByteArray& stream, int piece) {
    QByteArray taken;
    // Pieces are cut with mid, so the last piece may be shorter: a 2000-byte stream in 700-byte
    // pieces is fed as 700, 700 and 600.
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        // A refused feed ends the trace with '!', so a row that expects only letters shows the
        // refusal instead of just coming up short.
        if (!parts.feed(stream.mid(at, piece)))
            return taken + '!';
        // The newest picture is taken after every piece. With one piece of 100000 bytes, all three
        // parts complete in a single feed and only "B" is taken; smaller pieces let each picture
        // be taken as it completes.
        if (const QByteArray newest = parts.takeNewest(); !newest.isEmpty())
            taken += letterOf(QImage::fromData(newest));
    }
    return taken;
}

void start(PhoneSource& source, const QString& address) {
    source.setAddress(address);
    // connectInput has to succeed before run is called, and errorText gives the reason when it
    // does not.
    QVERIFY2(source.connectInput(), qPrintable(source.errorText()));
    QVERIFY(source.run());
}

} // namespace

class TestPhoneSource : public QObject {
    Q_OBJECT

private slots:
    // Network deadlines are scaled to a tenth so the stall cases end quickly; cleanup puts the
    // scale back to 1.0.
    void init() { net::SetDeadlineScale(0.1); }
    void cleanup() { net::SetDeadlineScale(1.0); }

    // Parts are split by their length or their boundary, whatever pieces
    // the network cuts the stream into; a part that is no picture is passed
    // over.
    void splitsTheStreamIntoPictures_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QByteArray>("taken");
        const QByteArray header = "multipart/x-mixed-replace; boundary=kalevra";
        QTest::newRow("with lengths") << header << streamOf("RGB", "kalevra", true, "\r\n") << 100000
                                      << QByteArray("B");
        QTest::newRow("each picture as it comes")
            << header << streamOf("RGB", "kalevra", true, "\r\n") << 700 << QByteArray("RGB");
        QTest::newRow("byte by byte") << header << streamOf("RGB", "kalevra", true, "\r\n") << 1 << QByteArray("RGB");
        QTest::newRow("boundaries only") << header << streamOf("RGB", "kalevra", false, "\r\n") << 13
                                         << QByteArray("RGB");
        QTest::newRow("bare line ends") << header << streamOf("RGB", "kalevra", false, "\n") << 13 << QByteArray("RGB");
        // The boundary parameter already begins with dashes and streamOf adds "--" again, so the
        // lines in the stream read "----myboundary".
        QTest::newRow("boundary given with dashes")
            << QByteArray("multipart/x-mixed-replace;boundary=--myboundary")
            << streamOf("RG", "--myboundary", true, "\r\n") << 50 << QByteArray("RG");
        // A quoted boundary that contains a space must be unquoted whole.
        QTest::newRow("quoted boundary") << QByteArray("multipart/x-mixed-replace; boundary=\"a b\"")
                                         << streamOf("GB", "a b", false, "\r\n") << 50 << QByteArray("GB");
        QTest::newRow("a part that is no picture")
            << header << streamOf("R?G", "kalevra", true, "\r\n") << 50 << QByteArray("RG");
        // There is no boundary in this header, so the pictures follow some leading junk back to
        // back, and the parts can only be found by their JPEG markers.
        QByteArray markers = "xx";
        for (char letter : QByteArray("RGB"))
            markers += picture(letter) + "\r\n";
        QTest::newRow("no boundary: by the markers")
            << QByteArray("multipart/x-mixed-replace") << markers << 64 << QByteArray("RGB");
    }
    void splitsTheStreamIntoPictures() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, stream);
        QFETCH(int, piece);
        QFETCH(QByteArray, taken);
        MjpegParts parts(MjpegParts::boundaryOf(header));
        QCOMPARE(lettersTaken(parts, stream, piece), taken);
        // error stays empty in every row, so a part that is no picture is skipped silently rather
        // than reported.
        QVERIFY(parts.error().isEmpty());
    }

    // A part that announces or grows past 20 MB breaks the stream at once,
    // without holding the bytes.
    void refusesAPartOverTheLimit_data() {
        QTest::addColumn<QByteArray>("boundary");
        QTest::addColumn<QByteArray>("head");
        // 20971521 is 20 × 1024 × 1024 + 1, one byte over the limit, so the part is refused from
        // its header alone.
        QTest::newRow("announced") << QByteArray("b") << QByteArray("--b\r\nContent-Length: 20971521\r\n\r\n");
        QTest::newRow("grown") << QByteArray("b") << QByteArray("--b\r\n\r\n");
        // Without a boundary, the JPEG start marker opens a part that then only grows as megabytes
        // are fed.
        QTest::newRow("grown without boundary") << QByteArray() << QByteArray("\xFF\xD8\xFF");
    }
    void refusesAPartOverTheLimit() {
        QFETCH(QByteArray, boundary);
        QFETCH(QByteArray, head);
        MjpegParts parts(boundary);
        const QByteArray megabyte(1024 * 1024, 'x');
        bool fed = parts.feed(head);
        // The loop stops at the first refusal. Twenty-two megabytes go past 20 MB, so a growing
        // part must be refused before the loop runs out.
        for (int i = 0; i < 22 && fed; ++i)
            fed = parts.feed(megabyte);
        QVERIFY(!fed);
        QCOMPARE(parts.error(), QString("Telefon kamerasından gelen bir görüntü çok büyük (20 MB'tan fazla)."));
        // Once refused, the parser stays broken: even a well-formed new part header is refused.
        QVERIFY(!parts.feed("--b\r\n\r\n"));
    }

    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("polled");
        QTest::newRow("stream") << "http://192.168.1.20:8080/video" << true << false;
        // Surrounding spaces are accepted, and a ".jpg" ending, in any case, makes the source poll
        // instead of stream.
        QTest::newRow("single picture") << " http://192.168.1.20:8080/shot.jpg " << true << true;
        QTest::newRow("upper case picture") << "http://telefon:4747/CAM.JPG" << true << true;
        QTest::newRow("no scheme") << "192.168.1.20:8080/video" << false << false;
        QTest::newRow("other scheme") << "rtsp://192.168.1.20/video" << false << false;
        QTest::newRow("words") << "telefonum" << false << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        QFETCH(bool, polled);
        // An empty refusal means the address is accepted, and connectInput on a fresh source must
        // give the same verdict.
        QCOMPARE(PhoneSource::refusalOf(address).isEmpty(), taken);
        PhoneSource source;
        source.setAddress(address);
        QCOMPARE(source.connectInput(), taken);
        QCOMPARE(source.isPolling(), polled);
        if (!taken)
            QVERIFY2(source.errorText().endsWith("örneğin http://192.168.1.20:8080/video"),
                     qPrintable(source.errorText()));
    }

    // A stream gives its newest picture, fresh; a part that is no picture
    // is passed over and the picture before stays.
    void streamGivesTheNewestPicture() {
        PhoneServer phone;
        phone.pictures = {picture('R'), picture('G')};
        // One request has to serve the whole script, so the stream stays open across a garbage
        // part and a part without length.
        phone.script = {Step::Picture, Step::Garbage, Step::Unlengthed};
        PhoneSource source;
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        start(source, phone.url("/video"));
        // Right after the start no frame has arrived yet; errorText already holds a waiting
        // message, yet no errorOccurred is emitted.
        QVERIFY(source.newestFrame().isNull());
        QCOMPARE(source.errorText(), QString("Telefon kamerasından henüz görüntü gelmedi."));
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'R'; }));
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'G'; }));
        QVERIFY(QTest::qWaitFor([&] { return source.picturesReceived() >= 5; }));
        // The frame age must stay below 1000 while pictures keep coming.
        QVERIFY(source.frameAge() >= 0 && source.frameAge() < 1000);
        QVERIFY(source.isRunning());
        QCOMPARE(errors.count(), 0);
        // A single request shows that the stream address is read continuously and never asked
        // again.
        QCOMPARE(phone.requests(), 1);
    }

    // An address ending in ".jpg" is asked again for each picture.
    void singlePictureAddressIsAskedAgain() {
        PhoneServer phone;
        phone.pictures = {picture('B'), picture('Y')};
        PhoneSource source;
        start(source, phone.url("/shot.jpg"));
        QVERIFY(source.isPolling());
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'Y'; }));
        // Four or more requests show that the picture address is fetched over and over rather than
        // once.
        QVERIFY(QTest::qWaitFor([&] { return phone.requests() >= 4; }));
        QVERIFY(source.isRunning());
    }

    // Every way the phone goes turns the source off with a Turkish reason;
    // its last picture goes with it, and a new start connects again.
    void lostPhoneStopsTheSource_data() {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        const QString gone = "Telefon kamerasıyla bağlantı kesildi. Telefonun açık ve ağa bağlı olduğunu denetleyip "
                             "kamerayı yeniden açınız.";
        const QString tooLarge = "Telefon kamerasından gelen bir görüntü çok büyük (20 MB'tan fazla).";
        QTest::newRow("stall") << QList<Step>{Step::Picture, Step::Stall} << "/video" << gone;
        QTest::newRow("reset") << QList<Step>{Step::Picture, Step::Reset} << "/video" << gone;
        QTest::newRow("part announced over the limit")
            << QList<Step>{Step::Picture, Step::Huge} << "/video" << tooLarge;
        QTest::newRow("part grown over the limit") << QList<Step>{Step::Picture, Step::HugeRaw} << "/video" << tooLarge;
        QTest::newRow("not found") << QList<Step>{} << "/yok"
                                   << "Telefon kamerası bu adreste görüntü vermiyor (HTTP 404). Kamera uygulamasının "
                                      "gösterdiği adresi yazınız.";
        QTest::newRow("a web page") << QList<Step>{} << "/"
                                    << "Bu adres bir kamera görüntüsü vermiyor (gelen: text/html). Telefondaki kamera "
                                       "uygulamasının gösterdiği adresi yazınız.";
    }
    void lostPhoneStopsTheSource() {
        QFETCH(QList<Step>, script);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        PhoneServer phone;
        phone.pictures = {picture('R')};
        phone.script = script;
        PhoneSource source;
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        start(source, phone.url(path));
        // The longer 10000 ms wait leaves time for a stall to run out its deadline, even when
        // scaled.
        QVERIFY(QTest::qWaitFor([&] { return errors.count() > 0; }, 10000));
        // Exactly one errorOccurred is expected, however the phone failed.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(source.errorText(), reason);
        QVERIFY(!source.isRunning());
        // The last picture is dropped together with the connection, so no old frame is read after
        // a failure.
        QVERIFY(source.newestFrame().isNull());

        // "Kamera Aç" tries again.
        phone.script.clear();
        // The same source object is started again; the error count staying at 1 shows that a
        // restart emits nothing new.
        start(source, phone.url("/video"));
        QVERIFY(QTest::qWaitFor([&] { return letterOf(source.newestFrame()) == 'R'; }));
        QCOMPARE(errors.count(), 1);
    }

    // A phone that is not there at all.
    void unreachablePhone() {
        QString address;
        {
            PhoneServer gone;
            address = gone.url("/video");
        }
        PhoneSource source;
        QSignalSpy errors(&source, &VideoSource::errorOccurred);
        start(source, address);
        QVERIFY(QTest::qWaitFor([&] { return errors.count() > 0; }));
        // The reason only has to start with this sentence, since the network error text that may
        // follow can vary.
        QVERIFY2(source.errorText().startsWith("Telefon kamerasına bağlanılamadı."), qPrintable(source.errorText()));
        QVERIFY(!source.isRunning());
    }
};

QTEST_MAIN(TestPhoneSource)
#include "tst_phone_source.moc"
