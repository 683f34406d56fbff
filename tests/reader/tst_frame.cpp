#include "sheets/reader/frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

using namespace reader;

namespace {

// An inverted frame on black, 420 x 330: each line a white band 3 pixels
// thick from its first pixel inwards, between the given corners.
QImage invertedFrame(QPointF tl, QPointF tr, QPointF bl, QPointF br) {
    QImage image(420, 330, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    auto band = [&](QPointF a, QPointF b, QPointF across) { p.drawPolygon(QPolygonF{a, b, b + across, a + across}); };
    band(tl, bl, QPointF(3, 0));
    band(tl, tr, QPointF(0, 3));
    band(bl, br, QPointF(0, 3));
    band(tr, br, QPointF(3, 0));
    return image;
}

// Empty when every corner of `got` lies within `within` pixels of the
// same corner of `want`; else the first corner that does not.
QString farCorner(const FrameQuad& got, const FrameQuad& want, double within) {
    for (const auto& [g, w] :
         {std::pair{got.topLeft, want.topLeft}, std::pair{got.topRight, want.topRight},
          std::pair{got.bottomLeft, want.bottomLeft}, std::pair{got.bottomRight, want.bottomRight}})
        if (std::hypot(g.x() - w.x(), g.y() - w.y()) >= within)
            return QStringLiteral("%1,%2 for %3,%4").arg(g.x()).arg(g.y()).arg(w.x()).arg(w.y());
    return {};
}

// The four lines as the reading finds them on an inverted frame: its scan,
// the peaks of its profiles, and the slanted search.
std::optional<FrameQuad> quadOf(const QImage& inverted) {
    const FrameScan scan = scanFrame(inverted, 50);
    return findFrameQuad(scan.runs, inverted.size(), FindFrameLines(scan.columns), FindFrameLines(scan.rows));
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void findFrameLines_data();
    void findFrameLines();
    void frameBox_data();
    void frameBox();
    void profilesSumGrayAndScaleToNorm();
    void scanOfTurnedRowsEqualsScanOfTheTurnedImage();
    void profilesOfOneColour_data();
    void profilesOfOneColour();
    void workerClampsItsRectangle();
    void refineFindsSlantedLines_data();
    void refineFindsSlantedLines();
    void refineFollowsALineThroughGapsAndBows_data();
    void refineFollowsALineThroughGapsAndBows();
    void linesAreWholeButForAFewGaps_data();
    void linesAreWholeButForAFewGaps();
    void framePrintFollowsTheTurn();
    void slantedProfilesFindEachLineBesideMarkColumns_data();
    void slantedProfilesFindEachLineBesideMarkColumns();
    void slantedProfilesCountAPlaceOnceHoweverManyStartsItHas();
    void placeFrameTakesTheFrameNotARuleInside_data();
    void placeFrameTakesTheFrameNotARuleInside();
};

void TestFrame::findFrameLines_data() {
    QTest::addColumn<QList<int>>("profile");
    QTest::addColumn<int>("best1");
    QTest::addColumn<int>("idx1");
    QTest::addColumn<int>("best2");
    QTest::addColumn<int>("idx2");

    QTest::newRow("flat at 50: no rise, no peak") << QList<int>(20, 50) << 0 << 0 << 0 << 0;
    QTest::newRow("two frame lines") << QList<int>{0, 0, 10, 50, 10, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 10, 45, 10, 0, 0}
                                     << 50 << 3 << 45 << 16;
    QTest::newRow("rise to the end is no peak") << QList<int>{0, 10, 50, 10, 8, 20, 30, 40} << 50 << 2 << 0 << 0;
    QTest::newRow("low entries do not break a rise or fall") << QList<int>{10, 3, 20, 4, 15} << 20 << 2 << 0 << 0;
    QTest::newRow("peak equal to the strongest becomes second") << QList<int>{30, 50, 30, 50, 30} << 50 << 1 << 50 << 3;
    QTest::newRow("peak equal to the second is ignored")
        << QList<int>{30, 50, 30, 40, 30, 40, 30} << 50 << 1 << 40 << 3;
    QTest::newRow("plateau: its first entry is the peak") << QList<int>{10, 40, 40, 40, 10} << 40 << 1 << 0 << 0;
    QTest::newRow("a run of low entries between kept ones is a valley")
        << QList<int>{0, 40, 0, 0, 50, 0, 0, 0, 0, 30} << 50 << 4 << 40 << 1;
    QTest::newRow("clean sheet: only the two frame lines are kept")
        << QList<int>{0, 0, 50, 3, 3, 3, 3, 3, 3, 3, 3, 3, 50, 2, 2, 9} << 50 << 2 << 50 << 12;
    QTest::newRow("low entries at the end close a rise: the blank margin after the last line")
        << QList<int>{0, 40, 0, 0, 50, 0} << 50 << 4 << 40 << 1;
    QTest::newRow("a thick line's twin peak is passed for the far line")
        << QList<int>{10, 50, 30, 48, 10, 8, 8, 8, 8, 8, 8, 8, 8, 8, 40, 10} << 50 << 1 << 40 << 14;
    QTest::newRow("the second line is the strongest far from the first")
        << QList<int>{10, 30, 10, 8, 8, 50, 10, 8, 8, 8, 8, 8, 8, 20, 10, 8, 8, 8, 8, 35, 10} << 50 << 5 << 35 << 19;
    QTest::newRow("a peak nearer than a quarter is never the second")
        << QList<int>{10, 50, 10, 45, 10, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8} << 50 << 1 << 0 << 0;
    QTest::newRow("255 and above are passed over") << QList<int>{10, 300, 20, 255, 10} << 20 << 2 << 0 << 0;
    QTest::newRow("a level step on a rising flank closes a peak")
        << QList<int>{10, 49, 49, 50, 10} << 50 << 3 << 49 << 1;
    QTest::newRow("empty") << QList<int>{} << 0 << 0 << 0 << 0;
}

void TestFrame::findFrameLines() {
    QFETCH(QList<int>, profile);
    QFETCH(int, best1);
    QFETCH(int, idx1);
    QFETCH(int, best2);
    QFETCH(int, idx2);
    const FramePeaks peaks = FindFrameLines(std::vector<int>(profile.begin(), profile.end()));
    QCOMPARE(peaks.best1, best1);
    QCOMPARE(peaks.idx1, idx1);
    QCOMPARE(peaks.best2, best2);
    QCOMPARE(peaks.idx2, idx2);
    QCOMPARE(peaks.hasTwoPeaks(), best2 > 0);
}

void TestFrame::frameBox_data() {
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QList<int>>("box");

    const QList<int> twoLines{0, 0, 10, 50, 10, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 10, 45, 10, 0, 0};
    QTest::newRow("lines inside by 5") << twoLines << twoLines << QList<int>{8, 8, 11, 11};
    QTest::newRow("no peaks: the control size")
        << QList<int>(30, 50) << QList<int>(30, 0) << QList<int>{5, 5, 635, 475};
    QTest::newRow("one peak: from 5 to the peak less 5")
        << QList<int>{0, 10, 50, 10, 8, 20, 30, 40} << twoLines << QList<int>{5, 8, -3, 11};
    QTest::newRow("second line first: exchanged")
        << QList<int>{0, 40, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 50, 8, 0} << twoLines
        << QList<int>{6, 8, 12, 11};
}

void TestFrame::frameBox() {
    QFETCH(QList<int>, columns);
    QFETCH(QList<int>, rows);
    QFETCH(QList<int>, box);
    const FrameBox b = frameBoxFromPeaks(FindFrameLines({columns.begin(), columns.end()}),
                                         FindFrameLines({rows.begin(), rows.end()}), QSize(640, 480));
    QCOMPARE((QList<int>{b.X1, b.Y1, b.X2, b.Y2}), box);
}

void TestFrame::profilesSumGrayAndScaleToNorm() {
    // Column 2 and row 1 bright; the gray of (100, 200, 50) is
    // (2100 + 14200 + 400) div 100 = 167.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 3; ++y)
        image.setPixel(2, y, qRgb(255, 255, 255));
    image.setPixel(0, 1, qRgb(100, 200, 50));
    std::vector<int> rows, columns;
    CalcDensityHistogram(image, rows, columns, 50, 50);
    const FrameScan scan = scanFrame(image, 50);
    QCOMPARE(scan.rows, rows);
    QCOMPARE(scan.columns, columns);
    // Rows: 255, 255 + 167, 255 -> scaled by the largest.
    QCOMPARE(rows, (std::vector<int>{int(255.0 / 422 * 50), 50, int(255.0 / 422 * 50)}));
    // Columns: 167, 0, 765, 0.
    QCOMPARE(columns, (std::vector<int>{int(167.0 / 765 * 50), 0, 50, 0}));
}

void TestFrame::scanOfTurnedRowsEqualsScanOfTheTurnedImage() {
    // A slanted frame with a column of marks, turned by a few degrees: the
    // scan made row by row sees what the scan of the whole turned and
    // inverted image sees, run starts included, below and above the width
    // where runs are counted in blocks.
    for (const int width : {420, 900}) {
        QImage sheet(width, 330, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.setPen(QPen(Qt::black, 3));
        p.drawPolygon(QPolygonF{QPointF(40, 30), QPointF(width - 40, 38), QPointF(width - 52, 300), QPointF(35, 290)});
        p.setBrush(Qt::black);
        for (int y = 60; y < 280; y += 20)
            p.drawEllipse(QPointF(90, y), 6, 6);
        p.end();
        QImage turned = sheet;
        imaging::Rotate(turned, 4.4, imaging::AntiAliasMode::Fast, -1);
        imaging::Negative(turned);
        const FrameScan whole = scanFrame(turned, 50);
        const FrameScan byRows = scanFrame(imaging::TurnedRows(sheet, 4.4, -1, true), 50);
        QCOMPARE(byRows.rows, whole.rows);
        QCOMPARE(byRows.columns, whole.columns);
        QCOMPARE(byRows.runs.scale, whole.runs.scale);
        QCOMPARE(byRows.runs.alongRows, whole.runs.alongRows);
        QCOMPARE(byRows.runs.downColumns, whole.runs.downColumns);
    }
}

void TestFrame::profilesOfOneColour_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("value");
    QTest::newRow("white") << QColor(Qt::white) << 50;
    QTest::newRow("black") << QColor(Qt::black) << 0;
}

void TestFrame::profilesOfOneColour() {
    QFETCH(QColor, colour);
    QFETCH(int, value);
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(colour);
    std::vector<int> rows, columns;
    CalcDensityHistogram(image, rows, columns, 50, 50);
    QCOMPARE(rows, std::vector<int>(20, value));
    QCOMPARE(columns, std::vector<int>(30, value));
    QCOMPARE(FindFrameLines(rows).idx1, 0);
    QCOMPARE(FindFrameLines(columns).hasTwoPeaks(), false);
}

void TestFrame::workerClampsItsRectangle() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::vector<int> rows, columns;
    DensityHistogramWorker(image, 4, -3, 99, 2, 50, 50, rows, columns);
    QCOMPARE(rows, (std::vector<int>{50, 50, 0, 0}));
    QCOMPARE(columns, (std::vector<int>{0, 0, 0, 0, 50, 50}));

    DensityHistogramWorker(QImage(), 0, 0, 10, 10, 50, 50, rows, columns);
    QVERIFY(rows.empty());
    QVERIFY(columns.empty());
}

void TestFrame::refineFindsSlantedLines_data() {
    QTest::addColumn<int>("gap");   // pixels missing from the right line ...
    QTest::addColumn<int>("every"); // ... every so many pixels down
    QTest::addColumn<bool>("found");
    QTest::newRow("whole lines") << 0 << 100 << true;
    QTest::newRow("a line with a few specks of noise") << 3 << 100 << true;
    QTest::newRow("a dotted line: marks in a column, not a frame line") << 10 << 20 << false;
}

void TestFrame::refineFindsSlantedLines() {
    // An inverted frame seen in perspective: bright lines 3 pixels thick on
    // black, the top edge narrower than the bottom. The rough quad, as the
    // slanted profiles give it, lies up to 3 pixels off; refined, each line's
    // first bright pixel is found again along all its length.
    QFETCH(int, gap);
    QFETCH(int, every);
    QFETCH(bool, found);
    const QPointF tl(60, 40), tr(340, 52), bl(40, 290), br(362, 280);
    QImage image = invertedFrame(tl, tr, bl, br);
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        if (gap)
            for (int y = 60; y < 270; y += every)
                p.drawRect(QRectF(330, y, 40, gap));
    }
    const FrameQuad rough{tl + QPointF(2, -3), tr + QPointF(-3, 2), bl + QPointF(3, 1), br + QPointF(-2, -3)};
    const std::optional<FrameQuad> refined = refineFrameQuad(FramePrint(image), rough);
    QCOMPARE(refined.has_value(), found);
    if (!found)
        return;
    const QString far = farCorner(*refined, {tl, tr, bl, br}, 1.5);
    QVERIFY2(far.isEmpty(), qPrintable(far));
}

