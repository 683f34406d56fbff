/*
 * Stands in for ShellDialogs in tests. Each call stores its arguments in the public lists and
 * returns the preset answer, so a test sets confirmAnswer or saveAnswer before acting and inspects
 * the recorded lists afterwards.
 */
#pragma once

#include "app/shelldialogs.h"

#include <QStringList>

// Answers the main window's questions without a screen and keeps what it
// was asked and told.
class RecordingDialogs : public ShellDialogs
{
public:
    // Every Confirm is accepted unless the test sets this to false.
    bool confirmAnswer = true;
    // Returned from every SaveFileName call.
    QString saveAnswer;

    QStringList confirms;
    QStringList messages;
    QStringList errors;
    QStringList urls;
    int saveCalls = 0;
    QString saveFilter;
    QString saveSuffix;

    bool Confirm(QWidget *, const QString &text) override
    {
        confirms << text;
        return confirmAnswer;
    }
    QString SaveFileName(QWidget *, const QString &filter, const QString &defaultSuffix,
                         const QString &) override
    {
        ++saveCalls;
        saveFilter = filter;
        saveSuffix = defaultSuffix;
        return saveAnswer;
    }
    void Message(QWidget *, const QString &text) override { messages << text; }
    void Error(QWidget *, const QString &text) override { errors << text; }
    void OpenUrl(const QString &url) override { urls << url; }
};
