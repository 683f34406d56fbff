#pragma once

class QWidget;

// Closes the program's working windows through their own close, so that
// each saves or asks as when the teacher closes it: the windows inside the
// main window's MDI areas and every other visible top-level window except
// the main window and keep. Stops at the first window that stays open and
// returns false; true when none is left open.
bool CloseWorkingWindows(QWidget* mainWindow, const QWidget* keep);
