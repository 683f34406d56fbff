#pragma once
// Small helpers that the built-in templates share: pages in millimetres,
// framed cells, field references, column tables with headings and averages,
// the school logo and the exam heading.

#include "platform/report/report_template.h"

#include <QList>
#include <QString>

namespace templates {

// <Dataset."Field"> and its printed form [<Dataset."Field">].
QString field(const QString& dataset, const QString& name);
QString show(const QString& dataset, const QString& name);

// How a cell looks.
struct Style {
    double size = 8;
    bool bold = false;
    Qt::Alignment align = Qt::AlignCenter;
    bool frame = true;
    QString format;    // display format of numbers
    bool mono = false; // fixed pitch, for answer strings and rulers
    QColor fill;
    bool hideZeros = false;

    Style& big(double points) {
        size = points;
        return *this;
    }
    Style& heavy() {
        bold = true;
        return *this;
    }
    Style& left() {
        align = Qt::AlignLeft | Qt::AlignVCenter;
        return *this;
    }
    Style& right() {
        align = Qt::AlignRight | Qt::AlignVCenter;
        return *this;
    }
    Style& plain() {
        frame = false;
        return *this;
    }
    Style& fmt(const QString& f) {
        format = f;
        return *this;
    }
    Style& fixed() {
        mono = true;
        return *this;
    }
    Style& filled(const QColor& c) {
        fill = c;
        return *this;
    }
    Style& noZeros() {
        hideZeros = true;
        return *this;
    }
};

Style cell();    // framed, centred, 8 pt
Style heading(); // framed, bold, grey fill
Style title();   // unframed, bold, 12 pt

// Builds one template: names its objects, keeps the page and bands at hand.
class Builder {
public:
    explicit Builder(const QString& component);

    report::Page& page(double left, double right, double top, double bottom, bool landscape = false);
    report::Band& band(report::BandType type, const QString& name, double height);
    report::Band& data(const QString& name, const QString& dataset, double height);
    report::Band& group(const QString& name, const QString& condition, double height, bool newPage);

    // A text; an empty name gets "MemoN".
    report::ReportObject& text(report::Band& band, const QRectF& geometry, const QString& text,
                               const Style& style = cell(), const QString& name = {});
    // The school logo from the settings row, named "Picture1" when asked.
    report::ReportObject& logo(report::Band& band, const QRectF& geometry, const QString& name = {});
    report::ReportObject& picture(report::Band& band, const QRectF& geometry, const QString& dataField,
                                  const QString& name = {});
    report::ReportObject& bar(report::Band& band, const QString& name, const QRectF& geometry, const QString& handler);
    report::ReportObject& chart(report::Band& band, const QString& name, const QRectF& geometry,
                                const QString& category, const QString& value, const QString& title);
    // Two small fixed decorations, at the lower edge of a report card.
    void icons(report::Band& band, double x, double y);

    // Exam name, date and code of the current row of `dataset` in one line.
    void examLine(report::Band& band, const QRectF& geometry, const QString& dataset);

    // The finished template. Positions are kept to 1/100 of a unit, which a
    // saved design holds exactly, so saving and loading changes nothing.
    report::ReportTemplate take();
    report::ReportTemplate& content() { return m_template; }
    double width() const; // printable width in design units

private:
    static constexpr int MaxBands = 12;
    QString nextName(const QString& prefix);
    report::ReportTemplate m_template;
    report::Page* m_page = nullptr;
    int m_count = 0;
};

// One column of a table: a heading over the cell, an optional group heading
// over several neighbours, the row's value and what the summary prints.
struct Column {
    QString group;
    QString heading;
    QString value;
    double width = 30;
    QString format;
    QString summary;
    QString summaryFormat; // empty: "0.00"
    bool leftAligned = false;
    bool collapseWhenEmpty = false; // left out when no row fills it
    // The widest number the column prints; empty: by its format, "100.00"
    // for two decimals and "700.000" for three.
    QString widest;
};

Column column(const QString& heading, const QString& value, double width, const QString& format = {});
// A column under a group heading shared with its neighbours.
Column grouped(const QString& group, const QString& heading, const QString& value, double width,
               const QString& format = {}, const QString& summary = {});

// The KTT result columns "Soru Say." to "Yüzde" of "Sorgu", with the
// averages of the counts, net, points and percent for a summary.
QList<Column> kttResultColumns(double countWidth, double valueWidth);

// The SBS-TEOG lessons: list heading and column prefix.
const QList<QPair<QString, QString>>& sbsLessons();
// Per lesson D, Y and points of "Sorgu", then the sums of the six lessons'
// D and Y; `averagePoints` adds the points' averages for a summary.
QList<Column> sbsLessonColumns(double countWidth, double pointsWidth, bool averagePoints);

// A script function that sets a bar's width before it prints from a number
// field: `width` is a JavaScript expression of v (the field's value) and
// sender; a value not above 0 gives no bar.
QString barScript(const QString& function, const QString& dataset, const QString& name, const QString& width);

// The columns as the table lays them out within `room`: a number cell is
// widened to hold its widest value at the smallest print size, bold, and the
// left-aligned text columns give up what the page lacks for that.
QList<Column> fittedColumns(QList<Column> columns, double room);

// Lays the columns out from x (see fittedColumns): headings into `head` at y (group headings in
// a first row of `groupHeight` when any column has one), values into `rows`
// at the top, summaries into `summary` at summaryY. Gives the right edge.
double table(Builder& b, const QList<Column>& columns, double x, report::Band& head, double y, double headHeight,
             double groupHeight, report::Band& rows, report::Band* summary = nullptr, double summaryY = 0);

// The average of a field over the master rows, as a summary text.
QString average(const QString& dataset, const QString& name, const QString& band = QStringLiteral("MasterData1"));

inline double mm(double v) { return v * report::unitsPerMm; }

} // namespace templates
