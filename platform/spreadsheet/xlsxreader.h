#pragma once

#include <QList>
#include <QString>

#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

// Reads every sheet of an Office Open XML workbook (".xlsx") in the order the
// workbook lists them; false with a reason in *error.
bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error);

} // namespace spreadsheet
