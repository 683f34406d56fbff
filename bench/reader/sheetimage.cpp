/*
 * Draws answer sheets as vectors at their printed geometry and turns them into test pictures.
 * printedGeometry gives each form's frame size and the positions of its number, booklet and answer
 * bubbles. drawSheet paints a sheet and its marks in those units, with the frame's top-left at the
 * origin; renderSheet puts that drawing on a flat page and cameraShot puts it in a camera frame.
 * heldSheet makes several slightly moved camera frames of one sheet, sampleMarks fills a sheet
 * with a fixed answer pattern, and expectedTexts gives the texts the reader should return for the
 * same marks, so a drawing and its expected reading both come from one SheetMarks.
 */
#include "bench/reader/sheetimage.h"

#include "sheets/reader/pipeline.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace sheetimage {

namespace {

// Bubble size in the sheet's drawing units; a full mark is exactly as wide as the bubble it fills.
constexpr double bubbleDiameter = 12.85;
constexpr double markDiameter = bubbleDiameter;
// Printed parts are drawn in ink and pencil marks in a lighter grey.
const QColor ink(20, 20, 20);
const QColor pencil(70, 70, 75);

// Answer column positions of the five SBS blocks, four columns each, in the frame's units.
const QList<QList<double>> sbsBlocks{{128.66, 144.53, 160.41, 176.28},
                                     {208.06, 223.94, 239.81, 255.69},
                                     {287.43, 303.31, 319.18, 335.06},
                                     {366.74, 382.61, 398.49, 414.36},
                                     {445.86, 461.74, 477.61, 493.49}};
// Positions of the four student-number columns, shared by every form; the booklet and session
// bubbles also sit on these columns.
const QList<double> wideNumberColumns{31.77, 47.65, 63.90, 80.91};

// The 40-question forms print a question number beside every block; the other forms print one only
// beside the first block.
bool hasAnswerLetters(SheetForm form) { return form == SheetForm::Questions40 || form == SheetForm::Questions40ABC; }

// The styles that leave a bubble read as unmarked.
bool readsAsNoMark(QChar style) { return style == u't' || style == u'd' || style == u'e'; }

// The first count letters of A to E: 3 gives ABC, 4 gives ABCD.
QString letters(int count) { return QStringLiteral("ABCDE").left(count); }

} // namespace

// Questions40ABC counts as KTT, TEOG1 and TEOG2 count as SBS, and every form not named here,
// including the three LGS forms, counts as LGS.
reader::SheetKind kindOf(SheetForm form) {
    switch (form) {
    case SheetForm::Questions40:
    case SheetForm::Questions40ABC:
        return reader::SheetKind::KTT;
    case SheetForm::SBS:
    case SheetForm::TEOG1:
    case SheetForm::TEOG2:
        return reader::SheetKind::SBS;
    default:
        return reader::SheetKind::LGS;
    }
}

namespace {

// Gives count positions spaced pitch apart from first: pitched(16.72, 16, 10) runs 16.72, 32.72, …
// 160.72.
QList<double> pitched(double first, double pitch, int count) {
    QList<double> rows;
    for (int i = 0; i < count; ++i)
        rows.append(first + pitch * i);
    return rows;
}

} // namespace

