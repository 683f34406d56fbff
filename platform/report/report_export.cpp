/*
 * Turns a prepared report into files and print jobs. A function-local registry holds one exporter
 * per format, built once with the built-in writers, and exportReport looks one up by id without
 * regard to case and calls its write. Page-based output (PDF and printing) goes through
 * paintPages, which sets each page's own layout before painting it. Image formats render each page
 * at 150 dpi, and the text-like formats read the report's lines and rows. All exporters read one
 * process-wide DocumentInfo, so setDocumentInfo has to come before an export for its title and
 * author to appear.
 */
#include "platform/report/report_export.h"
#include "platform/report/export_sheet.h"

#include "platform/report/export_file.h"
#include "platform/report/export_formats.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QPageRanges>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace report {

namespace {
QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// One DocumentInfo for the whole process: setDocumentInfo overwrites it and documentInfo returns a
// copy, so an exporter sees whatever was set last.
DocumentInfo& info() {
    static DocumentInfo i;
    return i;
}

// Stores the message only when the caller gave a place for it, and always returns false so a
// failing path can return its result directly.
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

// QPageSize gets the portrait form of the size, with the orientation set beside it: a 297 by 210
// mm page becomes a 210 by 297 size marked Landscape. Margins are zero, so the page is painted
// edge to edge.
QPageLayout pageLayout(const PreparedPage& page) {
    const QSizeF mm = page.size / unitsPerMm;
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Each listed page gets its own layout, so portrait and landscape pages can be mixed in one
// document. The first layout is set before the painter begins, because later pages change layout
// only just ahead of newPage(). Indexes may repeat, which printing uses for copies.
bool paintPages(const PreparedReport& report, const QList<int>& pages, QPagedPaintDevice* device, int resolution,
                QString* error) {
    if (report.pages.isEmpty())
        return fail(error, tr("Raporda sayfa yok"));
    if (pages.isEmpty())
        return fail(error, tr("Yazdırılacak sayfa yok"));
    device->setPageLayout(pageLayout(report.pages[pages.first()]));
    QPainter painter;
    if (!painter.begin(device))
        return fail(error, tr("Çıktı başlatılamadı"));
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            device->setPageLayout(pageLayout(report.pages[pages[i]]));
            device->newPage();
        }
        painter.save();
        // Page coordinates are scaled by resolution/96, so at 600 dpi the factor is 6.25; save and
        // restore keep the scale from piling up across pages.
        painter.scale(resolution / 96.0, resolution / 96.0);
        report.paintPage(pages[i], &painter);
        painter.restore();
    }
    painter.end();
    return true;
}

// Lists every page once, in order.
bool paintAll(const PreparedReport& report, QPagedPaintDevice* device, int resolution, QString* error) {
    QList<int> pages;
    for (int i = 0; i < report.pages.size(); ++i)
        pages << i;
    return paintPages(report, pages, device, resolution, error);
}

QString xmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// Every field is escaped before it enters the XMP packet, so markup characters in a title or a
// name cannot break the XML.
QByteArray xmpMetadata(const DocumentInfo& d) {
    const QString xmp =
        QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                       "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                       "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>"
                       "<xmp:CreatorTool>%4</xmp:CreatorTool>"
                       "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
            .arg(xmlEscaped(d.title), xmlEscaped(d.author), xmlEscaped(d.subject), xmlEscaped(d.creator));
    return xmp.toUtf8();
}

