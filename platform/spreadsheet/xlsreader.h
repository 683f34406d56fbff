#pragma once

#include <QList>
#include <QString>

#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

// Reads every sheet of a BIFF workbook (".xls"); false with a reason in *error.
bool readXls(const QString& path, QList<Sheet>* sheets, QString* error);

} // namespace spreadsheet
