#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/db/dataset.h"
#include "platform/spreadsheet/workbook.h"

class QAbstractButton;
class QLineEdit;
class QProgressDialog;
class QTableView;

// What the two spreadsheet imports (students, KTT keys) share: reading the
// numbers of their edits, opening the chosen sheet, the preview grid and a
// look at a shared dataset through no filter.
namespace records {

// The sheet column (from 1) that a column edit names: its text as a whole
// number, or 0 (no column: the field is read as empty) when the text is "0",
// empty or no whole number.
int ColumnNumber(const QString& text);

// A whole number typed or read from a cell, blanks around it ignored.
std::optional<qint64> WholeNumber(const QString& text);
// A row edit's number; 0 when the text is no whole number.
int RowNumber(const QString& text);
// A column edit's column for the preview; 0 (unmapped) when the text is "0"
// or no whole number.
int MappedColumn(const QString& text);

// The sheet of a workbook whose number (from 1) the text holds; nullptr
// with the message to show in *error when there is no such sheet (a number
// too long for any sheet is named as typed).
const spreadsheet::Sheet* ChooseImportSheet(const spreadsheet::Workbook& book, const QString& sheetNumber,
                                            QString* error);

// The answer of the teacher to a question of an import: true for Yes.
using ImportQuestion = std::function<bool(const QString& question)>;

// A row that an import left out, and why.
struct SkippedRow {
    int row = 0; // from 1
    QString reason;
    bool operator==(const SkippedRow&) const = default;
};

// How an import ended. A failed import keeps the rows written before the
// failing one; error says what stopped it.
struct ImportResult {
    bool ok = true;
    QString error;
    int inserted = 0;
    int updated = 0;
    QList<SkippedRow> skipped;
};

// The summary shown at the end of an import: rows added, updated and left
// out, each of these with its row and reason.
QString ImportSummary(const ImportResult& result);

// While an import runs: the window's controls are disabled, and an import
// that lasts over half a second shows a progress dialog. Both go with it.
class ImportProgress {
public:
    explicit ImportProgress(QWidget* window);
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // Work of unknown length (reading the workbook) under the given label.
    void busy(const QString& label);
    // Rows to write from here on, and how many of them are done.
    void start(const QString& label, int rows);
    void step(int done);
    // Waits a moment for a database that another program holds, saying so
    // under the progress; false once the patience has run out.
    bool waitForDatabase();
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QList<QPointer<QWidget>> m_disabled;
    QElapsedTimer m_waited; // since the database was first found busy
};

// Called now and then while rows are written: the number of rows done.
using ImportStep = std::function<void(int done)>;
// Called while another program holds the database: waits a moment, saying
// why; false once the import has waited long enough.
using ImportWait = std::function<bool()>;

// While it lives the dataset shows every row: lookups of an import must see
// the whole table whatever filter another window left on it. The filter is
// put back, in three steps, when it goes.
class UnfilteredView {
public:
    explicit UnfilteredView(db::Dataset* dataset);
    ~UnfilteredView();
    UnfilteredView(const UnfilteredView&) = delete;
    UnfilteredView& operator=(const UnfilteredView&) = delete;

private:
    db::Dataset* m_dataset;
    QString m_filter;
    bool m_wasFiltered;
};

// The preview of a sheet: 999 rows and 31 columns (sheet rows and columns
// from 1), numbered in the headers; a column header may carry a field's
// caption, and cells a background colour.
class SheetPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Rows = 999;
    static constexpr int Columns = 31;

    explicit SheetPreviewModel(QObject* parent = nullptr);

    // Shows the sheet's cells that fit; nothing of an earlier sheet stays.
    void setSheet(const spreadsheet::Sheet& sheet);
    void clear();
    // Column (from 1) -> caption shown in place of its number.
    void setColumnCaptions(const QHash<int, QString>& captions);
    // Background of the cell at a sheet row and column (both from 1); an
    // invalid colour keeps the normal look.
    void setColouring(std::function<QColor(int row, int column)> colour);
    // Tells the views that the colouring's inputs changed.
    void repaint();

    // The text of the cell at a sheet row and column (both from 1).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QHash<int, QString> m_texts; // key: row * Columns + column, 0-based
    QHash<int, QString> m_captions;
    std::function<QColor(int, int)> m_colour;
};

// The workbook part of an import window: the file edit with its browse
// button, the sheet number edit and the preview grid. A chosen or typed file
// is read into the preview (a typed path when its edit is left, not on every
// key); a new sheet number shows another sheet of it. A file is read once,
// in the helper program (platform/spreadsheet/workbookprocess.h) on a worker
// thread while the window waits with its controls disabled; the import uses
// what was read unless the file changed since.
class SheetChoice : public QObject {
    Q_OBJECT
public:
    SheetChoice(QWidget* window, QLineEdit* file, QAbstractButton* browse, QLineEdit* sheetNumber, QTableView* grid);

    SheetPreviewModel* preview() const { return m_preview; }
    QString fileName() const;

    // Reads the file of the edit into the preview; an unreadable file is
    // named in an error box and leaves the preview as it was.
    void load();
    // The open dialog; a chosen file is loaded.
    void browse();

    // Runs an import of `rows` rows of the chosen sheet under a progress:
    // the workbook as read for the preview (read now when there is none, or
    // the file changed), then `write` writes the rows, reporting its steps.
    // Ends with the summary, or the error, in a box; true when the import ran
    // to its end.
    using Writer =
        std::function<ImportResult(const spreadsheet::Sheet& sheet, const ImportStep& step, const ImportWait& wait)>;
    bool runImport(const QString& label, int rows, const Writer& write);

private:
    // The chosen sheet of the file of the edit; nullptr after an error box
    // that says why not.
    const spreadsheet::Sheet* chosenSheet(ImportProgress& progress);
    // The workbook of the file of the edit, read unless the one kept is of
    // that file as it is now; nullptr after an error box.
    const spreadsheet::Workbook* workbook(ImportProgress& progress);

    QWidget* m_window;
    QLineEdit* m_file;
    QLineEdit* m_sheetNumber;
    SheetPreviewModel* m_preview;
    QString m_triedFile;       // the file last read, or tried
    bool m_sheetShown = false; // whether the preview shows a sheet of it
    // The workbook last read, and its file's size and time then.
    std::unique_ptr<spreadsheet::Workbook> m_book;
    qint64 m_bookSize = -1;
    QDateTime m_bookTime;
};

} // namespace records
