/*
 * Prints prepared report pages on a dot-matrix printer as plain text on a fixed character grid.
 * plainTextLines places each non-empty text object onto rows and columns, with place() pushing a
 * text right when it would run into one already on the line. printPlainText sizes each sheet from
 * its page and scales design units to the printer's resolution. It then draws each non-space
 * character in its own grid cell. DotMatrixExporter sends the report to the system's default
 * printer and ignores the file path it is given.
 */
#include "platform/report/export_formats.h"
#include "platform/report/print_fonts.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace report {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// The grid of a dot-matrix page in design units (1/96 inch).
constexpr double charWidth = 9.6;
// At 96 units per inch, 16 units give six lines per inch, and charWidth's 9.6 units give ten
// characters per inch.
constexpr double lineHeight = 16;

// Fills `error` when one was passed and returns false, so callers can return its result directly.
bool fail(QString* error, const QString& message) {
    if (error)
        *error = message;
    return false;
}

void place(QStringList& lines, int line, int column, const QString& text) {
    while (lines.size() <= line)
        lines << QString();
    QString& target = lines[line];
    // Texts never overwrite each other: a later one moves past the earlier.
    int end = int(target.size());
    // Text ends at the last non-space character, and trailing padding does not count.
    while (end > 0 && target[end - 1] == QLatin1Char(' '))
        --end;
    // A column inside existing text moves one past its end, so "Total" with a text asked for at
    // column 3 becomes "Total X".
    if (end > 0 && column <= end)
        column = end + 1;
    target = target.left(end).leftJustified(column, QLatin1Char(' ')) + text;
}

QPageLayout layoutOf(const PreparedPage& page) {
    const QSizeF mm = page.size / unitsPerMm;
    // A wider-than-tall page is given as portrait dimensions with landscape orientation, and with
    // zero margins.
    const bool landscape = mm.width() > mm.height();
    return QPageLayout(QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

QStringList plainTextLines(const PreparedReport& report, int index) {
    QStringList lines;
    // An out-of-range page index gives no lines.
    if (index < 0 || index >= report.pages.size())
        return lines;
    QList<const ReportObject*> texts;
    for (const PreparedItem& item : report.pages[index].items)
        if (item.object.type == ObjectType::Text && !item.object.text.trimmed().isEmpty())
            texts << &item.object;
    // Texts are placed left to right, so a text further left keeps its column and one further
    // right is the one pushed along. The stable sort keeps item order for texts with equal left
    // edges.
    std::stable_sort(texts.begin(), texts.end(), [](const ReportObject* a, const ReportObject* b) {
        return a->geometry.left() < b->geometry.left();
    });
    for (const ReportObject* o : texts) {
        const QRectF g = o->geometry;
        // Each row covers 16 units, so a top of 48 is row 3, and each further line of the text
        // goes one row lower.
        const int firstLine = qRound(g.top() / lineHeight);
        const QStringList parts = o->text.split(QLatin1Char('\n'));
        for (int i = 0; i < parts.size(); ++i) {
            const QString text = parts[i].trimmed();
            int column = qRound(g.left() / charWidth);
            if (o->alignment & Qt::AlignRight)
                column = std::max(column, qRound(g.right() / charWidth) - int(text.size()));
            else if (o->alignment & Qt::AlignHCenter)
                column = std::max(column, qRound(g.center().x() / charWidth) - int(text.size()) / 2);
            place(lines, firstLine + i, column, text);
        }
    }
    for (QString& line : lines)
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    return lines;
}

bool printPlainText(const PreparedReport& report, QPrinter* printer, QString* error) {
    if (report.pages.isEmpty())
        return fail(error, tr("Raporda sayfa yok"));
    // Each sheet is sized before it is started: the first before begin(), later ones before
    // newPage().
    printer->setPageLayout(layoutOf(report.pages.first()));
    QPainter painter;
    if (!painter.begin(printer))
        return fail(error, tr("Çıktı başlatılamadı"));
    QFont font = printFont(QFont(QStringLiteral("Courier New")));
    font.setPixelSize(13);
    // Design units are 1/96 inch, so at 600 dpi the scale is 6.25 and a 9.6-unit cell spans 60
    // device pixels.
    const double scale = printer->resolution() / 96.0;
    for (int p = 0; p < report.pages.size(); ++p) {
        if (p > 0) {
            printer->setPageLayout(layoutOf(report.pages[p]));
            printer->newPage();
        }
        // Saving and restoring around each page keeps the scale from compounding from one page to
        // the next.
        painter.save();
        painter.scale(scale, scale);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QStringList lines = plainTextLines(report, p);
        // Character by character, so the columns keep the printer's fixed
        // pitch whatever the font's own advance.
        for (int l = 0; l < lines.size(); ++l)
            for (int c = 0; c < lines[l].size(); ++c)
                if (!lines[l][c].isSpace())
                    painter.drawText(QRectF(c * charWidth, l * lineHeight, charWidth, lineHeight), Qt::AlignCenter,
                                     QString(lines[l][c]));
        painter.restore();
    }
    painter.end();
    return true;
}

QString DotMatrixExporter::title() const { return tr("Nokta vuruşlu yazıcı"); }

bool DotMatrixExporter::write(const PreparedReport& report, const QString&, QString* error) const {
    // The file path is not used; output always goes to the default printer.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return fail(error, tr("Varsayılan yazıcı bulunamadı."));
    QPrinter printer(info, QPrinter::HighResolution);
    return printPlainText(report, &printer, error);
}

} // namespace report
