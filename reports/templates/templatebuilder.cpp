/*
 * Assembles report templates. A Builder owns one ReportTemplate, and page() must run before
 * band(), width() or table() use it. band() and its helpers append bands; text(), picture(), bar()
 * and chart() add objects, naming unnamed ones from one shared counter; take() rounds every band
 * height and object geometry to hundredths and returns the template by value. Free functions build
 * `<dataset."field">` and bracketed print expressions, styles and column lists. table() fits
 * columns to the printable width, then lays out headings, row cells and summary cells at matching
 * x positions.
 */
#include "reports/templates/templatebuilder.h"

#include <cmath>

namespace templates {

using namespace report;

// For example, field("Sorgu", "Ad") gives <Sorgu."Ad">.
QString field(const QString& dataset, const QString& name) { return QStringLiteral("<%1.\"%2\">").arg(dataset, name); }

// Wraps the field in brackets so the report prints its value: [<Sorgu."Ad">].
QString show(const QString& dataset, const QString& name) {
    return QLatin1Char('[') + field(dataset, name) + QLatin1Char(']');
}

// band names the data band the AVG runs over, e.g. [AVG(<Sorgu."D">,MasterData1)].
QString average(const QString& dataset, const QString& name, const QString& band) {
    return QStringLiteral("[AVG(%1,%2)]").arg(field(dataset, name), band);
}

Style cell() { return Style{}; }

// Bold text on a light grey fill.
Style heading() {
    Style s;
    s.bold = true;
    s.fill = QColor(225, 225, 225);
    return s;
}

// 12 point, bold, without a frame.
Style title() {
    Style s;
    s.size = 12;
    s.bold = true;
    s.frame = false;
    return s;
}

Builder::Builder(const QString& component) { m_template.name = component; }

// Each call adds another page, also named Page1, and later bands go to it.
Page& Builder::page(double left, double right, double top, double bottom, bool landscape) {
    m_page = &m_template.addPage();
    m_page->name = QStringLiteral("Page1");
    m_page->landscape = landscape;
    m_page->setMargins(left, right, top, bottom);
    // Bands are filled after their neighbours are added: keep them in place.
    m_page->bands.reserve(MaxBands);
    return *m_page;
}

Band& Builder::band(BandType type, const QString& name, double height) {
    // Staying under MaxBands keeps the reserve above valid, so earlier Band references are not
    // moved. m_page must already be set by page().
    Q_ASSERT(m_page->bands.size() < MaxBands);
    return m_page->addBand(type, name, height);
}

Band& Builder::data(const QString& name, const QString& dataset, double height) {
    Band& b = band(BandType::MasterData, name, height);
    b.dataset = dataset;
    return b;
}

// Group headers are always kept together; newPage decides whether each group starts a page.
Band& Builder::group(const QString& name, const QString& condition, double height, bool newPage) {
    Band& b = band(BandType::GroupHeader, name, height);
    b.condition = condition;
    b.keepTogether = true;
    b.startNewPage = newPage;
    return b;
}

// One counter for all prefixes, so names stay unique in one Builder, e.g. Memo1 then Picture2.
QString Builder::nextName(const QString& prefix) { return prefix + QString::number(++m_count); }

ReportObject& Builder::text(Band& band, const QRectF& geometry, const QString& text, const Style& style,
                            const QString& name) {
    // An empty name gets a generated Memo name.
    ReportObject& o = band.addText(name.isEmpty() ? nextName(QStringLiteral("Memo")) : name, geometry, text);
    o.font.setPointSizeF(style.size);
    o.font.setBold(style.bold);
    // Mono text uses Courier New and, below, does not wrap.
    if (style.mono)
        o.font.setFamily(QStringLiteral("Courier New"));
    o.alignment = style.align;
    o.wordWrap = !style.mono;
    o.frameSides = style.frame ? FrameAll : FrameNone;
    o.displayFormat = style.format;
    o.hideZeros = style.hideZeros;
    o.fillColor = style.fill;
    return o;
}

ReportObject& Builder::picture(Band& band, const QRectF& geometry, const QString& dataField, const QString& name) {
    return band.addPicture(name.isEmpty() ? nextName(QStringLiteral("Picture")) : name, geometry, dataField);
}

// Reads the picture from field Logo of dataset ayar. An unnamed logo gets a generated Logo name.
ReportObject& Builder::logo(Band& band, const QRectF& geometry, const QString& name) {
    return picture(band, geometry, field(QStringLiteral("ayar"), QStringLiteral("Logo")),
                   name.isEmpty() ? nextName(QStringLiteral("Logo")) : name);
}

// A gradient from white to blue. Callers set endColor to change the colour and give the handler
// that sizes it.
ReportObject& Builder::bar(Band& band, const QString& name, const QRectF& geometry, const QString& handler) {
    ReportObject& o = band.add(ObjectType::Gradient, name, geometry);
    o.startColor = QColor(255, 255, 255);
    o.endColor = QColor(40, 90, 200);
    o.onBeforePrint = handler;
    return o;
}

ReportObject& Builder::chart(Band& band, const QString& name, const QRectF& geometry, const QString& category,
                             const QString& value, const QString& title) {
    ReportObject& o = band.add(ObjectType::Chart, name, geometry);
    o.categoryExpression = category;
    o.valueExpression = value;
    o.title = title;
    return o;
}

// Two 12 × 12 shapes side by side, 16 units apart: a yellow ellipse and a blue rounded rectangle.
void Builder::icons(Band& band, double x, double y) {
    ReportObject& star = band.addShape(nextName(QStringLiteral("Shape")), {x, y, 12, 12}, ShapeKind::Ellipse);
    star.fillColor = QColor(240, 190, 40);
    ReportObject& book = band.addShape(nextName(QStringLiteral("Shape")), {x + 16, y, 12, 12}, ShapeKind::RoundRect);
    book.fillColor = QColor(60, 140, 210);
}

void Builder::examLine(Band& band, const QRectF& g, const QString& dataset) {
    // The name takes the room a 50-character exam name needs; the date and
    // the code share the rest.
    const double name = g.width() * 0.56, date = g.width() * 0.22;
    Style s = cell().plain().left();
    text(band, {g.left(), g.top(), name, g.height()},
         QStringLiteral("Sınav Adı : ") + show(dataset, QStringLiteral("SinavAdi")), s);
    text(band, {g.left() + name, g.top(), date, g.height()},
         QStringLiteral("Sınav Tarihi : ") + show(dataset, QStringLiteral("SinavTar")), s);
    text(band, {g.left() + name + date, g.top(), g.width() - name - date, g.height()},
         QStringLiteral("Sınav Kodu : ") + show(dataset, QStringLiteral("SinavKd")), s);
}

ReportTemplate Builder::take() {
    // Rounds to hundredths, e.g. 10.1449 gives 10.14 and 10.146 gives 10.15.
    auto snap = [](double v) { return std::round(v * 100) / 100; };
    for (Page& page : m_template.pages) {
        for (Band& band : page.bands) {
            band.height = snap(band.height);
            for (ReportObject& o : band.objects) {
                const QRectF& g = o.geometry;
                o.geometry = QRectF(snap(g.x()), snap(g.y()), snap(g.width()), snap(g.height()));
            }
        }
    }
    // Returns a copy, so the Builder keeps its own template.
    return m_template;
}

// Gives 0 until page() has run.
double Builder::width() const { return m_page ? m_page->printableUnits().width() : 0; }

Column column(const QString& heading, const QString& value, double width, const QString& format) {
    Column c;
    c.heading = heading;
    c.value = value;
    c.width = width;
    c.format = format;
    return c;
}

Column grouped(const QString& group, const QString& heading, const QString& value, double width, const QString& format,
               const QString& summary) {
    Column c = column(heading, value, width, format);
    c.group = group;
    c.summary = summary;
    return c;
}

// Six result columns. All but the question count average in the summary; Yuzde and its average
// carry a literal % in front.
QList<Column> kttResultColumns(double countWidth, double valueWidth) {
    const QString s = QStringLiteral("Sorgu");
    QList<Column> columns = {
        column(QStringLiteral("Soru Say."), show(s, "SS"), countWidth),
        column(QStringLiteral("Doğru"), show(s, "D"), countWidth),
        column(QStringLiteral("Yanlış"), show(s, "Y"), countWidth),
        column(QStringLiteral("Net"), show(s, "N"), valueWidth, "0.00"),
        column(QStringLiteral("Puan"), show(s, "Puan"), valueWidth, "0.00"),
        column(QStringLiteral("Yüzde"), "%" + show(s, "Yuzde"), valueWidth, "0.00"),
    };
    columns[1].summary = average(s, "D");
    columns[2].summary = average(s, "Y");
    columns[3].summary = average(s, "N");
    columns[4].summary = average(s, "Puan");
    columns[5].summary = "%" + average(s, "Yuzde");
    return columns;
}

const QList<QPair<QString, QString>>& sbsLessons() {
    // Order and field prefixes of the SBS lessons, e.g. T gives TD, TY and TP.
    static const QList<QPair<QString, QString>> lessons = {
        {QStringLiteral("Türkçe"), "T"},  {QStringLiteral("Matematik"), "M"},   {QStringLiteral("FEN/Hayat B."), "F"},
        {QStringLiteral("Sosyal "), "S"}, {QStringLiteral("İngilizce"), "ing"}, {QStringLiteral("Din Kült."), "Din"}};
    return lessons;
}

// Each lesson gets D, Y and P columns under its name, then a Toplam group. Its D and Y add every
// lesson's field in one expression, e.g. [<Sorgu."TD"> + <Sorgu."MD"> + …].
QList<Column> sbsLessonColumns(double countWidth, double pointsWidth, bool averagePoints) {
    const QString s = QStringLiteral("Sorgu");
    QList<Column> columns;
    QStringList rights, wrongs;
    for (const auto& [lesson, p] : sbsLessons()) {
        // Sheets of the SBS form give no lesson points: their lists leave
        // the empty point columns out.
        Column points = grouped(lesson, "P", show(s, p + "P"), pointsWidth, "0.00",
                                averagePoints ? average(s, p + "P") : QString());
        // Lets each printed point cell collapse when it has nothing to show.
        points.collapseWhenEmpty = true;
        columns << grouped(lesson, "D", show(s, p + "D"), countWidth)
                << grouped(lesson, "Y", show(s, p + "Y"), countWidth) << points;
        rights << field(s, p + "D");
        wrongs << field(s, p + "Y");
    }
    columns << grouped(QStringLiteral("Toplam"), "D", "[" + rights.join(" + ") + "]", 22)
            << grouped(QStringLiteral("Toplam"), "Y", "[" + wrongs.join(" + ") + "]", 22);
    return columns;
}

// The field goes inside a single-quoted script string, so any single quote in it is escaped. width
// is script code using v and sender, e.g. "v / 100 * sender.width".
QString barScript(const QString& function, const QString& dataset, const QString& name, const QString& width) {
    return QStringLiteral("function %1(sender) {\n"
                          "  var v = Number(value('%2'));\n"
                          "  sender.width = v > 0 ? %3 : 0;\n"
                          "}\n")
        .arg(function, field(dataset, name).replace(QLatin1Char('\''), QLatin1String("\\'")), width);
}

namespace {
// Text columns give up room down to MinFlexible.
constexpr double MinFlexible = 90;

// The narrowest cell that holds a number at the smallest print size: digits
// and signs of about 5.15 design units (5.6 bold), points of 2.6 (3 bold),
// the cell's inner gaps and a little to spare.
double narrowestCell(const QString& number, bool bold) {
    // For example, "100.00" plain: 5 × 5.15 + 2.6 = 28.35, × 1.03 + 4 = 33.2, rounded up to 34.
    // Bold: 31 × 1.03 + 4 = 35.93, giving 36.
    double width = 0;
    for (const QChar c : number)
        width += c.isDigit() || c == u'-' ? (bold ? 5.6 : 5.15) : (bold ? 3 : 2.6);
    return std::ceil(width * 1.03 + 4);
}

// An explicit widest wins. Formats 0.00 and 0.000 assume 100.00 and 700.000. Any other format
// gives an empty string, meaning no minimum width.
QString widestNumber(const Column& c) {
    if (!c.widest.isEmpty())
        return c.widest;
    if (c.format == QLatin1String("0.00"))
        return QStringLiteral("100.00");
    if (c.format == QLatin1String("0.000"))
        return QStringLiteral("700.000");
    return {};
}

// Averages print with two decimals; a column may ask for more.
QString averageFormat(const Column& c) { return c.summaryFormat.isEmpty() ? QStringLiteral("0.00") : c.summaryFormat; }
} // namespace

// Widens number columns to hold their widest value, bold when the column has a summary. It then
// takes any width beyond room from left-aligned columns, in proportion to how far each is above
// MinFlexible.
QList<Column> fittedColumns(QList<Column> columns, double room) {
    double total = 0, flexible = 0;
    for (Column& c : columns) {
        const QString widest = widestNumber(c);
        if (!widest.isEmpty())
            c.width = std::max(c.width, narrowestCell(widest, !c.summary.isEmpty()));
        total += c.width;
        if (c.leftAligned)
            flexible += c.width - MinFlexible;
    }
    // The room the numbers took comes from the text columns, which wrap.
    const double excess = total - room;
    if (excess > 0 && flexible > 0) {
        // Capped at 1, so no shrunk column goes below MinFlexible. For example, an excess of 40
        // with one 196 column (106 flexible) gives share 0.377 and a width of 156. A larger excess
        // leaves the table wider than room.
        const double share = std::min(1.0, excess / flexible);
        for (Column& c : columns)
            if (c.leftAligned)
                c.width -= (c.width - MinFlexible) * share;
    }
    return columns;
}

// Lays columns out from x. Headings go into head at y, headHeight high; grouped headings take
// groupHeight for the group row. Row cells fill the rows band's height, and summaries go at
// summaryY, 16 high. Returns the right edge.
double table(Builder& b, const QList<Column>& wanted, double x, Band& head, double y, double headHeight,
             double groupHeight, Band& rows, Band* summary, double summaryY) {
    // Fits to the printable width left after x.
    const QList<Column> columns = fittedColumns(wanted, b.width() - x);
    bool grouped = false;
    for (const Column& c : columns)
        grouped = grouped || !c.group.isEmpty();
    const double sub = grouped ? groupHeight : 0;
    for (int i = 0; i < columns.size();) {
        const Column& c = columns[i];
        if (c.group.isEmpty()) {
            b.text(head, {x, y, c.width, headHeight}, c.heading, heading());
        } else {
            // One group heading over the neighbours that share it.
            double span = 0;
            int j = i;
            // A run ends at the first column of another group, so the same group name further on
            // gets a heading of its own.
            for (; j < columns.size() && columns[j].group == c.group; ++j)
                span += columns[j].width;
            b.text(head, {x, y, span, sub}, c.group, heading());
            for (int k = i; k < j; ++k) {
                // Subheadings fill what is left of headHeight under the group row.
                b.text(head, {x, y + sub, columns[k].width, headHeight - sub}, columns[k].heading, heading());
                const Column& ck = columns[k];
                Style s = cell().fmt(ck.format);
                if (ck.leftAligned)
                    s.left();
                b.text(rows, {x, 0, ck.width, rows.height}, ck.value, s).collapseWhenEmpty = ck.collapseWhenEmpty;
                if (summary && !ck.summary.isEmpty())
                    b.text(*summary, {x, summaryY, ck.width, 16}, ck.summary, cell().heavy().fmt(averageFormat(ck)));
                x += ck.width;
            }
            // Moves past the whole run; continue skips the ungrouped layout below.
            i = j;
            continue;
        }
        Style s = cell().fmt(c.format);
        if (c.leftAligned)
            s.left();
        b.text(rows, {x, 0, c.width, rows.height}, c.value, s).collapseWhenEmpty = c.collapseWhenEmpty;
        if (summary && !c.summary.isEmpty())
            b.text(*summary, {x, summaryY, c.width, 16}, c.summary, cell().heavy().fmt(averageFormat(c)));
        x += c.width;
        ++i;
    }
    return x;
}

} // namespace templates
