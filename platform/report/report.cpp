/*
 * Lays out a report template into prepared pages. Report::prepare runs a Runner over its own
 * ReportTemplate, built from the report's content, so every edit made during a run goes to that
 * working template. Runner::run applies stored memo texts and variables, hides columns that stay
 * empty, and compiles each band's objects into parsed templates, expressions and aggregate wiring.
 * It loads a script only when one is needed, then walks each page's chains of group headers, data
 * band and group footers, flowing bands down the page and starting new pages when they don't fit.
 * Any failure throws Abort, which run turns into the report's error. While a run lasts,
 * Report::m_running points at the working template, so findObject and setMemoText reach what is
 * being printed.
 */
#include "platform/report/report.h"

#include "platform/report/picture_cache.h"
#include "platform/report/report_dataset.h"
#include "platform/report/report_expression.h"
#include "platform/report/report_script.h"
#include "platform/report/text_fit.h"

#include <QCoreApplication>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {
// Looks up translations of the report's messages under the "report" context.
QString tr(const char* text) { return QCoreApplication::translate("report", text); }

// Thrown from any depth of compiling or layout and caught only in Runner::run, which clears the
// output and stores the message; it is how every failure ends a run.
struct Abort {
    QString message;
};

// A chart's category and value are evaluated for each row of the band that feeds it, giving one
// bar per row. The bars are copied into the chart's item when its own band prints, then cleared.
struct ChartState {
    Expression category;
    Expression value;
    QList<QPair<QString, double>> bars;
};

// Each text keeps the string its template was parsed from, and each picture keeps its field
// expression and decoded fixed picture. prepareItem compares these with the object at print time
// and parses or decodes again only when a handler changed them.
struct CompiledObject {
    QString source; // the text the template was parsed from
    TextTemplate text;
    QString pictureSource; // the data field the picture was parsed from
    Expression picture;
    QByteArray fixedBytes;
    QImage fixedPicture;
    std::shared_ptr<ChartState> chart;
};

// Owned aggregates and charts belong to objects in this band and are reset after it prints. Fed
// ones are given each row of this data band; an aggregate can be owned by a footer and fed by the
// data band above it.
struct BandInfo {
    QList<CompiledObject> objects;
    Expression condition;
    Dataset* dataset = nullptr;
    QList<std::shared_ptr<Aggregate>> owned; // printed in this band
    QList<std::shared_ptr<ChartState>> ownedCharts;
    QList<std::shared_ptr<Aggregate>> fed; // fed by this band's rows
    QList<std::shared_ptr<ChartState>> fedCharts;
};

// For group headers A and B, a data band, then footers fB and fA, groups is [A, B] and footers is
// [fB, fA], so footers[0] closes B. A footer list shorter than groups leaves the outer groups
// without footers.
struct Chain {
    QList<Band*> groups;
    Band* master = nullptr;
    QList<Band*> footers; // footers[i] closes groups[groups.size() - 1 - i]
};

struct PageLayout {
    Band *title = nullptr, *header = nullptr, *footer = nullptr, *columnFooter = nullptr, *summary = nullptr;
    QList<Chain> chains;
    // Set when any header object's text contains "pagevalue(", matched without regard to case;
    // such a header is printed only once the page's rows are known.
    bool headerWaitsForRows = false; // it names what the page's rows share
};

// A data row printed on the current page.
struct PageRow {
    // The row index at the moment the row printed, so the waiting header can be evaluated with the
    // rows of its own page.
    Dataset* dataset = nullptr;
    int position = 0;
};
} // namespace

// Runs one pass over the report. It answers field and name lookups for expressions as an
// ExpressionContext and serves scripts as a ScriptEnvironment. All layout state lives here, so
// prepare can start a second pass from scratch.
class Report::Runner : public ExpressionContext, public ScriptEnvironment {
public:
    // On the first pass totalPages is 0; prepare passes the real count only to a second runner.
    Runner(Report& report, int totalPages) : m_report(report), m_work(report.m_content), m_totalPages(totalPages) {}

    bool askedForTotalPages() const { return m_askedTotal; }

