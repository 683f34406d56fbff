#include "bench/reader/roomshot.h"
#include "bench/reader/sheetimage.h"
#include "sheets/reader/pipeline.h"
#include "tests/common/images.h"

#include <QPainter>
#include <QtTest>

using namespace reader;
using namespace sheetimage;

Q_DECLARE_METATYPE(sheetimage::SheetForm)
Q_DECLARE_METATYPE(reader::SheetKind)
Q_DECLARE_METATYPE(sheetimage::SheetMarks)
Q_DECLARE_METATYPE(sheetimage::RoomOptions)

class TestPipeline : public QObject {
    Q_OBJECT
private slots:
    void readsSyntheticSheetsBack_data();
    void readsSyntheticSheetsBack();
    void readsOnADarkDesk_data();
    void readsOnADarkDesk();
    void readsThePrintedPlacesToo_data();
    void readsThePrintedPlacesToo();
    void readsACleanUprightSheetOnGrey_data();
    void readsACleanUprightSheetOnGrey();
    void readsOnATexturedDesk_data();
    void readsOnATexturedDesk();
    void readsASheetInPerspective_data();
    void readsASheetInPerspective();
    void findsTheFrameInARoom_data();
    void findsTheFrameInARoom();
    void readsThroughShadowBlurAndLean_data();
    void readsThroughShadowBlurAndLean();
    void readsAScanCroppedToThePaper_data();
    void readsAScanCroppedToThePaper();
    void readsFlatbedScansAtCommonWidths_data();
    void readsFlatbedScansAtCommonWidths();
    void reads4KFramesAsThe720pOnes_data();
    void reads4KFramesAsThe720pOnes();
    void ratioBoundsAreStrict_data();
    void ratioBoundsAreStrict();
    void sheetNumberIsNormalised_data();
    void sheetNumberIsNormalised();
    void numbersAreWholeOrRefused_data();
    void numbersAreWholeOrRefused();
    void sheetsWithIncompleteOrConflictingNumbersAreRefused_data();
    void sheetsWithIncompleteOrConflictingNumbersAreRefused();
    void aGlareSpotOverBubblesRefusesTheSheet_data();
    void aGlareSpotOverBubblesRefusesTheSheet();
    void markKindsReadAlikeAtThreeFrameSizes_data();
    void markKindsReadAlikeAtThreeFrameSizes();
    void aThreeOptionSheetReadsOnlyItsPrintedBubbles_data();
    void aThreeOptionSheetReadsOnlyItsPrintedBubbles();
    void badFramesNeverCrash_data();
    void badFramesNeverCrash();
    void anEmptyFrameIsNoSheet();
    void aBoxWithoutHeightIsRejectedWithoutDivision();
    void rejectedFrameKeepsTheLastTexts();
    void aTiltedSheetOfAnotherShapeIsRefused();
    void acceptedFrameResetsTheKindsTexts();
    void lgsSessionChoosesTheBlocks_data();
    void lgsSessionChoosesTheBlocks();
    void samplesArePaintedOnTheWorkingImage();
    void shiftsMoveTheGrid();

private:
    static SheetHead read(const QImage& frame, SheetKind kind, SheetTexts& texts, const ReadSettings& settings = {});
    // How many of the frames the reader takes as a sheet; each of those is
    // compared with what the marks should read.
    static int readsAsMarked(const QList<QImage>& frames, SheetForm form, const SheetMarks& marks);
};

SheetHead TestPipeline::read(const QImage& frame, SheetKind kind, SheetTexts& texts, const ReadSettings& settings) {
    SheetHead head = readSheetHead(frame, kind, settings, texts);
    readSheetBody(head, kind, settings, texts);
    return head;
}

namespace {

void compareTexts(const SheetTexts& t, const ExpectedTexts& e, SheetKind kind) {
    QCOMPARE(t.SheetNumber, e.number);
    QCOMPARE(t.SheetBooklet, e.booklet);
    switch (kind) {
    case SheetKind::KTT:
        QCOMPARE(t.SheetAnswers, e.answers);
        break;
    case SheetKind::SBS:
        QCOMPARE(t.SheetSession, e.session);
        QCOMPARE((QStringList{t.SheetBlock1, t.SheetBlock2, t.SheetBlock3, t.SheetBlock4, t.SheetBlock5}), e.sbsBlocks);
        break;
    case SheetKind::LGS:
        QCOMPARE(t.SheetSession, e.session);
        QCOMPARE(t.SheetVerbal, e.verbal);
        QCOMPARE(t.SheetNumerical, e.numerical);
        break;
    }
}

// The first frame of a held sheet that the reader takes as a sheet.
QImage acceptedFrame(SheetForm form, const SheetMarks& marks, const CameraOptions& base = {}) {
    for (const QImage& frame : heldSheet(form, marks, base)) {
        SheetTexts texts;
        if (readSheetHead(frame, kindOf(form), {}, texts).accepted)
            return frame;
    }
    return {};
}

QImage filled(QSize size, QRgb colour) { return filledImage(size, colour); }

} // namespace

int TestPipeline::readsAsMarked(const QList<QImage>& frames, SheetForm form, const SheetMarks& marks) {
    const SheetKind kind = kindOf(form);
    int accepted = 0;
    for (const QImage& frame : frames) {
        SheetTexts texts;
        if (!read(frame, kind, texts).accepted)
            continue;
        ++accepted;
        compareTexts(texts, expectedTexts(form, marks), kind);
    }
    return accepted;
}

void TestPipeline::readsSyntheticSheetsBack_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QChar>("booklet");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("blur");
    QTest::addColumn<bool>("doubles");

    const struct {
        const char* name;
        SheetForm form;
        QString number;
        QChar booklet;
    } forms[] = {
        {"KTT", SheetForm::Questions40, QStringLiteral("1234"), u'C'},
        {"SBS", SheetForm::SBS, QStringLiteral("0042"), u'B'},
        {"TEOG 1", SheetForm::TEOG1, QStringLiteral("  77"), u'A'},
        {"TEOG 2", SheetForm::TEOG2, QStringLiteral("9005"), u' '},
        {"LGS", SheetForm::LGS, QStringLiteral("0308"), u'A'},
        {"LGS 1", SheetForm::LGS1, QStringLiteral("4*21"), u'B'},
        {"LGS 2", SheetForm::LGS2, QStringLiteral("2 17"), u'*'},
    };
    for (const auto& f : forms) {
        QTest::addRow("%s level, sharp", f.name) << f.form << f.number << f.booklet << 0.0 << 0 << true;
        QTest::addRow("%s +3, blurred", f.name) << f.form << f.number << f.booklet << 3.0 << 1 << false;
        QTest::addRow("%s -2.5, blurred", f.name) << f.form << f.number << f.booklet << -2.5 << 1 << false;
    }
}

