/*
 * Keeps the server host in one function-local static, so a SetMakerServerHost call changes every
 * URL built after it.
 */
#include "app/makerserver.h"

namespace {

QString& host() {
    static QString value = QStringLiteral("www.kalevra.com.tr");
    return value;
}

} // namespace

QString MakerServerHost() { return host(); }

void SetMakerServerHost(const QString& value) { host() = value; }

QString MakerServerUrl(const QString& pathAndQuery) { return QStringLiteral("http://") + host() + pathAndQuery; }