// Derived forms start from a base form and cut it down. Questions40ABC keeps the first three
// columns of each block. TEOG1 and TEOG2 keep the first three SBS blocks, with the session mark in
// number column 0 or 3. LGS1 keeps LGS blocks 0 and 1 with column 0, and LGS2 keeps blocks 2 and 3
// with column 3.
PrintedGeometry printedGeometry(SheetForm form) {
    switch (form) {
    case SheetForm::Questions40ABC: {
        PrintedGeometry g = printedGeometry(SheetForm::Questions40);
        for (QList<double>& columns : g.blockColumns)
            columns = columns.mid(0, 3);
        return g;
    }
    case SheetForm::Questions40:
        // The 40-question sheet: four booklet columns and two answer blocks, each of 20 rows and
        // five columns.
        return {322.39,
                336.76,
                wideNumberColumns,
                pitched(16.72, 16, 10),
                0,
                320.22,
                {0, 1, 2, 3},
                {{128.62, 144.50, 160.37, 176.24, 192.87}, {240.87, 256.75, 273.00, 289.25, 305.13}},
                {pitched(16.72, 15.973, 20), pitched(16.72, 15.973, 20)},
                -1};
    case SheetForm::SBS:
    case SheetForm::TEOG1:
    case SheetForm::TEOG2: {
        // The last two SBS blocks' rows start 0.18 units higher than those of the first three, at
        // the same pitch.
        const QList<double> rows = pitched(15.21, 15.951, 25);
        const QList<double> laterRows = pitched(15.03, 15.951, 25);
        // 15.21 + 160 lies one 16-unit pitch past the last digit row (15.21 + 9 × 16 = 159.21).
        PrintedGeometry g{510.24,
                          415.75,
                          wideNumberColumns,
                          pitched(15.21, 16, 10),
                          15.21 + 160,
                          398.04,
                          {0, 3},
                          sbsBlocks,
                          {rows, rows, rows, laterRows, laterRows},
                          -1};
        // Only the TEOG forms are cut down here; SBS keeps all five blocks.
        if (form != SheetForm::SBS) {
            g.blockColumns = g.blockColumns.mid(0, 3);
            g.blockRows = g.blockRows.mid(0, 3);
            g.sessionColumn = form == SheetForm::TEOG1 ? 0 : 3;
        }
        return g;
    }
    // The three LGS forms fall through to the shared LGS geometry below the switch.
    case SheetForm::LGS:
    case SheetForm::LGS1:
    case SheetForm::LGS2:
        break;
    }
    // The fourth LGS block has only 15 rows. The LGS blocks skip the middle SBS block position,
    // jumping from about 256 to 367.
    const QList<double> rows = pitched(15.59, 15.95, 25);
    PrintedGeometry g{510.24,
                      442.58,
                      wideNumberColumns,
                      pitched(15.59, 16, 10),
                      15.59 + 160,
                      430.17,
                      {0, 3},
                      {{128.66, 144.53, 160.41, 176.28},
                       {208.00, 223.87, 239.74, 255.62},
                       {366.77, 382.64, 398.52, 414.39},
                       {446.10, 461.98, 477.85, 493.72}},
                      {rows, rows, rows, rows.mid(0, 15)},
                      -1};
    if (form == SheetForm::LGS1) {
        g.blockColumns = g.blockColumns.mid(0, 2);
        g.blockRows = g.blockRows.mid(0, 2);
        g.sessionColumn = 0;
    } else if (form == SheetForm::LGS2) {
        g.blockColumns = g.blockColumns.mid(2, 2);
        g.blockRows = g.blockRows.mid(2, 2);
        g.sessionColumn = 3;
    }
    return g;
}

