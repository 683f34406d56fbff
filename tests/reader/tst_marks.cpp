#include "sheets/reader/marks.h"
#include "sheets/reader/readingtables.h"
#include "tests/common/images.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

using namespace reader;

namespace {

// A bit of sheet drawn at `scale` pixels per design unit: the frame
// rectangle's top-left corner at `origin` pixels, print in near-black.
struct Paper {
    QImage image;
    double scale;
    QPointF origin;

    Paper(QSize size, double scale, QRgb paper = qRgb(250, 250, 250), QPointF origin = {20, 20})
        : image(filledImage(size, paper)), scale(scale), origin(origin) {}

    // The frame lines as the frame finder reports them for this drawing:
    // left and top at their outer edges, right and bottom at their inner
    // edges, two units left of and above the frame rectangle's sides.
    SheetGrid grid(QSizeF frame, int dx = 0, int dy = 0) const {
        auto at = [&](double x, double y) { return origin + QPointF(x, y) * scale; };
        const double w = frame.width(), h = frame.height();
        return {{at(-2, -2), at(w - 2, -2), at(-2, h - 2), at(w - 2, h - 2)}, frame, dx, dy};
    }

    QPointF at(double x, double y) const { return origin + QPointF(x, y) * scale; }
};

constexpr double radius = bubbleDiameter / 2;

void ring(QPainter& p, QPointF centre, double scale) {
    p.setPen(QPen(QColor(30, 30, 30), 0.2 * scale));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius * scale, radius * scale);
}

void fill(QPainter& p, QPointF centre, double scale, QColor colour, double share = 1.0) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, share * radius * scale, share * radius * scale);
}

} // namespace

class TestMarks : public QObject {
    Q_OBJECT
private slots:
    void mapQuadFollowsPerspective_data();
    void mapQuadFollowsPerspective();
    void sheetGridPlacesDesignPointsOnTheFrameFound_data();
    void sheetGridPlacesDesignPointsOnTheFrameFound();
    void chooseMark_data();
    void chooseMark();
    void markKindsAtThreeSizes_data();
    void markKindsAtThreeSizes();
    void marksOfBlackAndWhiteScans_data();
    void marksOfBlackAndWhiteScans();
    void grainsNearTheFillLimitAreDoubtful();
    void scoresArePaintedAndStayInsideThePicture();
    void readRowsAndColumns();
    void detectBookletFourKeys_data();
    void detectBookletFourKeys();
    void detectBookletTwoKeys_data();
    void detectBookletTwoKeys();
};

void TestMarks::mapQuadFollowsPerspective_data() {
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("q");
    QTest::addColumn<QPointF>("expected");
    // A box seen leaning back: the top edge 300 wide from (50, 0), the
    // bottom edge 400 wide from (0, 300). The far edge looks shorter and its
    // half of the sheet flatter: the centre lies at 3 / (3 + 4) of the
    // height, not halfway as a bilinear mix of the corners would put it.
    QTest::newRow("top left") << 0.0 << 0.0 << QPointF(50, 0);
    QTest::newRow("bottom right") << 1.0 << 1.0 << QPointF(400, 300);
    QTest::newRow("middle of the top edge") << 0.5 << 0.0 << QPointF(200, 0);
    QTest::newRow("centre") << 0.5 << 0.5 << QPointF(200, 300.0 * 3 / 7);
}