void TestPipeline::readsSyntheticSheetsBack() {
    QFETCH(SheetForm, form);
    QFETCH(QString, number);
    QFETCH(QChar, booklet);
    QFETCH(double, angle);
    QFETCH(int, blur);
    QFETCH(bool, doubles);
    if (!doubles) {
        number.replace(u'*', u'3');
        if (booklet == u'*')
            booklet = u'A';
    }
    const SheetMarks marks = sampleMarks(form, number, booklet, doubles);
    CameraOptions options;
    options.angle = angle;
    options.blurRadius = blur;
    options.noise = blur ? 3 : 0;
    options.lightFrom = blur ? 0.8 : 1.0;
    // Double marks read "*" at the default settings of a new settings row.
    const ReadSettings settings;
    const SheetKind kind = kindOf(form);
    const ExpectedTexts expected = expectedTexts(form, marks);
    int accepted = 0;
    for (const QImage& frame : heldSheet(form, marks, options)) {
        SheetTexts texts;
        const SheetHead head = read(frame, kind, texts, settings);
        QVERIFY(!head.cameraFailure);
        if (!head.accepted)
            continue;
        ++accepted;
        QVERIFY2(std::abs(head.skew - angle) <= 0.6, qPrintable(QString::number(head.skew)));
        compareTexts(texts, expected, kind);
        // A double mark or a blank between the digits refuses the sheet.
        QCOMPARE(head.refusal.isEmpty(), expected.number != u"0");
    }
    QVERIFY(accepted > 0);
}

void TestPipeline::readsOnADarkDesk_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<double>("angle");
    QTest::newRow("KTT -3") << SheetForm::Questions40 << -3.0;
    QTest::newRow("SBS +2") << SheetForm::SBS << 2.0;
    QTest::newRow("LGS +4") << SheetForm::LGS << 4.0;
    QTest::newRow("TEOG 2 -1.5") << SheetForm::TEOG2 << -1.5;
}

void TestPipeline::readsOnADarkDesk() {
    // The desk in the corners of a slanted sheet must not pass for print:
    // every frame taken reads exactly.
    QFETCH(SheetForm, form);
    QFETCH(double, angle);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("3804"), u'A', false);
    CameraOptions options;
    options.angle = angle;
    options.background = QColor(60, 45, 35);
    options.noise = 3;
    options.sheetHeight = 0.75;
    QVERIFY(readsAsMarked(heldSheet(form, marks, options), form, marks) > 0);
}

void TestPipeline::readsThePrintedPlacesToo_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::newRow("KTT") << SheetForm::Questions40;
    QTest::newRow("SBS") << SheetForm::SBS;
    QTest::newRow("LGS") << SheetForm::LGS;
}

void TestPipeline::readsThePrintedPlacesToo() {
    // The printed sheets put their bubbles one to two percent of the frame
    // right of and below the table places; single marks still read.
    QFETCH(SheetForm, form);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("5160"), u'B', false);
    CameraOptions options;
    options.angle = 1.5;
    QVERIFY(readsAsMarked(heldSheet(form, marks, options), form, marks) > 0);
}

void TestPipeline::readsACleanUprightSheetOnGrey_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::newRow("KTT") << SheetForm::Questions40;
    QTest::newRow("SBS") << SheetForm::SBS;
    QTest::newRow("TEOG 1") << SheetForm::TEOG1;
    QTest::newRow("LGS") << SheetForm::LGS;
    QTest::newRow("LGS 2") << SheetForm::LGS2;
}

void TestPipeline::readsACleanUprightSheetOnGrey() {
    // The easiest frame there is: upright, sharp, on plain grey. After the
    // clean-up every row and column between the two frame lines is passed
    // over by the frame finder; the lines must still be found.
    QFETCH(SheetForm, form);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("0615"), u'B');
    CameraOptions options;
    options.size = QSize(640, 480);
    options.sheetHeight = 0.85;
    options.blurRadius = 0;
    options.background = QColor(128, 128, 128);
    SheetTexts texts;
    const SheetHead head = read(cameraShot(form, marks, options), kindOf(form), texts);
    QVERIFY(head.accepted);
    QVERIFY2(std::abs(head.skew) <= 0.2, qPrintable(QString::number(head.skew)));
    compareTexts(texts, expectedTexts(form, marks), kindOf(form));
}

void TestPipeline::readsOnATexturedDesk_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QSize>("size");
    QTest::newRow("KTT +4, 640x480") << SheetForm::Questions40 << 4.0 << QSize(640, 480);
    QTest::newRow("SBS -5, 1280x720") << SheetForm::SBS << -5.0 << QSize(1280, 720);
    QTest::newRow("LGS 1 +2, 640x480") << SheetForm::LGS1 << 2.0 << QSize(640, 480);
}

void TestPipeline::readsOnATexturedDesk() {
    // A darker desk with blobs of light and shade all round the sheet,
    // slightly blurred and noisy: inverted, the blobs outweigh the frame
    // lines unless the paper is cut out first. Every frame of the held sheet
    // is taken and reads exactly.
    QFETCH(SheetForm, form);
    QFETCH(double, angle);
    QFETCH(QSize, size);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("2709"), u'A');
    CameraOptions options;
    options.size = size;
    options.angle = angle;
    options.sheetHeight = 0.8;
    options.background = QColor(95, 80, 65);
    options.texture = 45;
    options.noise = 5;
    options.lightFrom = 0.85;
    const QList<QImage> frames = heldSheet(form, marks, options);
    QCOMPARE(readsAsMarked(frames, form, marks), int(frames.size()));
}

