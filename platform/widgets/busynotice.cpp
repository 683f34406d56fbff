/*
 * Keeps a hidden, word-wrapped label over the bottom of its parent window: follow ties it to a
 * write retry's waiting signal, setWaiting shows or hides it, and a filter on the window's resize
 * events re-places it.
 */
#include "platform/widgets/busynotice.h"

#include <QEvent>

#include "platform/db/writeretry.h"

namespace widgets {

BusyNotice::BusyNotice(QWidget* window) : QLabel(db::busyNotice(), window) {
    setObjectName(QStringLiteral("BusyNotice"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background: #fff3c4; color: #5a4300; border-top: 1px solid #d9b84a; padding: 6px;"));
    window->installEventFilter(this);
    hide();
}

void BusyNotice::follow(db::WriteRetry* retry) {
    connect(retry, &db::WriteRetry::waitingChanged, this, &BusyNotice::setWaiting);
}

void BusyNotice::setWaiting(bool waiting) {
    if (waiting) {
        place();
        show();
        // Raised so controls added to the window after the notice do not cover it.
        raise();
    } else {
        hide();
    }
}

bool BusyNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void BusyNotice::place() {
    const QWidget* window = parentWidget();
    // Word wrap makes the height depend on the width; in a 400-pixel window a 30-pixel strip
    // starts at y 370.
    const int height = heightForWidth(window->width());
    setGeometry(0, window->height() - height, window->width(), height);
}

} // namespace widgets