void TestFrame::refineFollowsALineThroughGapsAndBows_data() {
    QTest::addColumn<QList<int>>("gaps"); // rows where a stretch of 30 pixels of the right line is gone
    QTest::addColumn<double>("bow");      // of the right line, to the right
    QTest::addColumn<bool>("found");
    QTest::newRow("a glare spot over the line") << QList<int>{120} << 0.0 << true;
    QTest::newRow("a thumb near a corner") << QList<int>{240} << 0.0 << true;
    QTest::newRow("a glare spot and a thumb") << QList<int>{70, 200} << 0.0 << true;
    QTest::newRow("three stretches gone: no frame line") << QList<int>{60, 130, 200} << 0.0 << false;
    QTest::newRow("a curled sheet's line, bowed out") << QList<int>{} << 6.0 << true;
    QTest::newRow("bowed in, through a glare spot") << QList<int>{100} << -5.0 << true;
}

void TestFrame::refineFollowsALineThroughGapsAndBows() {
    // The right line of an inverted frame loses stretches to a glare spot
    // or a thumb, or bows as a curled sheet shows it. Refined, the corners
    // are where the lines meet, and the bow is measured.
    QFETCH(QList<int>, gaps);
    QFETCH(double, bow);
    QFETCH(bool, found);
    const QPointF tl(60, 40), tr(340, 52), bl(40, 290), br(362, 280);
    QImage image = invertedFrame(tl, tr, bl, br);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(tr.x() - 2, tr.y() + 3, 30, br.y() - tr.y() - 3));
        p.setBrush(Qt::white);
        // The line's middle pulled `bow` to the right: a quadratic arc
        // through both corners whose middle lies bow from their chord.
        QPainterPath arc(tr);
        const QPointF middle = (tr + br) / 2 + QPointF(bow, 0);
        arc.quadTo(2 * middle - (tr + br) / 2, br);
        arc.lineTo(br + QPointF(3, 0));
        arc.quadTo(2 * middle - (tr + br) / 2 + QPointF(3, 0), tr + QPointF(3, 0));
        arc.closeSubpath();
        p.drawPath(arc);
        p.setBrush(Qt::black);
        for (const int y : gaps)
            p.drawRect(QRectF(300, y, 80, 30));
    }
    const FrameQuad rough{tl + QPointF(2, -3), tr + QPointF(-3, 2), bl + QPointF(3, 1), br + QPointF(-2, -3)};
    const std::optional<FrameQuad> refined = refineFrameQuad(FramePrint(image), rough);
    QCOMPARE(refined.has_value(), found);
    if (!found)
        return;
    const QString far = farCorner(*refined, {tl, tr, bl, br}, 1.5);
    QVERIFY2(far.isEmpty(), qPrintable(far));
    QVERIFY2(std::abs(refined->rightBow - bow) < 1, qPrintable(QString::number(refined->rightBow)));
    QVERIFY2(std::abs(refined->leftBow) < 1, qPrintable(QString::number(refined->leftBow)));
}

