#include "platform/widgets/windowregistry.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <memory>

namespace {

// Marks the windows this registry created; only they free themselves on close.
constexpr char LaunchedProperty[] = "launchedWindow";

QMdiSubWindow* subWindowOf(const QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }

bool isOpen(const QWidget* window) {
    // Closing a launched window hides it (or its subwindow) and schedules its
    // deletion; until the event loop frees it, it must not be found again.
    if (!window->property(LaunchedProperty).toBool())
        return true;
    const QMdiSubWindow* sub = subWindowOf(window);
    return !window->isHidden() && !(sub && sub->isHidden());
}

bool matches(const QWidget* window, const QString& name) {
    return window && window->objectName().compare(name, Qt::CaseInsensitive) == 0 && isOpen(window);
}

// MDI children are always shown maximised. QMdiArea activates another child
// when one closes and shows it in its normal state, which for a child that
// was never anything but maximised is a small bar at the top left.
void keepChildrenMaximised(QMdiArea* area) {
    constexpr char Watched[] = "childrenKeptMaximised";
    if (area->property(Watched).toBool())
        return;
    area->setProperty(Watched, true);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* sub) {
        if (sub && sub->widget() && sub->widget()->property(LaunchedProperty).toBool() && !sub->isMaximized())
            sub->showMaximized();
    });
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

QWidget* FindWindow(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (matches(window, name))
            return window;
    }
    for (QWidget* window : windows) {
        QList<QMdiArea*> areas = window->findChildren<QMdiArea*>();
        if (auto* area = qobject_cast<QMdiArea*>(window))
            areas.prepend(area);
        for (QMdiArea* area : areas) {
            const QList<QMdiSubWindow*> subWindows = area->subWindowList();
            for (QMdiSubWindow* sub : subWindows) {
                if (matches(sub->widget(), name))
                    return sub->widget();
            }
        }
    }
    return nullptr;
}

void ShowExistingWindow(QWidget* window) {
    if (QMdiSubWindow* sub = subWindowOf(window)) {
        sub->showMaximized();
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* OpenWindow(const QString& windowName, WindowKind kind, const WindowFactory& factory, QMdiArea* mdiArea) {
    if (kind == WindowKind::Modal) {
        std::unique_ptr<QWidget> window(factory());
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            dialog->exec();
        return nullptr;
    }
    if (QWidget* existing = FindWindow(windowName)) {
        ShowExistingWindow(existing);
        return existing;
    }
    QWidget* window = factory();
    if (window->objectName().isEmpty())
        window->setObjectName(windowName);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(LaunchedProperty, true);
    if (kind == WindowKind::MdiChild && mdiArea) {
        keepChildrenMaximised(mdiArea);
        QMdiSubWindow* sub = mdiArea->addSubWindow(window);
        // The subwindow goes with its widget when the widget closes itself.
        QObject::connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
        sub->showMaximized();
        mdiArea->setActiveSubWindow(sub);
    } else {
        // Top-level windows keep the size they were designed with.
        window->setParent(nullptr, window->windowFlags() | Qt::Window);
        centreOnScreen(window);
        window->show();
    }
    return window;
}
