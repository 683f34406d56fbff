#include "tests/printing/printfixture.h"

#include "sample/sheetphoto.h"
#include "sheets/reader/pipeline.h"

#include <QPainter>
#include <QtTest>

using namespace sheets;

Q_DECLARE_METATYPE(sheets::SheetChoice)

namespace {

// Pages are drawn at this resolution and scaled down to the camera's view.
constexpr double renderDpi = 288;
constexpr double renderScale = renderDpi / 96;
// A pencil mark covers most of its bubble, not all of it: 70 % of the
// bubble's diameter.
constexpr double markRadius = 4.5;

// The paper of one sheet around its frame, in design units: the captions and
// number boxes above the frame, a cut margin on the other sides.
constexpr double printedAbove = 36;

QRectF paperAround(const QRectF& frame) { return frame.adjusted(-24, -44, 24, 24); }

// What a student filled in, and what the reader must give back.
struct Filling {
    QString number;        // four characters, a space for a blank column
    int booklet = -1;      // index into the sheet's booklet bubbles
    QList<QString> blocks; // per printed block, one letter or space per row
};

Filling fillingFor(const SheetDescription& sheet, const QString& number, int seed) {
    Filling f;
    f.number = number;
    f.booklet = seed % int(sheet.bookletColumns.size());
    for (int b = 0; b < sheet.blocks.size(); ++b) {
        QString answers;
        const int letters = int(sheet.blocks[b].columns.size());
        for (int r = 0; r < sheet.blocks[b].rows; ++r) {
            const int pick = (r * 7 + b * 3 + seed) % (letters + 1);
            answers += pick == letters ? QChar(u' ') : sheet.letters[pick];
        }
        f.blocks << answers;
    }
    return f;
}

// Pencil marks over the printed bubbles of one sheet on the page image.
void fill(QImage& page, const QRectF& frame, const SheetDescription& sheet, const Filling& f) {
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(renderScale, renderScale);
    p.translate(frame.topLeft());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 55, 60));
    const auto dot = [&](double x, double y) { p.drawEllipse(QPointF(x, y), markRadius, markRadius); };
    for (int c = 0; c < 4; ++c)
        if (f.number[c] != u' ')
            dot(sheet.numberColumns[c], sheet.digitTop + 16 * f.number[c].digitValue());
    if (f.booklet >= 0)
        dot(sheet.numberColumns[sheet.bookletColumns[f.booklet]], sheet.bookletRow);
    for (int b = 0; b < sheet.blocks.size(); ++b) {
        const AnswerBlock& block = sheet.blocks[b];
        for (int r = 0; r < block.rows; ++r) {
            const int k = int(sheet.letters.indexOf(f.blocks[b][r]));
            if (k >= 0)
                dot(block.columns[k], block.firstRow + r * block.pitch);
        }
    }
}

// A camera's lens never draws an edge in one pixel: a 3 x 3 box blur.
QImage blurred(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
                for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                    r += qRed(src[xx]);
                    g += qGreen(src[xx]);
                    b += qBlue(src[xx]);
                    ++n;
                }
            }
            dst[x] = qRgb(r / n, g / n, b / n);
        }
    }
    return out;
}

// The sheet around `frame` held in front of a camera, its print being the
// frame with the captions above it (the blank paper around may run out of
// the view), and seen through a lens that softens every edge.
QImage cameraView(const QImage& page, const QRectF& frame, QSize view, double share, double angle, QPointF shift) {
    const QRectF paper = paperAround(frame);
    const QRect source = QRectF(paper.topLeft() * renderScale, paper.size() * renderScale).toAlignedRect();
    const QSizeF printed = frame.adjusted(0, -printedAbove, 0, 0).size() * renderScale;
    return blurred(
        sample::heldBeforeCamera(page.copy(source), printed, view, share, angle, shift, QColor(150, 140, 128)));
}

// The texts the reader must give for a filling; empty texts are not read.
struct Expected {
    QString number;
    QString booklet;
    QString session;
    QStringList answers; // KTT: one text; SBS-TEOG: the printed blocks; LGS: verbal, numerical
};