void TestMarks::mapQuadFollowsPerspective() {
    QFETCH(double, p);
    QFETCH(double, q);
    QFETCH(QPointF, expected);
    const FrameQuad quad{QPointF(50, 0), QPointF(350, 0), QPointF(0, 300), QPointF(400, 300)};
    const QPointF got = mapQuad(quad, p, q);
    QVERIFY2(std::hypot(got.x() - expected.x(), got.y() - expected.y()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
}

void TestMarks::sheetGridPlacesDesignPointsOnTheFrameFound_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("design");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // A 640 x 480 camera, a 720p camera and a 300 dpi scan read at its
    // working width; the KTT number block's first bubble and the last
    // answer of the second block.
    for (double scale : {1.0, 1.6, 3.125}) {
        const QByteArray size = QByteArray::number(scale);
        QTest::newRow("first digit bubble at " + size) << scale << QPointF(31.77, 16.72) << 0 << 0;
        QTest::newRow("last answer at " + size) << scale << QPointF(305.13, 320.22) << 0 << 0;
        QTest::newRow("shifted by the spinners at " + size) << scale << QPointF(31.77, 16.72) << 3 << -2;
    }
}

void TestMarks::sheetGridPlacesDesignPointsOnTheFrameFound() {
    QFETCH(double, scale);
    QFETCH(QPointF, design);
    QFETCH(int, dx);
    QFETCH(int, dy);
    const Paper paper(QSize(10, 10), scale, qRgb(255, 255, 255), QPointF(37, 11));
    const SheetGrid grid = paper.grid(kindLayout(SheetKind::KTT).frame, dx, dy);
    const QPointF expected = paper.at(design.x(), design.y()) + QPointF(dx, dy);
    const QPointF got = grid.at(design.x(), design.y());
    QVERIFY2(std::hypot(got.x() - expected.x(), got.y() - expected.y()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
}

void TestMarks::chooseMark_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("doubtful");

    // MinOkuma 10, Ciftark 30, doubts 8 either way.
    const QString abcde = QStringLiteral("ABCDE");
    QTest::newRow("nothing marked") << QList<int>{0, 0, 0, 0, 0} << abcde << " " << false;
    QTest::newRow("exactly MinOkuma is no mark") << QList<int>{10, 0, 0, 0, 0} << abcde << " " << true;
    QTest::newRow("one above MinOkuma is a doubtful mark") << QList<int>{11, 0, 0, 0, 0} << abcde << "A" << true;
    QTest::newRow("a clear mark") << QList<int>{0, 0, 121, 0, 0} << abcde << "C" << false;
    QTest::newRow("a faint stroke") << QList<int>{0, 1, 0, 0, 0} << abcde << " " << false;
    QTest::newRow("a stroke near the threshold") << QList<int>{0, 4, 0, 0, 0} << abcde << " " << true;
    QTest::newRow("two equal marks") << QList<int>{121, 0, 0, 118, 0} << abcde << "*" << false;
    QTest::newRow("a double and a clearly weaker third") << QList<int>{121, 118, 40, 0, 0} << abcde << "*" << false;
    QTest::newRow("a double whatever the order") << QList<int>{40, 118, 121, 0, 0} << abcde << "*" << false;
    QTest::newRow("a mark and a faint one") << QList<int>{121, 60, 0, 0, 0} << abcde << "A" << false;
    QTest::newRow("the stronger later mark wins") << QList<int>{60, 121, 0, 0, 0} << abcde << "B" << false;
    QTest::newRow("a gap of exactly Ciftark is no double") << QList<int>{100, 70, 0, 0, 0} << abcde << "A" << true;
    QTest::newRow("a gap near Ciftark is doubtful") << QList<int>{100, 72, 0, 0, 0} << abcde << "*" << true;
    QTest::newRow("last of ten digits") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 90} << QStringLiteral("0123456789")
                                        << "9" << false;
    QTest::newRow("session first bubble") << QList<int>{80, 0, 0, 0} << QStringLiteral("1  2") << "1" << false;
    QTest::newRow("session fourth bubble") << QList<int>{0, 0, 0, 80} << QStringLiteral("1  2") << "2" << false;
    QTest::newRow("no bubble is printed between the session's two")
        << QList<int>{0, 80, 80, 0} << QStringLiteral("1  2") << " " << false;
    QTest::newRow("session first and fourth") << QList<int>{80, 0, 0, 80} << QStringLiteral("1  2") << "*" << false;
}

void TestMarks::chooseMark() {
    QFETCH(QList<int>, counts);
    QFETCH(QString, alphabet);
    QFETCH(QString, mark);
    QFETCH(bool, doubtful);
    const MarkChoice choice = reader::chooseMark(counts, alphabet, 10, 30);
    QCOMPARE(QString(choice.mark), mark);
    QCOMPARE(choice.doubtful, doubtful);
}

void TestMarks::markKindsAtThreeSizes_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("marked");
    // About 1, 1.6 and 3.1 pixels per unit: a 640 x 480 camera, a 720p
    // camera or a 150 dpi page, a 300 dpi scan.
    for (double scale : {1.0, 1.6, 3.125}) {
        const QByteArray at = " at " + QByteArray::number(scale);
        for (const char* kind : {"black", "HB pencil grey 150", "grey 120 in dim light", "three quarters filled",
                                 "overflowing", "hatched pencil"})
            QTest::newRow(kind + at) << scale << QString::fromLatin1(kind) << true;
        for (const char* kind : {"empty", "tick", "dot", "erased smudge", "cross of thin lines"})
            QTest::newRow(kind + at) << scale << QString::fromLatin1(kind) << false;
    }
}

