/*
 * Builds and queries the template model. The Band and Page add functions append a
 * default-constructed element, fill in the given fields and return a reference to the stored copy.
 * Page turns its millimetre paper size and margins into design units. ReportTemplate numbers new
 * pages, sets variables and finds objects and bands by name without regard to case. A returned
 * reference points into QList storage, so it should not be kept across a later append to the same
 * list, which may reallocate.
 */
#include "platform/report/report_template.h"

namespace report {

QFont ReportObject::defaultFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    return f;
}

ReportObject& Band::add(ObjectType type, const QString& name, const QRectF& geometry) {
    ReportObject o;
    o.type = type;
    o.name = name;
    o.geometry = geometry;
    objects.append(o);
    // The reference is to the copy held in `objects`, not to the local `o`, so changes the caller
    // makes through it land in the band.
    return objects.last();
}

ReportObject& Band::addText(const QString& name, const QRectF& geometry, const QString& text) {
    ReportObject& o = add(ObjectType::Text, name, geometry);
    o.text = text;
    return o;
}

ReportObject& Band::addLine(const QString& name, const QPointF& from, const QPointF& to, double width) {
    ReportObject& o = add(ObjectType::Line, name, QRectF(from, to));
    o.lineWidth = width;
    return o;
}

ReportObject& Band::addShape(const QString& name, const QRectF& geometry, ShapeKind kind) {
    ReportObject& o = add(ObjectType::Shape, name, geometry);
    o.shape = kind;
    return o;
}

ReportObject& Band::addPicture(const QString& name, const QRectF& geometry, const QString& dataField) {
    ReportObject& o = add(ObjectType::Picture, name, geometry);
    o.dataField = dataField;
    return o;
}

void Page::setMargins(double left, double right, double top, double bottom) {
    leftMargin = left;
    rightMargin = right;
    topMargin = top;
    bottomMargin = bottom;
}

Band& Page::addBand(BandType type, const QString& name, double height) {
    Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    bands.append(b);
    return bands.last();
}

QSizeF Page::sizeUnits() const {
    // Example: A4 at 96/25.4 units per mm gives about 793.7 × 1122.5 units; landscape swaps the
    // two.
    const QSizeF portrait(paperWidth * unitsPerMm, paperHeight * unitsPerMm);
    return landscape ? portrait.transposed() : portrait;
}

QRectF Page::printableUnits() const {
    const QSizeF size = sizeUnits();
    // Example: A4 portrait with 10 mm margins gives an origin of about (37.8, 37.8) and a size of
    // about 718.1 × 1046.9 units.
    return QRectF(leftMargin * unitsPerMm, topMargin * unitsPerMm,
                  size.width() - (leftMargin + rightMargin) * unitsPerMm,
                  size.height() - (topMargin + bottomMargin) * unitsPerMm);
}

Page& ReportTemplate::addPage() {
    pages.append(Page{});
    Page& p = pages.last();
    // The name uses the count after appending, so the first page is Page1 and the second is Page2.
    p.name = QStringLiteral("Page%1").arg(pages.size());
    return p;
}

void ReportTemplate::setVariable(const QString& name, const QVariant& value, const QString& category) {
    for (Variable& v : variables) {
        // A name match in any case only replaces the value; the stored name keeps its spelling and
        // the category argument is ignored.
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = value;
            return;
        }
    }
    variables.append({name, value, category});
}

ReportObject* ReportTemplate::findObject(const QString& name) {
    // Pages, bands and objects are searched in list order, so the first of several equal names
    // wins.
    for (Page& p : pages)
        for (Band& b : p.bands)
            for (ReportObject& o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

Band* ReportTemplate::findBand(const QString& name) {
    for (Page& p : pages)
        for (Band& b : p.bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

} // namespace report
