// The template as XML text. Outline:
//
// <report name=".." onBeforePrint="..">
//   <variable name="D01" value="0" category=" Dogrular"/>
//   <script>..JavaScript..</script>
//   <page name=".." landscape="1" paperWidth="210" paperHeight="297"
//         left="10" right="10" top="10" bottom="10" onBeforePrint="..">
//     <band type="masterData" name="MasterData1" height="18" dataset="Sorgu"
//           columns="2" columnWidth=".." columnGap=".." condition=".."
//           keepTogether="1" startNewPage="1" visible="0" onBeforePrint="..">
//       <text name=".." left=".." top=".." width=".." height=".." font="Arial"
//             fontSize="10" bold="1" align="hcenter vcenter" rotation="90"
//             frame="left top right bottom" (or "all") fill="#rrggbb"
//             displayFormat="0.00" hideZeros="1">text with [expressions]</text>
//       <picture .. dataField="&lt;ayar.&quot;Logo&quot;&gt;">base64 bytes</picture>
//       <line/> <shape shape="ellipse"/> <gradient/> <chart/>
//     </band>
//   </page>
// </report>
//
// Attributes that keep their default value are not written.

#include "platform/report/report_template.h"

#include <QCoreApplication>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Pairs an enum or flag value with the word that stands for it in the XML; every table below is
// searched linearly in both directions.
template <typename E> struct NameOf {
    E value;
    const char* name;
};

// Each band type appears once, so nameOf and valueOf are inverses here and a written type always
// reads back.
constexpr NameOf<BandType> bandNames[] = {
    {BandType::ReportTitle, "reportTitle"},     {BandType::PageHeader, "pageHeader"},
    {BandType::MasterData, "masterData"},       {BandType::GroupHeader, "groupHeader"},
    {BandType::GroupFooter, "groupFooter"},     {BandType::ColumnFooter, "columnFooter"},
    {BandType::ReportSummary, "reportSummary"}, {BandType::PageFooter, "pageFooter"},
};
constexpr NameOf<ObjectType> objectNames[] = {
    {ObjectType::Text, "text"},   {ObjectType::Picture, "picture"},   {ObjectType::Line, "line"},
    {ObjectType::Shape, "shape"}, {ObjectType::Gradient, "gradient"}, {ObjectType::Chart, "chart"},
};
constexpr NameOf<ShapeKind> shapeNames[] = {
    {ShapeKind::Rectangle, "rectangle"},
    {ShapeKind::Ellipse, "ellipse"},
    {ShapeKind::RoundRect, "roundRect"},
};

// Flags written as words: align="hcenter vcenter", frame="left bottom".
constexpr NameOf<int> alignNames[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"},   {Qt::AlignHCenter, "hcenter"}, {Qt::AlignJustify, "justify"},
    {Qt::AlignTop, "top"},   {Qt::AlignBottom, "bottom"}, {Qt::AlignVCenter, "vcenter"},
};
// FrameAll has no entry: writeObject writes it as "all", and flagsOf turns "all" back into all
// four sides.
constexpr NameOf<int> frameNames[] = {
    {FrameLeft, "left"},
    {FrameTop, "top"},
    {FrameRight, "right"},
    {FrameBottom, "bottom"},
};

// Words follow table order, not bit order, and are joined by single spaces. Example:
// AlignVCenter|AlignLeft gives "left vcenter". No set flag gives an empty string, which
// Writer::str omits when the default is empty as well.
template <std::size_t N> QString flagWords(const NameOf<int> (&table)[N], int flags) {
    QStringList words;
    for (const auto& entry : table)
        if (flags & entry.value)
            words << QLatin1String(entry.name);
    return words.join(QLatin1Char(' '));
}

