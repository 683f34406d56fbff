#include "sheets/reader/frame.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

namespace {

void scaleProfile(std::vector<qint64>& sums, std::vector<int>& profile, int norm) {
    const qint64 m = *std::max_element(sums.begin(), sums.end());
    for (size_t i = 0; i < sums.size(); ++i)
        profile[i] = m == 0 ? 0 : int(double(sums[i]) / double(m) * norm);
}

} // namespace

void DensityHistogramWorker(const QImage& image, int x1, int y1, int x2, int y2, int normVert, int normHoriz,
                            std::vector<int>& vertHist, std::vector<int>& horizHist) {
    const int w = image.isNull() ? 0 : image.width();
    const int h = image.isNull() ? 0 : image.height();
    vertHist.assign(size_t(h), 0);
    horizHist.assign(size_t(w), 0);
    if (w == 0 || h == 0)
        return;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    x1 = std::clamp(x1, 0, w);
    x2 = std::clamp(x2, 0, w);
    y1 = std::clamp(y1, 0, h);
    y2 = std::clamp(y2, 0, h);
    std::vector<qint64> rows(size_t(h), 0), columns(size_t(w), 0);
    for (int y = y1; y < y2; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        qint64 rowSum = 0;
        for (int x = x1; x < x2; ++x) {
            const QRgb p = line[x];
            const int gray = (21 * qRed(p) + 71 * qGreen(p) + 8 * qBlue(p)) / 100;
            rowSum += gray;
            columns[size_t(x)] += gray;
        }
        rows[size_t(y)] = rowSum;
    }
    scaleProfile(rows, vertHist, normVert);
    scaleProfile(columns, horizHist, normHoriz);
}

void CalcDensityHistogram(const QImage& image, std::vector<int>& vertHist, std::vector<int>& horizHist, int normVert,
                          int normHoriz) {
    DensityHistogramWorker(image, 0, 0, image.width(), image.height(), normVert, normHoriz, vertHist, horizHist);
}

FramePeaks FindFrameLines(const std::vector<int>& profile) {
    // Every peak, in order: a kept entry that a rise reached and that is
    // followed by a kept entry not greater than it, or by a run of skipped
    // entries that another kept entry ends (the run is a valley: on a clean
    // sheet everything between the two frame lines is skipped).
    struct Peak {
        int at;
        int value;
    };
    std::vector<Peak> found;
    const int n = int(profile.size());
    int prev = 0;
    int trend = 0;
    bool skipped = false; // entries were skipped since the last kept one
    bool kept = false;    // a kept entry was seen
    for (int i = 0; i < n; ++i) {
        const int v = profile[size_t(i)];
        if (v <= 6 || v >= 255) {
            skipped = kept;
            continue;
        }
        const bool afterValley = skipped;
        skipped = false;
        kept = true;
        if (afterValley) {
            if (trend == 1)
                found.push_back({prev, profile[size_t(prev)]});
            trend = 1;
            prev = i;
            continue;
        }
        if (profile[size_t(prev)] < v) {
            trend = 1;
            prev = i;
            continue;
        }
        if (trend == 1)
            found.push_back({prev, profile[size_t(prev)]});
        prev = i;
        trend = -1;
    }
    // The strongest peak, then the strongest at least a quarter of the
    // profile away from it: one thick or noisy line gives two neighbouring
    // peaks, and the second frame line lies far from the first. Of equal
    // peaks the first wins.
    FramePeaks peaks;
    for (const Peak& p : found)
        if (p.value > peaks.best1) {
            peaks.best1 = p.value;
            peaks.idx1 = p.at;
        }
    for (const Peak& p : found)
        if (p.value > peaks.best2 && 4 * std::abs(p.at - peaks.idx1) >= n) {
            peaks.best2 = p.value;
            peaks.idx2 = p.at;
        }
    return peaks;
}

FrameBox frameBoxFromPeaks(FramePeaks columns, FramePeaks rows, QSize controlSize) {
    auto lines = [](FramePeaks p, int controlExtent, int& first, int& second) {
        first = std::min(p.idx1, p.idx2);
        second = std::max(p.idx1, p.idx2);
        if (first <= 0)
            first = 0;
        if (second <= 0)
            second = controlExtent;
    };
    int left, right, top, bottom;
    lines(columns, controlSize.width(), left, right);
    lines(rows, controlSize.height(), top, bottom);
    return {left + 5, top + 5, right - 5, bottom - 5};
}

} // namespace reader