    // The order of steps matters. Memo texts are applied before compiling so their templates are
    // parsed. Variables are set before collapsing columns, because columnEmpty evaluates texts
    // that may name them. Collapsing comes before compiling and layout so that hidden objects and
    // shifted edges are what gets printed.
    bool run() {
        // Handlers reach the running copy through the report until the run
        // ends, however it ends.
        m_report.m_running = &m_work;
        const auto release = qScopeGuard([this] { m_report.m_running = nullptr; });
        try {
            // Memo texts are keyed in lower case and applied to the working template only; keys
            // naming no text object are ignored.
            for (auto it = m_report.m_memoTexts.constBegin(); it != m_report.m_memoTexts.constEnd(); ++it)
                if (ReportObject* o = m_work.findObject(it.key()); o && o->type == ObjectType::Text)
                    o->text = it.value();
            for (const Variable& v : m_work.variables)
                setVariable(v.name, v.value);
            for (Page& page : m_work.pages)
                collapseEmptyColumns(page);
            compile();
            if (needsScript()) {
                m_script = std::make_unique<ScriptHost>(*this);
                QString error;
                if (!m_script->load(m_work.script, m_work, &error))
                    throw Abort{error};
            }
            for (Page& page : m_work.pages)
                runPage(page);
        } catch (const Abort& a) {
            // Variables are still handed back after a failure, so a caller can read what was set
            // before the run stopped.
            m_report.m_prepared.clear();
            m_report.m_error = tr("Rapor hazırlanamadı: %1").arg(a.message);
            m_report.m_variables = m_variables;
            return false;
        }
        // Output and variables reach the report only when every page was laid out.
        m_report.m_prepared = m_output;
        m_report.m_variables = m_variables;
        return true;
    }

    // ExpressionContext
    bool field(const QString& dataset, const QString& field, QVariant* value, QString* error) override {
        Dataset* d = Datasets::find(dataset);
        if (!d) {
            *error = tr("'%1' adlı veri kümesi bulunamadı").arg(dataset);
            return false;
        }
        if (!d->hasField(field)) {
            *error = tr("'%1' veri kümesinde '%2' alanı yok").arg(dataset, field);
            return false;
        }
        *value = d->value(field);
        return true;
    }

    // Special names are matched in any case. Line counts rows since the chain or innermost group
    // last opened, Line# counts all rows of the run, and Page and Page# give the current output
    // page. Anything else is looked up among the variables; an unknown name returns false without
    // an error text.
    bool name(const QString& identifier, QVariant* value) override {
        const QString lower = identifier.toLower();
        if (lower == QLatin1String("line")) {
            *value = m_line;
            return true;
        }
        if (lower == QLatin1String("line#")) {
            *value = m_lineAll;
            return true;
        }
        if (lower == QLatin1String("page") || lower == QLatin1String("page#")) {
            *value = m_pageNumber;
            return true;
        }
        // Marks the run so prepare knows a second pass is needed; during the first pass the value
        // given is 0.
        if (lower == QLatin1String("totalpages#")) {
            m_askedTotal = true;
            *value = m_totalPages;
            return true;
        }
        const auto it = m_variables.constFind(lower);
        if (it == m_variables.constEnd())
            return false;
        *value = *it;
        return true;
    }

    // ScriptEnvironment
    bool evaluate(const QString& expression, QVariant* value, QString* error) override {
        auto it = m_scriptExpressions.find(expression);
        if (it == m_scriptExpressions.end()) {
            Expression e;
            if (!e.parse(expression, error))
                return false;
            it = m_scriptExpressions.insert(expression, e);
        }
        return it->evaluate(*this, value, error);
    }
    // Walks the current page's rows only while the waiting header is printed. There, each recorded
    // dataset is set to its recorded row before atRow runs, and the first rows are shown again
    // afterwards so the rest of the header sees the page's first row. At any other time the base
    // behaviour applies.
    bool forEachPageRow(const std::function<bool()>& atRow, QString* error) override {
        if (!m_atPageRows || m_pageRows.isEmpty())
            return ExpressionContext::forEachPageRow(atRow, error);
        for (const PageRow& r : m_pageRows) {
            r.dataset->setPosition(r.position);
            if (!atRow())
                return false;
        }
        showFirstPageRows();
        return true;
    }
    // Variable names are lower-cased on both read and write, so scripts and expressions may use
    // any case.
    QVariant variable(const QString& name) override { return m_variables.value(name.toLower()); }
    void setVariable(const QString& name, const QVariant& value) override { m_variables.insert(name.toLower(), value); }
    ReportObject* findObject(const QString& name) override { return m_work.findObject(name); }
    Band* findBand(const QString& name) override { return m_work.findBand(name); }

private:
    // A script host is created only when there is non-blank script text or any OnBeforePrint
    // handler on the report, a page, a band or an object. Every call into m_script is guarded by a
    // non-empty handler check, so m_script is only used when it exists.
    bool needsScript() const {
        if (!m_work.script.trimmed().isEmpty() || !m_work.onBeforePrint.isEmpty())
            return true;
        for (const Page& p : m_work.pages) {
            if (!p.onBeforePrint.isEmpty())
                return true;
            for (const Band& b : p.bands) {
                if (!b.onBeforePrint.isEmpty())
                    return true;
                for (const ReportObject& o : b.objects)
                    if (!o.onBeforePrint.isEmpty())
                        return true;
            }
        }
        return false;
    }

    // ------------------------------------------------------------ compiling

    static QString where(const ReportObject& o) { return tr(" (nesne %1)").arg(o.name); }

