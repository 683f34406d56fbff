/*
 * Turns a prepared report's text objects into a grid of rows and columns for the spreadsheet and
 * RTF writers. Column edges come from the left edges of all texts on every page. Each page's texts
 * are then grouped into rows by their tops and placed into columns left to right. Cell texts are
 * typed as numbers or percentages through readNumber and readPercent. sheetValue and decimalsOf
 * serve the writers that store percentages.
 */
#include "platform/report/export_sheet.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Texts whose tops (or left edges) lie this close together line up.
constexpr double tolerance = 4;

QList<const ReportObject*> texts(const PreparedPage& page) {
    QList<const ReportObject*> out;
    for (const PreparedItem& item : page.items)
        if (item.object.type == ObjectType::Text)
            out << &item.object;
    return out;
}

// Lefts merge against the last kept edge, not the previous left: 10, 13 and 16 give edges 10 and
// 16, since 13 is within 4 of 10 and 16 is 6 past it.
QList<double> columnEdges(const PreparedReport& report) {
    QList<double> lefts;
    for (const PreparedPage& page : report.pages)
        for (const ReportObject* o : texts(page))
            lefts << o->geometry.left();
    std::sort(lefts.begin(), lefts.end());
    QList<double> edges;
    for (double left : lefts)
        if (edges.isEmpty() || left - edges.last() > tolerance)
            edges << left;
    return edges;
}

// Picks the last edge no further right than `left` plus the tolerance; a text left of every edge,
// or an empty list, gives column 0.
int columnOf(const QList<double>& edges, double left) {
    int best = 0;
    for (int i = 0; i < edges.size(); ++i)
        if (edges[i] <= left + tolerance)
            best = i;
    return best;
}

SheetCell cellOf(const ReportObject& o, int column) {
    SheetCell cell;
    cell.column = column;
    cell.text = o.text;
    cell.bold = o.font.bold();
    // A percentage also counts as a number, so isNumber holds for both.
    cell.isNumber = readNumber(o.text.trimmed(), &cell.number);
    if (!cell.isNumber)
        cell.isNumber = cell.percent = readPercent(o.text.trimmed(), &cell.number);
    return cell;
}

} // namespace

bool readNumber(const QString& text, double* value) {
    // Only plain decimals match: no thousands separators and no leading zeros, so "007" and
    // "1.234,5" stay text; at most 15 integer digits. The text is not trimmed here.
    static const QRegularExpression pattern(QStringLiteral("^-?(0|[1-9]\\d{0,14})([.,]\\d+)?$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

bool readPercent(const QString& text, double* value) {
    const QString t = text.trimmed();
    // A lone "%" is too short; the mark may stand on either side, as in "%12" or "12%".
    if (t.size() < 2)
        return false;
    if (t.startsWith(QLatin1Char('%')))
        return readNumber(t.mid(1), value);
    if (t.endsWith(QLatin1Char('%')))
        return readNumber(t.chopped(1), value);
    return false;
}

int decimalsOf(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char('%'));
    const qsizetype mark = std::max(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    // "%71,83" gives 2, the digits after the last mark; a text with no mark gives 0.
    return mark < 0 ? 0 : int(t.size() - mark - 1);
}

double sheetValue(const SheetCell& cell) {
    if (!cell.percent)
        return cell.number;
    // 71.83 / 100 is 0.71830000000000005 in binary.
    const double scale = std::pow(10.0, decimalsOf(cell.text) + 2);
    return std::round(cell.number / 100 * scale) / scale;
}

Sheet sheetFromReport(const PreparedReport& report) {
    Sheet sheet;
    sheet.columnLefts = columnEdges(report);
    for (int i = 0; i < sheet.columnLefts.size(); ++i)
        sheet.columnWidths << 0;

    for (int p = 0; p < report.pages.size(); ++p) {
        QList<const ReportObject*> items = texts(report.pages[p]);
        std::stable_sort(items.begin(), items.end(), [](const ReportObject* a, const ReportObject* b) {
            return a->geometry.top() < b->geometry.top();
        });
        double rowTop = 0, rowBottom = 0;
        bool haveRow = false;
        QList<const ReportObject*> row;
        auto flush = [&] {
            if (row.isEmpty())
                return;
            std::stable_sort(row.begin(), row.end(), [](const ReportObject* a, const ReportObject* b) {
                return a->geometry.left() < b->geometry.left();
            });
            SheetRow out;
            int lastColumn = -1;
            for (const ReportObject* o : row) {
                // Overlapping texts keep their order in the next free column.
                const int column = std::max(columnOf(sheet.columnLefts, o->geometry.left()), lastColumn + 1);
                // A text that lies right of every known edge gets a new column at its own left.
                if (column >= sheet.columnLefts.size()) {
                    sheet.columnLefts << o->geometry.left();
                    sheet.columnWidths << 0;
                }
                sheet.columnWidths[column] = std::max(sheet.columnWidths[column], o->geometry.width());
                lastColumn = column;
                // An empty text still takes its column and widens it, but adds no cell.
                if (!o->text.isEmpty())
                    out.cells << cellOf(*o, column);
            }
            sheet.rows << out;
            row.clear();
        };
        for (const ReportObject* o : items) {
            const QRectF g = o->geometry;
            // A text starts a new row when its top lies more than the tolerance below the row's
            // first top. With a row from 100 to 120, a text at 145 leaves a gap of 25, at least
            // the row height of 20, so a blank row goes in first.
            if (!haveRow || g.top() - rowTop > tolerance) {
                flush();
                // A gap at least as tall as the row above stands for a blank line.
                if (haveRow && g.top() - rowBottom >= std::max(tolerance, rowBottom - rowTop))
                    sheet.rows << SheetRow();
                rowTop = g.top();
                rowBottom = g.bottom();
                haveRow = true;
            }
            rowBottom = std::max(rowBottom, g.bottom());
            row << o;
        }
        flush();
        // Each page except the last marks its final row, which the writers turn into a page break.
        if (p + 1 < report.pages.size() && !sheet.rows.isEmpty())
            sheet.rows.last().pageBreakAfter = true;
    }
    // A column is as wide as the space to the next one, or its widest text.
    for (int i = 0; i + 1 < sheet.columnLefts.size(); ++i)
        sheet.columnWidths[i] = std::max(sheet.columnLefts[i + 1] - sheet.columnLefts[i], tolerance);
    return sheet;
}

} // namespace report
