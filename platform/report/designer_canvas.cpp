/*
 * Draws one page of a DesignerDocument and turns mouse, keyboard and drop input into edits of it.
 * Geometry is kept in design units: paintEvent scales the painter by m_zoom, and every event
 * divides the mouse position by it. Band rectangles come from layoutPage on each use, so they
 * follow the document after any change. A press picks the drag mode and stores the start point and
 * geometry; moves apply edits relative to that start, and release settles a moved object into a
 * band and closes the step. Selection is a band index, an object index and Ctrl-added indices into
 * the page's current lists.
 */
#include "platform/report/designer_canvas.h"

#include "platform/report/prepared_report.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace report {

namespace {

// Side of the square resize handle, which is centred on the selected object's bottom-right corner,
// in design units.
constexpr double handleSize = 6;
// Thin objects (lines) are hit within this distance.
constexpr double hitSlack = 3;
// A band's bottom edge is caught within this distance.
constexpr double edgeSlack = 2;

// Caption reads name · type caption · height with one decimal; for example, a band of height 40
// shows 40.0.
QString bandCaptionText(const Band& band) {
    return QStringLiteral("%1 · %2 · %3")
        .arg(band.name, bandTypeCaption(band.type), QString::number(band.height, 'f', 1));
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument* document, int page, QWidget* parent)
    : QWidget(parent), m_document(document), m_page(page) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    refresh();
}

// Indices that do not resolve fall back to -1, and an invalid band clears the object too. The
// early return skips the repaint and the signal when nothing would change; a pending Ctrl+click
// set still forces a reset.
void DesignerCanvas::select(int band, int object) {
    if (!m_document->band(m_page, band))
        band = object = -1;
    else if (!m_document->object(m_page, band, object))
        object = -1;
    if (band == m_band && object == m_object && m_others.isEmpty())
        return;
    m_band = band;
    m_object = object;
    m_others.clear();
    update();
    emit selectionChanged(m_band, m_object);
}

QPointF DesignerCanvas::objectOrigin(int band, int object) const {
    const ReportObject* o = m_document->object(m_page, band, object);
    if (!o)
        return {};
    // The design-unit position inside the band is shifted by the body's origin and then scaled. At
    // zoom 1.5, an object at (10, 20) in a body at (30, 50) yields (60, 105).
    return (body(band).topLeft() + o->geometry.topLeft()) * m_zoom;
}

QRectF DesignerCanvas::bandBody(int band) const {
    const QRectF b = body(band);
    return QRectF(b.topLeft() * m_zoom, b.size() * m_zoom);
}

QRectF DesignerCanvas::body(int band) const {
    const Page* p = m_document->page(m_page);
    if (!p || band < 0 || band >= p->bands.size())
        return {};
    // An out-of-range band gives an empty rectangle, whose top-left (0, 0) callers then add
    // unchanged.
    return layoutPage(*p).bands[band].body;
}