    // Checks every dataset and field a template or expression names before any page is laid out,
    // so a misspelled field stops the run during compiling rather than at its first printed row.
    void checkFields(const QList<QPair<QString, QString>>& fields, const QString& context) {
        for (const auto& f : fields) {
            Dataset* d = Datasets::find(f.first);
            if (!d)
                throw Abort{tr("'%1' adlı veri kümesi bulunamadı").arg(f.first) + context};
            if (!d->hasField(f.second))
                throw Abort{tr("'%1' veri kümesinde '%2' alanı yok").arg(f.first, f.second) + context};
        }
    }

    // Parse errors and unknown fields both end the run with the given context appended.
    void parseExpression(Expression& e, const QString& text, const QString& context) {
        QString error;
        if (!e.parse(text, &error))
            throw Abort{error + context};
        checkFields(e.fields(), context);
    }

    // Aggregates and charts that name a band must name a data band; any other band type is
    // rejected like a missing one.
    Band* dataBandNamed(const QString& name, const QString& context) {
        Band* b = m_work.findBand(name);
        if (!b || b->type != BandType::MasterData)
            throw Abort{tr("'%1' adlı veri bandı yok").arg(name) + context};
        return b;
    }

    // True when the text prints nothing or 0 for every row of the dataset.
    bool columnEmpty(const ReportObject& o, Dataset* ds) {
        TextTemplate text;
        QString error;
        if (!text.parse(o.text, &error))
            throw Abort{error + tr(" (nesne %1)").arg(o.name)};
        const int saved = ds->position();
        const auto restore = qScopeGuard([&] { ds->setPosition(saved); });
        for (ds->first(); !ds->atEnd(); ds->next()) {
            QString out;
            if (!text.evaluate(*this, o.displayFormat, o.hideZeros, &out, &error))
                throw Abort{error + tr(" (nesne %1)").arg(o.name)};
            bool isNumber = false;
            const double value = out.trimmed().toDouble(&isNumber);
            if (!out.trimmed().isEmpty() && !(isNumber && value == 0))
                return false;
        }
        return true;
    }

