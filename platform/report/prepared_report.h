#pragma once
// A prepared report: the pages a run produced, as a display list of objects
// with their final texts and positions. Previews, printers and exports all
// draw from it.

#include "platform/report/report_template.h"

#include <QImage>
#include <QList>
#include <QPair>

class QPainter;

namespace report {

struct PreparedItem {
    ReportObject object;                // text evaluated; geometry in page design units
    QImage picture;                     // decoded picture, for picture objects
    QList<QPair<QString, double>> bars; // chart bars: category and value
};

// A text that did not fit its object even at the smallest size: it prints
// cut. A sound template has none.
struct CutText {
    int page = 0;
    QString object;
    QString text;
};

struct PreparedPage {
    QSizeF size; // design units
    QList<PreparedItem> items;
};

class PreparedReport {
public:
    QList<PreparedPage> pages;
    QList<CutText> cutTexts;

    int pageCount() const { return pages.size(); }
    void clear() {
        pages.clear();
        cutTexts.clear();
    }

    // Draws page `index` on a painter whose coordinates are design units.
    void paintPage(int index, QPainter* painter) const;
    // Draws one item the same way, for exports that place items one by one.
    static void paintItem(QPainter* painter, const PreparedItem& item);
    // The page as a picture at `dpi` dots per inch, on white.
    QImage renderPage(int index, double dpi) const;
    // The texts of a page in reading order, one line per row of texts.
    QStringList pageLines(int index, const QString& separator = QStringLiteral(" ")) const;
    // The texts of a page as rows of cells, top to bottom, left to right.
    QList<QStringList> pageRows(int index) const;
};

} // namespace report