// Draws the sheet flat at s image pixels per sheet unit, on white paper with paperMargin around
// the frame; the size is rounded up so that the margin is never cut off.
QImage renderSheet(SheetForm form, const SheetMarks& marks, double s) {
    const PrintedGeometry g = printedGeometry(form);
    const QSize size(int(std::ceil((g.frameWidth + 2 * paperMargin) * s)),
                     int(std::ceil((g.frameHeight + 2 * paperMargin) * s)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);
    // After the scale and translate, the frame's top-left sits paperMargin units in from the image
    // corner, which is the origin drawSheet expects.
    p.translate(paperMargin, paperMargin);
    drawSheet(p, form, marks);
    return image;
}

// Paints in sheet units, with the frame's top-left at the origin, through whatever transform the
// painter already carries. save and restore leave the painter's pen, brush and font as they were.
void drawSheet(QPainter& p, SheetForm form, const SheetMarks& marks) {
    const PrintedGeometry g = printedGeometry(form);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Paints the paper white out to the margin first, which covers the background when the sheet
    // is drawn into a camera view.
    p.drawRect(QRectF(-paperMargin, -paperMargin, g.frameWidth + 2 * paperMargin, g.frameHeight + 2 * paperMargin));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    p.setFont(font);
    // A pen width of 0 draws one device pixel wide at any scale.
    p.setPen(QPen(ink, 0));
    p.drawText(QPointF(g.numberColumns[0] - 6, -8), QStringLiteral("Öğrenci Numarası"));

    p.setPen(QPen(ink, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, g.frameWidth, g.frameHeight));

    // Thin rules between the blocks, as the sheets print them: midway between
    // the bubbles on their left and the question numbers of the block (on a
    // 3-option sheet, where the reader's fifth column would lie).
    p.setPen(QPen(ink, 0.5));
    // Worked for the first Questions40 block: before = 80.91 + 6.425 = 87.335, the block's left
    // limit is 128.62 - 6.425 - 14 = 108.195, and the rule falls at 97.765.
    for (int b = 0; b < g.blockColumns.size(); ++b) {
        const double before = (b == 0 ? g.numberColumns.last() : g.blockColumns[b - 1].last()) + bubbleDiameter / 2;
        const double x = (before + g.blockColumns[b].first() - bubbleDiameter / 2 - 14) / 2;
        p.drawLine(QPointF(x, 4), QPointF(x, g.frameHeight - 4));
    }

    auto bubble = [&](double x, double y) {
        p.setPen(QPen(ink, 0.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(x, y), bubbleDiameter / 2, bubbleDiameter / 2);
    };
    auto mark = [&](double x, double y, const QColor& colour) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(x, y), markDiameter / 2, markDiameter / 2);
    };
    const double r = markDiameter / 2;
    // Draws one bubble's mark in a style. g is a grey fill, p a pencil fill with a quarter left
    // out, o an oversized fill that spills past the bubble, t a tick, d a small dot and e a very
    // pale fill; anything else, including the default f, is a full pencil fill.
    auto styled = [&](double x, double y, QChar style) {
        const QPointF c(x, y);
        switch (style.unicode()) {
        case 'g':
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(150, 150, 150));
            p.drawEllipse(c, 0.95 * r, 0.95 * r);
            break;
        case 'p': {
            QPainterPath part;
            part.moveTo(c);
            // Qt counts angles anticlockwise from three o'clock, so the arc starts at the top and
            // sweeps 270°, leaving the top-right quarter empty.
            part.arcTo(QRectF(c - QPointF(r, r), QSizeF(2 * r, 2 * r)), 90, 270);
            p.fillPath(part, pencil);
            break;
        }
        case 'o':
            p.setPen(Qt::NoPen);
            p.setBrush(pencil);
            p.drawEllipse(c + QPointF(1.5, -1), 1.2 * r, 1.15 * r);
            break;
        case 't':
            p.setPen(QPen(ink, 0.8, Qt::SolidLine, Qt::RoundCap));
            p.drawPolyline(QPolygonF{c + QPointF(-3, 0), c + QPointF(-1, 3), c + QPointF(4, -4)});
            break;
        case 'd':
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(c + QPointF(1, 1), 0.9, 0.9);
            break;
        case 'e':
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(218, 218, 218));
            p.drawEllipse(c, 0.95 * r, 0.95 * r);
            break;
        default:
            mark(x, y, pencil);
            break;
        }
    };
    auto label = [&](double x, double y, const QString& text) {
        p.setPen(QPen(ink, 0));
        p.drawText(QRectF(x - 6, y - 5, 12, 10), Qt::AlignCenter, text);
    };

    // Ten digit rows, each with its label and an empty bubble in each of the four number columns.
    for (int d = 0; d < 10; ++d) {
        const double y = g.digitRows[d];
        label(g.numberColumns[0] - 13, y, QString::number(d));
        for (int c = 0; c < 4; ++c)
            bubble(g.numberColumns[c], y);
    }
    const QColor numberColour = marks.coded ? ink : pencil;
    // Only the first four characters are drawn. '*' fills rows 1 and 2 of its column as a double
    // mark, a digit fills its own row, and any other character leaves the column empty.
    for (int c = 0; c < 4 && c < marks.number.size(); ++c) {
        const QChar digit = marks.number[c];
        if (digit == u'*') {
            mark(g.numberColumns[c], g.digitRows[1], numberColour);
            mark(g.numberColumns[c], g.digitRows[2], numberColour);
        } else if (digit.isDigit()) {
            mark(g.numberColumns[c], g.digitRows[digit.digitValue()], numberColour);
        }
    }
    // A coded sheet gets its number in ink, plus one ink mark 16 units below digit row 9 in the
    // second column.
    if (marks.coded)
        mark(g.numberColumns[1], g.digitRows[9] + 16, ink);
    if (g.sessionColumn >= 0)
        mark(g.numberColumns[g.sessionColumn], g.sessionRow, ink);

    // There are as many booklet letters, from A to D, as booklet columns. '*' fills the first two
    // as a double mark, and a letter beyond them draws nothing.
    const QString bookletLetters = QStringLiteral("ABCD").left(g.bookletColumns.size());
    for (int i = 0; i < g.bookletColumns.size(); ++i) {
        const double x = g.numberColumns[g.bookletColumns[i]];
        bubble(x, g.bookletRow);
        if (marks.booklet == bookletLetters[i] || (marks.booklet == u'*' && i < 2))
            mark(x, g.bookletRow, pencil);
    }
    p.setPen(QPen(ink, 0));
    p.drawText(QPointF(g.numberColumns[0] - 6, g.bookletRow - 9), QStringLiteral("Kitapçık Türü"));

    for (int b = 0; b < g.blockColumns.size(); ++b) {
        const QList<double>& columns = g.blockColumns[b];
        const QString abc = letters(int(columns.size()));
        const QString answers = marks.blocks.value(b);
        const QString styles = marks.styles.value(b);
        for (int q = 0; q < g.blockRows[b].size(); ++q) {
            const double y = g.blockRows[b][q];
            if (hasAnswerLetters(form) || b == 0)
                label(columns[0] - 12, y, QString::number(q + 1));
            for (double x : columns)
                bubble(x, y);
            // A missing answer counts as blank; a missing style counts as f, the full pencil mark.
            const QChar a = q < answers.size() ? answers[q] : QChar(u' ');
            const QChar style = q < styles.size() ? styles[q] : QChar(u'f');
            // '*' marks the first two columns, and style y adds a dot in the third; style x adds a
            // dot in the column after the answer, wrapping to the first. The dot uses style d,
            // which expectedTexts counts as no mark, so it leaves the expected answer unchanged.
            if (a == u'*') {
                styled(columns[0], y, style);
                styled(columns[1], y, style);
                if (style == u'y')
                    styled(columns[2], y, u'd');
            } else if (abc.contains(a)) {
                const int at = int(abc.indexOf(a));
                styled(columns[at], y, style);
                if (style == u'x')
                    styled(columns[(at + 1) % columns.size()], y, u'd');
            }
        }
    }
    p.restore();
}

