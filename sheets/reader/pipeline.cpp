#include "sheets/reader/pipeline.h"

#include "platform/imaging/imageops.h"
#include "platform/imaging/picture_decoder.h"
#include "sheets/reader/marks.h"
#include "sheets/reader/skew.h"

#include <QElapsedTimer>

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

// Bubble places on the sheet cut to the frame of `head`.
struct Grid {
    const KindLayout& layout;
    BubbleGrid bubbles;

    QList<double> rows(int first, int count) const { return layout.rows.mid(first - 1, count); }
};

QString readOneRow(MarkSampler& sampler, const Grid& grid, const ReadSettings& settings, int row,
                   const QString& alphabet) {
    return ReadMarkRows(sampler, grid.bubbles, grid.layout.numberColumns, grid.rows(row, 1), alphabet,
                        settings.MinOkuma, settings.Ciftark)
        .trimmed();
}

QString readBlock(MarkSampler& sampler, const Grid& grid, const ReadSettings& settings, int block) {
    const KindLayout& l = grid.layout;
    return ReadMarkRows(sampler, grid.bubbles, l.answerColumns[block], grid.rows(1, l.answerRowCount), l.answerAlphabet,
                        settings.MinOkuma, settings.Ciftark);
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
    AutoCrop2(work, 6.0, true);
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

    // The frame is sought on the working image turned and inverted, made
    // row by row as the scan reads it.
    const TurnedRows straightened(work, head.skew, -1, true);
    const FrameScan scan = scanFrame(straightened, 50);
    const FramePeaks columns = FindFrameLines(scan.columns);
    const FramePeaks rows = FindFrameLines(scan.rows);
    head.box = frameBoxFromPeaks(columns, rows, controlSize);
    // The four frame lines, each at its own slant, give the corners of the
    // frame as a held sheet shows it; the box is then the mean of its
    // sides, 5 pixels inside the lines.
    const FrameLineCandidates candidates(scan.runs, straightened.size(), columns, rows);
    head.times.frame += lap(stage);
    // The lines are placed and checked on the reading copy with its light
    // evened out, where a thin line blurred by the camera stays whole.
    if (!AdjustGainOffset(readCopy)) {
        head.cameraFailure = true;
        head.times.cleanup += lap(stage);
        head.times.total = lap(whole);
        return head;
    }
    head.times.cleanup += lap(stage);
    const FramePrint print(readCopy, head.skew, frameLineLimit);
    const std::optional<FrameQuad> lines = placeFrame(print, candidates);
    if (lines) {
        head.lineCover = frameLineCover(print, *lines);
        const FrameQuad inside = lines->inset(5);
        head.box = {int(std::lround((inside.topLeft.x() + inside.bottomLeft.x()) / 2)),
                    int(std::lround((inside.topLeft.y() + inside.topRight.y()) / 2)),
                    int(std::lround((inside.topRight.x() + inside.bottomRight.x()) / 2)),
                    int(std::lround((inside.bottomLeft.y() + inside.bottomRight.y()) / 2))};
        head.cut = inside.bounds();
        head.corners = inside.translated(-head.cut.x(), -head.cut.y());
    }
    head.frameFound = lines && head.lineCover >= minimumLineCover;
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
    readCopy = TurnCutAndApply(readCopy, head.skew, -1, head.cut, tables);
    head.readCopy = readCopy;
    head.working = readCopy;
    head.times.cleanup += lap(stage);

    const FrameBox& b = head.box;
    if (b.height() > 0) {
        head.ratio = double(b.width()) / double(b.height());
        head.accepted = head.frameFound && ratioAccepted(kind, head.ratio);
    }
    if (head.accepted) {
        resetOnAcceptance(kind, texts);
        const KindLayout& layout = kindLayout(kind);
        const Grid grid{layout, {head.corners, settings.DKaydir, settings.YKaydir}};
        MarkSampler sampler(head.readCopy, &head.working);
        texts.SheetNumber = normaliseSheetNumber(ReadMarkColumns(sampler, grid.bubbles, layout.numberColumns,
                                                                 grid.rows(1, layout.numberRowCount), numberAlphabet,
                                                                 settings.MinOkuma, settings.Ciftark));
        if (layout.sessionRow > 0)
            texts.SheetSession = readOneRow(sampler, grid, settings, layout.sessionRow, layout.sessionAlphabet);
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
    const Grid grid{layout, {head.corners, settings.DKaydir, settings.YKaydir}};
    MarkSampler sampler(head.readCopy, &head.working);
    auto booklet = [&] {
        texts.SheetBooklet = readOneRow(sampler, grid, settings, layout.bookletRow, layout.bookletAlphabet);
    };
    switch (kind) {
    case SheetKind::KTT:
        booklet();
        texts.SheetAnswers = readBlock(sampler, grid, settings, 0) + readBlock(sampler, grid, settings, 1);
        break;
    case SheetKind::SBS:
        texts.SheetBlock1 = readBlock(sampler, grid, settings, 0);
        texts.SheetBlock2 = readBlock(sampler, grid, settings, 1);
        texts.SheetBlock3 = readBlock(sampler, grid, settings, 2);
        texts.SheetBlock4 = readBlock(sampler, grid, settings, 3);
        texts.SheetBlock5 = readBlock(sampler, grid, settings, 4);
        booklet();
        break;
    case SheetKind::LGS:
        if (texts.SheetSession == u"1" || texts.SheetSession.isEmpty())
            texts.SheetVerbal = readBlock(sampler, grid, settings, 0) + readBlock(sampler, grid, settings, 1);
        if (texts.SheetSession == u"2" || texts.SheetSession.isEmpty())
            texts.SheetNumerical = readBlock(sampler, grid, settings, 3) + readBlock(sampler, grid, settings, 4);
        booklet();
        break;
    }
    const double ms = lap(timer);
    head.times.marks += ms;
    head.times.total += ms;
}

} // namespace reader
