#pragma once

#include <QString>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// How a launched window appears.
enum class WindowKind {
    MdiChild, // inside the main window's MDI area, maximised
    TopLevel, // a window at its own size, centred on the screen; opened from a
              // main window (mdiArea given), a tool window of it, kept in front
    Modal,    // a fresh dialog on every launch, run modally and freed after
};

// Creates a window without a parent. For Modal entries it returns a QDialog.
using WindowFactory = std::function<QWidget*()>;

// The MDI subwindow that shows window, nullptr when it is no MDI child. An
// MDI child sits in a scroll area inside its subwindow: a window larger than
// the MDI area scrolls there instead of reaching out of sight, and closing
// the subwindow (its close button, Ctrl+F4) closes the window, which may
// refuse.
QMdiSubWindow* SubWindowOf(const QWidget* window);
// The window a subwindow shows.
QWidget* WindowOfSubWindow(const QMdiSubWindow* sub);

// Finds an open window of the application by its objectName, without regard
// to letter case, among the top-level windows and the widgets of every MDI
// area's subwindows. A window that has been closed and waits to be freed does
// not count. Returns nullptr when none matches.
QWidget* FindWindow(const QString& name);

// Shows an existing window again: an MDI child maximised and activated, a
// top-level window restored, raised and activated.
void ShowExistingWindow(QWidget* window);

// Shows the window named windowName if it is open, else creates it with
// factory, names it windowName when the factory left its name empty, makes it
// free itself when closed and shows it as kind says (an MDI child in mdiArea).
// A Modal window is created every time, run and freed; nullptr is returned
// then. Otherwise the shown window is returned.
QWidget* OpenWindow(const QString& windowName, WindowKind kind, const WindowFactory& factory, QMdiArea* mdiArea);