    // Gathers the left and right edges of visible, collapse-flagged objects in data bands whose
    // text is empty on every row. Each such interval is then removed from every band of the page:
    // objects inside it are hidden, objects to its right move left by its width, and objects
    // ending at its right edge shrink. For an empty column from 100 to 140, an object at 150–200
    // moves to 110–160 and one spanning 20–140 becomes 20–100.
    void collapseEmptyColumns(Page& page) {
        QList<QPair<double, double>> empty; // left and right edges
        for (Band& b : page.bands) {
            if (b.type != BandType::MasterData || b.dataset.isEmpty())
                continue;
            Dataset* ds = Datasets::find(b.dataset);
            for (const ReportObject& o : b.objects)
                if (ds && o.collapseWhenEmpty && o.visible && columnEmpty(o, ds))
                    empty << qMakePair(o.geometry.left(), o.geometry.right());
        }
        // From the right, so that the edges still to come stay where they were.
        std::sort(empty.begin(), empty.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        // Tolerance in page units, so edges that differ only by rounding still count as aligned.
        constexpr double near = 0.5;
        for (const auto& [left, right] : empty) {
            const double width = right - left;
            for (Band& b : page.bands) {
                for (ReportObject& o : b.objects) {
                    QRectF& g = o.geometry;
                    if (g.left() >= left - near && g.right() <= right + near)
                        o.visible = false;
                    else if (g.left() >= right - near)
                        g.moveLeft(g.left() - width);
                    else if (std::abs(g.right() - right) <= near)
                        g.setWidth(g.width() - width);
                }
            }
        }
    }

    // Bands are sorted into a layout in design order; a later title, header, footer, column footer
    // or summary replaces an earlier one. A group header or data band starts a new chain when the
    // last chain already has its data band. A group footer joins the last chain only after its
    // data band and while it has fewer footers than groups; otherwise the run ends.
    void compile() {
        // Every band gets its entry first: compiling an object adds to the
        // entries of other bands, and the hash must not grow meanwhile.
        for (Page& page : m_work.pages)
            for (Band& b : page.bands)
                m_bands.insert(&b, BandInfo{});
        for (Page& page : m_work.pages) {
            PageLayout layout;
            for (Band& b : page.bands) {
                switch (b.type) {
                case BandType::ReportTitle:
                    layout.title = &b;
                    break;
                case BandType::PageHeader:
                    layout.header = &b;
                    break;
                case BandType::PageFooter:
                    layout.footer = &b;
                    break;
                case BandType::ColumnFooter:
                    layout.columnFooter = &b;
                    break;
                case BandType::ReportSummary:
                    layout.summary = &b;
                    break;
                case BandType::GroupHeader:
                    if (layout.chains.isEmpty() || layout.chains.last().master)
                        layout.chains.append(Chain{});
                    layout.chains.last().groups.append(&b);
                    break;
                case BandType::MasterData:
                    if (layout.chains.isEmpty() || layout.chains.last().master)
                        layout.chains.append(Chain{});
                    layout.chains.last().master = &b;
                    break;
                case BandType::GroupFooter:
                    if (layout.chains.isEmpty() || !layout.chains.last().master ||
                        layout.chains.last().footers.size() >= layout.chains.last().groups.size())
                        throw Abort{tr("'%1' grup alt bandının grup başlığı yok").arg(b.name)};
                    layout.chains.last().footers.append(&b);
                    break;
                }
            }
            // Group headers at the end of a page with no data band after them end the run.
            for (const Chain& c : layout.chains)
                if (!c.master)
                    throw Abort{tr("'%1' grup başlığının altında veri bandı yok").arg(c.groups.first()->name)};
            if (layout.header)
                for (const ReportObject& o : layout.header->objects)
                    if (o.text.contains(QLatin1String("pagevalue("), Qt::CaseInsensitive))
                        layout.headerWaitsForRows = true;
            m_layouts.insert(&page, layout);

            // The bands are visited again after the layout is stored, because compiling objects
            // needs the chains to find the nearest data band.
            for (Band& b : page.bands) {
                BandInfo& info = m_bands[&b];
                Band* nearest = nearestDataBand(layout, &b);
                // A data band with no dataset name prints one row; one that names a dataset must
                // find it.
                if (b.type == BandType::MasterData && !b.dataset.isEmpty()) {
                    info.dataset = Datasets::find(b.dataset);
                    if (!info.dataset)
                        throw Abort{tr("'%1' adlı veri kümesi bulunamadı").arg(b.dataset) +
                                    tr(" (bant %1)").arg(b.name)};
                }
                // A group header's condition is its group key, evaluated for every row.
                if (b.type == BandType::GroupHeader)
                    parseExpression(info.condition, b.condition, tr(" (bant %1)").arg(b.name));
                for (const ReportObject& o : b.objects)
                    info.objects.append(compileObject(o, b, nearest, info));
            }
        }
    }

    // The data band whose rows an aggregate without a band name counts.
    Band* nearestDataBand(const PageLayout& layout, const Band* band) const {
        for (const Chain& c : layout.chains) {
            if (c.master == band || c.groups.contains(band) || c.footers.contains(band))
                return c.master;
        }
        return layout.chains.isEmpty() ? nullptr : layout.chains.first().master;
    }

    // Aggregates in a text count the rows of the nearest data band when they name no band or name
    // "0", and count the rows of the named data band otherwise. They are always owned by the band
    // holding the object; when no source band is found they are never fed. A chart is fed by its
    // source band unless it sits in that same band.
    CompiledObject compileObject(const ReportObject& o, const Band& band, Band* nearest, BandInfo& info) {
        CompiledObject c;
        const QString context = where(o);
        switch (o.type) {
        case ObjectType::Text: {
            QString error;
            c.source = o.text;
            if (!c.text.parse(o.text, &error))
                throw Abort{error + context};
            checkFields(c.text.fields(), context);
            for (const auto& agg : c.text.aggregates()) {
                Band* source = agg->band.isEmpty() || agg->band == QLatin1String("0")
                                   ? nearest
                                   : dataBandNamed(agg->band, context);
                info.owned.append(agg);
                if (source)
                    m_bands[source].fed.append(agg);
            }
            break;
        }
        case ObjectType::Picture:
            c.pictureSource = o.dataField;
            if (!o.dataField.isEmpty())
                parseExpression(c.picture, o.dataField, context);
            c.fixedBytes = o.pictureData;
            // A fixed picture is decoded once here, at the object's designed size, and reused for
            // every print.
            if (!o.pictureData.isEmpty())
                c.fixedPicture = m_pictures.picture(o.pictureData, o.geometry.size());
            break;
        case ObjectType::Chart: {
            c.chart = std::make_shared<ChartState>();
            parseExpression(c.chart->category, o.categoryExpression, context);
            parseExpression(c.chart->value, o.valueExpression, context);
            Band* source = o.dataBand.isEmpty() ? nearest : dataBandNamed(o.dataBand, context);
            info.ownedCharts.append(c.chart);
            if (source && source != &band)
                m_bands[source].fedCharts.append(c.chart);
            break;
        }
        default:
            break;
        }
        return c;
    }

    // ------------------------------------------------------------ layout

    void runPage(Page& page) {
        m_page = &page;
        m_layout = m_layouts.value(&page);
        m_area = page.printableUnits();
        m_firstOfTemplatePage = true;
        startPage();
        for (Chain& chain : m_layout.chains)
            runChain(chain);
        if (m_layout.summary) {
            flushColumns();
            flow(*m_layout.summary);
        }
        endPage();
    }

    // A hidden footer or column footer takes no room from the data area.
    double footerHeight() const { return m_layout.footer && m_layout.footer->visible ? m_layout.footer->height : 0; }
    double columnFooterHeight() const {
        return m_layout.columnFooter && m_layout.columnFooter->visible ? m_layout.columnFooter->height : 0;
    }
    // Data bands flow down to this line, leaving room for the column footer and the page footer.
    double limit() const { return m_area.bottom() - footerHeight() - columnFooterHeight(); }

    // Opens an output page and advances the page number. The page handler runs before the title
    // and header are placed, so it can change them. The title prints only on the first output page
    // of this page template. A header that waits for rows keeps its height and the index at which
    // its items will be inserted.
    void startPage() {
        m_output.pages.append(PreparedPage{m_page->sizeUnits(), {}});
        ++m_pageNumber;
        m_y = m_area.top();
        m_pageHasData = false;
        if (!m_page->onBeforePrint.isEmpty())
            callScript([&](QString* e) { return m_script->callPage(m_page->onBeforePrint, m_pageNumber, e); });
        if (m_firstOfTemplatePage && m_layout.title)
            place(*m_layout.title);
        m_firstOfTemplatePage = false;
        m_pageRows.clear();
        if (m_layout.header && m_layout.headerWaitsForRows && m_layout.header->visible) {
            // Printed when the page is full; its place is kept.
            m_headerPending = true;
            m_headerY = m_y;
            m_headerAt = m_output.pages.last().items.size();
            m_y += m_layout.header->height;
        } else if (m_layout.header) {
            place(*m_layout.header);
        }
    }

    // Each dataset of the page's rows on its first row there, as it stood
    // when the page began.
    void showFirstPageRows() {
        QSet<Dataset*> seen;
        for (const PageRow& r : m_pageRows)
            if (!seen.contains(r.dataset)) {
                seen.insert(r.dataset);
                r.dataset->setPosition(r.position);
            }
    }

    // Saves the current row of every dataset seen on the page and shows the page's first rows,
    // then emits the header at its reserved place. Afterwards the guard puts the datasets back.
    // For example, with 3 title items and 10 row items the header's 2 items land at 13 and 14 and
    // are moved to 3 and 4, so the header is drawn under the rows.
    void printWaitingHeader() {
        m_headerPending = false;
        QList<PageRow> saved;
        for (const PageRow& r : m_pageRows)
            if (std::none_of(saved.begin(), saved.end(), [&](const PageRow& s) { return s.dataset == r.dataset; }))
                saved << PageRow{r.dataset, r.dataset->position()};
        const auto restore = qScopeGuard([&] {
            m_atPageRows = false;
            for (const PageRow& s : saved)
                s.dataset->setPosition(s.position);
        });
        showFirstPageRows();
        m_atPageRows = true;
        QList<PreparedItem>& items = m_output.pages.last().items;
        const qsizetype before = items.size();
        emitBand(*m_layout.header, QPointF(m_area.left(), m_headerY));
        // The header goes under what the rows drew, as if printed first.
        const QList<PreparedItem> header = items.mid(before);
        items.remove(before, header.size());
        for (qsizetype i = 0; i < header.size(); ++i)
            items.insert(m_headerAt + i, header[i]);
    }

    // The waiting header prints first, so it sees only this page's rows. The column footer goes
    // directly under the last content at the cursor, while the page footer goes at the bottom of
    // the printable area.
    void endPage() {
        if (m_headerPending)
            printWaitingHeader();
        flushColumns();
        if (m_layout.columnFooter)
            place(*m_layout.columnFooter);
        if (m_layout.footer) {
            m_y = m_area.bottom() - footerHeight();
            place(*m_layout.footer);
        }
    }

    void newPage() {
        endPage();
        startPage();
    }

    // Prints a band at the cursor and moves the cursor below it.
    void place(Band& band) {
        if (emitBand(band, QPointF(m_area.left(), m_y)))
            m_y += band.height;
    }

    // Like place, starting a new page first when the band does not fit.
    void flow(Band& band) {
        if (m_y + band.height > limit() + 0.01 && m_pageHasData)
            newPage();
        place(band);
        m_pageHasData = true;
    }

    // Moves the cursor below the current row of columns when it holds at least one cell; a full
    // row reaches here with m_column equal to the column count, so the cursor moves once per row.
    void flushColumns() {
        if (m_column > 0 && m_columnBand)
            m_y += m_columnBand->height;
        m_column = 0;
    }

    // Without a set width the area is shared; for width 180, 3 columns and gap 10 each column is
    // (180 − 20) / 3 ≈ 53.3.
    double columnWidth(const Band& b) const {
        if (b.columnWidth > 0)
            return b.columnWidth;
        return (m_area.width() - b.columnGap * (b.columns - 1)) / b.columns;
    }

    // Counts the row and records it for a waiting header. A multi-column band fills columns left
    // to right and checks for a new page only when a row of columns starts; changing to another
    // band first closes that band's partial row. After the band is emitted, the aggregates and
    // charts it feeds take this row.
    void printRow(Band& master) {
        ++m_line;
        ++m_lineAll;
        if (Dataset* ds = m_bands[&master].dataset; ds && m_headerPending)
            m_pageRows << PageRow{ds, ds->position()};
        if (master.columns <= 1) {
            flow(master);
        } else {
            if (m_columnBand != &master)
                flushColumns();
            m_columnBand = &master;
            if (m_column == 0 && m_y + master.height > limit() + 0.01 && m_pageHasData)
                newPage();
            const double x = m_area.left() + m_column * (columnWidth(master) + master.columnGap);
            emitBand(master, QPointF(x, m_y));
            m_pageHasData = true;
            if (++m_column >= master.columns)
                flushColumns();
        }
        BandInfo& info = m_bands[&master];
        QString error;
        for (const auto& agg : info.fed)
            if (!agg->feed(*this, &error))
                throw Abort{error};
        for (const auto& chart : info.fedCharts) {
            QVariant category, value;
            if (!chart->category.evaluate(*this, &category, &error) || !chart->value.evaluate(*this, &value, &error))
                throw Abort{error};
            chart->bars.append({displayText(category), toNumber(value)});
        }
    }

    // Group keys are compared as display text, so values that display alike count as the same
    // group.
    QString groupValue(Band* group) {
        QVariant v;
        QString error;
        if (!m_bands[group].condition.evaluate(*this, &v, &error))
            throw Abort{error + tr(" (bant %1)").arg(group->name)};
        return displayText(v);
    }

    // Converts a group level to a footer index; with 3 groups and 2 footers, level 0 gives index
    // 2, which is out of range, so the outermost group has no footer.
    Band* footerFor(const Chain& chain, int level) const {
        const int index = chain.groups.size() - 1 - level;
        return index >= 0 && index < chain.footers.size() ? chain.footers[index] : nullptr;
    }

    // Prints footers from the innermost group outwards down to fromLevel, closing any partial row
    // of columns first.
    void closeGroups(const Chain& chain, int fromLevel) {
        for (int level = chain.groups.size() - 1; level >= fromLevel; --level) {
            if (Band* f = footerFor(chain, level)) {
                flushColumns();
                flow(*f);
            }
        }
    }

    // Height of the group starting at the current row at `level`, for
    // keeping it on one page.
    double groupHeight(const Chain& chain, int level, Dataset* ds) {
        const int start = ds->position();
        QStringList keys;
        for (int l = 0; l <= level; ++l)
            keys << groupValue(chain.groups[l]);
        QStringList inner;
        double height = 0;
        int rows = 0;
        while (!ds->atEnd()) {
            QStringList now;
            for (int l = 0; l <= level; ++l)
                now << groupValue(chain.groups[l]);
            if (now != keys)
                break;
            QStringList innerNow;
            for (int l = level + 1; l < chain.groups.size(); ++l)
                innerNow << groupValue(chain.groups[l]);
            for (int l = 0; l < innerNow.size(); ++l) {
                if (rows == 0 || innerNow.mid(0, l + 1) != inner.mid(0, l + 1)) {
                    const int g = level + 1 + l;
                    height += chain.groups[g]->height;
                    if (Band* f = footerFor(chain, g))
                        height += f->height;
                }
            }
            inner = innerNow;
            ++rows;
            ds->next();
        }
        ds->setPosition(start);
        const int columns = std::max(1, chain.master->columns);
        height += std::ceil(double(rows) / columns) * chain.master->height;
        height += chain.groups[level]->height;
        if (Band* f = footerFor(chain, level))
            height += f->height;
        return height;
    }

    // Resets Line so it counts rows within the innermost group. Each header may start a new page,
    // either unconditionally or when keepTogether finds that its whole group would pass the limit;
    // neither happens on a page without data yet.
    void openGroups(const Chain& chain, int fromLevel, Dataset* ds) {
        m_line = 0;
        for (int level = fromLevel; level < chain.groups.size(); ++level) {
            Band* g = chain.groups[level];
            flushColumns();
            if (g->startNewPage && m_pageHasData)
                newPage();
            else if (g->keepTogether && m_pageHasData && ds && m_y + groupHeight(chain, level, ds) > limit() + 0.01)
                newPage();
            flow(*g);
        }
    }

    // Without a dataset the chain prints once: all headers, one row, all footers. With a dataset
    // an empty one prints nothing, not even headers. Each row's keys are compared with the
    // previous row's; the first differing level closes the groups from there inwards and opens
    // them again. Keys [2024, Jan] followed by [2024, Feb] close and reopen level 1 only. The
    // dataset is left on the row it held before the chain.
    void runChain(Chain& chain) {
        Band& master = *chain.master;
        Dataset* ds = m_bands[&master].dataset;
        m_line = 0;
        if (!ds) {
            openGroups(chain, 0, nullptr);
            printRow(master);
            closeGroups(chain, 0);
            return;
        }
        const int saved = ds->position();
        ds->first();
        QStringList previous;
        int previousRow = -1;
        while (!ds->atEnd()) {
            QStringList keys;
            for (Band* g : chain.groups)
                keys << groupValue(g);
            int changed = 0;
            if (previousRow >= 0) {
                changed = chain.groups.size();
                for (int l = 0; l < keys.size(); ++l) {
                    if (keys[l] != previous[l]) {
                        changed = l;
                        break;
                    }
                }
                if (changed < chain.groups.size()) {
                    // Footers print with the last row of their group current.
                    const int here = ds->position();
                    ds->setPosition(previousRow);
                    closeGroups(chain, changed);
                    ds->setPosition(here);
                }
            }
            if (previousRow < 0 || changed < chain.groups.size())
                openGroups(chain, changed, ds);
            printRow(master);
            previous = keys;
            previousRow = ds->position();
            ds->next();
        }
        // After the last row, every group is closed with that row current, and the dataset returns
        // to the position it had before the chain.
        if (previousRow >= 0) {
            ds->setPosition(previousRow);
            closeGroups(chain, 0);
        }
        flushColumns();
        ds->setPosition(saved);
    }

    // ------------------------------------------------------------ objects

    template <typename F> void callScript(F call) {
        QString error;
        if (!call(&error))
            throw Abort{error};
    }

    // The band's handler runs even when the band is hidden and may change its visibility. For each
    // object, geometry, text, data field and picture bytes are saved, handlers may change them for
    // this print, and they are restored afterwards so the next print starts from the design. Owned
    // aggregates that are not running and owned charts are reset afterwards, so totals in a footer
    // cover only the rows fed since it last printed.
    bool emitBand(Band& band, const QPointF& origin) {
        if (!band.onBeforePrint.isEmpty())
            callScript([&](QString* e) { return m_script->callBand(band.onBeforePrint, band.name, e); });
        if (!band.visible)
            return false;
        BandInfo& info = m_bands[&band];
        PreparedPage& page = m_output.pages.last();
        const qsizetype firstItem = page.items.size();
        QList<double> designedSizes;
        for (int i = 0; i < band.objects.size(); ++i) {
            ReportObject& o = band.objects[i];
            const QRectF geometry = o.geometry;
            const QString text = o.text;
            const QString dataField = o.dataField;
            const QByteArray pictureData = o.pictureData;
            if (m_report.m_beforePrint)
                m_report.m_beforePrint(o);
            if (!m_work.onBeforePrint.isEmpty())
                callScript([&](QString* e) { return m_script->callObject(m_work.onBeforePrint, o.name, e); });
            if (!o.onBeforePrint.isEmpty())
                callScript([&](QString* e) { return m_script->callObject(o.onBeforePrint, o.name, e); });
            if (o.visible) {
                page.items.append(prepareItem(o, info.objects[i], origin));
                // The object's point size after its handlers ran, kept beside its prepared copy
                // for alignFixedPitchColumns.
                designedSizes.append(o.font.pointSizeF());
            }
            o.geometry = geometry;
            o.text = text;
            o.dataField = dataField;
            o.pictureData = pictureData;
        }
        QList<QPair<double, ReportObject*>> printed;
        for (qsizetype i = firstItem; i < page.items.size(); ++i)
            printed.append({designedSizes[i - firstItem], &page.items[i].object});
        alignFixedPitchColumns(printed);
        for (const auto& agg : info.owned)
            if (!agg->running)
                agg->reset();
        for (const auto& chart : info.ownedCharts)
            chart->bars.clear();
        return true;
    }

    // Copies the object into page coordinates. A text is evaluated only when its template holds
    // expressions, and a text that does not fit is recorded with its page index, name and text. A
    // picture comes from its field expression on every print, or from the fixed bytes when it has
    // none. The bytes are dropped from the copy, since the decoded image travels in item.picture.
    PreparedItem prepareItem(const ReportObject& o, CompiledObject& c, const QPointF& origin) {
        PreparedItem item;
        item.object = o;
        item.object.geometry.translate(origin);
        QString error;
        switch (o.type) {
        case ObjectType::Text: {
            if (o.text != c.source) {
                // A script or handler gave the object a new text.
                c.source = o.text;
                if (!c.text.parse(o.text, &error))
                    throw Abort{error + where(o)};
            }
            if (c.text.hasExpressions() &&
                !c.text.evaluate(*this, o.displayFormat, o.hideZeros, &item.object.text, &error))
                throw Abort{error + where(o)};
            if (!applyTextFit(item.object))
                m_output.cutTexts.append({int(m_output.pages.size()) - 1, o.name, item.object.text});
            break;
        }
        case ObjectType::Picture:
            if (o.dataField != c.pictureSource) {
                // A handler gave the picture another source.
                c.pictureSource = o.dataField;
                c.picture = Expression();
                if (!o.dataField.isEmpty()) {
                    parseExpression(c.picture, o.dataField, where(o));
                }
            }
            if (!c.picture.isEmpty()) {
                QVariant v;
                if (!c.picture.evaluate(*this, &v, &error))
                    throw Abort{error + where(o)};
                item.picture = m_pictures.picture(v.toByteArray(), o.geometry.size());
            } else {
                if (o.pictureData != c.fixedBytes) {
                    c.fixedBytes = o.pictureData;
                    c.fixedPicture = m_pictures.picture(o.pictureData, o.geometry.size());
                }
                item.picture = c.fixedPicture;
            }
            item.object.pictureData.clear();
            break;
        case ObjectType::Chart:
            item.bars = c.chart->bars;
            break;
        default:
            break;
        }
        return item;
    }

    Report& m_report;
    ReportTemplate m_work;
    PreparedReport m_output;
    std::unique_ptr<ScriptHost> m_script;
    QHash<QString, QVariant> m_variables;
    QHash<QString, Expression> m_scriptExpressions;
    PictureCache m_pictures;
    QHash<const Page*, PageLayout> m_layouts;
    // Keyed by the addresses of bands inside m_work. Every band gets its entry before any lookup,
    // so the hash never grows while references into it are held.
    QHash<const Band*, BandInfo> m_bands;

    Page* m_page = nullptr;
    PageLayout m_layout;
    QRectF m_area;
    bool m_firstOfTemplatePage = true;
    bool m_pageHasData = false;
    double m_y = 0;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    bool m_askedTotal = false;
    // m_line resets with each chain or opened group; m_lineAll counts every row of the run.
    long long m_line = 0;
    long long m_lineAll = 0;
    // The next free column of m_columnBand; 0 means no partial row of columns is open.
    int m_column = 0;
    Band* m_columnBand = nullptr;
    QList<PageRow> m_pageRows;
    bool m_headerPending = false;
    bool m_atPageRows = false;
    // Where a waiting header will print on the page and where its items will be inserted among the
    // page's items.
    double m_headerY = 0;
    qsizetype m_headerAt = 0;
};

Report::Report() = default;
// Releases the prepared pages when the report goes away.
Report::~Report() { releasePages(); }

// On glibc, malloc_trim hands freed heap back to the system after large prepared pages are
// dropped.
void Report::releasePages() {
    m_prepared.clear();
#ifdef __GLIBC__
    // Freed pages and pictures would stay with the process otherwise.
    malloc_trim(0);
#endif
}

// Memo texts are cleared only after a successful load; a failed load leaves both the template and
// the memo texts as they were.
bool Report::loadFromBytes(const QByteArray& bytes, QString* error) {
    if (!m_content.fromXml(bytes, error))
        return false;
    m_memoTexts.clear();
    return true;
}

// Reaches the running copy during a run, so handlers see the objects being printed.
ReportObject* Report::findObject(const QString& name) {
    return m_running ? m_running->findObject(name) : m_content.findObject(name);
}

// During a run the running copy's text changes, for that run only. Otherwise the text is stored in
// lower case and applied at the start of every later run. The object must exist and be a text
// object.
bool Report::setMemoText(const QString& name, const QString& text) {
    ReportObject* o = findObject(name);
    if (!o || o->type != ObjectType::Text)
        return false;
    if (m_running)
        o->text = text;
    else
        m_memoTexts.insert(name.toLower(), text);
    return true;
}

// Returns only texts stored outside a run; texts set during a run are not kept here.
std::optional<QString> Report::memoText(const QString& name) const {
    const auto it = m_memoTexts.constFind(name.toLower());
    if (it == m_memoTexts.constEnd())
        return std::nullopt;
    return *it;
}

// The first pass gives TotalPages# as 0. A second pass runs only when an expression asked for it,
// and its result replaces the first.
bool Report::prepare() {
    m_prepared.clear();
    m_error.clear();
    Runner first(*this, 0);
    if (!first.run())
        return false;
    if (!first.askedForTotalPages())
        return true;
    // The page count is known only at the end: run again with it.
    Runner second(*this, m_prepared.pageCount());
    return second.run();
}

// Gives values as the last run left them, whether it succeeded or failed.
QVariant Report::variable(const QString& name) const { return m_variables.value(name.toLower()); }

} // namespace report
