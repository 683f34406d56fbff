#pragma once

#include <QString>

class ShellDialogs;
class TMain;

// Creates the program's modules in their order: the data module into DM (an
// error of its start-up is shown and the start goes on), then the main window
// into Main, whose creation runs the version check before any window is
// visible. dialogs answers the windows' questions (the Qt dialogs when
// nullptr; not owned). Returns Main.
TMain *StartProgram(const QString &programFolder, ShellDialogs *dialogs = nullptr);

// Frees the main window and the data module.
void EndProgram();
