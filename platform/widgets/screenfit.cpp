/*
 * Keeps top-level windows within the available area of their screen. FittingSize caps a wanted
 * size by that area minus the window frame. KeepOnScreen attaches at most one ScreenKeeper child,
 * found by its object name. On Show or Resize, one event-loop turn later, that child shrinks an
 * oversized window and moves it so its frame lies inside the area. frameExtra estimates the frame
 * for windows not yet shown.
 */
#include "platform/widgets/screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the empty rectangle makes both callers leave the window alone.
    return screen ? screen->availableGeometry() : QRect();
}

// What the frame adds to the window's own size; a window not shown yet has
// no frame, so a title bar's worth is allowed for.
QSize frameExtra(const QWidget* window) {
    const QSize extra = window->frameGeometry().size() - window->size();
    // A hidden window, or a platform reporting no frame, gets the assumed 8 x 32 instead.
    return window->isVisible() && !extra.isEmpty() ? extra : QSize(8, 32);
}

void placeOnScreen(QWidget* window) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QSize extra = frameExtra(window);
    const QSize room = area.size() - extra;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room)));
    const QRect frame = window->frameGeometry();
    // The max keeps clamp's upper bound at least its lower one, so a frame wider than the area
    // pins to the left edge; right()+1 because QRect's right is inclusive. Example: area 0..1365,
    // frame 400 wide at 1200 gives x = 966.
    const int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        window->move(x, y);
}

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), m_window(window) {
        // The name is how KeepOnScreen recognises an existing keeper.
        setObjectName(Name);
        window->installEventFilter(this);
    }
    static constexpr const char* Name = "screenKeeper";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            // After the event, once the window has its new size.
            QTimer::singleShot(0, this, [this] {
                if (m_window && m_window->isVisible())
                    placeOnScreen(m_window);
            });
        }
        // Returning false lets the window still receive every event it watches.
        return false;
    }

private:
    // A QPointer becomes null if the window is destroyed before the posted check runs.
    QPointer<QWidget> m_window;
};

} // namespace

QSize FittingSize(const QWidget* window, const QSize& wanted) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return wanted;
    return wanted.boundedTo(area.size() - frameExtra(window));
}

void KeepOnScreen(QWidget* window) {
    // Searching direct children only by name makes repeated calls add no second keeper.
    if (!window->findChild<QObject*>(QLatin1String(ScreenKeeper::Name), Qt::FindDirectChildrenOnly))
        new ScreenKeeper(window);
}

} // namespace widgets