// The reverse of flagWords: each space-separated word ORs in its value, and repeated spaces are
// skipped. An empty text gives 0 and true. The first unknown word makes it return false, with the
// flags gathered so far left in *flags.
template <std::size_t N> bool flagsOf(const NameOf<int> (&table)[N], const QString& text, int* flags) {
    *flags = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool found = false;
        for (const auto& entry : table) {
            // The loop does not stop at a match; the words in a table are unique, so at most one
            // entry matches.
            if (word == QLatin1String(entry.name)) {
                *flags |= entry.value;
                found = true;
            }
        }
        // Both shorthands are checked whichever table is used: "center" sets AlignHCenter and
        // AlignVCenter together, and "all" sets the four frame sides (15).
        if (word == QLatin1String("center")) {
            *flags |= Qt::AlignCenter;
            found = true;
        } else if (word == QLatin1String("all")) {
            *flags |= FrameAll;
            found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

// A value missing from the table gives an empty string.
template <typename E, std::size_t N> const char* nameOf(const NameOf<E> (&table)[N], E value) {
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return "";
}

// Matching is exact and case-sensitive. Without a match, *value is left untouched and the result
// is false.
template <typename E, std::size_t N> bool valueOf(const NameOf<E> (&table)[N], QStringView name, E* value) {
    for (const auto& entry : table) {
        if (name == QLatin1String(entry.name)) {
            *value = entry.value;
            return true;
        }
    }
    return false;
}

// The shortest text that reads back as the same double, so a design keeps its
// exact positions however often it is saved and loaded.
QString num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
// An invalid colour, such as the transparent fill default, becomes an empty string. Opaque colours
// are written as #rrggbb and the rest as #aarrggbb, so alpha survives QColor::fromString on
// reading.
QString colorText(const QColor& c) {
    return c.isValid() ? c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb) : QString();
}

// Writes an attribute only when it differs from its default.
class Writer {
public:
    // Keeps a reference to the stream writer and writes into whichever element is open, so one
    // Writer can serve several elements in turn.
    explicit Writer(QXmlStreamWriter& w) : w(w) {}
    // An empty default means an empty value is never written; Reader::str returns an empty string
    // for a missing attribute, so the value round-trips.
    void str(const char* name, const QString& v, const QString& def = {}) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), v);
    }
    // Compares exactly; num writes the shortest text that reads back as the same double, so an
    // omitted or written value loads unchanged.
    void dbl(const char* name, double v, double def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), num(v));
    }
    void integer(const char* name, int v, int def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), QString::number(v));
    }
    // Writes "1" or "0"; Reader::flag treats any present value other than "1" as false.
    void flag(const char* name, bool v, bool def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), v ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void color(const char* name, const QColor& v, const QColor& def) {
        if (v != def)
            w.writeAttribute(QLatin1String(name), colorText(v));
    }
    QXmlStreamWriter& w;
};

