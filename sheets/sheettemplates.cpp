/*
 * Builds the report templates of the printed answer sheets and prints each student's number onto
 * the coded ones. makeDescriptions fills one SheetDescription per kind through the family builders
 * questions40, sbsTeog (with its teog variant) and lgs, and sheetDescriptions keeps that list in a
 * function-local static. buildSheetTemplate turns a description into a one-page template:
 * SheetPainter draws one frame into a per-student MasterData band for a coded sheet, or one frame
 * per blank frame into a title band for a blank sheet. At print time
 * CodedNumberPrinter::beforePrint moves the filled marks No2..No5 onto the current student's
 * digits and writes them into the boxes L2..L5, which paint adds after those marks.
 */
#include "sheets/sheettemplates.h"

#include "platform/report/report_dataset.h"

namespace sheets {

namespace {

constexpr double bubbleSize = 12.85;
constexpr double bubbleRadius = bubbleSize / 2;
constexpr double bubbleOutline = 0.2;
constexpr double frameLine = 4;
// Vertical distance between the digit rows of the number block; the header's digitTop + 16 d rule,
// the session and coded marks ten rows down and beforePrint's mark placement all rest on it.
constexpr double digitPitch = 16;

// The x of the four number columns, the same for every kind; bookletColumns and sessionColumn are
// indexes into this list, and the coded mark always uses index 1.
const QList<double> numberColumns{31.77, 47.65, 63.90, 80.91};

// mid keeps the first `count` entries, so "ABC" takes 3 of the 5 columns; a larger count keeps
// them all.
QList<double> firstColumns(const QList<double>& columns, int count) { return columns.mid(0, count); }

// What every kind states first: its choice, names and frame.
SheetDescription describe(SheetChoice choice, const QString& radio, const QString& caption, const QString& blankName,
                          const QString& codedName, SheetFamily family, QSizeF frame, double digitTop) {
    // Sets only the fields every kind shares; the fields of SheetDescription with no initializer
    // are left for each builder to set before the description is used.
    SheetDescription d;
    d.choice = choice;
    d.radioName = radio;
    d.caption = caption;
    d.blankName = blankName;
    d.codedName = codedName;
    d.family = family;
    d.frame = frame;
    d.numberColumns = numberColumns;
    d.digitTop = digitTop;
    return d;
}

// Two blocks of 20 rows, numbered from 1 and from 21, with as many answer columns as `letters` has
// characters: "ABCD" gives n = 4, so each block keeps four of its five x positions.
SheetDescription questions40(SheetChoice choice, const QString& radio, const QString& caption, const QString& stem,
                             const QString& letters) {
    const int n = int(letters.size());
    const double top = 16.72;
    const double pitch = 15.973;
    SheetDescription d = describe(choice, radio, caption, stem + QStringLiteral("_KODSUZ"),
                                  stem + QStringLiteral("_KODLU"), SheetFamily::Questions40, {322.39, 336.76}, top);
    d.blocks = {{firstColumns({128.62, 144.50, 160.37, 176.24, 192.87}, n), top, pitch, 20, 1},
                {firstColumns({240.87, 256.75, 273.00, 289.25, 305.13}, n), top, pitch, 20, 21}};
    d.letters = letters;
    // Four booklet bubbles, one under each number column, lettered A to D in order.
    d.bookletColumns = {0, 1, 2, 3};
    d.bookletLetters = QStringLiteral("ABCD");
    d.bookletRow = 320.22;
    // -1 tells SheetPainter::paint to draw no session mark.
    d.sessionColumn = -1;
    // Below the place of the coded sheets' mark under the number block.
    d.studentBlock = {14, 186, 78, 100};
    d.spacedClassLine = false;
    d.lgsRules = false;
    d.topMargin = 15;
    d.bottomMargin = 0;
    d.blankBandHeight = 977.01;
    // Four frames share one title band in two columns of two; the painter gives the second to
    // fourth copies the name suffixes "2" to "4".
    d.blankFrames = {{4.73, 40.01}, {392.69, 37.36}, {4.08, 528.32}, {392.04, 525.68}};
    d.codedBandHeight = 500.79;
    d.codedColumns = 2;
    d.codedColumnWidth = 368.505;
    d.codedFrame = {15.0, 38.55};
    d.markBase = 48.85;
    return d;
}

// The letter columns of five 4-choice blocks; sbsTeog uses the first blockCount rows of this
// table.
const QList<QList<double>> wideColumns{{128.66, 144.53, 160.41, 176.28},
                                       {208.06, 223.94, 239.81, 255.69},
                                       {287.43, 303.31, 319.18, 335.06},
                                       {366.74, 382.61, 398.49, 414.36},
                                       {445.86, 461.74, 477.61, 493.49}};

// One bold caption per block, paired by index with `blocks`, so `names` must not be longer than
// `blocks`. It spans from the block's first bubble edge minus 4 to its last bubble edge plus 4, 30
// units above the frame: columns 128.66 to 176.28 give left 118.235, right 186.705, width 68.47.
QList<SheetText> blockCaptions(const QStringList& names, const QList<AnswerBlock>& blocks) {
    QList<SheetText> captions;
    for (int i = 0; i < names.size(); ++i) {
        const double left = blocks[i].columns.first() - bubbleRadius - 4;
        const double right = blocks[i].columns.last() + bubbleRadius + 4;
        captions.append({QStringLiteral("Baslik%1").arg(i + 1), {left, -30, right - left, 14}, names[i], 0, 7, true});
    }
    return captions;
}

SheetDescription sbsTeog(SheetChoice choice, const QString& radio, const QString& caption, const QString& stem,
                         int blockCount, const QPointF& codedFrame) {
    const double top = 15.21;
    const double pitch = 15.951;
    SheetDescription d = describe(choice, radio, caption, stem + QStringLiteral("_Kodsuz"),
                                  stem + QStringLiteral("_Kodlu"), SheetFamily::SbsTeog, {510.24, 415.75}, top);
    for (int b = 0; b < blockCount; ++b)
        d.blocks.append({wideColumns[b], b < 3 ? top : 15.03, pitch, 25, 1});
    d.letters = QStringLiteral("ABCD");
    // Only columns 0 and 3 carry booklet bubbles, lettered A and B.
    d.bookletColumns = {0, 3};
    d.bookletLetters = QStringLiteral("AB");
    d.bookletRow = 398.04;
    d.sessionColumn = -1;
    d.studentBlock = {14, 196, 78, 160};
    d.spacedClassLine = true;
    d.lgsRules = false;
    d.topMargin = 10;
    d.bottomMargin = 10;
    d.blankBandHeight = 1029.17;
    // Two sheets stacked in one title band, each with its own frame.
    d.blankFrames = {{96.7, 30.5}, {95.9, 569.1}};
    d.codedBandHeight = 518.55;
    d.codedColumns = 1;
    d.codedColumnWidth = 0;
    d.codedFrame = codedFrame;
    d.markBase = 59.25;
    return d;
}

SheetDescription teog(SheetChoice choice, const QString& radio, const QString& caption, const QString& stem,
                      const QStringList& lessons, const QString& session, int sessionColumn,
                      const QPointF& codedFrame) {
    // Only three answer blocks, so the space where blocks 4 and 5 would stand (x 356 to 502) takes
    // the title texts and the student block instead.
    SheetDescription d = sbsTeog(choice, radio, caption, stem, 3, codedFrame);
    d.sessionColumn = sessionColumn;
    d.captions = blockCaptions(lessons, d.blocks);
    d.captions.append(
        {QStringLiteral("Baslik4"), {356, 14, 146, 18}, QStringLiteral("TEOG DENEME SINAVI"), 0, 9, true});
    d.captions.append({QStringLiteral("Baslik5"), {356, 32, 146, 18}, QStringLiteral(" CEVAP KÂĞIDI"), 0, 9, true});
    d.captions.append({QStringLiteral("Baslik6"), {356, 56, 146, 18}, session, 0, 9, true});
    d.studentBlock = {372, 90, 110, 300};
    return d;
}

SheetDescription lgs(SheetChoice choice, const QString& radio, const QString& caption, const QString& stem, bool verbal,
                     bool numerical, int sessionColumn) {
    const double top = 15.59;
    const double pitch = 15.95;
    SheetDescription d = describe(choice, radio, caption, stem + QStringLiteral("_Kodsuz"),
                                  stem + QStringLiteral("_Kodlu"), SheetFamily::Lgs, {510.24, 442.58}, top);
    // A caption over two blocks, reaching 24 units left of the first bubble and 4 right of the
    // last: b1 and b2 give 98.235 to 266.045.
    const auto span = [](const AnswerBlock& first, const AnswerBlock& second) {
        const double left = first.columns.first() - bubbleRadius - 24;
        const double right = second.columns.last() + bubbleRadius + 4;
        return QRectF(left, -30, right - left, 14);
    };
    const AnswerBlock b1{{128.66, 144.53, 160.41, 176.28}, top, pitch, 25, 1};
    const AnswerBlock b2{{208.00, 223.87, 239.74, 255.62}, top, pitch, 25, 26};
    const AnswerBlock b4{{366.77, 382.64, 398.52, 414.39}, top, pitch, 25, 1};
    // The numerical part: b4 holds questions 1 to 25 and b5 questions 26 to 40, against 1 to 50 in
    // the verbal part.
    const AnswerBlock b5{{446.10, 461.98, 477.85, 493.72}, top, pitch, 15, 26};
    if (verbal) {
        d.blocks << b1 << b2;
        d.captions.append({QStringLiteral("Baslik1"), span(b1, b2), QStringLiteral("SÖZEL"), 0, 8, true});
    }
    if (numerical) {
        d.blocks << b4 << b5;
        d.captions.append({QStringLiteral("Baslik2"), span(b4, b5), QStringLiteral("SAYISAL"), 0, 8, true});
    }
    // The free part of a session sheet carries its title, turned.
    if (verbal && !numerical) {
        // A verbal-only sheet has no numerical blocks, so its titles stand at x 400 and 432 where
        // those blocks would be, turned 90 degrees.
        d.captions.append(
            {QStringLiteral("Baslik3"), {400, 40, 26, 360}, QStringLiteral("LİSE GİRİŞ SINAVI"), 90, 14, true});
        d.captions.append(
            {QStringLiteral("Baslik4"), {432, 40, 26, 360}, QStringLiteral("I. OTURUM CEVAP FORMU"), 90, 12, true});
    } else if (numerical && !verbal) {
        // A numerical-only sheet puts its titles at x 130 and 162, in the space of the absent
        // verbal blocks; the full LGS sheet gets no turned title.
        d.captions.append(
            {QStringLiteral("Baslik3"), {130, 40, 26, 360}, QStringLiteral("LİSE GEÇİŞ SINAVI"), 90, 14, true});
        d.captions.append(
            {QStringLiteral("Baslik4"), {162, 40, 26, 360}, QStringLiteral("II. OTURUM CEVAP FORMU"), 90, 12, true});
    }
    d.letters = QStringLiteral("ABCD");
    d.bookletColumns = {0, 3};
    d.bookletLetters = QStringLiteral("AB");
    d.bookletRow = 430.17;
    d.sessionColumn = sessionColumn;
    d.studentBlock = {14, 200, 78, 180};
    d.spacedClassLine = true;
    d.lgsRules = true;
    d.topMargin = 10;
    d.bottomMargin = 10;
    // Session kinds (LGS1, LGS2) have sessionColumn 0 or 3 and get a slightly taller coded band;
    // the verbal session sheet also places its second blank frame lower.
    const bool session = sessionColumn >= 0;
    d.blankBandHeight = 1030.30;
    d.blankFrames = {{96.73, 30.14}, {96.73, verbal && session ? 574.65 : 574.33}};
    d.codedBandHeight = session ? 518.69 : 518.55;
    d.codedColumns = 1;
    d.codedColumnWidth = 0;
    d.codedFrame = {93.33, 50.28};
    d.markBase = 59.25;
    return d;
}

// The order of this list sets sheetDescriptions' order, and its first entry (40 Soru ABCDE) is
// what sheetDescription falls back to.
QList<SheetDescription> makeDescriptions() {
    QList<SheetDescription> list;
    list << questions40(SheetChoice::ABCDE, QStringLiteral("ABCDE"), QStringLiteral("40 Soru ABCDE"),
                        QStringLiteral("R40_ABCDE"), QStringLiteral("ABCDE"))
         << questions40(SheetChoice::ABCD, QStringLiteral("ABCD"), QStringLiteral("40 Soru ABCD"),
                        QStringLiteral("R40_ABCD"), QStringLiteral("ABCD"))
         << questions40(SheetChoice::ABC, QStringLiteral("ABC"), QStringLiteral("40 Soru ABC"),
                        QStringLiteral("R40_ABC"), QStringLiteral("ABC"));
    SheetDescription sbs = sbsTeog(SheetChoice::SBS, QStringLiteral("SBS"), QStringLiteral("SBS Cevap Formu"),
                                   QStringLiteral("SBS"), 5, {103.83, 50.67});
    // sbsTeog sets no captions, so the five lesson captions are added here, after the blocks they
    // are measured from exist.
    sbs.captions =
        blockCaptions({QStringLiteral("Türkçe"), QStringLiteral("Matematik"), QStringLiteral("Fen/H.Bilgisi"),
                       QStringLiteral("Sosyal"), QStringLiteral("İngilizce")},
                      sbs.blocks);
    list << sbs;
    // TEOG1 puts its session mark under number column 0 and TEOG2 under column 3; column 1 is left
    // to the coded mark.
    list << teog(SheetChoice::TEOG1, QStringLiteral("TEOG1"), QStringLiteral("TEOG 1. Oturum"), QStringLiteral("Teog1"),
                 {QStringLiteral("Türkçe"), QStringLiteral("Matematik"), QStringLiteral("Din Kült.")},
                 QStringLiteral("1. OTURUM"), 0, {106.2, 50.4})
         << teog(SheetChoice::TEOG2, QStringLiteral("TEOG2"), QStringLiteral("TEOG 2. Oturum"), QStringLiteral("Teog2"),
                 {QStringLiteral("FEN"), QStringLiteral("SOSYAL"), QStringLiteral("İNGİLİZCE")},
                 QStringLiteral("2. OTURUM"), 3, {102.43, 50.33});
    list << lgs(SheetChoice::LGS, QStringLiteral("LGS"), QStringLiteral("LGS Cevap Formu"), QStringLiteral("LGS"), true,
                true, -1)
         << lgs(SheetChoice::LGS1, QStringLiteral("LGS1"), QStringLiteral("LGS 1. Oturum"), QStringLiteral("LGS1"),
                true, false, 0)
         << lgs(SheetChoice::LGS2, QStringLiteral("LGS2"), QStringLiteral("LGS 2. Oturum"), QStringLiteral("LGS2"),
                false, true, 3);
    return list;
}

// Draws one sheet into a band, its frame's top-left corner at `at`. Names
// get `suffix` so that several sheets can share a band.
class SheetPainter {
public:
    // Holds references to the band and the description, so it must not outlive them;
    // buildSheetTemplate uses it only as a temporary.
    SheetPainter(report::Band& band, const SheetDescription& sheet, QPointF at, QString suffix)
        : m_band(band), m_sheet(sheet), m_at(at), m_suffix(std::move(suffix)) {}