// The sheet is drawn straight into the view as vectors, followed by simple effects in order:
// background texture, optional perspective, 3 × 3 blur passes, then light and noise.
QImage cameraShot(SheetForm form, const SheetMarks& marks, const CameraOptions& o) {
    QImage view(o.size, QImage::Format_RGB32);
    view.fill(o.background);
    if (o.texture) {
        for (int y = 0; y < view.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
            for (int x = 0; x < view.width(); ++x) {
                // A gentle sine pattern that shifts the background by up to ±texture levels.
                const double wave = std::sin(x * 37.0 / view.width()) * std::cos(y * 29.0 / view.height());
                const int d = int(wave * o.texture);
                line[x] = qRgb(std::clamp(o.background.red() + d, 0, 255), std::clamp(o.background.green() + d, 0, 255),
                               std::clamp(o.background.blue() + d, 0, 255));
            }
        }
    }
    {
        const PrintedGeometry g = printedGeometry(form);
        QPainter p(&view);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale makes the paper, margins included, fill sheetHeight of the view's height; the
        // transform then centres the frame on the view and turns it by angle.
        const double scale = o.sheetHeight * o.size.height() / (g.frameHeight + 2 * paperMargin);
        QTransform t;
        t.translate(o.size.width() / 2.0, o.size.height() / 2.0);
        t.rotate(o.angle);
        t.scale(scale, scale);
        // Applied to each point first: moves the frame's middle to the origin, so that the
        // rotation turns about it.
        t.translate(-g.frameWidth / 2, -g.frameHeight / 2);
        if (o.keystone != 0 || o.lean != 0) {
            // The paper's corners as the plain view places them (top left,
            // top right, bottom right, bottom left), then turned in space
            // about its middle, its top edge away from the camera and then
            // its left edge, and seen through a lens of 0.9 view widths
            // aimed at its middle: the far edges shorten and come nearer
            // the middle, as the near ones lengthen.
            const QRectF paper(-paperMargin, -paperMargin, g.frameWidth + 2 * paperMargin,
                               g.frameHeight + 2 * paperMargin);
            const QPolygonF flat(paper);
            QPolygonF seen = t.map(flat);
            // Mapped corners 0 and 2 are opposite each other, so their midpoint is the paper's
            // middle; across and down are half the mapped edges.
            const QPointF middle = (seen[0] + seen[2]) / 2;
            const QPointF across = (seen[1] - seen[0]) / 2, down = (seen[3] - seen[0]) / 2;
            const double halfWidth = std::hypot(across.x(), across.y()), halfHeight = std::hypot(down.x(), down.y());
            const double lens = 0.9 * o.size.width();
            // An edge at depth lens + d against the opposite one at lens - d
            // is shorter by 2 d / (lens + d): d = keystone lens / (2 - keystone).
            const double sinTilt = o.keystone * lens / ((2 - o.keystone) * halfHeight);
            const double sinLean = o.lean * lens / ((2 - o.lean) * halfWidth);
            const double cosTilt = std::sqrt(1 - sinTilt * sinTilt), cosLean = std::sqrt(1 - sinLean * sinLean);
            const QPointF u = across / halfWidth, v = down / halfHeight;
            for (int i = 0; i < 4; ++i) {
                const QPointF q = seen[i] - middle;
                const double a = QPointF::dotProduct(q, u), b = QPointF::dotProduct(q, v);
                // Tilted: the top (b < 0) goes away; then leant: the left (a < 0) goes away.
                const double y1 = b * cosTilt, z1 = -b * sinTilt;
                const double x2 = a * cosLean + z1 * sinLean, z2 = -a * sinLean + z1 * cosLean;
                // Back in view coordinates, each corner's offset from the middle is scaled by lens
                // / (lens + z2).
                seen[i] = middle + (u * x2 + v * y1) * (lens / (lens + z2));
            }
            // Replaces t with the perspective map that takes the flat paper rectangle's corners to
            // the moved ones, so the whole of drawSheet's drawing follows the same perspective.
            QTransform::quadToQuad(QPolygonF{flat[0], flat[1], flat[2], flat[3]},
                                   QPolygonF{seen[0], seen[1], seen[2], seen[3]}, t);
        }
        p.setTransform(t);
        drawSheet(p, form, marks);
    }
    const int w = view.width(), h = view.height();
    // blurRadius counts passes of a 3 × 3 mean, not a radius in pixels; border pixels average only
    // the neighbours inside the view.
    for (int pass = 0; pass < o.blurRadius; ++pass) {
        // Each pass reads from a copy, so its averages use the previous pass's values.
        const QImage src = view;
        for (int y = 0; y < h; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(view.scanLine(y));
            for (int x = 0; x < w; ++x) {
                int r = 0, gr = 0, b = 0, n = 0;
                for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(yy));
                    for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                        r += qRed(line[xx]);
                        gr += qGreen(line[xx]);
                        b += qBlue(line[xx]);
                        ++n;
                    }
                }
                dst[x] = qRgb(r / n, gr / n, b / n);
            }
        }
    }
    // Seeded from the options, so the same options always give the same frame; heldSheet changes
    // the seed for each frame.
    QRandomGenerator random(o.seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(view.scanLine(y));
        for (int x = 0; x < w; ++x) {
            double light = o.lightFrom + (o.lightTo - o.lightFrom) * x / std::max(1, w - 1);
            if (o.shadow != 0) {
                // Across the band, from its middle: full shade within 40 %
                // of its half width, fading out over the rest.
                const double across = std::abs((x + 0.5 * y) / (w + 0.5 * h) - 0.55) / 0.125;
                light *= 1 - o.shadow * std::clamp((1 - across) / 0.6, 0.0, 1.0);
            }
            auto channel = [&](int v) {
                // Uniform integer noise from -noise to +noise, drawn separately for each channel
                // after the light is applied.
                const int noise = o.noise ? random.bounded(2 * o.noise + 1) - o.noise : 0;
                return std::clamp(int(v * light) + noise, 0, 255);
            };
            line[x] = qRgb(channel(qRed(line[x])), channel(qGreen(line[x])), channel(qBlue(line[x])));
        }
    }
    return view;
}

