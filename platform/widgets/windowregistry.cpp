#include "platform/widgets/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>

#include <memory>

namespace {

// Marks the windows this registry created; only they free themselves on close.
constexpr char LaunchedProperty[] = "launchedWindow";

// The scroll area between an MDI subwindow and its window. It takes the
// window's title and passes a close on to the window.
class MdiScroller : public QScrollArea {
public:
    explicit MdiScroller(QWidget* window) {
        setObjectName(window->objectName() + QStringLiteral("Scroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setWindowTitle(window->windowTitle());
        setWindowIcon(window->windowIcon());
        setWidget(window);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (widget() && !widget()->isHidden() && !widget()->close())
            event->ignore();
        else
            event->accept();
    }
};

QMdiSubWindow* subWindowOf(const QWidget* window) { return SubWindowOf(window); }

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
        const QWidget* window = sub ? WindowOfSubWindow(sub) : nullptr;
        if (window && window->property(LaunchedProperty).toBool() && !sub->isMaximized())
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

QMdiSubWindow* SubWindowOf(const QWidget* window) {
    for (QWidget* p = window ? window->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub;
        if (p->isWindow())
            break;
    }
    return nullptr;
}

QWidget* WindowOfSubWindow(const QMdiSubWindow* sub) {
    QWidget* shown = sub ? sub->widget() : nullptr;
    if (auto* scroller = dynamic_cast<MdiScroller*>(shown))
        return scroller->widget();
    return shown;
}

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
                if (QWidget* window = WindowOfSubWindow(sub); matches(window, name))
                    return window;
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
        QMdiSubWindow* sub = mdiArea->addSubWindow(new MdiScroller(window));
        // The main window's one Ctrl+F4 closes whichever child is in front;
        // a second one in the child's own menu would make the key ambiguous
        // and close nothing.
        if (QMenu* menu = sub->systemMenu()) {
            const QKeySequence closeKey(Qt::CTRL | Qt::Key_F4);
            for (QAction* action : menu->actions()) {
                QList<QKeySequence> keys = action->shortcuts();
                if (keys.removeAll(closeKey) > 0)
                    action->setShortcuts(keys);
            }
        }
        // The subwindow goes with its widget when the widget closes itself.
        QObject::connect(window, &QObject::destroyed, sub, &QObject::deleteLater);
        sub->showMaximized();
        mdiArea->setActiveSubWindow(sub);
    } else {
        // Top-level windows keep the size they were designed with. Opened
        // from the main window they are its tool windows: a click on the main
        // window never hides them behind it.
        QWidget* owner = mdiArea ? mdiArea->window() : nullptr;
        window->setParent(owner, window->windowFlags() | (owner ? Qt::Tool : Qt::Window));
        centreOnScreen(window);
        window->show();
    }
    return window;
}
