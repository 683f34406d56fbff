/*
 * Paints a two-state indicator lit with the high colour when active and the low one otherwise,
 * redrawing on each change of state or colour; activeChanged fires only when the state really
 * changes.
 */
#include "platform/widgets/lamp.h"

#include <QPainter>

#include <algorithm>

Lamp::Lamp(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred); }

bool Lamp::isActive() const { return m_active; }

void Lamp::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    update();
    emit activeChanged(active);
}

QColor Lamp::lowColor() const { return m_low; }

void Lamp::setLowColor(const QColor& color) {
    m_low = color;
    update();
}

QColor Lamp::highColor() const { return m_high; }

void Lamp::setHighColor(const QColor& color) {
    m_high = color;
    update();
}

QSize Lamp::sizeHint() const { return {24, 24}; }

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_active ? m_high : m_low;
    // A strip for wide lamps, a round light otherwise.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The gradient's radius is half the longer side, lighter at the centre and darkening to the
    // plain colour at the edge.
    QRadialGradient glow(area.center(), std::max(area.width(), area.height()) / 2);
    glow.setColorAt(0, color.lighter(160));
    glow.setColorAt(1, color);
    painter.setBrush(glow);
    painter.setPen(QPen(color.darker(180), 1));
    // A lamp more than twice as long as it is wide is drawn as a rounded strip: 60 by 20 becomes
    // 58 by 18 after the margin, and 58 is more than 36, so it is a strip, while 30 by 20 gives an
    // ellipse.
    if (area.width() > 2 * area.height() || area.height() > 2 * area.width())
        painter.drawRoundedRect(area, 3, 3);
    else
        painter.drawEllipse(area);
}
