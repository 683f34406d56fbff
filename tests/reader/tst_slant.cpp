#include "sheets/reader/slant.h"
#include "sheets/reader/pipeline.h"
#include "sheets/reader/readingtables.h"

#include <QtTest>

#include <cmath>

using namespace reader;

namespace {

struct Pose {
    double tilt = 0;                // degrees: the top edge away from the camera (negative: towards it)
    double lean = 0;                // degrees: the left edge away
    double turn = 0;                // degrees in the sheet's own plane
    double lens = cameraFocalShare; // focal length, in picture widths
    QPointF shift;                  // the sheet's middle from the picture's, in picture widths
};

constexpr QSize picture{1280, 720};

// The corners of a width x height rectangle (its middle filling about 60 %
// of the picture's height) as a pinhole camera looking through the middle
// of the picture sees them in the given pose.
FrameQuad photographed(QSizeF rectangle, const Pose& pose) {
    const double degree = M_PI / 180;
    const double f = pose.lens * picture.width();
    const double scale = 0.6 * picture.height() / rectangle.height();
    const double distance = f; // seen square on, a unit is `scale` pixels
    auto corner = [&](double sx, double sy) {
        double x = sx * rectangle.width() / 2 * scale, y = sy * rectangle.height() / 2 * scale, z = 0;
        const double ct = std::cos(pose.turn * degree), st = std::sin(pose.turn * degree);
        std::tie(x, y) = std::pair{ct * x - st * y, st * x + ct * y};
        const double cl = std::cos(pose.tilt * degree), sl = std::sin(pose.tilt * degree);
        std::tie(y, z) = std::pair{cl * y + sl * z, -sl * y + cl * z};
        const double cn = std::cos(pose.lean * degree), sn = std::sin(pose.lean * degree);
        std::tie(x, z) = std::pair{cn * x + sn * z, -sn * x + cn * z};
        x += pose.shift.x() * picture.width();
        y += pose.shift.y() * picture.width();
        return QPointF(picture.width() / 2.0 + f * x / (distance + z), picture.height() / 2.0 + f * y / (distance + z));
    };
    return {corner(-1, -1), corner(1, -1), corner(-1, 1), corner(1, 1)};
}

// The shape as the picture shows it, perspective and all: the mean of
// the top and bottom sides over the mean of the left and right ones.
double seenRatio(const FrameQuad& q) {
    auto length = [](QPointF a, QPointF b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); };
    return (length(q.topLeft, q.topRight) + length(q.bottomLeft, q.bottomRight)) /
           (length(q.topLeft, q.bottomLeft) + length(q.topRight, q.bottomRight));
}

} // namespace

Q_DECLARE_METATYPE(SheetKind)
Q_DECLARE_METATYPE(Pose)

class TestSlant : public QObject {
    Q_OBJECT

private slots:
    void aTiltedFrameIsTakenByItsShapeOnly_data();
    void aTiltedFrameIsTakenByItsShapeOnly();
    void cornersOfNoRectangleGiveNoShape();
};

void TestSlant::aTiltedFrameIsTakenByItsShapeOnly_data() {
    QTest::addColumn<SheetKind>("printed");
    QTest::addColumn<QSizeF>("shown"); // shares of the frame's width and height in the picture (a fold hides the rest)
    QTest::addColumn<Pose>("pose");
    QTest::addColumn<SheetKind>("readAs");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("misleads"); // the shape the picture shows would be taken the other way

    using K = SheetKind;
    const QSizeF whole(1, 1);
    QTest::newRow("KTT square on") << K::KTT << whole << Pose{} << K::KTT << true << false;
    QTest::newRow("KTT square on, aside")
        << K::KTT << whole << Pose{0, 0, 0, 0.9, {0.25, 0.1}} << K::KTT << true << false;
    QTest::newRow("KTT tilted back 25°") << K::KTT << whole << Pose{25, 0, 0, 0.9, {}} << K::KTT << true << true;
    QTest::newRow("KTT tilted back 20°, short lens")
        << K::KTT << whole << Pose{20, 0, 0, 0.7, {}} << K::KTT << true << true;
    QTest::newRow("KTT tilted forward 18°, long lens, turned")
        << K::KTT << whole << Pose{-18, 0, 12, 1.1, {}} << K::KTT << true << true;
    QTest::newRow("KTT tilted back 22°, leant, a little aside")
        << K::KTT << whole << Pose{22, 6, -5, 0.9, {0.05, 0.03}} << K::KTT << true << true;
    QTest::newRow("SBS tilted back 22°, leant")
        << K::SBS << whole << Pose{22, 8, 3, 0.8, {}} << K::SBS << true << false;
    QTest::newRow("LGS leant 20°, long lens") << K::LGS << whole << Pose{0, 20, 0, 1.1, {}} << K::LGS << true << true;
    // Frames of another shape, which the perspective may make look like
    // the kind read.
    QTest::newRow("LGS tilted back 22°, read as SBS")
        << K::LGS << whole << Pose{22, 0, 0, 0.9, {}} << K::SBS << false << true;
    QTest::newRow("KTT with its bottom fifth folded under, tilted back 20°")
        << K::KTT << QSizeF(1, 0.8) << Pose{20, 0, 0, 0.9, {}} << K::KTT << false << false;
    QTest::newRow("SBS with its right tenth folded under, leant 18°")
        << K::SBS << QSizeF(0.9, 1) << Pose{0, -18, 0, 0.9, {}} << K::SBS << false << false;
}

void TestSlant::aTiltedFrameIsTakenByItsShapeOnly() {
    // A sheet held at a slant shows its far side shorter and its sides
    // foreshortened. The frame's shape with the perspective undone is the
    // printed one, within what the unknown lens allows, so a tilted sheet
    // of the kind read is taken and a frame of another shape is not. A lens
    // of 0.7 or 1.1 picture widths taken for 0.9 costs up to some 5 % at a
    // tilt of 20 to 25 degrees.
    QFETCH(SheetKind, printed);
    QFETCH(QSizeF, shown);
    QFETCH(Pose, pose);
    QFETCH(SheetKind, readAs);
    QFETCH(bool, accepted);
    QFETCH(bool, misleads);
    const QSizeF frame = kindLayout(printed).frame;
    shown = QSizeF(frame.width() * shown.width(), frame.height() * shown.height());
    const FrameQuad corners = photographed(shown, pose);
    const double ratio = rectifiedRatio(corners, picture.width());
    QCOMPARE(ratioAccepted(readAs, ratio), accepted);
    const double truth = shown.width() / shown.height();
    QVERIFY2(std::abs(ratio / truth - 1) < 0.05, qPrintable(QStringLiteral("%1 for %2").arg(ratio).arg(truth)));
    if (misleads)
        QCOMPARE(ratioAccepted(readAs, seenRatio(corners)), !accepted);
}

void TestSlant::cornersOfNoRectangleGiveNoShape() {
    // Corners crossed over, or three on one line: no rectangle in front of
    // the camera is seen so, and no shape is given.
    const FrameQuad crossed{{100, 100}, {400, 100}, {400, 400}, {100, 400}};
    QCOMPARE(rectifiedRatio(crossed, 1280), 0.0);
    const FrameQuad flat{{100, 100}, {300, 100}, {500, 100}, {700, 100}};
    QCOMPARE(rectifiedRatio(flat, 1280), 0.0);
    const FrameQuad square{{100, 100}, {400, 100}, {100, 400}, {400, 400}};
    QCOMPARE(rectifiedRatio(square, 1280), 1.0);
}

QTEST_MAIN(TestSlant)
#include "tst_slant.moc"