    // The frame is drawn with a thick line, then the printed parts; the session and coded marks
    // sit one pitch below digit 9, where no number bubble is printed. On a coded sheet the No
    // marks start on digit 0 and are moved by beforePrint.
    void paint(bool coded) {
        auto& frame =
            m_band.addShape(name(QStringLiteral("Cerceve")),
                            rect({0, 0, m_sheet.frame.width(), m_sheet.frame.height()}), report::ShapeKind::Rectangle);
        frame.lineWidth = frameLine;
        numberBlock();
        for (int b = 0; b < m_sheet.blocks.size(); ++b)
            answerBlock(b);
        booklet();
        for (const SheetText& c : m_sheet.captions)
            text(c);
        studentBlock(coded);
        if (m_sheet.sessionColumn >= 0)
            mark(QStringLiteral("Oturum"), m_sheet.numberColumns[m_sheet.sessionColumn],
                 m_sheet.digitTop + 10 * digitPitch);
        // A coded sheet says so: a mark in the second number column, where
        // no bubble is printed and no session mark stands.
        if (coded)
            mark(codedMarkName, m_sheet.numberColumns[1], m_sheet.digitTop + 10 * digitPitch);
        // The number marks and their boxes come last: the handler that moves
        // a mark also writes its box, which must print after it.
        if (coded)
            for (int c = 0; c < 4; ++c)
                mark(QStringLiteral("No%1").arg(c + 2), m_sheet.numberColumns[c], m_sheet.digitTop);
        for (int c = 0; c < 4; ++c)
            writeInBox(c);
    }

private:
    // Every object name passes through here so that the copy's suffix, empty for the first frame,
    // is appended.
    QString name(const QString& stem) const { return stem + m_suffix; }
    // Turns a rectangle given from the frame's corner into band coordinates by adding the frame's
    // position.
    QRectF rect(const QRectF& r) const { return r.translated(m_at); }
    // A size-by-size square centred on (x, y), in band coordinates.
    QRectF around(double x, double y, double size) const { return rect({x - size / 2, y - size / 2, size, size}); }

