/*
 * Helpers for the spreadsheet import windows. Free functions turn the text of number edits into
 * rows, columns and a sheet, and build the closing summary. ImportProgress disables the window's
 * controls and drives a progress dialog for as long as it lives, and UnfilteredView lifts a
 * dataset's filter for as long as it lives. SheetChoice connects the file, browse and sheet edits
 * to a SheetPreviewModel and keeps the last workbook read. runImport goes from the progress, to
 * chosenSheet, to workbook (kept or read again on a worker thread), to the caller's writer with
 * step and wait callbacks, and then to a message box.
 */
#include "records/sheetimport.h"

#include <limits>

#include <QAbstractButton>
#include <QBrush>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include "platform/db/writeretry.h"
#include "platform/spreadsheet/workbookprocess.h"
#include "platform/widgets/messages.h"

namespace records {

// Fails on empty text, decimals or anything outside qint64: " 12 " gives 12, "1.5" and "" give
// nullopt.
std::optional<qint64> WholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Anything below 1 or above the int range becomes 0, so "-3" and "3000000000" both mean no column.
int ColumnNumber(const QString& text) {
    const std::optional<qint64> number = WholeNumber(text);
    if (!number || *number < 1 || *number > std::numeric_limits<int>::max())
        return 0;
    return int(*number);
}

// Lines are joined with '\r', the line break the message boxes of these windows use.
QString ImportSummary(const ImportResult& result) {
    QString text = QStringLiteral("Aktarım Tamamlandı.") + QLatin1Char('\r') +
                   QStringLiteral("%1 Kayıt Eklendi, %2 Kayıt Güncellendi, %3 Satır Aktarılmadı.")
                       .arg(result.inserted)
                       .arg(result.updated)
                       .arg(result.skipped.size());
    // A box cannot show thousands of lines: the first ones tell the teacher
    // what to look for.
    constexpr int Shown = 30;
    // With 45 skipped rows, the first 30 are listed with their row and reason, and one more line
    // says 15 others were left out.
    for (int i = 0; i < result.skipped.size() && i < Shown; ++i)
        text += QLatin1Char('\r') +
                QStringLiteral("%1. Satır: %2").arg(result.skipped[i].row).arg(result.skipped[i].reason);
    if (result.skipped.size() > Shown)
        text += QLatin1Char('\r') + QStringLiteral("... ve %1 satır daha.").arg(result.skipped.size() - Shown);
    return text;
}

// Zero and negative numbers pass unchanged; only text that is no whole number, or a value outside
// int, gives 0.
int RowNumber(const QString& text) {
    const std::optional<qint64> number = WholeNumber(text);
    if (!number || *number > std::numeric_limits<int>::max() || *number < std::numeric_limits<int>::min())
        return 0;
    return int(*number);
}

// Gives the same result as ColumnNumber: non-positive numbers and parse failures map to 0, meaning
// unmapped.
int MappedColumn(const QString& text) {
    const int number = RowNumber(text);
    return number > 0 ? number : 0;
}

// The text counts from 1 and sheet() from 0: in a book of 3 sheets "2" picks sheet(1), while "0",
// "-1", "4" and "abc" pick none.
const spreadsheet::Sheet* ChooseImportSheet(const spreadsheet::Workbook& book, const QString& sheetNumber,
                                            QString* error) {
    const std::optional<qint64> number = WholeNumber(sheetNumber);
    const spreadsheet::Sheet* sheet =
        number && *number >= 1 && *number <= book.sheetCount() ? book.sheet(int(*number - 1)) : nullptr;
    if (!sheet) {
        *error = QStringLiteral("Excel Dosyasında %1 Numaralı Çalışma Sayfası Yok.\r"
                                "Dosyada %2 Çalışma Sayfası Var.")
                     .arg(sheetNumber.trimmed().isEmpty() ? QStringLiteral("0") : sheetNumber.trimmed())
                     .arg(book.sheetCount());
    }
    return sheet;
}

ImportProgress::ImportProgress(QWidget* window) {
    // Only enabled direct children that are not windows are disabled and recorded, so a control
    // that was already disabled stays disabled afterwards.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isEnabled() && !child->isWindow()) {
            child->setEnabled(false);
            m_disabled << child;
        }
    }
    // The dialog is created after the scan, so it is never among the controls disabled.
    m_dialog = std::make_unique<QProgressDialog>(window);
    m_dialog->setWindowModality(Qt::WindowModal);
    // No cancel button, so an import cannot be stopped halfway. Without autoClose and autoReset,
    // reaching the maximum does not hide or reset the dialog between the busy phase and the row
    // phase.
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

