#include "sheets/reader/pipeline.h"

#include "platform/imaging/imageops.h"
#include "platform/imaging/picture_decoder.h"
#include "sheets/reader/marks.h"
#include "sheets/reader/slant.h"
#include "sheets/reader/skew.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace reader {

namespace {

// The largest sheet whose skew is read at full size.
constexpr QSize skewViewSize{640, 480};

// A tick makes and drops some megabytes of pictures. Left to itself, the C
// library hands the freed top of its heap back to the system after each
// tick and the next tick faults the same pages in again, at a sixth of a
// 720p tick; the reading keeps that memory for the ticks to come instead.
void keepPictureMemory() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
    });
#endif
}

double lap(QElapsedTimer& timer) {
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

void resetOnAcceptance(SheetKind kind, SheetTexts& texts) {
    texts.SheetNumber = QStringLiteral("0");
    texts.SheetBooklet.clear();
    texts.doubts = {};
    switch (kind) {
    case SheetKind::KTT:
        break; // the answers are replaced when read
    case SheetKind::SBS:
        texts.SheetSession = QStringLiteral("0");
        texts.SheetBlock1.clear();
        texts.SheetBlock2.clear();
        texts.SheetBlock3.clear();
        texts.SheetBlock4.clear();
        texts.SheetBlock5.clear();
        break;
    case SheetKind::LGS:
        texts.SheetVerbal.clear();
        texts.SheetNumerical.clear();
        break;
    }
}

SheetGrid sheetGrid(const SheetHead& head, const KindLayout& layout, const ReadSettings& settings) {
    return {head.frameLines, layout.frame, settings.DKaydir, settings.YKaydir};
}

// The sampler of a sheet's bubbles, seeing glare where the picture shows it.
MarkSampler sheetSampler(SheetHead& head, const KindLayout& layout, const ReadSettings& settings) {
    MarkSampler sampler(head.readCopy, &head.working, sheetGrid(head, layout, settings));
    if (head.unevened)
        sampler.setUnevened(*head.unevened);
    return sampler;
}

QList<double> rowsOf(const BubbleBlock& block) {
    QList<double> rows;
    for (int r = 0; r < block.rows; ++r)
        rows.append(block.row(r));
    return rows;
}

MarkReading readOneRow(MarkSampler& sampler, const KindLayout& layout, const ReadSettings& settings, double row,
                       const QString& alphabet) {
    return ReadMarkRows(sampler, layout.number.columns, {row}, alphabet, settings.MinOkuma, settings.Ciftark);
}

// The answers of one block, answerRowCount characters: the rows the block
// does not print read as spaces.
MarkReading readBlock(MarkSampler& sampler, const KindLayout& layout, const ReadSettings& settings, int block,
                      const QString& letters) {
    const BubbleBlock& b = layout.answerBlocks[block];
    MarkReading reading = ReadMarkRows(sampler, b.columns, rowsOf(b), letters, settings.MinOkuma, settings.Ciftark);
    reading.text = reading.text.leftJustified(layout.answerRowCount, u' ');
    reading.doubts = reading.doubts.leftJustified(layout.answerRowCount, u' ');
    return reading;
}

// The answer letters a 40-question sheet prints: "ABCDE", or "ABCD" or
// "ABC" with spaces for the columns it leaves out (the 4- and 5-option
// sheets print a rule between the blocks, and a mark may stand there, where
// the reader's places for D and E lie). A column is printed when its rings
// show at least a third as plainly as those of A, B and C, which every
// sheet prints; where no ring shows at all (a blurred or black-and-white
// picture) every column is read.
QString printedAnswerLetters(const MarkSampler& sampler, const KindLayout& layout) {
    auto plainness = [&](int column) {
        std::vector<double> rings;
        for (const BubbleBlock& block : layout.answerBlocks)
            for (int r = 0; r < block.rows; ++r)
                rings.push_back(sampler.ringContrast(block.columns[column], block.row(r)));
        std::nth_element(rings.begin(), rings.begin() + rings.size() / 2, rings.end());
        return rings[rings.size() / 2];
    };
    double abc[3] = {plainness(0), plainness(1), plainness(2)};
    std::sort(std::begin(abc), std::end(abc));
    const double printed = abc[1];
    QString letters = layout.answerAlphabet;
    if (printed < ringsSeen)
        return letters;
    const bool d = plainness(3) >= printed / 3, e = plainness(4) >= printed / 3;
    if (!d && !e)
        letters.replace(3, 2, QStringLiteral("  "));
    else if (d && !e)
        letters[4] = u' ';
    return letters;
}

// A block whose bubbles the sheet does not print: all spaces, no doubts.
MarkReading unprinted(const KindLayout& layout) {
    return {QString(layout.answerRowCount, u' '), QString(layout.answerRowCount, u' ')};
}

void setBlocks(QString& text, QString& doubts, const MarkReading& first, const MarkReading& second) {
    text = first.text + second.text;
    doubts = first.doubts + second.doubts;
}

// A glare spot that washes out a bubble's ring hides a mark there as well:
// the field would read blank, or one letter where the pupil marked two. A
// camera reads the sheet again at the next tick, once the teacher has
// tilted it, so the sheet is refused rather than stored with such a field.
void refuseWashedOut(SheetHead& head, bool washedOut) {
    if (washedOut && head.refusal.isEmpty())
        head.refusal = QStringLiteral("Kâğıtta parlama var: kâğıdı biraz eğip yeniden gösterin.");
}

} // namespace