// Non-positive or unchanged zooms are ignored; a new one resizes the widget through refresh.
void DesignerCanvas::setZoom(double zoom) {
    if (zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    refresh();
}

void DesignerCanvas::refresh() {
    // Undo or a removal may have taken the selected items away.
    const int band = m_band;
    const int object = m_object;
    if (!m_document->band(m_page, band))
        m_band = m_object = -1;
    else if (!m_document->object(m_page, band, object))
        m_object = -1;
    // The widget is fixed to the zoomed paper size plus one pixel, so the paper's last row and
    // column stay inside it.
    if (const Page* p = m_document->page(m_page))
        setFixedSize((layoutPage(*p).paper.size() * m_zoom).toSize() + QSize(1, 1));
    update();
    // The signal is sent only when the checks above dropped an index, so a plain refresh stays
    // silent.
    if (band != m_band || object != m_object)
        emit selectionChanged(m_band, m_object);
}

QSize DesignerCanvas::sizeHint() const {
    const Page* p = m_document->page(m_page);
    return p ? (layoutPage(*p).paper.size() * m_zoom).toSize() : QSize(200, 200);
}

// Normalised so that negative widths or heights left by editing still give a usable rectangle for
// hit tests and outlines.
QRectF DesignerCanvas::objectRect(int band, const ReportObject& object) const {
    return object.geometry.normalized().translated(body(band).topLeft());
}

QRectF DesignerCanvas::handleRect(int band, const ReportObject& object) const {
    const QPointF corner = objectRect(band, object).bottomRight();
    return QRectF(corner - QPointF(handleSize / 2, handleSize / 2), QSizeF(handleSize, handleSize));
}

ReportObject* DesignerCanvas::selected() const { return m_document->object(m_page, m_band, m_object); }

// The primary object comes first, and Ctrl-added indices that no longer resolve are left out. With
// no primary selection the list is empty, even if m_others is not.
QList<int> DesignerCanvas::selectedObjects() const {
    if (!selected())
        return {};
    QList<int> all{m_object};
    for (int i : m_others)
        if (m_document->object(m_page, m_band, i))
            all << i;
    return all;
}

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 160, 160));
    const Page* p = m_document->page(m_page);
    if (!p)
        return;
    // From here on, every coordinate is in design units and the scale turns them into pixels.
    painter.scale(m_zoom, m_zoom);
    const PageLayout layout = layoutPage(*p);
    painter.fillRect(layout.paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int b = 0; b < p->bands.size(); ++b) {
        const Band& band = p->bands[b];
        const BandPlacement& place = layout.bands[b];
        // A caption is highlighted only when the band itself, not one of its objects, is selected.
        const bool bandSelected = b == m_band && m_object < 0;
        painter.fillRect(place.caption, bandSelected ? QColor(255, 214, 140) : QColor(220, 226, 236));
        painter.setPen(Qt::black);
        QFont captionFont = font();
        captionFont.setPixelSize(10);
        painter.setFont(captionFont);
        painter.drawText(place.caption.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, bandCaptionText(band));
        painter.setPen(QPen(QColor(150, 160, 180), 1, Qt::DotLine));
        painter.drawRect(place.body);

        for (const ReportObject& o : band.objects) {
            // Each object is drawn by the routine the printed report uses. A PreparedItem carries
            // a copy moved to page coordinates and, for a stored picture, the decoded image.
            PreparedItem item;
            item.object = o;
            item.object.geometry = o.geometry.translated(place.body.topLeft());
            if (o.type == ObjectType::Picture && !o.pictureData.isEmpty())
                item.picture = QImage::fromData(o.pictureData);
            painter.save();
            // Hidden objects are still drawn, faded, so they stay selectable; save and restore
            // confine the opacity, and whatever paintItem changes, to this object.
            if (!o.visible)
                painter.setOpacity(0.4);
            PreparedReport::paintItem(&painter, item);
            painter.restore();
            // An outline shows where texts without frame or content lie.
            if (o.type != ObjectType::Line) {
                painter.setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.object.geometry.normalized());
            }
            // A picture bound to a data field but holding no stored image shows the field text
            // inside its frame.
            if (o.type == ObjectType::Picture && o.pictureData.isEmpty() && !o.dataField.isEmpty()) {
                painter.setPen(Qt::darkGray);
                painter.drawText(item.object.geometry.normalized(), Qt::AlignCenter | Qt::TextWordWrap, o.dataField);
            }
        }
    }
    if (const ReportObject* o = selected()) {
        painter.setPen(QPen(QColor(0, 90, 220), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // Ctrl-added objects get only the dashed outline. The handle belongs to the primary
        // object, which is drawn last so it sits on top.
        for (int i : m_others)
            if (const ReportObject* other = m_document->object(m_page, m_band, i))
                painter.drawRect(objectRect(m_band, *other));
        painter.drawRect(objectRect(m_band, *o));
        painter.fillRect(handleRect(m_band, *o), QColor(0, 90, 220));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // Each press closes the document's current step before anything this press starts is recorded.
    m_document->closeStep();
    const QPointF at = event->position() / m_zoom;
    const Page* p = m_document->page(m_page);
    if (!p)
        return;
    // The selected object's handle wins, then the topmost object under the point.
    if (const ReportObject* o = selected(); o && handleRect(m_band, *o).adjusted(-1, -1, 1, 1).contains(at)) {
        m_drag = Drag::Resize;
        m_pressPoint = at;
        m_pressGeometry = o->geometry;
        return;
    }
    const PageLayout layout = layoutPage(*p);
    // A band's bottom edge sets its height.
    for (int b = 0; b < layout.bands.size(); ++b) {
        // Edges are tested before objects, so a press within edgeSlack of a band's bottom sets the
        // band's height even over an object. With a body bottom at 120, a press at y 118.5 catches
        // it.
        if (std::abs(at.y() - layout.bands[b].body.bottom()) <= edgeSlack && at.x() >= layout.bands[b].body.left() &&
            at.x() <= layout.bands[b].body.right()) {
            select(b, -1);
            m_drag = Drag::BandHeight;
            m_pressPoint = at;
            m_pressHeight = p->bands[b].height;
            return;
        }
    }
    // Bands and objects are walked backwards, so the one drawn last, which lies on top, is hit
    // first.
    for (int b = p->bands.size() - 1; b >= 0; --b) {
        const QList<ReportObject>& objects = p->bands[b].objects;
        for (int i = objects.size() - 1; i >= 0; --i) {
            if (objectRect(b, objects[i]).adjusted(-hitSlack, -hitSlack, hitSlack, hitSlack).contains(at)) {
                // Ctrl gathers only on an object in the band that holds the primary selection;
                // elsewhere it falls through to a plain selection. A second Ctrl+click removes the
                // index again, and Ctrl+clicking the primary object does nothing.
                if (event->modifiers() & Qt::ControlModifier && b == m_band && m_object >= 0) {
                    // Ctrl+click gathers objects of the band for aligning.
                    if (i != m_object && !m_others.removeOne(i))
                        m_others << i;
                    update();
                    return;
                }
                select(b, i);
                m_drag = Drag::Move;
                m_pressPoint = at;
                m_pressGeometry = objects[i].geometry;
                return;
            }
        }
    }
    // After missing every object, the press selects the band whose caption or body holds the
    // point; empty paper clears the selection.
    for (int b = 0; b < layout.bands.size(); ++b) {
        if (layout.bands[b].caption.contains(at) || layout.bands[b].body.contains(at)) {
            select(b, -1);
            return;
        }
    }
    select(-1, -1);
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Band height follows the vertical mouse travel in whole units, never below 0. From height 40
    // pressed at y 100, a move to y 112.6 at zoom 1 gives round(52.6) = 53.
    if (m_drag == Drag::BandHeight) {
        Band* band = m_document->band(m_page, m_band);
        const double height =
            std::max(0.0, std::round(m_pressHeight + event->position().y() / m_zoom - m_pressPoint.y()));
        if (!band || height == band->height)
            return;
        // A change is recorded under the key drag only when the value really changes, so moves
        // without effect add nothing.
        m_document->recordChange(QStringLiteral("drag"));
        band->height = height;
        refresh();
        emit geometryEdited();
        return;
    }
    ReportObject* o = selected();
    // Move and resize start from the geometry at the press plus the total travel, not from the
    // last step, so rounding does not accumulate.
    if (m_drag == Drag::None || !o)
        return;
    const QPointF delta = event->position() / m_zoom - m_pressPoint;
    QRectF g = m_pressGeometry;
    // On the grid, the moved corner lands on the nearest grid line.
    const auto snap = [this](double v) { return m_grid > 0 ? std::round(v / m_grid) * m_grid : std::round(v); };
    // With grid 8, a left of 13 snaps to round(1.625) * 8 = 16. With no grid, positions are only
    // rounded to whole units.
    if (m_drag == Drag::Move) {
        // Objects stay right of their band's left edge; the top is settled
        // on release, when the object may have gone into another band.
        const double left = std::max(0.0, snap(g.left() + delta.x()));
        g.moveTopLeft(QPointF(left, snap(g.top() + delta.y())));
    } else {
        // Resizing moves only the bottom-right corner. The width is the snapped right edge minus
        // the unchanged left, clamped at 0 so the handle cannot flip the object.
        g.setWidth(std::max(0.0, snap(g.right() + delta.x()) - g.left()));
        g.setHeight(std::max(0.0, snap(g.bottom() + delta.y()) - g.top()));
    }
    if (g == o->geometry)
        return;
    m_document->recordChange(QStringLiteral("drag"));
    o->geometry = g;
    update();
    emit geometryEdited();
}

// The first band whose body contains the point wins. Captions do not count, so a drop on a caption
// finds no band.
int DesignerCanvas::bandAt(QPointF point, QPointF* inBand) const {
    const Page* p = m_document->page(m_page);
    if (!p)
        return -1;
    const PageLayout layout = layoutPage(*p);
    for (int b = 0; b < layout.bands.size(); ++b) {
        if (layout.bands[b].body.contains(point)) {
            if (inBand)
                *inBand = point - layout.bands[b].body.topLeft();
            return b;
        }
    }
    return -1;
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Any text payload is accepted on enter; whether it may land is decided per position in
    // dragMoveEvent.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText() && bandAt(event->position() / m_zoom) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event) {
    QPointF at;
    const int band = bandAt(event->position() / m_zoom, &at);
    if (band < 0 || !event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    emit fieldDropped(band, at, event->mimeData()->text());
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent*) {
    // Only moves are settled, because resizes and band-height drags never change an object's band.
    if (m_drag == Drag::Move)
        settleDraggedObject();
    m_drag = Drag::None;
    m_document->closeStep();
}

void DesignerCanvas::settleDraggedObject() {
    ReportObject* o = selected();
    const Page* p = m_document->page(m_page);
    if (!o || !p)
        return;
    // The band under the object's top edge takes it; above every band it
    // stays at the top of its own.
    const QRectF rect = o->geometry.normalized();
    // The object's top is taken to page coordinates and matched against each band's span from
    // caption top to body bottom. The last match wins, and above all bands the current band stays.
    // The new top is clamped at the target body's top, so landing on a caption gives 0.
    const double top = body(m_band).top() + rect.top();
    const PageLayout layout = layoutPage(*p);
    int target = m_band;
    for (int b = 0; b < layout.bands.size(); ++b)
        if (top >= layout.bands[b].caption.top() && top < layout.bands[b].body.bottom())
            target = b;
    const double newTop = std::max(0.0, top - layout.bands[target].body.top());
    if (target == m_band) {
        if (newTop != rect.top()) {
            o->geometry.translate(0, newTop - rect.top());
            update();
            emit geometryEdited();
        }
        return;
    }
    // Moving between bands copies the object, removes it from the old list and appends it to the
    // new one. It becomes last and topmost there: into a band with three objects it gets index 3.
    ReportObject moved = *o;
    moved.geometry.translate(0, newTop - rect.top());
    QList<ReportObject>& from = m_document->content().pages[m_page].bands[m_band].objects;
    from.removeAt(m_object);
    QList<ReportObject>& to = m_document->content().pages[m_page].bands[target].objects;
    to.append(moved);
    m_band = target;
    m_object = to.size() - 1;
    update();
    emit selectionChanged(m_band, m_object);
    emit geometryEdited();
}

// When nothing is selected every key goes to QWidget; otherwise only keys other than Delete and
// the arrows do.
void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
    ReportObject* o = selected();
    if (!o) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        emit deleteRequested();
        return;
    }
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Ctrl makes a step of 10 units, and Shift turns moving into resizing, each dimension clamped
    // at 0.
    const double step = event->modifiers() & Qt::ControlModifier ? 10 : 1;
    dx *= step;
    dy *= step;
    QRectF g = o->geometry;
    if (event->modifiers() & Qt::ShiftModifier) {
        g.setWidth(std::max(0.0, g.width() + dx));
        g.setHeight(std::max(0.0, g.height() + dy));
    } else {
        const QRectF n = g.normalized();
        // A move never pushes the object left of or above its band's origin. With left 4,
        // Ctrl+Left's step of -10 becomes -4.
        g.translate(std::max(dx, -n.left()), std::max(dy, -n.top()));
    }
    if (g == o->geometry)
        return;
    // The undo key names the object, so key edits on different objects are recorded under
    // different keys.
    m_document->recordChange(QStringLiteral("keys:") + o->name);
    o->geometry = g;
    update();
    emit geometryEdited();
}

} // namespace report
