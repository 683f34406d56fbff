/*
 * Tests an image-backed video source that plays a fixed list of still images as frames. Each test
 * builds the source from solid-colour 8x6 images, connects and runs it through the start helper,
 * then reads frames and turns each one into a letter, so a whole run of reads can be compared as
 * one string. The tests cover how reads move through the list under each exhaustion policy,
 * behaviour before running and after disconnecting, explicit advance and rewind, preview reads,
 * frame copies, loading files, input selection and the settings dialog.
 */
#include "platform/capture/image_source.h"
#include "tests/common/files.h"
#include "tests/common/images.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage filled(QColor colour) { return filledImage({8, 6}, colour); }

const QList<QColor>& colours() {
    // Built once as a function-local static; its order red, green, blue must match the "RGB"
    // letters in letterOf and the order images() builds.
    static const QList<QColor> list = {Qt::red, Qt::green, Qt::blue};
    return list;
}

// One letter per frame: R, G or B for the image's colour, '-' for no frame.
char letterOf(const QImage& frame) {
    if (frame.isNull())
        return '-';
    // Only pixel (0,0) is checked, which is enough because every test image is a solid fill.
    const QColor colour = frame.pixelColor(0, 0);
    const char letters[] = "RGB";
    for (int i = 0; i < colours().size(); ++i) {
        if (colour == colours().at(i))
            return letters[i];
    }
    // Any other colour, such as a frame filled black, yields '?', so a sequence comparison fails
    // with a visible mark.
    return '?';
}

// count may be at most 3, since colours().at(i) indexes the three-entry list; 0 gives the empty
// list used by the empty-source rows.
QList<QImage> images(int count) {
    QList<QImage> list;
    for (int i = 0; i < count; ++i)
        list.append(filled(colours().at(i)));
    return list;
}

// Connecting must come first: deliversOnlyWhileRunning shows that run() fails on an unconnected
// source.
void start(ImageSource& source) {
    QVERIFY(source.connectInput());
    QVERIFY(source.run());
}

} // namespace

class TestImageSource : public QObject {
    Q_OBJECT

private slots:
    void readsFollowTheConfiguredSequence_data();
    void readsFollowTheConfiguredSequence();
    void deliversOnlyWhileRunning();
    void advanceDeliversANewFrame();
    void disconnectKeepsTheLastFrame();
    void previewDoesNotCountAsARead();
    void framesAreIndependentCopies();
    void addingImagesAndFiles();
    void onlyItsOneInputConnects();
    void settingsDialogSaysThereIsNothingToSet();
};

void TestImageSource::readsFollowTheConfiguredSequence_data() {
    QTest::addColumn<int>("imageCount");
    QTest::addColumn<int>("readsPerImage");
    QTest::addColumn<ImageSource::WhenExhausted>("whenExhausted");
    QTest::addColumn<QString>("frames");

    using W = ImageSource::WhenExhausted;
    // With readsPerImage 0 the source never advances, so every read shows the first image.
    QTest::newRow("held without advancing") << 3 << 0 << W::GoEmpty << "RRRRR";
    QTest::newRow("one read each, last repeats") << 3 << 1 << W::RepeatLast << "RGBBB";
    QTest::newRow("one read each, then empty") << 3 << 1 << W::GoEmpty << "RGB--";
    QTest::newRow("one read each, starting over") << 2 << 1 << W::StartOver << "RGRGR";
    // Each image is returned for three reads before moving on: three R, three G, then no frame
    // under GoEmpty.
    QTest::newRow("each sheet held three ticks") << 2 << 3 << W::GoEmpty << "RRRGGG--";
    QTest::newRow("three ticks, last repeats") << 2 << 3 << W::RepeatLast << "RRRGGGGG";
    QTest::newRow("single image goes empty") << 1 << 2 << W::GoEmpty << "RR---";
    // With no images there is never a frame, whatever the policy or read count.
    QTest::newRow("empty source") << 0 << 1 << W::RepeatLast << "---";
    QTest::newRow("empty source held") << 0 << 0 << W::StartOver << "---";
}