void TestMarks::markKindsAtThreeSizes() {
    QFETCH(double, scale);
    QFETCH(QString, kind);
    QFETCH(bool, marked);
    // One bubble of a KTT answer row with its question number printed
    // against its left side, as the sheets print them.
    const bool dim = kind.contains(u"dim");
    Paper paper(QSize(int(60 * scale), int(40 * scale)), scale, dim ? qRgb(150, 148, 145) : qRgb(250, 250, 250),
                {0, 0});
    const QPointF centre = paper.at(30, 20);
    {
        QPainter p(&paper.image);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = scale;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, int(std::lround(6 * s))));
        p.setFont(font);
        p.setPen(QColor(20, 20, 20));
        p.drawText(QRectF(centre.x() - (radius + 14) * s, centre.y() - 6 * s, 14 * s, 12 * s),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("38"));
        ring(p, centre, s);
        const QColor pen(25, 25, 30);
        if (kind == u"black")
            fill(p, centre, s, pen);
        else if (kind == u"HB pencil grey 150")
            fill(p, centre, s, QColor(150, 150, 150), 0.95);
        else if (kind == u"grey 120 in dim light")
            fill(p, centre, s, QColor(72, 71, 70), 0.9);
        else if (kind == u"three quarters filled") {
            QPainterPath part;
            part.moveTo(centre);
            part.arcTo(QRectF(centre - QPointF(radius, radius) * s, QSizeF(2 * radius, 2 * radius) * s), 90, 270);
            p.fillPath(part, QColor(110, 110, 110));
        } else if (kind == u"overflowing")
            fill(p, centre + QPointF(1.5, -1) * s, s, QColor(90, 90, 90), 1.2);
        else if (kind == u"hatched pencil") {
            p.setPen(QPen(QColor(120, 120, 120), 0.8 * s));
            for (double d = -radius; d <= radius; d += 1.3)
                p.drawLine(centre + QPointF(d - 4, -radius) * s, centre + QPointF(d + 4, radius) * s);
        } else if (kind == u"tick") {
            p.setPen(QPen(pen, 0.8 * s, Qt::SolidLine, Qt::RoundCap));
            p.drawPolyline(
                QPolygonF{centre + QPointF(-3, 0) * s, centre + QPointF(-1, 3) * s, centre + QPointF(4, -4) * s});
        } else if (kind == u"dot")
            fill(p, centre + QPointF(1, 1) * s, s, pen, 0.15);
        else if (kind == u"erased smudge")
            fill(p, centre, s, QColor(218, 218, 218), 0.95);
        else if (kind == u"cross of thin lines") {
            p.setPen(QPen(pen, 0.5 * s));
            p.drawLine(centre + QPointF(-4, -4) * s, centre + QPointF(4, 4) * s);
            p.drawLine(centre + QPointF(-4, 4) * s, centre + QPointF(4, -4) * s);
        }
    }
    // The frame rectangle's origin is where the design point (0, 0) lies.
    MarkSampler sampler(paper.image, nullptr, paper.grid({60, 40}));
    const int score = sampler.CountMarkPixels(30, 20);
    if (marked)
        QVERIFY2(score > 10 + doubtMargin, qPrintable(QString::number(score)));
    else
        QVERIFY2(score < 10 - doubtMargin, qPrintable(QString::number(score)));
}

void TestMarks::marksOfBlackAndWhiteScans_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("marked");
    // A 200 dpi scan, and the same reduced to the 1280 pixels a frame is
    // read at, by picking pixels.
    for (double scale : {200.0 / 96, 1.6}) {
        const QByteArray at = " at " + QByteArray::number(scale, 'f', 2);
        for (const char* kind : {"black", "hatched pencil", "grainy pencil", "sparse grains"})
            QTest::newRow(kind + at) << scale << QString::fromLatin1(kind) << true;
        for (const char* kind : {"empty", "tick", "dot", "cross of thin lines", "a few specks"})
            QTest::newRow(kind + at) << scale << QString::fromLatin1(kind) << false;
    }
}

