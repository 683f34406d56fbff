/*
 * Checks the image operations of the imaging namespace on small pictures built pixel by pixel or
 * painted with QPainter, comparing exact pixels, sizes or kept rectangles with values worked out
 * by hand. Several tests pair a combined path with the same steps run one after another and
 * require identical pixels: IntensityThenBrightnessContrastSaturation against Intensity then
 * AdjustBrightnessContrastSaturation, TurnedRows against Rotate then Negative, ApplyTables with
 * composed ChannelTables against the operations then Crop, and TurnCutAndApply against Rotate,
 * Crop and ApplyTables. Each test slot with a _data twin runs once per row that twin adds and
 * reads the row through QFETCH. Every test builds its own image, so nothing is shared between
 * them.
 */
#include "platform/imaging/imageops.h"
#include "tests/common/images.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace imaging;

// QtTest runs each private slot below as a test function; a slot whose name ends in _data is not a
// test itself but fills the table of rows its twin is run with.
class TestImaging : public QObject {
    Q_OBJECT
private slots:
    void autoCropCutsAUniformBorder();
    void autoCropKeepsAOneColourImage();
    void autoCropWithoutCropOnlyMeasures();
    void autoCropKeepsTheMarginOfAPageWithNothingAround_data();
    void autoCropKeepsTheMarginOfAPageWithNothingAround();
    void autoCropBlanksTheCornersOfASlantedSheet();
    void autoCropFindsThePaperOnATexturedDesk_data();
    void autoCropFindsThePaperOnATexturedDesk();
    void autoCropKeepsPaperInAShadow_data();
    void autoCropKeepsPaperInAShadow();
    void intensityPullsTheSidesOfTheLimitApart_data();
    void intensityPullsTheSidesOfTheLimitApart();
    void intensityOnChosenChannels();
    void intensityThenBrightnessInOnePass();
    void intensityThenBrightnessAtEveryWidth_data();
    void intensityThenBrightnessAtEveryWidth();
    void brightnessContrastSaturation_data();
    void brightnessContrastSaturation();
    void rotateLevelsALineThatDescendsToTheRight_data();
    void rotateLevelsALineThatDescendsToTheRight();
    void rotateFillsWithTheBorderColour();
    void rotateTakesTheNearestPixelInFixedPoint_data();
    void rotateTakesTheNearestPixelInFixedPoint();
    void negative();
    void grayLineEqualsGrayOfEveryColour();
    void turnedRowsEqualRotateThenNegative_data();
    void turnedRowsEqualRotateThenNegative();
    void crop_data();
    void crop();
    void gainOffsetFailsWithoutAPicture_data();
    void gainOffsetFailsWithoutAPicture();
    void gainOffsetEvensOutUnevenLight();
    void gainOffsetKeepsAMarkWiderThanItsRegions_data();
    void gainOffsetKeepsAMarkWiderThanItsRegions();
    void gainOffsetTreatsEveryColumnAlike_data();
    void gainOffsetTreatsEveryColumnAlike();
    void whiteBalanceMakesTintedPaperWhite();
    void whiteBalancePassesEqualRepeatedCalls();
    void tablesOnTheKeptPartEqualOperationsThenCut_data();
    void tablesOnTheKeptPartEqualOperationsThenCut();
    void turnCutAndApplyEqualsTheThreeInARow_data();
    void turnCutAndApplyEqualsTheThreeInARow();
    void contrast_data();
    void contrast();
    void reduceToWorkingSize_data();
    void reduceToWorkingSize();
    void nullImagesAreLeftAlone();
};

namespace {

// Thin wrapper so the tests can pass a width and height instead of a QSize.
QImage filled(int w, int h, QRgb colour) { return filledImage({w, h}, colour); }

// Runs a one-argument, in-place operation such as Negative on a single pixel of the given colour
// and returns what that pixel became.
QRgb onePixel(void (*op)(QImage&), QRgb colour) {
    QImage image = filled(1, 1, colour);
    op(image);
    return image.pixel(0, 0);
}

// Every pixel a colour drawn at random: a turn's every nearest pixel shows.
QImage noise(int w, int h, quint32 seed) {
    // Alpha is forced to 0xff below and bounded(1u << 24) yields 0 to 0xffffff, so every pixel is
    // opaque and any RGB value may occur; the fixed seed makes the same picture on every run.
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | random.bounded(1u << 24));
    return image;
}

} // namespace

void TestImaging::autoCropCutsAUniformBorder() {
    // A grey border (10 left, 5 top, 7 right, 3 bottom) around a pattern.
    QImage image = filled(100, 80, qRgb(120, 120, 120));
    // Pattern of 3-pixel checks covering x 10..92 and y 5..76, leaving exactly the border sizes
    // above in flat grey.
    for (int y = 5; y < 77; ++y)
        for (int x = 10; x < 93; ++x)
            image.setPixel(x, y, ((x / 3 + y / 3) % 2) ? qRgb(250, 250, 250) : qRgb(20, 20, 20));
    // The kept rectangle is in the original picture's coordinates: 100 - 10 - 7 = 83 wide and 80 -
    // 5 - 3 = 72 high.
    const QRect kept = AutoCrop2(image, 6.0, true);
    QCOMPARE(kept, QRect(10, 5, 83, 72));
    QCOMPARE(image.size(), QSize(83, 72));
    // After cutting, (0, 0) is the old (10, 5): (10 / 3 + 5 / 3) % 2 = (3 + 1) % 2 = 0, which
    // picks the dark shade.
    QCOMPARE(image.pixel(0, 0), qRgb(20, 20, 20));
}

void TestImaging::autoCropKeepsAOneColourImage() {
    // With no edge anywhere the whole picture must be kept, not cut to nothing.
    QImage image = filled(50, 40, qRgb(200, 10, 10));
    QCOMPARE(AutoCrop2(image, 6.0, true), QRect(0, 0, 50, 40));
    QCOMPARE(image.size(), QSize(50, 40));
}