void TestPipeline::readsASheetInPerspective_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<double>("keystone");
    QTest::addColumn<double>("angle");
    QTest::newRow("KTT leaning back") << SheetForm::Questions40 << 0.06 << 0.0;
    QTest::newRow("SBS leaning forward, turned") << SheetForm::SBS << -0.06 << 3.0;
    QTest::newRow("LGS leaning back, turned") << SheetForm::LGS << 0.06 << -4.0;
    QTest::newRow("TEOG 2 leaning back") << SheetForm::TEOG2 << 0.06 << 1.0;
}

void TestPipeline::readsASheetInPerspective() {
    // A sheet tilted towards or away from the camera is a trapezium (here
    // each corner of one edge moved in by 3 % of the width): the bubbles near
    // the short edge lie several pixels off a rectangular grid.
    QFETCH(SheetForm, form);
    QFETCH(double, keystone);
    QFETCH(double, angle);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("5038"), u'B');
    CameraOptions options;
    options.size = QSize(1280, 720);
    options.sheetHeight = 0.9;
    options.keystone = keystone;
    options.angle = angle;
    options.noise = 3;
    const QList<QImage> frames = heldSheet(form, marks, options);
    QCOMPARE(readsAsMarked(frames, form, marks), int(frames.size()));
}

void TestPipeline::findsTheFrameInARoom_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<RoomOptions>("room");
    auto room = [](double turn, quint32 seed) {
        RoomOptions o;
        o.turn = turn;
        o.tilt = 4;
        o.noise = 3;
        o.jpegQuality = 85;
        o.seed = seed;
        return o;
    };
    RoomOptions o = room(2, 1);
    o.glare = 1;
    o.glareAt = {0.06, 0.6};
    QTest::newRow("a glare spot on the left line") << SheetForm::Questions40 << o;
    o = room(-3, 2);
    o.glare = 0.9;
    o.glareRadius = 0.1;
    o.glareAt = {0.92, 0.93};
    QTest::newRow("a glare spot on a corner") << SheetForm::SBS << o;
    o = room(1, 3);
    o.thumbLength = 0.15;
    o.thumbAt = {0.5, 0.99};
    QTest::newRow("a thumb on the bottom line") << SheetForm::LGS << o;
    o = room(-2, 4);
    o.thumbLength = 0.15;
    o.thumbAt = {0.99, 0.4};
    o.glare = 0.8;
    o.glareAt = {0.3, 0.05};
    QTest::newRow("a thumb on the right line and a glare spot on the top one") << SheetForm::TEOG2 << o;
    o = room(3, 5);
    o.curl = 0.04;
    QTest::newRow("curled across") << SheetForm::SBS << o;
    o = room(-1, 6);
    o.curl = 0.04;
    o.curlAcross = false;
    QTest::newRow("curled along") << SheetForm::Questions40 << o;
    o = room(2, 7);
    o.motion = 8;
    QTest::newRow("moved sideways while taken") << SheetForm::LGS1 << o;
    o = room(-4, 8);
    o.motion = 9;
    o.motionAngle = 60;
    QTest::newRow("moved at a slant while taken") << SheetForm::TEOG1 << o;
    // Held at a slant, the far side shorter and the sheet foreshortened:
    // the perspective is undone before the frame's shape is judged.
    o = room(3, 20);
    o.tilt = 22;
    o.focal = 0.75;
    QTest::newRow("tilted back 22 degrees, short lens") << SheetForm::Questions40 << o;
    o = room(-5, 21);
    o.tilt = -20;
    o.lean = 6;
    o.focal = 1.05;
    QTest::newRow("tilted forward 20 degrees and leant, long lens") << SheetForm::LGS << o;
    o = room(2, 22);
    o.tilt = 24;
    QTest::newRow("tilted back 24 degrees") << SheetForm::Questions40ABC << o;
    // A tiled desk draws lines across the whole picture, longer than the
    // frame's own.
    const std::tuple<Desk, SheetForm, double> desks[] = {
        {Desk::Tiles, SheetForm::Questions40, 5}, {Desk::Tiles, SheetForm::SBS, -4}, {Desk::Checks, SheetForm::LGS, 3}};
    quint32 seed = 9;
    for (const auto& [desk, form, turn] : desks) {
        o = room(turn, seed);
        o.desk = desk;
        o.sheetShare = 0.6;
        o.shift = {turn > 0 ? 0.12 : -0.1, 0.05};
        QTest::addRow("on a busy desk %d", int(seed)) << form << o;
        ++seed;
    }
}

void TestPipeline::findsTheFrameInARoom() {
    // A sheet held before a webcam in a real room. Its frame is accepted,
    // and its corners are found where the picture shows them; what the
    // marks under a glare spot read is another matter.
    QFETCH(SheetForm, form);
    QFETCH(RoomOptions, room);
    const double scale = 2;
    const QImage paper = renderSheet(form, sampleMarks(form, QStringLiteral("4711"), u'A'), scale);
    const PrintedGeometry g = printedGeometry(form);
    // The first pixel of each frame line, from the left and from the top:
    // the lines are 4 units wide about the frame rectangle.
    const double left = (paperMargin - 2) * scale, top = left;
    const double right = left + g.frameWidth * scale, bottom = top + g.frameHeight * scale;
    const QSize size = paper.size();
    const FrameQuad printed{roomPoint(size, room, {left, top}), roomPoint(size, room, {right, top}),
                            roomPoint(size, room, {left, bottom}), roomPoint(size, room, {right, bottom})};
    SheetTexts texts;
    const SheetHead head = readSheetHead(roomShot(paper, room), kindOf(form), {}, texts);
    QVERIFY2(head.accepted, qPrintable(QStringLiteral("ratio %1, line cover %2").arg(head.ratio).arg(head.lineCover)));
    QVERIFY(head.pictureCorners.has_value());
    const QPointF across = printed.topRight - printed.topLeft;
    const double within = 0.01 * std::hypot(across.x(), across.y());
    for (const auto& [found, want] : {std::pair{head.pictureCorners->topLeft, printed.topLeft},
                                      std::pair{head.pictureCorners->topRight, printed.topRight},
                                      std::pair{head.pictureCorners->bottomLeft, printed.bottomLeft},
                                      std::pair{head.pictureCorners->bottomRight, printed.bottomRight}})
        QVERIFY2(
            std::hypot(found.x() - want.x(), found.y() - want.y()) < within,
            qPrintable(
                QStringLiteral("found %1,%2 for %3,%4").arg(found.x()).arg(found.y()).arg(want.x()).arg(want.y())));
}

