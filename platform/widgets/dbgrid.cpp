/*
 * Shows a data source's dataset as an editable table and keeps the view's current cell and the
 * dataset's current row in step. DBGridModel works out its columns at each reset, from a given
 * column list or from the dataset's visible fields, and reads every cell straight from the
 * dataset's rows. An edit goes through setData, which moves the dataset to the row, runs the
 * optional cell check, then edits, writes and posts the field, cancelling on failure. Data source
 * signals reset the model, but only through a queued reset while a write is under way. DBGrid
 * sizes its columns after each reset and moves the dataset's row when the user moves the current
 * cell, and the reverse.
 */
#include "platform/widgets/dbgrid.h"

#include <cmath>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

#include "platform/widgets/messages.h"

namespace widgets {

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Connections from the old source to this model are dropped before the new source is connected, so
// the old source can no longer reset the model.
void DBGridModel::setDataSource(db::DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &db::DataSource::rowsReset, this, &DBGridModel::resetSoon);
        connect(m_source, &db::DataSource::dataSetChanged, this, &DBGridModel::resetSoon);
        connect(m_source, &db::DataSource::stateChanged, this, &DBGridModel::resetSoon);
        // A change to one field only repaints the dataset's current row across all columns instead
        // of resetting the model.
        connect(m_source, &db::DataSource::fieldChanged, this, [this] {
            const db::Dataset* ds = dataset();
            if (ds && ds->currentIndex() >= 0 && columnCount() > 0)
                emit dataChanged(index(ds->currentIndex(), 0), index(ds->currentIndex(), columnCount() - 1));
        });
    }
    // Runs even for a null source, which leaves no columns and no rows.
    reset();
}

void DBGridModel::setColumns(const QList<GridColumn>& columns) {
    // An empty list makes resolveColumns fall back to the dataset's visible fields.
    m_ownColumns = columns;
    reset();
}

QList<GridColumn> DBGridModel::columns() const { return m_columns; }

// A given column with no title takes the field's display label, or the field name when the dataset
// is closed or lacks the field. A width of 0 or less takes the field's display width in
// characters, or 10 without a field. For example, a pixel column for AD with width 0, whose field
// has display width 20, comes out as 20 characters, because the unit is overwritten too.
QList<GridColumn> DBGridModel::resolveColumns() const {
    const db::Dataset* ds = dataset();
    QList<GridColumn> out;
    if (!m_ownColumns.isEmpty()) {
        for (GridColumn c : m_ownColumns) {
            const db::Field* f = ds && ds->Active() ? ds->field(c.field) : nullptr;
            if (c.title.isEmpty())
                c.title = f ? f->DisplayLabel() : c.field;
            if (c.width <= 0) {
                c.width = f ? f->DisplayWidth() : 10;
                c.unit = GridColumn::Unit::Characters;
            }
            out << c;
        }
        return out;
    }
    // Without a given list, a closed or absent dataset gives no columns until a reset after it
    // opens.
    if (!ds || !ds->Active())
        return out;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const db::Field* f = ds->field(i);
        if (f->Visible())
            out << GridColumn::chars(f->FieldName(), f->DisplayWidth(), f->DisplayLabel());
    }
    return out;
}