void TestFrame::linesAreWholeButForAFewGaps_data() {
    // Stretches of the top line that are gone, as [from, to) in pixels of
    // its 280.
    QTest::addColumn<QList<QPoint>>("gone");
    QTest::addColumn<bool>("whole");
    QTest::newRow("whole") << QList<QPoint>{} << true;
    QTest::newRow("a glare spot over a quarter of it") << QList<QPoint>{{100, 170}} << true;
    QTest::newRow("a glare spot and a thumb") << QList<QPoint>{{20, 60}, {150, 190}} << true;
    QTest::newRow("three gaps: a broken line") << QList<QPoint>{{20, 40}, {100, 120}, {200, 220}} << false;
    QTest::newRow("half of it gone") << QList<QPoint>{{60, 200}} << false;
    QTest::newRow("specks every 30 pixels")
        << QList<QPoint>{{30, 32}, {60, 62}, {90, 92}, {120, 122}, {150, 152}, {180, 182}, {210, 212}, {240, 242}}
        << false;
}

void TestFrame::linesAreWholeButForAFewGaps() {
    QFETCH(QList<QPoint>, gone);
    QFETCH(bool, whole);
    const QPointF tl(60, 40), tr(340, 40), bl(60, 290), br(340, 290);
    QImage image = invertedFrame(tl, tr, bl, br);
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const QPoint& g : gone)
            p.drawRect(QRectF(tl.x() + g.x(), 30, g.y() - g.x(), 20));
    }
    QCOMPARE(frameLinesWhole(FramePrint(image), {tl, tr, bl, br}), whole);
}

