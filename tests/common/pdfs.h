#pragma once

// PDF files for the tests, as copiers and document scanners write them, and
// as they arrive damaged or locked.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

// One page per picture, the picture filling the page.
inline QByteArray pdfOfPages(const QList<QImage>& pages, const QPageSize& size = QPageSize(QPageSize::A4)) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(size);
        writer.setPageMargins(QMarginsF());
        writer.setResolution(200);
        QPainter painter(&writer);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawImage(QRect(QPoint(), QSize(writer.width(), writer.height())), pages[i]);
        }
    }
    return buffer.data();
}

// A PDF of blank pages, for counts only.
inline QByteArray pdfOfBlankPages(int count) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A7));
        QPainter painter(&writer);
        for (int i = 1; i < count; ++i)
            writer.newPage();
    }
    return buffer.data();
}

// A one-page PDF locked with a password the program does not know.
inline QByteArray lockedPdf() {
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets << out.size();
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    // Owner and user keys of no password the program can guess.
    object("<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + QByteArray(64, '7') + "> /U <" + QByteArray(64, 'a') + "> >>");
    const qsizetype xref = out.size();
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<" + QByteArray(32, '1') + "><" + QByteArray(32, '1') +
           ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}