bool ratioAccepted(SheetKind kind, double ratio) {
    const KindLayout& layout = kindLayout(kind);
    return layout.ratioLow < ratio && ratio < layout.ratioHigh;
}

QString normaliseSheetNumber(const QString& digits) {
    bool ok = false;
    const int value = digits.trimmed().toInt(&ok);
    return QString::number(ok ? value : 0);
}

SheetHead readSheetHead(const QImage& frame, SheetKind kind, const ReadSettings& settings, SheetTexts& texts,
                        QSize controlSize) {
    using namespace imaging;
    keepPictureMemory();
    SheetHead head;
    QElapsedTimer whole, stage;
    whole.start();
    stage.start();

    // A frame larger than the working size is read at that size: a pencil
    // mark then covers the same few pixels as on a 720p camera, and time
    // and memory stay bounded.
    QImage work = ReduceToWorkingSize(frame, FrameWorkingWidth);
    // Kept as it is, for the glare spots the evened light no longer shows
    // (no copy: the crop below makes a picture of its own).
    const QImage unevened = work;
    const QPointF reduced = work.isNull()
                                ? QPointF(1, 1)
                                : QPointF(double(frame.width()) / work.width(), double(frame.height()) / work.height());
    const QPoint kept = AutoCrop2(work, 6.0, true).topLeft();
    // The reading copy keeps the auto-cropped colour frame; the working
    // image gets Intensity (80, 255, 100, average RGB, all channels) and
    // AdjustBrightnessContrastSaturation (50, 10, 10) in one pass.
    QImage readCopy = work;
    work = IntensityThenBrightnessContrastSaturation(readCopy, 80, 255, 100, 50, 10, 10);
    head.times.cleanup += lap(stage);

    // A sheet larger than a 640 x 480 camera shows it has its skew read on
    // the means of 2 x 2 blocks: its frame lines are still hundreds of
    // pixels long there, each line's own slant is measured later all the
    // same, and the edge search and its votes cost a quarter.
    const bool halve = work.width() > skewViewSize.width() || work.height() > skewViewSize.height();
    head.skew = SkewDetection(halve ? ReduceToWorkingSize(work, (work.width() + 1) / 2) : work, 30, 0.1);
    head.times.skew += lap(stage);

    // The frame lines are sought, placed and checked on the reading copy
    // with its light evened out, where a thin line blurred by the camera
    // or by a moving hand stays darker than the paper around it.
    if (!AdjustGainOffset(readCopy)) {
        head.cameraFailure = true;
        head.times.cleanup += lap(stage);
        head.times.total = lap(whole);
        return head;
    }
    head.times.cleanup += lap(stage);
    // The evened copy turned and inverted, made row by row as the scan
    // reads it: its print is bright. The frame is sought with print as
    // dark as the first limit, and, when no frame is found so, as light as
    // the second.
    const TurnedRows straightened(readCopy, head.skew, -1, true);
    std::optional<FramePrint> print;
    std::optional<FrameQuad> lines;
    std::vector<FrameScan> scans; // with each limit, in turn
    for (const int limit : frameLineLimits) {
        scans.push_back(scanFrame(straightened, 50, 256 - limit));
        const FrameScan& scan = scans.back();
        const FramePeaks columns = FindFrameLines(scan.columns);
        const FramePeaks rows = FindFrameLines(scan.rows);
        head.box = frameBoxFromPeaks(columns, rows, controlSize);
        // The four frame lines, each at its own slant, give the corners of
        // the frame as a held sheet shows it; the box is then the mean of
        // its sides, 5 pixels inside the lines.
        const FrameLineCandidates candidates(scan.runs, straightened.size(), columns, rows);
        print.emplace(readCopy, head.skew, limit);
        lines = placeFrame(*print, candidates);
        head.frameFound = lines && frameLinesWhole(*print, *lines);
        if (head.frameFound)
            break;
    }
    // None of the strongest lines make a frame: a busy desk's pattern may
    // outdo them. The frame is then sought among more lines, with each
    // limit in turn.
    for (size_t i = 0; i < scans.size() && !head.frameFound; ++i) {
        const FramePrint searched(readCopy, head.skew, frameLineLimits[i]);
        if (std::optional<FrameQuad> found = searchFrame(searched, scans[i].runs, straightened.size())) {
            lines = found;
            head.frameFound = true;
            print.emplace(readCopy, head.skew, frameLineLimits[i]);
        }
    }
    if (lines) {
        head.lineCover = frameLineCover(*print, *lines);
        const TurnGeometry turn(readCopy.size(), head.skew);
        auto inPicture = [&](QPointF p) {
            const QPointF s = turn.source(p) + kept;
            return QPointF(s.x() * reduced.x(), s.y() * reduced.y());
        };
        head.pictureCorners = FrameQuad{inPicture(lines->topLeft), inPicture(lines->topRight),
                                        inPicture(lines->bottomLeft), inPicture(lines->bottomRight)};
        const FrameQuad inside = lines->inset(5);
        head.box = {int(std::lround((inside.topLeft.x() + inside.bottomLeft.x()) / 2)),
                    int(std::lround((inside.topLeft.y() + inside.topRight.y()) / 2)),
                    int(std::lround((inside.topRight.x() + inside.bottomRight.x()) / 2)),
                    int(std::lround((inside.bottomLeft.y() + inside.bottomRight.y()) / 2))};
        head.cut = inside.bounds();
        head.corners = inside.translated(-head.cut.x(), -head.cut.y());
        head.frameLines = lines->translated(-head.cut.x(), -head.cut.y());
    }
    head.times.frame += lap(stage);

    // The working image is not cut to the box and turned back to normal
    // polarity here: it is replaced by the reading copy once that is ready.
    if (!lines) {
        const FrameBox& b = head.box;
        head.cut = QRect(b.X1, b.Y1, b.width(), b.height());
        head.corners = {QPointF(0, 0), QPointF(b.width(), 0), QPointF(0, b.height()), QPointF(b.width(), b.height())};
    }
    // White balance three times and the contrast as tables worked out on
    // the copy before it is turned (the turn only adds corners in the
    // border's mean colour), then turned, cut and the tables applied in one
    // pass over the part kept (what the cut adds beyond the turned copy's
    // edges stays white).
    const ChannelTables tables = compose(WhiteBalanceTables(readCopy, 3), ContrastTables(settings.contrast));
    head.unevened = MarkSampler::Unevened{unevened, TurnGeometry(readCopy.size(), head.skew), head.cut.topLeft(), kept};
    readCopy = TurnCutAndApply(readCopy, head.skew, -1, head.cut, tables);
    head.readCopy = readCopy;
    head.working = readCopy;
    head.times.cleanup += lap(stage);

    // The frame's shape with its perspective undone: a sheet held at a
    // slant shows its far side shorter, and the shape of the box between
    // the lines would take a tilted sheet for one of another kind.
    const FrameBox& b = head.box;
    if (head.pictureCorners)
        head.ratio = rectifiedRatio(*head.pictureCorners, frame.width());
    else if (b.height() > 0)
        head.ratio = double(b.width()) / double(b.height());
    head.accepted = head.frameFound && ratioAccepted(kind, head.ratio);
    if (head.accepted) {
        resetOnAcceptance(kind, texts);
        const KindLayout& layout = kindLayout(kind);
        MarkSampler sampler = sheetSampler(head, layout, settings);
        const MarkReading digits = ReadMarkColumns(sampler, layout.number.columns, rowsOf(layout.number),
                                                   numberAlphabet, settings.MinOkuma, settings.Ciftark);
        const QPointF codedAt = codedMarkPlace(layout);
        // A mark in the doubtful band still says "coded": the stricter rule
        // refuses more sheets, never a wrong number.
        head.coded = sampler.CountMarkPixels(codedAt.x(), codedAt.y()) > settings.MinOkuma - doubtMargin;
        const bool codedWashedOut = sampler.washedOut();
        const SheetNumberReading number = wholeSheetNumber(digits, head.coded);
        texts.SheetNumber = number.number;
        refuseWashedOut(head, codedWashedOut || digits.washedOut);
        if (!head.refusal.isEmpty())
            texts.SheetNumber = QStringLiteral("0");
        else
            head.refusal = number.refusal;
        if (layout.sessionRow > 0) {
            const MarkReading session =
                readOneRow(sampler, layout, settings, layout.sessionRow, layout.sessionAlphabet);
            texts.SheetSession = session.text.trimmed();
            refuseWashedOut(head, session.washedOut);
        }
        head.times.marks += lap(stage);
    }
    head.times.total = lap(whole);
    return head;
}