void TestPipeline::readsThroughShadowBlurAndLean_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<double>("lean");
    QTest::addColumn<double>("angle");
    QTest::newRow("KTT, left edge turned away") << SheetForm::Questions40 << 0.04 << 3.0;
    QTest::newRow("SBS, right edge turned away") << SheetForm::SBS << -0.05 << -6.0;
    QTest::newRow("LGS 2, left edge turned away") << SheetForm::LGS2 << 0.05 << 8.0;
}

void TestPipeline::readsThroughShadowBlurAndLean() {
    // What a webcam sees of a sheet held by hand under a lamp: small in a
    // 640 x 480 view, blurred so that the thin frame line keeps only about
    // half the paper's brightness, a shadow across part of the paper and
    // its edge, and one side turned away so that its upright frame lines
    // slant by several degrees against each other after straightening.
    // Every frame of the held sheet is taken and reads exactly.
    QFETCH(SheetForm, form);
    QFETCH(double, lean);
    QFETCH(double, angle);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("4170"), u'B');
    CameraOptions options;
    options.size = QSize(640, 480);
    options.sheetHeight = 0.85;
    options.angle = angle;
    options.lean = lean;
    options.blurRadius = 2;
    options.shadow = 0.35;
    options.background = QColor(110, 100, 90);
    options.texture = 35;
    options.noise = 6;
    const QList<QImage> frames = heldSheet(form, marks, options);
    QCOMPARE(readsAsMarked(frames, form, marks), int(frames.size()));
}

void TestPipeline::readsAScanCroppedToThePaper_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<double>("margin"); // paper left beyond the frame, in the sheet's units
    QTest::addColumn<int>("width");     // of the scan, in pixels
    QTest::newRow("KTT, the whole paper") << SheetForm::Questions40 << paperMargin << 900;
    QTest::newRow("SBS, the whole paper") << SheetForm::SBS << paperMargin << 1240;
    QTest::newRow("LGS, the whole paper") << SheetForm::LGS << paperMargin << 700;
    QTest::newRow("TEOG 1, cut close to the frame") << SheetForm::TEOG1 << 15.0 << 1000;
    QTest::newRow("LGS 2, cut close to the frame") << SheetForm::LGS2 << 12.0 << 1280;
}

void TestPipeline::readsAScanCroppedToThePaper() {
    // A phone's document scan keeps only the paper: no desk around it, and
    // the frame lines lie a few pixels from the image's edges.
    QFETCH(SheetForm, form);
    QFETCH(double, margin);
    QFETCH(int, width);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("7341"), u'A');
    const PrintedGeometry g = printedGeometry(form);
    const double scale = width / (g.frameWidth + 2 * paperMargin);
    const QImage paper = renderSheet(form, marks, scale);
    const int cut = int(std::lround((paperMargin - margin) * scale));
    const QImage scan = paper.copy(cut, cut, paper.width() - 2 * cut, paper.height() - 2 * cut);
    SheetTexts texts;
    const SheetHead head = read(scan, kindOf(form), texts);
    QVERIFY2(head.accepted, qPrintable(QStringLiteral("ratio %1, line cover %2").arg(head.ratio).arg(head.lineCover)));
    compareTexts(texts, expectedTexts(form, marks), kindOf(form));
}

void TestPipeline::readsFlatbedScansAtCommonWidths_data() {
    // Whole A4 and letter pages from a flatbed at 200 and 300 dpi, and
    // widths near them: the reader reduces them to about its working width,
    // where a filled bubble is wider than the light correction's regions.
    QTest::addColumn<SheetForm>("form");
    QTest::addColumn<int>("width");
    const QList<std::pair<SheetForm, const char*>> kinds{
        {SheetForm::Questions40, "KTT"}, {SheetForm::SBS, "SBS"}, {SheetForm::LGS, "LGS"}};
    for (const auto& [form, name] : kinds)
        for (const int width : {1654, 1700, 2480, 2550, 3300, 3508})
            QTest::addRow("%s, %d px", name, width) << form << width;
}

void TestPipeline::readsFlatbedScansAtCommonWidths() {
    QFETCH(SheetForm, form);
    QFETCH(int, width);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("7341"), u'A');
    const double scale = width / (printedGeometry(form).frameWidth + 2 * paperMargin);
    SheetTexts texts;
    const SheetHead head = read(renderSheet(form, marks, scale), kindOf(form), texts);
    QVERIFY2(head.accepted, qPrintable(QStringLiteral("ratio %1, line cover %2").arg(head.ratio).arg(head.lineCover)));
    compareTexts(texts, expectedTexts(form, marks), kindOf(form));
}

void TestPipeline::reads4KFramesAsThe720pOnes_data() {
    QTest::addColumn<SheetForm>("form");
    QTest::newRow("KTT") << SheetForm::Questions40;
    QTest::newRow("SBS") << SheetForm::SBS;
}