    // Word wrap is off, so a text that does not fit its rectangle is not broken onto further
    // lines.
    report::ReportObject& text(const SheetText& t) {
        auto& o = m_band.addText(name(t.name), rect(t.rect), t.text);
        o.font.setPointSizeF(t.pointSize);
        o.font.setBold(t.bold);
        o.alignment = t.alignment;
        o.rotation = t.rotation;
        o.wordWrap = false;
        return o;
    }

    void bubble(const QString& stem, double x, double y) {
        auto& o = m_band.addShape(name(stem), around(x, y, bubbleSize), report::ShapeKind::Ellipse);
        o.lineWidth = bubbleOutline;
    }

    // Same ellipse as a bubble but filled black; beforePrint finds these by name and moves or
    // hides them.
    void mark(const QString& stem, double x, double y) {
        auto& o = m_band.addShape(name(stem), around(x, y, bubbleSize), report::ShapeKind::Ellipse);
        o.lineWidth = bubbleOutline;
        o.fillColor = Qt::black;
    }

    void rule(const QString& stem, QPointF from, QPointF to) {
        m_band.addLine(name(stem), from + m_at, to + m_at, 0.5);
    }

    // Ten digit rows of four bubbles, named N<column>_<digit>, with the digit printed
    // right-aligned to the left of the first column; the caption runs 30 units past the outer
    // columns on each side.
    void numberBlock() {
        const auto& cols = m_sheet.numberColumns;
        text({QStringLiteral("NoBaslik"),
              {cols.first() - 30, -34, cols.last() - cols.first() + 60, 14},
              QStringLiteral("Öğrenci Numarası"),
              0,
              7,
              true});
        for (int d = 0; d < 10; ++d) {
            const double y = m_sheet.digitTop + d * digitPitch;
            text({QStringLiteral("Rakam%1").arg(d),
                  {cols.first() - bubbleRadius - 12, y - 6, 11, 12},
                  QString::number(d),
                  0,
                  6,
                  false,
                  Qt::AlignRight | Qt::AlignVCenter});
            for (int c = 0; c < cols.size(); ++c)
                bubble(QStringLiteral("N%1_%2").arg(c + 1).arg(d), cols[c], y);
        }
    }

