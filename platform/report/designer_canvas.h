#pragma once
// The design canvas of one page: the paper with its bands stacked under
// their captions, and every object drawn as it prints. A click selects an
// object (or a band). Dragging moves the object, into another band when it is
// dropped there; dragging its corner handle resizes it, dragging a band's
// bottom edge sets the band's height. The arrow keys move
// the selection one unit, with Shift they resize it, with Ctrl they go ten
// units. Delete removes the selected object.
//
// With a grid set, moved and resized objects snap to it. A dataset field
// dragged from the designer's field list (a text such as [<Sorgu."Ad">]) and
// dropped on a band asks for a new text object there.
//
// At zoom 1 one design unit is one pixel: the canvas is as large as the
// paper; a zoom scales the drawing and the mouse alike.

#include "platform/report/designer_document.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace report {

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    DesignerCanvas(DesignerDocument* document, int page, QWidget* parent = nullptr);

    int page() const { return m_page; }
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // Every selected object of the selected band: the one selected first,
    // then those Ctrl+click added (Ctrl+click again takes one away).
    QList<int> selectedObjects() const;
    void select(int band, int object);

    // Canvas position (in pixels, zoom applied) of an object's or a band
    // body's top-left corner.
    QPointF objectOrigin(int band, int object) const;
    QRectF bandBody(int band) const;

    // The document changed from outside: sizes and drawing are brought up to date.
    void refresh();
    // Grid step in design units for moving and resizing; 0 turns snapping off.
    void setGrid(double step) { m_grid = step; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double grid() const { return m_grid; }
    // The band whose body holds the point (design units), and the point in
    // the band's units;
    // -1 when the point lies on no band.
    int bandAt(QPointF point, QPointF* inBand = nullptr) const;

    QSize sizeHint() const override;

signals:
    void selectionChanged(int band, int object);
    // An object's geometry changed by mouse or keyboard.
    void geometryEdited();
    void deleteRequested();
    // A field text was dropped at `at` (band units) on `band`.
    void fieldDropped(int band, QPointF at, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    // The object's rectangle on the canvas, normalised.
    QRectF objectRect(int band, const ReportObject& object) const;
    QRectF handleRect(int band, const ReportObject& object) const;
    // A band's body in design units.
    QRectF body(int band) const;
    ReportObject* selected() const;
    // After a drag: the object goes into the band under its top edge.
    void settleDraggedObject();

    DesignerDocument* m_document;
    int m_page;
    int m_band = -1;
    int m_object = -1;
    QList<int> m_others; // added with Ctrl+click, in the same band
    Drag m_drag = Drag::None;
    QPointF m_pressPoint;
    QRectF m_pressGeometry;
    double m_pressHeight = 0;
    int m_dragCount = 0;
    double m_grid = 0;
    double m_zoom = 1;
};

} // namespace report
