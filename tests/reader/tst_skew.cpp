#include "sheets/reader/skew.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace reader;

class TestSkew : public QObject {
    Q_OBJECT
private slots:
    void houghFindsTheLine_data();
    void houghFindsTheLine();
    void houghTieGoesToTheSmallerAngle();
    void houghShortLevelLineTiesWithTheNextRow();
    void houghLineBeyondTheRangeStaysInside();
    void houghWithoutEdgesGivesLevel();
    void houghRejectsBadArguments_data();
    void houghRejectsBadArguments();
    void skewOfADrawnSheetEdge_data();
    void skewOfADrawnSheetEdge();
    void skewOfNothing_data();
    void skewOfNothing();
    void edgesOfAFilledRectangle();
    void longEdgeChainsNeedNoDeepStack();
    void edgesDoNotDependOnTheSizesBefore();
};

namespace {

// Black pixels along a line through (cx, cy + offset) that descends to the
// right by `angle` degrees, x from x0 to x1 (the whole width by default).
void drawLine(EdgeImage& edges, double angle, int offset = 0, int x0 = 0, int x1 = -1) {
    const int w = edges.width(), h = edges.height();
    if (x1 < 0)
        x1 = w - 1;
    const double t = std::tan(angle * M_PI / 180.0);
    for (int x = x0; x <= x1; ++x) {
        const int y = int(std::lround(h / 2 + offset + (x - w / 2) * t));
        if (y >= 0 && y < h)
            edges.setBlack(x, y);
    }
}

QImage sheetEdge(QSize size, double angle) {
    // A dark rectangle's outline on light paper, tilted about the centre.
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(235, 235, 230));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(angle);
    p.setPen(QPen(QColor(30, 30, 30), 4));
    p.drawRect(QRectF(-size.width() * 0.35, -size.height() * 0.3, size.width() * 0.7, size.height() * 0.6));
    return image;
}

} // namespace

void TestSkew::houghFindsTheLine_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("precision");
    QTest::addColumn<double>("result");

    QTest::newRow("level") << 0.0 << 0.1 << 0.0;
    QTest::newRow("descends 5 to the right") << 5.0 << 0.1 << 5.0;
    QTest::newRow("rises 5 to the right") << -5.0 << 0.1 << -5.0;
    QTest::newRow("2.3") << 2.3 << 0.1 << 2.3;
    QTest::newRow("14.8, the last voting row") << 14.8 << 0.1 << 14.8;
    QTest::newRow("-15, the first voting row") << -15.0 << 0.1 << -15.0;
    QTest::newRow("precision cut to 0.1: 0.19") << 5.0 << 0.19 << 5.0;
    QTest::newRow("whole degrees") << 7.0 << 1.0 << 7.0;
}

void TestSkew::houghFindsTheLine() {
    QFETCH(double, angle);
    QFETCH(double, precision);
    QFETCH(double, result);
    // Wide enough that a level line's votes at 0.1 degree spread over two
    // distances, so level is strictly strongest.
    EdgeImage edges(640, 480);
    drawLine(edges, angle);
    QCOMPARE(SkewHoughTransform(edges, 30, precision), result);
}

void TestSkew::houghTieGoesToTheSmallerAngle() {
    // Two lines of the same length through the centre, mirror images of
    // each other: -3 and +3 degrees get the same strongest count.
    EdgeImage edges(301, 201);
    drawLine(edges, 3.0, 0, 0, 300);
    drawLine(edges, -3.0, 0, 0, 300);
    EdgeImage plus(301, 201), minus(301, 201);
    drawLine(plus, 3.0, 0, 0, 300);
    drawLine(minus, -3.0, 0, 0, 300);
    QCOMPARE(SkewHoughTransform(plus, 30, 0.1), 3.0);
    QCOMPARE(SkewHoughTransform(minus, 30, 0.1), -3.0);
    QCOMPARE(SkewHoughTransform(edges, 30, 0.1), -3.0);
}

void TestSkew::houghShortLevelLineTiesWithTheNextRow() {
    // Within 286 pixels of the centre the 0.1 degree row puts every vote of
    // a level line into the same distance as the level row, and the tie goes
    // to the smaller angle.
    EdgeImage edges(400, 300);
    drawLine(edges, 0.0, 0, 10, 389);
    QCOMPARE(SkewHoughTransform(edges, 30, 0.1), -0.1);
}

void TestSkew::houghLineBeyondTheRangeStaysInside() {
    EdgeImage edges(400, 400);
    drawLine(edges, 20.0);
    const double result = SkewHoughTransform(edges, 30, 0.1);
    QVERIFY(result >= -15.0 && result <= 14.8);
    QVERIFY(result != 20.0);
}

void TestSkew::houghWithoutEdgesGivesLevel() {
    // No line at all is taken as level rather than as the -90 degrees of an
    // empty search, which would turn the frame a quarter turn.
    QCOMPARE(SkewHoughTransform(EdgeImage(320, 240), 30, 0.1), 0.0);
    QCOMPARE(SkewHoughTransform(EdgeImage(0, 0), 30, 0.1), 0.0);
    // A zero angle range has no row to vote in: no vote either.
    EdgeImage edges(320, 240);
    drawLine(edges, 0.0);
    QCOMPARE(SkewHoughTransform(edges, 0, 0.1), 0.0);
}

