#pragma once

#include <QString>

class QWidget;

// What the main window asks of the desktop besides message boxes (those go
// through platform/widgets/messages.h): the file-save dialog and the browser.
// The program uses the Qt ones; tests put in their own answers.
class ShellServices {
public:
    virtual ~ShellServices() = default;

    // File-save dialog; empty when the user cancels.
    virtual QString SaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix,
                                 const QString& folder);
    // Hands an address to the desktop's browser; the result is not examined.
    virtual void OpenUrl(const QString& url);
};
