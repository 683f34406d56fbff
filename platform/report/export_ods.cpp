/*
 * Writes the report's sheet grid as an OpenDocument spreadsheet package. content builds
 * content.xml from the Sheet of sheetFromReport: one column style per grid column, a percentage
 * style per distinct decimal count, and a row style that starts a new page. openDocumentMeta
 * builds meta.xml. OdsExporter::write packs both with a mimetype and a manifest through writeZip.
 * xmlHead and officeNamespaces are shared by both XML parts.
 */
#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"
#include "platform/report/export_sheet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace report {

namespace {

const char* const xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// These are the namespace declarations and version that each generated XML root element carries,
// inserted as its first argument.
const char* const officeNamespaces = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                     "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                     "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                                     "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
                                     "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\"";

// A percentage with `decimals` decimals shows with its mark in front, as
// printed; cell styles "p<decimals>" and, bold, "pb<decimals>".
QString percentStyles(int decimals) {
    // For decimals 2 this defines data style N2, with "%" before the number and exactly two
    // decimals. It also defines cell styles p2 and bold pb2, which use that data style. content
    // emits this once for each count in use.
    return QStringLiteral("<number:percentage-style style:name=\"N%1\"><number:text>%</number:text>"
                          "<number:number number:decimal-places=\"%1\" number:min-decimal-places=\"%1\" "
                          "number:min-integer-digits=\"1\"/></number:percentage-style>"
                          "<style:style style:name=\"p%1\" style:family=\"table-cell\" style:data-style-name=\"N%1\"/>"
                          "<style:style style:name=\"pb%1\" style:family=\"table-cell\" style:data-style-name=\"N%1\">"
                          "<style:text-properties fo:font-weight=\"bold\"/></style:style>")
        .arg(decimals);
}

// Numbers and percentages keep the report's own text inside text:p, so the cell shows what was
// printed, while office:value carries the value a spreadsheet computes with.
QString cellXml(const SheetCell& cell) {
    const QString style = cell.bold ? QStringLiteral(" table:style-name=\"cb\"") : QString();
    // Percent cells store the fraction: "%71,83" has two decimals, takes style p2, and gets
    // office:value 0.7183 from sheetValue.
    if (cell.percent)
        return QStringLiteral("<table:table-cell table:style-name=\"%1%2\" office:value-type=\"percentage\" "
                              "office:value=\"%3\"><text:p>%4</text:p></table:table-cell>")
            .arg(cell.bold ? QStringLiteral("pb") : QStringLiteral("p"))
            .arg(decimalsOf(cell.text))
            .arg(QString::number(sheetValue(cell), 'g', QLocale::FloatingPointShortest), xmlText(cell.text));
    // FloatingPointShortest gives the fewest digits that read back as the same double, and
    // QString::number always writes a dot as the decimal mark.
    if (cell.isNumber)
        return QStringLiteral("<table:table-cell%1 office:value-type=\"float\" "
                              "office:value=\"%2\"><text:p>%3</text:p></table:table-cell>")
            .arg(style, QString::number(cell.number, 'g', QLocale::FloatingPointShortest), xmlText(cell.text));
    return QStringLiteral("<table:table-cell%1 office:value-type=\"string\"><text:p>%2</text:p></table:table-cell>")
        .arg(style, xmlText(cell.text));
}

QByteArray content(const Sheet& sheet) {
    QString xml = QLatin1String(xmlHead);
    xml += QStringLiteral("<office:document-content %1><office:automatic-styles>").arg(QLatin1String(officeNamespaces));
    // Column widths in centimetres; design units are 1/96 inch.
    for (int c = 0; c < sheet.columnCount(); ++c)
        xml += QStringLiteral("<style:style style:name=\"co%1\" style:family=\"table-column\">"
                              "<style:table-column-properties style:column-width=\"%2cm\"/></style:style>")
                   .arg(c + 1)
                   .arg(sheet.columnWidths[c] * 2.54 / 96.0, 0, 'f', 3);
    // Each decimal count's styles must be defined once among the automatic styles before a cell
    // can name them, so the distinct counts are gathered first.
    QList<int> percentDecimals;
    for (const SheetRow& row : sheet.rows)
        for (const SheetCell& cell : row.cells)
            if (cell.percent && !percentDecimals.contains(decimalsOf(cell.text)))
                percentDecimals << decimalsOf(cell.text);
    for (int decimals : percentDecimals)
        xml += percentStyles(decimals);
    // ro1 is a plain row, rb starts a new printed page before itself, and cb is the bold style for
    // text and number cells.
    xml += QStringLiteral("<style:style style:name=\"ro1\" style:family=\"table-row\"/>"
                          "<style:style style:name=\"rb\" style:family=\"table-row\">"
                          "<style:table-row-properties fo:break-before=\"page\"/></style:style>"
                          "<style:style style:name=\"cb\" style:family=\"table-cell\">"
                          "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
                          "</office:automatic-styles><office:body><office:spreadsheet>"
                          "<table:table table:name=\"Rapor\">");
    for (int c = 0; c < sheet.columnCount(); ++c)
        xml += QStringLiteral("<table:table-column table:style-name=\"co%1\"/>").arg(c + 1);
    // A row takes the break style when the row before it closed a page, so the break falls before
    // the first row of the next page.
    bool breakBefore = false;
    for (const SheetRow& row : sheet.rows) {
        xml += QStringLiteral("<table:table-row table:style-name=\"%1\">").arg(breakBefore ? "rb" : "ro1");
        int next = 0;
        for (const SheetCell& cell : row.cells) {
            // Columns skipped before a cell are filled by one empty cell repeated over the gap.
            // Cells in columns 0 and 3 give a cell, an empty cell repeated 2 times, and a cell.
            // This relies on cells coming in rising column order, as sheetFromReport builds them.
            if (cell.column > next)
                xml +=
                    QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>").arg(cell.column - next);
            xml += cellXml(cell);
            next = cell.column + 1;
        }
        // A table row must hold at least one cell, so a blank line gets an empty one.
        if (row.cells.isEmpty())
            xml += QStringLiteral("<table:table-cell/>");
        xml += QStringLiteral("</table:table-row>");
        breakBefore = row.pageBreakAfter;
    }
    xml += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>");
    return xml.toUtf8();
}

} // namespace

