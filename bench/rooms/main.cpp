// bench_rooms: the program's own printed sheets, filled with dark marks,
// as schools capture them: clean pages, flatbed scans, webcams, phones and
// rooms with glare, curl, motion blur, busy desks, shadows and thumbs. Each
// picture is drawn at random within its group, read as the reading window
// reads it, and the frame found is compared with where the frame lies in
// the picture. Per group: how many pictures were taken as a sheet, how far
// their frame corners lay from the printed ones, how many read back
// exactly, and how many gave a wrong number.

#include "bench/reader/roomshot.h"
#include "platform/report/report.h"
#include "sheets/reader/pipeline.h"
#include "sheets/sheettemplates.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace sheets;
using namespace sheetimage;

namespace {

// The frame line's thickness in units. printedCorners moves each edge back by half of it, so a
// corner lands on the first pixel of the line and not on its centre.
constexpr double frameLine = 4; // units, centred on the frame rectangle

// A printed page of one kind at one resolution, and its first frame.
struct PrintedPage {
    // Rendered at the requested dpi as RGB32. It stays empty when the report could not be
    // prepared.
    QImage page;
    // Units are 1/96 inch; markedPaper turns them into pixels with dpi / 96.
    QRectF frame; // units
};

// Prints each sheet kind at each dpi once per process and keeps the result. std::map does not move
// its entries when more are added, so the returned reference stays valid for the whole run. When
// preparing fails, an empty page with an empty frame is cached, and later calls get that same
// empty entry.
const PrintedPage& printedPage(SheetChoice choice, int dpi) {
    static std::map<std::pair<int, int>, PrintedPage> pages;
    const auto key = std::make_pair(int(choice), dpi);
    auto found = pages.find(key);
    if (found != pages.end())
        return found->second;
    report::Report print;
    print.content() = buildSheetTemplate(sheetDescription(choice), false);
    PrintedPage p;
    if (print.prepare()) {
        // Only the first page is searched. The first item whose name starts with "Cerceve" gives
        // the frame. If there is none, the frame stays an empty rectangle.
        for (const report::PreparedItem& item : print.prepared().pages[0].items)
            if (item.object.name.startsWith(QLatin1String("Cerceve"))) {
                p.frame = item.object.geometry;
                break;
            }
        p.page = print.renderPage(0, dpi).convertToFormat(QImage::Format_RGB32);
    }
    return pages.emplace(key, p).first->second;
}

// What the pupil marked: a digit per number column, a booklet letter and
// one letter (or none) per row of each printed block.
struct Filling {
    QString number;
    int booklet = 0;
    QStringList blocks;
};

Filling randomFilling(const SheetDescription& sheet, QRandomGenerator& random) {
    Filling f;
    for (int c = 0; c < 4; ++c)
        f.number += QChar(u'0' + int(random.bounded(c == 0 ? 9 : 10)) + (c == 0 ? 1 : 0));
    f.booklet = int(random.bounded(int(sheet.bookletColumns.size())));
    for (const AnswerBlock& block : sheet.blocks) {
        QString answers;
        for (int r = 0; r < block.rows; ++r) {
            // Each row has columns.size() + 1 outcomes. The extra one is a space, which means a
            // blank row, so with five columns a row is left empty one time in six.
            const int pick = int(random.bounded(int(block.columns.size()) + 1));
            answers += pick == block.columns.size() ? QChar(u' ') : sheet.letters[pick];
        }
        f.blocks << answers;
    }
    return f;
}

// The paper cut from the page around the frame (units beyond it: 24 at
// the sides and below, 44 above, and `extra` more all round), marked.
struct Paper {
    QImage image;
    QRectF frame; // pixels of the image
};

// Paints the filling onto a copy of the cached page, then cuts the paper out around the frame. It
// returns the cut image together with the frame rectangle, moved into that image's pixels.
Paper markedPaper(SheetChoice choice, int dpi, const Filling& f, double extra) {
    const SheetDescription& sheet = sheetDescription(choice);
    const PrintedPage& printed = printedPage(choice, dpi);
    // The scale from units to pixels. At 300 dpi it is 3.125, so a 5.2-unit dot radius becomes
    // 16.25 px.
    const double s = dpi / 96.0;
    // This is a copy: painting on it detaches it from the cached page, so the cache never carries
    // marks.
    QImage page = printed.page;
    {
        // The painter lives in its own block, so painting has ended before the page is cut.
        QPainter p(&page);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(s, s);
        // After scaling and translating, dot coordinates are units measured from the frame's
        // top-left, the same space the sheet description uses.
        p.translate(printed.frame.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(45, 45, 52));
        const auto dot = [&](double x, double y) { p.drawEllipse(QPointF(x, y), 5.2, 5.2); };
        for (int c = 0; c < 4; ++c)
            dot(sheet.numberColumns[c], sheet.digitTop + 16 * f.number[c].digitValue());
        dot(sheet.numberColumns[sheet.bookletColumns[f.booklet]], sheet.bookletRow);
        for (int b = 0; b < sheet.blocks.size(); ++b) {
            const AnswerBlock& block = sheet.blocks[b];
            for (int r = 0; r < block.rows; ++r) {
                // A space, meaning a blank row, is not in letters. indexOf then gives -1, and no
                // dot is drawn.
                const int k = int(sheet.letters.indexOf(f.blocks[b][r]));
                if (k >= 0)
                    dot(block.columns[k], block.firstRow + r * block.pitch);
            }
        }
    }
    // The margins come from the comment above the struct. With extra = 10 and a frame at (50, 100)
    // units, the cut starts at (16, 46).
    const QRectF cut = printed.frame.adjusted(-24 - extra, -44 - extra, 24 + extra, 24 + extra);
    // toAlignedRect widens the cut to whole pixels. At 300 dpi, (16, 46) becomes (50, 143.75) and
    // then (50, 143). Clipping to the page means a large extra near a page edge yields less margin
    // than asked.
    const QRect pixels = QRectF(cut.topLeft() * s, cut.size() * s).toAlignedRect() & page.rect();
    return {page.copy(pixels),
            QRectF(printed.frame.topLeft() * s - QPointF(pixels.topLeft()), printed.frame.size() * s)};
}

// Where the reader puts the frame's corners: the first pixel of each line
// from the left and from the top.
reader::FrameQuad printedCorners(const QRectF& frame, double pixelsPerUnit) {
    // Both right and bottom also subtract half a line, because the reader measures from the left
    // and from the top. At 200 dpi, half is 2 × 2.083 ≈ 4.17 px, so a frame from x 100 to 700
    // gives x ≈ 95.83 and 695.83.
    const double half = frameLine / 2 * pixelsPerUnit;
    const double left = frame.left() - half, right = frame.right() - half;
    const double top = frame.top() - half, bottom = frame.bottom() - half;
    return {QPointF(left, top), QPointF(right, top), QPointF(left, bottom), QPointF(right, bottom)};
}

// One drawn picture, with the true frame corners in that picture's pixels and a short condition
// text used when failures are written out.
struct Shot {
    QImage picture;
    reader::FrameQuad corners; // in the picture
    QString condition;
};

double uniform(QRandomGenerator& random, double low, double high) {
    // generateDouble lies in [0, 1), so the result lies in [low, high).
    return low + (high - low) * random.generateDouble();
}

// Every element has the same chance, so repeating an element in the list raises its weight. The
// list must not be empty.
template <class T> const T& oneOf(QRandomGenerator& random, const QList<T>& list) {
    return list[int(random.bounded(int(list.size())))];
}

reader::FrameQuad mapped(const reader::FrameQuad& q, const std::function<QPointF(QPointF)>& map) {
    return {map(q.topLeft), map(q.topRight), map(q.bottomLeft), map(q.bottomRight)};
}

// A page alone, as a copier's PDF or a phone's document mode gives it.
Shot cleanPage(SheetChoice choice, const Filling& f, QRandomGenerator& random) {
    // Picks 150, 200 or 300 dpi with a margin of up to 60 extra units. Half the time the page is
    // thresholded to one bit without dithering. Every result is returned as 8-bit gray.
    const int dpi = oneOf(random, QList<int>{150, 200, 300});
    const Paper paper = markedPaper(choice, dpi, f, uniform(random, 0, 60));
    QImage picture = paper.image;
    const bool crisp = random.bounded(2) == 0;
    if (crisp)
        picture = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // paper.frame is already in pixels, so dpi / 96 only scales the half-line offset. The
    // condition text reads, for example, "300 dpi crisp".
    return {picture.convertToFormat(QImage::Format_Grayscale8), printedCorners(paper.frame, dpi / 96.0),
            QStringLiteral("%1 dpi%2").arg(dpi).arg(crisp ? QStringLiteral(" crisp") : QString())};
}

// The cut sheet laid on a flatbed near its corner, a little turned.
Shot flatbed(SheetChoice choice, const Filling& f, QRandomGenerator& random) {
    const int dpi = oneOf(random, QList<int>{200, 300});
    const Paper paper = markedPaper(choice, dpi, f, uniform(random, 0, 20));
    // An A4 bed at the scan's dpi. At 200 dpi that is 210 / 25.4 × 200 ≈ 1654 by 297 / 25.4 × 200
    // ≈ 2339 px.
    QImage bed(qRound(210 / 25.4 * dpi), qRound(297 / 25.4 * dpi), QImage::Format_RGB32);
    bed.fill(QColor(250, 250, 248));
    QTransform place;
    // The paper sits 0.1 to 0.6 inch in from the bed's corner. The rotation comes after the
    // translation, so it turns the paper about its own top-left corner.
    place.translate(uniform(random, 0.1, 0.6) * dpi, uniform(random, 0.1, 0.6) * dpi);
    place.rotate(uniform(random, -3, 3));
    {
        QPainter p(&bed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(place);
        p.drawImage(0, 0, paper.image);
    }
    RoomOptions o;
    o.size = bed.size();
    // Black and white is tried only at 200 dpi, half of those times. The one-bit image goes back
    // to RGB32, so every scan is returned in colour format.
    const bool blackAndWhite = dpi == 200 && random.bounded(2) == 0;
    QImage picture = bed;
    if (blackAndWhite)
        picture =
            picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).convertToFormat(QImage::Format_RGB32);
    // The true corners pass through the same transform that placed the paper, so they follow its
    // shift and turn.
    return {picture, mapped(printedCorners(paper.frame, dpi / 96.0), [&](QPointF p) { return place.map(p); }),
            QStringLiteral("%1 dpi%2").arg(dpi).arg(blackAndWhite ? QStringLiteral(" b/w") : QString())};
}

// The paper held before a camera in a room.
Shot camera(SheetChoice choice, const Filling& f, RoomOptions o, const QString& condition) {
    // Camera shots always use 200 dpi paper with no extra margin. The same options go to roomPoint
    // for the true corners and to roomShot for the picture.
    const int dpi = 200;
    const Paper paper = markedPaper(choice, dpi, f, 0);
    const reader::FrameQuad corners =
        mapped(printedCorners(paper.frame, dpi / 96.0), [&](QPointF p) { return roomPoint(paper.image.size(), o, p); });
    return {roomShot(paper.image, o), corners, condition};
}

// The base room for every camera group; each group then widens or adds what it tests.
RoomOptions everyday(QRandomGenerator& random, QSize size) {
    RoomOptions o;
    o.size = size;
    o.sheetShare = uniform(random, 0.75, 0.95);
    o.turn = uniform(random, -4, 4);
    o.tilt = uniform(random, -6, 6);
    o.lean = uniform(random, -4, 4);
    o.shift = QPointF(uniform(random, -0.05, 0.05), uniform(random, -0.03, 0.03));
    const int shade = int(uniform(random, 60, 170));
    // A warm tint: green is 95% of the shade and blue 85%, so a shade of 100 gives (100, 95, 85).
    o.deskColour = QColor(shade, shade * 95 / 100, shade * 85 / 100);
    o.lightFrom = uniform(random, 0.8, 1.0);
    o.lightTo = uniform(random, 0.85, 1.05);
    o.blur = uniform(random, 0.5, 1.0);
    o.noise = int(uniform(random, 2, 5));
    o.jpegQuality = int(uniform(random, 70, 92));
    // The seed is drawn from the group's generator, so it too follows --seed.
    o.seed = random.generate();
    return o;
}

using Group = std::function<Shot(SheetChoice, const Filling&, QRandomGenerator&)>;

// The list order is the order in which main prints the groups. Each group turns a sheet kind, a
// filling and the group's generator into one Shot.
QList<std::pair<QString, Group>> groups() {
    QList<std::pair<QString, Group>> list;
    list.append({QStringLiteral("page"), cleanPage});
    list.append({QStringLiteral("scan"), flatbed});
    list.append({QStringLiteral("webcam"), [](SheetChoice c, const Filling& f, QRandomGenerator& r) {
                     RoomOptions o = everyday(r, oneOf(r, QList<QSize>{{640, 480}, {1280, 720}}));
                     o.turn = uniform(r, -8, 8);
                     o.tilt = uniform(r, -12, 12);
                     o.curl = uniform(r, 0, 0.008);
                     // Plain is listed twice, so webcam desks are Plain half the time.
                     o.desk = oneOf(r, QList<Desk>{Desk::Plain, Desk::Wood, Desk::Plain, Desk::Bricks});
                     if (r.bounded(4) == 0)
                         o.thumbLength = uniform(r, 0.1, 0.14), o.thumbAt = QPointF(0.01, uniform(r, 0.3, 0.7));
                     return camera(c, f, o, QStringLiteral("%1x%2").arg(o.size.width()).arg(o.size.height()));
                 }});
    list.append({QStringLiteral("phone"), [](SheetChoice c, const Filling& f, QRandomGenerator& r) {
                     RoomOptions o = everyday(r, oneOf(r, QList<QSize>{{1920, 1080}, {4000, 3000}}));
                     o.turn = uniform(r, -15, 15);
                     o.tilt = uniform(r, -25, 25);
                     o.lean = uniform(r, -10, 10);
                     o.focal = uniform(r, 0.7, 1.1);
                     o.curl = uniform(r, 0, 0.04);
                     o.curlAcross = r.bounded(2) == 0;
                     o.desk = oneOf(r, QList<Desk>{Desk::Plain, Desk::Wood, Desk::Tiles, Desk::Checks});
                     // Blur grows with width. At 4000 px wide, the factor 4000 / 1280 = 3.125
                     // turns 0.6–2.5 into about 1.9–7.8.
                     o.blur = uniform(r, 0.6, 2.5) * o.size.width() / 1280.0;
                     o.shadow = r.bounded(3) == 0 ? uniform(r, 0.2, 0.4) : 0;
                     if (r.bounded(3) == 0)
                         o.glare = uniform(r, 0.5, 1), o.glareAt = QPointF(uniform(r, 0, 1), uniform(r, 0, 1));
                     if (r.bounded(3) == 0)
                         o.thumbLength = uniform(r, 0.1, 0.14), o.thumbAt = QPointF(uniform(r, 0.3, 0.7), 0.99);
                     // int() drops the fraction toward zero, so a tilt of -12.7 prints as "tilt
                     // -12".
                     return camera(c, f, o, QStringLiteral("tilt %1").arg(int(o.tilt)));
                 }});
    // Builds a group that starts from everyday at 1280 × 720, lets set change the options, and
    // names the condition after the group. what and set are captured by value, so they outlive
    // this call.
    auto room = [](const QString& what, const std::function<void(RoomOptions&, QRandomGenerator&)>& set) {
        return [what, set](SheetChoice c, const Filling& f, QRandomGenerator& r) {
            RoomOptions o = everyday(r, {1280, 720});
            set(o, r);
            return camera(c, f, o, what);
        };
    };
    list.append({QStringLiteral("glare"), room(QStringLiteral("glare"), [](RoomOptions& o, QRandomGenerator& r) {
                     o.glare = uniform(r, 0.7, 1.0);
                     o.glareRadius = uniform(r, 0.05, 0.12);
                     // On a frame line or near a corner.
                     o.glareAt = oneOf(r, QList<QPointF>{{0.06, uniform(r, 0.2, 0.9)},
                                                         {0.94, uniform(r, 0.2, 0.9)},
                                                         {uniform(r, 0.1, 0.9), 0.95},
                                                         {uniform(r, 0.1, 0.3), 0.9}});
                 })});
    list.append({QStringLiteral("curl"), room(QStringLiteral("curl"), [](RoomOptions& o, QRandomGenerator& r) {
                     // 3 to 6 mm on a sheet some 150 mm high.
                     o.curl = uniform(r, 0.02, 0.04);
                     o.curlAcross = r.bounded(2) == 0;
                 })});
    // The angle spans a half turn only.
    list.append({QStringLiteral("motion"), room(QStringLiteral("motion"), [](RoomOptions& o, QRandomGenerator& r) {
                     o.motion = uniform(r, 4, 10);
                     o.motionAngle = uniform(r, 0, 180);
                 })});
    list.append({QStringLiteral("desk"), room(QStringLiteral("desk"), [](RoomOptions& o, QRandomGenerator& r) {
                     o.desk = oneOf(r, QList<Desk>{Desk::Checks, Desk::Bricks, Desk::Tiles, Desk::Wood});
                     // Lowers sheetShare from everyday's 0.75–0.95 to 0.6–0.9, alongside a
                     // patterned desk.
                     o.sheetShare = uniform(r, 0.6, 0.9);
                 })});
    list.append({QStringLiteral("shadow"), room(QStringLiteral("shadow"), [](RoomOptions& o, QRandomGenerator& r) {
                     o.shadow = uniform(r, 0.3, 0.5);
                 })});
    list.append({QStringLiteral("thumb"), room(QStringLiteral("thumb"), [](RoomOptions& o, QRandomGenerator& r) {
                     o.thumbLength = uniform(r, 0.1, 0.16);
                     // Resting on the paper's edge, over the frame line.
                     o.thumbAt = oneOf(r, QList<QPointF>{{0.01, uniform(r, 0.2, 0.8)},
                                                         {0.99, uniform(r, 0.2, 0.8)},
                                                         {uniform(r, 0.2, 0.8), 0.99}});
                 })});
    list.append({QStringLiteral("tilt"), room(QStringLiteral("tilt"), [](RoomOptions& o, QRandomGenerator& r) {
                     // bounded(2) picks the sign, so the tilt is 18–25 either way and never
                     // smaller in size.
                     o.tilt = uniform(r, 18, 25) * (r.bounded(2) ? 1 : -1);
                     o.focal = uniform(r, 0.7, 1.1);
                 })});
    return list;
}

// True only if the number, the booklet letter and every answer field read back as they were drawn.
// The number is compared after normaliseSheetNumber on both sides. The booklet is the one letter
// at the drawn index.
bool readsBack(const SheetDescription& sheet, const reader::SheetTexts& t, const Filling& f) {
    if (t.SheetNumber != reader::normaliseSheetNumber(f.number))
        return false;
    if (t.SheetBooklet != sheet.bookletLetters.mid(f.booklet, 1))
        return false;
    switch (sheet.family) {
    case SheetFamily::Questions40:
        // The two blocks are joined into one string, and the read answers must equal it exactly,
        // including spaces for blank rows.
        return t.SheetAnswers == f.blocks.value(0) + f.blocks.value(1);
    case SheetFamily::SbsTeog: {
        const QStringList read{t.SheetBlock1, t.SheetBlock2, t.SheetBlock3, t.SheetBlock4, t.SheetBlock5};
        // Compares as many read fields as there are drawn blocks, in order.
        return read.mid(0, f.blocks.size()) == f.blocks;
    }
    case SheetFamily::Lgs:
        break;
    }
    // Any family the switch does not return from reaches the checks for LGS, LGS1 and LGS2.
    // value() gives an empty string for a block that does not exist.
    if (sheet.choice == SheetChoice::LGS2)
        return (f.blocks.value(0) + f.blocks.value(1)).leftJustified(50, u' ') == t.SheetNumerical;
    if (t.SheetVerbal != f.blocks.value(0) + f.blocks.value(1))
        return false;
    // LGS1 checks only the verbal field. Other kinds also need blocks 2 and 3, padded to 50, in
    // the numerical field.
    return sheet.choice == SheetChoice::LGS1 ||
           (f.blocks.value(2) + f.blocks.value(3)).leftJustified(50, u' ') == t.SheetNumerical;
}

// The largest distance of a found corner from the printed one, as a share
// of the frame's width in the picture.
double cornerError(const reader::FrameQuad& found, const reader::FrameQuad& printed) {
    double worst = 0;
    for (const auto& [a, b] :
         {std::pair{found.topLeft, printed.topLeft}, std::pair{found.topRight, printed.topRight},
          std::pair{found.bottomLeft, printed.bottomLeft}, std::pair{found.bottomRight, printed.bottomRight}})
        worst = std::max(worst, std::hypot(a.x() - b.x(), a.y() - b.y()));
    const QPointF top = printed.topRight - printed.topLeft;
    // For example, a 600 px top edge with a worst distance of 4.2 px gives 0.007, which lands in
    // the "<1%" column.
    return worst / std::hypot(top.x(), top.y());
}

} // namespace