Expected expectedTexts(const SheetDescription& sheet, const Filling& f, const QString& columns) {
    Expected e;
    e.number = reader::normaliseSheetNumber(columns);
    e.booklet = sheet.bookletLetters.mid(f.booklet, 1);
    if (sheet.sessionColumn >= 0)
        e.session = sheet.sessionColumn == 0 ? QStringLiteral("1") : QStringLiteral("2");
    switch (sheet.family) {
    case SheetFamily::Questions40:
        e.answers << f.blocks[0] + f.blocks[1];
        break;
    case SheetFamily::SbsTeog:
        e.answers = f.blocks;
        break;
    case SheetFamily::Lgs: {
        // The reader takes 25 rows of the last block, which prints 15.
        const QString pad(10, u' ');
        const bool verbal = sheet.choice != SheetChoice::LGS2;
        const bool numerical = sheet.choice != SheetChoice::LGS1;
        const int n = verbal ? 2 : 0;
        e.answers << (verbal ? f.blocks[0] + f.blocks[1] : QString())
                  << (numerical ? f.blocks[n] + f.blocks[n + 1] + pad : QString());
        break;
    }
    }
    return e;
}

void compareTexts(const SheetDescription& sheet, const reader::SheetTexts& t, const Expected& e, const QString& where) {
    QStringList read;
    switch (sheet.family) {
    case SheetFamily::Questions40:
        read << t.SheetAnswers;
        break;
    case SheetFamily::SbsTeog:
        // TEOG sheets print three blocks; the free part beside them is not scored.
        read = QStringList{t.SheetBlock1, t.SheetBlock2, t.SheetBlock3, t.SheetBlock4, t.SheetBlock5}.mid(
            0, e.answers.size());
        break;
    case SheetFamily::Lgs:
        read << t.SheetVerbal << t.SheetNumerical;
        break;
    }
    const auto check = [&](const QString& what, const QString& actual, const QString& wanted) {
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(actual == wanted,
                 qPrintable(QStringLiteral("%1, %2: read \"%3\", printed \"%4\"").arg(where, what, actual, wanted)));
    };
    check(QStringLiteral("number"), t.SheetNumber, e.number);
    check(QStringLiteral("booklet"), t.SheetBooklet, e.booklet);
    if (sheet.family != SheetFamily::Questions40)
        check(QStringLiteral("session"), t.SheetSession, e.session);
    for (int b = 0; b < e.answers.size(); ++b)
        check(QStringLiteral("answers %1").arg(b + 1), read.value(b), e.answers[b]);
}

} // namespace

class TestReadBack : public QObject {
    Q_OBJECT
private slots:
    void printedSheetsReadBack_data();
    void printedSheetsReadBack();
    void cleanPagesReadBack_data();
    void cleanPagesReadBack();
};

void TestReadBack::printedSheetsReadBack_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<double>("share");
    const struct {
        QSize size;
        double share;
    } views[] = {{{640, 480}, 0.7}, {{640, 480}, 0.95}, {{1280, 720}, 0.7}, {{1280, 720}, 0.95}};
    for (const SheetDescription& d : sheetDescriptions())
        for (bool coded : {false, true})
            for (const auto& v : views)
                QTest::addRow("%s %dx%d %d%%", qPrintable(coded ? d.codedName : d.blankName), v.size.width(),
                              v.size.height(), int(v.share * 100))
                    << d.choice << coded << v.size << v.share;
}

