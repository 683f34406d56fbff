#pragma once
// Exports of prepared reports. Each format is an Exporter registered under a
// short id; the preview's export menu lists every registered one, so a new
// format plugs in with Exporters::add().
//
// Built in: "pdf", "png", "bmp", "jpeg", "tiff", "html", "txt", "csv", "odt",
// and (export_formats.h) "xlsx", "xml", "ods", "rtf", "eml", "dotmatrix".
// Picture formats write one file per page: the given path for a single page,
// otherwise "<name>_<page>.<suffix>" (TIFF writes all pages into one file).

#include "platform/report/prepared_report.h"

#include <QString>

#include <memory>

class QPrinter;

namespace report {

class Exporter {
public:
    virtual ~Exporter();
    virtual QString id() const = 0;
    virtual QString title() const = 0;  // menu text, Turkish
    virtual QString suffix() const = 0; // file name suffix, no dot
    virtual bool write(const PreparedReport& report, const QString& path, QString* error) const = 0;
};

class Exporters {
public:
    static void add(std::unique_ptr<Exporter> exporter);
    static const Exporter* find(const QString& id);
    static QList<const Exporter*> all();
};

// Author, subject and creator written into the documents that carry them.
struct DocumentInfo {
    QString author;
    QString subject;
    QString creator;
    QString title;
};
void setDocumentInfo(const DocumentInfo& info);
DocumentInfo documentInfo();

bool exportReport(const PreparedReport& report, const QString& id, const QString& path, QString* error = nullptr);

// The indexes of the pages `printer` asks for, in printing order: every page,
// its page ranges (numbered from 1), or `currentPage`; each copy in turn when
// the printer does not make copies itself.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage = 0);

// Prints the pages `printer` asks for (see pagesToPrint), page sizes and
// orientation following the report's pages.
bool printReport(const PreparedReport& report, QPrinter* printer, QString* error = nullptr, int currentPage = 0);

} // namespace report