ImportProgress::~ImportProgress() {
    // The dialog goes first, then only the recorded controls that still exist are enabled again.
    m_dialog.reset();
    for (const QPointer<QWidget>& child : m_disabled)
        if (child)
            child->setEnabled(true);
}

void ImportProgress::busy(const QString& label) {
    m_dialog->setLabelText(label);
    // A 0..0 range makes the bar a busy indicator with no percentage.
    m_dialog->setRange(0, 0);
    m_dialog->setValue(0);
}

void ImportProgress::start(const QString& label, int rows) {
    m_dialog->setLabelText(label);
    // At least 1, so zero rows does not fall back to the 0..0 busy indicator.
    m_dialog->setRange(0, qMax(rows, 1));
    m_dialog->setValue(0);
}

void ImportProgress::step(int done) {
    // The dialog appears once half a second has gone, and paints itself.
    m_dialog->setValue(qMin(done, m_dialog->maximum()));
    // Paints the dialog and window, but clicks and keys are not handled while rows are written.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ImportProgress::waitForDatabase() {
    // The clock starts at the first busy database and is never restarted, so the patience is
    // shared by every wait of this progress.
    if (!m_waited.isValid())
        m_waited.start();
    if (m_waited.elapsed() > db::WriteRetry::PatienceMs)
        return false;
    m_dialog->setLabelText(db::busyNotice());
    m_dialog->setRange(0, 0);
    // Shown at once, without the half-second minimum duration, so the teacher sees why nothing
    // moves.
    m_dialog->show();
    // The window stays painted while the other program finishes.
    QEventLoop pause;
    QTimer::singleShot(db::WriteRetry::IntervalMs, &pause, &QEventLoop::quit);
    // Runs a local event loop for IntervalMs so painting continues; user input stays excluded.
    pause.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

UnfilteredView::UnfilteredView(db::Dataset* dataset)
    : m_dataset(dataset), m_filter(dataset->Filter()), m_wasFiltered(dataset->Filtered()) {
    if (m_wasFiltered)
        m_dataset->setFiltered(false);
}

UnfilteredView::~UnfilteredView() {
    // If the dataset was unfiltered at the start, any filter set while this view lived is left as
    // it is.
    if (!m_wasFiltered)
        return;
    m_dataset->setFiltered(false);
    m_dataset->setFilter(m_filter);
    m_dataset->setFiltered(true);
}

SheetPreviewModel::SheetPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

// Cells come with 0-based row and column; those past 999 rows or 31 columns are dropped. Row 2,
// column 3 is stored under key 2*31+3 = 65.
void SheetPreviewModel::setSheet(const spreadsheet::Sheet& sheet) {
    beginResetModel();
    m_texts.clear();
    for (const spreadsheet::Sheet::Cell& cell : sheet.cells()) {
        if (cell.row < Rows && cell.column < Columns)
            m_texts.insert(cell.row * Columns + cell.column, cell.text);
    }
    endResetModel();
}

void SheetPreviewModel::clear() {
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

void SheetPreviewModel::setColumnCaptions(const QHash<int, QString>& captions) {
    m_captions = captions;
    // Every column header is refreshed, since old captions may have been removed.
    emit headerDataChanged(Qt::Horizontal, 0, Columns - 1);
}

void SheetPreviewModel::setColouring(std::function<QColor(int, int)> colour) {
    m_colour = std::move(colour);
    repaint();
}

// Only the background role changes, so the views repaint colours without reading the texts again.
void SheetPreviewModel::repaint() { emit dataChanged(index(0, 0), index(Rows - 1, Columns - 1), {Qt::BackgroundRole}); }

// Takes 1-based coordinates: text(1, 1) reads key 0; anything outside the grid gives an empty
// string.
QString SheetPreviewModel::text(int row, int column) const {
    if (row < 1 || column < 1 || row > Rows || column > Columns)
        return QString();
    return m_texts.value((row - 1) * Columns + column - 1);
}

int SheetPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows; }

int SheetPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

QVariant SheetPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_texts.value(index.row() * Columns + index.column());
    // The colouring function gets sheet coordinates from 1, while the model index counts from 0.
    if (role == Qt::BackgroundRole && m_colour) {
        const QColor colour = m_colour(index.row() + 1, index.column() + 1);
        if (colour.isValid())
            return QBrush(colour);
    }
    return QVariant();
}

QVariant SheetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions are keyed by column from 1 and apply only to the horizontal header; rows always
    // show their number.
    if (orientation == Qt::Horizontal && m_captions.contains(section + 1))
        return m_captions.value(section + 1);
    return QString::number(section + 1);
}

