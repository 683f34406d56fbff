/*
 * Writes the sheet grid as an RTF document of tab-separated paragraphs. The page size comes from
 * the first report page, and the leftmost column edge serves as all four margins. Each edge to its
 * right becomes a tab stop, and rows reach a cell's column by writing tabs. rtfText keeps all text
 * 7-bit, so the document converts to Latin-1 unchanged.
 */
#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"
#include "platform/report/export_sheet.h"

#include <QCoreApplication>

#include <algorithm>

namespace report {

namespace {

// Design units are 1/96 inch, RTF measures in twips (1/1440 inch).
int twips(double units) { return qRound(units * 15); }

// RTF is 7-bit: braces and backslashes are escaped, other letters go as
// \uN (signed 16-bit) with "?" for readers without Unicode.
QString rtfText(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QLatin1String("\\line ");
        else if (u == '\t')
            out += QLatin1String("\\tab ");
        else if (u < 0x20)
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(int(short(u)));
    }
    return out;
}

} // namespace

QString RtfExporter::title() const { return QCoreApplication::translate("report", "RTF belgesi"); }

bool RtfExporter::write(const PreparedReport& report, const QString& path, QString* error) const {
    const DocumentInfo info = documentInfo();
    const Sheet sheet = sheetFromReport(report);
    const QSizeF paper =
        report.pages.isEmpty() ? QSizeF(210 * unitsPerMm, 297 * unitsPerMm) : report.pages.first().size;
    const double left =
        sheet.columnLefts.isEmpty() ? 0 : *std::min_element(sheet.columnLefts.cbegin(), sheet.columnLefts.cend());

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset162 Arial;}}"
                                 "{\\*\\generator %1;}"
                                 "{\\info{\\title %2}{\\subject %3}{\\author %4}{\\operator %1}}\n")
                      .arg(rtfText(info.creator), rtfText(info.title), rtfText(info.subject), rtfText(info.author));
    rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%3\\margt%3\\margb%3%4\n")
               .arg(twips(paper.width()))
               .arg(twips(paper.height()))
               .arg(twips(left))
               .arg(paper.width() > paper.height() ? QStringLiteral("\\landscape") : QString());
    // Stops are written in ascending order, and an edge at or left of the margin needs none. With
    // edges 48, 200 and 400 units, the margin is 720 twips and the stops fall at 2280 and 5280
    // twips.
    QList<double> stops = sheet.columnLefts;
    std::sort(stops.begin(), stops.end());
    QString tabs;
    for (double stop : stops)
        if (stop > left)
            tabs += QStringLiteral("\\tx%1").arg(twips(stop - left));
    QList<int> tabIndex; // tabs to reach each column from the left margin
    // Counting edges instead of using the column index gives the right count whatever order
    // columnLefts is in; in the example above, the columns need 0, 1 and 2 tabs.
    for (int c = 0; c < sheet.columnCount(); ++c)
        tabIndex << int(std::count_if(sheet.columnLefts.cbegin(), sheet.columnLefts.cend(),
                                      [&](double l) { return l > left && l <= sheet.columnLefts[c]; }));
    for (const SheetRow& row : sheet.rows) {
        // \fs20 is 10 point, since RTF font sizes are in half points.
        rtf += QStringLiteral("\\pard\\plain\\f0\\fs20") + tabs + QLatin1Char(' ');
        // `at` counts the tabs already written in this row; cells come in rising column order, so
        // it only grows.
        int at = 0;
        for (const SheetCell& cell : row.cells) {
            for (; at < tabIndex[cell.column]; ++at)
                rtf += QLatin1String("\\tab ");
            rtf += cell.bold ? QStringLiteral("{\\b %1}").arg(rtfText(cell.text)) : rtfText(cell.text);
        }
        rtf += QLatin1String("\\par\n");
        if (row.pageBreakAfter)
            rtf += QLatin1String("\\page\n");
    }
    rtf += QLatin1String("}\n");
    return writeExportFile(path, rtf.toLatin1(), error);
}

} // namespace report