int main(int argc, char* argv[]) {
    // A platform already set in the environment is kept; otherwise the offscreen one is used, so
    // the program can run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_rooms"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Programın basılı cevap kâğıtlarını koyu işaretlerle doldurur; temiz sayfa, tarayıcı, web kamerası, telefon "
        "ve parlama, kıvrılma, hareket, desenli masa, gölge, başparmak, eğim koşullarında rastgele resimler çizer, "
        "okur ve bulunan çerçeveyi basılı çerçeveyle karşılaştırır."));
    parser.addHelpOption();
    const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Her grup için resim sayısı (40)."),
                                         QStringLiteral("N"), QStringLiteral("40"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Rastgele sayıların tohumu (1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption groupOption(QStringLiteral("group"), QStringLiteral("Yalnız bu grup (hepsi)."),
                                         QStringLiteral("ad"));
    const QCommandLineOption writeOption(QStringLiteral("write"),
                                         QStringLiteral("Alınmayan ya da yanlış okunan resimleri bu klasöre yazar."),
                                         QStringLiteral("klasör"));
    parser.addOptions({countOption, seedOption, groupOption, writeOption});
    parser.process(app);
    bool ok = false;
    // A value that is not a number reads as 0. A count of 0 then prints a row of zeros, because
    // share() and the median check guard against an empty run.
    const int count = parser.value(countOption).toInt(&ok);
    const quint32 seed = parser.value(seedOption).toUInt(&ok);
    const QString only = parser.value(groupOption);
    const QString writeDir = parser.value(writeOption);
    // Makes the folder and any missing parents.
    if (!writeDir.isEmpty())
        QDir().mkpath(writeDir);

    QTextStream out(stdout);
    out << "group    frames  accepted   exact  wrong no  corner<0.5% <1% <2%  >2%   median ms\n";
    // Picture i uses choices[i % 9]. The default count of 40 gives the first four kinds 5 pictures
    // each and the other five kinds 4 each.
    const QList<SheetChoice> choices{SheetChoice::ABCDE, SheetChoice::ABCD,  SheetChoice::ABC,
                                     SheetChoice::SBS,   SheetChoice::TEOG1, SheetChoice::TEOG2,
                                     SheetChoice::LGS,   SheetChoice::LGS1,  SheetChoice::LGS2};
    for (const auto& [name, group] : groups()) {
        if (!only.isEmpty() && name != only)
            continue;
        // Each group has its own generator, seeded from --seed and the group's name. Running one
        // group with --group therefore draws the same pictures it draws in a full run.
        QRandomGenerator random(seed * 7919u + quint32(qHash(name)));
        int accepted = 0, exact = 0, wrongNumber = 0;
        // Counts of accepted pictures by corner error: below 0.5%, below 1%, below 2%, and 2% or
        // more.
        std::array<int, 4> errors{};
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const SheetChoice choice = choices[i % choices.size()];
            const SheetDescription& sheet = sheetDescription(choice);
            // The filling is drawn before the shot from the same generator; that order fixes every
            // later draw.
            const Filling filling = randomFilling(sheet, random);
            const Shot shot = group(choice, filling, random);
            const reader::SheetKind kind = sheets::readerKindOf(sheet.family);
            reader::SheetTexts texts;
            // The head is read first; the body then adds its texts to the same texts, using that
            // head.
            reader::SheetHead head = reader::readSheetHead(shot.picture, kind, {}, texts);
            reader::readSheetBody(head, kind, {}, texts);
            // Times are kept for every picture, accepted or refused, so the median covers all of
            // them.
            times.push_back(head.times.total);
            QString verdict;
            // A sheet refused after its frame was found (a number not whole, a
            // field under glare) stores nothing: it counts as refused, not read.
            const QString refusal = reader::whyNotRead(head, kind);
            if (refusal.isEmpty()) {
                ++accepted;
                // With no corners found, the error is taken as 1. That lands in the last bin and
                // gives the verdict "frame 100.0%".
                const double error = head.pictureCorners ? cornerError(*head.pictureCorners, shot.corners) : 1;
                // For example, 0.007 fails the first test and passes the second, so it goes to bin
                // 1.
                ++errors[error < 0.005 ? 0 : error < 0.01 ? 1 : error < 0.02 ? 2 : 3];
                const bool right = readsBack(sheet, texts, filling);
                exact += right;
                // Counted only among accepted sheets; the bool adds 0 or 1.
                wrongNumber += texts.SheetNumber != reader::normaliseSheetNumber(filling.number);
                // A frame error of 2% or more is reported ahead of a misread.
                if (error >= 0.02)
                    verdict = QStringLiteral("frame %1%").arg(error * 100, 0, 'f', 1);
                else if (!right)
                    verdict = QStringLiteral("misread");
            } else {
                // Refused pictures show the head's ratio to three decimals and the reason
                // whyNotRead gave.
                verdict = QStringLiteral("rejected, ratio %1: %2").arg(head.ratio, 0, 'f', 3).arg(refusal);
            }
            // Only pictures with a verdict are written, and only when --write was given.
            if (!verdict.isEmpty() && !writeDir.isEmpty()) {
                // Names the file after the group and a three-digit index, for example
                // "out/phone-007.png".
                const QString file = QStringLiteral("%1/%2-%3.png").arg(writeDir, name).arg(i, 3, 10, QChar(u'0'));
                shot.picture.save(file);
                out << "  " << file << ": " << sheet.blankName << ", " << shot.condition << ": " << verdict << '\n';
            }
        }
        // Sorted for the median. For an even count, the median is the upper middle element: with
        // 40 times it is index 20.
        std::sort(times.begin(), times.end());
        // Percent with one decimal. A zero total gives "0.0%", so the exact share stays defined
        // when nothing was accepted.
        auto share = [&](int n, int of) { return QString::number(of ? 100.0 * n / of : 0, 'f', 1) + u'%'; };
        out << name.leftJustified(8) << QString::number(count).rightJustified(7)
            << share(accepted, count).rightJustified(10) << share(exact, accepted).rightJustified(8)
            << QString::number(wrongNumber).rightJustified(10);
        for (size_t e = 0; e < errors.size(); ++e)
            out << QString::number(errors[e]).rightJustified(e == 0 ? 12 : 5);
        out << QString::number(times.empty() ? 0 : times[times.size() / 2], 'f', 1).rightJustified(12) << '\n';
        // Flushed after each group, so each row appears as soon as its group ends.
        out.flush();
    }
    return 0;
}