// A PDF text string as UTF-16 in hex, which needs no escaping.
QByteArray pdfString(const QString& text) {
    // After the byte-order mark, each UTF-16 unit becomes two bytes, high byte first: "Ab" gives
    // <FEFF00410062>.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

// QPdfWriter has no author or subject; they go into the document information
// dictionary here, and the cross-reference offsets behind it move along.
QByteArray withAuthorAndSubject(const QByteArray& pdf, const DocumentInfo& d) {
    // Rewrites the bytes only when there is something to add. It looks for object 1 opened as a
    // dictionary, the last xref table and the startxref after it, and returns the file untouched
    // when any of these is missing or out of order.
    if (d.author.isEmpty() && d.subject.isEmpty())
        return pdf;
    const QByteArray infoStart("1 0 obj\n<<\n");
    const qsizetype at = pdf.indexOf(infoStart);
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    if (at < 0 || xref < 0 || startxref < xref || at > xref)
        return pdf;
    QByteArray extra;
    if (!d.author.isEmpty())
        extra += "/Author " + pdfString(d.author) + '\n';
    if (!d.subject.isEmpty())
        extra += "/Subject " + pdfString(d.subject) + '\n';
    // Everything after the insertion point moves by delta bytes.
    const qsizetype insertAt = at + infoStart.size();
    const qsizetype delta = extra.size();

    // Copies everything up to and including the newline before xref, with the new entries placed
    // right after the dictionary opening.
    QByteArray out = pdf.left(insertAt) + extra + pdf.mid(insertAt, xref + 1 - insertAt);
    // The table: "xref", "0 N", then N entries of 20 bytes.
    const QList<QByteArray> tail = pdf.mid(xref + 1, startxref - xref - 1).split('\n');
    QList<QByteArray> fixed;
    for (const QByteArray& line : tail) {
        // Once split at newlines, an in-use entry is 19 bytes ending in " n ", and its first ten
        // digits are the offset. With insertAt 200 and delta 30, an offset of 15 stays and 900
        // becomes 930, written back as ten digits; free entries and header lines pass unchanged.
        if (line.size() == 19 && line.endsWith(" n ")) {
            const qlonglong offset = line.left(10).toLongLong();
            const qlonglong moved = offset >= insertAt ? offset + delta : offset;
            fixed << QByteArray::number(moved).rightJustified(10, '0') + line.mid(10);
        } else {
            fixed << line;
        }
    }
    out += fixed.join('\n');
    // The number after startxref is the xref table's own offset, which also lies past the
    // insertion point, so it moves by delta; the bytes after it are copied as they are.
    const qsizetype numberStart = startxref + qsizetype(strlen("startxref\n"));
    const qsizetype numberEnd = pdf.indexOf('\n', numberStart);
    const qlonglong xrefOffset = pdf.mid(numberStart, numberEnd - numberStart).trimmed().toLongLong();
    out += "startxref\n" + QByteArray::number(xrefOffset + delta) + pdf.mid(numberEnd);
    return out;
}

class PdfExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("pdf"); }
    QString title() const override { return tr("PDF dosyası"); }
    QString suffix() const override { return QStringLiteral("pdf"); }
    // The writer lives in an inner scope so that its destruction finishes the PDF into the buffer
    // before the bytes are patched and saved. Creator falls back to the author when it is empty.
    // The resolution passed to paintAll matches the writer's, so the page scale agrees.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        const DocumentInfo d = documentInfo();
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            const int resolution = 600;
            writer.setResolution(resolution);
            writer.setCreator(d.creator.isEmpty() ? d.author : d.creator);
            writer.setTitle(d.title);
            writer.setDocumentXmpMetadata(xmpMetadata(d));
            if (!paintAll(report, &writer, resolution, error))
                return false;
        }
        return writeExportFile(path, withAuthorAndSubject(pdf, d), error);
    }
};