void TestReadBack::printedSheetsReadBack() {
    QFETCH(SheetChoice, choice);
    QFETCH(bool, coded);
    QFETCH(QSize, view);
    QFETCH(double, share);
    const SheetDescription& sheet = sheetDescription(choice);
    // Coded sheets carry the number; on blank ones the student marks it.
    const QVariantList students{305, 7, 1234};
    SheetRun run(sheet, coded, students);
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QImage page = run.report.renderPage(0, renderDpi).convertToFormat(QImage::Format_RGB32);
    QList<QRectF> frameRects;
    for (const auto& item : run.report.prepared().pages[0].items)
        if (item.object.name.startsWith("Cerceve"))
            frameRects << item.object.geometry;
    QVERIFY(frameRects.size() >= 2);
    const reader::SheetKind kind = sheets::readerKindOf(sheet.family);
    // The sheet is held a little differently on each tick (turned, moved by
    // fractions of a pixel). The frame finder does not find the frame on
    // every tick; one of a few must find it, and every frame the reader
    // takes for a sheet must read back exactly.
    const double angles[] = {-2.4, -1.8, -1.1, -0.4, 0.5, 1.2, 2.0, 2.6};
    for (int i = 0; i < 2; ++i) {
        const QString columns = coded ? QString::number(students[i].toInt()).rightJustified(4, u'0')
                                      : (i == 0 ? QStringLiteral("0042") : QStringLiteral("9183"));
        const Filling f = fillingFor(sheet, coded ? QStringLiteral("    ") : columns, i + 1);
        fill(page, frameRects[i], sheet, f);
        const Expected expected = expectedTexts(sheet, f, columns);
        int accepted = 0;
        for (int tick = 0; tick < int(std::size(angles)); ++tick) {
            const double angle = angles[tick];
            const QImage shot = cameraView(page, frameRects[i], view, share, angle, QPointF(0.3 * tick, 0.45 * tick));
            reader::SheetTexts texts;
            reader::SheetHead head = reader::readSheetHead(shot, kind, {}, texts);
            if (!head.accepted)
                continue;
            ++accepted;
            reader::readSheetBody(head, kind, {}, texts);
            const QString where = QStringLiteral("sheet %1 at %2 degrees").arg(i + 1).arg(angle);
            QVERIFY2(head.coded == coded, qPrintable(where));
            QVERIFY2(head.refusal.isEmpty(), qPrintable(where + u' ' + head.refusal));
            compareTexts(sheet, texts, expected, where);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(accepted > 0, qPrintable(QStringLiteral("sheet %1: no frame found").arg(i + 1)));
    }
}

void TestReadBack::cleanPagesReadBack_data() {
    QTest::addColumn<SheetChoice>("choice");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("crisp");
    for (const SheetDescription& d : sheetDescriptions())
        for (const int dpi : {150, 200, 300})
            for (const bool crisp : {false, true})
                QTest::addRow("%s %d dpi%s", qPrintable(d.blankName), dpi, crisp ? " crisp" : "")
                    << d.choice << dpi << crisp;
}

void TestReadBack::cleanPagesReadBack() {
    // The cut sheet as a copier's PDF page, a cropping scanner or a phone's
    // document mode gives it: the paper alone, straight, in shades of gray
    // (or crisp, every pixel black or white, its lines on whole pixels),
    // with nothing around it that the reader could cut away. The reader
    // must take it, with its box on the printed frame: how the marks on a
    // page this size read is the mark reading's own concern.
    QFETCH(SheetChoice, choice);
    QFETCH(int, dpi);
    QFETCH(bool, crisp);
    const SheetDescription& sheet = sheetDescription(choice);
    SheetRun run(sheet, false);
    QVERIFY2(run.prepare(), qPrintable(run.report.errorString()));
    QImage page = run.report.renderPage(0, dpi).convertToFormat(QImage::Format_RGB32);
    QRectF frame;
    for (const auto& item : run.report.prepared().pages[0].items)
        if (item.object.name.startsWith("Cerceve")) {
            frame = item.object.geometry;
            break;
        }
    QVERIFY(!frame.isEmpty());
    // Cut with scissors a little wider than the paper a camera is shown.
    const QRectF cut = paperAround(frame).adjusted(-8, -8, 8, 8);
    QImage clean = page.copy(QRectF(cut.topLeft() * (dpi / 96.0), cut.size() * (dpi / 96.0)).toAlignedRect());
    if (crisp)
        clean = clean.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    clean = clean.convertToFormat(QImage::Format_Grayscale8);
    reader::SheetTexts texts;
    const reader::SheetHead head = reader::readSheetHead(clean, sheets::readerKindOf(sheet.family), {}, texts);
    QVERIFY2(head.accepted, qPrintable(QStringLiteral("ratio %1, line cover %2").arg(head.ratio).arg(head.lineCover)));
    // The box lies 5 pixels inside the first pixel of each line, so it is
    // as wide and high as the frame from line centre to line centre, less
    // 10 pixels, at the size the reader works at.
    const int reduce = (clean.width() + 1279) / 1280;
    const double scale = dpi / 96.0 / reduce;
    QVERIFY2(std::abs(head.box.width() - (frame.width() * scale - 10)) <= 2,
             qPrintable(QStringLiteral("box %1 wide, frame %2").arg(head.box.width()).arg(frame.width() * scale)));
    QVERIFY2(std::abs(head.box.height() - (frame.height() * scale - 10)) <= 2,
             qPrintable(QStringLiteral("box %1 high, frame %2").arg(head.box.height()).arg(frame.height() * scale)));
}

QTEST_MAIN(TestReadBack)
#include "tst_readback.moc"
