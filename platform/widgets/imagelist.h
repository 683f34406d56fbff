#pragma once

#include <QIcon>
#include <QString>
#include <QVariant>

// The program's one picture list. Buttons keep their on/off state as an index
// into it, in the property ImageIndexProperty. The pictures are registered by
// LoadImageList(), which the main window calls when it is created (before any
// other window exists); without it the icons are empty and only the indexes
// are kept.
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

// Registers the pictures of the list; safe to call more than once.
void LoadImageList();

// Icon number index of the list; a null icon outside 0..ImageListCount-1.
inline QIcon ImageListIcon(int index) {
    if (index < 0 || index >= ImageListCount)
        return {};
    return QIcon(QStringLiteral(":/icons/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

// Sets the button's picture index property and its icon together. Works on
// any object with an "icon" property (buttons, actions).
inline void SetImageIndex(QObject* button, int index) {
    button->setProperty(ImageIndexProperty, index);
    button->setProperty("icon", ImageListIcon(index));
}

// The picture index of a button, -1 when it has none.
inline int ImageIndex(const QObject* button) {
    const QVariant value = button->property(ImageIndexProperty);
    return value.isValid() ? value.toInt() : -1;
}