// Writes one element named after the object's type. It carries every attribute that differs from a
// static default-constructed ReportObject, and its text or base64 picture bytes as content.
// readObject falls back to the same member defaults, so an omitted attribute loads as the value it
// had.
void writeObject(QXmlStreamWriter& xml, const ReportObject& o) {
    static const ReportObject d;
    xml.writeStartElement(QLatin1String(nameOf(objectNames, o.type)));
    Writer w(xml);
    w.str("name", o.name);
    // Geometry is compared with a literal 0, which matches the 0 that readObject uses for a
    // missing edge or size.
    w.dbl("left", o.geometry.left(), 0);
    w.dbl("top", o.geometry.top(), 0);
    w.dbl("width", o.geometry.width(), 0);
    w.dbl("height", o.geometry.height(), 0);
    w.flag("visible", o.visible, d.visible);
    w.str("onBeforePrint", o.onBeforePrint);
    // The family default comes from defaultFont, which is Arial.
    w.str("font", o.font.family(), d.font.family());
    w.dbl("fontSize", o.font.pointSizeF(), d.font.pointSizeF());
    w.flag("bold", o.font.bold(), false);
    w.flag("italic", o.font.italic(), false);
    w.flag("underline", o.font.underline(), false);
    w.color("textColor", o.textColor, d.textColor);
    w.str("align", flagWords(alignNames, int(o.alignment)), flagWords(alignNames, int(d.alignment)));
    w.integer("rotation", o.rotation, 0);
    w.flag("wordWrap", o.wordWrap, d.wordWrap);
    w.str("displayFormat", o.displayFormat);
    w.flag("hideZeros", o.hideZeros, false);
    w.flag("collapseWhenEmpty", o.collapseWhenEmpty, false);
    // All four sides are written as "all", other sets as words, and no side as an empty string,
    // which is omitted.
    w.str("frame", o.frameSides == FrameAll ? QStringLiteral("all") : flagWords(frameNames, o.frameSides));
    w.dbl("frameWidth", o.frameWidth, d.frameWidth);
    w.color("frameColor", o.frameColor, d.frameColor);
    w.color("fill", o.fillColor, d.fillColor);
    w.str("dataField", o.dataField);
    w.flag("keepAspectRatio", o.keepAspectRatio, d.keepAspectRatio);
    // Written by hand because the value is an enum word; Rectangle, the default, is left out.
    if (o.shape != d.shape)
        xml.writeAttribute(QStringLiteral("shape"), QLatin1String(nameOf(shapeNames, o.shape)));
    w.dbl("lineWidth", o.lineWidth, d.lineWidth);
    w.color("lineColor", o.lineColor, d.lineColor);
    w.color("startColor", o.startColor, d.startColor);
    w.color("endColor", o.endColor, d.endColor);
    w.str("dataBand", o.dataBand);
    w.str("category", o.categoryExpression);
    w.str("value", o.valueExpression);
    w.color("seriesColor", o.seriesColor, d.seriesColor);
    w.str("title", o.title);
    // Text takes precedence, so only one of text and picture bytes is written. On reading, the
    // element type decides: content goes into pictureData for a picture and into text otherwise.
    if (!o.text.isEmpty())
        xml.writeCharacters(o.text);
    else if (!o.pictureData.isEmpty())
        xml.writeCharacters(QString::fromLatin1(o.pictureData.toBase64()));
    xml.writeEndElement();
}

// The type attribute is always written because readBand requires it. Objects follow the band's
// attributes in list order, which is the order they load back in.
void writeBand(QXmlStreamWriter& xml, const Band& b) {
    static const Band d;
    xml.writeStartElement(QStringLiteral("band"));
    xml.writeAttribute(QStringLiteral("type"), QLatin1String(nameOf(bandNames, b.type)));
    Writer w(xml);
    w.str("name", b.name);
    w.dbl("height", b.height, 0);
    w.flag("visible", b.visible, d.visible);
    w.str("onBeforePrint", b.onBeforePrint);
    w.str("dataset", b.dataset);
    w.integer("columns", b.columns, d.columns);
    w.dbl("columnWidth", b.columnWidth, d.columnWidth);
    w.dbl("columnGap", b.columnGap, d.columnGap);
    w.str("condition", b.condition);
    w.flag("keepTogether", b.keepTogether, false);
    w.flag("startNewPage", b.startNewPage, false);
    for (const ReportObject& o : b.objects)
        writeObject(xml, o);
    xml.writeEndElement();
}

// Messages are looked up under the "report" context, so the Turkish source strings can be
// translated.
QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// Reads the attributes back; every unknown element or value is an error, so a
// foreign XML file is refused rather than half loaded.
class Reader {
public:
    // Parses straight from the bytes. `error` keeps only the first message, and read() fails
    // whenever it is set.
    explicit Reader(const QByteArray& data) : xml(data) {}

