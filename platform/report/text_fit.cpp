#include "platform/report/text_fit.h"

#include "platform/report/print_fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

namespace {

// The inner gap that painting leaves left and right of a text.
constexpr double sideGap = 2;
// Printers and PDF place glyphs without the screen's hinting, so the widths
// measured here get a little room to spare.
constexpr double spare = 1.02;

// A text is measured in the font pages print it with (print_fonts.h), twice:
// at the size the 96 dpi preview draws it, whose line heights come in whole
// pixels, and at a large size scaled down, as print and PDF draw it. The
// larger of the two must fit. A line's width is the sum of its characters'
// widths: data rows measure thousands of short texts in the same few fonts,
// and kerning only ever narrows the texts a report prints.
class Measure {
public:
    explicit Measure(const QFont& font) : m_fonts(fonts(font)) {}

    QSizeF line(const QStringList& lines) const {
        double width = 0;
        for (const QString& l : lines) {
            double w = 0;
            for (const QChar c : l)
                w += advance(c);
            width = std::max(width, w);
        }
        return {width * spare, height(int(lines.size()))};
    }

    QSizeF wrapped(const QString& text, double width, int flags) const {
        const QRectF a = m_fonts->hinted.boundingRect(QRectF(0, 0, width / spare, 1e6), flags | Qt::TextWordWrap, text);
        const QRectF b = m_fonts->plain.boundingRect(QRectF(0, 0, width / spare * Scale, 1e6 * Scale),
                                                     flags | Qt::TextWordWrap, text);
        return {std::max(a.width(), b.width() / Scale) * spare, std::max(a.height(), b.height() / Scale)};
    }

    double height(int lines) const { return m_fonts->height + m_fonts->lineSpacing * std::max(0, lines - 1); }
    const QFont& font() const { return m_fonts->font; }

private:
    static constexpr double Scale = 8;

    struct Fonts {
        Fonts(const QFont& font, QPaintDevice* device)
            : font(font), hinted(printFont(font), device), plain(unhinted(printFont(font)), device),
              height(std::max(hinted.height(), plain.height() / Scale)),
              lineSpacing(std::max(hinted.lineSpacing(), plain.lineSpacing() / Scale)) {}
        QFont font;
        QFontMetricsF hinted;
        QFontMetricsF plain;
        double height;
        double lineSpacing;
        QHash<char16_t, double> advances;
    };

    static QFont unhinted(const QFont& font) {
        QFont f = font;
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setPointSizeF(font.pointSizeF() * Scale);
        return f;
    }

    double advance(QChar c) const {
        auto it = m_fonts->advances.constFind(c.unicode());
        if (it == m_fonts->advances.constEnd())
            it = m_fonts->advances.insert(c.unicode(), std::max(m_fonts->hinted.horizontalAdvance(c),
                                                                m_fonts->plain.horizontalAdvance(c) / Scale));
        return *it;
    }

    // Metrics for a 96 dpi device, where one pixel is one design unit, built
    // once per font.
    static Fonts* fonts(const QFont& font) {
        static QImage device = [] {
            QImage image(1, 1, QImage::Format_RGB32);
            const int dotsPerMeter = qRound(96 / 0.0254);
            image.setDotsPerMeterX(dotsPerMeter);
            image.setDotsPerMeterY(dotsPerMeter);
            return image;
        }();
        static QHash<QFont, std::shared_ptr<Fonts>> cache;
        auto it = cache.find(font);
        if (it == cache.end())
            it = cache.insert(font, std::make_shared<Fonts>(font, &device));
        return it->get();
    }

    Fonts* m_fonts;
};

QFont sized(const QFont& font, double points) {
    QFont f = font;
    f.setPointSizeF(points);
    return f;
}

// Sizes are tried in half points.
double halfPointsBelow(double points) { return std::floor(points * 2 - 1e-6) / 2; }

} // namespace

TextFit fitText(const ReportObject& o) {
    TextFit fit;
    fit.font = o.font;
    fit.wordWrap = o.wordWrap;
    if (o.text.isEmpty())
        return fit;
    const int turn = ((o.rotation % 360) + 360) % 360;
    QSizeF room = (turn == 90 || turn == 270) ? o.geometry.size().transposed() : o.geometry.size();
    room.setWidth(room.width() - 2 * sideGap);
    const double slack = 0.01;
    const QStringList lines = o.text.split(QLatin1Char('\n'));
    const int flags = int(o.alignment);
    auto fits = [&](const QSizeF& s) {
        return s.width() <= room.width() + slack && s.height() <= room.height() + slack;
    };
    auto fitsWrapped = [&](const Measure& m) { return fits(m.wrapped(o.text, std::max(1.0, room.width()), flags)); };
    // Wrapping needs room for one line more than the text has.
    auto roomToWrap = [&](const Measure& m) { return m.height(int(lines.size()) + 1) <= room.height() + slack; };

    const double own = o.font.pointSizeF() > 0 ? o.font.pointSizeF() : 10;
    const Measure ownMeasure(o.font);
    const QSizeF ownSize = ownMeasure.line(lines);
    if (fits(ownSize) || (o.wordWrap && roomToWrap(ownMeasure) && fitsWrapped(ownMeasure)))
        return fit;
    // The width and height of a line grow with the size: the largest size
    // that holds the text on its lines is about the room's share of them.
    const double share =
        std::min(room.width() / std::max(ownSize.width(), 1e-6), room.height() / std::max(ownSize.height(), 1e-6));
    const double oneLine = std::min(halfPointsBelow(own), std::floor(own * share * 2) / 2);
    for (double size = halfPointsBelow(own); size >= minimumFitPoints - 1e-9; size -= 0.5) {
        const Measure m(sized(o.font, size));
        if ((size <= oneLine && fits(m.line(lines))) || (o.wordWrap && roomToWrap(m) && fitsWrapped(m))) {
            fit.font = m.font();
            return fit;
        }
    }
    const Measure smallest(sized(o.font, std::min(own, minimumFitPoints)));
    fit.font = smallest.font();
    fit.wordWrap = true;
    fit.fits = fitsWrapped(smallest);
    return fit;
}

void alignFixedPitchColumns(const QList<QPair<double, ReportObject*>>& designed) {
    // Left edges to 1/100 of a unit, as designs keep them, and designed sizes.
    QHash<QPair<qint64, double>, QList<ReportObject*>> columns;
    for (const auto& [size, o] : designed)
        if (o->type == ObjectType::Text && o->rotation % 360 == 0 &&
            !(o->alignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)) && printsFixedPitch(o->font))
            columns[{qRound64(o->geometry.left() * 100), size}].append(o);
    for (const QList<ReportObject*>& column : std::as_const(columns)) {
        double smallest = column.first()->font.pointSizeF();
        for (const ReportObject* o : column)
            smallest = std::min(smallest, o->font.pointSizeF());
        for (ReportObject* o : column)
            o->font.setPointSizeF(smallest);
    }
}

bool applyTextFit(ReportObject& o) {
    const TextFit fit = fitText(o);
    o.font = fit.font;
    o.wordWrap = fit.wordWrap;
    return fit.fits;
}

} // namespace report
