#pragma once

#include <QString>

#include "platform/db/dataset.h"

class QWidget;

namespace widgets {

// The question asked when a row being saved was changed by another program
// since this window read it: the fields the other program changed, with
// both values, and what each answer does.
QString ChangedRowText(const db::ChangedRow& row);

// Asks it in a box with "Üzerine Yaz" and "Yeniden Yükle"; a box closed
// without an answer reloads, so nothing is overwritten unasked.
db::ChangedRowChoice AskAboutChangedRow(QWidget* parent, const db::ChangedRow& row);

// Makes every dataset's save ask the teacher, over the active window. The
// program does it once at start.
void InstallChangedRowQuestion();

} // namespace widgets
