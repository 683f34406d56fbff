/*
 * Keeps the designer's working copy of a template and every structural edit on it. Each edit
 * method first resolves its indices through page(), band() or object(), which return null when out
 * of range, then calls recordChange() before changing m_content, so the state before the edit
 * becomes one undo snapshot. New items get names from freeName and positions from freeSpot, and
 * bandInsertIndex uses printRank to keep bands in printing order. Undo and redo move whole
 * templates between the two stacks. layoutPage turns a page into the stacked caption and body
 * rectangles that the canvas draws.
 */
#include "platform/report/designer_document.h"

#include <QLineF>

#include <algorithm>
#include <functional>

namespace report {

namespace {

// Undo keeps this many steps; older ones fall away.
constexpr int undoDepth = 100;

// Printing rank of a band kind; a new band goes after every band of a lower
// or equal rank.
int printRank(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return 0;
    case BandType::PageHeader:
        return 1;
    case BandType::GroupHeader:
        return 2;
    case BandType::MasterData:
        return 3;
    case BandType::GroupFooter:
        return 4;
    case BandType::ColumnFooter:
        return 5;
    case BandType::ReportSummary:
        return 6;
    case BandType::PageFooter:
        return 7;
    }
    // A value outside the listed kinds ranks as master data.
    return 3;
}

// Tries prefix1, prefix2, … and returns the first one not taken, so with Memo1 and Memo2 in use it
// gives "Memo3"; numbering starts at 1, so the bare prefix is never returned.
QString freeName(const QString& prefix, const std::function<bool(const QString&)>& taken) {
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken(name))
            return name;
    }
}

} // namespace

DesignerDocument::DesignerDocument(const ReportTemplate& content) : m_content(content) {
    // A new report opens on one empty page with the designer's defaults.
    if (m_content.pages.isEmpty())
        m_content.addPage();
}

void DesignerDocument::recordChange(const QString& key) {
    // Within a run of one key only the state before the run's first change is saved, so a single
    // undo takes back the whole run.
    if (!key.isEmpty() && key == m_lastKey)
        return;
    // An empty key is stored as well, so a keyed change after an unkeyed one always opens a new
    // step.
    m_lastKey = key;
    // Callers hold pointers into the working copy's pages, bands and objects
    // while they change it. The snapshot therefore takes storage of its own
    // at every level, so those pointers keep writing to the working copy only.
    ReportTemplate snapshot = m_content;
    for (Page& p : snapshot.pages)
        for (Band& b : p.bands)
            b.objects.detach();
    m_undo.append(snapshot);
    // The 101st snapshot pushes out the oldest one.
    if (m_undo.size() > undoDepth)
        m_undo.removeFirst();
    // Redo steps only hold while no new change is made after an undo.
    m_redo.clear();
}

bool DesignerDocument::undo() {
    if (m_undo.isEmpty())
        return false;
    // The state being left becomes the redo step, and the newest snapshot becomes current.
    m_redo.append(m_content);
    m_content = m_undo.takeLast();
    // Without this, a keyed change right after undo would match the old key and record no snapshot
    // of the restored state.
    m_lastKey.clear();
    return true;
}

bool DesignerDocument::redo() {
    if (m_redo.isEmpty())
        return false;
    m_undo.append(m_content);
    m_content = m_redo.takeLast();
    m_lastKey.clear();
    return true;
}