void TestSkew::houghRejectsBadArguments_data() {
    QTest::addColumn<double>("precision");
    QTest::addColumn<int>("range");
    QTest::newRow("precision below 0.1") << 0.05 << 30;
    QTest::newRow("precision above 1") << 1.5 << 30;
    QTest::newRow("negative range") << 0.1 << -1;
    QTest::newRow("range above 180") << 0.1 << 181;
}

void TestSkew::houghRejectsBadArguments() {
    QFETCH(double, precision);
    QFETCH(int, range);
    EdgeImage edges(200, 200);
    drawLine(edges, 5.0);
    QCOMPARE(SkewHoughTransform(edges, range, precision), 0.0);
}

void TestSkew::skewOfADrawnSheetEdge_data() {
    QTest::addColumn<double>("angle");
    QTest::newRow("level") << 0.0;
    QTest::newRow("+3") << 3.0;
    QTest::newRow("-4") << -4.0;
    QTest::newRow("+8") << 8.0;
}

void TestSkew::skewOfADrawnSheetEdge() {
    QFETCH(double, angle);
    const double skew = SkewDetection(sheetEdge(QSize(480, 360), angle), 30, 0.1);
    QVERIFY2(std::abs(skew - angle) <= 0.25, qPrintable(QString::number(skew)));
}

void TestSkew::skewOfNothing_data() {
    QTest::addColumn<QImage>("image");
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    QImage black(3, 2, QImage::Format_RGB32);
    black.fill(Qt::black);
    QTest::newRow("null") << QImage();
    QTest::newRow("one colour") << white;
    QTest::newRow("tiny") << black;
    QTest::newRow("one pixel") << white.copy(0, 0, 1, 1);
}

void TestSkew::skewOfNothing() {
    QFETCH(QImage, image);
    QCOMPARE(SkewDetection(image, 30, 0.1), 0.0);
}

void TestSkew::edgesOfAFilledRectangle() {
    // Edges come out on the rectangle's outline only; column 0 and the last
    // row are always white.
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(QRect(30, 20, 60, 50), Qt::black);
    const EdgeImage edges = ShenCastanWorker(image);
    QCOMPARE(edges.width(), 120);
    QCOMPARE(edges.height(), 90);
    QVERIFY(edges.blackCount() > 100);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            if (!edges.isBlack(x, y))
                continue;
            const bool nearOutline =
                (std::abs(x - 30) <= 2 || std::abs(x - 89) <= 2 || std::abs(y - 20) <= 2 || std::abs(y - 69) <= 2) &&
                x >= 27 && x <= 92 && y >= 17 && y <= 72;
            QVERIFY2(nearOutline, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    for (int y = 0; y < 90; ++y)
        QVERIFY(!edges.isBlack(0, y));
    for (int x = 0; x < 120; ++x)
        QVERIFY(!edges.isBlack(x, 89));
}

void TestSkew::longEdgeChainsNeedNoDeepStack() {
    // A long winding outline gives edge chains of tens of thousands of
    // pixels; tracing them must not recurse.
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 3));
        QPainterPath path;
        path.moveTo(800, 600);
        for (int i = 1; i < 400; ++i) {
            const double a = i * 0.15, r = i * 1.4;
            path.lineTo(800 + r * std::cos(a), 600 + r * std::sin(a));
        }
        p.drawPath(path);
    }
    const EdgeImage edges = ShenCastanWorker(image);
    QVERIFY(edges.blackCount() > 5000);
}

void TestSkew::edgesDoNotDependOnTheSizesBefore() {
    // A camera's frames come in varying sizes to one thread, which keeps its
    // working images between calls: each frame's edges must be those it
    // gets on a thread of its own, whatever came before it. Wider, narrower,
    // taller and shorter frames alternate, some of them under the border's
    // width.
    const QSize sizes[] = {QSize(480, 360), QSize(120, 300), QSize(300, 90), QSize(20, 15),
                           QSize(481, 359), QSize(7, 200),   QSize(200, 7),  QSize(480, 360)};
    // Noise puts edges everywhere, up to the borders, where what one size
    // leaves behind lies in the next one's way.
    std::vector<QImage> frames;
    uint32_t seed = 1;
    for (const QSize& size : sizes) {
        QImage frame(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int v = int(seed >> 24);
                frame.setPixel(x, y, qRgb(v, v, v));
            }
        frames.push_back(frame);
    }
    std::vector<std::vector<QByteArray>> fresh;
    for (const QImage& frame : frames) {
        EdgeImage edges(0, 0);
        std::thread([&] { edges = ShenCastanWorker(frame); }).join();
        std::vector<QByteArray> lines;
        for (int y = 0; y < edges.height(); ++y)
            lines.emplace_back(reinterpret_cast<const char*>(edges.line(y)), edges.bytesPerLine());
        fresh.push_back(lines);
    }
    QVERIFY(std::any_of(fresh.begin(), fresh.end(), [](const auto& lines) {
        return std::any_of(lines.begin(), lines.end(),
                           [](const QByteArray& l) { return l.count(char(0xff)) < l.size(); });
    }));
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < frames.size(); ++k) {
            const EdgeImage edges = ShenCastanWorker(frames[k]);
            QCOMPARE(edges.height(), int(fresh[k].size()));
            for (int y = 0; y < edges.height(); ++y)
                QVERIFY2(QByteArray(reinterpret_cast<const char*>(edges.line(y)), edges.bytesPerLine()) ==
                             fresh[k][size_t(y)],
                         qPrintable(QStringLiteral("frame %1, row %2").arg(k).arg(y)));
        }
}

QTEST_MAIN(TestSkew)
#include "tst_skew.moc"