QList<QImage> heldSheet(SheetForm form, const SheetMarks& marks, const CameraOptions& base) {
    QList<QImage> frames;
    for (double scale : {1.0, 0.96})
        for (double turn : {0.0, 0.35, -0.45}) {
            CameraOptions options = base;
            options.angle += turn;
            options.sheetHeight *= scale;
            options.seed += quint32(frames.size());
            frames.append(cameraShot(form, marks, options));
        }
    return frames;
}

// Fills every question of every block from k = (7q + 3b) mod (letters + 2). A k below the letter
// count picks that letter, k equal to the count leaves a blank, and the last value gives '*' only
// when doubleMarks is set. On a four-column block 0, q = 1 gives B, q = 4 a blank and q = 5 a
// double mark or a blank. No styles are set, so every mark is a full pencil fill.
SheetMarks sampleMarks(SheetForm form, const QString& number, QChar booklet, bool doubleMarks) {
    SheetMarks marks;
    marks.number = number;
    marks.booklet = booklet;
    const PrintedGeometry g = printedGeometry(form);
    for (int b = 0; b < g.blockColumns.size(); ++b) {
        const QString abc = letters(int(g.blockColumns[b].size()));
        QString answers;
        for (int q = 0; q < g.blockRows[b].size(); ++q) {
            const int k = (q * 7 + b * 3) % (abc.size() + 2);
            answers.append(k < abc.size() ? abc[k] : (k == abc.size() || !doubleMarks ? QChar(u' ') : QChar(u'*')));
        }
        marks.blocks.append(answers);
    }
    return marks;
}

