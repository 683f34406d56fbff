/*
 * Answers whether the machine may be online. A probe set through SetOnlineProbe takes precedence.
 * Otherwise the Qt network information backend is asked, and it is loaded first when none is
 * loaded yet.
 */
#include "platform/net/reachability.h"

#include <QNetworkInformation>

namespace net {

namespace {

std::function<bool()>& probe() {
    static std::function<bool()> value;
    return value;
}

} // namespace

bool MayBeOnline() {
    if (probe())
        return probe()();
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void SetOnlineProbe(std::function<bool()> value) { probe() = std::move(value); }

} // namespace net
