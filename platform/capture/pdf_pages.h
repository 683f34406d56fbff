#pragma once

#include <QImage>
#include <QString>

#include <memory>

class QIODevice;

namespace Poppler {
class Document;
}

namespace capture {

// The pages of a PDF file (a copier's or a document scanner's) as sheet
// pictures: each page is drawn as a scanner gives it, at 200 dpi, and no
// wider than the reader's working width, to which a 200 dpi scan would be
// reduced anyway. One document is read by one thread at a time; documents
// of their own may be read on several threads at once.
class PdfPages {
public:
    static constexpr int MaxPages = 1000;
    static constexpr double Dpi = 200.0;

    PdfPages();
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // Whether a file's first bytes are those of a PDF, whatever its name.
    static bool looksLikePdf(QIODevice* device);

    // Reads the document's structure from a device that stays open while
    // pages are drawn. Empty when it can be read; otherwise the reason: a
    // damaged or encrypted file, or one of more than MaxPages pages.
    QString open(QIODevice* device);
    int pageCount() const;
    // Draws page 0, 1, ...; a null image with *reason set when it cannot.
    QImage page(int index, QString* reason) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace capture