// With one page the path is used as given. Otherwise the page number, counted from 1, joins the
// base name: karne.png on a three-page report gives karne_1.png, karne_2.png and karne_3.png.
QString pagePath(const QString& path, int page, int pageCount) {
    if (pageCount <= 1)
        return path;
    const QFileInfo fi(path);
    const QString base = fi.completeBaseName();
    const QString suffix = fi.suffix();
    return fi.dir().filePath(QStringLiteral("%1_%2%3").arg(base).arg(page + 1).arg(
        suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

class ImageExporter : public Exporter {
public:
    ImageExporter(const char* id, const char* format, QString title)
        : m_id(QLatin1String(id)), m_format(format), m_title(std::move(title)) {}
    QString id() const override { return m_id; }
    QString title() const override { return m_title; }
    // JPEG files get the shorter jpg suffix; every other format uses its id.
    QString suffix() const override { return m_id == QLatin1String("jpeg") ? QStringLiteral("jpg") : m_id; }
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        if (report.pages.isEmpty())
            return fail(error, tr("Raporda sayfa yok"));
        // Stops at the first page that cannot be written, and page files written before it stay on
        // disk.
        for (int i = 0; i < report.pages.size(); ++i) {
            const QString file = pagePath(path, i, report.pages.size());
            QImageWriter writer(file, m_format);
            if (!writer.write(report.renderPage(i, dpi)))
                return fail(error, cannotWriteMessage(file, writer.errorString()));
        }
        return true;
    }
    // Shared with TiffExporter, so both image paths render pages at the same resolution.
    static constexpr double dpi = 150;

private:
    QString m_id;
    QByteArray m_format;
    QString m_title;
};

// Uncompressed RGB TIFF, every page in one file; written here because Qt's
// TIFF plugin is not part of the base installation.
class TiffExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("tiff"); }
    QString title() const override { return tr("TIFF resmi"); }
    QString suffix() const override { return QStringLiteral("tif"); }
    // Writes the little-endian header, then for each page its pixel rows, the bits-per-sample
    // triple and the resolution pair, and only after them the page's directory. Each directory's
    // offset is patched into the four-byte link left by the header or by the previous directory,
    // and a zero link after the last page ends the chain. QSaveFile replaces the target only on
    // commit.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        if (report.pages.isEmpty())
            return fail(error, tr("Raporda sayfa yok"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return fail(error, cannotWriteMessage(path, file.errorString()));
        QDataStream out(&file);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("II", 2);
        out << quint16(42);
        // Position of the link to fill in once the first directory's offset is known.
        qint64 linkAt = file.pos();
        out << quint32(0);
        const double dpi = ImageExporter::dpi;
        for (int i = 0; i < report.pages.size(); ++i) {
            const QImage image = report.renderPage(i, dpi).convertToFormat(QImage::Format_RGB888);
            const quint32 dataAt = quint32(file.pos());
            // Only width*3 bytes are written per row, so any padding QImage keeps at the end of a
            // scanline stays out of the file.
            for (int y = 0; y < image.height(); ++y)
                out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 3);
            const quint32 dataSize = quint32(image.width() * 3 * image.height());
            const quint32 bitsAt = quint32(file.pos());
            out << quint16(8) << quint16(8) << quint16(8);
            const quint32 resolutionAt = quint32(file.pos());
            // One rational, dpi over 1, stored once and referenced by both resolution entries.
            out << quint32(dpi) << quint32(1);
            // A directory must start on an even offset, hence the pad byte.
            if (file.pos() % 2)
                out << quint8(0);
            const quint32 ifdAt = quint32(file.pos());
            // Seeks back to the pending link to store this directory's offset, then forward again
            // to write the directory.
            file.seek(linkAt);
            out << ifdAt;
            file.seek(ifdAt);
            struct Tag {
                quint16 tag, type;
                quint32 count, value;
            };
            const Tag tags[] = {
                {256, 4, 1, quint32(image.width())},
                {257, 4, 1, quint32(image.height())},
                {258, 3, 3, bitsAt},
                {259, 3, 1, 1},
                {262, 3, 1, 2},
                {273, 4, 1, dataAt},
                {277, 3, 1, 3},
                {278, 4, 1, quint32(image.height())},
                {279, 4, 1, dataSize},
                {282, 5, 1, resolutionAt},
                {283, 5, 1, resolutionAt},
                {296, 3, 1, 2},
            };
            out << quint16(std::size(tags));
            for (const Tag& t : tags) {
                out << t.tag << t.type << t.count;
                // A single 16-bit value fills the four-byte value field together with two zero
                // bytes. Every other entry takes all four bytes, including offsets such as bitsAt
                // and resolutionAt.
                if (t.type == 3 && t.count == 1)
                    out << quint16(t.value) << quint16(0);
                else
                    out << t.value;
            }
            // This directory's next link starts as zero and is overwritten if another page
            // follows.
            linkAt = file.pos();
            out << quint32(0);
        }
        // Stream errors are checked once at the end, together with the commit.
        if (out.status() != QDataStream::Ok || !file.commit())
            return fail(error, cannotWriteMessage(path, file.errorString()));
        return true;
    }
};

QString cssColor(const QColor& c) { return c.name(QColor::HexRgb); }