    // A framed, initially empty box around one number column, from 18 units above the frame down
    // to 2 units below the digit 9 bubble: with digitTop 16.72 the bottom is 16.72 + 144 + 6.425 +
    // 2 = 169.145. beforePrint writes the digit at its top.
    void writeInBox(int column) {
        const double x = m_sheet.numberColumns[column];
        const double bottom = m_sheet.digitTop + 9 * digitPitch + bubbleRadius + 2;
        auto& o = m_band.addText(name(QStringLiteral("L%1").arg(column + 2)), rect({x - 7.5, -18, 15, bottom + 18}),
                                 QString());
        o.frameSides = report::FrameAll;
        o.frameWidth = 0.5;
        o.font.setPointSizeF(8);
        o.font.setBold(true);
        o.alignment = Qt::AlignHCenter | Qt::AlignTop;
        o.wordWrap = false;
    }

    // Draws one block: a vertical rule, a letter over each column, then per row its question
    // number and one bubble per letter, named C<block>_<row>_<letter>.
    void answerBlock(int b) {
        const AnswerBlock& block = m_sheet.blocks[b];
        const double left = block.columns.first() - bubbleRadius;
        const double numbers = left - 14;
        // The rule runs midway between the bubbles on its left and the
        // question numbers of the block.
        const double before =
            (b == 0 ? m_sheet.numberColumns.last() : m_sheet.blocks[b - 1].columns.last()) + bubbleRadius;
        // For the first 40-question block: before = 80.91 + 6.425 = 87.335, numbers = 128.62 -
        // 6.425 - 14 = 108.195, so the rule stands at x 97.765.
        const double x = (before + numbers) / 2;
        rule(QStringLiteral("Cizgi%1").arg(b + 1), {x, 6}, {x, m_sheet.frame.height() - 6});
        for (int k = 0; k < block.columns.size(); ++k)
            text({QStringLiteral("Harf%1_%2").arg(b + 1).arg(k + 1),
                  {block.columns[k] - 6, -15, 12, 12},
                  m_sheet.letters.mid(k, 1),
                  0,
                  7,
                  true});
        for (int r = 0; r < block.rows; ++r) {
            const double y = block.firstRow + r * block.pitch;
            // Right-aligned beside the bubbles, with room on the left for
            // two digits at the size they print.
            text({QStringLiteral("Soru%1_%2").arg(b + 1).arg(r + 1),
                  {numbers - 4, y - 6, 18, 12},
                  QString::number(block.firstQuestion + r),
                  0,
                  6,
                  false,
                  Qt::AlignRight | Qt::AlignVCenter});
            for (int k = 0; k < block.columns.size(); ++k)
                bubble(QStringLiteral("C%1_%2_%3").arg(b + 1).arg(r + 1).arg(k + 1), block.columns[k], y);
        }
    }