void TestImaging::autoCropWithoutCropOnlyMeasures() {
    QImage image = filled(30, 30, qRgb(128, 128, 128));
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // With the last argument false the rectangle is still measured (the 10 by 10 checkered square)
    // but the image keeps its size.
    QCOMPARE(AutoCrop2(image, 6.0, false), QRect(10, 10, 10, 10));
    QCOMPARE(image.size(), QSize(30, 30));
}

void TestImaging::autoCropKeepsTheMarginOfAPageWithNothingAround_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("paper");
    QTest::newRow("a copier's page, 150 dpi") << 1240 << 840 << 255;
    QTest::newRow("a phone's document mode, grayish paper") << 900 << 1200 << 236;
}

void TestImaging::autoCropKeepsTheMarginOfAPageWithNothingAround() {
    // A crisp frame line on whole pixels, print inside it and a caption
    // above, the paper's white margin around: nothing but paper at the
    // picture's edges. The frame line must stay whole and keep paper
    // around it, or it is taken for the picture's surroundings.
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, paper);
    QImage image = filled(width, height, qRgb(paper, paper, paper));
    // For the copier row this is a frame at 206, 168, 826 by 504; for the phone row, 150, 240, 600
    // by 720.
    const QRect frame(width / 6, height / 5, width * 2 / 3, height * 3 / 5);
    {
        QPainter p(&image);
        p.fillRect(frame, Qt::black);
        p.fillRect(frame.adjusted(6, 6, -6, -6), QColor(paper, paper, paper));
        // Caption bar from 20 to 8 pixels above the frame, which is why the expected area below
        // reaches 28 pixels up but only 8 on the other sides.
        p.fillRect(QRect(frame.left() + 40, frame.top() - 20, 120, 12), Qt::black);
        for (int x = frame.left() + 30; x < frame.right() - 30; x += 25)
            p.fillRect(QRect(x, frame.top() + 30, 12, frame.height() - 60), QColor(90, 90, 90));
    }
    const QRect kept = AutoCrop2(image, 6.0, true);
    // Both the frame with a little paper around it and the caption above must lie inside what was
    // kept.
    QVERIFY2(kept.contains(frame.adjusted(-8, -28, 8, 8)),
             qPrintable(
                 QStringLiteral("kept %1,%2 %3x%4").arg(kept.x()).arg(kept.y()).arg(kept.width()).arg(kept.height())));
    int white = 0;
    // Kept is in the old picture's coordinates, so each frame column and row is shifted by its
    // corner to read the cut image; the four columns are the outer and inner edges of the 6-pixel
    // line on each side.
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (const int x : {frame.left(), frame.left() + 5, frame.right() - 5, frame.right()})
            white += qGray(image.pixel(x - kept.x(), y - kept.y())) > 128;
    // Any light pixel there would mean the cut went through the frame line.
    QCOMPARE(white, 0);
}

void TestImaging::autoCropBlanksTheCornersOfASlantedSheet() {
    // A light sheet turned 6 degrees on a dark, slightly uneven desk, with
    // a dark frame line inside its margin.
    QImage image = filled(300, 200, qRgb(55, 45, 40));
    // Every seventh column slightly lighter, so the desk is not one flat colour.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; x += 7)
            image.setPixel(x, y, qRgb(62, 50, 44));
    {
        QPainter p(&image);
        p.translate(150, 100);
        p.rotate(6);
        p.fillRect(QRectF(-130, -85, 260, 170), QColor(225, 225, 220));
        p.setPen(QPen(QColor(20, 20, 20), 3));
        p.drawRect(QRectF(-110, -65, 220, 130));
    }
    // The returned rectangle is ignored; only the cut and blanked picture is checked.
    AutoCrop2(image, 6.0, true);
    auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // No desk is left at the ends of any row or column.
    for (int y = 0; y < image.height(); ++y) {
        // The desk's gray is about 47, so a threshold of 150 fails on any desk pixel left at a row
        // end, as a slanted sheet's corners would leave without blanking.
        QVERIFY2(gray(0, y) > 150, qPrintable(QString::number(y)));
        QVERIFY2(gray(image.width() - 1, y) > 150, qPrintable(QString::number(y)));
    }
    for (int x = 0; x < image.width(); ++x) {
        QVERIFY2(gray(x, 0) > 150, qPrintable(QString::number(x)));
        QVERIFY2(gray(x, image.height() - 1) > 150, qPrintable(QString::number(x)));
    }
    // The frame line inside the sheet is untouched.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += gray(x, y) < 60;
    // The frame rectangle's perimeter is 2 × (220 + 130) = 700 pixels; with a 3-pixel pen a whole
    // line gives well over twice that, so 1400 is a floor that a cut or blanked line would drop
    // below.
    QVERIFY2(dark > 2 * (220 + 130) * 2, qPrintable(QString::number(dark)));
}

void TestImaging::autoCropFindsThePaperOnATexturedDesk_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("darkest"); // of the desk's blobs
    QTest::addColumn<int>("lightest");
    QTest::newRow("level, dark blobs") << 0.0 << 30 << 120;
    QTest::newRow("turned 5 degrees") << 5.0 << 40 << 140;
    QTest::newRow("turned -8 degrees, lighter blobs") << -8.0 << 60 << 160;
}

