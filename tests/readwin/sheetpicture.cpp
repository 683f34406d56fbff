/*
 * Renders a camera-like picture of a filled answer sheet from a kind's layout tables and a
 * SheetMarks value. sheetPicture sizes the image from the printed frame and paints desk and paper
 * in pixels. It then switches the painter to layout units, rings every printed bubble and fills
 * one bubble per mark. markLetter maps a character to a column through an alphabet, and kttSheet
 * only packs forty answers into the two KTT blocks.
 */
#include "sheetpicture.h"

#include <QPainter>

#include <cmath>

namespace {

// Draws in design units: the painter maps the frame rectangle's top-left
// corner to the picture's frame origin.
void mark(QPainter& p, double x, double y) {
    // Uses whatever pen and brush the caller set, so the same call draws an outline ring or a
    // filled bubble.
    p.drawEllipse(QPointF(x, y), reader::bubbleDiameter / 2, reader::bubbleDiameter / 2);
}

// A '*' fills the row's first two columns, so the caller must pass at least two columns.
void markLetter(QPainter& p, const QList<double>& columns, double y, const QString& alphabet, QChar letter) {
    if (letter == QLatin1Char('*')) {
        mark(p, columns.at(0), y);
        mark(p, columns.at(1), y);
        return;
    }
    // A space, or a letter not in the alphabet (indexOf gives -1), leaves the row blank; any found
    // index must be below the column count.
    const int at = alphabet.indexOf(letter);
    if (letter != QLatin1Char(' ') && at >= 0)
        mark(p, columns.at(at), y);
}

} // namespace

QImage sheetPicture(reader::SheetKind kind, const SheetMarks& marks) {
    const reader::KindLayout& layout = reader::kindLayout(kind);
    // About 1.2 pixels per unit, as a 640 x 480 camera sees a sheet held
    // close; paper around the frame, a gray desk around the paper.
    const double scale = 400.0 / layout.frame.height();
    // The frame always comes out 400 pixels high; the image adds 2 × (24 + 36) = 120 pixels each
    // way, about 520 rows in all.
    const QSizeF frame = layout.frame * scale;
    const int margin = 24, desk = 36;
    QImage image(int(std::ceil(frame.width())) + 2 * (margin + desk),
                 int(std::ceil(frame.height())) + 2 * (margin + desk), QImage::Format_RGB32);
    image.fill(QColor(150, 150, 150));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(desk, desk, frame.width() + 2 * margin, frame.height() + 2 * margin), Qt::white);
    // Translate comes before scale so the desk and margin offsets stay in pixels while later
    // coordinates are layout units.
    p.translate(desk + margin, desk + margin);
    p.scale(scale, scale);
    p.setPen(QPen(Qt::black, reader::frameLineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(QPointF(0, 0), layout.frame));

    // The printed bubbles: thin rings, as the sheets print them.
    p.setPen(QPen(QColor(40, 40, 40), 0.3));
    auto rings = [&](const QList<double>& columns, const QList<double>& rows) {
        for (double x : columns)
            for (double y : rows)
                mark(p, x, y);
    };
    auto rowsOf = [](const reader::BubbleBlock& block) {
        QList<double> rows;
        for (int r = 0; r < block.rows; ++r)
            rows.append(block.row(r));
        return rows;
    };
    rings(layout.number.columns, rowsOf(layout.number));
    rings(layout.number.columns, {layout.bookletRow});
    for (const reader::BubbleBlock& block : layout.answerBlocks)
        rings(block.columns, rowsOf(block));

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Stops at the shorter of the string and the columns; digit d fills row d of its column, and
    // any non-digit leaves the column empty.
    for (int c = 0; c < marks.number.size() && c < layout.number.columns.size(); ++c) {
        const QChar digit = marks.number.at(c);
        if (digit.isDigit())
            mark(p, layout.number.columns.at(c), layout.number.row(digit.digitValue()));
    }
    if (layout.sessionRow > 0 && !marks.session.isEmpty())
        markLetter(p, layout.number.columns, layout.sessionRow, layout.sessionAlphabet, marks.session.at(0));
    if (!marks.booklet.isEmpty())
        markLetter(p, layout.number.columns, layout.bookletRow, layout.bookletAlphabet, marks.booklet.at(0));
    // LGS sheets print no third block: its answers are left out.
    const QList<int> blocks = kind == reader::SheetKind::LGS ? QList<int>{0, 1, 3, 4} : QList<int>{0, 1, 2, 3, 4};
    // On LGS, layout blocks 0-3 take marks.blocks 0, 1, 3 and 4; an absent entry gives an empty
    // string through value(), and answers past block.rows are dropped.
    for (int b = 0; b < layout.answerBlocks.size(); ++b) {
        const reader::BubbleBlock& block = layout.answerBlocks.at(b);
        const QString answers = marks.blocks.value(blocks.at(b));
        for (int r = 0; r < answers.size() && r < block.rows; ++r)
            markLetter(p, block.columns, block.row(r), layout.answerAlphabet, answers.at(r));
    }
    p.end();
    return image;
}

QImage kttSheet(const QString& number, const QString& booklet, const QString& answers) {
    // Keeps only characters 0-39, split 20 and 20: "ABC" becomes "ABC" plus 17 spaces, then a
    // block of 20 spaces.
    const QString padded = answers.leftJustified(40, QLatin1Char(' '));
    return sheetPicture(reader::SheetKind::KTT, {number, QString(), booklet, {padded.left(20), padded.mid(20, 20)}});
}
