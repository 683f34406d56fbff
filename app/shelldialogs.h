#pragma once

#include <QString>

class QWidget;

// The message boxes, the file dialog and the browser the main window uses. The
// program uses the Qt dialogs; tests put in their own answers.
class ShellDialogs
{
public:
    virtual ~ShellDialogs() = default;

    // Confirmation with OK and Cancel; true only for OK.
    virtual bool Confirm(QWidget *parent, const QString &text);
    // File-save dialog; empty when the user cancels.
    virtual QString SaveFileName(QWidget *parent, const QString &filter,
                                 const QString &defaultSuffix, const QString &folder);
    // Plain message box with an OK button.
    virtual void Message(QWidget *parent, const QString &text);
    // Error box.
    virtual void Error(QWidget *parent, const QString &text);
    // Hands an address to the desktop's browser; the result is not examined.
    virtual void OpenUrl(const QString &url);
};