void TestImaging::autoCropFindsThePaperOnATexturedDesk() {
    // Blobs of light and shade across the desk, as a wooden or cloth
    // surface shows them; a sheet lies off-centre with a frame line inside
    // its margin. The border test alone cuts nothing here.
    QFETCH(double, angle);
    QFETCH(int, darkest);
    QFETCH(int, lightest);
    // Zero colour is replaced everywhere by the desk loop below.
    QImage image = filled(400, 300, 0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // wave runs from 0 to 1, so v spans darkest to lightest; the desk gets a brownish tint
            // from the 9/10 and 8/10 factors.
            const double wave = (std::sin(x / 23.0) * std::cos(y / 17.0) + 1) / 2;
            const int v = darkest + int(wave * (lightest - darkest));
            image.setPixel(x, y, qRgb(v, v * 9 / 10, v * 8 / 10));
        }
    // Sheet coordinates around its own centre, placed at 230, 140 so it sits right of and above
    // the middle.
    const QRectF sheet(-110, -90, 220, 180);
    const QPointF centre(230, 140);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(centre);
        p.rotate(angle);
        p.fillRect(sheet, QColor(228, 228, 222));
        p.setPen(QPen(QColor(20, 20, 20), 3));
        p.drawRect(sheet.adjusted(18, 18, -18, -18));
    }
    // mapRect gives the axis-aligned box around the turned sheet, which is what a rectangular cut
    // can at best match.
    const QRectF paper = QTransform().translate(centre.x(), centre.y()).rotate(angle).mapRect(sheet);
    const QRect kept = AutoCrop2(image, 6.0, true);
    // Cut to the paper, to within a few pixels.
    QVERIFY2(
        std::abs(kept.left() - paper.left()) <= 6 && std::abs(kept.right() - paper.right()) <= 6 &&
            std::abs(kept.top() - paper.top()) <= 6 && std::abs(kept.bottom() - paper.bottom()) <= 6,
        qPrintable(
            QStringLiteral("kept %1,%2 %3x%4").arg(kept.left()).arg(kept.top()).arg(kept.width()).arg(kept.height())));
    // Nothing of the desk is left darker than the paper's shade...
    auto gray = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // Same turn as the painter's, but shifted by the kept corner so sheet coordinates land on
    // pixels of the cut image.
    const QTransform toImage = QTransform().translate(centre.x() - kept.left(), centre.y() - kept.top()).rotate(angle);
    // Outline 14 pixels in from the sheet's edge, just outside the frame line drawn at 18 with a
    // 3-pixel pen; pixels inside it are the sheet's own print and are not counted.
    const QPolygonF frameLine = toImage.map(QPolygonF(sheet.adjusted(14, 14, -14, -14)));
    int deskLeft = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!frameLine.containsPoint(QPointF(x, y), Qt::OddEvenFill) && gray(x, y) < 160)
                ++deskLeft;
    // Allows a few dark pixels along edges drawn with antialiasing, but not a strip of desk.
    QVERIFY2(deskLeft < 40, qPrintable(QString::number(deskLeft)));
    // ... and the frame line is whole.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += gray(x, y) < 60;
    // Frame line is 220 - 36 = 184 by 180 - 36 = 144, so its perimeter is 656 and the floor is
    // twice that.
    QVERIFY2(dark > 2 * (184 + 144) * 2, qPrintable(QString::number(dark)));
}

void TestImaging::autoCropKeepsPaperInAShadow_data() {
    QTest::addColumn<double>("shade"); // the light left in the shadow
    QTest::addColumn<int>("lightest"); // of the desk's blobs
    QTest::newRow("a deep shadow on a dark desk") << 0.55 << 120;
    QTest::newRow("a shadow as bright as the desk's light patches") << 0.65 << 150;
}

void TestImaging::autoCropKeepsPaperInAShadow() {
    // A shadow falls across the right part of the sheet and the desk beside
    // it: the shaded paper is darker than the threshold between paper and
    // desk, and where a light patch of desk meets it, hardly darker than the
    // desk. It is still paper: the frame line on it stays whole.
    QFETCH(double, shade);
    QFETCH(int, lightest);
    // The sheet is painted first; the loop below then repaints everything outside it as desk and
    // shades every pixel, paper included.
    QImage image = filled(400, 300, 0);
    const QRectF sheet(120, 50, 220, 180);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(sheet, QColor(228, 228, 222));
        p.setPen(QPen(QColor(20, 20, 20), 3));
        p.drawRect(sheet.adjusted(18, 18, -18, -18));
    }
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            QRgb c = image.pixel(x, y);
            // Testing the pixel's centre keeps the sheet's edge pixels, drawn with antialiasing,
            // as paper.
            if (!sheet.contains(QPointF(x + 0.5, y + 0.5))) {
                const double wave = (std::sin(x / 23.0) * std::cos(y / 17.0) + 1) / 2;
                const int v = 40 + int(wave * (lightest - 40));
                c = qRgb(v, v * 9 / 10, v * 8 / 10);
            }
            // Full light left of x 250, a 12-pixel ramp down to shade, then shade; with 0.55 at x
            // 256 the factor is 1 - 0.45 × 6 / 12 = 0.775.
            const double light = x < 250 ? 1.0 : (x < 262 ? 1 - (1 - shade) * (x - 250) / 12.0 : shade);
            image.setPixel(x, y, qRgb(int(qRed(c) * light), int(qGreen(c) * light), int(qBlue(c) * light)));
        }
    // The whole sheet is kept (a light patch of desk beside it may be too).
    const QRect kept = AutoCrop2(image, 6.0, true);
    QVERIFY2(
        kept.contains(sheet.adjusted(2, 2, -2, -2).toRect()),
        qPrintable(
            QStringLiteral("kept %1,%2 %3x%4").arg(kept.left()).arg(kept.top()).arg(kept.width()).arg(kept.height())));
    // Every pixel of the frame line's right side, in the shadow, is still dark.
    const int lineX = int(sheet.right()) - 18 - kept.left();
    int whole = 0;
    // From row 70 to row 210, inside the frame line's vertical extent of about 66 to 214, so every
    // row checked should cross the line.
    for (int y = int(sheet.top()) + 20 - kept.top(); y <= int(sheet.bottom()) - 20 - kept.top(); ++y) {
        bool dark = false;
        // Five columns around the line allow for its 3-pixel pen and antialiased edges.
        for (int x = lineX - 2; x <= lineX + 2; ++x)
            dark = dark || qGray(image.pixel(x, y)) < 60;
        whole += dark;
    }
    // Rows 70 to 210 inclusive are 141 = 180 - 39, so each row must find the line.
    QCOMPARE(whole, int(sheet.height()) - 39);
}

void TestImaging::intensityPullsTheSidesOfTheLimitApart_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    // The rows fit this rule: below the low limit 80 the change 100 is taken off (40 and 79 clamp
    // to 0), from 80 up to the high limit it is added (120 becomes 220), and the result clamps at
    // 255 (200 becomes 255).
    QTest::newRow("ink goes to black") << 40 << 0;
    QTest::newRow("just below the limit") << 79 << 0;
    QTest::newRow("at the limit") << 80 << 180;
    QTest::newRow("shaded paper") << 120 << 220;
    QTest::newRow("paper clamps to white") << 200 << 255;
}