void TestMarks::marksOfBlackAndWhiteScans() {
    QFETCH(double, scale);
    QFETCH(QString, kind);
    QFETCH(bool, marked);
    // A black-and-white scanner's threshold leaves only black and paper: the
    // hairline ring as dots, light pencil as stripes or grains of black.
    const QRgb ink = qRgb(12, 12, 12), white = qRgb(250, 250, 250);
    Paper paper(QSize(int(60 * scale), int(40 * scale)), scale, white, {0, 0});
    const QPointF centre = paper.at(30, 20);
    const double r = radius * scale; // pixels
    auto put = [&](double x, double y) {
        const QPoint p(int(std::floor(x)), int(std::floor(y)));
        if (paper.image.rect().contains(p))
            paper.image.setPixel(p, ink);
    };
    // Every pixel within `width` / 2 of the segment from a to b (bubble
    // radii from the centre).
    auto line = [&](QPointF a, QPointF b, double width) {
        const QPointF from = centre + a * r, to = centre + b * r, d = to - from;
        const double length = std::hypot(d.x(), d.y());
        for (double t = 0; t <= length; t += 0.25)
            for (double w = -width / 2; w <= width / 2; w += 0.25)
                put(from.x() + d.x() * t / length - d.y() * w / length + 0.5,
                    from.y() + d.y() * t / length + d.x() * w / length + 0.5);
    };
    auto inside = [&](int x, int y, double share) {
        return std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= share * r;
    };
    for (int step = 0; step < 48; step += 2) // a dotted ring
        put(centre.x() + r * std::cos(step * M_PI / 24), centre.y() + r * std::sin(step * M_PI / 24));
    for (int y = 0; y < paper.image.height(); ++y)
        for (int x = 0; x < paper.image.width(); ++x) {
            if (kind == u"black" && inside(x, y, 0.95))
                put(x, y);
            else if (kind == u"hatched pencil" && inside(x, y, 0.9) && std::fmod(x * 0.6 + y, 0.32 * r) < 1)
                put(x, y);
        }
    // Single pixels on a lattice a third or half of the radius apart, every
    // second row shifted by half a step.
    for (const auto& [name, spacing] : {std::pair{u"grainy pencil", 0.3}, std::pair{u"sparse grains", 0.45}}) {
        if (kind != name)
            continue;
        const double step = spacing * r;
        for (int row = -4; row <= 4; ++row)
            for (int column = -4; column <= 4; ++column) {
                const QPointF grain = centre + QPointF((column + 0.5 * (row & 1)) * step, row * step);
                if (std::hypot(grain.x() - centre.x(), grain.y() - centre.y()) <= 0.85 * r)
                    put(grain.x(), grain.y());
            }
    }
    // Lines of a pen 0.8 and 0.5 units across, as the camera tests draw them
    // (a line takes a pixel more than `width` here).
    if (kind == u"tick") {
        line({-0.45, 0}, {-0.15, 0.45}, 0.8 * scale - 1);
        line({-0.15, 0.45}, {0.6, -0.6}, 0.8 * scale - 1);
    } else if (kind == u"dot") {
        for (int y = 0; y < paper.image.height(); ++y)
            for (int x = 0; x < paper.image.width(); ++x)
                if (std::hypot(x + 0.5 - centre.x() - 0.15 * r, y + 0.5 - centre.y() - 0.15 * r) <= 0.18 * r)
                    put(x, y);
    } else if (kind == u"cross of thin lines") {
        line({-0.6, -0.6}, {0.6, 0.6}, 0.5 * scale - 1);
        line({-0.6, 0.6}, {0.6, -0.6}, 0.5 * scale - 1);
    } else if (kind == u"a few specks") {
        put(centre.x() - 0.4 * r, centre.y() + 0.2 * r);
        put(centre.x() + 0.1 * r, centre.y() - 0.5 * r);
        put(centre.x() + 0.5 * r, centre.y() + 0.3 * r);
    }
    MarkSampler sampler(paper.image, nullptr, paper.grid({60, 40}));
    const int score = sampler.CountMarkPixels(30, 20);
    // Where one-pixel lines cross, a patch or two is dark: the crossing may
    // be flagged for the teacher, never read.
    if (marked)
        QVERIFY2(score > 10 + doubtMargin, qPrintable(QString::number(score)));
    else
        QVERIFY2(score < 10 - doubtMargin / 2, qPrintable(QString::number(score)));
}