SheetChoice::SheetChoice(QWidget* window, QLineEdit* file, QAbstractButton* browse, QLineEdit* sheetNumber,
                         QTableView* grid)
    : QObject(window), m_window(window), m_file(file), m_sheetNumber(sheetNumber),
      m_preview(new SheetPreviewModel(this)) {
    grid->setModel(m_preview);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // A read starts only when the path differs from the last one tried, so leaving the edit
    // unchanged, or with a path that already failed, does not read the file again.
    connect(file, &QLineEdit::editingFinished, this, [this] {
        if (fileName() != m_triedFile)
            load();
    });
    // A new sheet number reloads only once a sheet is shown; load() then reuses the kept workbook
    // if the file has not changed.
    connect(sheetNumber, &QLineEdit::editingFinished, this, [this] {
        if (m_sheetShown)
            load();
    });
    connect(browse, &QAbstractButton::clicked, this, &SheetChoice::browse);
}

QString SheetChoice::fileName() const { return m_file->text(); }

void SheetChoice::browse() {
    const QString file = widgets::ChooseOpenFile(
        m_window, QString(), QStringLiteral("Excel Dosyası(*.XLS,*.xlsx) (*.xls *.xlsx *.XLS *.XLSX)"));
    // An empty result means the dialog was cancelled; edit and preview stay as they were.
    if (file.isEmpty())
        return;
    m_file->setText(file);
    load();
}

void SheetChoice::load() {
    if (fileName().isEmpty())
        return;
    // Recorded before the read, so a file that fails is not retried until its path changes.
    m_triedFile = fileName();
    const spreadsheet::Sheet* sheet = nullptr;
    {
        // The progress is scoped so the controls are enabled again before the preview is filled.
        ImportProgress progress(m_window);
        sheet = chosenSheet(progress);
    }
    m_sheetShown = sheet != nullptr;
    if (sheet)
        m_preview->setSheet(*sheet);
}

const spreadsheet::Workbook* SheetChoice::workbook(ImportProgress& progress) {
    const QString file = fileName();
    const QFileInfo info(file);
    // The kept workbook is reused only when name, size and modification time all still match.
    if (m_book && m_book->fileName() == file && info.size() == m_bookSize && info.lastModified() == m_bookTime)
        return m_book.get();
    // Dropped before reading, so a failed read leaves no workbook kept.
    m_book.reset();
    auto book = std::make_unique<spreadsheet::Workbook>();
    // A large workbook takes a while to unpack: the window stays painted.
    progress.busy(QStringLiteral("Excel Dosyası Okunuyor..."));
    const qint64 size = info.size();
    const QDateTime time = info.lastModified();
    bool read = false;
    // The lambda captures by reference, so book and read must outlive the thread, which the wait
    // below ensures.
    std::unique_ptr<QThread> worker(QThread::create([&] { read = spreadsheet::readWorkbookApart(file, book.get()); }));
    QEventLoop wait;
    // Connected before start, so a quick finish cannot be missed and leave the loop running.
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends on finished; wait() still makes sure the thread is done before read is checked
    // and the QThread is destroyed.
    worker->wait();
    if (!read) {
        widgets::ShowMessage(m_window, book->error(), widgets::MessageKind::Error);
        return nullptr;
    }
    m_book = std::move(book);
    m_bookSize = size;
    m_bookTime = time;
    return m_book.get();
}

const spreadsheet::Sheet* SheetChoice::chosenSheet(ImportProgress& progress) {
    const spreadsheet::Workbook* book = workbook(progress);
    if (!book)
        return nullptr;
    QString error;
    // The sheet points into m_book and stays valid only until the next workbook read.
    const spreadsheet::Sheet* sheet = ChooseImportSheet(*book, m_sheetNumber->text(), &error);
    if (!sheet)
        widgets::ShowMessage(m_window, error, widgets::MessageKind::Error);
    return sheet;
}

bool SheetChoice::runImport(const QString& label, int rows, const Writer& write) {
    ImportResult result;
    {
        // The progress ends with this block, so the controls are enabled again before the summary
        // or error box appears.
        ImportProgress progress(m_window);
        const spreadsheet::Sheet* sheet = chosenSheet(progress);
        if (!sheet)
            return false;
        progress.start(label, rows);
        // The step and wait callbacks refer to progress and are valid only during this call of
        // write.
        result = write(
            *sheet, [&progress](int done) { progress.step(done); }, [&progress] { return progress.waitForDatabase(); });
    }
    if (!result.ok) {
        widgets::ShowMessage(m_window, result.error, widgets::MessageKind::Error);
        return false;
    }
    // Any skipped row turns the summary into a warning.
    widgets::ShowMessage(m_window, ImportSummary(result),
                         result.skipped.isEmpty() ? widgets::MessageKind::Information : widgets::MessageKind::Warning);
    return true;
}

} // namespace records
