#include "sheets/reader/marks.h"
#include "tests/common/images.h"

#include <QtTest>

using namespace reader;

class TestMarks : public QObject {
    Q_OBJECT
private slots:
    void placeGridRoundsHalvesToEven_data();
    void placeGridRoundsHalvesToEven();
    void bubbleGridOnAnUprightBoxIsPlaceGrid();
    void bubbleGridFollowsPerspective_data();
    void bubbleGridFollowsPerspective();
    void chooseMark_data();
    void chooseMark();
    void countMarkPixelsCountsAndPaints();
    void countMarkPixelsDarkMeansRedBelow128_data();
    void countMarkPixelsDarkMeansRedBelow128();
    void countMarkPixelsOutsideTheImage();
    void readRowsAndColumns();
    void detectBookletFourKeys_data();
    void detectBookletFourKeys();
    void detectBookletTwoKeys_data();
    void detectBookletTwoKeys();
};

void TestMarks::placeGridRoundsHalvesToEven_data() {
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("position");

    QTest::newRow("KTT first number column: 47.725") << 7.954166667 << 600 << 0 << 48;
    QTest::newRow("2.5 goes to 2") << 5.0 << 50 << 0 << 2;
    QTest::newRow("1.5 goes to 2") << 5.0 << 30 << 0 << 2;
    QTest::newRow("3.5 goes to 4") << 5.0 << 70 << 0 << 4;
    QTest::newRow("shift right by 3") << 7.954166667 << 600 << 3 << 51;
    QTest::newRow("shift left by 10") << 5.0 << 50 << -10 << -8;
    QTest::newRow("empty box") << 50.0 << 0 << 0 << 0;
    QTest::newRow("negative extent") << 50.0 << -8 << 0 << -4;
}

void TestMarks::placeGridRoundsHalvesToEven() {
    QFETCH(double, percent);
    QFETCH(int, extent);
    QFETCH(int, shift);
    QFETCH(int, position);
    QCOMPARE(placeGrid({percent}, extent, shift), QList<int>{position});
}

void TestMarks::bubbleGridOnAnUprightBoxIsPlaceGrid() {
    // Every entry of the reading tables on boxes of every size from 1 to 700
    // pixels, with and without shifts, including the halves that round to
    // the even neighbour (5 % of 50 and of 30).
    const QList<double> percents{7.954166667, 5.0, 8.1, 11.19, 38.904, 96.54833333, 50.0, 97.62, 2.07, 98.75};
    for (int extent = 1; extent <= 700; ++extent) {
        const BubbleGrid grid{{QPointF(0, 0), QPointF(extent, 0), QPointF(0, extent + 7), QPointF(extent, extent + 7)},
                              extent % 5 - 2,
                              extent % 3 - 1};
        const QList<int> xs = placeGrid(percents, extent, grid.DKaydir);
        const QList<int> ys = placeGrid(percents, extent + 7, grid.YKaydir);
        for (int i = 0; i < percents.size(); ++i)
            QCOMPARE(grid.at(percents[i], percents[i]), QPoint(xs[i], ys[i]));
    }
}

void TestMarks::bubbleGridFollowsPerspective_data() {
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("q");
    QTest::addColumn<QPoint>("expected");
    // A box seen leaning back: the top edge 300 wide from (50, 0), the
    // bottom edge 400 wide from (0, 300).
    QTest::newRow("corners") << 100.0 << 100.0 << QPoint(400, 300);
    QTest::newRow("middle of the top edge") << 50.0 << 0.0 << QPoint(200, 0);
    QTest::newRow("middle of the left edge lies high") << 0.0 << 50.0 << QPoint(29, 129);
    QTest::newRow("centre") << 50.0 << 50.0 << QPoint(200, 129);
}

void TestMarks::bubbleGridFollowsPerspective() {
    // The far edge looks shorter and its half of the sheet flatter: the
    // centre of the sheet lies above the middle of the box, at 3 / (3 + 4)
    // of its height (300 * 3 / 7 = 128.6), not halfway as a bilinear mix of
    // the corners would put it.
    QFETCH(double, p);
    QFETCH(double, q);
    QFETCH(QPoint, expected);
    const BubbleGrid grid{{QPointF(50, 0), QPointF(350, 0), QPointF(0, 300), QPointF(400, 300)}};
    QCOMPARE(grid.at(p, q), expected);
}

void TestMarks::chooseMark_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<QString>("mark");

    const QString abcde = QStringLiteral("ABCDE");
    QTest::newRow("nothing marked") << QList<int>{0, 0, 0, 0, 0} << abcde << " ";
    QTest::newRow("exactly MinOkuma is no mark") << QList<int>{10, 0, 0, 0, 0} << abcde << " ";
    QTest::newRow("one above MinOkuma is a mark") << QList<int>{11, 0, 0, 0, 0} << abcde << "A";
    QTest::newRow("two close marks") << QList<int>{50, 48, 0, 0, 0} << abcde << "*";
    QTest::newRow("a clearly weaker third brings the best back") << QList<int>{50, 48, 20, 0, 0} << abcde << "A";
    QTest::newRow("a stronger later mark wins") << QList<int>{20, 50, 0, 0, 0} << abcde << "B";
    QTest::newRow("within Ciftark of the best") << QList<int>{50, 20, 49, 0, 0} << abcde << "*";
    QTest::newRow("star then a clearly stronger mark") << QList<int>{20, 22, 50} << abcde << "C";
    QTest::newRow("difference of exactly Ciftark is no double") << QList<int>{50, 47, 0, 0, 0} << abcde << "A";
    QTest::newRow("last of ten digits") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 90} << QStringLiteral("0123456789")
                                        << "9";
    QTest::newRow("session first bubble") << QList<int>{80, 0, 0, 0} << QStringLiteral("1  2") << "1";
    QTest::newRow("session fourth bubble") << QList<int>{0, 0, 0, 80} << QStringLiteral("1  2") << "2";
    QTest::newRow("session middle bubble") << QList<int>{0, 80, 0, 0} << QStringLiteral("1  2") << " ";
    QTest::newRow("session first and fourth") << QList<int>{80, 0, 0, 80} << QStringLiteral("1  2") << "*";
}

