/*
 * The preview dialog's behaviour, plus the helpers that name export files and choose the print
 * dialog. The constructor builds a toolbar above a scroll area and wires each control to showPage,
 * setZoom, find, print or chooseExport. Every route that changes the page or zoom ends in render,
 * which syncs the page box and redraws page m_page at m_zoom. Exports run chooseExport, then
 * chooseSavePath, then exportTo. Report::showPreview prepares the report, runs the dialog modally,
 * and frees the pages only after the dialog, which holds a reference to them, is gone.
 */
#include "platform/report/report_preview.h"

#include "platform/report/report.h"
#include "platform/report/report_export.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/screenfit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

// Groups of equivalent spellings: when `suffix` is in a group, any spelling in that group counts.
// For example, ("a.JPG", "jpeg") gives {jpeg, jpg}; the own suffix "JPG" matches without regard to
// case, so the path comes back unchanged. ("a.txt", "pdf") gives "a.txt.pdf".
QString withExtension(const QString& path, const QString& suffix) {
    static const QList<QStringList> spellings = {{QStringLiteral("jpeg"), QStringLiteral("jpg")},
                                                 {QStringLiteral("html"), QStringLiteral("htm")},
                                                 {QStringLiteral("tiff"), QStringLiteral("tif")}};
    QStringList accepted{suffix};
    for (const QStringList& s : spellings)
        if (s.contains(suffix, Qt::CaseInsensitive))
            accepted = s;
    const QString own = QFileInfo(path).suffix();
    if (!own.isEmpty() && accepted.contains(own, Qt::CaseInsensitive))
        return path;
    return path + QLatin1Char('.') + suffix;
}

