#include "sheets/reader/pipeline.h"

#include "platform/imaging/imageops.h"
#include "sheets/reader/marks.h"
#include "sheets/reader/skew.h"

#include <QElapsedTimer>

#include <vector>

namespace reader {

namespace {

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

// Grid positions on the sheet cut to the box of `head`.
struct Grid {
    const KindLayout& layout;
    const FrameBox& box;
    const ReadSettings& settings;

    QList<int> columns(const QList<double>& percents) const {
        return placeGrid(percents, box.width(), settings.DKaydir);
    }
    QList<int> rows(int first, int count) const {
        return placeGrid(layout.rows.mid(first - 1, count), box.height(), settings.YKaydir);
    }
};

QString readOneRow(MarkSampler& sampler, const Grid& grid, int row, const QString& alphabet) {
    return ReadMarkRows(sampler, grid.columns(grid.layout.numberColumns), grid.rows(row, 1), alphabet,
                        grid.settings.MinOkuma, grid.settings.Ciftark, 1)
        .trimmed();
}

QString readBlock(MarkSampler& sampler, const Grid& grid, int block) {
    const KindLayout& l = grid.layout;
    return ReadMarkRows(sampler, grid.columns(l.answerColumns[block]), grid.rows(1, l.answerRowCount), l.answerAlphabet,
                        grid.settings.MinOkuma, grid.settings.Ciftark, l.answerRowCount);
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
    SheetHead head;
    QElapsedTimer whole, stage;
    whole.start();
    stage.start();

    QImage work = frame;
    AutoCrop2(work, 6.0, true);
    QImage readCopy = work;
    Intensity(work, 80, 255, 100, true, true, true, true);
    AdjustBrightnessContrastSaturation(work, 50, 10, 10);
    head.times.cleanup += lap(stage);

    head.skew = SkewDetection(work, 30, 0.1);
    head.times.skew += lap(stage);

    Rotate(work, head.skew, AntiAliasMode::Fast, -1);
    Negative(work);
    head.times.cleanup += lap(stage);

    std::vector<int> vertHist, horizHist;
    CalcDensityHistogram(work, vertHist, horizHist, 50, 50);
    const FramePeaks columns = FindFrameLines(horizHist);
    const FramePeaks rows = FindFrameLines(vertHist);
    head.box = frameBoxFromPeaks(columns, rows, controlSize);
    head.frameFound = columns.hasTwoPeaks() && rows.hasTwoPeaks();
    head.times.frame += lap(stage);

    // The working image is not cut to the box and turned back to normal
    // polarity here: it is replaced by the reading copy once that is ready.
    const FrameBox& b = head.box;
    if (!AdjustGainOffset(readCopy)) {
        head.cameraFailure = true;
        head.times.cleanup += lap(stage);
        head.times.total = lap(whole);
        return head;
    }
    Rotate(readCopy, head.skew, AntiAliasMode::Fast, -1);
    // White balance three times and the contrast, then the cut: the tables
    // come from the whole turned copy and are applied to the part kept
    // (what the cut adds beyond the copy's edges stays white).
    const ChannelTables tables = compose(WhiteBalanceTables(readCopy, 3), ContrastTables(settings.contrast));
    const QRect fromCopy = QRect(b.X1, b.Y1, b.width(), b.height()).intersected(readCopy.rect());
    Crop(readCopy, b.X1, b.Y1, b.X2, b.Y2);
    ApplyTables(readCopy, tables, fromCopy.translated(-b.X1, -b.Y1));
    head.readCopy = readCopy;
    head.working = readCopy;
    head.times.cleanup += lap(stage);

    if (b.height() > 0) {
        head.ratio = double(b.width()) / double(b.height());
        head.accepted = head.frameFound && ratioAccepted(kind, head.ratio);
    }
    if (head.accepted) {
        resetOnAcceptance(kind, texts);
        const KindLayout& layout = kindLayout(kind);
        const Grid grid{layout, head.box, settings};
        MarkSampler sampler(head.readCopy, &head.working);
        texts.SheetNumber = normaliseSheetNumber(
            ReadMarkColumns(sampler, grid.columns(layout.numberColumns), grid.rows(1, layout.numberRowCount),
                            numberAlphabet, settings.MinOkuma, settings.Ciftark, layout.numberColumns.size()));
        if (layout.sessionRow > 0)
            texts.SheetSession = readOneRow(sampler, grid, layout.sessionRow, layout.sessionAlphabet);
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
    const Grid grid{layout, head.box, settings};
    MarkSampler sampler(head.readCopy, &head.working);
    auto booklet = [&] { texts.SheetBooklet = readOneRow(sampler, grid, layout.bookletRow, layout.bookletAlphabet); };
    switch (kind) {
    case SheetKind::KTT:
        booklet();
        texts.SheetAnswers = readBlock(sampler, grid, 0) + readBlock(sampler, grid, 1);
        break;
    case SheetKind::SBS:
        texts.SheetBlock1 = readBlock(sampler, grid, 0);
        texts.SheetBlock2 = readBlock(sampler, grid, 1);
        texts.SheetBlock3 = readBlock(sampler, grid, 2);
        texts.SheetBlock4 = readBlock(sampler, grid, 3);
        texts.SheetBlock5 = readBlock(sampler, grid, 4);
        booklet();
        break;
    case SheetKind::LGS:
        if (texts.SheetSession == u"1" || texts.SheetSession.isEmpty())
            texts.SheetVerbal = readBlock(sampler, grid, 0) + readBlock(sampler, grid, 1);
        if (texts.SheetSession == u"2" || texts.SheetSession.isEmpty())
            texts.SheetNumerical = readBlock(sampler, grid, 3) + readBlock(sampler, grid, 4);
        booklet();
        break;
    }
    const double ms = lap(timer);
    head.times.marks += ms;
    head.times.total += ms;
}

} // namespace reader