QString DBGridModel::fieldName(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

int DBGridModel::columnOf(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

db::Field* DBGridModel::fieldAt(int column) const {
    const db::Dataset* ds = dataset();
    if (!ds || !ds->Active() || column < 0 || column >= m_columns.size())
        return nullptr;
    // The index is checked against the name: a reopened dataset may order
    // its fields differently until the next reset.
    const QString& name = m_columns[column].field;
    // A cached index of -1, or a column past the cache, gives no field here, which falls through
    // to the lookup by name.
    db::Field* f = ds->field(m_fieldIndex.value(column, -1));
    if (f && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
        return f;
    f = ds->field(name);
    if (column < m_fieldIndex.size())
        m_fieldIndex[column] = f ? f->Index() : -1;
    return f;
}

int DBGridModel::rowCount(const QModelIndex& parent) const {
    const db::Dataset* ds = dataset();
    return parent.isValid() || !ds || !ds->Active() ? 0 : ds->rowCount();
}

int DBGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    const db::Field* f = fieldAt(index.column());
    // Rows are read live and not cached, so a repaint shows the dataset as it is now; the row
    // check covers a view asking for a row the dataset no longer has.
    if (!f || index.row() >= rowCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A blob shows a fixed placeholder text when it holds data and empty text when null; it is
        // never rendered.
        if (f->DataType() == db::FieldType::Blob)
            return dataset()->rowValueIsNull(index.row(), f->Index()) ? QString() : QStringLiteral("(resim)");
        return dataset()->rowText(index.row(), f->Index());
    case Qt::TextAlignmentRole:
        switch (f->DataType()) {
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::AutoInc:
        case db::FieldType::Float:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags out = QAbstractTableModel::flags(index);
    const db::Field* f = fieldAt(index.column());
    // setData checks these same flags, so a cell that is not editable here is never written.
    if (!m_readOnly && f && dataset()->canModify() && f->DataType() != db::FieldType::AutoInc &&
        f->DataType() != db::FieldType::Blob)
        out |= Qt::ItemIsEditable;
    return out;
}

bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    db::Dataset* ds = dataset();
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !ds)
        return false;
    const QString fieldName = this->fieldName(index.column());
    const QString text = value.toString();
    // Writing the text already shown returns true without moving or editing the row, so an
    // unchanged editor posts nothing.
    if (index.row() < ds->rowCount() && text == ds->rowText(index.row(), ds->field(fieldName)->Index()))
        return true;
    // Set before the dataset is touched, so reset signals raised by the move, Edit, setValue or
    // Post reach resetSoon as a repaint and a queued reset.
    m_writing = true;
    // A refused move keeps the dataset's error for editFailed and skips the write.
    bool ok = ds->currentIndex() == index.row() || ds->setCurrentIndex(index.row());
    QString error = ok ? QString() : ds->lastError();
    db::Field* f = ds->field(fieldName);
    const bool textField = f && f->DataType() == db::FieldType::String;
    // An empty text becomes null for every type but string, so clearing a number cell empties it;
    // a string field keeps the empty text.
    const QVariant stored = text.isEmpty() && !textField ? QVariant() : QVariant(text);
    // A refusing cell check leaves error empty, so no editFailed is emitted for it.
    if (ok && m_cellCheck && !m_cellCheck(f, stored)) {
        ok = false;
    } else if (ok) {
        // Edit, write and Post stop at the first failure, and any failure cancels the row.
        ok = ds->Edit() && ds->field(fieldName)->setValue(stored) && ds->Post();
        if (!ok) {
            error = ds->lastError();
            ds->Cancel();
        }
    }
    if (!error.isEmpty())
        emit editFailed(error);
    // The view commits its editor through here and closes it afterwards: a
    // reset now would take the editor from the view before it is closed.
    resetSoon();
    m_writing = false;
    return ok;
}

void DBGridModel::resetSoon() {
    if (!m_writing) {
        reset();
        return;
    }
    // Resetting while the view commits an editor would pull the editor away
    // under it: the rows are read live, so repaint now and reset afterwards.
    if (columnCount() > 0 && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // m_resetPending folds the several signals of one write into one reset. The zero-delay timer
    // runs once control is back in the event loop, after the view has closed its editor, and it is
    // dropped if the model is destroyed first.
    if (!m_resetPending) {
        m_resetPending = true;
        QTimer::singleShot(0, this, [this] {
            m_resetPending = false;
            reset();
        });
    }
}

void DBGridModel::reset() {
    beginResetModel();
    m_columns = resolveColumns();
    // One -1 per column makes fieldAt look each field up by name again after a change of columns
    // or dataset.
    m_fieldIndex = QList<int>(m_columns.size(), -1);
    endResetModel();
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DBGridModel(this)) {
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QString name = m_model->fieldName(section);
        if (!name.isEmpty())
            emit titleButtonClicked(name);
    });
    // A model reset clears the view's current index, so widths and the dataset's row are applied
    // again after each one.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followDataset();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::onCurrentChanged);
    connect(m_model, &DBGridModel::editFailed, this,
            [this](const QString& message) { ShowMessage(this, message, MessageKind::Error); });
}

void DBGrid::setDataSource(db::DataSource* source) {
    if (m_model->dataSource())
        disconnect(m_model->dataSource(), nullptr, this, nullptr);
    m_model->setDataSource(source);
    // currentRowChanged goes to the grid only: a move of the dataset's row moves the current cell
    // without a model reset.
    if (source)
        connect(source, &db::DataSource::currentRowChanged, this, &DBGrid::followDataset);
    applyWidths();
    followDataset();
}

void DBGrid::setColumns(const QList<GridColumn>& columns) { m_model->setColumns(columns); }

void DBGrid::setReadOnly(bool readOnly) { m_model->setReadOnly(readOnly); }

int columnPixels(const GridColumn& column, const QFontMetrics& cells, const QFontMetrics& titles) {
    if (column.unit == GridColumn::Unit::Pixels)
        return column.width;
    // Characters use the cell font's average width plus 8 pixels, never less than the title's
    // width plus 12; for example, 10 characters at an average of 7 give 78, and a title 90 wide
    // raises that to 102.
    return std::max(column.width * cells.averageCharWidth() + 8, titles.horizontalAdvance(column.title) + 12);
}

void DBGrid::setFitToWidth(bool fit) {
    m_fit = fit;
    horizontalHeader()->setStretchLastSection(fit);
    // The header's own least width would undo the narrowing of a column
    // with a one-letter title.
    if (fit)
        horizontalHeader()->setMinimumSectionSize(horizontalHeader()->fontMetrics().averageCharWidth() + 8);
    applyWidths();
}

void DBGrid::updateGeometries() {
    QTableView::updateGeometries();
    // Refits only when the viewport width differs from the one the widths were last worked out
    // for.
    if (m_fit && viewport()->width() != m_fittedRoom)
        applyWidths();
}

// Each column gets a natural width and a least width (its title plus 8, or the natural width if
// that is smaller). When fitting and the total is wider than the viewport, every column gives up
// the same share of its width above the least. For example, widths 100 and 60 with least 40 and 30
// in a room of 130: total 160, spare 90, share 30/90, so they lose 20 and 10 and end at 80 and 50.
void DBGrid::applyWidths() {
    const QList<GridColumn> cols = m_model->columns();
    const QFontMetrics titles = horizontalHeader()->fontMetrics();
    QList<int> widths;
    QList<int> least;
    int total = 0;
    int spare = 0;
    for (const GridColumn& column : cols) {
        widths << columnPixels(column, fontMetrics(), titles);
        // A narrowed column keeps room for its title and the sort marker.
        least << std::min(widths.last(), titles.horizontalAdvance(column.title) + 8);
        total += widths.last();
        spare += widths.last() - least.last();
    }
    const int room = viewport()->width();
    m_fittedRoom = room;
    if (m_fit && total > room && spare > 0) {
        // Every column gives up the same share of what it has beyond its title.
        const double share = std::min(1.0, double(total - room) / spare);
        for (int i = 0; i < widths.size(); ++i)
            widths[i] -= int(std::ceil((widths[i] - least[i]) * share));
    }
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
}

// m_following is held across each change of the current index, so onCurrentChanged does not send
// the move back to the dataset, and a call made during such a change returns at once.
void DBGrid::followDataset() {
    const db::Dataset* ds = m_model->dataset();
    if (!ds || m_following)
        return;
    const int row = ds->currentIndex();
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        m_following = true;
        selectionModel()->clearCurrentIndex();
        m_following = false;
        return;
    }
    // Already on the row: the user's column stays and no signal fires.
    if (current.isValid() && current.row() == row)
        return;
    m_following = true;
    // The current column is kept when there is one, otherwise the first column is used.
    setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
    m_following = false;
}

void DBGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    db::Dataset* ds = m_model->dataset();
    // Ignores moves made by followDataset and moves to the row the dataset is already on.
    if (m_following || !ds || !current.isValid() || current.row() == ds->currentIndex())
        return;
    if (!ds->setCurrentIndex(current.row())) {
        ShowMessage(this, ds->lastError(), MessageKind::Error);
        // A refused move leaves the dataset where it was, so the grid goes back to the dataset's
        // row.
        followDataset();
    }
}

QString DBGrid::deleteQuestion() { return tr("Seçili kayıt silinsin mi?"); }

void DBGrid::finishEditing() {
    // The open editor is the one with the focus.
    QWidget* editor = QApplication::focusWidget();
    if (state() != QAbstractItemView::EditingState || !editor || !viewport()->isAncestorOf(editor))
        return;
    // Taking the focus from the editor makes its delegate write and close it,
    // as a click elsewhere does; an editor closed behind the delegate's back
    // would be written and closed again when it loses the focus later.
    setFocus(Qt::OtherFocusReason);
    // The focus change may leave the editor open; it is then written and closed directly.
    if (state() == QAbstractItemView::EditingState && QApplication::focusWidget() == editor) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool DBGrid::deleteCurrentRow() {
    db::Dataset* ds = m_model->dataset();
    // Returns false without asking when the grid is read-only or the dataset is closed, refuses
    // changes or has no rows. The dataset's current row is the one deleted.
    if (m_model->readOnly() || !ds || !ds->Active() || !ds->canModify() || ds->rowCount() == 0)
        return false;
    if (!AskYesNo(this, deleteQuestion()))
        return false;
    if (!ds->Delete()) {
        ShowMessage(this, ds->lastError(), MessageKind::Error);
        return false;
    }
    return true;
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    // While a cell is being edited, Delete goes to the editor; otherwise it is consumed here
    // whether or not a row was deleted.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        deleteCurrentRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace widgets