void TestImageSource::readsFollowTheConfiguredSequence() {
    QFETCH(int, imageCount);
    QFETCH(int, readsPerImage);
    QFETCH(ImageSource::WhenExhausted, whenExhausted);
    QFETCH(QString, frames);

    // Reads per image and the exhaustion policy are set before start, so every counted read
    // follows them.
    ImageSource source(images(imageCount));
    source.setReadsPerImage(readsPerImage);
    source.setWhenExhausted(whenExhausted);
    start(source);

    QString seen;
    // The expected string's length sets how many reads are made.
    for (int i = 0; i < frames.size(); ++i) {
        const QImage frame = source.newestFrame();
        seen += QLatin1Char(letterOf(frame));
        // A missing frame always comes with its reason, a frame never does.
        QCOMPARE(source.errorText().isEmpty(), !frame.isNull());
    }
    QCOMPARE(seen, frames);
}

void TestImageSource::deliversOnlyWhileRunning() {
    ImageSource source(images(2));
    source.setReadsPerImage(1);
    // The spy listens on the VideoSource base-class signal.
    QSignalSpy errors(&source, &VideoSource::errorOccurred);

    QVERIFY(source.newestFrame().isNull());
    QVERIFY(!source.errorText().isEmpty());
    QVERIFY(!source.run());
    // Across the unconnected read and the failed run, only one errorOccurred is counted.
    QCOMPARE(errors.count(), 1);
    QVERIFY(!source.isRunning());

    QVERIFY(source.connectInput());
    // Connected but not yet running still gives no frame.
    QVERIFY(source.newestFrame().isNull());
    QVERIFY(source.run());
    // A successful run clears the earlier error text.
    QVERIFY(source.errorText().isEmpty());
    // Reads before running did not move the source on.
    QCOMPARE(letterOf(source.newestFrame()), 'R');
    QCOMPARE(letterOf(source.newestFrame()), 'G');
}

void TestImageSource::advanceDeliversANewFrame() {
    ImageSource source(images(3));
    QSignalSpy frames(&source, &VideoSource::newFrame);

    // Advancing before running moves the index but emits no newFrame.
    QVERIFY(source.advance());
    QCOMPARE(frames.count(), 0);
    QCOMPARE(source.currentIndex(), 1);

    start(source);
    // Starting emits one newFrame, and the first read shows G because the index was already moved
    // to 1.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(letterOf(source.newestFrame()), 'G');

    QVERIFY(source.advance());
    QCOMPARE(frames.count(), 2);
    QCOMPARE(letterOf(source.newestFrame()), 'B');

    // On the last image under the default policy, advance fails and B stays current.
    QVERIFY(!source.advance());
    QCOMPARE(letterOf(source.newestFrame()), 'B');

    source.setWhenExhausted(ImageSource::WhenExhausted::GoEmpty);
    const int before = frames.count();
    // Under GoEmpty, advancing past the end fails without a signal and leaves the index one past
    // the last image, with no frame.
    QVERIFY(!source.advance());
    QCOMPARE(frames.count(), before);
    QCOMPARE(source.currentIndex(), 3);
    QVERIFY(source.newestFrame().isNull());
    QVERIFY(!source.advance());

    // Rewinding returns to index 0 and the first image.
    source.rewind();
    QCOMPARE(source.currentIndex(), 0);
    QCOMPARE(letterOf(source.newestFrame()), 'R');
}

void TestImageSource::disconnectKeepsTheLastFrame() {
    ImageSource source(images(3));
    source.setReadsPerImage(1);
    start(source);
    QCOMPARE(letterOf(source.newestFrame()), 'R');

    source.disconnectInput();
    QVERIFY(!source.isConnected());
    QVERIFY(!source.isRunning());
    // The frame that was showing stays, and reading it moves nothing on.
    QCOMPARE(letterOf(source.newestFrame()), 'G');
    QCOMPARE(letterOf(source.newestFrame()), 'G');
    QCOMPARE(source.currentIndex(), 1);

    start(source);
    // The G reads made while disconnected did not count, so G is delivered once more before B.
    QCOMPARE(letterOf(source.newestFrame()), 'G');
    QCOMPARE(letterOf(source.newestFrame()), 'B');
}

