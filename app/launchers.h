#pragma once

#include "platform/widgets/windowregistry.h"

#include <QList>
#include <QString>

// Exam kind of a launcher entry that serves every kind.
inline constexpr int AnyExamKind = -1;

// One row of the main window's launcher table: which window a trigger opens
// for an exam kind (the item index of RGsnv: 0 KTT, 1 SBS-TEOG, 2 LGS).
struct LaunchEntry {
    QString trigger;    // objectName of the control, e.g. "RzToolButton1"
    int examKind;       // 0, 1, 2, or AnyExamKind
    QString windowName; // objectName looked up, without regard to case
    WindowKind kind;
    WindowFactory factory;
};

// The table, filled in launchers.cpp.
QList<LaunchEntry>& LaunchTable();

// The row for trigger and exam kind (a row of AnyExamKind matches every
// kind); nullptr when there is none.
LaunchEntry* FindLaunchEntry(const QString& trigger, int examKind);

// Puts factory into every row that opens windowName (compared without regard
// to case); returns the number of rows changed. For tests and plug-ins that
// supply a window from outside launchers.cpp.
int SetWindowFactory(const QString& windowName, const WindowFactory& factory);
