/*
 * Renders the program's blank answer sheet once at print resolution, then, for each filling,
 * paints pencil marks on a copy, cuts out the paper and either poses it before a simulated camera
 * or lays it on a simulated scanner bed. Each candidate picture is written as JPEG, decoded
 * through the picture decoder the reading windows use, and run through the reader's head and body
 * passes. The first picture whose number, booklet, answers and doubt flags all match the filling
 * is returned. firstReadable loops over light-mark sizes while the photo or scan callback loops
 * over poses or placings, so one filling may be drawn and read many times.
 */
#include "sample/sheetphoto.h"

#include "platform/imaging/picture_decoder.h"
#include "sheets/reader/pipeline.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace sample {

namespace {

// The page is printed at this resolution before the camera takes it in.
constexpr double printDpi = 200;
// Design units are taken as 96 per inch, so this turns them into pixels of the 200 dpi render: a
// 16-unit digit step becomes about 33.3 pixels.
constexpr double printScale = printDpi / 96;
// A pencil mark covers most of its bubble; a light one only a dot of it.
constexpr double pencilRadius = 4.5;
// How light a dot reads depends on the pose; these sizes are tried in turn.
constexpr double faintRadii[] = {2.0, 2.1, 1.9, 2.2, 2.05, 1.95};

// The answer texts the reader gives for a filling, in the order it gives them.
QStringList answerTexts(const sheets::SheetDescription& sheet, const QStringList& blocks) {
    // A 40-question sheet gives one text joining blocks 0 and 1, SBS-TEOG gives one text per
    // block, and LGS falls through to a verbal text from blocks 0 and 1 and a numerical one from
    // blocks 2 and 3; absent blocks count as empty through value().
    switch (sheet.family) {
    case sheets::SheetFamily::Questions40:
        return {blocks.value(0) + blocks.value(1)};
    case sheets::SheetFamily::SbsTeog:
        return blocks;
    case sheets::SheetFamily::Lgs:
        break;
    }
    // The reader takes 25 rows of the last block, which prints fewer.
    const QString numerical = blocks.value(2) + blocks.value(3);
    // Padding to 50 makes unprinted rows compare as blanks: for example, 25 and 20 letters join to
    // 45 and gain five spaces.
    return {blocks.value(0) + blocks.value(1), numerical.leftJustified(50, u' ')};
}

// The answer texts, or their doubt flags, as the reader gave them.
template <typename Texts> QStringList readTexts(const sheets::SheetDescription& sheet, const Texts& t) {
    // This mirrors answerTexts field by field and is used both on the texts and on their doubts,
    // so answers and flags are compared in the same layout.
    switch (sheet.family) {
    case sheets::SheetFamily::Questions40:
        return {t.SheetAnswers};
    case sheets::SheetFamily::SbsTeog:
        return {t.SheetBlock1, t.SheetBlock2, t.SheetBlock3, t.SheetBlock4, t.SheetBlock5};
    case sheets::SheetFamily::Lgs:
        break;
    }
    return {t.SheetVerbal, t.SheetNumerical};
}

} // namespace

// Only page 0 is used, and every mark is placed relative to the top-left of its first item whose
// name starts with "Cerceve"; on failure m_error is set, m_page stays null, and ok() then stops
// firstReadable.
SheetPhotographer::SheetPhotographer(sheets::SheetChoice choice, QSize view)
    : m_sheet(sheets::sheetDescription(choice)), m_view(view) {
    report::Report print;
    print.content() = sheets::buildSheetTemplate(m_sheet, false);
    if (!print.prepare()) {
        m_error = print.errorString();
        return;
    }
    for (const report::PreparedItem& item : print.prepared().pages[0].items) {
        if (item.object.name.startsWith(QLatin1String("Cerceve"))) {
            m_frame = item.object.geometry;
            break;
        }
    }
    if (m_frame.isEmpty()) {
        m_error = QStringLiteral("Cevap kağıdının çerçevesi bulunamadı.");
        return;
    }
    // Rendered once and converted to RGB32 so marked() can paint on a fresh copy for each filling.
    m_page = print.renderPage(0, printDpi).convertToFormat(QImage::Format_RGB32);
}

