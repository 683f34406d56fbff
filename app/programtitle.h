#pragma once

#include <QString>

// Application title and caption of the main window.
inline const QString ProgramTitle = QStringLiteral("Kalevra İlköğretim");