QByteArray openDocumentMeta(const DocumentInfo& info) {
    // The same UTC time in ISO 8601 form serves as both the creation date and the date.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // The creator fills the generator, initial creator and creator alike; every inserted text goes
    // through xmlText.
    return (QLatin1String(xmlHead) + QStringLiteral("<office:document-meta %1><office:meta>"
                                                    "<meta:generator>%2</meta:generator><meta:initial-creator>%2</"
                                                    "meta:initial-creator><dc:creator>%2</dc:creator>"
                                                    "<dc:title>%3</dc:title><dc:subject>%4</dc:subject>"
                                                    "<meta:creation-date>%5</meta:creation-date><dc:date>%5</dc:date>"
                                                    "</office:meta></office:document-meta>")
                                         .arg(QLatin1String(officeNamespaces), xmlText(info.creator),
                                              xmlText(info.title), xmlText(info.subject), now))
        .toUtf8();
}

QString OdsExporter::title() const { return QCoreApplication::translate("report", "OpenDocument hesap tablosu"); }

bool OdsExporter::write(const PreparedReport& report, const QString& path, QString* error) const {
    const QByteArray head(xmlHead);
    QList<ZipEntry> parts;
    // The mimetype comes first and uncompressed, so programs can tell the
    // kind of package from its first bytes.
    parts << ZipEntry{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", true}
          << ZipEntry{QStringLiteral("META-INF/manifest.xml"),
                      head +
                          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                          "manifest:version=\"1.2\">"
                          "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                          "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                          "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
                          "</manifest:manifest>"}
          << ZipEntry{QStringLiteral("meta.xml"), openDocumentMeta(documentInfo())}
          << ZipEntry{QStringLiteral("content.xml"), content(sheetFromReport(report))};
    // writeZip adds the parts in list order, keeping the mimetype first; the manifest lists
    // content.xml and meta.xml, the two parts that follow it.
    return writeZip(path, parts, error);
}

} // namespace report
