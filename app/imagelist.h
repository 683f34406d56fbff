#pragma once

#include <QIcon>

// The main window's picture list. Buttons of other windows keep their on/off
// state as an index into it, in the property ImageIndexProperty.
enum ImageListIndex : int {
    ImgProgram = 0,
    ImgExamDefinitions = 1,
    ImgReading = 2,
    ImgReports = 3,
    ImgStudents = 4,
    ImgSettings = 5,
    ImgAnswerSheets = 6,
    ImgCameraOn = 7,
    ImgSms = 8,
    ImgBackup = 9,
    ImgCameraOff = 10,
    ImgHelp = 11,
    ImgSave = 12,
    ImgPrint = 13,
    ImgDelete = 14,
    ImgAdd = 15,
    ImgScanRunning = 16,
    ImgScanStopped = 17,
};

inline constexpr int ImageListCount = 18;
inline constexpr char ImageIndexProperty[] = "imageIndex";

// Icon number index of the list; a null icon outside 0..ImageListCount-1.
QIcon ImageListIcon(int index);

// Sets the button's picture index property and its icon together. Works on
// any widget with an "icon" property (QAbstractButton, QAction's widgets).
void SetImageIndex(QObject *button, int index);
// The picture index of a button, -1 when it has none.
int ImageIndex(const QObject *button);