    // A caption, and per booklet letter a letter above its bubble Kt<i>, all on bookletRow under
    // the chosen number columns.
    void booklet() {
        const auto& cols = m_sheet.numberColumns;
        const double y = m_sheet.bookletRow;
        text({QStringLiteral("KtBaslik"),
              {cols.first() - 14, y - bubbleRadius - 26, cols.last() - cols.first() + 28, 12},
              QStringLiteral("Kitapçık Türü"),
              0,
              7,
              true});
        for (int i = 0; i < m_sheet.bookletColumns.size(); ++i) {
            const double x = cols[m_sheet.bookletColumns[i]];
            text({QStringLiteral("KtHarf%1").arg(i + 1),
                  {x - 6, y - bubbleRadius - 13, 12, 12},
                  m_sheet.bookletLetters.mid(i, 1),
                  0,
                  7,
                  true});
            bubble(QStringLiteral("Kt%1").arg(i + 1), x, y);
        }
        // On LGS sheets two rules enclose the student block: for digitTop 15.59 one at 188.015,
        // under the session row, and one at 393.745, 4 units above the booklet caption, around the
        // block's 200 to 380.
        if (m_sheet.lgsRules) {
            const double left = cols.first() - bubbleRadius - 14;
            const double right = cols.last() + bubbleRadius + 4;
            const double underNumber = m_sheet.digitTop + 10 * digitPitch + bubbleRadius + 6;
            const double overBooklet = y - bubbleRadius - 30;
            rule(QStringLiteral("Yatay1"), {left, underNumber}, {right, underNumber});
            rule(QStringLiteral("Yatay2"), {left, overBooklet}, {right, overBooklet});
        }
    }