    // The first start element must be <report>. Its children variable, script and page may come in
    // any order and number, and anything else stops the load. Variables and pages are appended in
    // file order.
    bool read(ReportTemplate* out) {
        if (!nextElement() || xml.name() != QLatin1String("report"))
            return fail(tr("bu bir rapor tasarımı değil"));
        const auto a = xml.attributes();
        out->name = a.value(QLatin1String("name")).toString();
        out->onBeforePrint = a.value(QLatin1String("onBeforePrint")).toString();
        while (nextChild()) {
            const auto n = xml.name();
            if (n == QLatin1String("variable")) {
                const auto va = xml.attributes();
                // A missing value attribute gives an empty string, which variableValue keeps as a
                // string QVariant.
                out->variables.append({va.value(QLatin1String("name")).toString(),
                                       variableValue(va.value(QLatin1String("value")).toString()),
                                       va.value(QLatin1String("category")).toString()});
                // Skipping to the end element keeps nextChild on the level of <report>'s children;
                // anything nested inside <variable> is ignored.
                xml.skipCurrentElement();
            } else if (n == QLatin1String("script")) {
                out->script = xml.readElementText();
            } else if (n == QLatin1String("page")) {
                Page p;
                if (!readPage(&p))
                    return false;
                out->pages.append(p);
            } else {
                return fail(tr("bilinmeyen öğe <%1>").arg(n.toString()));
            }
        }
        // Well-formedness errors, and the unexpected-element error raised in readObject, end the
        // child loop early and are reported here.
        if (xml.hasError())
            return fail(xml.errorString());
        // Errors recorded by fail() without returning, such as a bad number, still make the load
        // fail here.
        return error.isEmpty();
    }