void TestMarks::grainsNearTheFillLimitAreDoubtful() {
    // Four rows of a black-and-white scan at 1.6 pixels per unit, dotted
    // rings at A, B, C and D.
    const double scale = 1.6, r = radius * scale;
    const QRgb ink = qRgb(0, 0, 0);
    Paper paper(QSize(int(110 * scale), int(100 * scale)), scale, qRgb(255, 255, 255));
    const QList<double> columns{15, 35, 55, 75}, rows{15, 35, 55, 75};
    auto put = [&](QPointF at) { paper.image.setPixel(int(std::floor(at.x())), int(std::floor(at.y())), ink); };
    // A single-pixel grain at `share` of the radius from a bubble's centre,
    // `degrees` round from the right.
    auto grain = [&](double x, double y, double share, double degrees) {
        const double a = degrees * M_PI / 180;
        put(paper.at(x, y) + QPointF(std::cos(a), std::sin(a)) * share * r);
    };
    for (double x : columns)
        for (double y : rows)
            for (int step = 0; step < 48; step += 2)
                grain(x, y, 1.0, step * 7.5);
    // Row 1, B: a grain in each of the inside's twelve parts.
    for (int k = 0; k < 4; ++k)
        grain(35, 15, 0.25, 45 + 90 * k);
    for (int k = 0; k < 8; ++k)
        grain(35, 15, 0.62, 22.5 + 45 * k);
    // Row 2, C: five grains in five parts, one short of a fill.
    grain(55, 35, 0.25, 45);
    grain(55, 35, 0.25, 225);
    for (double degrees : {22.5, 157.5, 292.5})
        grain(55, 35, 0.62, degrees);
    // Row 4, A: a tick of one-pixel lines, one piece.
    for (double t = 0; t <= 1; t += 0.02) {
        put(paper.at(15, 75) + QPointF(-0.45 + 0.3 * t, 0.45 * t) * r);
        put(paper.at(15, 75) + QPointF(-0.15 + 0.75 * t, 0.45 - 1.05 * t) * r);
    }
    MarkSampler sampler(paper.image, nullptr, paper.grid({100, 100}));
    const MarkReading read = ReadMarkRows(sampler, columns, rows, QStringLiteral("ABCD"), 10, 50);
    QCOMPARE(read.text, QStringLiteral("B   "));
    QCOMPARE(read.doubts, QStringLiteral(" ?  "));
}

void TestMarks::scoresArePaintedAndStayInsideThePicture() {
    Paper paper(QSize(40, 40), 2.0);
    {
        QPainter p(&paper.image);
        fill(p, paper.at(0, 0), 2.0, Qt::black);
        fill(p, paper.at(-10, -10), 2.0, Qt::black); // on the picture's corner
    }
    QImage working = paper.image;
    MarkSampler sampler(paper.image, &working, paper.grid({40, 40}));
    QCOMPARE(sampler.CountMarkPixels(0, 0), fullMarkScore);
    const QPoint centre = paper.at(0, 0).toPoint();
    QCOMPARE(working.pixel(centre), qRgb(255, 0, 0));
    QCOMPARE(paper.image.pixel(centre), qRgb(0, 0, 0)); // only the working image is painted
    // A bubble partly outside the picture reads what lies inside; one wholly
    // outside reads as paper.
    const int corner = sampler.CountMarkPixels(-10, -10);
    QVERIFY2(corner > 10 && corner < fullMarkScore / 2, qPrintable(QString::number(corner)));
    QCOMPARE(sampler.CountMarkPixels(-30, 5), 0);
    MarkSampler empty(QImage(), nullptr, paper.grid({40, 40}));
    QCOMPARE(empty.CountMarkPixels(0, 0), 0);
}