void readSheetBody(SheetHead& head, SheetKind kind, const ReadSettings& settings, SheetTexts& texts) {
    if (!head.accepted)
        return;
    QElapsedTimer timer;
    timer.start();
    const KindLayout& layout = kindLayout(kind);
    MarkSampler sampler = sheetSampler(head, layout, settings);
    SheetDoubts& doubts = texts.doubts;
    auto booklet = [&] {
        const MarkReading read = readOneRow(sampler, layout, settings, layout.bookletRow, layout.bookletAlphabet);
        refuseWashedOut(head, read.washedOut);
        texts.SheetBooklet = read.text.trimmed();
        doubts.SheetBooklet = read.doubts.left(texts.SheetBooklet.size());
    };
    auto block = [&](int b, const QString& letters) {
        MarkReading read = readBlock(sampler, layout, settings, b, letters);
        refuseWashedOut(head, read.washedOut);
        return read;
    };
    switch (kind) {
    case SheetKind::KTT: {
        booklet();
        const QString letters = printedAnswerLetters(sampler, layout);
        setBlocks(texts.SheetAnswers, doubts.SheetAnswers, block(0, letters), block(1, letters));
        break;
    }
    case SheetKind::SBS: {
        // A TEOG sheet (its session marker printed) has three blocks; its
        // caption and the student's name stand where the SBS sheet prints
        // the fourth and fifth.
        const bool teog = texts.SheetSession == u"1" || texts.SheetSession == u"2";
        const QString& abcd = layout.answerAlphabet;
        const MarkReading blocks[5] = {block(0, abcd), block(1, abcd), block(2, abcd),
                                       teog ? unprinted(layout) : block(3, abcd),
                                       teog ? unprinted(layout) : block(4, abcd)};
        QString* text[5] = {&texts.SheetBlock1, &texts.SheetBlock2, &texts.SheetBlock3, &texts.SheetBlock4,
                            &texts.SheetBlock5};
        QString* flags[5] = {&doubts.SheetBlock1, &doubts.SheetBlock2, &doubts.SheetBlock3, &doubts.SheetBlock4,
                             &doubts.SheetBlock5};
        for (int b = 0; b < 5; ++b) {
            *text[b] = blocks[b].text;
            *flags[b] = blocks[b].doubts;
        }
        booklet();
        break;
    }
    case SheetKind::LGS:
        if (texts.SheetSession == u"1" || texts.SheetSession.isEmpty())
            setBlocks(texts.SheetVerbal, doubts.SheetVerbal, block(0, layout.answerAlphabet),
                      block(1, layout.answerAlphabet));
        if (texts.SheetSession == u"2" || texts.SheetSession.isEmpty())
            setBlocks(texts.SheetNumerical, doubts.SheetNumerical, block(2, layout.answerAlphabet),
                      block(3, layout.answerAlphabet));
        booklet();
        break;
    }
    const double ms = lap(timer);
    head.times.marks += ms;
    head.times.total += ms;
}