    // Four strips turned a quarter turn, read from the bottom up: the name
    // caption, the name (or dots), the class caption, the class line.
    void studentBlock(bool coded) {
        // Each of the four lines gets a strip a quarter of the block's width (19.5 units for LGS),
        // left to right; even lines are captions, bold at 7 points, odd lines values at 8.
        const QRectF area = m_sheet.studentBlock;
        const double strip = area.width() / 4;
        const QString dots = QString(40, u'.');
        const QString classCaption = m_sheet.spacedClassLine && !coded
                                         ? QStringLiteral("Sınıf          Şube          Öğrenci No")
                                         : QStringLiteral("Sınıf / Şube / Öğrenci No");
        QString nameLine = dots;
        QString classLine = dots;
        if (coded) {
            // arg fills only %1 here, leaving %2 for each field, so "Ad" gives
            // <frxDBDataset1."Ad"> wrapped in brackets as a field reference to the student
            // dataset.
            const QString ds = QStringLiteral("<%1.\"%2\">").arg(codedDatasetName);
            nameLine = QStringLiteral("[%1] [%2]").arg(ds.arg(QStringLiteral("Ad")), ds.arg(QStringLiteral("Soyad")));
            const QString number = QStringLiteral("[%1]").arg(ds.arg(QStringLiteral("OgrNo")));
            const QString cls =
                QStringLiteral("[%1] / [%2]").arg(ds.arg(QStringLiteral("Sinif")), ds.arg(QStringLiteral("Sube")));
            // LGS sheets separate the student number from class and branch by spaces; the other
            // families by a slash.
            classLine = m_sheet.family == SheetFamily::Lgs ? cls + QStringLiteral("     ") + number
                                                           : cls + QStringLiteral(" / ") + number;
        }
        const QStringList lines{QStringLiteral("Adı Soyadı"), nameLine, classCaption, classLine};
        for (int i = 0; i < lines.size(); ++i) {
            const bool caption = i % 2 == 0;
            text({QStringLiteral("Ogrenci%1").arg(i + 1),
                  {area.left() + i * strip, area.top(), strip, area.height()},
                  lines[i],
                  90,
                  caption ? 7.0 : 8.0,
                  caption,
                  Qt::AlignLeft | Qt::AlignVCenter});
        }
    }

