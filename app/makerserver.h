#pragma once

#include <QString>

// The maker's web server (information page, help page, version file). Its
// host lives only here; tests point it at a local server.
QString MakerServerHost();
void SetMakerServerHost(const QString& host);

// "http://" + host + pathAndQuery, e.g. MakerServerUrl("/index.php?r=sss").
QString MakerServerUrl(const QString& pathAndQuery);
