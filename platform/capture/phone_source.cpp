/*
 * Reads a phone camera over HTTP, one request at a time: run starts request, whose signals lead
 * through headReceived, bodyReceived and finished. headReceived chooses the reading mode from the
 * reply's type. A multipart reply is fed to an MjpegParts splitter as chunks arrive; an image or
 * untyped reply is gathered whole and taken when the reply ends, after which the same address is
 * asked again on a single-shot timer. A taken picture only replaces m_newest and emits newFrame,
 * and decoding waits until a frame is asked for. Failures go through lost, which ends the request,
 * stops and disconnects the source, and reports the reason.
 */
#include "platform/capture/phone_source.h"

#include "platform/imaging/picture_decoder.h"
#include "platform/net/httpclient.h"

namespace {

QString unreachableText() {
    return QStringLiteral("Telefon kamerasına bağlanılamadı. Telefonun bilgisayarla aynı ağda ve kamera "
                          "uygulamasının açık olduğunu, adresin uygulamanın gösterdiği adres olduğunu denetleyiniz.");
}

// The request layer's failures in the teacher's words.
QString failureText(const net::HttpResult& result) {
    // NoAnswer, Other and None fall through to the general lost-connection text below.
    switch (result.failure) {
    case net::Failure::NotReached:
        return unreachableText();
    case net::Failure::TooLarge:
        return QStringLiteral("Telefon kamerasından gelen bir görüntü çok büyük (20 MB'tan fazla).");
    case net::Failure::HttpStatus:
        return QStringLiteral("Telefon kamerası bu adreste görüntü vermiyor (HTTP %1). Kamera uygulamasının "
                              "gösterdiği adresi yazınız.")
            .arg(result.status);
    case net::Failure::NoAnswer:
    case net::Failure::Other:
    case net::Failure::None:
        break;
    }
    return QStringLiteral("Telefon kamerasıyla bağlantı kesildi. Telefonun açık ve ağa bağlı olduğunu denetleyip "
                          "kamerayı yeniden açınız.");
}

// Only the URL's path is looked at, case-insensitively, so a query after .jpg does not change the
// result.
bool isSinglePictureAddress(const QUrl& url) {
    const QString path = url.path();
    return path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

} // namespace

QString PhoneSource::inputName() { return QStringLiteral("Telefon Kamerası (IP)…"); }

QString PhoneSource::exampleAddress() { return QStringLiteral("http://192.168.1.20:8080/video"); }

QString PhoneSource::refusalOf(const QString& address) {
    // StrictMode leaves a malformed address invalid instead of correcting it; net::IsWebAddress
    // then decides.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (net::IsWebAddress(url))
        return {};
    return QStringLiteral("\"%1\" bir telefon kamerası adresi değil. Telefondaki kamera uygulamasının gösterdiği "
                          "adresi yazınız, örneğin %2")
        .arg(address.trimmed(), exampleAddress());
}

// The poll timer is single-shot and is started again by finished after each picture, so a slow
// reply never overlaps the next request. The clock is the base of m_newestAt and m_frameAt.
PhoneSource::PhoneSource(QObject* parent) : VideoSource(parent) {
    m_poll.setSingleShot(true);
    connect(&m_poll, &QTimer::timeout, this, &PhoneSource::request);
    m_clock.start();
}

PhoneSource::~PhoneSource() { endRequest(); }

void PhoneSource::setAddress(const QString& address) {
    // An unchanged address keeps the connection. A new one disconnects first, so the next run
    // reaches the new address. Polling is guessed from the address and may still be switched on
    // later by finished.
    if (address.trimmed() == m_address)
        return;
    disconnectInput();
    m_address = address.trimmed();
    m_polling = isSinglePictureAddress(QUrl(m_address));
}

QString PhoneSource::address() const { return m_address; }

bool PhoneSource::isPolling() const { return m_polling; }

QStringList PhoneSource::videoInputs() { return {inputName()}; }

// Connecting only checks the address; no network request is made until run.
bool PhoneSource::connectInput() {
    if (m_connected)
        return true;
    if (m_address.isEmpty()) {
        fail(QStringLiteral("Telefon kamerasının adresi yazılmadı."));
        return false;
    }
    if (const QString refusal = refusalOf(m_address); !refusal.isEmpty()) {
        fail(refusal);
        return false;
    }
    m_connected = true;
    clearError();
    return true;
}

void PhoneSource::disconnectInput() {
    endRequest();
    m_connected = false;
    m_running = false;
}

bool PhoneSource::isConnected() const { return m_connected; }

bool PhoneSource::run() {
    if (!m_connected) {
        fail(QStringLiteral("Telefon kamerası bağlı değil."));
        return false;
    }
    if (m_running)
        return true;
    // A picture from before this start is not what is in front of the phone.
    m_newest.clear();
    m_newestAt = -1;
    m_frame = QImage();
    m_frameAt = -1;
    m_received = 0;
    m_running = true;
    clearError();
    request();
    return true;
}

bool PhoneSource::isRunning() const { return m_running; }

void PhoneSource::request() {
    // Ignored once the source has stopped, which also covers a poll timer that fires after lost.
    // Any earlier request is ended first, so only one reply feeds the source.
    if (!m_running)
        return;
    endRequest();
    net::Limits limits;
    limits.connectMs = ConnectMilliseconds;
    limits.idleMs = StallMilliseconds;
    // A stream never ends: its parts are held to the limit one by one.
    limits.maxBytes = m_polling ? capture::MjpegParts::MaxPartBytes : 0;
    // Only a single picture gets a total deadline, since a stream runs without end.
    if (m_polling)
        limits.totalMs = ConnectMilliseconds + StallMilliseconds;
    auto* request = new net::HttpRequest(
        {"GET", QUrl(m_address), {{"Accept", "image/jpeg, multipart/x-mixed-replace, */*"}}, {}}, limits, this);
    // Streaming makes the body arrive in chunks through bodyReceived.
    request->setStreaming(true);
    connect(request, &net::HttpRequest::headReceived, this, &PhoneSource::headReceived);
    connect(request, &net::HttpRequest::bodyReceived, this, &PhoneSource::bodyReceived);
    connect(request, &net::HttpRequest::finished, this, &PhoneSource::finished);
    m_request = request;
    // The splitter and the gathered bytes of the previous reply never mix with the new one;
    // headReceived creates a new splitter when the reply is multipart.
    m_parts.reset();
    m_single.clear();
}

void PhoneSource::endRequest() {
    m_poll.stop();
    if (net::HttpRequest* request = m_request) {
        m_request = nullptr;
        // Disconnecting before abort keeps anything the request emits while aborting from reaching
        // this source.
        request->disconnect(this);
        request->abort();
        request->deleteLater();
    }
}

void PhoneSource::headReceived() {
    const net::HttpResult& head = m_request->result();
    // A non-2xx status is reported through the HttpStatus text, which quotes the code, for example
    // 404.
    if (head.status < 200 || head.status > 299) {
        net::HttpResult failed = head;
        failed.failure = net::Failure::HttpStatus;
        lost(failureText(failed));
        return;
    }
    const QByteArray type = head.contentType.toLower();
    if (type.startsWith("multipart/")) {
        m_parts = std::make_unique<capture::MjpegParts>(capture::MjpegParts::boundaryOf(head.contentType));
        return;
    }
    // An empty type is taken as a single picture; whether its bytes are a picture is checked in
    // finished.
    if (type.startsWith("image/") || type.isEmpty())
        return; // one picture: taken whole when the reply ends
    lost(QStringLiteral("Bu adres bir kamera görüntüsü vermiyor (gelen: %1). Telefondaki kamera uygulamasının "
                        "gösterdiği adresi yazınız.")
             .arg(QString::fromLatin1(head.contentType.left(80))));
}

void PhoneSource::bodyReceived(const QByteArray& data) {
    if (!m_parts) {
        m_single += data;
        // Counted as bytes arrive, so an oversized picture is refused before its end.
        if (m_single.size() > capture::MjpegParts::MaxPartBytes)
            lost(QStringLiteral("Telefon kamerasından gelen bir görüntü çok büyük (20 MB'tan fazla)."));
        return;
    }
    if (!m_parts->feed(data)) {
        lost(m_parts->error());
        return;
    }
    // Only the newest whole picture of this chunk is taken; earlier ones in the same chunk were
    // replaced inside the splitter.
    if (const QByteArray picture = m_parts->takeNewest(); !picture.isEmpty())
        take(picture);
}

void PhoneSource::finished() {
    // The result is copied before endRequest clears m_request.
    const net::HttpResult result = m_request ? m_request->result() : net::HttpResult();
    const bool stream = m_parts != nullptr;
    endRequest();
    // Any end of a multipart reply, even a successful one, counts as a loss.
    if (!result.ok() || stream) {
        // A stream has no end: when it ends, the phone has gone.
        lost(failureText(result));
        return;
    }
    // A reply that is not a picture is dropped without an error, and the address is still polled
    // again.
    if (capture::MjpegParts::looksLikePicture(m_single))
        take(m_single);
    m_single.clear();
    // An address that gave one picture is asked again for the next.
    m_polling = true;
    m_poll.start(PollMilliseconds);
}

void PhoneSource::take(const QByteArray& picture) {
    ++m_received;
    m_newest = picture;
    m_newestAt = m_clock.elapsed();
    emit newFrame();
}

// When the source is not running, only the request is ended: no error is reported and the state is
// left as it was.
void PhoneSource::lost(const QString& reason) {
    endRequest();
    if (!m_running)
        return;
    m_running = false;
    m_connected = false;
    // A lost phone's last picture is no longer what is in front of it.
    m_newest.clear();
    m_frame = QImage();
    m_frameAt = -1;
    fail(reason);
}

// Called from const methods, hence the mutable members. The bytes are cleared whether or not they
// decode, so each received picture is decoded at most once however often the frame is read.
void PhoneSource::decodeNewest() const {
    if (m_newest.isEmpty())
        return;
    const imaging::DecodedPicture picture = imaging::DecodePictureBytes(m_newest, imaging::FrameLimits());
    // A picture that does not decode is skipped: the one before stays, and
    // ages as a camera's frame does.
    if (picture.ok()) {
        m_frame = picture.image.convertToFormat(QImage::Format_RGB32);
        m_frameAt = m_newestAt;
    }
    m_newest.clear();
}

QImage PhoneSource::newestFrame() { return previewFrame(); }

// The error text is set quietly on each read to match the frame: none when a frame exists,
// otherwise whether the source has stopped or nothing has arrived yet.
QImage PhoneSource::previewFrame() const {
    decodeNewest();
    if (!m_frame.isNull())
        setErrorQuietly(QString());
    else if (!m_running)
        setErrorQuietly(QStringLiteral("Telefon kamerası çalışmıyor."));
    else
        setErrorQuietly(QStringLiteral("Telefon kamerasından henüz görüntü gelmedi."));
    return m_frame;
}

// The age counts from the arrival of the decoded picture's bytes, not from its decoding; -1 before
// any frame.
qint64 PhoneSource::frameAge() const { return m_frameAt < 0 ? -1 : m_clock.elapsed() - m_frameAt; }

QDialog* PhoneSource::createSettingsDialog(QWidget* parent) {
    return createNothingToSetDialog(QStringLiteral("Telefon kamerasının adresi: %1\nGörüntünün ayarları telefondaki "
                                                   "kamera uygulamasında yapılır. Adresi değiştirmek için kamera "
                                                   "listesinden yeniden \"%2\" seçiniz.")
                                        .arg(m_address, inputName()),
                                    parent);
}