void TestPipeline::reads4KFramesAsThe720pOnes() {
    // A pencil mark on a 4K frame is wider than the light correction's
    // regions; read at the working size it reads as on a 720p camera.
    QFETCH(SheetForm, form);
    const SheetMarks marks = sampleMarks(form, QStringLiteral("7341"), u'A');
    for (const QSize size : {QSize(1280, 720), QSize(3840, 2160)}) {
        CameraOptions options;
        options.size = size;
        options.angle = 2.0;
        options.noise = 4;
        options.blurRadius = size.width() / 1280;
        SheetTexts texts;
        const SheetHead head = read(cameraShot(form, marks, options), kindOf(form), texts);
        QVERIFY2(head.accepted, qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QVERIFY(head.cut.right() < 1280);
        compareTexts(texts, expectedTexts(form, marks), kindOf(form));
    }
}

void TestPipeline::ratioBoundsAreStrict_data() {
    QTest::addColumn<SheetKind>("kind");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("KTT lower bound") << SheetKind::KTT << 0.9 << false;
    QTest::newRow("KTT upper bound") << SheetKind::KTT << 0.99 << false;
    QTest::newRow("KTT printed frame") << SheetKind::KTT << 0.957 << true;
    QTest::newRow("SBS lower bound") << SheetKind::SBS << 1.185 << false;
    QTest::newRow("SBS upper bound") << SheetKind::SBS << 1.36 << false;
    QTest::newRow("SBS printed frame") << SheetKind::SBS << 1.227 << true;
    QTest::newRow("SBS control size 630/470") << SheetKind::SBS << 630.0 / 470 << true;
    QTest::newRow("LGS lower bound") << SheetKind::LGS << 1.1 << false;
    QTest::newRow("LGS upper bound") << SheetKind::LGS << 1.26 << false;
    QTest::newRow("LGS printed frame") << SheetKind::LGS << 1.153 << true;
    QTest::newRow("LGS takes no SBS frame") << SheetKind::LGS << 1.3 << false;
}

void TestPipeline::ratioBoundsAreStrict() {
    QFETCH(SheetKind, kind);
    QFETCH(double, ratio);
    QFETCH(bool, accepted);
    QCOMPARE(ratioAccepted(kind, ratio), accepted);
}

void TestPipeline::sheetNumberIsNormalised_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("number");
    QTest::newRow("leading zeros") << "0042"
                                   << "42";
    QTest::newRow("blank leading digits") << "  42"
                                          << "42";
    QTest::newRow("blank trailing digits") << "42  "
                                           << "42";
    QTest::newRow("blank between digits") << "4 2 "
                                          << "0";
    QTest::newRow("double-marked digit") << "4*21"
                                         << "0";
    QTest::newRow("nothing marked") << "    "
                                    << "0";
    QTest::newRow("four digits") << "9876"
                                 << "9876";
    QTest::newRow("all zeros") << "0000"
                               << "0";
}

void TestPipeline::sheetNumberIsNormalised() {
    QFETCH(QString, digits);
    QFETCH(QString, number);
    QCOMPARE(normaliseSheetNumber(digits), number);
}

void TestPipeline::numbersAreWholeOrRefused_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("doubts");
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("four digits") << "9825"
                                 << "    " << false << "9825"
                                 << "";
    QTest::newRow("leading zeros") << "0042"
                                   << "    " << false << "42"
                                   << "";
    QTest::newRow("written to the right") << "  42"
                                          << "    " << false << "42"
                                          << "";
    QTest::newRow("written to the left") << "42  "
                                         << "    " << false << "42"
                                         << "";
    QTest::newRow("written in the middle") << " 42 "
                                           << "    " << false << "42"
                                           << "";
    QTest::newRow("a blank between digits") << "98 5"
                                            << "    " << false << "0"
                                            << "Öğrenci numarasının işaretli haneleri arasında boş hane var.";
    QTest::newRow("a double mark") << "4*21"
                                   << "    " << false << "0"
                                   << "Öğrenci numarasının 2. hanesinde birden fazla işaret var.";
    QTest::newRow("nothing marked") << "    "
                                    << "    " << false << "0"
                                    << "Öğrenci numarası işaretlenmemiş.";
    QTest::newRow("a doubtful digit") << "9825"
                                      << "   ?" << false << "0"
                                      << "Öğrenci numarasının 4. hanesi net okunamadı.";
    QTest::newRow("a column not clearly blank") << "  42"
                                                << "?   " << false << "0"
                                                << "Öğrenci numarasının 1. hanesi net okunamadı.";
    QTest::newRow("printed with leading zeros") << "0152"
                                                << "    " << true << "152"
                                                << "";
    QTest::newRow("printed digit lost at the right") << "015 "
                                                     << "    " << true << "0"
                                                     << "Numarası basılı kâğıtta 4. hane okunamadı.";
    QTest::newRow("printed digit lost at the left") << " 152"
                                                    << "    " << true << "0"
                                                    << "Numarası basılı kâğıtta 1. hane okunamadı.";
}

void TestPipeline::numbersAreWholeOrRefused() {
    QFETCH(QString, digits);
    QFETCH(QString, doubts);
    QFETCH(bool, coded);
    QFETCH(QString, number);
    QFETCH(QString, refusal);
    const SheetNumberReading read = wholeSheetNumber({digits, doubts}, coded);
    QCOMPARE(read.number, number);
    QCOMPARE(read.refusal, refusal);
}

void TestPipeline::sheetsWithIncompleteOrConflictingNumbersAreRefused_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("refused");
    QTest::newRow("marked whole") << "9825" << false << "9825" << false;
    QTest::newRow("a short number marked to the left") << "82  " << false << "82" << false;
    QTest::newRow("a blank column between the digits") << "98 5" << false << "0" << true;
    QTest::newRow("a column marked twice") << "9*25" << false << "0" << true;
    QTest::newRow("no number marked") << "    " << false << "0" << true;
    QTest::newRow("printed with leading zeros") << "0152" << true << "152" << false;
    // A printed digit lost (under a glare spot, say): never 15 or 152.
    QTest::newRow("a printed digit lost at the right") << "015 " << true << "0" << true;
    QTest::newRow("a printed digit lost at the left") << " 152" << true << "0" << true;
    // Sheets coded before the coded mark was printed: right-aligned digits.
    QTest::newRow("printed the old way") << "  42" << false << "42" << false;
}

void TestPipeline::sheetsWithIncompleteOrConflictingNumbersAreRefused() {
    QFETCH(QString, digits);
    QFETCH(bool, coded);
    QFETCH(QString, number);
    QFETCH(bool, refused);
    SheetMarks marks = sampleMarks(SheetForm::Questions40, digits, u'B');
    marks.coded = coded;
    SheetTexts texts;
    const SheetHead head = read(acceptedFrame(SheetForm::Questions40, marks), SheetKind::KTT, texts);
    QVERIFY(head.accepted);
    QCOMPARE(head.coded, coded);
    QCOMPARE(texts.SheetNumber, number);
    QVERIFY2(head.refusal.isEmpty() != refused, qPrintable(head.refusal));
    QCOMPARE(whyNotRead(head, SheetKind::KTT), head.refusal);
}