// The pictures of an HTML page, each stored once however often it prints
// (a logo on every report card): defined once, shown by reference.
class HtmlPictures {
public:
    // Pictures are compared by the SHA-1 of their PNG bytes. The first of a kind gets the next id
    // (p1, p2 and so on) and one definition, and every use, the first one included, is a small svg
    // that references the id and stretches it over r. A logo on 300 pages is encoded once and
    // referenced 300 times.
    QString tag(const QImage& image, const QRectF& r) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray key = QCryptographicHash::hash(png, QCryptographicHash::Sha1);
        QString id = m_ids.value(key);
        if (id.isEmpty()) {
            id = QStringLiteral("p%1").arg(m_ids.size() + 1);
            m_ids.insert(key, id);
            m_definitions += QStringLiteral("<image id=\"%1\" width=\"%2\" height=\"%3\" "
                                            "preserveAspectRatio=\"none\" href=\"data:image/png;base64,%4\"/>\n")
                                 .arg(id)
                                 .arg(image.width())
                                 .arg(image.height())
                                 .arg(QString::fromLatin1(png.toBase64()));
        }
        return QStringLiteral("<svg style=\"position:absolute;left:%1px;top:%2px;width:%3px;height:%4px\" "
                              "viewBox=\"0 0 %5 %6\" preserveAspectRatio=\"none\"><use href=\"#%7\"/></svg>\n")
            .arg(r.left())
            .arg(r.top())
            .arg(r.width())
            .arg(r.height())
            .arg(image.width())
            .arg(image.height())
            .arg(id);
    }
    // Empty when no picture was tagged, so a document without pictures gets no hidden svg.
    QString definitions() const {
        if (m_definitions.isEmpty())
            return {};
        return QStringLiteral("<svg width=\"0\" height=\"0\" style=\"position:absolute\"><defs>\n") + m_definitions +
               QStringLiteral("</defs></svg>\n");
    }

private:
    QHash<QByteArray, QString> m_ids;
    QString m_definitions;
};

class HtmlExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("html"); }
    QString title() const override { return tr("HTML belgesi"); }
    QString suffix() const override { return QStringLiteral("html"); }
    // The pages are built first and the picture definitions placed ahead of them, because the
    // definitions are complete only after every item has been seen.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        QString html =
            QStringLiteral(
                "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                "<style>.page{position:relative;border:1px solid #999;margin:8px 0;overflow:hidden}"
                ".t{position:absolute;overflow:hidden;box-sizing:border-box;padding:0 2px;white-space:pre-wrap}</style>"
                "</head><body>\n")
                .arg(documentInfo().title.toHtmlEscaped());
        HtmlPictures pictures;
        QString body;
        for (const PreparedPage& page : report.pages) {
            body += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                        .arg(qRound(page.size.width()))
                        .arg(qRound(page.size.height()));
            for (const PreparedItem& item : page.items)
                body += itemHtml(item, &pictures);
            body += QStringLiteral("</div>\n");
        }
        html += pictures.definitions() + body + QStringLiteral("</body></html>\n");
        return writeExportFile(path, html.toUtf8(), error);
    }