void TestImaging::intensityPullsTheSidesOfTheLimitApart() {
    QFETCH(int, value);
    QFETCH(int, result);
    QImage image = filled(2, 2, qRgb(value, value, value));
    // A 2 by 2 picture rather than one pixel, with pixel (1, 1) checked.
    Intensity(image, 80, 255, 100, true, true, true, true);
    QCOMPARE(image.pixel(1, 1), qRgb(result, result, result));
}

void TestImaging::intensityOnChosenChannels() {
    // The average (150) decides, and only red and blue change.
    QImage image = filled(1, 1, qRgb(100, 150, 200));
    // With the first flag set the average of the three channels is compared with the limits; the
    // other three flags pick red, green and blue, so 100 + 30 and 200 + 30 change and green stays.
    Intensity(image, 80, 255, 30, true, true, false, true);
    QCOMPARE(image.pixel(0, 0), qRgb(130, 150, 230));
    // Per channel: red 60 is below the limit, green 150 inside, blue 250 above.
    image = filled(1, 1, qRgb(60, 150, 250));
    // First flag cleared: each channel is compared on its own; 60 is below 80 and loses 30, 150
    // gains 30, and 250 is above the high limit 240 and is left as it was.
    Intensity(image, 80, 240, 30, false, true, true, true);
    QCOMPARE(image.pixel(0, 0), qRgb(30, 180, 250));
}

void TestImaging::intensityThenBrightnessInOnePass() {
    // Every channel value on both sides of the limit, in grays and colours.
    QImage image(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, (x + y * 37) % 256, (255 - x + y * 11) % 256));
    QImage expected = image;
    // Reference built from the two separate operations, both working in place.
    Intensity(expected, 80, 255, 100, true, true, true, true);
    AdjustBrightnessContrastSaturation(expected, 50, 10, 10);
    const QImage before = image;
    // The combined call returns a new image that must match pixel for pixel.
    QCOMPARE(IntensityThenBrightnessContrastSaturation(image, 80, 255, 100, 50, 10, 10), expected);
    // And the input it was given must come back unchanged.
    QCOMPARE(image, before);
}

void TestImaging::intensityThenBrightnessAtEveryWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("params"); // LoLimit, HiLimit, Change, Brightness, Contrast, Saturation
    // The values used in the one-pass test above, run at widths from 1 to over 1000 so both a
    // short picture and long rows meet the combined path.
    const QList<int> tick{80, 255, 100, 50, 10, 10};
    for (int width : {1, 3, 4, 7, 258, 1026})
        QTest::addRow("the tick's, %d wide", width) << width << tick;
    // Negative change, brightness, contrast and saturation take the darkening branch of each step.
    QTest::newRow("darkening") << 258 << QList<int>{80, 255, -100, -50, -10, -10};
    QTest::newRow("all one colour") << 257 << QList<int>{80, 255, 100, 200, 10, 10};
    QTest::newRow("strong saturation") << 257 << QList<int>{60, 200, 30, 0, 20, 150};
    // A low limit above the high limit is a valid input here and must give the same result both
    // ways.
    QTest::newRow("limits crossed") << 257 << QList<int>{100, 60, 30, 10, 0, -50};
}

void TestImaging::intensityThenBrightnessAtEveryWidth() {
    // Gray ramps from black to white, and ramps of one channel against the
    // other two: runs of paper and of ink, and the pixels between them,
    // whole and in part of every group of pixels that is handled together.
    // The last two rows step every fourth pixel, so that whole groups lie on
    // each level.
    QFETCH(int, width);
    QFETCH(QList<int>, params);
    QImage image(width, 8, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        // std::max keeps the divisor at least 1 for a one-pixel row; at width 258 the ramp goes 0,
        // 0, 1, ... up to 255 at x 257.
        const int v = x * 255 / std::max(1, width - 1);
        const int w = 255 - v;
        const int step = x / 4 % 256;
        // Rows: gray ramp, a ramp with channels one apart so they fall on different sides of a
        // limit, one channel ramped against two at white, one against two at black, two pairs of
        // crossed ramps, and the two stepped rows.
        const QRgb rows[] = {qRgb(v, v, v),          qRgb(v, std::min(255, v + 1), std::max(0, v - 1)),
                             qRgb(v, 255, 255),      qRgb(0, v, 0),
                             qRgb(v, w, v),          qRgb(w, w, v),
                             qRgb(step, step, step), qRgb(step, 255, 255)};
        for (int y = 0; y < 8; ++y)
            image.setPixel(x, y, rows[y]);
    }
    QImage expected = image;
    Intensity(expected, params[0], params[1], params[2], true, true, true, true);
    AdjustBrightnessContrastSaturation(expected, params[3], params[4], params[5]);
    QCOMPARE(IntensityThenBrightnessContrastSaturation(image, params[0], params[1], params[2], params[3], params[4],
                                                       params[5]),
             expected);
}

void TestImaging::brightnessContrastSaturation_data() {
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<QRgb>("out");

    // Shows brightness 50 adding 64 to each channel.
    QTest::newRow("brightness 50 adds 64") << qRgb(100, 100, 100) << 50 << 0 << 0 << qRgb(164, 164, 164);
    // Contrast 10 stretches the distance from 128 by a tenth: 28 is 100 below and becomes 110
    // below, 18; 228 becomes 238.
    QTest::newRow("contrast 10 around the middle") << qRgb(28, 128, 228) << 0 << 10 << 0 << qRgb(18, 128, 238);
    // Saturation 100 doubles each channel's distance from the mean 150: 100 to 50, 200 to 250.
    QTest::newRow("saturation 100 doubles the spread") << qRgb(100, 150, 200) << 0 << 0 << 100 << qRgb(50, 150, 250);
    // Rows with the three values together, on black and on light paper, pin the combined result of
    // the steps in the order the function applies them.
    QTest::newRow("the tick's values on black") << qRgb(0, 0, 0) << 50 << 10 << 10 << qRgb(51, 51, 51);
    QTest::newRow("the tick's values on paper") << qRgb(200, 200, 200) << 50 << 10 << 10 << qRgb(255, 255, 255);
}