ExpectedTexts expectedTexts(SheetForm form, const SheetMarks& marks) {
    ExpectedTexts e;
    e.number = reader::normaliseSheetNumber(marks.number);
    const QChar b = marks.booklet;
    // The non-KTT geometries print only two booklet bubbles, A and B, so any other letter is
    // expected to read as empty; KTT expects A to D, and '*' is expected as itself.
    const bool wide = kindOf(form) != reader::SheetKind::KTT;
    e.booklet = b == u'*' ? QStringLiteral("*")
                : (wide && (b == u'B' || b == u'A')) || (!wide && QStringLiteral("ABCD").contains(b)) ? QString(b)
                                                                                                      : QString();
    // A tick, a dot or a smudge alone reads as no mark.
    QStringList blocks = marks.blocks;
    // An answer is blanked only where a style is given for that question.
    for (int b = 0; b < blocks.size(); ++b)
        for (int q = 0; q < blocks[b].size() && q < marks.styles.value(b).size(); ++q)
            if (readsAsNoMark(marks.styles[b][q]))
                blocks[b][q] = u' ';
    // Each block is padded with spaces, or cut, to exactly n characters; a missing block gives n
    // spaces.
    auto padded = [&](int block, int n) { return blocks.value(block).leftJustified(n, u' ', true); };
    switch (form) {
    case SheetForm::Questions40:
    case SheetForm::Questions40ABC:
        e.answers = padded(0, 20) + padded(1, 20);
        break;
    case SheetForm::SBS:
    case SheetForm::TEOG1:
    case SheetForm::TEOG2:
        e.session = form == SheetForm::TEOG1   ? QStringLiteral("1")
                    : form == SheetForm::TEOG2 ? QStringLiteral("2")
                                               : QString();
        // TEOG sheets have three blocks, so their fourth and fifth texts are 25 spaces each.
        for (int i = 0; i < 5; ++i)
            e.sbsBlocks.append(padded(i, 25));
        break;
    case SheetForm::LGS:
        // The fourth LGS block has 15 rows, so the last 10 characters of numerical are spaces.
        e.verbal = padded(0, 25) + padded(1, 25);
        e.numerical = padded(2, 25) + padded(3, 25);
        break;
    case SheetForm::LGS1:
        e.session = QStringLiteral("1");
        e.verbal = padded(0, 25) + padded(1, 25);
        break;
    case SheetForm::LGS2:
        e.session = QStringLiteral("2");
        // LGS2 keeps LGS blocks 2 and 3, so its blocks 0 and 1 here hold the numerical part.
        e.numerical = padded(0, 25) + padded(1, 25);
        break;
    }
    return e;
}

} // namespace sheetimage