// The painter is scaled by printScale and moved to the frame, so marks use the sheet's design
// units; digit d of a number column sits at digitTop + 16·d, so a 7 lies 112 units lower.
// Non-digits leave the column blank, and only four columns are drawn. An empty booklet draws
// nothing.
QImage SheetPhotographer::marked(const SheetFilling& filling, double faintRadius) const {
    QImage page = m_page;
    QPainter pen(&page);
    pen.setRenderHint(QPainter::Antialiasing);
    pen.scale(printScale, printScale);
    pen.translate(m_frame.topLeft());
    pen.setPen(Qt::NoPen);
    pen.setBrush(QColor(50, 50, 58));
    const auto mark = [&pen](double x, double y, double radius = pencilRadius) {
        pen.drawEllipse(QPointF(x, y), radius, radius);
    };
    for (int column = 0; column < 4 && column < filling.number.size(); ++column) {
        if (filling.number[column].isDigit())
            mark(m_sheet.numberColumns[column], m_sheet.digitTop + 16 * filling.number[column].digitValue());
    }
    const qsizetype booklet = m_sheet.bookletLetters.indexOf(filling.booklet);
    if (!filling.booklet.isEmpty() && booklet >= 0)
        mark(m_sheet.numberColumns[m_sheet.bookletColumns[booklet]], m_sheet.bookletRow);
    // Rows past the block's printed rows or the filling's text are skipped, and a character not
    // among the sheet's letters, such as a space, leaves the row blank; light marks use
    // faintRadius instead of pencilRadius.
    for (int b = 0; b < m_sheet.blocks.size() && b < filling.blocks.size(); ++b) {
        const sheets::AnswerBlock& block = m_sheet.blocks[b];
        for (int row = 0; row < block.rows && row < filling.blocks[b].size(); ++row) {
            const qsizetype letter = m_sheet.letters.indexOf(filling.blocks[b][row]);
            if (letter >= 0)
                mark(block.columns[letter], block.firstRow + row * block.pitch,
                     filling.faint.contains(QPoint(b, row)) ? faintRadius : pencilRadius);
        }
    }
    return page;
}

// The paper around the frame: captions and number boxes above it, a cut
// margin on the other sides.
QImage SheetPhotographer::paper(const QImage& page) const {
    // The frame grows by 24 units on the left, right and bottom and by 44 on top; at printScale ≈
    // 2.08, 44 units are about 92 pixels. toAlignedRect rounds outward to whole pixels.
    const QRectF cut = m_frame.adjusted(-24, -44, 24, 24);
    return page.copy(QRectF(cut.topLeft() * printScale, cut.size() * printScale).toAlignedRect());
}

QByteArray SheetPhotographer::firstReadable(const SheetFilling& filling,
                                            const std::function<QByteArray(const QImage&)>& take) const {
    if (!ok())
        return {};
    // With no light marks the radius changes nothing, so only the first size is tried; otherwise
    // each size gets a full round of takes.
    for (const double faint : faintRadii) {
        if (const QByteArray file = take(marked(filling, faint)); !file.isEmpty())
            return file;
        if (filling.faint.isEmpty())
            break;
    }
    return {};
}