    QString message() const { return error; }

private:
    // Example: "0" becomes the double 0, "12.5" becomes 12.5 and "abc" stays a string. A string
    // variable that reads as a number therefore comes back as a double.
    static QVariant variableValue(const QString& text) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }

    // Passes over the prolog, comments and any other tokens up to the first start element; gives
    // false when none follows.
    bool nextElement() {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement())
                return true;
        }
        return false;
    }
    // Returns false at the end element of the current parent, so the loops that call it read only
    // direct children.
    bool nextChild() { return xml.readNextStartElement(); }

    // Prefixes the reader's current line number. It always returns false, so callers can write
    // `return fail(...)`.
    bool fail(const QString& why) {
        if (error.isEmpty())
            error = tr("satır %1: %2").arg(xml.lineNumber()).arg(why);
        return false;
    }

    // A missing attribute gives the default. Unparsable text records an error and also gives the
    // default, so reading goes on but the load fails.
    double dbl(const QXmlStreamAttributes& a, const char* name, double def) {
        const auto v = a.value(QLatin1String(name));
        if (v.isNull())
            return def;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            fail(tr("%1 değeri sayı değil: %2").arg(QLatin1String(name), v.toString()));
        return ok ? d : def;
    }
    // Parsed as a double and then truncated: "2.9" gives 2.
    int integer(const QXmlStreamAttributes& a, const char* name, int def) { return int(dbl(a, name, def)); }
    bool flag(const QXmlStreamAttributes& a, const char* name, bool def) {
        const auto v = a.value(QLatin1String(name));
        // Any present value other than "1", such as "true", reads as false.
        return v.isNull() ? def : v == QLatin1String("1");
    }
    QString str(const QXmlStreamAttributes& a, const char* name) { return a.value(QLatin1String(name)).toString(); }
    // A missing attribute gives the default. A present but empty one gives an invalid colour,
    // which is how colorText writes a transparent fill. Unparsable text records an error.
    QColor color(const QXmlStreamAttributes& a, const char* name, const QColor& def) {
        const auto v = a.value(QLatin1String(name));
        if (v.isNull())
            return def;
        if (v.isEmpty())
            return QColor();
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(tr("geçersiz renk: %1").arg(v.toString()));
        return c;
    }

    // Attributes fall back to the Page defaults. Only <band> children are allowed, and each is
    // read completely before the next.
    bool readPage(Page* p) {
        const auto a = xml.attributes();
        p->name = str(a, "name");
        p->landscape = flag(a, "landscape", false);
        p->paperWidth = dbl(a, "paperWidth", p->paperWidth);
        p->paperHeight = dbl(a, "paperHeight", p->paperHeight);
        p->leftMargin = dbl(a, "left", p->leftMargin);
        p->rightMargin = dbl(a, "right", p->rightMargin);
        p->topMargin = dbl(a, "top", p->topMargin);
        p->bottomMargin = dbl(a, "bottom", p->bottomMargin);
        p->onBeforePrint = str(a, "onBeforePrint");
        while (nextChild()) {
            if (xml.name() != QLatin1String("band"))
                return fail(tr("sayfada bilinmeyen öğe <%1>").arg(xml.name().toString()));
            Band b;
            if (!readBand(&b))
                return false;
            p->bands.append(b);
        }
        return error.isEmpty();
    }

    bool readBand(Band* b) {
        const auto a = xml.attributes();
        // The type is required and must be one of the band names; a missing type reads as an empty
        // string, matches nothing and fails.
        if (!valueOf(bandNames, a.value(QLatin1String("type")), &b->type))
            return fail(tr("bilinmeyen bant türü: %1").arg(a.value(QLatin1String("type")).toString()));
        b->name = str(a, "name");
        b->height = dbl(a, "height", 0);
        b->visible = flag(a, "visible", true);
        b->onBeforePrint = str(a, "onBeforePrint");
        b->dataset = str(a, "dataset");
        b->columns = integer(a, "columns", 1);
        b->columnWidth = dbl(a, "columnWidth", 0);
        b->columnGap = dbl(a, "columnGap", 0);
        b->condition = str(a, "condition");
        b->keepTogether = flag(a, "keepTogether", false);
        b->startNewPage = flag(a, "startNewPage", false);
        // Checked after every attribute is read. Since fail keeps the first message, an earlier
        // bad number is the one reported.
        if (b->columns < 1)
            return fail(tr("sütun sayısı en az 1 olmalı"));
        while (nextChild()) {
            ReportObject o;
            // The element name picks the object type; the attributes are then read against that
            // object's defaults.
            if (!valueOf(objectNames, xml.name(), &o.type))
                return fail(tr("bilinmeyen nesne türü <%1>").arg(xml.name().toString()));
            readObject(&o);
            // readObject records errors through fail instead of returning a result, so the error
            // is checked after each object.
            if (!error.isEmpty())
                return false;
            b->objects.append(o);
        }
        return error.isEmpty();
    }

    // Fills an object from the current element's attributes and content. Errors are recorded
    // through fail, not returned, and every attribute is read even after an error. The font starts
    // from defaultFont through the member initialiser.
    void readObject(ReportObject* o) {
        const ReportObject d;
        const auto a = xml.attributes();
        o->name = str(a, "name");
        o->geometry = QRectF(dbl(a, "left", 0), dbl(a, "top", 0), dbl(a, "width", 0), dbl(a, "height", 0));
        o->visible = flag(a, "visible", true);
        o->onBeforePrint = str(a, "onBeforePrint");
        // The family is set only when the attribute is present, so a missing one keeps Arial.
        if (a.hasAttribute(QLatin1String("font")))
            o->font.setFamily(str(a, "font"));
        o->font.setPointSizeF(dbl(a, "fontSize", d.font.pointSizeF()));
        o->font.setBold(flag(a, "bold", false));
        o->font.setItalic(flag(a, "italic", false));
        o->font.setUnderline(flag(a, "underline", false));
        o->textColor = color(a, "textColor", d.textColor);
        o->alignment = d.alignment;
        // With an invalid word the error is recorded, but the flags read up to that word are still
        // stored.
        if (a.hasAttribute(QLatin1String("align"))) {
            int flags = 0;
            if (!flagsOf(alignNames, str(a, "align"), &flags))
                fail(tr("geçersiz hizalama: %1").arg(str(a, "align")));
            o->alignment = Qt::Alignment(flags);
        }
        o->rotation = integer(a, "rotation", 0);
        o->wordWrap = flag(a, "wordWrap", d.wordWrap);
        o->displayFormat = str(a, "displayFormat");
        o->hideZeros = flag(a, "hideZeros", false);
        o->collapseWhenEmpty = flag(a, "collapseWhenEmpty", false);
        // A missing frame attribute reads as an empty string, which flagsOf turns into FrameNone
        // with no error.
        if (!flagsOf(frameNames, str(a, "frame"), &o->frameSides))
            fail(tr("geçersiz çerçeve: %1").arg(str(a, "frame")));
        o->frameWidth = dbl(a, "frameWidth", d.frameWidth);
        o->frameColor = color(a, "frameColor", d.frameColor);
        o->fillColor = color(a, "fill", d.fillColor);
        o->dataField = str(a, "dataField");
        o->keepAspectRatio = flag(a, "keepAspectRatio", d.keepAspectRatio);
        const QString shape = str(a, "shape");
        // An empty or missing shape keeps Rectangle.
        if (!shape.isEmpty() && !valueOf(shapeNames, shape, &o->shape))
            fail(tr("bilinmeyen şekil: %1").arg(shape));
        o->lineWidth = dbl(a, "lineWidth", d.lineWidth);
        o->lineColor = color(a, "lineColor", d.lineColor);
        o->startColor = color(a, "startColor", d.startColor);
        o->endColor = color(a, "endColor", d.endColor);
        o->dataBand = str(a, "dataBand");
        o->categoryExpression = str(a, "category");
        o->valueExpression = str(a, "value");
        o->seriesColor = color(a, "seriesColor", d.seriesColor);
        o->title = str(a, "title");
        // Example: 45 fails; 90, 450 and -90 pass, since their remainder modulo 90 is 0.
        if (o->rotation % 90 != 0)
            fail(tr("döndürme açısı 90'ın katı olmalı: %1").arg(o->rotation));
        // Reads the content up to the element's end. ErrorOnUnexpectedElement turns a nested
        // element into a reader error, which read() reports through hasError.
        const QString content = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (o->type == ObjectType::Picture)
            o->pictureData = QByteArray::fromBase64(content.toLatin1());
        else
            o->text = content;
    }

    QXmlStreamReader xml;
    QString error;
};

} // namespace

