/*
 * Writes the sheet grid as an Office Open XML workbook: a zip of XML parts holding one worksheet,
 * a style sheet, core and app properties, and the content-type and relationship parts that tie
 * them together. The worksheet and the styles are linked through a Styles object. Building the
 * worksheet hands out a style index for each cell and records every number format it meets, and
 * Styles::xml() later lists exactly those entries. Texts are stored as inline strings, so no
 * shared-string part is needed. XlsxExporter turns a prepared report into the grid with
 * sheetFromReport and passes it on.
 */
#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"
#include "platform/report/export_sheet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace report {

namespace {

// Every XML part begins with this declaration; writeXlsx also puts it in front of its literal
// parts as bytes.
const char* const xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Turns a zero-based column index into spreadsheet letters, with no digit for zero: column 0 gives
// A and 25 gives Z. For column 26, n = 27 yields (27 - 1) % 26 = 0, an A; then n = 1 yields
// another A, so the result is AA.
QString columnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// The display format a number cell's printed text shows: as many decimals
// as the text has ("95.00": "0.00"), a percentage with its mark ("%71.83":
// "%0.00"); empty for a whole number, which Excel's general format shows as
// printed.
QString displayFormat(const SheetCell& cell) {
    const int decimals = decimalsOf(cell.text);
    // With two decimals this builds "0.00". With none it builds "0", which is used only for a
    // percentage, giving "%0".
    const QString digits = decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
    if (cell.percent)
        return QLatin1Char('%') + digits;
    // A whole number that is not a percentage gets no format, so Styles::index falls back to style
    // 0 or 1 for it.
    return decimals > 0 ? digits : QString();
}

// Cell styles: 0 plain, 1 bold, then per display format one plain and one
// bold style.
struct Styles {
    // Distinct display formats in the order they were first met. A format's position k fixes both
    // its numFmtId (164 + k) and its two cellXfs entries (2 + 2k and 3 + 2k).
    QStringList formats;
    // Returns a cell's cellXfs index and records its format the first time it appears. The first
    // format met is k = 0, so a plain cell with it gets 2 and a bold one gets 3; a second distinct
    // format gets 4 and 5. Text cells and whole numbers never add a format.
    int index(const SheetCell& cell) {
        const QString format = cell.isNumber ? displayFormat(cell) : QString();
        if (format.isEmpty())
            return cell.bold ? 1 : 0;
        qsizetype k = formats.indexOf(format);
        if (k < 0) {
            formats << format;
            k = formats.size() - 1;
        }
        return 2 + 2 * int(k) + (cell.bold ? 1 : 0);
    }
    QByteArray xml() const;
};

// Writes styles.xml in the same layout index() hands out: two fixed xfs (font 0 plain, font 1
// bold), then one plain and one bold xf for each recorded format, in order. This keeps the cellXfs
// count of 2 + 2 * formats.size() in step with the indices the cells carry.
QByteArray Styles::xml() const {
    QString numFmts, xfs;
    for (int k = 0; k < formats.size(); ++k) {
        // Custom number formats are numbered from 164, past the ids reserved for built-in formats.
        // The format code is escaped because it sits inside an attribute.
        numFmts += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(164 + k).arg(xmlText(formats[k]));
        // Font 0 and font 1 are the plain and the bold Arial in the fonts list written below.
        for (int font = 0; font < 2; ++font)
            xfs += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                                  "applyNumberFormat=\"1\"%3/>")
                       .arg(164 + k)
                       .arg(font)
                       .arg(font ? QStringLiteral(" applyFont=\"1\"") : QString());
    }
    // When no cell needed a custom format, the numFmts element is left out entirely.
    const QString head = formats.isEmpty()
                             ? QString()
                             : QStringLiteral("<numFmts count=\"%1\">%2</numFmts>").arg(formats.size()).arg(numFmts);
    // Fills 0 and 1 are the none and gray125 patterns that spreadsheet applications reserve at
    // those positions. Cells always use fill 0.
    return (QLatin1String(xmlHead) +
            QStringLiteral("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">") + head +
            QStringLiteral("<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                           "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
                           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                           "patternType=\"gray125\"/></fill></fills>"
                           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                           "borderId=\"0\"/></cellStyleXfs>") +
            QStringLiteral("<cellXfs count=\"%1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                           "xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                           "applyFont=\"1\"/>")
                .arg(2 + 2 * formats.size()) +
            xfs + QStringLiteral("</cellXfs></styleSheet>"))
        .toUtf8();
}

// Excel measures columns in widths of a digit, about 7 pixels at 96 dpi.
double excelWidth(double units) { return std::max(1.0, units / 7.0 + 0.7); }

// Builds sheet1.xml and, while doing so, fills `styles` with every format the cells use. Styles
// must therefore be serialized only after this returns, or cells would refer to xfs that were
// never written.
QByteArray worksheet(const Sheet& sheet, Styles* styles) {
    QString xml = QLatin1String(xmlHead);
    xml += QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    // Each grid column gets its own <col> element, with its width converted from design units. A
    // grid with no columns writes no <cols> element at all.
    if (sheet.columnCount() > 0) {
        xml += QStringLiteral("<cols>");
        for (int c = 0; c < sheet.columnCount(); ++c)
            xml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(c + 1)
                       .arg(excelWidth(sheet.columnWidths[c]), 0, 'f', 2);
        xml += QStringLiteral("</cols>");
    }
    xml += QStringLiteral("<sheetData>");
    // Rows marked pageBreakAfter are collected here and written after sheetData as a rowBreaks
    // element.
    QStringList breaks;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow& row = sheet.rows[r];
        // Row numbers are one-based, so grid row 0 is spreadsheet row 1.
        xml += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (const SheetCell& cell : row.cells) {
            // Column 2 of grid row 4 gives the reference C5.
            const QString ref = columnName(cell.column) + QString::number(r + 1);
            const int s = styles->index(cell);
            // Style 0 is the default, so its s attribute is left off.
            const QString style = s > 0 ? QStringLiteral(" s=\"%1\"").arg(s) : QString();
            // A number is stored as its sheetValue: "%71.83" goes in as 0.7183 and its "%0.00"
            // format shows it as printed. QString::number writes a point as the decimal mark and
            // the shortest round-trip digits. A text goes in as an escaped inline string with
            // xml:space="preserve", so leading and trailing spaces are kept.
            if (cell.isNumber)
                xml += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>")
                           .arg(ref, style, QString::number(sheetValue(cell), 'g', QLocale::FloatingPointShortest));
            else
                xml += QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>")
                           .arg(ref, style, xmlText(cell.text));
        }
        xml += QStringLiteral("</row>");
        // A break after grid row r gets id r + 1, the one-based row that ends the page.
        if (row.pageBreakAfter)
            breaks << QStringLiteral("<brk id=\"%1\" max=\"16383\" man=\"1\"/>").arg(r + 1);
    }
    xml += QStringLiteral("</sheetData>");
    // Both counts are the same because every break here is a manual one.
    if (!breaks.isEmpty())
        xml += QStringLiteral("<rowBreaks count=\"%1\" manualBreakCount=\"%1\">%2</rowBreaks>")
                   .arg(breaks.size())
                   .arg(breaks.join(QString()));
    xml += QStringLiteral("</worksheet>");
    return xml.toUtf8();
}

