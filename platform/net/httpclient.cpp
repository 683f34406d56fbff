#include "platform/net/httpclient.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace net {

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

void HttpClient::setReadTimeout(int msecs) { m_readTimeout = qMax(0, msecs); }

int HttpClient::readTimeout() const { return m_readTimeout; }

void HttpClient::setHeader(const QByteArray& name, const QByteArray& value) {
    m_headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty())
        m_headers.append({name, value});
}

void HttpClient::setUserAgent(const QByteArray& value) { setHeader("User-Agent", value); }

void HttpClient::setAccept(const QByteArray& value) { setHeader("Accept", value); }

QNetworkRequest HttpClient::request(const QUrl& url) const {
    QNetworkRequest request(url);
    for (const auto& header : m_headers)
        request.setRawHeader(header.first, header.second);
    request.setTransferTimeout(m_readTimeout);
    return request;
}

QNetworkReply* HttpClient::watch(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpClient::progress);
    return reply;
}

QNetworkReply* HttpClient::startGet(const QUrl& url) { return watch(m_manager.get(request(url))); }

HttpResult HttpClient::get(const QUrl& url) { return wait(startGet(url)); }

HttpResult HttpClient::post(const QUrl& url, const QByteArray& body, const QByteArray& contentType) {
    QNetworkRequest req = request(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return wait(watch(m_manager.post(req, body)));
}

HttpResult HttpClient::postForm(const QUrl& url, const QStringList& lines) {
    return post(url, FormBody(lines), "application/x-www-form-urlencoded");
}

HttpResult HttpClient::wait(QNetworkReply* reply) {
    // The read time-out of the request ends a stalled transfer, so this loop
    // always comes back.
    if (!reply->isFinished()) {
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const HttpResult result = ResultOf(reply);
    reply->deleteLater();
    return result;
}

QByteArray FormBody(const QStringList& lines) {
    QStringList trimmed;
    trimmed.reserve(lines.size());
    for (const QString& line : lines)
        trimmed << line.trimmed();
    const QString text = trimmed.join(QLatin1Char('&'));
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar c : text)
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return ascii;
}

HttpResult ResultOf(QNetworkReply* reply) {
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (reply->error() != QNetworkReply::NoError) {
        result.state = RequestState::Canceled;
        result.error = reply->errorString();
        return result;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body.size()) {
        result.state = RequestState::Canceled;
        result.error = QStringLiteral("%1 bayt beklenirken %2 bayt alındı.").arg(length.toLongLong()).arg(body.size());
        return result;
    }
    result.state = RequestState::Finished;
    result.body = body;
    return result;
}

} // namespace net