void TestFrame::framePrintFollowsTheTurn() {
    // The frame lines are placed on the evened frame before it is turned:
    // its print must lie where the turned image shows it. A camera's blur
    // leaves a thin line at about 100 of the paper's 255, which counts as
    // print; the paper's noise does not.
    QImage evened(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < evened.height(); ++y)
        for (int x = 0; x < evened.width(); ++x) {
            const bool line = x % 37 == 5 || y % 29 == 3;
            const int v = line ? 100 : 215 + (x * 7 + y * 13) % 40;
            evened.setPixel(x, y, qRgb(v, v, v));
        }
    for (const double angle : {0.0, 3.4, -7.9}) {
        QImage turned = evened;
        imaging::Rotate(turned, angle, imaging::AntiAliasMode::Fast, -1);
        const FramePrint print(evened, angle, 128);
        int differ = 0, printed = 0;
        for (int y = 0; y < turned.height(); ++y)
            for (int x = 0; x < turned.width(); ++x) {
                const bool dark = qGray(turned.pixel(x, y)) < 128;
                printed += dark;
                differ += dark != print(x, y);
            }
        QVERIFY(printed > 3000);
        // Only where the turn's rounding falls the other way.
        QVERIFY2(differ * 100 < printed,
                 qPrintable(QStringLiteral("%1 of %2 at %3").arg(differ).arg(printed).arg(angle)));
    }
}

