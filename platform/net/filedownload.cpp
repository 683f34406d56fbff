#include "platform/net/filedownload.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

namespace net {

FileDownload::FileDownload(HttpClient* client, QObject* parent) : QObject(parent), m_client(client) {}

FileDownload::~FileDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void FileDownload::start(const QUrl& url, const QString& path) {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_path = path;
    m_error.clear();
    m_state = RequestState::Busy;
    m_reply = m_client->startGet(url);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFinished);
}

void FileDownload::onFinished() {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    const HttpResult result = ResultOf(reply);
    reply->deleteLater();
    if (!result.ok()) {
        m_state = result.state;
        m_error = result.error;
    } else {
        m_error = WriteFileAtomically(m_path, result.body);
        m_state = m_error.isEmpty() ? RequestState::Finished : RequestState::Failed;
    }
    emit finished();
}

RequestState FileDownload::state() const { return m_state; }

QString FileDownload::error() const { return m_error; }

QString FileDownload::path() const { return m_path; }

QString WriteFileAtomically(const QString& path, const QByteArray& data) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace net