namespace {

// A camera's clipped highlight centred on the design point (x, y) of the
// sheet seen with its frame lines at `corners`: up to `strength` levels of
// light added to every channel, fading out at `radius` bubble diameters.
QImage withGlareSpot(const QImage& frame, const FrameQuad& corners, QSizeF design, double x, double y, double radius,
                     int strength = 400) {
    constexpr double half = frameLineWidth / 2;
    const QPointF centre = mapQuad(corners, (x + half) / design.width(), (y + half) / design.height());
    const double perUnit = QLineF(corners.topLeft, corners.topRight).length() / design.width();
    const double reach = radius * bubbleDiameter * perUnit;
    QImage lit = frame.convertToFormat(QImage::Format_RGB32);
    for (int py = 0; py < lit.height(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(lit.scanLine(py));
        for (int px = 0; px < lit.width(); ++px) {
            const double t = 1 - std::hypot(px - centre.x(), py - centre.y()) / reach;
            if (t <= 0)
                continue;
            const int add = int(strength * t);
            const QRgb c = line[px];
            line[px] =
                qRgb(std::min(255, qRed(c) + add), std::min(255, qGreen(c) + add), std::min(255, qBlue(c) + add));
        }
    }
    return lit;
}

} // namespace

void TestPipeline::aGlareSpotOverBubblesRefusesTheSheet_data() {
    QTest::addColumn<QPointF>("spot");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("strength");
    QTest::addColumn<bool>("refused");
    const KindLayout& layout = kindLayout(SheetKind::KTT);
    const double middle = (layout.number.columns.first() + layout.number.columns.last()) / 2;
    // Over the booklet row, where the pupil's D washes out with the rings.
    QTest::newRow("over the booklet row") << QPointF(middle, layout.bookletRow) << 1.6 << 400 << true;
    // Over a row of answers with no mark: it would read blank.
    const BubbleBlock& second = layout.answerBlocks[1];
    QTest::newRow("over an answer row") << QPointF(second.columns[2], second.row(7)) << 1.6 << 400 << true;
    QTest::newRow("over the number") << QPointF(middle, layout.number.row(5)) << 1.6 << 400 << true;
    // A wide, softer spot over the first digit's mark: the paper clips and
    // the mark is left a light grey. Read as blank, "3061" would give pupil 61.
    QTest::newRow("a mark washed out grey in the number")
        << QPointF(layout.number.columns.first(), layout.number.row(3)) << 3.0 << 180 << true;
    // Over the paper between the number and the booklet: nothing is hidden.
    QTest::newRow("over blank paper") << QPointF(middle, (layout.number.row(9) + layout.bookletRow) / 2) << 1.6 << 400
                                      << false;
}

void TestPipeline::aGlareSpotOverBubblesRefusesTheSheet() {
    QFETCH(QPointF, spot);
    QFETCH(double, radius);
    QFETCH(int, strength);
    QFETCH(bool, refused);
    SheetMarks marks = sampleMarks(SheetForm::Questions40, QStringLiteral("3061"), u'D', false);
    marks.blocks[1][7] = u' ';
    // A camera's paper lies below the sensor's maximum, as in a room.
    CameraOptions room;
    room.lightFrom = room.lightTo = 0.92;
    const QImage frame = acceptedFrame(SheetForm::Questions40, marks, room);
    SheetTexts texts;
    const SheetHead clean = read(frame, SheetKind::KTT, texts);
    QVERIFY2(clean.refusal.isEmpty() && clean.pictureCorners, qPrintable(clean.refusal));
    const QImage glare = withGlareSpot(frame, *clean.pictureCorners, kindLayout(SheetKind::KTT).frame, spot.x(),
                                       spot.y(), radius, strength);
    const SheetHead head = read(glare, SheetKind::KTT, texts);
    QVERIFY(head.accepted);
    const QString why = QStringLiteral("Kâğıtta parlama var: kâğıdı biraz eğip yeniden gösterin.");
    QCOMPARE(head.refusal, refused ? why : QString());
    if (!refused)
        QCOMPARE(texts.SheetNumber, QStringLiteral("3061"));
}

void TestPipeline::markKindsReadAlikeAtThreeFrameSizes_data() {
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<SheetMarks>("marks");
    // Every kind of mark a pupil makes, twice over in the two blocks:
    // fills from black to HB grey, partial and overflowing fills, a tick, a
    // dot or a smudge alone (no mark), a fill with a dot beside it, doubles
    // (one of them with a dot in a third bubble).
    SheetMarks marks = sampleMarks(SheetForm::Questions40, QStringLiteral("3061"), u'D');
    marks.blocks = {QStringLiteral("ABCDEABCDE*ABC*DE AB"), QStringLiteral("EDCBA*EDCBAE*DCBA BC")};
    marks.styles = {QStringLiteral("fgpotdexgpyfgpgegtdx"), QStringLiteral("gpotdgexgpfyfggpotdg")};
    CameraOptions webcam;
    webcam.size = QSize(640, 480);
    webcam.sheetHeight = 0.92;
    webcam.noise = 3;
    webcam.lightTo = 0.8;
    QTest::newRow("640 x 480 camera") << heldSheet(SheetForm::Questions40, marks, webcam).first() << marks;
    CameraOptions hd = webcam;
    hd.size = QSize(1280, 720);
    hd.angle = 1.5;
    QTest::newRow("1280 x 720 camera") << heldSheet(SheetForm::Questions40, marks, hd).first() << marks;
    QTest::newRow("300 dpi scan") << renderSheet(SheetForm::Questions40, marks, 300.0 / 96) << marks;
}

void TestPipeline::markKindsReadAlikeAtThreeFrameSizes() {
    QFETCH(QImage, frame);
    QFETCH(SheetMarks, marks);
    SheetTexts texts;
    const SheetHead head = read(frame, SheetKind::KTT, texts);
    QVERIFY(head.accepted);
    compareTexts(texts, expectedTexts(SheetForm::Questions40, marks), SheetKind::KTT);
    // Nothing here lies near a threshold.
    QCOMPARE(texts.doubts.answerCount(), 0);
}

void TestPipeline::aThreeOptionSheetReadsOnlyItsPrintedBubbles_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("150 dpi") << 150.0 / 96;
    QTest::newRow("300 dpi") << 300.0 / 96;
}