void TestMarks::readRowsAndColumns() {
    // Four columns at x = 20, 40, 60, 80 and five rows at y = 20 .. 100
    // (design units), drawn at 1.5 pixels per unit.
    Paper paper(QSize(170, 190), 1.5);
    const QList<double> columns{20, 40, 60, 80}, rows{20, 40, 60, 80, 100};
    {
        QPainter p(&paper.image);
        p.setRenderHint(QPainter::Antialiasing);
        for (double x : columns)
            for (double y : rows)
                ring(p, paper.at(x, y), 1.5);
        const QColor pencil(110, 110, 110);
        fill(p, paper.at(20, 20), 1.5, pencil); // row 1: A
        fill(p, paper.at(60, 40), 1.5, pencil); // row 2: C
        fill(p, paper.at(20, 60), 1.5, pencil); // row 3: A and B: *
        fill(p, paper.at(40, 60), 1.5, pencil);
        fill(p, paper.at(80, 100), 1.5, pencil);                     // row 5: D
        fill(p, paper.at(40, 100), 1.5, QColor(200, 200, 200), 0.9); // and an eraser's smudge in B
        fill(p, paper.at(60, 80), 1.5, QColor(70, 70, 70), 0.3);     // row 4: a dot a third across in C
    }
    MarkSampler sampler(paper.image, nullptr, paper.grid({100, 120}));
    const MarkReading byRows = ReadMarkRows(sampler, columns, rows, QStringLiteral("ABCD"), 10, 30);
    // The dot in row 4 covers a ninth of its bubble: no mark.
    QCOMPARE(byRows.text, QStringLiteral("AC* D"));
    QCOMPARE(byRows.doubts, QStringLiteral("     "));
    // Columns read down: column 1 has rows 1 and 3 marked -> *, column 2
    // row 3, column 3 row 2 (the dot in row 4 far weaker), column 4 row 5.
    const MarkReading byColumns = ReadMarkColumns(sampler, columns, rows, QStringLiteral("vwxyz"), 10, 30);
    QCOMPARE(byColumns.text, QStringLiteral("*xwz"));
    QCOMPARE(byColumns.doubts, QStringLiteral("    "));
    // The session's alphabet reads no bubble in its middle places.
    QCOMPARE(ReadMarkRows(sampler, columns, {60}, QStringLiteral("1  2"), 10, 30).text, QStringLiteral("1"));
    QCOMPARE(ReadMarkRows(sampler, columns, {40}, QStringLiteral("1  2"), 10, 30).text, QStringLiteral(" "));
}

void TestMarks::detectBookletFourKeys_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("booklet");

    QTest::newRow("B matches more") << QStringList{"ABCD", "ABCC", "", ""} << "ABCC"
                                    << "B";
    QTest::newRow("tie goes to A") << QStringList{"ABCD", "ABCE", "", ""} << "ABCC"
                                   << "A";
    QTest::newRow("four empty keys") << QStringList{"", "", "", ""} << "ABCD"
                                     << "A";
    QTest::newRow("tie between C and D goes to C") << QStringList{"AAAA", "AAAA", "DCBA", "DCBB"} << "DCXX"
                                                   << "C";
    QTest::newRow("D alone best") << QStringList{"A", "B", "C", "DD"} << "DD"
                                  << "D";
    QTest::newRow("lower-case key letters match") << QStringList{"abcd", "eeee", "", ""} << "ABCD"
                                                  << "A";
    QTest::newRow("spaces and stars compare as characters") << QStringList{"A B*", "A BC", "", ""} << "A B*"
                                                            << "A";
    QTest::newRow("only up to the shorter text") << QStringList{"ABCDEEEE", "ABCD", "", ""} << "ABCD"
                                                 << "A";
}

void TestMarks::detectBookletFourKeys() {
    QFETCH(QStringList, keys);
    QFETCH(QString, answers);
    QFETCH(QString, booklet);
    QCOMPARE(DetectBooklet(keys[0], keys[1], keys[2], keys[3], answers), booklet);
}

void TestMarks::detectBookletTwoKeys_data() {
    QTest::addColumn<QString>("keyA");
    QTest::addColumn<QString>("keyB");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("booklet");

    QTest::newRow("equal matches give A") << "ABCD"
                                          << "ABCE"
                                          << "ABCC"
                                          << "A";
    QTest::newRow("B strictly more") << "DDDD"
                                     << "ABCD"
                                     << "ABCD"
                                     << "B";
    QTest::newRow("both empty") << ""
                                << ""
                                << "ABCD"
                                << "A";
    QTest::newRow("lower-case B key") << "DDDD"
                                      << "abcd"
                                      << "ABCD"
                                      << "B";
}

void TestMarks::detectBookletTwoKeys() {
    QFETCH(QString, keyA);
    QFETCH(QString, keyB);
    QFETCH(QString, answers);
    QFETCH(QString, booklet);
    QCOMPARE(DetectBooklet(keyA, keyB, answers), booklet);
}

QTEST_MAIN(TestMarks)
#include "tst_marks.moc"
