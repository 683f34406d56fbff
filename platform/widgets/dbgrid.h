#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

#include "platform/db/datasource.h"

namespace widgets {

// One column of a grid: the field it shows, its heading (empty = the field's
// display label) and its width (0 = the field's display width).
struct GridColumn {
    enum class Unit { Characters, Pixels };
    QString field;
    QString title;
    int width = 0;
    Unit unit = Unit::Characters;

    static GridColumn chars(const QString& field, int width, const QString& title = {}) {
        return {field, title, width, Unit::Characters};
    }
    static GridColumn pixels(const QString& field, int width, const QString& title = {}) {
        return {field, title, width, Unit::Pixels};
    }
};

// A column's width on screen: pixels as given, or characters of the cells'
// font, never narrower than its heading in the titles' font.
int columnPixels(const GridColumn& column, const QFontMetrics& cells, const QFontMetrics& titles);

// A table model over the rows of a data source's dataset. Without a column
// list of its own it shows the dataset's visible fields with their labels
// and widths. An edited cell is written into its row, which is posted at once.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Runs before an edited cell is written, with the dataset on the cell's
    // row; returning false refuses the value (the check tells the user why).
    using CellCheck = std::function<bool(db::Field* field, const QVariant& value)>;

    explicit DBGridModel(QObject* parent = nullptr);

    db::DataSource* dataSource() const { return m_source; }
    void setDataSource(db::DataSource* source);
    db::Dataset* dataset() const { return m_source ? m_source->DataSet() : nullptr; }

    // An empty list brings back the dataset's own visible fields.
    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const; // as shown, widths resolved to the field's when 0
    QString fieldName(int column) const;
    int columnOf(const QString& fieldName) const; // without regard to case; -1 if none

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setCellCheck(CellCheck check) { m_cellCheck = std::move(check); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // An edit could not be written; the row is back as it was.
    void editFailed(const QString& message);

private:
    void resetSoon();
    void reset();
    QList<GridColumn> resolveColumns() const;
    db::Field* fieldAt(int column) const;

    QPointer<db::DataSource> m_source;
    QList<GridColumn> m_ownColumns;
    QList<GridColumn> m_columns;     // as shown, worked out at each reset
    mutable QList<int> m_fieldIndex; // dataset field index per column, -1 = look up
    bool m_readOnly = false;
    bool m_writing = false;
    bool m_resetPending = false;
    CellCheck m_cellCheck;
};

// A grid view over a DBGridModel. The grid's current row follows the
// dataset's current row and moves it. Delete (with no cell being edited)
// deletes the current row after the question "Seçili kayıt silinsin mi?".
// A click on a column heading reports the column's field.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    DBGridModel* gridModel() const { return m_model; }
    void setDataSource(db::DataSource* source);
    void setColumns(const QList<GridColumn>& columns);
    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_model->readOnly(); }
    void setCellCheck(DBGridModel::CellCheck check) { m_model->setCellCheck(std::move(check)); }

    // With fitting on, the columns share the grid's width: narrowed towards
    // their titles when there is too little room (no sideways scrolling),
    // the last one stretched when there is more.
    void setFitToWidth(bool fit);

    static QString deleteQuestion();

    // Writes what the open cell editor holds into the row and closes the
    // editor; nothing when no cell is being edited.
    void finishEditing();

    // Deletes the current row after the confirmation; false when nothing was deleted.
    bool deleteCurrentRow();

signals:
    void titleButtonClicked(const QString& fieldName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The room for the columns changes with the grid's size and with its
    // row header, which widens as row numbers grow.
    void updateGeometries() override;

private:
    void applyWidths();
    void followDataset();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    DBGridModel* m_model;
    bool m_following = false;
    bool m_fit = false;
    int m_fittedRoom = -1;
};

} // namespace widgets
