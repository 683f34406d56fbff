#pragma once

#include "platform/capture/pdf_pages.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <memory>

namespace capture {

// One file of a reading folder as the sheets it holds: a picture holds one,
// a multi-page TIFF or a PDF one a page. What the file is, its content
// decides, not its name. The file is opened once, by OpenRegularFile, so a
// pipe or a device behind a sheet's name is never read.
class SheetFile {
public:
    SheetFile();
    ~SheetFile();
    SheetFile(const SheetFile&) = delete;
    SheetFile& operator=(const SheetFile&) = delete;

    enum class Opened {
        Yes,
        NotReadable, // the file itself cannot be read: no permission, a pipe, gone
        Refused,     // its content: a damaged, encrypted or too large PDF
    };
    // Opens the file; openError() says why when it cannot.
    Opened open(const QString& path);
    QString openError() const;
    void close();
    bool isOpen() const;
    bool isPdf() const;
    QString path() const;
    int pageCount() const;
    // The sheet picture of page 0, 1, ...: at most the reader's frame width,
    // upright; a null image with *reason set when it cannot be read.
    QImage page(int index, QString* reason);

    // The names of the files a reading folder reads: pictures and PDFs.
    static const QStringList& namePatterns();
    static bool hasSheetName(const QString& fileName);

private:
    QFile m_file;
    std::unique_ptr<PdfPages> m_pdf;
    int m_pages = 0;
    QString m_openError;
};

} // namespace capture
