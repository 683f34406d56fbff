#pragma once
// Export formats beyond the engine's first set: spreadsheets (Excel .xlsx,
// Excel XML 2003, OpenDocument .ods), RTF, an e-mail message file carrying
// the report as PDF, and plain text pages for a dot-matrix printer.
//
// Spreadsheets and RTF write the grid of export_sheet.h: one sheet with every
// page's rows, page headers and footers and blank lines included, numbers as
// numbers. Documents name documentInfo().creator as their creator.
//
// GIF is not offered: Qt has no GIF writer.

#include "platform/report/report_export.h"

class QPrinter;

namespace report {

class XlsxExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("xlsx"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("xlsx"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

// SpreadsheetML 2003: one worksheet, however many rows.
class ExcelXmlExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("xml"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("xml"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

class OdsExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("ods"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("ods"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

// Rows as paragraphs with tab stops at the column edges, a page break
// between pages.
class RtfExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("rtf"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("rtf"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

// No mail is sent from here (there is no mail server to use): the export
// writes an unsent message (.eml) with the report attached as PDF, which the
// teacher's mail program opens ready to address and send.
class MailExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("eml"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("eml"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

// The meta.xml of an OpenDocument package: generator and creator, title,
// subject and the time of writing.
QByteArray openDocumentMeta(const DocumentInfo& info);

// The message text of MailExporter: headers, a short body and the PDF
// attachment named `attachmentName`, MIME multipart with base64 parts.
QByteArray mailMessage(const QByteArray& pdf, const QString& attachmentName, const DocumentInfo& info);

// Prints on the default printer; the path is not used, as nothing is saved.
class DotMatrixExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("dotmatrix"); }
    QString title() const override;
    QString suffix() const override { return QStringLiteral("prn"); }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override;
};

// Page `index` as lines of text on a grid of 10 characters per inch and 6
// lines per inch: each text starts in the cell nearest to where it prints
// (right-aligned texts end there), shifted right past a text already there.
QStringList plainTextLines(const PreparedReport& report, int index);

// The report's texts as plain text lines in a fixed-pitch font, one printer
// page per report page, without frames, lines or pictures.
bool printPlainText(const PreparedReport& report, QPrinter* printer, QString* error = nullptr);

} // namespace report