    report::Band& m_band;
    const SheetDescription& m_sheet;
    QPointF m_at;
    QString m_suffix;
};

} // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const QList<SheetDescription>& sheetDescriptions() {
    static const QList<SheetDescription> list = makeDescriptions();
    return list;
}

// Each enum value has a description in makeDescriptions, so the fallback to the first one is
// reached only for a value outside the enum.
const SheetDescription& sheetDescription(SheetChoice choice) {
    for (const SheetDescription& d : sheetDescriptions())
        if (d.choice == choice)
            return d;
    return sheetDescriptions().first();
}

// Left and right margins are always 10; top and bottom come from the description.
report::ReportTemplate buildSheetTemplate(const SheetDescription& sheet, bool coded) {
    report::ReportTemplate t;
    t.name = coded ? sheet.codedName : sheet.blankName;
    report::Page& page = t.addPage();
    page.name = QStringLiteral("Page1");
    page.setMargins(10, 10, sheet.topMargin, sheet.bottomMargin);
    // The coded sheet is drawn once, in a band bound to the student dataset, with no name suffix.
    if (coded) {
        report::Band& band =
            page.addBand(report::BandType::MasterData, QStringLiteral("MasterData1"), sheet.codedBandHeight);
        band.dataset = codedDatasetName;
        band.columns = sheet.codedColumns;
        band.columnWidth = sheet.codedColumnWidth;
        SheetPainter(band, sheet, sheet.codedFrame, QString()).paint(true);
    } else {
        report::Band& band =
            page.addBand(report::BandType::ReportTitle, QStringLiteral("ReportTitle1"), sheet.blankBandHeight);
        // The blank sheet is drawn once per blank frame; the first copy has no suffix, the next
        // ones "2", "3" and so on.
        for (int i = 0; i < sheet.blankFrames.size(); ++i)
            SheetPainter(band, sheet, sheet.blankFrames[i], i == 0 ? QString() : QString::number(i + 1)).paint(false);
    }
    return t;
}

