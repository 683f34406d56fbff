/*
 * Builds small .xlsx packages for tests by collecting each sheet's cells as finished XML strings
 * and then writing every package part as text into a zip. Cells are stored per sheet in maps keyed
 * by row and then column, and text values go into one shared-string table without duplicates.
 * Calls to set, raw and rows can come in any order before write, because the maps sort the cells.
 * write builds the content types, relationships, workbook, worksheets, shared strings and styles,
 * then passes them to writeZip. Two switches change the output: reversed worksheet file names and
 * a date format on style 1.
 */
#pragma once

// Builds small .xlsx workbooks for tests: the XML parts are written as text
// and packed into a zip with libzip.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include <zip.h>

#include "platform/spreadsheet/workbook.h"

namespace testbook {

// Writes a zip archive holding the given parts; false on any failure.
inline bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts) {
    int code = 0;
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    // zip_source_buffer is given a freep of 0, so libzip reads these bytes only when zip_close
    // runs and does not free them. The copies must stay alive until that call.
    QList<QByteArray> keep; // the sources read from these buffers at close
    for (const auto& part : parts) {
        keep.append(part.second);
        zip_source_t* source = zip_source_buffer(zip, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // On any failure the whole archive is dropped with zip_discard, so nothing is written to
        // path.
        if (!source || zip_file_add(zip, part.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

inline QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// A workbook of sheets whose cells are strings (shared strings), numbers,
// booleans or raw cell XML.
class Xlsx {
public:
    int addSheet(const QString& name) {
        m_sheets.append({name, {}});
        return int(m_sheets.size()) - 1;
    }
    // value: QString -> shared string, int/qlonglong/double -> number,
    // bool -> logical cell.
    void set(int sheet, const QString& reference, const QVariant& value) {
        QString xml;
        // Bool is checked before the numeric cases so that a true value becomes a logical cell and
        // not the number 1.
        switch (value.typeId()) {
        case QMetaType::Bool:
            xml = QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(reference, value.toBool() ? "1" : "0");
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            xml =
                QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(reference, QString::number(value.toDouble(), 'g', 17));
            break;
        // Any other type, including QString, becomes text through toString.
        default: {
            // The same text set twice reuses its first index, so the table holds each string only
            // once.
            int index = int(m_strings.indexOf(value.toString()));
            if (index < 0) {
                m_strings.append(value.toString());
                index = int(m_strings.size()) - 1;
            }
            xml = QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(reference).arg(index);
        }
        }
        raw(sheet, reference, xml);
    }
    // A cell written as given, e.g. an inline string.
    void raw(int sheet, const QString& reference, const QString& cellXml) {
        int row = 0, column = 0;
        spreadsheet::parseCellReference(reference, &row, &column);
        // A second write to the same reference replaces the earlier cell. write prints each row
        // key plus one, so the parsed row is taken as 0-based.
        m_sheets[sheet].rows[row].insert(column, cellXml);
    }
    // Writes rows of texts from a 1-based row, column A onwards; empty texts
    // are left out, texts that are whole numbers become number cells.
    void rows(int sheet, int firstRow, const QList<QStringList>& rows) {
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString text = rows[r][c];
                if (text.isEmpty())
                    continue;
                bool isNumber = false;
                // Only whole numbers that toLongLong accepts become numbers. "007" is stored as 7,
                // while "1.5" or "12a" stay as shared strings.
                const qlonglong number = text.toLongLong(&isNumber);
                set(sheet, columnName(c) + QString::number(firstRow + r), isNumber ? QVariant(number) : QVariant(text));
            }
        }
    }
    // The sheet files are named in the opposite order of the workbook's
    // list, so only the relationships tell which file is which sheet.
    void setReversedFileNames(bool reversed) { m_reversed = reversed; }
    void setDateStyle(bool on) { m_dateStyle = on; }

    static QString columnName(int column) {
        QString name;
        // Bijective base 26 with 0-based input, so 0 is A, 25 is Z and 26 is AA. For 27, c starts
        // at 28: (27)%26 gives 'B' and c becomes 1, then 0%26 gives 'A', which yields "AB".
        for (int c = column + 1; c > 0; c = (c - 1) / 26)
            name.prepend(QChar('A' + (c - 1) % 26));
        return name;
    }

    bool write(const QString& path) const {
        QList<QPair<QString, QByteArray>> parts;
        QString types =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
        parts.append({QStringLiteral("[Content_Types].xml"), types.toUtf8()});
        parts.append(
            {QStringLiteral("_rels/.rels"),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                        "Target=\"xl/workbook.xml\"/>"
                        "</Relationships>")});
        QString workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
        QString rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (int s = 0; s < m_sheets.size(); ++s) {
            // With three sheets and reversal on, sheet index 0 is written to sheet3.xml and index
            // 2 to sheet1.xml. The sheetId and relationship Id always stay at s+1.
            const int fileNumber = m_reversed ? int(m_sheets.size()) - s : s + 1;
            workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rIdS%2\"/>")
                            .arg(xmlEscaped(m_sheets[s].name))
                            .arg(s + 1);
            rels += QStringLiteral("<Relationship Id=\"rIdS%1\" "
                                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                   "worksheet\" Target=\"worksheets/sheet%2.xml\"/>")
                        .arg(s + 1)
                        .arg(fileNumber);
            QString sheet =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
            // QMap iterates in ascending key order, so rows and the cells within them come out
            // sorted no matter in what order they were set.
            for (auto row = m_sheets[s].rows.cbegin(); row != m_sheets[s].rows.cend(); ++row) {
                sheet += QStringLiteral("<row r=\"%1\">").arg(row.key() + 1);
                for (const QString& cell : row.value())
                    sheet += cell;
                sheet += "</row>";
            }
            sheet += "</sheetData></worksheet>";
            parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(fileNumber), sheet.toUtf8()});
        }
        workbook += "</sheets></workbook>";
        // The shared strings and styles relationships are always written, even when no strings
        // were set.
        rels += "<Relationship Id=\"rIdSS\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/>"
                "<Relationship Id=\"rIdST\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/>"
                "</Relationships>";
        QString strings =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\">")
                .arg(m_strings.size());
        for (const QString& s : m_strings)
            strings += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlEscaped(s));
        strings += "</sst>";
        // Style 0 is general, style 1 a custom day-month-year format.
        const QString styles =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                           "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy;@\"/></numFmts>"
                           "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"%1\"/></cellXfs></styleSheet>")
                .arg(m_dateStyle ? 164 : 0);
        parts.append({QStringLiteral("xl/workbook.xml"), workbook.toUtf8()});
        parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()});
        parts.append({QStringLiteral("xl/sharedStrings.xml"), strings.toUtf8()});
        parts.append({QStringLiteral("xl/styles.xml"), styles.toUtf8()});
        return writeZip(path, parts);
    }

private:
    // Holds one sheet's name and its cells, which are stored as finished XML.
    struct SheetData {
        QString name;
        QMap<int, QMap<int, QString>> rows; // row -> column -> cell XML
    };
    // The index into this list is the value that addSheet returns and that the other methods take
    // as sheet.
    QList<SheetData> m_sheets;
    // The position of a string in this list is the index written into t="s" cells.
    QStringList m_strings;
    // When true, write names the worksheet files in reverse order, as set by setReversedFileNames.
    bool m_reversed = false;
    bool m_dateStyle = false;
};

} // namespace testbook
