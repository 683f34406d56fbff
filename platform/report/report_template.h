#pragma once
// The template model: what a report prints, independent of any data.
//
// Units: positions and sizes of bands and objects are design units of 1/96
// inch (0.2646 mm), measured from the band's top-left corner; page sizes and
// margins are millimetres. Fonts are in points.
//
// Building a template from code:
//
//     report::ReportTemplate t;
//     report::Page &page = t.addPage();                  // A4 portrait, 10 mm margins
//     page.setMargins(7.5, 7.5, 10, 10);
//     report::Band &head = page.addBand(report::BandType::PageHeader, "PageHeader1", 40);
//     head.addText("Title", {0, 0, 700, 20}, "GENEL DERECE LİSTESİ").font.setBold(true);
//     report::Band &rows = page.addBand(report::BandType::MasterData, "MasterData1", 18);
//     rows.dataset = "Sorgu";
//     rows.addText("Ad", {0, 0, 200, 18}, "[<Sorgu.\"Ad\">]");
//     rows.addText("Net", {200, 0, 60, 18}, "[<Sorgu.\"N\">]").displayFormat = "0.00";
//     report::Band &sum = page.addBand(report::BandType::ReportSummary, "Summary", 20);
//     sum.addText("Avg", {200, 0, 60, 18}, "[AVG(<Sorgu.\"N\">,MasterData1)]").displayFormat = "0.00";
//
// Bands print in the order the page holds them, by kind: a report title once
// at the top; the page header and page footer on every page; group headers
// placed right before a master data band nest outermost first, group footers
// placed right after it close innermost first; a column footer under the data
// of every page; the report summary once after the data.
//
// Texts hold literal text with expressions in square brackets (see
// report_expression.h). A picture either holds fixed bytes or reads a blob
// expression such as <ayar."Logo">. A chart collects one bar per row of a data
// band (category and value expressions) and draws them where it prints.
//
// Scripts are JavaScript (see report_script.h): `script` defines functions, and
// the onBeforePrint properties name the function to call.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

namespace report {

enum class ObjectType { Text, Picture, Line, Shape, Gradient, Chart };
enum class BandType {
    ReportTitle,
    PageHeader,
    MasterData,
    GroupHeader,
    GroupFooter,
    ColumnFooter,
    ReportSummary,
    PageFooter
};
enum class ShapeKind { Rectangle, Ellipse, RoundRect };

// Which sides of an object's rectangle get a frame line.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF geometry; // design units, from the band's top-left
    bool visible = true;
    QString onBeforePrint; // script function called with the object

    // Text
    QString text;
    QFont font = defaultFont();
    QColor textColor = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    int rotation = 0; // 0, 90, 180 or 270 degrees, counter-clockwise
    bool wordWrap = true;
    QString displayFormat;  // applied to numbers in [...], e.g. "0.00"
    bool hideZeros = false; // a number equal to 0 prints as nothing
    // A data band's column that no row fills (every row prints nothing or
    // 0) is left out: what stands within its left and right edges in any
    // band of the page is hidden, what starts right of it moves left by its
    // width, and a heading that ends with it narrows.
    bool collapseWhenEmpty = false;

    // Frame and fill (text, shape, picture)
    int frameSides = FrameNone;
    double frameWidth = 1.0;
    QColor frameColor = Qt::black;
    QColor fillColor; // invalid: transparent

    // Picture: fixed bytes, or the blob that `dataField` evaluates to
    QByteArray pictureData;
    QString dataField;
    bool keepAspectRatio = true;

    // Line: from the top-left to the bottom-right corner of the geometry
    // (a zero width or height makes it straight). Shape: outline and fill.
    ShapeKind shape = ShapeKind::Rectangle;
    double lineWidth = 1.0;
    QColor lineColor = Qt::black;

    // Gradient bar: from startColor on the left to endColor on the right
    QColor startColor = Qt::white;
    QColor endColor = Qt::blue;

    // Chart: one bar series fed by the rows of `dataBand` (empty: the band
    // whose rows precede the chart's own band)
    QString dataBand;
    QString categoryExpression;
    QString valueExpression;
    QColor seriesColor = QColor(70, 110, 200);
    QString title;

    static QFont defaultFont();
    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 0;
    bool visible = true;
    QString onBeforePrint;

    // Master data
    QString dataset;        // user name in the application-wide list
    int columns = 1;        // rows laid left to right, then down
    double columnWidth = 0; // 0: the printable width divided by columns
    double columnGap = 0;

    // Group header
    QString condition; // expression; a new group starts when it changes
    bool keepTogether = false;
    bool startNewPage = false;

    QList<ReportObject> objects;

    ReportObject& add(ObjectType type, const QString& name, const QRectF& geometry);
    ReportObject& addText(const QString& name, const QRectF& geometry, const QString& text);
    ReportObject& addLine(const QString& name, const QPointF& from, const QPointF& to, double width = 1.0);
    ReportObject& addShape(const QString& name, const QRectF& geometry, ShapeKind kind);
    ReportObject& addPicture(const QString& name, const QRectF& geometry, const QString& dataField = {});
    bool operator==(const Band&) const = default;
};

struct Page {
    QString name;
    bool landscape = false;
    double paperWidth = 210; // mm, portrait
    double paperHeight = 297;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10;
    QString onBeforePrint;
    QList<Band> bands;

    void setMargins(double left, double right, double top, double bottom);
    Band& addBand(BandType type, const QString& name, double height);
    // Page size in design units, orientation applied.
    QSizeF sizeUnits() const;
    QRectF printableUnits() const;
    bool operator==(const Page&) const = default;
};

struct Variable {
    QString name;
    QVariant value;
    QString category;
    bool operator==(const Variable&) const = default;
};

struct ReportTemplate {
    QString name;
    QString script;
    QString onBeforePrint; // called for every object before it prints
    QList<Variable> variables;
    QList<Page> pages;

    Page& addPage();
    void setVariable(const QString& name, const QVariant& value, const QString& category = {});

    // Looks an object or band up by name without regard to case.
    ReportObject* findObject(const QString& name);
    Band* findBand(const QString& name);

    // The template as XML text (report_xml.cpp); see fromXml for loading.
    QByteArray toXml() const;
    // Replaces the whole content with the template in `xml`. On failure the
    // template is left as it was and `error` gets a Turkish message.
    bool fromXml(const QByteArray& xml, QString* error = nullptr);

    bool operator==(const ReportTemplate&) const = default;
};

// Millimetres to design units and back.
constexpr double unitsPerMm = 96.0 / 25.4;

} // namespace report