void TestMarks::chooseMark() {
    QFETCH(QList<int>, counts);
    QFETCH(QString, alphabet);
    QFETCH(QString, mark);
    QCOMPARE(QString(reader::chooseMark(counts, alphabet, 10, 3)), mark);
}

namespace {

QImage whiteImage(int w, int h) { return filledImage({w, h}, Qt::white); }

void fillBlock(QImage& image, int cx, int cy, int half, QRgb colour = qRgb(0, 0, 0)) {
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (image.rect().contains(x, y))
                image.setPixel(x, y, colour);
}

} // namespace

void TestMarks::countMarkPixelsCountsAndPaints() {
    QImage copy = whiteImage(40, 40);
    fillBlock(copy, 20, 20, 2); // 5 x 5 dark
    QImage working = copy;
    MarkSampler sampler(copy, &working);
    QCOMPARE(sampler.CountMarkPixels(20, 20), 25);
    QCOMPARE(working.pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(working.pixel(15, 15), qRgb(255, 255, 0));
    QCOMPARE(working.pixel(25, 25), qRgb(255, 255, 0));
    QCOMPARE(working.pixel(14, 20), qRgb(255, 255, 255)); // outside the window
    QCOMPARE(working.pixel(26, 20), qRgb(255, 255, 255));
    // The copy is only read, so a second count sees the same.
    QCOMPARE(sampler.CountMarkPixels(20, 20), 25);
    QCOMPARE(copy.pixel(20, 20), qRgb(0, 0, 0));
    // The window reaches 5 pixels each way: 18..28 still holds the block,
    // 23..33 misses it.
    QCOMPARE(sampler.CountMarkPixels(23, 23), 25);
    QCOMPARE(sampler.CountMarkPixels(28, 28), 0);
}

void TestMarks::countMarkPixelsDarkMeansRedBelow128_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<int>("count");
    QTest::newRow("red 127 with bright green and blue") << qRgb(127, 255, 255) << 121;
    QTest::newRow("red 128 with black green and blue") << qRgb(128, 0, 0) << 0;
    QTest::newRow("black") << qRgb(0, 0, 0) << 121;
}

void TestMarks::countMarkPixelsDarkMeansRedBelow128() {
    QFETCH(QRgb, colour);
    QFETCH(int, count);
    QImage copy = whiteImage(20, 20);
    copy.fill(colour);
    MarkSampler sampler(copy, nullptr);
    QCOMPARE(sampler.CountMarkPixels(10, 10), count);
}

void TestMarks::countMarkPixelsOutsideTheImage() {
    QImage copy = whiteImage(12, 12);
    copy.fill(Qt::black);
    QImage working = whiteImage(12, 12);
    MarkSampler sampler(copy, &working);
    QCOMPARE(sampler.CountMarkPixels(0, 0), 36); // 6 x 6 of the window lie inside
    QCOMPARE(sampler.CountMarkPixels(-20, 5), 0);
    QCOMPARE(sampler.CountMarkPixels(11, 11), 36);
    QCOMPARE(working.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(working.pixel(6, 0), qRgb(255, 255, 255)); // in neither window
    MarkSampler empty(QImage(), nullptr);
    QCOMPARE(empty.CountMarkPixels(0, 0), 0);
}

void TestMarks::readRowsAndColumns() {
    // A grid of 4 columns at x = 20, 40, 60, 80 and 5 rows at y = 20..100.
    QImage copy = whiteImage(100, 120);
    const QList<int> gridX{20, 40, 60, 80};
    const QList<int> gridY{20, 40, 60, 80, 100};
    fillBlock(copy, 20, 20, 4); // row 1: A
    fillBlock(copy, 60, 40, 4); // row 2: C
    fillBlock(copy, 20, 60, 4); // row 3: A and B equally: *
    fillBlock(copy, 40, 60, 4);
    fillBlock(copy, 80, 100, 4); // row 5: D
    fillBlock(copy, 40, 100, 1); // and a light smudge of 9 pixels in B
    QImage working = copy;
    MarkSampler sampler(copy, &working);
    QCOMPARE(ReadMarkRows(sampler, gridX, gridY, QStringLiteral("ABCD"), 10, 3, 5), QStringLiteral("AC* D"));
    // Columns read down: column 1 has rows 1 and 3 marked (equal) -> *,
    // column 2 row 3 -> third letter, column 3 row 2, column 4 row 5.
    QCOMPARE(ReadMarkColumns(sampler, gridX, gridY, QStringLiteral("vwxyz"), 10, 3, 4), QStringLiteral("*xwz"));
    // Fewer rows than the grid: only the first ones are read.
    QCOMPARE(ReadMarkRows(sampler, gridX, gridY, QStringLiteral("ABCD"), 10, 3, 2), QStringLiteral("AC"));
    // The session alphabet: a mark in the second column reads as a space.
    QCOMPARE(ReadMarkRows(sampler, gridX, {60}, QStringLiteral("1  2"), 10, 3, 1), QStringLiteral("*"));
    QCOMPARE(ReadMarkRows(sampler, gridX, {40}, QStringLiteral("1  2"), 10, 3, 1).trimmed(), QString());
    QCOMPARE(working.pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(working.pixel(30, 30), qRgb(255, 255, 255));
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