// Writes indented XML with a one-space indent, in this order: the report attributes, its
// variables, the script, then the pages with their bands and objects. That is also the order
// read() accepts, though read() allows any order.
QByteArray ReportTemplate::toXml() const {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    // The same Writer serves the report and each page, because it writes attributes into whichever
    // element is open.
    Writer w(xml);
    w.str("name", name);
    w.str("onBeforePrint", onBeforePrint);
    for (const Variable& v : variables) {
        xml.writeStartElement(QStringLiteral("variable"));
        // A variable's name and value are always written, even when empty; QVariant::toString
        // writes a double in a form that variableValue reads back as a number.
        xml.writeAttribute(QStringLiteral("name"), v.name);
        xml.writeAttribute(QStringLiteral("value"), v.value.toString());
        w.str("category", v.category);
        xml.writeEndElement();
    }
    // An empty script gets no element, and the reader then leaves the script empty.
    if (!script.isEmpty())
        xml.writeTextElement(QStringLiteral("script"), script);
    static const Page d;
    for (const Page& p : pages) {
        xml.writeStartElement(QStringLiteral("page"));
        w.str("name", p.name);
        w.flag("landscape", p.landscape, false);
        w.dbl("paperWidth", p.paperWidth, d.paperWidth);
        w.dbl("paperHeight", p.paperHeight, d.paperHeight);
        w.dbl("left", p.leftMargin, d.leftMargin);
        w.dbl("right", p.rightMargin, d.rightMargin);
        w.dbl("top", p.topMargin, d.topMargin);
        w.dbl("bottom", p.bottomMargin, d.bottomMargin);
        w.str("onBeforePrint", p.onBeforePrint);
        for (const Band& b : p.bands)
            writeBand(xml, b);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Parses into a separate template and assigns it only on success, so a failed load leaves this
// template as it was. Empty or whitespace-only input reports "tasarım boş" without a line number.
// `error` may be null.
bool ReportTemplate::fromXml(const QByteArray& xml, QString* error) {
    ReportTemplate loaded;
    Reader reader(xml);
    if (xml.trimmed().isEmpty() || !reader.read(&loaded)) {
        if (error) {
            const QString why = xml.trimmed().isEmpty() ? tr("tasarım boş") : reader.message();
            *error = tr("Rapor tasarımı okunamadı: %1").arg(why);
        }
        return false;
    }
    *this = loaded;
    return true;
}

} // namespace report
