/*
 * Writes the sheet grid as one SpreadsheetML 2003 XML file. The file holds document properties,
 * two styles (Normal and a bold "b", both Arial 10), one Column element per grid column, then the
 * rows and any manual row breaks. Only bold is styled here: number cells carry cell.number with no
 * display format, so a percentage cell holds 71.83.
 */
#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"
#include "platform/report/export_sheet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace report {

QString ExcelXmlExporter::title() const { return QCoreApplication::translate("report", "Excel XML tablosu"); }

// Builds the whole document in memory and hands it to writeExportFile in one call.
bool ExcelXmlExporter::write(const PreparedReport& report, const QString& path, QString* error) const {
    const DocumentInfo info = documentInfo();
    const Sheet sheet = sheetFromReport(report);
    QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<?mso-application progid=\"Excel.Sheet\"?>\n"
            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
            "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
            "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
            "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
            "<Title>%1</Title><Subject>%2</Subject><Author>%3</Author><Created>%4</Created>"
            "</DocumentProperties>\n"
            "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><Font ss:FontName=\"Arial\" ss:Size=\"10\"/></Style>"
            "<Style ss:ID=\"b\"><Font ss:FontName=\"Arial\" ss:Size=\"10\" ss:Bold=\"1\"/></Style></Styles>\n"
            "<Worksheet ss:Name=\"Rapor\">\n<Table>\n")
            .arg(xmlText(info.title), xmlText(info.subject), xmlText(info.creator),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    // Column widths are in points here; design units are 1/96 inch.
    for (int c = 0; c < sheet.columnCount(); ++c)
        xml += QStringLiteral("<Column ss:Index=\"%1\" ss:Width=\"%2\"/>\n")
                   .arg(c + 1)
                   .arg(sheet.columnWidths[c] * 0.75, 0, 'f', 1);
    // Breaks are collected while the rows are written and placed in WorksheetOptions after the
    // table.
    QStringList breaks;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        // Rows and cells carry explicit one-based indices, so columns a row leaves empty are
        // skipped rather than written as blank cells; a cell in column 2 gets ss:Index 3.
        xml += QStringLiteral("<Row ss:Index=\"%1\">").arg(r + 1);
        for (const SheetCell& cell : row.cells) {
            xml += QStringLiteral("<Cell ss:Index=\"%1\"%2>")
                       .arg(cell.column + 1)
                       .arg(cell.bold ? QStringLiteral(" ss:StyleID=\"b\"") : QString());
            // Numbers go out as Number data in C-locale shortest form; texts go out as escaped
            // String data.
            if (cell.isNumber)
                xml += QStringLiteral("<Data ss:Type=\"Number\">%1</Data>")
                           .arg(QString::number(cell.number, 'g', QLocale::FloatingPointShortest));
            else
                xml += QStringLiteral("<Data ss:Type=\"String\">%1</Data>").arg(xmlText(cell.text));
            xml += QStringLiteral("</Cell>");
        }
        xml += QStringLiteral("</Row>\n");
        // RowBreak names the one-based row after which the page ends.
        if (row.pageBreakAfter)
            breaks << QStringLiteral("<RowBreak><Row>%1</Row></RowBreak>").arg(r + 1);
    }
    xml += QStringLiteral("</Table>\n");
    // WorksheetOptions is written only when at least one break exists.
    if (!breaks.isEmpty())
        xml += QStringLiteral("<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">"
                              "<PageBreaks><RowBreaks>%1</RowBreaks></PageBreaks></WorksheetOptions>\n")
                   .arg(breaks.join(QString()));
    xml += QStringLiteral("</Worksheet>\n</Workbook>\n");
    return writeExportFile(path, xml.toUtf8(), error);
}

} // namespace report