QPointF DesignerDocument::freeSpot(int page, int band, QPointF at, QSizeF size) const {
    // An unknown page or band gives `at` back unchanged.
    const Page* p = page >= 0 && page < m_content.pages.size() ? &m_content.pages[page] : nullptr;
    if (!p || band < 0 || band >= p->bands.size())
        return at;
    const Band& b = p->bands[band];
    const double width = p->printableUnits().width();
    // A zero-sized rectangle, such as a line, is still searched as at least 1 × 1, so it cannot
    // land on top of another object.
    const QSizeF s(std::max(size.width(), 1.0), std::max(size.height(), 1.0));
    auto isFree = [&](QPointF point) {
        const QRectF r(point, s);
        for (const ReportObject& o : b.objects) {
            const QRectF g = o.geometry.normalized();
            // A zero-width or zero-height object, such as a line, is widened by one unit so it
            // still blocks the spots it lies on.
            if (r.intersects(g.adjusted(0, 0, g.width() ? 0 : 1, g.height() ? 0 : 1)))
                return false;
        }
        return true;
    };
    // Spots above or left of the band's origin are pulled back to 0.
    const QPointF start(std::max(0.0, at.x()), std::max(0.0, at.y()));
    if (isFree(start))
        return start;
    // Candidates: right of and below every object, and the band's left
    // edge; the nearest free one wins.
    QList<double> xs = {start.x(), 0}, ys = {start.y(), 0};
    for (const ReportObject& o : b.objects) {
        const QRectF g = o.geometry.normalized();
        // Each object adds a column just past its right edge and a row just past its bottom edge.
        xs << g.right() + 1;
        ys << g.bottom() + 1;
    }
    // If no candidate fits, the fallback is the left edge at the band's bottom.
    QPointF best = QPointF(0, std::max(b.height, 0.0));
    double bestDistance = -1;
    for (double x : xs) {
        // Columns that would run past the printable width (with half a unit of slack) are dropped.
        if (x + s.width() > width + 0.5)
            continue;
        for (double y : ys) {
            const QPointF point(x, y);
            if (!isFree(point))
                continue;
            // A spot that reaches below the band costs 10000 extra. Example in a 20-high band: a
            // 100×19 object asked at (0,0) next to one at (0,0,100,19) gets candidates (101,0) at
            // distance 101 and (0,20) at 20+10000, so it goes right of it.
            const double d = QLineF(point, start).length() + (y + s.height() > b.height ? 10000 : 0);
            // On equal distance the earlier candidate keeps the place, with columns tried in list
            // order and rows within each column.
            if (bestDistance < 0 || d < bestDistance) {
                best = point;
                bestDistance = d;
            }
        }
    }
    return best;
}

Page* DesignerDocument::page(int page) {
    // Each accessor checks the range at every level and gives null instead of indexing out of
    // bounds.
    return page >= 0 && page < m_content.pages.size() ? &m_content.pages[page] : nullptr;
}

Band* DesignerDocument::band(int page, int band) {
    Page* p = this->page(page);
    return p && band >= 0 && band < p->bands.size() ? &p->bands[band] : nullptr;
}

ReportObject* DesignerDocument::object(int page, int band, int object) {
    Band* b = this->band(page, band);
    return b && object >= 0 && object < b->objects.size() ? &b->objects[object] : nullptr;
}

int DesignerDocument::addPage() {
    recordChange();
    m_content.addPage();
    Page& p = m_content.pages.last();
    // addPage numbers by position; after a removal that name may be in use.
    const auto taken = [this](const QString& name) {
        return std::count_if(m_content.pages.cbegin(), m_content.pages.cend(),
                             [&](const Page& q) { return q.name.compare(name, Qt::CaseInsensitive) == 0; }) > 0;
    };
    // Emptying the name first keeps the new page's default name from counting as taken, so it can
    // keep that name when no other page has it.
    p.name.clear();
    p.name = freeName(QStringLiteral("Page"), taken);
    return m_content.pages.size() - 1;
}

int DesignerDocument::addBand(int page, BandType type) {
    Page* p = this->page(page);
    // A bad page index returns -1 and records no undo step.
    if (!p)
        return -1;
    recordChange();
    Band b;
    b.type = type;
    b.name = freeBandName(bandTypeStem(type));
    // New bands start 20 units high, the same height addObject assumes for a band with no height.
    b.height = 20;
    const int at = bandInsertIndex(p->bands, type);
    p->bands.insert(at, b);
    return at;
}

