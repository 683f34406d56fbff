#include "sheetpicture.h"

#include <QPainter>

#include <cmath>

namespace {

struct Box {
    int x, y, w, h;
};

int place(double percent, int extent) { return int(std::nearbyint(extent * percent / 100.0)); }

void mark(QPainter& p, const Box& box, double columnPercent, double rowPercent) {
    const QPointF centre(box.x + place(columnPercent, box.w), box.y + place(rowPercent, box.h));
    p.drawEllipse(centre, 6.5, 6.5);
}

void markLetter(QPainter& p, const Box& box, const QList<double>& columns, double rowPercent, const QString& alphabet,
                QChar letter) {
    if (letter == QLatin1Char('*')) {
        mark(p, box, columns.at(0), rowPercent);
        mark(p, box, columns.at(1), rowPercent);
        return;
    }
    const int at = alphabet.indexOf(letter);
    if (letter != QLatin1Char(' ') && at >= 0)
        mark(p, box, columns.at(at), rowPercent);
}

} // namespace

QImage sheetPicture(reader::SheetKind kind, const SheetMarks& marks) {
    const reader::KindLayout& layout = reader::kindLayout(kind);
    const double ratio = kind == reader::SheetKind::KTT ? 0.957 : kind == reader::SheetKind::SBS ? 1.227 : 1.153;
    const int boxHeight = 400;
    const Box box{0, 0, int(std::lround(boxHeight * ratio)), boxHeight};
    // The frame lines lie 5 pixels outside the box; paper and desk around.
    const int margin = 24;
    const int frameX = 60, frameY = 30;
    QImage image(box.w + 2 * frameX + 10, boxHeight + 2 * frameY + 10, QImage::Format_RGB32);
    image.fill(QColor(150, 150, 150));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(frameX - margin, frameY - margin, box.w + 10 + 2 * margin, boxHeight + 10 + 2 * margin, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int lineLeft = frameX, lineTop = frameY;
    const int lineRight = frameX + box.w + 10, lineBottom = frameY + boxHeight + 10;
    p.fillRect(lineLeft, lineTop, lineRight - lineLeft + 2, 2, Qt::black);
    p.fillRect(lineLeft, lineBottom, lineRight - lineLeft + 2, 2, Qt::black);
    p.fillRect(lineLeft, lineTop, 2, lineBottom - lineTop + 2, Qt::black);
    p.fillRect(lineRight, lineTop, 2, lineBottom - lineTop + 2, Qt::black);
    const Box inner{lineLeft + 5, lineTop + 5, box.w, box.h};

    // The printed bubbles: rings wider than the reader's sampling window, so
    // only filled bubbles count as marks.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    auto rings = [&](const QList<double>& columns, int firstRow, int rowCount) {
        for (double column : columns) {
            for (int r = firstRow; r < firstRow + rowCount; ++r)
                p.drawEllipse(
                    QPointF(inner.x + place(column, inner.w), inner.y + place(layout.rows.at(r - 1), inner.h)), 8.5,
                    8.5);
        }
    };
    rings(layout.numberColumns, 1, layout.numberRowCount);
    if (layout.sessionRow > 0)
        rings(layout.numberColumns, layout.sessionRow, 1);
    rings(layout.numberColumns, layout.bookletRow, 1);
    for (const QList<double>& block : layout.answerColumns)
        rings(block, 1, layout.answerRowCount);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);

    for (int c = 0; c < marks.number.size() && c < layout.numberColumns.size(); ++c) {
        const QChar digit = marks.number.at(c);
        if (digit.isDigit())
            mark(p, inner, layout.numberColumns.at(c), layout.rows.at(digit.digitValue()));
    }
    if (layout.sessionRow > 0 && !marks.session.isEmpty())
        markLetter(p, inner, layout.numberColumns, layout.rows.at(layout.sessionRow - 1), layout.sessionAlphabet,
                   marks.session.at(0));
    if (!marks.booklet.isEmpty())
        markLetter(p, inner, layout.numberColumns, layout.rows.at(layout.bookletRow - 1), layout.bookletAlphabet,
                   marks.booklet.at(0));
    for (int b = 0; b < marks.blocks.size() && b < layout.answerColumns.size(); ++b) {
        const QString& answers = marks.blocks.at(b);
        for (int r = 0; r < answers.size() && r < layout.answerRowCount; ++r)
            markLetter(p, inner, layout.answerColumns.at(b), layout.rows.at(r), layout.answerAlphabet, answers.at(r));
    }
    p.end();
    return image;
}

QImage kttSheet(const QString& number, const QString& booklet, const QString& answers) {
    const QString padded = answers.leftJustified(40, QLatin1Char(' '));
    return sheetPicture(reader::SheetKind::KTT, {number, QString(), booklet, {padded.left(20), padded.mid(20, 20)}});
}