private:
    // Unturned text becomes a positioned div, with font, colour, fill, alignment and each framed
    // side written as CSS; the text is escaped, and pre-wrap in the style keeps its line breaks. A
    // picture with an image goes through the shared definitions.
    static QString itemHtml(const PreparedItem& item, HtmlPictures* pictures) {
        const ReportObject& o = item.object;
        const QRectF r = o.geometry;
        if (o.type == ObjectType::Text && o.rotation == 0) {
            QString style =
                QStringLiteral("left:%1px;top:%2px;width:%3px;height:%4px;font-family:'%5';font-size:%6pt;color:%7")
                    .arg(r.left())
                    .arg(r.top())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(o.font.family())
                    .arg(o.font.pointSizeF())
                    .arg(cssColor(o.textColor));
            if (o.font.bold())
                style += QStringLiteral(";font-weight:bold");
            if (o.font.italic())
                style += QStringLiteral(";font-style:italic");
            if (o.fillColor.isValid())
                style += QStringLiteral(";background:%1").arg(cssColor(o.fillColor));
            if (o.alignment & Qt::AlignHCenter)
                style += QStringLiteral(";text-align:center");
            else if (o.alignment & Qt::AlignRight)
                style += QStringLiteral(";text-align:right");
            const QString border = QStringLiteral("%1px solid %2").arg(o.frameWidth).arg(cssColor(o.frameColor));
            if (o.frameSides & FrameLeft)
                style += QStringLiteral(";border-left:") + border;
            if (o.frameSides & FrameTop)
                style += QStringLiteral(";border-top:") + border;
            if (o.frameSides & FrameRight)
                style += QStringLiteral(";border-right:") + border;
            if (o.frameSides & FrameBottom)
                style += QStringLiteral(";border-bottom:") + border;
            return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n").arg(style, o.text.toHtmlEscaped());
        }
        if (o.type == ObjectType::Picture && !item.picture.isNull())
            return pictures->tag(item.picture, r);
        // Lines, shapes, gradients, charts and turned texts go as pictures.
        const QRectF box = r.normalized().adjusted(-o.lineWidth, -o.lineWidth, o.lineWidth, o.lineWidth);
        if (box.width() < 1 || box.height() < 1)
            return {};
        // Painted at twice the size for sharper output, then shrunk back by the svg box.
        QImage image(box.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.scale(2, 2);
        p.translate(-box.topLeft());
        PreparedReport::paintItem(&p, item);
        p.end();
        return pictures->tag(image, box);
    }
};

// Turkish spreadsheets read "71,83" as a number and "71.83" as text: a
// number or percentage goes with the decimal comma and without its mark.
QString csvCell(const QString& cell) {
    // When readNumber or readPercent accepts the trimmed cell, its percent signs are removed and
    // points become commas, so "71.83" gives 71,83. Any other cell holding a semicolon, a quote or
    // a newline is quoted, with inner quotes doubled: a"b becomes "a""b". The remaining cells pass
    // unchanged.
    double value = 0;
    if (readNumber(cell.trimmed(), &value) || readPercent(cell.trimmed(), &value)) {
        QString number = cell.trimmed();
        number.remove(QLatin1Char('%'));
        return number.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return cell;
}

bool writeText(const QString& path, const QString& text, QString* error) {
    // UTF-8 with its mark, so spreadsheet programs read Turkish letters right.
    return writeExportFile(path, "\xEF\xBB\xBF" + text.toUtf8(), error);
}

class TextExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("txt"); }
    QString title() const override { return tr("Düz metin"); }
    QString suffix() const override { return QStringLiteral("txt"); }
    // Takes the lines of every page in order, drops blank ones, joins the rest with newlines and
    // ends the text with one.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        QStringList lines;
        for (int i = 0; i < report.pageCount(); ++i)
            for (const QString& line : report.pageLines(i))
                if (!line.trimmed().isEmpty())
                    lines << line;
        return writeText(path, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), error);
    }
};

class CsvExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("csv"); }
    QString title() const override { return tr("CSV dosyası"); }
    QString suffix() const override { return QStringLiteral("csv"); }
    // Each row of each page becomes one line with cells separated by semicolons; no header row is
    // added.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        QString text;
        for (int i = 0; i < report.pageCount(); ++i) {
            for (const QStringList& row : report.pageRows(i)) {
                QStringList cells;
                for (const QString& c : row)
                    cells << csvCell(c);
                text += cells.join(QLatin1Char(';')) + QLatin1Char('\n');
            }
        }
        return writeText(path, text, error);
    }
};