int DesignerDocument::addObject(int page, int band, ObjectType type, QPointF at) {
    Band* b = this->band(page, band);
    if (!b)
        return -1;
    recordChange();
    // Name stem and size of a new object; a line lies across the band's middle.
    struct Kind {
        ObjectType type;
        const char* stem;
        double width, height;
    };
    static constexpr Kind kinds[] = {
        {ObjectType::Text, "Memo", 100, 19},         {ObjectType::Line, "Line", 100, 0},
        {ObjectType::Shape, "Shape", 50, 50},        {ObjectType::Picture, "Picture", 50, 50},
        {ObjectType::Gradient, "Gradient", 100, 19}, {ObjectType::Chart, "Chart", 200, 150}};
    // Looks up the stem and default size of the requested kind in the table above.
    const Kind& kind = *std::find_if(std::begin(kinds), std::end(kinds), [&](const Kind& k) { return k.type == type; });
    // A band with zero or negative height is treated as 20 high.
    const double bandHeight = b->height > 0 ? b->height : 20;
    ReportObject o;
    o.type = type;
    o.name = freeObjectName(QString::fromLatin1(kind.stem));
    // A line has zero height and sits at mid-band. Other objects are cut to the band's height, so
    // a 150-high chart in a 20-high band becomes 20 high.
    o.geometry = type == ObjectType::Line ? QRectF(0, bandHeight / 2, kind.width, 0)
                                          : QRectF(0, 0, kind.width, std::min(kind.height, bandHeight));
    // The default offset is added to `at`, so in a 20-high band a line asked at (30,5) is searched
    // from (30,15).
    const QPointF spot = freeSpot(page, band, at + o.geometry.topLeft(), o.geometry.size());
    o.geometry.moveTopLeft(spot);
    b->objects.append(o);
    return b->objects.size() - 1;
}

bool DesignerDocument::arrange(int page, int band, const QList<int>& objects, Arrange how) {
    if (objects.size() < 2)
        return false;
    // Every index is checked before recordChange, so a bad index leaves no empty undo step.
    for (int i : objects)
        if (!object(page, band, i))
            return false;
    recordChange();
    // The anchor is a copy, and it is never changed by the loop.
    const QRectF anchor = object(page, band, objects.first())->geometry;
    for (int i : objects.mid(1)) {
        QRectF& g = object(page, band, i)->geometry;
        switch (how) {
        case Arrange::Left:
            // The move functions keep each object's size, while setWidth and setHeight keep its
            // top-left. With an anchor of (10,0,100,19), Right puts a 50-wide object at left 60.
            g.moveLeft(anchor.left());
            break;
        case Arrange::Right:
            g.moveRight(anchor.right());
            break;
        case Arrange::Top:
            g.moveTop(anchor.top());
            break;
        case Arrange::Bottom:
            g.moveBottom(anchor.bottom());
            break;
        case Arrange::SameWidth:
            g.setWidth(anchor.width());
            break;
        case Arrange::SameHeight:
            g.setHeight(anchor.height());
            break;
        }
    }
    return true;
}

int DesignerDocument::pasteObject(int page, int band, const ReportObject& object) {
    Band* b = this->band(page, band);
    if (!b)
        return -1;
    recordChange();
    ReportObject o = object;
    QString stem = object.name;
    // Trailing digits are stripped so the copy takes the next free number of the same stem:
    // "Memo12" becomes "Memo" and then, say, "Memo3". A name made only of digits falls back to
    // "Memo".
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    o.name = freeObjectName(stem.isEmpty() ? QStringLiteral("Memo") : stem);
    const QRectF g = object.geometry.normalized();
    // The search uses the normalised rectangle, and the offset back to the stored corner is added
    // again. An object stored as (100,0,-50,19) is searched as (50,0,50,19); if (50,0) is free,
    // its stored corner returns to (100,0).
    o.geometry.moveTopLeft(freeSpot(page, band, g.topLeft(), g.size()) + (object.geometry.topLeft() - g.topLeft()));
    b->objects.append(o);
    return b->objects.size() - 1;
}

bool DesignerDocument::removePage(int page) {
    // A report keeps at least one page to design on.
    if (!this->page(page) || m_content.pages.size() < 2)
        return false;
    recordChange();
    m_content.pages.removeAt(page);
    return true;
}

bool DesignerDocument::removeBand(int page, int band) {
    if (!this->band(page, band))
        return false;
    recordChange();
    // The indices were checked above, so direct indexing is in range here.
    m_content.pages[page].bands.removeAt(band);
    return true;
}

