// The database room that kept sheet pictures take: 1,000 results' sheets
// kept as the reading windows keep them, from the camera frames of the
// reading sample (as a 640 x 480 or 1280 x 720 camera sees them), and the
// same sheets at the widest a sheet is kept (1000 px, as a camera of higher
// resolution gives them, with a camera's noise).
//
//   bench_keptsheets [reading-dev folder] [count]

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include "bench/schooldata/benchdata.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "schooldb/tdm.h"
#include "sheets/keptsheet.h"
#include "sheets/reader/sheetread.h"

namespace {

reader::SheetKind kindOfFolder(const QString& name) {
    if (name.startsWith(QLatin1String("sbs")) || name.startsWith(QLatin1String("teog")))
        return reader::SheetKind::SBS;
    if (name.startsWith(QLatin1String("lgs")))
        return reader::SheetKind::LGS;
    return reader::SheetKind::KTT;
}

// The sheets of the sample that the reader accepts.
std::vector<reader::SheetRead> readSample(const QString& folder, std::vector<reader::SheetKind>& kinds) {
    std::vector<reader::SheetRead> reads;
    QDirIterator files(folder, {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const reader::SheetKind kind = kindOfFolder(QFileInfo(file).dir().dirName());
        const QImage frame = QImage(file).convertToFormat(QImage::Format_RGB32);
        reader::SheetRead read = reader::readSheet(frame, kind, reader::ReadSettings());
        if (read.accepted()) {
            reads.push_back(std::move(read));
            kinds.push_back(kind);
        }
    }
    return reads;
}

// The sheet as a camera of higher resolution sees it: the widest kept, with
// noise of sigma about 6 gray levels.
reader::SheetRead widest(reader::SheetRead read, QRandomGenerator& random) {
    const double by = double(keptsheet::PictureWidth) / read.head.readCopy.width();
    QImage wide = read.head.readCopy.scaledToWidth(keptsheet::PictureWidth, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < wide.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(wide.scanLine(y));
        for (int x = 0; x < wide.width(); ++x) {
            // Three uniform draws of -10..10 make about sigma 10.5.
            const int n = (random.bounded(-10, 11) + random.bounded(-10, 11) + random.bounded(-10, 11)) * 4 / 7;
            const auto add = [n](int v) { return std::clamp(v + n, 0, 255); };
            line[x] = qRgb(add(qRed(line[x])), add(qGreen(line[x])), add(qBlue(line[x])));
        }
    }
    read.head.readCopy = wide;
    const reader::FrameQuad& q = read.head.frameLines;
    read.head.frameLines = {q.topLeft * by, q.topRight * by, q.bottomLeft * by, q.bottomRight * by};
    return read;
}

qint64 databaseBytes(TDM& dm) {
    QSqlQuery q(dm.Data->connection());
    q.exec(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

struct Figures {
    double megabytes = 0;
    double meanKb = 0;
    int meanWidth = 0;
};

// Keeps `count` sheets, the sample's in turn, beside as many result rows of
// a new database, by the storing path's own statement.
Figures keepSheets(const std::vector<keptsheet::Kept>& sheets, int count) {
    QTemporaryDir folder;
    TDM dm(folder.path());
    const qint64 before = databaseBytes(dm);
    db::Transaction work(dm.Data);
    qint64 bytes = 0;
    qint64 width = 0;
    for (int i = 0; i < count; ++i) {
        const keptsheet::Kept& kept = sheets[std::size_t(i) % sheets.size()];
        resultstore::Stored stored;
        stored.rowId = i + 1;
        QString error;
        if (!keptsheet::keeping(dm.Data, QStringLiteral("SnvSonuc"), kept, false).within(stored, &error))
            qFatal("keep: %s", qPrintable(error));
        bytes += kept.picture.size();
        width += QImage::fromData(kept.picture).width();
    }
    if (!work.commit())
        qFatal("commit: %s", qPrintable(work.error()));
    return {double(databaseBytes(dm) - before) / 1e6, double(bytes) / count / 1e3, int(width / count)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments();
    const QString folder = args.value(1, QStringLiteral("../shared/data/reading-dev"));
    const int count = args.value(2, QStringLiteral("1000")).toInt();
    std::vector<reader::SheetKind> kinds;
    const std::vector<reader::SheetRead> reads = readSample(folder, kinds);
    if (reads.empty())
        qFatal("no sheet read in %s", qPrintable(folder));
    QRandomGenerator random(23);
    std::vector<reader::SheetRead> wideReads;
    for (const reader::SheetRead& read : reads)
        wideReads.push_back(widest(read, random));
    // The time of keeping a sheet, which the window thread spends on each.
    std::vector<keptsheet::Kept> asSeen, wide;
    QElapsedTimer timer;
    timer.start();
    for (std::size_t i = 0; i < reads.size(); ++i)
        asSeen.push_back(keptsheet::encoded(keptsheet::keep(reads[i], kinds[i], reader::ReadSettings(), {})));
    const double asSeenMs = benchdata::ms(timer) / double(reads.size());
    timer.restart();
    for (std::size_t i = 0; i < reads.size(); ++i)
        wide.push_back(keptsheet::encoded(keptsheet::keep(wideReads[i], kinds[i], reader::ReadSettings(), {})));
    const double wideMs = benchdata::ms(timer) / double(reads.size());
    out << reads.size() << " sheets of " << folder << " read; keeping one takes " << QString::number(asSeenMs, 'f', 1)
        << " ms as seen, " << QString::number(wideMs, 'f', 1) << " ms at 1000 px; " << count << " kept sheets add:\n";
    for (const auto& [name, sheets] :
         {std::pair{"as the sample's cameras see them", &asSeen}, std::pair{"at the widest kept, 1000 px", &wide}}) {
        const Figures f = keepSheets(*sheets, count);
        out << "  " << name << ": " << QString::number(f.megabytes, 'f', 1) << " MB (pictures "
            << QString::number(f.meanKb, 'f', 1) << " kB each, " << f.meanWidth << " px wide on average)\n";
    }
    return 0;
}