// Qt's writer stores a picture file for every place a picture stands: a
// logo on every report card made a file of megabytes. Files of the same
// bytes are kept once, every place pointing at the one kept.
void storePicturesOnce(QList<ZipEntry>* entries) {
    // The first Pictures/ file with given bytes is kept and each later twin is dropped. In
    // content.xml every quoted name of a dropped file is replaced by the kept one, and the
    // manifest loses the entries naming dropped files. Nothing changes when no two pictures match.
    QHash<QByteArray, QString> kept;
    QList<QPair<QString, QString>> replaced; // dropped file, file kept
    for (const ZipEntry& e : *entries) {
        if (!e.name.startsWith(QLatin1String("Pictures/")))
            continue;
        const QByteArray key = QCryptographicHash::hash(e.data, QCryptographicHash::Sha1);
        if (const auto it = kept.constFind(key); it != kept.constEnd())
            replaced << qMakePair(e.name, *it);
        else
            kept.insert(key, e.name);
    }
    if (replaced.isEmpty())
        return;
    QSet<QString> dropped;
    for (const auto& [from, to] : replaced)
        dropped.insert(from);
    entries->removeIf([&](const ZipEntry& e) { return dropped.contains(e.name); });
    for (ZipEntry& e : *entries) {
        if (e.name == QLatin1String("content.xml")) {
            QString xml = QString::fromUtf8(e.data);
            for (const auto& [from, to] : replaced)
                xml.replace(QLatin1Char('"') + from + QLatin1Char('"'), QLatin1Char('"') + to + QLatin1Char('"'));
            e.data = xml.toUtf8();
        } else if (e.name == QLatin1String("META-INF/manifest.xml")) {
            QString xml = QString::fromUtf8(e.data);
            for (const QString& from : dropped)
                xml.remove(QRegularExpression(
                    QStringLiteral("<manifest:file-entry[^>]*\"%1\"[^>]*/>").arg(QRegularExpression::escape(from))));
            e.data = xml.toUtf8();
        }
    }
}

class OdtExporter : public Exporter {
public:
    QString id() const override { return QStringLiteral("odt"); }
    QString title() const override { return tr("OpenDocument metin belgesi"); }
    QString suffix() const override { return QStringLiteral("odt"); }
    // Each page after the first opens with a block that forces a page break. Its pictures come
    // first, then its rows as a table as wide as its longest row, with at least one column. A page
    // without rows gets no table, and moving to End after a table leaves the cursor below it for
    // the next page.
    bool write(const PreparedReport& report, const QString& path, QString* error) const override {
        QTextDocument doc;
        doc.setMetaInformation(QTextDocument::DocumentTitle, documentInfo().title);
        QTextCursor cursor(&doc);
        int pictures = 0;
        for (int i = 0; i < report.pageCount(); ++i) {
            const QList<QStringList> rows = report.pageRows(i);
            if (i > 0) {
                QTextBlockFormat breakFormat;
                breakFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                cursor.insertBlock(breakFormat);
            }
            // The page's pictures (logo, photos) head its text, at their
            // printed size, left to right.
            bool anyPicture = false;
            for (const PreparedItem& item : report.pages[i].items) {
                if (item.object.type != ObjectType::Picture || item.picture.isNull())
                    continue;
                // Resource names keep counting across pages (resim1.png, resim2.png and so on), so
                // no two pictures share a name.
                const QUrl name(QStringLiteral("resim%1.png").arg(++pictures));
                doc.addResource(QTextDocument::ImageResource, name, item.picture);
                QTextImageFormat image;
                image.setName(name.toString());
                QSizeF size = item.picture.size();
                // Scaled to fit the printed box with the aspect ratio kept: a 400 by 200 picture
                // in a 100 by 100 box becomes 100 by 50.
                size.scale(item.object.geometry.size(), Qt::KeepAspectRatio);
                image.setWidth(size.width());
                image.setHeight(size.height());
                cursor.insertImage(image);
                cursor.insertText(QStringLiteral(" "));
                anyPicture = true;
            }
            if (anyPicture)
                cursor.insertBlock();
            int columns = 1;
            for (const QStringList& r : rows)
                columns = std::max(columns, int(r.size()));
            if (rows.isEmpty())
                continue;
            QTextTable* table = cursor.insertTable(rows.size(), columns);
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(rows[r][c]);
            cursor.movePosition(QTextCursor::End);
        }
        // Qt writes the document without its meta data: the package gets its
        // meta.xml, naming the program as creator, before it is saved.
        QByteArray package;
        QBuffer buffer(&package);
        buffer.open(QIODevice::WriteOnly);
        QTextDocumentWriter writer(&buffer, "odf");
        QList<ZipEntry> entries;
        if (!writer.write(&doc) || !readZip(package, &entries))
            return fail(error, cannotWriteMessage(path, tr("belge oluşturulamadı")));
        // The manifest gains an entry for meta.xml, and any meta.xml the writer made is removed
        // before this one is appended, so the package holds exactly one.
        for (ZipEntry& e : entries) {
            if (e.name == QLatin1String("META-INF/manifest.xml"))
                e.data.replace("</manifest:manifest>", "<manifest:file-entry manifest:full-path=\"meta.xml\" "
                                                       "manifest:media-type=\"text/xml\"/></manifest:manifest>");
        }
        entries.removeIf([](const ZipEntry& e) { return e.name == QLatin1String("meta.xml"); });
        entries << ZipEntry{QStringLiteral("meta.xml"), openDocumentMeta(documentInfo())};
        // Duplicate pictures are merged last, on the final entry list.
        storePicturesOnce(&entries);
        return writeZip(path, entries, error);
    }
};