bool DesignerDocument::removeObject(int page, int band, int object) {
    if (!this->object(page, band, object))
        return false;
    recordChange();
    m_content.pages[page].bands[band].objects.removeAt(object);
    return true;
}

QString DesignerDocument::freeObjectName(const QString& prefix) const {
    // Any name in use anywhere in the template counts as taken, since no object is excepted.
    return freeName(prefix, [this](const QString& name) { return !objectNameFree(name, nullptr); });
}

QString DesignerDocument::freeBandName(const QString& prefix) const {
    return freeName(prefix, [this](const QString& name) { return !bandNameFree(name, nullptr); });
}

bool DesignerDocument::objectNameFree(const QString& name, const ReportObject* except) const {
    for (const Page& p : m_content.pages)
        for (const Band& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (&o != except && o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return false;
    return true;
}

bool DesignerDocument::bandNameFree(const QString& name, const Band* except) const {
    for (const Page& p : m_content.pages)
        for (const Band& b : p.bands)
            if (&b != except && b.name.compare(name, Qt::CaseInsensitive) == 0)
                return false;
    return true;
}

int bandInsertIndex(const QList<Band>& bands, BandType type) {
    // A new group footer belongs to the innermost group, whose footer prints
    // first after the data; every other kind goes after its own kind.
    const int rank = printRank(type);
    // A group footer is placed as if it had master data's rank, so it goes right after the data
    // and before any footers already there.
    const int after = type == BandType::GroupFooter ? printRank(BandType::MasterData) : rank;
    int at = 0;
    // The new band goes one past the last band whose rank is at or below the limit. For
    // [PageHeader, MasterData, GroupFooter, PageFooter], a new GroupFooter goes to index 2 and a
    // new GroupHeader to index 1.
    for (int i = 0; i < bands.size(); ++i)
        if (printRank(bands[i].type) <= after)
            at = i + 1;
    return at;
}

QString bandTypeCaption(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("Rapor Başlığı");
    case BandType::PageHeader:
        return QStringLiteral("Sayfa Başlığı");
    case BandType::MasterData:
        return QStringLiteral("Ana Veri");
    case BandType::GroupHeader:
        return QStringLiteral("Grup Başlığı");
    case BandType::GroupFooter:
        return QStringLiteral("Grup Altlığı");
    case BandType::ColumnFooter:
        return QStringLiteral("Sütun Altlığı");
    case BandType::ReportSummary:
        return QStringLiteral("Rapor Özeti");
    case BandType::PageFooter:
        return QStringLiteral("Sayfa Altlığı");
    }
    // Kinds not listed get an empty caption, and an empty stem below.
    return {};
}

QString bandTypeStem(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandType::PageHeader:
        return QStringLiteral("PageHeader");
    case BandType::MasterData:
        return QStringLiteral("MasterData");
    case BandType::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandType::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandType::ColumnFooter:
        return QStringLiteral("ColumnFooter");
    case BandType::ReportSummary:
        return QStringLiteral("ReportSummary");
    case BandType::PageFooter:
        return QStringLiteral("PageFooter");
    }
    return {};
}

PageLayout layoutPage(const Page& page) {
    PageLayout layout;
    const QSizeF size = page.sizeUnits();
    const QRectF printable = page.printableUnits();
    // Bands stack from the printable area's top. Each gets a 16-unit caption strip and then its
    // body, with a negative band height drawn as zero.
    double y = printable.top();
    for (const Band& b : page.bands) {
        BandPlacement place;
        place.caption = QRectF(printable.left(), y, printable.width(), bandCaptionHeight);
        y += bandCaptionHeight;
        place.body = QRectF(printable.left(), y, printable.width(), std::max(0.0, b.height));
        y += place.body.height();
        layout.bands.append(place);
    }
    // Bands taller than the paper still show: the paper grows under them.
    const double bottom = y + page.bottomMargin * unitsPerMm;
    // The paper is the page height or, when larger, the end of the last band plus the bottom
    // margin.
    layout.paper = QRectF(0, 0, size.width(), std::max(size.height(), bottom));
    return layout;
}

} // namespace report