// simplified() collapses runs of whitespace. The pattern turns backslash, slash, colon, *, ?,
// double quote, <, >, | and control characters into "-", so "Satış: 2/3" becomes "Satış- 2-3".
// Leading dots are stripped, so a title of only dots ends up empty and falls back to "Rapor".
QString fileNameOf(const QString& title) {
    QString name = title.simplified();
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    name.replace(forbidden, QStringLiteral("-"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Rapor") : name;
}

namespace {
// autoDefault is off so that Enter in the find box only runs the search and does not also click a
// push button that has become the dialog's default.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
} // namespace

PreviewDialog::PreviewDialog(const PreparedReport& report, QWidget* parent, const QString& title)
    : QDialog(parent), m_report(report), m_title(title.trimmed()) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(m_title.isEmpty() ? tr("Önizleme") : tr("Önizleme - %1").arg(m_title));
    setModal(true);
    setSizeGripEnabled(true);
    resize(widgets::FittingSize(this, QSize(900, 1000)));

    auto* bar = new QHBoxLayout;
    auto* first = button(tr("|<"), "firstButton", this);
    auto* previous = button(tr("<"), "previousButton", this);
    auto* next = button(tr(">"), "nextButton", this);
    auto* last = button(tr(">|"), "lastButton", this);
    first->setToolTip(tr("İlk sayfa"));
    previous->setToolTip(tr("Önceki sayfa"));
    next->setToolTip(tr("Sonraki sayfa"));
    last->setToolTip(tr("Son sayfa"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // std::max keeps the range valid (1..1) when the report has no pages; the label beside it
    // still shows the real count, "/ 0".
    m_pageBox->setRange(1, std::max(1, report.pageCount()));
    m_pageCount = new QLabel(tr("/ %1").arg(report.pageCount()), this);
    m_pageCount->setObjectName(QStringLiteral("pageCountLabel"));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%%1").arg(percent), percent / 100.0);
    // Index 2 is the 100% entry, matching m_zoom's initial 1.0. It is set before
    // currentIndexChanged is connected, so it does not call setZoom.
    m_zoomBox->setCurrentIndex(2);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findEdit->setPlaceholderText(tr("Aranacak metin"));
    auto* findButton = button(tr("Bul"), "findButton", this);
    auto* printButton = button(tr("Yazdır"), "printButton", this);
    auto* exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setText(tr("Dışa Aktar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(exportButton);
    // Each exporter's id is captured by value, so each menu action exports in its own format.
    for (const Exporter* e : Exporters::all()) {
        QAction* a = menu->addAction(e->title());
        a->setObjectName(QStringLiteral("export_") + e->id());
        const QString id = e->id();
        connect(a, &QAction::triggered, this, [this, id] { chooseExport(id); });
    }
    exportButton->setMenu(menu);
    auto* closeButton = button(tr("Kapat"), "closeButton", this);

    for (QWidget* w : std::initializer_list<QWidget*>{first, previous, m_pageBox, m_pageCount, next, last, m_zoomBox,
                                                      m_findEdit, findButton, printButton, exportButton})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(closeButton);

    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("pageView"));
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(m_report.pageCount() - 1); });
    // The spin box is 1-based and pages are 0-based. render sets the box under a signal blocker,
    // so this handler never loops back.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int) { setZoom(m_zoomBox->currentData().toDouble()); });
    connect(findButton, &QPushButton::clicked, this, [this] { find(m_findEdit->text()); });
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(m_findEdit->text()); });
    connect(printButton, &QPushButton::clicked, this, &PreviewDialog::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    render();
}

PreviewDialog::~PreviewDialog() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

// The guard for an empty report keeps clamp from getting an upper bound below its lower one.
// Clamping makes "previous" on page 0 stay on 0. An unchanged page is redrawn only when no pixmap
// is shown yet.
void PreviewDialog::showPage(int index) {
    if (m_report.pageCount() == 0)
        return;
    index = std::clamp(index, 0, m_report.pageCount() - 1);
    if (index == m_page && !m_view->pixmap().isNull())
        return;
    m_page = index;
    render();
}

void PreviewDialog::setZoom(double zoom) {
    // Zoom is held between 10% and 800%, whatever the caller passes.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

// The page box is updated first, even for an empty report, so it always shows m_page + 1.
void PreviewDialog::render() {
    {
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    if (m_report.pageCount() == 0) {
        m_view->setText(tr("Raporda yazdırılacak sayfa yok."));
        return;
    }
    // The page is rendered at 96 × zoom × device pixel ratio. For example, zoom 1.5 on a ratio-2
    // screen passes 288. Tagging the image with the ratio makes the label show it at logical size,
    // so it stays sharp.
    const qreal ratio = devicePixelRatioF();
    QImage image = m_report.renderPage(m_page, 96.0 * m_zoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(image));
}

// The search starts at the page after the current one and wraps. Because step reaches count, the
// current page is checked last: with 5 pages on page 3, it visits pages 4, 0, 1, 2, 3. Only the
// page changes.
bool PreviewDialog::find(const QString& text) {
    const QString needle = text.trimmed();
    if (needle.isEmpty() || m_report.pageCount() == 0)
        return false;
    const int count = m_report.pageCount();
    for (int step = 1; step <= count; ++step) {
        const int page = (m_page + step) % count;
        for (const QString& line : m_report.pageLines(page)) {
            if (line.contains(needle, Qt::CaseInsensitive)) {
                m_page = page;
                render();
                return true;
            }
        }
    }
    widgets::ShowMessage(this, tr("\"%1\" bulunamadı.").arg(needle), widgets::MessageKind::Information);
    return false;
}

// An exporter's failure message is shown as it stands. On success, the path is shown with the
// platform's separators.
bool PreviewDialog::exportTo(const QString& exporterId, const QString& path) {
    QString error;
    if (!exportReport(m_report, exporterId, path, &error)) {
        widgets::ShowMessage(this, error, widgets::MessageKind::Error);
        return false;
    }
    widgets::ShowMessage(this, tr("Rapor kaydedildi:\n%1").arg(QDir::toNativeSeparators(path)),
                         widgets::MessageKind::Information);
    return true;
}

// The suggested name is fileNameOf(title) plus the suffix, and the filter is "caption (*.suffix)".
// If the user types "liste" for PDF, the path becomes "liste.pdf". The save dialog never checked
// that name, hence the extra overwrite question.
QString chooseSavePath(QWidget* parent, const QString& caption, const QString& title, const QString& suffix) {
    const QString chosen = widgets::ChooseSaveFile(parent, caption, fileNameOf(title) + QLatin1Char('.') + suffix,
                                                   QStringLiteral("%1 (*.%2)").arg(caption, suffix));
    if (chosen.isEmpty())
        return {};
    const QString path = withExtension(chosen, suffix);
    // The dialog asked about the name typed; the name with its extension
    // may be another file.
    if (path != chosen && QFileInfo::exists(path) &&
        !widgets::AskYesNo(parent,
                           PreviewDialog::tr("%1 zaten var. Üzerine yazılsın mı?").arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

// An unknown exporter id does nothing, and so does a cancelled save dialog, which gives an empty
// path.
void PreviewDialog::chooseExport(const QString& exporterId) {
    const Exporter* e = Exporters::find(exporterId);
    if (!e)
        return;
    const QString path = chooseSavePath(this, e->title(), m_title, e->suffix());
    if (!path.isEmpty())
        exportTo(exporterId, path);
}

namespace {

// A function-local static, so the hook exists on first use; it starts empty, which selects the
// system dialog.
PrintDialogHook& printDialogHook() {
    static PrintDialogHook hook;
    return hook;
}

// setMinMax keeps the page range within 1..pageCount. The options enable page range, current page,
// collation and print-to-file in the dialog.
bool systemPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    // Its options unfold downwards, past the edge of a 768-pixel screen.
    widgets::KeepOnScreen(&dialog);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void setPrintDialogHook(PrintDialogHook hook) { printDialogHook() = std::move(hook); }

// When a hook is installed it replaces the dialog, and its false return cancels just as the
// dialog's Cancel does. The current page is passed on to printReport, and any error it reports is
// shown to the user.
void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title.isEmpty() ? tr("Rapor") : m_title);
    const PrintDialogHook& hook = printDialogHook();
    const int pages = m_report.pageCount();
    if (!(hook ? hook(printer, pages, this) : systemPrintDialog(printer, pages, this)))
        return;
    QString error;
    if (!printReport(m_report, &printer, &error, m_page))
        widgets::ShowMessage(this, error, widgets::MessageKind::Error);
}

// Returns false without showing anything when prepare fails. The inner scope destroys the dialog,
// which refers to m_prepared, before releasePages runs.
bool Report::showPreview(QWidget* parent) {
    if (!prepare())
        return false;
    {
        PreviewDialog dialog(m_prepared, parent, m_title);
        dialog.exec();
    }
    releasePages();
    return true;
}

} // namespace report