// Builds docProps/core.xml. Title, subject and creator are escaped, and both the created and
// modified stamps are the current UTC time in ISO form, taken when the export is written.
QByteArray coreProperties(const DocumentInfo& info) {
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    return (QLatin1String(xmlHead) +
            QStringLiteral("<cp:coreProperties "
                           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                           "<dc:title>%1</dc:title><dc:subject>%2</dc:subject><dc:creator>%3</dc:creator>"
                           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">%4</dcterms:created>"
                           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">%4</dcterms:modified>"
                           "</cp:coreProperties>")
                .arg(xmlText(info.title), xmlText(info.subject), xmlText(info.creator), now))
        .toUtf8();
}

} // namespace

QString XlsxExporter::title() const { return QCoreApplication::translate("report", "Excel çalışma kitabı"); }

// Turns the prepared pages into the shared grid, then writes that grid as a workbook.
bool XlsxExporter::write(const PreparedReport& report, const QString& path, QString* error) const {
    return writeXlsx(sheetFromReport(report), path, error);
}

// Gathers the package parts and zips them to `path`; the result and any error message come from
// writeZip.
bool writeXlsx(const Sheet& grid, const QString& path, QString* error) {
    const DocumentInfo info = documentInfo();
    const QByteArray head(xmlHead);
    Styles styles;
    // The worksheet is built before styles.xml is added below, because building it is what fills
    // `styles`.
    const QByteArray sheet = worksheet(grid, &styles);
    QList<ZipEntry> parts;
    // [Content_Types].xml gives the rels and xml extensions their default types and names each
    // part with its own type. The package-level .rels points at the workbook and both property
    // parts. The workbook's r:id="rId1" resolves through xl/_rels/workbook.xml.rels, where rId1 is
    // the worksheet; the package-level rId1 does not apply to it.
    parts << ZipEntry{QStringLiteral("[Content_Types].xml"),
                      head +
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" "
                          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                          "<Override PartName=\"/xl/styles.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                          "<Override PartName=\"/docProps/core.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                          "<Override PartName=\"/docProps/app.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                          "</Types>"}
          << ZipEntry{QStringLiteral("_rels/.rels"),
                      head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                             "officeDocument\" Target=\"xl/workbook.xml\"/>"
                             "<Relationship Id=\"rId2\" "
                             "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                             "core-properties\" Target=\"docProps/core.xml\"/>"
                             "<Relationship Id=\"rId3\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                             "extended-properties\" Target=\"docProps/app.xml\"/>"
                             "</Relationships>"}
          << ZipEntry{QStringLiteral("docProps/core.xml"), coreProperties(info)}
          << ZipEntry{QStringLiteral("docProps/app.xml"),
                      head +
                          "<Properties "
                          "xmlns=\"http://schemas.openxmlformats.org/officeDocument/"
                          "2006/extended-properties\"><Application>" +
                          xmlText(info.creator).toUtf8() + "</Application></Properties>"}
          << ZipEntry{QStringLiteral("xl/workbook.xml"),
                      head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets><sheet name=\"Rapor\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"}
          << ZipEntry{QStringLiteral("xl/_rels/workbook.xml.rels"),
                      head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                             "Target=\"worksheets/sheet1.xml\"/>"
                             "<Relationship Id=\"rId2\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                             "Target=\"styles.xml\"/>"
                             "</Relationships>"}
          << ZipEntry{QStringLiteral("xl/styles.xml"), styles.xml()}
          << ZipEntry{QStringLiteral("xl/worksheets/sheet1.xml"), sheet};
    return writeZip(path, parts, error);
}

} // namespace report