void TestImaging::brightnessContrastSaturation() {
    QFETCH(QRgb, in);
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(int, saturation);
    QFETCH(QRgb, out);
    QImage image = filled(1, 1, in);
    AdjustBrightnessContrastSaturation(image, brightness, contrast, saturation);
    QCOMPARE(image.pixel(0, 0), out);
}

void TestImaging::rotateLevelsALineThatDescendsToTheRight_data() {
    QTest::addColumn<double>("angle");
    QTest::newRow("+5") << 5.0;
    QTest::newRow("-5") << -5.0;
    QTest::newRow("+12.3") << 12.3;
}

void TestImaging::rotateLevelsALineThatDescendsToTheRight() {
    QFETCH(double, angle);
    // A line through the centre whose y grows by tan(angle) per step right.
    QImage image = filled(201, 151, qRgb(255, 255, 255));
    // Slope of the line: tan(angle) rows per column.
    const double t = std::tan(angle * M_PI / 180.0);
    for (int x = 20; x <= 180; ++x)
        image.setPixel(x, int(std::lround(75 + (x - 100) * t)), qRgb(0, 0, 0));
    // -1 is the border-colour argument; the test then checks where the line ends up.
    Rotate(image, angle, AntiAliasMode::Fast, -1);
    // The canvas holds the whole turned image and grows alike on both sides.
    const double c = std::abs(std::cos(angle * M_PI / 180.0)), s = std::abs(std::sin(angle * M_PI / 180.0));
    // For +5 degrees the turned bounds are 201 × 0.996 + 151 × 0.087 ≈ 213.4 wide and 201 × 0.087
    // + 151 × 0.996 ≈ 167.9 high; the canvas may be up to 2 larger.
    QVERIFY(image.width() >= 201 * c + 151 * s && image.width() <= 201 * c + 151 * s + 2);
    QVERIFY(image.height() >= 201 * s + 151 * c && image.height() <= 201 * s + 151 * c + 2);
    // Even growth means the same number of pixels added on each side, so the old centre stays the
    // new centre; with the bounds above, +5 degrees gives 215 by 169.
    QCOMPARE((image.width() - 201) % 2, 0);
    QCOMPARE((image.height() - 151) % 2, 0);
    // Every dark pixel now lies within a pixel of the centre row, and the
    // whole line is still there.
    const int centre = (image.height() - 1) / 2;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) < 128) {
                ++dark;
                QVERIFY2(std::abs(y - centre) <= 1, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    // Out of the 161 line pixels, at least 155 must still be dark after nearest-pixel sampling.
    QVERIFY(dark >= 155);
}

void TestImaging::rotateFillsWithTheBorderColour() {
    QImage image = filled(60, 40, qRgb(90, 100, 110));
    // With -1 the new corners come out in the picture's own colour.
    Rotate(image, 10, AntiAliasMode::Fast, -1);
    QCOMPARE(image.pixel(0, 0), qRgb(90, 100, 110));
    image = filled(60, 40, qRgb(90, 100, 110));
    // An RGB value without alpha is given; the filled corner reads back as the opaque colour.
    Rotate(image, 10, AntiAliasMode::Fast, 0x102030);
    QCOMPARE(image.pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    // The centre pixel is still the picture, not the fill.
    QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), qRgb(90, 100, 110));
    // A zero angle changes nothing.
    image = filled(3, 3, qRgb(1, 2, 3));
    image.setPixel(0, 0, qRgb(9, 9, 9));
    // A turn of 0 leaves even a single odd pixel at the corner where it was.
    Rotate(image, 0, AntiAliasMode::Fast, -1);
    QCOMPARE(image.pixel(0, 0), qRgb(9, 9, 9));
}

void TestImaging::rotateTakesTheNearestPixelInFixedPoint_data() {
    QTest::addColumn<double>("angle");
    // Tiny angles change the source row rarely, 0.9 degrees also repeats a
    // source column now and then; from about 5 degrees on every pixel is
    // stepped to on its own.
    for (double angle : {0.1, -0.1, 0.9, -0.9, 3.3, -3.3, 5.0, -5.3, 14.9, -14.9, 95.0, 180.0})
        QTest::newRow(qPrintable(QString::number(angle))) << angle;
}

