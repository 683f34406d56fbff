/*
 * Opens a PDF through Poppler and draws its pages as RGB32 pictures; open must succeed before page
 * is called. open loads the document from the device and refuses locked, pageless or over-long
 * documents, resetting the document on each refusal so that pageCount then gives 0. page picks a
 * resolution from the page size and, before drawing, refuses pages whose pixel count would pass
 * the decoder's limit.
 */
#include "platform/capture/pdf_pages.h"

#include "platform/imaging/picture_decoder.h"

#include <QIODevice>
#include <QVariant>

#include <poppler-qt6.h>

#include <algorithm>

namespace capture {

namespace {

// Poppler's own complaints about a damaged file go nowhere: the teacher is
// told the reason in Turkish instead.
void quiet(const QString&, const QVariant&) {}

// The static initializer runs the installation once per process, even when several threads open
// documents at the same time.
void silencePoppler() {
    static const bool once = [] {
        Poppler::setDebugErrorFunction(quiet, QVariant());
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace

PdfPages::PdfPages() = default;

PdfPages::~PdfPages() = default;

bool PdfPages::looksLikePdf(QIODevice* device) {
    // The header may follow a little junk; readers accept it within the first kilobyte.
    return device->peek(1024).contains("%PDF-");
}

QString PdfPages::open(QIODevice* device) {
    silencePoppler();
    m_document = Poppler::Document::load(device);
    if (!m_document) {
        return QStringLiteral("PDF dosyası bozuk; okunamadı.");
    }
    if (m_document->isLocked()) {
        m_document.reset();
        return QStringLiteral("PDF dosyası şifreli; okunamadı. Tarayıcıda şifresiz kaydedip yeniden deneyiniz.");
    }
    const int pages = m_document->numPages();
    if (pages <= 0) {
        m_document.reset();
        return QStringLiteral("PDF dosyası bozuk: içinde sayfa bulunamadı.");
    }
    if (pages > MaxPages) {
        m_document.reset();
        return QStringLiteral("PDF dosyası çok büyük (%1 sayfa); en çok %2 sayfalık dosyalar okunur.")
            .arg(pages)
            .arg(MaxPages);
    }
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    return {};
}

int PdfPages::pageCount() const { return m_document ? m_document->numPages() : 0; }

QImage PdfPages::page(int index, QString* reason) const {
    const QString damaged = QStringLiteral("PDF dosyasının %1. sayfası bozuk; okunamadı.").arg(index + 1);
    const std::unique_ptr<Poppler::Page> page = m_document ? m_document->page(index) : nullptr;
    if (!page) {
        *reason = damaged;
        return {};
    }
    const QSizeF points = page->pageSizeF();
    // The negated comparisons also reject a size that is NaN.
    if (!(points.width() > 0) || !(points.height() > 0)) {
        *reason = damaged;
        return {};
    }
    // widest is the resolution at which the page's width in points (1/72 inch) fills
    // FrameWorkingWidth pixels, and the smaller of it and Dpi is used. A 612-point-wide page at
    // 200 dpi is 612 * 200 / 72 = 1700 pixels wide.
    const double widest = imaging::FrameWorkingWidth * 72.0 / points.width();
    const double dpi = std::min(Dpi, widest);
    // The pixel count is computed in double before rendering, so an enormous page is refused
    // without allocating its image.
    const double pixels = points.width() * dpi / 72.0 * (points.height() * dpi / 72.0);
    if (pixels > double(imaging::MaxPicturePixels)) {
        *reason = QStringLiteral("PDF dosyasının %1. sayfası çok büyük; okunamadı.").arg(index + 1);
        return {};
    }
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull()) {
        *reason = damaged;
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace capture