QString whyNotRead(const SheetHead& head, SheetKind kind) {
    if (head.cameraFailure)
        return QStringLiteral("Resimde kullanılabilir bir görüntü yok.");
    if (!head.frameFound)
        return QStringLiteral("Kâğıdın çerçeve çizgileri bulunamadı.");
    if (!head.accepted) {
        const KindLayout& layout = kindLayout(kind);
        return QStringLiteral("Bulunan çerçevenin eninin boyuna oranı (%1) bu sınavın kâğıdına uymuyor (%2 ile %3 "
                              "arası olmalı).")
            .arg(head.ratio, 0, 'f', 3)
            .arg(layout.ratioLow, 0, 'f', 3)
            .arg(layout.ratioHigh, 0, 'f', 3);
    }
    return head.refusal;
}

int SheetDoubts::answerCount() const {
    int n = 0;
    for (const QString* s : {&SheetAnswers, &SheetBlock1, &SheetBlock2, &SheetBlock3, &SheetBlock4, &SheetBlock5,
                             &SheetVerbal, &SheetNumerical})
        n += int(s->count(u'?'));
    return n;
}

SheetNumberReading wholeSheetNumber(const MarkReading& columns, bool coded) {
    const QString& digits = columns.text;
    auto refuse = [](const QString& why) { return SheetNumberReading{QStringLiteral("0"), why}; };
    for (int c = 0; c < digits.size(); ++c) {
        if (c < columns.doubts.size() && columns.doubts[c] == u'?')
            return refuse(QStringLiteral("Öğrenci numarasının %1. hanesi net okunamadı.").arg(c + 1));
        if (digits[c] == u'*')
            return refuse(QStringLiteral("Öğrenci numarasının %1. hanesinde birden fazla işaret var.").arg(c + 1));
    }
    const QString marked = digits.trimmed();
    if (marked.isEmpty())
        return refuse(QStringLiteral("Öğrenci numarası işaretlenmemiş."));
    if (marked.contains(u' '))
        return refuse(QStringLiteral("Öğrenci numarasının işaretli haneleri arasında boş hane var."));
    if (coded && marked.size() != digits.size())
        return refuse(QStringLiteral("Numarası basılı kâğıtta %1. hane okunamadı.").arg(digits.indexOf(u' ') + 1));
    return {normaliseSheetNumber(marked), QString()};
}

} // namespace reader