void TestImageSource::previewDoesNotCountAsARead() {
    ImageSource source(images(2));
    source.setReadsPerImage(1);
    start(source);
    // Previews show the current image without counting a read, so five previews leave R current.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(letterOf(source.previewFrame()), 'R');
    QCOMPARE(letterOf(source.newestFrame()), 'R');
    // The counted read of R moved the source on, so the preview now shows G.
    QCOMPARE(letterOf(source.previewFrame()), 'G');
}

void TestImageSource::framesAreIndependentCopies() {
    ImageSource source(images(1));
    start(source);
    QImage frame = source.newestFrame();
    QCOMPARE(frame.format(), QImage::Format_RGB32);
    // Painting the returned frame black must not reach the source's stored image.
    frame.fill(Qt::black);
    QCOMPARE(letterOf(source.newestFrame()), 'R');
}

void TestImageSource::addingImagesAndFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("sheet.png"));
    // An 8-bit indexed image with palette entry 0 set to blue checks that loaded files are
    // converted to RGB32.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColor(0, QColor(Qt::blue).rgb());
    indexed.fill(0);
    QVERIFY(indexed.save(good));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    writeFile(broken, "not a picture");

    ImageSource source;
    QSignalSpy errors(&source, &VideoSource::errorOccurred);
    // A null image, a missing file and an unreadable file are each rejected, each raising one
    // error, and none is added.
    QVERIFY(!source.addImage(QImage()));
    QVERIFY(!source.addFile(dir.filePath(QStringLiteral("missing.png"))));
    QVERIFY(source.errorText().contains(QStringLiteral("missing.png")));
    QVERIFY(!source.addFile(broken));
    QCOMPARE(errors.count(), 3);
    QCOMPARE(source.imageCount(), 0);

    QVERIFY(source.addFile(good));
    // A successful add clears the earlier error text.
    QVERIFY(source.errorText().isEmpty());
    QCOMPARE(source.imageCount(), 1);
    start(source);
    const QImage frame = source.newestFrame();
    QCOMPARE(frame.format(), QImage::Format_RGB32);
    QCOMPARE(letterOf(frame), 'B');
}

void TestImageSource::onlyItsOneInputConnects() {
    ImageSource source(images(1));
    // The source has exactly one input, selected at index 0 by default.
    QCOMPARE(source.videoInputs().size(), 1);
    QCOMPARE(source.selectedVideoInput(), 0);

    // An out-of-range selection fails and leaves nothing selected, so connecting fails with a
    // reason.
    QVERIFY(!source.selectVideoInput(1));
    QCOMPARE(source.selectedVideoInput(), -1);
    QVERIFY(!source.connectInput());
    QVERIFY(!source.errorText().isEmpty());

    // Selecting -1 is accepted, but connecting still fails with nothing selected.
    QVERIFY(source.selectVideoInput(-1));
    QVERIFY(!source.connectInput());

    QVERIFY(source.selectVideoInput(0));
    QVERIFY(source.connectInput());
    // Connecting again while already connected still succeeds.
    QVERIFY(source.connectInput());
    QVERIFY(source.errorText().isEmpty());
}

void TestImageSource::settingsDialogSaysThereIsNothingToSet() {
    ImageSource source(images(1));
    QDialog* dialog = source.createSettingsDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kamera Ayarları"));
    // The label and button are found by object name, so renaming them breaks this test.
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("nothingToSetLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Bu görüntü kaynağında ayarlanacak bir şey yok."));
    dialog->show();
    // The dialog must be exposed before the click, so the mouse event reaches the button.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Kapat"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // The close button accepts the dialog rather than rejecting it.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The test owns the returned dialog and deletes it here.
    delete dialog;
}

QTEST_MAIN(TestImageSource)
#include "tst_image_source.moc"
