#pragma once

#include <QString>

class ShellServices;
class TMain;

// Installs Qt's Turkish texts, then creates the program's modules in their
// order: the data module into DM (an error of its start-up is shown and the
// start goes on), then the main window into Main, whose creation runs the
// version check before any window is visible, then the report module into RM.
// services goes to the main window (see TMain). Returns Main.
TMain* StartProgram(const QString& programFolder, ShellServices* services = nullptr);

// Frees the main window, every other window still open, then the report
// module and the data module.
void EndProgram();