// The paper is resized from 200 dpi to dpi; at 300 it grows 1.5 times onto a 2480×3508 A4 bed.
// Placing p sits at dpi/4 + p·dpi/10 across and dpi/4 + p·dpi/15 down, so at 300 dpi place 2 is at
// (135, 115).
QByteArray SheetPhotographer::scan(const SheetFilling& filling, int dpi) const {
    return firstReadable(filling, [&](const QImage& page) {
        const QImage sheet = paper(page);
        const QImage scanned =
            sheet.scaled(sheet.size() * (dpi / printDpi), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Laid a little differently each try, near the bed's corner.
        for (int place = 0; place < 6; ++place) {
            QImage bed(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
            bed.fill(Qt::white);
            QPainter(&bed).drawImage(QPoint(dpi / 4 + place * dpi / 10, dpi / 4 + place * dpi / 15), scanned);
            if (const QByteArray file = readableFile(bed, filling); !file.isEmpty())
                return file;
        }
        return QByteArray();
    });
}

QImage heldBeforeCamera(const QImage& paper, QSizeF print, QSize view, double share, double angle, QPointF shift,
                        const QColor& background) {
    // Scaling by the tighter ratio keeps the print inside share of both sides. The paper is
    // centred at the view's middle plus shift and rotated about its own centre, and anything past
    // the view's edge is clipped.
    const double scale = std::min(view.height() * share / print.height(), view.width() * share / print.width());
    const QImage held = paper.scaled(paper.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage photo(view, QImage::Format_RGB32);
    photo.fill(background);
    QPainter camera(&photo);
    camera.setRenderHint(QPainter::SmoothPixmapTransform);
    camera.translate(QPointF(view.width() / 2.0, view.height() / 2.0) + shift);
    camera.rotate(angle);
    camera.drawImage(QPointF(-held.width() / 2.0, -held.height() / 2.0), held);
    return photo;
}

QImage SheetPhotographer::posed(const QImage& page, double angle, QPointF shift) const {
    // The print counts the frame and 36 of the 44 caption units above it but no side margins, so
    // the cut paper itself spills a little past 0.9 of the view.
    const QSizeF print = m_frame.adjusted(0, -36, 0, 0).size() * printScale;
    // In a 1280×720 view the lens pass goes to 853×480 and back.
    const QImage photo = heldBeforeCamera(paper(page), print, m_view, 0.9, angle, shift, QColor(146, 138, 126));
    // The lens softens every edge: down to two thirds and back.
    return photo.scaled(m_view * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(m_view, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The body is read only after the head is accepted and its number matches the filling's number,
// once normalised. Only the first wanted.size() read texts are compared, so any extra ones are
// ignored, and the booklet must match exactly, empty included.
bool SheetPhotographer::readsBack(const QImage& photo, const SheetFilling& filling) const {
    const reader::SheetKind kind = sheets::readerKindOf(m_sheet.family);
    reader::SheetTexts texts;
    reader::SheetHead head = reader::readSheetHead(photo, kind, {}, texts);
    if (!head.accepted || texts.SheetNumber != reader::normaliseSheetNumber(filling.number))
        return false;
    reader::readSheetBody(head, kind, {}, texts);
    const QStringList wanted = answerTexts(m_sheet, filling.blocks);
    // Only the light marks are flagged, each of them.
    QStringList doubts;
    for (const QString& block : filling.blocks)
        doubts << QString(block.size(), u' ');
    for (const QPoint& at : filling.faint)
        doubts[at.x()][at.y()] = u'?';
    return texts.SheetBooklet == filling.booklet && readTexts(m_sheet, texts).mid(0, wanted.size()) == wanted &&
           readTexts(m_sheet, texts.doubts).mid(0, wanted.size()) == answerTexts(m_sheet, doubts);
}

// The returned bytes are the JPEG that was checked, not the image, so callers store exactly what
// read back.
QByteArray SheetPhotographer::readableFile(const QImage& picture, const SheetFilling& filling) const {
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(picture))
        return {};
    // Read back as the reading windows take a file: through the one decoder.
    const imaging::DecodedPicture frame = imaging::DecodePictureBytes(file, imaging::FrameLimits());
    return frame.ok() && readsBack(frame.image, filling) ? file : QByteArray();
}

// The angles alternate in sign, and the shift grows by 3 pixels across and 2 down per pose, from
// (−6, −4) to (9, 6).
QByteArray SheetPhotographer::photo(const SheetFilling& filling) const {
    return firstReadable(filling, [&](const QImage& page) {
        const double angles[] = {0.7, -1.1, 1.6, -0.4, 2.2, -1.9};
        for (int pose = 0; pose < int(std::size(angles)); ++pose) {
            const QImage shot = posed(page, angles[pose], QPointF(3.0 * pose - 6, 2.0 * pose - 4));
            if (const QByteArray file = readableFile(shot, filling); !file.isEmpty())
                return file;
        }
        return QByteArray();
    });
}

} // namespace sample