// Built once on first use; the order here is the order all() reports.
QList<std::shared_ptr<Exporter>>& registry() {
    static QList<std::shared_ptr<Exporter>> list = [] {
        QList<std::shared_ptr<Exporter>> l;
        l << std::make_shared<PdfExporter>() << std::make_shared<ImageExporter>("png", "PNG", tr("PNG resmi"))
          << std::make_shared<ImageExporter>("bmp", "BMP", tr("BMP resmi"))
          << std::make_shared<ImageExporter>("jpeg", "JPEG", tr("JPEG resmi")) << std::make_shared<TiffExporter>()
          << std::make_shared<HtmlExporter>() << std::make_shared<TextExporter>() << std::make_shared<CsvExporter>()
          << std::make_shared<OdtExporter>() << std::make_shared<XlsxExporter>() << std::make_shared<ExcelXmlExporter>()
          << std::make_shared<OdsExporter>() << std::make_shared<RtfExporter>() << std::make_shared<MailExporter>()
          << std::make_shared<DotMatrixExporter>();
        return l;
    }();
    return list;
}

} // namespace

Exporter::~Exporter() = default;

// An exporter whose id equals one already listed takes its place and keeps its position; any other
// is appended. Ownership moves into the shared list.
void Exporters::add(std::unique_ptr<Exporter> exporter) {
    auto& list = registry();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i]->id() == exporter->id()) {
            list[i] = std::move(exporter);
            return;
        }
    }
    list.append(std::move(exporter));
}

// Matches without regard to case, so "PDF" finds the pdf exporter; an unknown id gives null.
const Exporter* Exporters::find(const QString& id) {
    for (const auto& e : registry())
        if (e->id().compare(id, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}

QList<const Exporter*> Exporters::all() {
    QList<const Exporter*> out;
    for (const auto& e : registry())
        out << e.get();
    return out;
}

void setDocumentInfo(const DocumentInfo& i) { info() = i; }
DocumentInfo documentInfo() { return info(); }

bool exportReport(const PreparedReport& report, const QString& id, const QString& path, QString* error) {
    const Exporter* e = Exporters::find(id);
    if (!e)
        return fail(error, tr("Bilinmeyen dışa aktarma biçimi: %1").arg(id));
    return e->write(report, path, error);
}

// Pages are zero-based here and page ranges one-based, hence i + 1. When the printer cannot make
// copies itself, the copies are spelled out: three pages and two copies give 0,1,2,0,1,2 when
// collated and 0,0,1,1,2,2 otherwise. A copy count below one counts as one.
QList<int> pagesToPrint(const QPrinter& printer, int pageCount, int currentPage) {
    QList<int> once;
    for (int i = 0; i < pageCount; ++i) {
        const bool wanted = printer.printRange() == QPrinter::PageRange     ? printer.pageRanges().contains(i + 1)
                            : printer.printRange() == QPrinter::CurrentPage ? i == currentPage
                                                                            : true;
        if (wanted)
            once << i;
    }
    if (printer.supportsMultipleCopies())
        return once;
    // A printer that makes no copies itself gets them one after another.
    const int copies = std::max(1, printer.copyCount());
    QList<int> pages;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            pages << once;
    } else {
        for (int i : once)
            for (int c = 0; c < copies; ++c)
                pages << i;
    }
    return pages;
}

// Prints at the printer's own resolution; currentPage counts only when the printer asks for the
// current page.
bool printReport(const PreparedReport& report, QPrinter* printer, QString* error, int currentPage) {
    return paintPages(report, pagesToPrint(*printer, report.pageCount(), currentPage), printer, printer->resolution(),
                      error);
}

} // namespace report