// Trims and parses as an integer, then pads to four digits: " 42 " gives 42, then "0042", then
// digits '0', '0', '4', '2'. Text that fails to parse, or a value outside 0 to 9999, returns ok
// false with every digit left null.
CodedNumber codedNumber(const QString& number) {
    CodedNumber result;
    const QString s = number.trimmed();
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok || n < 0 || n > 9999)
        return result;
    const QString digits = QString::number(n).rightJustified(4, u'0');
    for (int c = 0; c < 4; ++c)
        result.digits[c] = digits[c];
    result.ok = true;
    return result;
}

// Only No2..No5 are listed: they give columns 0 to 3, and every other name gives -1.
int markColumn(const QString& objectName) {
    static const QStringList marks{QStringLiteral("No2"), QStringLiteral("No3"), QStringLiteral("No4"),
                                   QStringLiteral("No5")};
    return int(marks.indexOf(objectName));
}

CodedNumberPrinter::CodedNumberPrinter(report::Report& report, double markBase)
    : m_report(report), m_markBase(markBase) {}

// Runs for each object before it prints. The coded mark is only shown or hidden; objects other
// than the No marks are left alone.
void CodedNumberPrinter::beforePrint(report::ReportObject& sender) {
    const int column = markColumn(sender.name);
    if (sender.name == codedMarkName) {
        // A student whose number cannot be coded marks it by hand.
        sender.visible = codedNumber(currentNumber()).ok;
        return;
    }
    if (column < 0)
        return;
    const QString box = QStringLiteral("L%1").arg(column + 2);
    // The same objects print again for every student, so each No mark is shown and its box emptied
    // first; otherwise an earlier uncoded student's hidden mark would carry over.
    sender.visible = true;
    m_report.setMemoText(box, QString());
    const QString number = currentNumber();
    const CodedNumber coded = codedNumber(number);
    // Only column 0 records the number, so each uncoded student is listed once rather than four
    // times.
    if (!coded.ok && column == 0)
        m_uncoded.append(number);
    const QChar digit = coded.digits[column];
    // A null digit means the number could not be coded: the mark is hidden and its box stays
    // empty.
    if (digit.isNull()) {
        sender.visible = false;
        return;
    }
    // Moves the mark to its digit row, keeping its height: with markBase 48.85, digit 4 puts its
    // top at 64 + 48.85 = 112.85. For 40-question sheets 48.85 is about codedFrame y 38.55 plus
    // digitTop 16.72 minus bubbleRadius.
    sender.geometry.moveTop(digitPitch * digit.digitValue() + m_markBase);
    m_report.setMemoText(box, QString(digit));
}

// When the dataset is not found the value is null, so the number is empty and the student is
// printed uncoded.
QString CodedNumberPrinter::currentNumber() const {
    report::Dataset* students = report::Datasets::find(codedDatasetName);
    const QVariant value = students ? students->value(QStringLiteral("OgrNo")) : QVariant();
    // An empty number field is no number 0.
    return value.isNull() ? QString() : value.toString();
}

} // namespace sheets