void TestPipeline::aThreeOptionSheetReadsOnlyItsPrintedBubbles() {
    // The sheet prints its rule between the blocks where a five-option
    // sheet has its column E, and a pupil's pencil strays onto the paper
    // where D and E would be: neither reads as an answer.
    QFETCH(double, scale);
    const SheetMarks marks = sampleMarks(SheetForm::Questions40ABC, QStringLiteral("0017"), u'A');
    QImage page = renderSheet(SheetForm::Questions40ABC, marks, scale);
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(paperMargin, paperMargin);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 70, 75));
        const PrintedGeometry g = printedGeometry(SheetForm::Questions40);
        for (int q : {2, 9, 15})
            p.drawEllipse(QPointF(g.blockColumns[0][3], g.blockRows[0][q]), 6.4, 6.4);
        for (int q : {4, 11})
            p.drawEllipse(QPointF(g.blockColumns[1][4], g.blockRows[1][q]), 6.4, 6.4);
    }
    SheetTexts texts;
    const SheetHead head = read(page, SheetKind::KTT, texts);
    QVERIFY(head.accepted);
    compareTexts(texts, expectedTexts(SheetForm::Questions40ABC, marks), SheetKind::KTT);
}

void TestPipeline::badFramesNeverCrash_data() {
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<bool>("cameraFailure");
    QImage corrupt;
    corrupt.loadFromData(QByteArray("\x89PNG\r\n\x1a\nnot really a picture"));
    QTest::newRow("no picture") << QImage() << true;
    QTest::newRow("corrupt file") << corrupt << true;
    QTest::newRow("one pixel") << filled(QSize(1, 1), qRgb(200, 200, 200)) << false;
    QTest::newRow("tiny") << filled(QSize(7, 5), qRgb(10, 10, 10)) << false;
    QTest::newRow("white") << filled(QSize(640, 480), qRgb(255, 255, 255)) << false;
    QTest::newRow("black") << filled(QSize(1280, 720), qRgb(0, 0, 0)) << false;
    QImage stripes = filled(QSize(320, 240), qRgb(255, 255, 255));
    for (int y = 0; y < 240; y += 8)
        for (int x = 0; x < 320; ++x)
            stripes.setPixel(x, y, qRgb(0, 0, 0));
    QTest::newRow("stripes") << stripes << false;
    QTest::newRow("grey indexed") << filled(QSize(100, 80), qRgb(90, 90, 90)).convertToFormat(QImage::Format_Indexed8)
                                  << false;
}

void TestPipeline::badFramesNeverCrash() {
    QFETCH(QImage, frame);
    QFETCH(bool, cameraFailure);
    for (SheetKind kind : {SheetKind::KTT, SheetKind::SBS, SheetKind::LGS}) {
        SheetTexts texts;
        texts.SheetNumber = QStringLiteral("17");
        const SheetHead head = read(frame, kind, texts);
        QCOMPARE(head.cameraFailure, cameraFailure);
        QVERIFY(!head.accepted);
        QCOMPARE(texts.SheetNumber, QStringLiteral("17"));
    }
}

void TestPipeline::anEmptyFrameIsNoSheet() {
    // Without frame lines the box falls back to the 640 x 480 view: 630/470
    // lies inside the SBS-TEOG band, but there is no sheet to read.
    SheetTexts texts;
    const SheetHead head = read(filled(QSize(640, 480), qRgb(180, 175, 170)), SheetKind::SBS, texts);
    QCOMPARE((QList<int>{head.box.X1, head.box.Y1, head.box.X2, head.box.Y2}), (QList<int>{5, 5, 635, 475}));
    QVERIFY(ratioAccepted(SheetKind::SBS, head.ratio));
    QVERIFY(!head.frameFound);
    QVERIFY(!head.accepted);
    QVERIFY(texts.SheetNumber.isEmpty());
}

void TestPipeline::aBoxWithoutHeightIsRejectedWithoutDivision() {
    // A sheet on a desk with two frame lines across, but only one along,
    // just below the paper's top edge: the rows give the box 5 .. 4 - 5.
    QImage frame = filled(QSize(320, 240), qRgb(60, 60, 60));
    for (int y = 8; y < 232; ++y)
        for (int x = 8; x < 312; ++x)
            frame.setPixel(x, y, qRgb(250, 250, 250));
    for (int y = 12; y < 228; ++y)
        for (int x : {48, 49, 50, 288, 289, 290})
            frame.setPixel(x, y, qRgb(0, 0, 0));
    for (int x = 48; x <= 290; ++x)
        for (int y : {12, 13, 14})
            frame.setPixel(x, y, qRgb(0, 0, 0));
    SheetTexts texts;
    const SheetHead head = read(frame, SheetKind::SBS, texts);
    QVERIFY(head.box.height() <= 0);
    QCOMPARE(head.ratio, 0.0);
    QVERIFY(!head.accepted);
}

void TestPipeline::rejectedFrameKeepsTheLastTexts() {
    // A 40-question sheet shown to the LGS reader lies outside the LGS band.
    const SheetMarks marks = sampleMarks(SheetForm::Questions40, QStringLiteral("0101"), u'A');
    const QImage frame = acceptedFrame(SheetForm::Questions40, marks);
    QVERIFY(!frame.isNull());
    SheetTexts texts;
    texts.SheetNumber = QStringLiteral("55");
    texts.SheetVerbal = QStringLiteral("ABCD");
    texts.SheetSession = QStringLiteral("2");
    const SheetHead head = read(frame, SheetKind::LGS, texts);
    QVERIFY(head.frameFound);
    QVERIFY(!head.accepted);
    QCOMPARE(texts.SheetNumber, QStringLiteral("55"));
    QCOMPARE(texts.SheetVerbal, QStringLiteral("ABCD"));
    QCOMPARE(texts.SheetSession, QStringLiteral("2"));
}

