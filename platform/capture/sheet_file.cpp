/*
 * Opens a sheet file and gives its pages as RGB32 pictures, whether it is a PDF or a picture file
 * with one or more pages. open decides the kind from the file's first bytes, not its name, and
 * keeps the file open. A PDF is handed to PdfPages, which draws from the same file; other files
 * are decoded again from their start on every page call. close resets all state and runs before
 * each open and in the destructor.
 */
#include "platform/capture/sheet_file.h"

#include "platform/capture/file_access.h"
#include "platform/imaging/picture_decoder.h"

#include <QDir>

namespace capture {

SheetFile::SheetFile() = default;

SheetFile::~SheetFile() { close(); }

const QStringList& SheetFile::namePatterns() {
    static const QStringList patterns = {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                         QStringLiteral("*.bmp"), QStringLiteral("*.tif"),  QStringLiteral("*.tiff"),
                                         QStringLiteral("*.pdf")};
    return patterns;
}

// The suffixes are the patterns without their leading asterisk. The name must have something
// before the suffix, so a file named only .pdf does not count.
bool SheetFile::hasSheetName(const QString& fileName) {
    static const QStringList suffixes = [] {
        QStringList list;
        for (const QString& pattern : namePatterns())
            list << pattern.mid(1);
        return list;
    }();
    for (const QString& suffix : suffixes)
        if (fileName.endsWith(suffix, Qt::CaseInsensitive) && fileName.size() > suffix.size())
            return true;
    return false;
}

SheetFile::Opened SheetFile::open(const QString& path) {
    close();
    m_file.setFileName(path);
    m_openError = OpenRegularFile(path, m_file);
    if (!m_openError.isEmpty())
        return Opened::NotReadable;
    if (PdfPages::looksLikePdf(&m_file)) {
        m_pdf = std::make_unique<PdfPages>();
        m_openError = m_pdf->open(&m_file);
        if (!m_openError.isEmpty()) {
            // close clears m_openError, so the reason is saved and put back.
            const QString reason = m_openError;
            close();
            m_openError = reason;
            return Opened::Refused;
        }
        m_pages = m_pdf->pageCount();
        return Opened::Yes;
    }
    // A file that is no picture still has one page: decoding it tells why.
    m_pages = std::max(1, imaging::PicturePages(&m_file));
    return Opened::Yes;
}

QString SheetFile::openError() const { return m_openError; }

void SheetFile::close() {
    m_openError.clear();
    m_pdf.reset();
    m_file.close();
    m_pages = 0;
}

bool SheetFile::isOpen() const { return m_file.isOpen(); }

bool SheetFile::isPdf() const { return m_pdf != nullptr; }

QString SheetFile::path() const { return m_file.fileName(); }

int SheetFile::pageCount() const { return m_pages; }

QImage SheetFile::page(int index, QString* reason) {
    // A closed file and an out-of-range index give the same missing-page text, numbered from one.
    if (!isOpen() || index < 0 || index >= m_pages) {
        *reason = QStringLiteral("Resim okunamadı: dosyada %1. sayfa yok.").arg(index + 1);
        return {};
    }
    if (m_pdf)
        return m_pdf->page(index, reason);
    // Each decode reads the picture from the file's start.
    m_file.seek(0);
    const imaging::DecodedPicture picture = imaging::DecodePicture(&m_file, imaging::FrameLimits(), {}, index);
    if (!picture.ok()) {
        *reason = picture.errorText;
        return {};
    }
    return picture.image.convertToFormat(QImage::Format_RGB32);
}

} // namespace capture