void TestFrame::slantedProfilesFindEachLineBesideMarkColumns_data() {
    QTest::addColumn<int>("markColumns"); // columns of filled bubbles inside the frame
    QTest::addColumn<int>("pitch");       // from one bubble of a column to the next
    QTest::newRow("an empty frame") << 0 << 13;
    QTest::newRow("a column of marks beside the slanted left line") << 1 << 13;
    QTest::newRow("three columns of marks") << 3 << 13;
    QTest::newRow("three columns, every bubble filled and all but touching") << 3 << 12;
}

void TestFrame::slantedProfilesFindEachLineBesideMarkColumns() {
    // An inverted sheet in strong perspective after straightening: the
    // left line slants by 9 degrees, the right one by 2 the other way, the
    // top and bottom by 2 and 4. Upright columns of filled bubbles fill the
    // middle rows; each holds more bright pixels than a thin line does,
    // but leaves a gap between bubbles, while the line runs unbroken.
    QFETCH(int, markColumns);
    QFETCH(int, pitch);
    const QPointF tl(80, 40), tr(340, 49), bl(40, 290), br(349, 272);
    QImage image = invertedFrame(tl, tr, bl, br);
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int c = 0; c < markColumns; ++c)
            for (int y = 70; y < 250; y += pitch)
                p.drawEllipse(QRectF(110 + 60 * c, y, 11, 11));
    }
    const std::optional<FrameQuad> quad = quadOf(image);
    QVERIFY(quad.has_value());
    const QString far = farCorner(*quad, {tl, tr, bl, br}, 4);
    QVERIFY2(far.isEmpty(), qPrintable(far));
    // Close enough for the refinement to place each line on its pixels.
    QVERIFY(refineFrameQuad(FramePrint(image), *quad).has_value());
}