void TestImaging::rotateTakesTheNearestPixelInFixedPoint() {
    QFETCH(double, angle);
    // Random colours, so any sampled pixel taken from the wrong source position shows up as a
    // mismatch.
    const QImage image = noise(173, 91, 11);
    QImage turned = image;
    // 0x123456 fills where the source position falls outside the picture.
    Rotate(turned, angle, AntiAliasMode::Fast, 0x123456);
    // The canvas size must agree with what TurnGeometry works out for the same size and angle.
    QCOMPARE(turned.size(), TurnGeometry(image.size(), angle).size());
    // Each pixel on its own: its source position in 16.16 fixed point from
    // the row's start, the nearest pixel there or the background.
    const double radians = angle * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
    // cx, cy is the source's centre and ocx, ocy the canvas's centre, each in pixel coordinates,
    // so a 173-wide source has cx 86.
    const double cx = (image.width() - 1) / 2.0, cy = (image.height() - 1) / 2.0;
    const double ocx = (turned.width() - 1) / 2.0, ocy = (turned.height() - 1) / 2.0;
    // Per-column step in 16.16 fixed point: for 5 degrees cos is about 0.9962, so stepX is 65286.
    const qint64 stepX = std::llround(c * 65536), stepY = std::llround(s * 65536);
    for (int y = 0; y < turned.height(); ++y) {
        const double dy = y - ocy;
        // Source position of the row's first pixel, turned about the two centres; the added 0.5
        // makes the later >> 16, which drops the fraction, pick the nearest pixel instead of the
        // one to its lower left.
        const qint64 sx = std::llround((cx - ocx * c - dy * s + 0.5) * 65536);
        const qint64 sy = std::llround((cy - ocx * s + dy * c + 0.5) * 65536);
        for (int x = 0; x < turned.width(); ++x) {
            // Each pixel's position is the row's start plus x whole steps, not a running sum
            // rounded each time, so the expected result fixes how errors may accumulate.
            const qint64 ix = (sx + x * stepX) >> 16, iy = (sy + x * stepY) >> 16;
            // Opaque form of the fill colour passed to Rotate.
            const QRgb want = image.rect().contains(int(ix), int(iy)) ? image.pixel(int(ix), int(iy)) : 0xff123456u;
            if (turned.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

// Each channel becomes 255 minus itself: 100 gives 155, 0 and 255 swap.
void TestImaging::negative() { QCOMPARE(onePixel(Negative, qRgb(0, 100, 255)), qRgb(255, 155, 0)); }

void TestImaging::grayLineEqualsGrayOfEveryColour() {
    // Every colour once, in lines of odd lengths so that each length's tail
    // past the whole blocks is met as well.
    std::vector<QRgb> colours(size_t(1) << 24);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = 0xff000000u | QRgb(i);
    std::vector<uchar> gray(colours.size());
    // Line lengths run 1, 3, 5, ..., 61, then 2, 4, ..., 62, then 3 and on, since n % 61 + 2 wraps
    // 61 to 2 and 62 to 3; the std::min below cuts the last line short at the end of the table.
    for (size_t at = 0, n = 1; at < colours.size(); at += n, n = n % 61 + 2)
        GrayLine(colours.data() + at, int(std::min(n, colours.size() - at)), gray.data() + at);
    for (size_t i = 0; i < colours.size(); ++i)
        if (gray[i] != grayOf(colours[i]))
            QFAIL(qPrintable(QStringLiteral("%1: %2, not %3").arg(i, 6, 16).arg(gray[i]).arg(grayOf(colours[i]))));
}

void TestImaging::turnedRowsEqualRotateThenNegative_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("negative");
    QTest::newRow("level") << 0.0 << true;
    QTest::newRow("+3.7") << 3.7 << true;
    QTest::newRow("-11.2") << -11.2 << true;
    QTest::newRow("+6, not inverted") << 6.0 << false;
}

void TestImaging::turnedRowsEqualRotateThenNegative() {
    QFETCH(double, angle);
    QFETCH(bool, negative);
    const QImage image = noise(97, 61, 5);
    // Rows are produced on demand from the source image rather than as a finished turned image.
    const TurnedRows rows(image, angle, -1, negative);
    QImage expected = image;
    Rotate(expected, angle, AntiAliasMode::Fast, -1);
    if (negative)
        Negative(expected);
    QCOMPARE(rows.size(), expected.size());
    // The caller supplies a buffer of one turned row's width; row() fills it.
    std::vector<QRgb> line(size_t(rows.size().width()));
    for (int y = 0; y < expected.height(); ++y) {
        rows.row(y, line.data());
        const auto* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        // Turned rows are compared with the raw RGB32 scan line of the reference, alpha included.
        QVERIFY2(std::equal(line.begin(), line.end(), want), qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

void TestImaging::crop_data() {
    QTest::addColumn<QRect>("box"); // x1, y1 as the corner; x2, y2 from the size
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("corner");

    QTest::newRow("inside") << QRect(2, 3, 5, 4) << QSize(5, 4) << qRgb(2, 3, 0);
    QTest::newRow("partly outside: white") << QRect(-2, -1, 5, 4) << QSize(5, 4) << qRgb(255, 255, 255);
    QTest::newRow("whole image") << QRect(0, 0, 10, 8) << QSize(10, 8) << qRgb(0, 0, 0);
    // The far corner is the near corner plus the size, so a zero width gives x2 equal to x1 and
    // the crop yields a null image.
    QTest::newRow("empty box: no image") << QRect(5, 5, 0, 3) << QSize() << QRgb(0);
    QTest::newRow("inverted box: no image") << QRect(5, 5, -3, 3) << QSize() << QRgb(0);
}

void TestImaging::crop() {
    QFETCH(QRect, box);
    QFETCH(QSize, size);
    QFETCH(QRgb, corner);
    QImage image(10, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    // Crop takes the near and the exclusive far corner: box 2, 3, 5 by 4 becomes Crop(2, 3, 7, 7),
    // a 5 by 4 image whose first pixel is the old (2, 3).
    Crop(image, box.x(), box.y(), box.x() + box.width(), box.y() + box.height());
    // Rows with an invalid QSize expect a null image after the crop.
    if (!size.isValid()) {
        QVERIFY(image.isNull());
        return;
    }
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixel(0, 0), corner);
}

void TestImaging::gainOffsetFailsWithoutAPicture_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("ok");
    // Only a null image fails; a single pixel or an all-black frame still reports success.
    QTest::newRow("null") << QImage() << false;
    QTest::newRow("one pixel") << filled(1, 1, qRgb(5, 5, 5)) << true;
    QTest::newRow("black frame") << filled(64, 48, qRgb(0, 0, 0)) << true;
}

void TestImaging::gainOffsetFailsWithoutAPicture() {
    QFETCH(QImage, image);
    QFETCH(bool, ok);
    QCOMPARE(AdjustGainOffset(image), ok);
}

void TestImaging::gainOffsetEvensOutUnevenLight() {
    // Paper lit from 90 on the left to 230 on the right, with ink squares
    // at a third of the paper's brightness on both sides.
    QImage image(256, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            // Paper brightness rising from 90 at x 0 to 230 at x 255.
            const int paper = 90 + 140 * x / 255;
            // Ink squares cover x and y from 25 to 35 in each 64-pixel tile, so x 30, 94 and 222
            // cross ink on row 30.
            const bool ink = (x % 64 > 24 && x % 64 < 36) && (y % 64 > 24 && y % 64 < 36);
            const int v = ink ? paper / 3 : paper;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    QVERIFY(AdjustGainOffset(image));
    // Row 5 is paper everywhere; even at x 5, where paper was only 92, it must come out at 200 or
    // more.
    for (int x : {5, 100, 250}) {
        QVERIFY2(qRed(image.pixel(x, 5)) >= 200, qPrintable(QString::number(qRed(image.pixel(x, 5)))));
    }
    // Ink at a third of its local paper must stay below the middle gray after evening out.
    for (int x : {30, 94, 222})
        QVERIFY2(qRed(image.pixel(x, 30)) < 128, qPrintable(QString::number(qRed(image.pixel(x, 30)))));
}

void TestImaging::gainOffsetKeepsAMarkWiderThanItsRegions_data() {
    // A filled bubble on a large scan, read at the working size, covers one
    // or more of the 32-pixel light regions whole.
    QTest::addColumn<int>("diameter");
    QTest::addColumn<QPoint>("centre");
    QTest::newRow("aligned with a region") << 40 << QPoint(80, 80);
    QTest::newRow("across four regions") << 50 << QPoint(96, 96);
    QTest::newRow("covering a region and more") << 58 << QPoint(112, 80);
    QTest::newRow("at the image's corner") << 50 << QPoint(25, 25);
}

void TestImaging::gainOffsetKeepsAMarkWiderThanItsRegions() {
    QFETCH(int, diameter);
    QFETCH(QPoint, centre);
    QImage image(192, 160, QImage::Format_RGB32);
    const double r = diameter / 2.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - centre.x(), dy = y + 0.5 - centre.y();
            // Dark 70 inside the disc, paper 215 outside, testing each pixel's centre.
            const int v = dx * dx + dy * dy <= r * r ? 70 : 215;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    QVERIFY(AdjustGainOffset(image));
    // Centre and two points 4 pixels inside the disc's edge, to the right and above, must still
    // read as dark.
    for (const QPoint& p : {centre, centre + QPoint(int(r) - 4, 0), centre - QPoint(0, int(r) - 4)})
        QVERIFY2(qRed(image.pixel(p)) < 128,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(qRed(image.pixel(p))).arg(p.x()).arg(p.y())));
    // A far corner of plain paper must be raised almost to white.
    QVERIFY(qRed(image.pixel(180, 150)) >= 250);
}

void TestImaging::gainOffsetTreatsEveryColumnAlike_data() {
    QTest::addColumn<int>("width");
    for (int width : {1, 3, 4, 5, 7, 37, 66})
        QTest::addRow("%d wide", width) << width;
}

void TestImaging::gainOffsetTreatsEveryColumnAlike() {
    // One colour all over: its gray, 117, is every region's paper level, so
    // every pixel gets the gain 255 / 117, red clamped at white.
    QFETCH(int, width);
    // Widths from 1 to 66 so that the columns at each width's end are handled like the others.
    QImage image = filled(width, 3, qRgb(200, 100, 50));
    QVERIFY(AdjustGainOffset(image));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x)
            QCOMPARE(image.pixel(x, y), qRgb(255, 217, 108));
}

void TestImaging::reduceToWorkingSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QSize>("reduced");
    QTest::newRow("full HD halved") << QSize(1920, 1080) << 1280 << QSize(960, 540);
    QTest::newRow("4K by three") << QSize(3840, 2160) << 1280 << QSize(1280, 720);
    QTest::newRow("4K by four") << QSize(3840, 2160) << 960 << QSize(960, 540);
    QTest::newRow("odd size drops a column and a row") << QSize(1281, 721) << 1280 << QSize(640, 360);
    QTest::newRow("halved, not a multiple of four wide") << QSize(22, 6) << 11 << QSize(11, 3);
    QTest::newRow("by three with a column left") << QSize(34, 7) << 12 << QSize(11, 2);
    QTest::newRow("by four") << QSize(47, 9) << 12 << QSize(11, 2);
    QTest::newRow("two by two") << QSize(2, 2) << 1 << QSize(1, 1);
    QTest::newRow("lower than the factor") << QSize(3, 2) << 1 << QSize(1, 1);
    QTest::newRow("one row high") << QSize(5, 1) << 2 << QSize(1, 1);
    QTest::newRow("narrow enough already") << QSize(640, 480) << 1280 << QSize(640, 480);
}

void TestImaging::reduceToWorkingSize() {
    QFETCH(QSize, size);
    QFETCH(int, maxWidth);
    QFETCH(QSize, reduced);
    // Channels that differ from pixel to pixel and an alpha that plays no
    // part.
    QImage frame(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixel(x, y, qRgba((x * 7 + y * 3) % 256, (x * x + y * 11) % 256, (x * 5 + y * y) % 256, x % 256));
    // Input is ARGB32; the expected pixels below are built with qRgb, so only the colour channels
    // count.
    const QImage out = ReduceToWorkingSize(frame, maxWidth);
    QCOMPARE(out.size(), reduced);
    // No reduction needed: the same image must come back unchanged.
    if (reduced == size) {
        QCOMPARE(out, frame);
        return;
    }
    if (size.height() == 1)
        return; // a single row's means are rounded to the fixed point, not the whole mean
    // f is the reduction factor read back from the widths, for example 3840 / 1280 = 3; rows is
    // capped by the height, so a 3 by 2 frame reduced to one pixel averages 3 × 2 = 6 pixels.
    const int f = size.width() / reduced.width(), rows = std::min(f, size.height());
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < rows; ++dy)
                for (int dx = 0; dx < f; ++dx) {
                    const QRgb p = frame.pixel(x * f + dx, y * f + dy);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            // Integer division: each expected channel is the block's mean rounded down.
            const int n = rows * f;
            QCOMPARE(out.pixel(x, y), qRgb(r / n, g / n, b / n));
        }
}

void TestImaging::whiteBalanceMakesTintedPaperWhite() {
    QImage image = filled(20, 20, qRgb(200, 220, 240));
    image.setPixel(3, 3, qRgb(50, 50, 50));
    WhiteBalance_AutoWhite(image);
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    // Each channel is scaled by 255 over the paper's value in that channel: 50 × 255 / 200 = 63,
    // 50 × 255 / 220 = 57, 50 × 255 / 240 = 53.
    QCOMPARE(image.pixel(3, 3), qRgb(50 * 255 / 200, 50 * 255 / 220, 50 * 255 / 240));
}

void TestImaging::whiteBalancePassesEqualRepeatedCalls() {
    // A gradient whose brightest 1/200 changes from pass to pass.
    QImage once(100, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            once.setPixel(x, y, qRgb(x * 2, 50 + y * 2, (x + y) % 180));
    QImage thrice = once;
    for (int i = 0; i < 3; ++i)
        WhiteBalance_AutoWhite(once);
    // The second argument gives the number of passes, which must match calling it that many times
    // in a row.
    WhiteBalance_AutoWhite(thrice, 3);
    QCOMPARE(thrice, once);
}

void TestImaging::tablesOnTheKeptPartEqualOperationsThenCut_data() {
    QTest::addColumn<QRect>("box");
    QTest::addColumn<double>("amount");
    QTest::newRow("inside") << QRect(10, 5, 60, 40) << 20.0;
    QTest::newRow("partly outside") << QRect(-8, 30, 70, 50) << 20.0;
    QTest::newRow("partly outside, less contrast") << QRect(50, -4, 60, 30) << -40.0;
}

void TestImaging::tablesOnTheKeptPartEqualOperationsThenCut() {
    QFETCH(QRect, box);
    QFETCH(double, amount);
    QImage image(100, 70, QImage::Format_RGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, qRgb((x * 5) % 230, 40 + y * 2, (x * y) % 200));
    QImage operations = image;
    // Reference path: three passes of white balance and contrast on the whole picture, then the
    // cut.
    WhiteBalance_AutoWhite(operations, 3);
    Contrast(operations, amount);
    Crop(operations, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());

    QImage tabled = image;
    // Tables are taken from the whole picture before the cut, in the same order as the operations
    // above: white balance, then contrast.
    const ChannelTables tables = compose(WhiteBalanceTables(tabled, 3), ContrastTables(amount));
    // Part of the cut that lay on the picture; for box -8, 30, 70 by 50 this is 0, 30, 62 by 40.
    const QRect fromImage = box.intersected(tabled.rect());
    Crop(tabled, box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
    // Moved into the cut's coordinates (8, 0, 62 by 40 for that box), so only pixels taken from
    // the picture get the tables and the white filled around them is left as Crop made it.
    ApplyTables(tabled, tables, fromImage.translated(-box.topLeft()));
    QCOMPARE(tabled, operations);
}

void TestImaging::turnCutAndApplyEqualsTheThreeInARow_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<QRect>("cut");
    QTest::newRow("level, inside") << 0.0 << QRect(5, 7, 40, 30);
    QTest::newRow("level, over the edge") << 0.0 << QRect(-4, 50, 70, 40);
    QTest::newRow("+4.3, inside") << 4.3 << QRect(10, 12, 50, 40);
    QTest::newRow("-7.9, over the canvas's corner") << -7.9 << QRect(-3, -2, 90, 80);
    QTest::newRow("+12, the whole canvas") << 12.0 << QRect(0, 0, 200, 200);
}

void TestImaging::turnCutAndApplyEqualsTheThreeInARow() {
    QFETCH(double, angle);
    QFETCH(QRect, cut);
    QImage image(83, 71, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (200 + x - y) % 256));
    // Tables are measured on the level source, before any turn.
    const ChannelTables tables = compose(WhiteBalanceTables(image, 2), ContrastTables(25));
    QImage expected = image;
    Rotate(expected, angle, AntiAliasMode::Fast, -1);
    // Same idea as the untouched-area test: only the part of the cut that lies on the turned
    // canvas gets the tables; the +12 row's 200 by 200 cut reaches past the canvas on the right
    // and bottom.
    const QRect onTurned = cut.intersected(expected.rect());
    Crop(expected, cut.left(), cut.top(), cut.left() + cut.width(), cut.top() + cut.height());
    ApplyTables(expected, tables, onTurned.translated(-cut.topLeft()));
    // The one-call path must give the same pixels as turn, cut and apply in a row.
    QCOMPARE(TurnCutAndApply(image, angle, -1, cut, tables), expected);
}

void TestImaging::contrast_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("result");
    // The rows fit a factor of 1 + amount / 100 about 128: with 20, 200 is 72 above, 72 × 1.2 =
    // 86.4, giving 214.
    QTest::newRow("middle stays") << 128 << 20.0 << 128;
    QTest::newRow("light gets lighter") << 200 << 20.0 << 214;
    // 60 is 68 below, 68 × 1.2 = 81.6 below, giving 46.
    QTest::newRow("dark gets darker") << 60 << 20.0 << 46;
    QTest::newRow("clamped") << 250 << 20.0 << 255;
    // With -50 the factor is 0.5: 28 is 100 below, so 50 below, 78.
    QTest::newRow("negative amount flattens") << 28 << -50.0 << 78;
}

void TestImaging::contrast() {
    QFETCH(int, value);
    QFETCH(double, amount);
    QFETCH(int, result);
    QImage image = filled(1, 1, qRgb(value, value, value));
    Contrast(image, amount);
    QCOMPARE(qRed(image.pixel(0, 0)), result);
}

void TestImaging::nullImagesAreLeftAlone() {
    QImage image;
    // A null image yields an empty rectangle; every call after it must leave the image null and
    // not fail.
    QCOMPARE(AutoCrop2(image, 6, true), QRect());
    Intensity(image, 80, 255, 100, true, true, true, true);
    AdjustBrightnessContrastSaturation(image, 50, 10, 10);
    Rotate(image, 3, AntiAliasMode::Fast, -1);
    Negative(image);
    Crop(image, 0, 0, 5, 5);
    WhiteBalance_AutoWhite(image, 3);
    Contrast(image, 20);
    QVERIFY(image.isNull());
    // A turned view of a null image has no size at all, not the canvas a turn of 3 degrees would
    // give a real picture.
    const TurnedRows rows(image, 3, -1, true);
    QCOMPARE(rows.size(), QSize(0, 0));
    QRgb untouched = 7;
    // row() on an empty view must not write to the buffer, so the sentinel 7 survives.
    rows.row(0, &untouched);
    QCOMPARE(untouched, QRgb(7));
}

// QTEST_MAIN supplies main(), which runs all the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImaging)
#include "tst_imaging.moc"
