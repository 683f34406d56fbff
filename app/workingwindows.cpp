/*
 * Gathers the MDI subwindows of the main window and the other top-level windows, then asks each in
 * turn to close, giving up at the first refusal.
 */
#include "app/workingwindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

bool CloseWorkingWindows(QWidget* mainWindow, const QWidget* keep) {
    QList<QPointer<QWidget>> windows;
    if (mainWindow) {
        for (QMdiArea* area : mainWindow->findChildren<QMdiArea*>()) {
            for (QMdiSubWindow* window : area->subWindowList())
                windows << window;
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Only plain windows and dialogs count, so popups, tool windows and tooltips are left as
        // they are.
        if (window != mainWindow && window != keep && (type == Qt::Window || type == Qt::Dialog))
            windows << window;
    }
    // A window may free others as it closes.
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (window && window->isVisible() && !window->close())
            return false;
    }
    return true;
}
