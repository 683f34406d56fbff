/*
 * Wraps body in a frameless, widget-resizable scroll area named after it plus "Scroll". It takes
 * body's index and stretch when the parent has a box layout; otherwise it is only parented and
 * returned.
 */
#include "platform/widgets/scrollinplace.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace widgets {

QScrollArea* ScrollInPlace(QWidget* body) {
    QWidget* parent = body->parentWidget();
    auto* box = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    const int index = box ? box->indexOf(body) : -1;
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(body->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (index >= 0) {
        // Read before removal, since removing body loses its index and stretch.
        const int stretch = box->stretch(index);
        box->removeWidget(body);
        box->insertWidget(index, scroll, stretch);
    }
    scroll->setWidget(body);
    return scroll;
}

} // namespace widgets
