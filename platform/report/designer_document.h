#pragma once
// The designer's working copy of a template: the edits the designer makes
// (add and remove pages, bands and objects) with default names and sizes, an
// undo history of whole snapshots, and the layout that stacks a page's bands
// on the design canvas. No widgets here, so the edits can be tested alone.

#include "platform/report/report_template.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace report {

class DesignerDocument {
public:
    explicit DesignerDocument(const ReportTemplate& content);

    const ReportTemplate& content() const { return m_content; }
    // Mutable access for edits; call recordChange() first so they can be undone.
    ReportTemplate& content() { return m_content; }

    // Saves the present state for undo. Consecutive changes with the same
    // non-empty key (typing in one field, one drag, a run of arrow keys) make
    // one undo step; an empty key always starts a new step.
    void recordChange(const QString& key = {});
    // Ends the running step, so the next change with the same key is new.
    void closeStep() { m_lastKey.clear(); }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool undo();
    // Takes back the last undo; any new change forgets what could be redone.
    bool canRedo() const { return !m_redo.isEmpty(); }
    bool redo();

    Page* page(int page);
    Band* band(int page, int band);
    ReportObject* object(int page, int band, int object);

    // Each adds with an undo step and returns the new item's index.
    int addPage();
    int addBand(int page, BandType type);
    // A new object goes to the free spot nearest `at` (band units) where it
    // covers no other object of the band.
    int addObject(int page, int band, ObjectType type, QPointF at = {});
    // A copy of `object` under a new name of the same stem, at the free spot
    // nearest its own position in `band`.
    int pasteObject(int page, int band, const ReportObject& object);
    bool removePage(int page);
    bool removeBand(int page, int band);
    bool removeObject(int page, int band, int object);

    // A name for a new object or band: prefix and the lowest number free in
    // the whole template, without regard to case.
    QString freeObjectName(const QString& prefix) const;
    QString freeBandName(const QString& prefix) const;
    // True when no object (or band) other than `except` carries the name.
    bool objectNameFree(const QString& name, const ReportObject* except) const;
    bool bandNameFree(const QString& name, const Band* except) const;

    // Lines the objects of a band up with the first of them: their left,
    // right, top or bottom edges, or gives them its width or height. One
    // undo step; false when fewer than two objects are named.
    enum class Arrange { Left, Right, Top, Bottom, SameWidth, SameHeight };
    bool arrange(int page, int band, const QList<int>& objects, Arrange how);

    // The free spot nearest `at` for a rectangle of `size` in the band: it
    // overlaps no object there and stays right of the band's left edge and
    // below its top; `at` itself when that is free.
    QPointF freeSpot(int page, int band, QPointF at, QSizeF size) const;

private:
    ReportTemplate m_content;
    QList<ReportTemplate> m_undo;
    QList<ReportTemplate> m_redo;
    QString m_lastKey;
};

// Where a new band of `type` goes among `bands`: after the bands that print
// before it, so the page keeps its printing order (title, page header, group
// headers, data, group footers innermost first, column footer, summary, page
// footer).
int bandInsertIndex(const QList<Band>& bands, BandType type);

// Turkish caption of a band kind, as the designer shows it.
QString bandTypeCaption(BandType type);
// English name stem for new bands of the kind, e.g. "MasterData".
QString bandTypeStem(BandType type);

// The canvas layout of a page in design units (1 unit = 1 pixel at zoom 1):
// the paper, and for every band its caption strip and its body, stacked from
// the top margin down.
struct BandPlacement {
    QRectF caption;
    QRectF body;
};
struct PageLayout {
    QRectF paper;
    QList<BandPlacement> bands;
};
constexpr double bandCaptionHeight = 16;
PageLayout layoutPage(const Page& page);

} // namespace report
