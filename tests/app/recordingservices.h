#pragma once

#include "app/shellservices.h"
#include "platform/widgets/messages.h"

#include <QStringList>

// Answers the main window's save dialog and keeps the addresses it opened.
class RecordingServices : public ShellServices {
public:
    QString saveAnswer;

    QStringList urls;
    int saveCalls = 0;
    QString saveFilter;
    QString saveSuffix;

    QString SaveFileName(QWidget*, const QString& filter, const QString& defaultSuffix, const QString&) override {
        ++saveCalls;
        saveFilter = filter;
        saveSuffix = defaultSuffix;
        return saveAnswer;
    }
    void OpenUrl(const QString& url) override { urls << url; }
};

// The texts of the message boxes of one kind, in the order shown.
inline QStringList TextsOf(const widgets::ScriptedDialogs& dialogs, widgets::MessageKind kind) {
    QStringList texts;
    for (const widgets::MessageRequest& request : dialogs.messages()) {
        if (request.kind == kind)
            texts << request.text;
    }
    return texts;
}