void TestFrame::slantedProfilesCountAPlaceOnceHoweverManyStartsItHas() {
    // Beside the left line, a band of thin upright stripes 2 pixels apart
    // with a gap every tenth row: each row gives a line's window three run
    // starts, and only a place counted once keeps the unbroken line ahead.
    const QPointF tl(80, 40), tr(340, 49), bl(40, 290), br(349, 272);
    QImage image = invertedFrame(tl, tr, bl, br);
    for (int y = 60; y < 270; ++y)
        if (y % 10 != 0)
            for (int x = 120; x < 126; x += 2)
                image.setPixel(x, y, qRgb(255, 255, 255));
    const std::optional<FrameQuad> quad = quadOf(image);
    QVERIFY(quad.has_value());
    const QString far = farCorner(*quad, {tl, tr, bl, br}, 4);
    QVERIFY2(far.isEmpty(), qPrintable(far));
}

void TestFrame::placeFrameTakesTheFrameNotARuleInside_data() {
    // Rules drawn 1 pixel thick from one frame line to the other, a pixel
    // short of each, at a share of the way across the frame.
    QTest::addColumn<QList<double>>("upright"); // from the left line to the right one
    QTest::addColumn<QList<double>>("level");   // from the top line to the bottom one
    QTest::newRow("no rule") << QList<double>{} << QList<double>{};
    QTest::newRow("a rule near the right line") << QList<double>{0.7} << QList<double>{};
    QTest::newRow("a rule near the left line") << QList<double>{0.3} << QList<double>{};
    QTest::newRow("rules near both upright lines") << QList<double>{0.15, 0.85} << QList<double>{};
    QTest::newRow("a rule under the top line") << QList<double>{} << QList<double>{0.2};
    QTest::newRow("rules near every line") << QList<double>{0.25, 0.75} << QList<double>{0.1, 0.9};
}

void TestFrame::placeFrameTakesTheFrameNotARuleInside() {
    // A printed rule between answer blocks runs almost from one frame line
    // to the other, as unbroken as a frame line and, since the frame line
    // across it takes a few of the frame line's places at the corners, with
    // as many places; it ends short of the lines across it, which run on.
    QFETCH(QList<double>, upright);
    QFETCH(QList<double>, level);
    const QPointF tl(60, 40), tr(350, 46), bl(52, 300), br(358, 294);
    QImage image = invertedFrame(tl, tr, bl, br);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::white, 1));
        auto between = [](QPointF a, QPointF b, double t) { return a + (b - a) * t; };
        for (const double u : upright)
            p.drawLine(between(between(tl, tr, u), between(bl, br, u), 4.0 / 260),
                       between(between(tl, tr, u), between(bl, br, u), 1 - 2.0 / 260));
        for (const double v : level)
            p.drawLine(between(between(tl, bl, v), between(tr, br, v), 4.0 / 300),
                       between(between(tl, bl, v), between(tr, br, v), 1 - 2.0 / 300));
    }
    const FrameScan scan = scanFrame(image, 50);
    const FrameLineCandidates candidates(scan.runs, image.size(), FindFrameLines(scan.columns),
                                         FindFrameLines(scan.rows));
    const std::optional<FrameQuad> placed = placeFrame(FramePrint(image), candidates);
    QVERIFY(placed.has_value());
    const QString far = farCorner(*placed, {tl, tr, bl, br}, 1.5);
    QVERIFY2(far.isEmpty(), qPrintable(far));
}

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