void TestPipeline::aTiltedSheetOfAnotherShapeIsRefused() {
    // An LGS sheet leaning back looks as wide for its height as an SBS
    // sheet: with its perspective undone, it is no SBS sheet.
    const SheetMarks marks = sampleMarks(SheetForm::LGS, QStringLiteral("2468"), u'A');
    RoomOptions room;
    room.tilt = 22;
    room.turn = 2;
    room.jpegQuality = 85;
    SheetTexts texts;
    texts.SheetNumber = QStringLiteral("55");
    const SheetHead head = read(roomShot(renderSheet(SheetForm::LGS, marks, 2), room), SheetKind::SBS, texts);
    QVERIFY(head.frameFound);
    QVERIFY(ratioAccepted(SheetKind::SBS, double(head.box.width()) / head.box.height()));
    QVERIFY(!head.accepted);
    QVERIFY(ratioAccepted(SheetKind::LGS, head.ratio));
    QVERIFY(whyNotRead(head, SheetKind::SBS).contains(QStringLiteral("oranı")));
    QCOMPARE(texts.SheetNumber, QStringLiteral("55"));
}

void TestPipeline::acceptedFrameResetsTheKindsTexts() {
    // Only the head is read: the texts the body would read stay reset.
    auto headOnly = [](SheetForm form, SheetTexts& texts) {
        const SheetMarks marks = sampleMarks(form, QStringLiteral("0003"), u'A');
        return readSheetHead(acceptedFrame(form, marks), kindOf(form), {}, texts);
    };
    SheetTexts ktt;
    ktt.SheetBooklet = QStringLiteral("C");
    ktt.SheetAnswers = QStringLiteral("kept until read");
    QVERIFY(headOnly(SheetForm::Questions40, ktt).accepted);
    QCOMPARE(ktt.SheetNumber, QStringLiteral("3"));
    QCOMPARE(ktt.SheetBooklet, QString());
    QCOMPARE(ktt.SheetAnswers, QStringLiteral("kept until read"));

    SheetTexts sbs;
    sbs.SheetBooklet = QStringLiteral("B");
    sbs.SheetBlock1 = sbs.SheetBlock5 = QStringLiteral("old");
    QVERIFY(headOnly(SheetForm::TEOG2, sbs).accepted);
    QCOMPARE(sbs.SheetSession, QStringLiteral("2"));
    QCOMPARE(sbs.SheetBooklet, QString());
    QCOMPARE(sbs.SheetBlock1, QString());
    QCOMPARE(sbs.SheetBlock5, QString());

    SheetTexts lgs;
    lgs.SheetVerbal = lgs.SheetNumerical = QStringLiteral("old");
    QVERIFY(headOnly(SheetForm::LGS, lgs).accepted);
    QCOMPARE(lgs.SheetSession, QString());
    QCOMPARE(lgs.SheetVerbal, QString());
    QCOMPARE(lgs.SheetNumerical, QString());
}

void TestPipeline::lgsSessionChoosesTheBlocks_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("verbal");
    QTest::addColumn<bool>("numerical");
    QTest::newRow("both sessions") << "" << true << true;
    QTest::newRow("first session") << "1" << true << false;
    QTest::newRow("second session") << "2" << false << true;
    QTest::newRow("double-marked session") << "*" << false << false;
}

void TestPipeline::lgsSessionChoosesTheBlocks() {
    QFETCH(QString, session);
    QFETCH(bool, verbal);
    QFETCH(bool, numerical);
    const SheetMarks marks = sampleMarks(SheetForm::LGS, QStringLiteral("0011"), u'B', false);
    SheetTexts texts;
    SheetHead head = readSheetHead(acceptedFrame(SheetForm::LGS, marks), SheetKind::LGS, {}, texts);
    QVERIFY(head.accepted);
    texts.SheetSession = session; // as a sheet with that marker would have read
    readSheetBody(head, SheetKind::LGS, {}, texts);
    const ExpectedTexts expected = expectedTexts(SheetForm::LGS, marks);
    QCOMPARE(texts.SheetVerbal, verbal ? expected.verbal : QString());
    QCOMPARE(texts.SheetNumerical, numerical ? expected.numerical : QString());
    QCOMPARE(texts.SheetBooklet, QStringLiteral("B"));
}

void TestPipeline::samplesArePaintedOnTheWorkingImage() {
    const SheetMarks marks = sampleMarks(SheetForm::Questions40, QStringLiteral("0001"), u'A');
    SheetTexts texts;
    const SheetHead head = read(acceptedFrame(SheetForm::Questions40, marks), SheetKind::KTT, texts);
    QVERIFY(head.accepted);
    QCOMPARE(head.working.size(), head.cut.size());
    QCOMPARE(head.readCopy.size(), head.working.size());
    int red = 0, yellow = 0, readCopyPainted = 0;
    for (int y = 0; y < head.working.height(); ++y)
        for (int x = 0; x < head.working.width(); ++x) {
            const QRgb p = head.working.pixel(x, y);
            red += p == qRgb(255, 0, 0);
            yellow += p == qRgb(255, 255, 0);
            readCopyPainted += head.readCopy.pixel(x, y) == qRgb(255, 255, 0);
        }
    // All 244 bubbles show where they were looked at: an empty one the
    // nineteen points looked at first, a marked one its whole inside.
    QVERIFY2(red + yellow > 244 * 15, qPrintable(QStringLiteral("%1 %2").arg(red).arg(yellow)));
    QVERIFY2(red > 1000, qPrintable(QString::number(red)));
    QCOMPARE(readCopyPainted, 0);
}

void TestPipeline::shiftsMoveTheGrid() {
    // Every sampled window moves by the shifts: the painted area with it.
    const SheetMarks marks = sampleMarks(SheetForm::SBS, QStringLiteral("1111"), u'A', false);
    const QImage frame = acceptedFrame(SheetForm::SBS, marks);
    QVERIFY(!frame.isNull());
    auto paintedCorner = [&](const ReadSettings& settings) {
        SheetTexts texts;
        const SheetHead head = read(frame, SheetKind::SBS, texts, settings);
        QPoint corner(head.working.width(), head.working.height());
        for (int y = 0; y < head.working.height(); ++y)
            for (int x = 0; x < head.working.width(); ++x) {
                const QRgb p = head.working.pixel(x, y);
                if (p == qRgb(255, 0, 0) || p == qRgb(255, 255, 0)) {
                    corner.setX(std::min(corner.x(), x));
                    corner.setY(std::min(corner.y(), y));
                }
            }
        return corner;
    };
    ReadSettings shifted;
    shifted.DKaydir = 3;
    shifted.YKaydir = -2;
    QCOMPARE(paintedCorner(shifted) - paintedCorner({}), QPoint(3, -2));
}

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
