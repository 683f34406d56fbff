/*
 * Paints prepared pages and pulls their texts out in reading order. paintPage and paintItem both
 * go through paintOne, which picks the text, picture, chart, line, shape or gradient painter by
 * object type. Each call is wrapped in save/restore, so pen, brush and transform changes stay with
 * their item. renderPage scales a white image from design units to the requested dpi before
 * painting into it. pageRows groups a page's non-blank texts into rows by their tops and orders
 * each row left to right; pageLines flattens those rows into single-line strings.
 */
#include "platform/report/prepared_report.h"

#include "platform/report/print_fonts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintDevice>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace report {

namespace {

// Fonts are set in points; the painter works in design units of 1/96 inch,
// so the point size is scaled for the device's own resolution (and by
// `scale` for a painter scaled down by as much). The family is the one pages
// print with (print_fonts.h).
QFont deviceFont(const QFont& font, QPainter* painter, double scale = 1) {
    QFont f = printFont(font);
    // A painter with no device, or a device that reports no dpi, is treated as 96 dpi, which
    // leaves the point size unchanged.
    const int dpi = painter->device() ? painter->device()->logicalDpiY() : 96;
    // On a 300 dpi printer a 10 pt font is set to 10 * 96 / 300 = 3.2 pt, so that drawn in design
    // units it prints at 10 pt. With scale = Fine it is set to 102.4 pt.
    f.setPointSizeF(font.pointSizeF() * scale * 96.0 / (dpi > 0 ? dpi : 96));
    return f;
}

// Fonts reach a device in whole pixels of the painter's units: in design
// units, 8 pt would print at 8.25 pt and 6.5 pt like 7 pt. Texts are drawn
// in units this much finer, so each prints at its own size.
constexpr double Fine = 32;

// Fills the rectangle only when the fill colour is valid and not fully transparent, then draws
// just the sides the frame flags select. Square caps extend each side by half the pen width, so
// adjoining sides close their corners.
void paintFrameAndFill(QPainter* p, const ReportObject& o) {
    const QRectF r = o.geometry;
    if (o.fillColor.isValid() && o.fillColor.alpha() > 0)
        p->fillRect(r, o.fillColor);
    if (o.frameSides == FrameNone)
        return;
    QPen pen(o.frameColor, o.frameWidth);
    pen.setCapStyle(Qt::SquareCap);
    p->setPen(pen);
    if (o.frameSides & FrameLeft)
        p->drawLine(r.topLeft(), r.bottomLeft());
    if (o.frameSides & FrameTop)
        p->drawLine(r.topLeft(), r.topRight());
    if (o.frameSides & FrameRight)
        p->drawLine(r.topRight(), r.bottomRight());
    if (o.frameSides & FrameBottom)
        p->drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter* p, const ReportObject& o) {
    paintFrameAndFill(p, o);
    if (o.text.isEmpty())
        return;
    p->save();
    p->setFont(deviceFont(o.font, p, Fine));
    p->setPen(o.textColor);
    QRectF r = o.geometry;
    // Brings any rotation into 0..359, so -90 becomes 270.
    const int turn = ((o.rotation % 360) + 360) % 360;
    // The painter moves to the box centre and turns. For quarter turns the box's width and height
    // swap, so the text runs along the rotated side, and the box is re-centred on the origin.
    if (turn != 0) {
        p->translate(r.center());
        p->rotate(-turn);
        const QSizeF size = (turn == 90 || turn == 270) ? r.size().transposed() : r.size();
        r = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    }
    // Two units of padding on the left and right keep the text off the frame lines.
    const double gap = 2;
    r.adjust(gap, 0, -gap, 0);
    int flags = int(o.alignment);
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    // The painter is scaled by 1/32 and the rectangle by 32, matching the font set 32 times larger
    // above, so the text lands at its design size with finer pixel steps.
    p->scale(1 / Fine, 1 / Fine);
    p->drawText(QRectF(r.topLeft() * Fine, r.size() * Fine), flags, o.text);
    p->restore();
}

void paintPicture(QPainter* p, const PreparedItem& item) {
    const ReportObject& o = item.object;
    paintFrameAndFill(p, o);
    if (item.picture.isNull())
        return;
    QRectF target = o.geometry;
    // With the aspect ratio kept, the picture is scaled to fit the box and centred: a 200x100
    // image in a 100x100 box becomes 100x50, placed 25 units down.
    if (o.keepAspectRatio) {
        QSizeF size = item.picture.size();
        size.scale(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.topLeft() +
                            QPointF((target.width() - size.width()) / 2, (target.height() - size.height()) / 2),
                        size);
    }
    p->save();
    // Smooth transform, so pictures scaled to the box are filtered rather than sampled to the
    // nearest pixel.
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->drawImage(target, item.picture);
    p->restore();
}

// Builds a bar chart with one series from item.bars and renders it into the object's rectangle
// through a temporary scene.
void paintChart(QPainter* p, const PreparedItem& item) {
    const ReportObject& o = item.object;
    paintFrameAndFill(p, o);
    QChart* chart = new QChart;
    chart->legend()->hide();
    if (!o.title.isEmpty())
        chart->setTitle(o.title);
    auto* set = new QBarSet(o.title);
    set->setColor(o.seriesColor);
    QStringList categories;
    double top = 0;
    for (const auto& bar : item.bars) {
        categories << bar.first;
        *set << bar.second;
        top = std::max(top, bar.second);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // The value axis runs to 10% above the tallest bar, which leaves room for the bar labels. If
    // no bar is positive it runs from 0 to 1.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The chart's texts print in the object's font, as every other text.
    const QFont font = deviceFont(o.font, p);
    chart->setTitleFont(font);
    x->setLabelsFont(font);
    y->setLabelsFont(font);
    set->setLabelFont(font);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    // The scene takes ownership of the chart, which owns its series, set and axes, so all of them
    // are deleted when the scene goes out of scope at the end of the function.
    QGraphicsScene scene;
    scene.addItem(chart);
    // Chart and scene are laid out at the object's size from the origin; render maps that scene
    // rectangle onto the object's place on the page.
    chart->setGeometry(QRectF(QPointF(0, 0), o.geometry.size()));
    scene.setSceneRect(QRectF(QPointF(0, 0), o.geometry.size()));
    scene.render(p, o.geometry, scene.sceneRect());
}

void paintOne(QPainter* p, const PreparedItem& item) {
    const ReportObject& o = item.object;
    switch (o.type) {
    case ObjectType::Text:
        paintText(p, o);
        break;
    case ObjectType::Picture:
        paintPicture(p, item);
        break;
    case ObjectType::Line:
        p->setPen(QPen(o.lineColor, o.lineWidth));
        // A line runs from its geometry's top-left to its bottom-right, so a horizontal line is a
        // box of zero height.
        p->drawLine(o.geometry.topLeft(), o.geometry.bottomRight());
        break;
    case ObjectType::Shape: {
        QPen pen(o.lineColor, o.lineWidth);
        // A zero line width means no outline; a QPen of width 0 would otherwise draw a one-pixel
        // cosmetic line.
        p->setPen(o.lineWidth > 0 ? pen : QPen(Qt::NoPen));
        p->setBrush(o.fillColor.isValid() ? QBrush(o.fillColor) : QBrush(Qt::NoBrush));
        if (o.shape == ShapeKind::Ellipse)
            p->drawEllipse(o.geometry);
        else if (o.shape == ShapeKind::RoundRect)
            p->drawRoundedRect(o.geometry, 10, 10, Qt::RelativeSize);
        else
            p->drawRect(o.geometry);
        p->setBrush(Qt::NoBrush);
        break;
    }
    case ObjectType::Gradient: {
        // The gradient runs horizontally, from startColor at the left edge to endColor at the
        // right.
        QLinearGradient g(o.geometry.topLeft(), o.geometry.topRight());
        g.setColorAt(0, o.startColor);
        g.setColorAt(1, o.endColor);
        p->fillRect(o.geometry, g);
        // The frame is drawn from a copy whose fill is cleared, so paintFrameAndFill does not
        // paint over the gradient.
        ReportObject frame = o;
        frame.fillColor = QColor();
        paintFrameAndFill(p, frame);
        break;
    }
    case ObjectType::Chart:
        paintChart(p, item);
        break;
    }
}

} // namespace

void PreparedReport::paintPage(int index, QPainter* painter) const {
    // An index out of range draws nothing.
    if (index < 0 || index >= pages.size())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    for (const PreparedItem& item : pages[index].items) {
        // Each item gets its own save/restore, so whatever pen, brush or transform one item sets
        // does not reach the next.
        painter->save();
        paintOne(painter, item);
        painter->restore();
    }
    painter->restore();
}

void PreparedReport::paintItem(QPainter* painter, const PreparedItem& item) {
    painter->save();
    paintOne(painter, item);
    painter->restore();
}

QImage PreparedReport::renderPage(int index, double dpi) const {
    if (index < 0 || index >= pages.size())
        return {};
    const double scale = dpi / 96.0;
    // Page size in design units times dpi / 96: a page 794 units wide at 200 dpi gives 794 * 200 /
    // 96 ≈ 1654 pixels.
    const QSizeF size = pages[index].size * scale;
    QImage image(qRound(size.width()), qRound(size.height()), QImage::Format_RGB32);
    // The image records its resolution in dots per metre: 200 dpi gives 7874.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A freshly created QImage holds uninitialised pixels, so it is filled with white before
    // painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    // After this scale, paintPage can draw in design units.
    painter.scale(scale, scale);
    paintPage(index, &painter);
    return image;
}

QList<QStringList> PreparedReport::pageRows(int index) const {
    QList<QStringList> rows;
    if (index < 0 || index >= pages.size())
        return rows;
    // Texts whose tops lie within a few units of each other share a row.
    std::vector<const ReportObject*> texts;
    // Only text objects with non-blank content become cells; pictures, lines and empty texts never
    // do.
    for (const PreparedItem& item : pages[index].items)
        if (item.object.type == ObjectType::Text && !item.object.text.trimmed().isEmpty())
            texts.push_back(&item.object);
    // A stable sort keeps texts with equal tops in their page order, and that order then carries
    // into the left-to-right sort.
    std::stable_sort(texts.begin(), texts.end(), [](const ReportObject* a, const ReportObject* b) {
        return a->geometry.top() < b->geometry.top();
    });
    // Starting far above any top makes the first text always open a row.
    double rowTop = -1e9;
    std::vector<const ReportObject*> row;
    auto flush = [&] {
        if (row.empty())
            return;
        std::stable_sort(row.begin(), row.end(), [](const ReportObject* a, const ReportObject* b) {
            return a->geometry.left() < b->geometry.left();
        });
        QStringList cells;
        for (const ReportObject* o : row)
            cells << o->text;
        rows.append(cells);
        row.clear();
    };
    for (const ReportObject* o : texts) {
        // Distance is measured from the row's first top, not from the previous text. Tops 100, 103
        // and 106 put 100 and 103 in one row, and 106 starts a new one because 106 - 100 > 4.
        if (o->geometry.top() - rowTop > 4) {
            flush();
            rowTop = o->geometry.top();
        }
        row.push_back(o);
    }
    // The last row is flushed once the loop ends.
    flush();
    return rows;
}

QStringList PreparedReport::pageLines(int index, const QString& separator) const {
    QStringList lines;
    for (const QStringList& cells : pageRows(index)) {
        QStringList flat;
        for (const QString& c : cells)
            flat << QString(c).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
        lines << flat.join(separator);
    }
    return lines;
}

} // namespace report
