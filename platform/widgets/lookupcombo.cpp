/*
 * Builds an editable combo whose items mirror the rows of a lookup dataset. Each item carries its
 * row's key values and its row number, so a choice is tracked by row rather than by text.
 * reloadList rebuilds the items whenever the lookup signals a reset or a changed row, then
 * reselects the remembered key through chosenItem. Typing filters a proxy over the combo's own
 * model, and the completer shows that proxy's rows; the highlighted completion and the m_typed
 * flag feed commitTyped, which runs on Return or focus loss and ends in choose, showText or
 * reload. choose moves the lookup dataset, records the key and the field texts, and writes the
 * text through the FieldLink.
 */
#include "platform/widgets/lookupcombo.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <utility>

#include "platform/text/turkish.h"

namespace widgets {

namespace {

// Where each item keeps its row: the key values and the row's place in the
// lookup dataset's view when the list was built.
constexpr int KeyRole = Qt::UserRole;
// The stored row number holds only until the lookup's rows change, so choose checks it against
// rowCount, and locateChosen also checks the key at that row, before using it.
constexpr int RowRole = Qt::UserRole + 1;

// The completer's list: the items that begin with the typed text, case aside
// by Turkish rules (QCompleter's own matching knows no dotless i).
class FoldedPrefixModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // invalidateFilter makes the proxy test every source row again against the new prefix; without
    // it the list would keep the rows of the previous typing.
    void setPrefix(const QString& prefix) {
        m_prefix = prefix;
        invalidateFilter();
    }

protected:
    // Only column 0 is tested, because it holds the item text; the extra table columns play no
    // part in matching.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        return text::startsWithFolded(sourceModel()->index(row, 0, parent).data().toString(), m_prefix);
    }

private:
    QString m_prefix;
};

} // namespace

// NoInsert keeps typed text from becoming an item, so the items stay exactly the lookup's rows.
// The completer's model becomes the prefix proxy over the combo's own model, and
// UnfilteredPopupCompletion shows that proxy's rows as they stand, so all filtering is done by
// FoldedPrefixModel.
LookupComboBox::LookupComboBox(QWidget* parent) : CloseUpComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    m_completions = new FoldedPrefixModel(this);
    m_completions->setSourceModel(model());
    completer()->setModel(m_completions);
    completer()->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(&m_link, &FieldLink::changed, this, &LookupComboBox::reload);
    // The lambda ignores activations while m_loading is set, so items changed by the code itself
    // are not taken as the user's choice.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            choose(index);
    });
    // The row under the typed text: the one the teacher moved to in the
    // completer's list, which may share its text with others.
    connect(completer(), qOverload<const QModelIndex&>(&QCompleter::highlighted), this,
            [this](const QModelIndex& index) { m_highlighted = itemOfCompletion(index); });
    // textEdited fires only for edits by the user, not for setEditText, so m_typed marks real
    // typing and nothing else.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_typed = true;
        filterCompletions(typed);
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, &LookupComboBox::commitTyped);
}

// The highlighted item is reset because it points into the previous filtered list. The popup opens
// only for non-empty text with at least one match while the combo is visible, and m_offered
// records this for commitTyped; otherwise any open popup is hidden so a stale list does not stay
// on screen.
void LookupComboBox::filterCompletions(const QString& typed) {
    static_cast<FoldedPrefixModel*>(m_completions)->setPrefix(typed);
    m_highlighted = -1;
    if (!typed.isEmpty() && m_completions->rowCount() > 0 && isVisible()) {
        completer()->complete();
        m_offered = true;
    } else if (completer()->popup()) {
        completer()->popup()->hide();
    }
}

// The highlighted index may belong to a proxy over the completion model, so it is mapped through
// that proxy and then through m_completions until it reaches the combo's model; an index that ends
// anywhere else gives -1.
int LookupComboBox::itemOfCompletion(const QModelIndex& index) const {
    QModelIndex source = index;
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    if (source.model() == m_completions)
        source = m_completions->mapToSource(source);
    return source.model() == model() ? source.row() : -1;
}

// Old connections are dropped first so that a previous dataset no longer rebuilds this list. Both
// a reset and a single changed row rebuild the whole list, and the list is also built at once for
// the new lookup.
void LookupComboBox::setLookup(db::Dataset* lookup, const QString& listField) {
    for (const QMetaObject::Connection& c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    m_lookup = lookup;
    m_listField = listField;
    if (m_lookup) {
        m_lookupConnections << connect(m_lookup, &db::Dataset::rowsReset, this, &LookupComboBox::reloadList)
                            << connect(m_lookup, &db::Dataset::rowChanged, this, &LookupComboBox::reloadList);
    }
    reloadList();
}

// New item fields change every item's text and, when no key fields are set, every key too, so the
// list is rebuilt at once.
void LookupComboBox::setItemFields(const QStringList& fields, const QString& separator) {
    m_itemFields = fields;
    m_itemSeparator = separator;
    reloadList();
}

void LookupComboBox::setKeyFields(const QStringList& fields) {
    m_keyFields = fields;
    reloadList();
}

// A field name the lookup does not know adds an empty piece, so the separators stay in place.
// Example: fields {Code, Name} with separator " - " and texts "7" and "Math" give "7 - Math"; with
// Name unknown they give "7 - ".
QString LookupComboBox::itemTextOf(int row) const {
    const QStringList fields = m_itemFields.isEmpty() ? QStringList{m_listField} : m_itemFields;
    QStringList texts;
    for (const QString& name : fields) {
        const db::Field* f = m_lookup->field(name);
        texts << (f ? m_lookup->rowText(row, f->Index()) : QString());
    }
    return texts.join(m_itemSeparator);
}

// Keys fall back from the key fields to the item fields and then to the list field, and hold
// values rather than texts; an unknown field adds a null value.
QVariantList LookupComboBox::keyOf(int row) const {
    QStringList fields = m_keyFields;
    if (fields.isEmpty())
        fields = m_itemFields.isEmpty() ? QStringList{m_listField} : m_itemFields;
    QVariantList key;
    for (const QString& name : fields) {
        const db::Field* f = m_lookup->field(name);
        key << (f ? m_lookup->rowValue(row, f->Index()) : QVariant());
    }
    return key;
}

// An empty key means nothing is chosen. The scan is linear, and when two items share a key the
// first one is returned.
int LookupComboBox::itemOfKey(const QVariantList& key) const {
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, KeyRole).toList() == key)
            return i;
    }
    return -1;
}

int LookupComboBox::chosenItem() const { return itemOfKey(m_chosenKey); }

// Names are stored and looked up in lower case, so the field name's case does not matter; an
// unknown field gives an empty string.
QString LookupComboBox::chosenText(const QString& fieldName) const { return m_chosenTexts.value(fieldName.toLower()); }

// The item's row number was recorded when the list was built, so the key at that row is checked
// again before the dataset is moved. The dataset is moved only when it is not already on that row.
bool LookupComboBox::locateChosen() {
    const int item = chosenItem();
    if (item < 0 || !m_lookup)
        return false;
    const int row = itemData(item, RowRole).toInt();
    if (row >= m_lookup->rowCount() || keyOf(row) != m_chosenKey)
        return false;
    return m_lookup->currentIndex() == row || m_lookup->setCurrentIndex(row);
}

// The view is replaced by a table only once; later calls reuse it, and an empty column list leaves
// the current view as it is.
void LookupComboBox::setListColumns(const QList<GridColumn>& columns) {
    m_listColumns = columns;
    if (!columns.isEmpty() && !qobject_cast<QTableView*>(view())) {
        auto* table = new QTableView;
        table->verticalHeader()->hide();
        table->horizontalHeader()->setHighlightSections(false);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setShowGrid(false);
        table->setWordWrap(false);
        setView(table);
    }
    reloadList();
}

// Column 0 is the hidden list-field column, so titles start at column 1.
QStringList LookupComboBox::listTitles() const {
    QStringList titles;
    for (int c = 1; c < model()->columnCount(); ++c)
        titles << model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// row is an item index of the combo, which need not equal the lookup's row number.
QStringList LookupComboBox::listRow(int row) const {
    QStringList texts;
    for (int c = 1; c < model()->columnCount(); ++c)
        texts << model()->index(row, c).data().toString();
    return texts;
}

// Column 0 of the model holds the list field (what is chosen, typed and
// completed); the shown columns follow it, and the table hides column 0.
void LookupComboBox::fillListColumns() {
    // The model is resized to one list-field column plus one per list column, trimming columns
    // left over from a longer earlier list.
    auto* items = qobject_cast<QStandardItemModel*>(model());
    if (!items)
        return;
    items->setColumnCount(1 + m_listColumns.size());
    auto* table = qobject_cast<QTableView*>(view());
    if (m_listColumns.isEmpty() || !table)
        return;
    table->setColumnHidden(0, true);
    int total = 0;
    for (int c = 0; c < m_listColumns.size(); ++c) {
        GridColumn column = m_listColumns[c];
        const db::Field* f = m_lookup ? m_lookup->field(column.field) : nullptr;
        // An unknown field falls back to its name as the title and to a width of 10.
        if (column.title.isEmpty())
            column.title = f ? f->DisplayLabel() : column.field;
        if (column.width <= 0)
            column.width = f ? f->DisplayWidth() : 10;
        items->setHorizontalHeaderItem(c + 1, new QStandardItem(column.title));
        // Each cell is filled from the item's recorded row, because skipped new rows leave item
        // numbers and row numbers out of step.
        for (int item = 0; item < items->rowCount(); ++item) {
            const int row = itemData(item, RowRole).toInt();
            items->setItem(item, c + 1, new QStandardItem(f ? m_lookup->rowText(row, f->Index()) : QString()));
        }
        const int pixels = columnPixels(column, table->fontMetrics(), table->horizontalHeader()->fontMetrics());
        table->setColumnWidth(c + 1, pixels);
        total += pixels;
    }
    // The table is kept at least as wide as all its columns plus a vertical scroll bar and both
    // frames, so no column is cut.
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
}

// The combo sizes its popup for the rows alone; a table's popup also needs
// room for the titles. The table's cursor starts on a shown column: on the
// hidden list-field column the arrow keys would not move it.
void LookupComboBox::showPopup() {
    // The base class sizes and places the popup first; here it is only made taller. Example: 20
    // items with 15 visible, rows 20 px high, a 24 px header and a 1 px frame need 300 + 24 + 2 =
    // 326 px; a 300 px table makes the window 26 px taller. It is then moved up if its bottom
    // would leave the screen's available area.
    CloseUpComboBox::showPopup();
    auto* table = qobject_cast<QTableView*>(view());
    if (!table || m_listColumns.isEmpty())
        return;
    int rows = 0;
    for (int row = 0; row < std::min(count(), maxVisibleItems()); ++row)
        rows += table->rowHeight(row);
    const int needed = rows + table->horizontalHeader()->height() + 2 * table->frameWidth();
    QWidget* popup = table->window();
    QRect area = popup->geometry();
    area.setHeight(area.height() + std::max(0, needed - table->height()));
    if (const QScreen* screen = popup->screen(); screen && area.bottom() > screen->availableGeometry().bottom())
        area.moveBottom(screen->availableGeometry().bottom());
    popup->setGeometry(area);
    // With no current item, the cursor starts on the first row.
    table->setCurrentIndex(model()->index(std::max(currentIndex(), 0), 1));
}

void LookupComboBox::reloadList() {
    // clear() empties the edit text, so the shown text is saved and put back afterwards, which
    // keeps typing in progress.
    const QString shown = currentText();
    m_loading = true;
    clear();
    if (m_lookup && m_lookup->Active() && m_lookup->field(m_listField)) {
        for (int row = 0; row < m_lookup->rowCount(); ++row) {
            // A row being typed in another window joins the list once posted.
            if (m_lookup->isNewRow(row))
                continue;
            addItem(itemTextOf(row), keyOf(row));
            setItemData(count() - 1, row, RowRole);
        }
    }
    fillListColumns();
    // The choice is restored by key, giving -1 when the lookup's view now hides that row.
    setCurrentIndex(chosenItem());
    setEditText(shown);
    m_loading = false;
}

void LookupComboBox::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

QString LookupComboBox::value() const {
    if (m_link.dataSource())
        return m_link.hasRow() ? m_link.field()->AsString() : QString();
    return currentText();
}

// The chosen row's item when it shows this text, else the first item of it.
void LookupComboBox::showText(const QString& text) {
    m_loading = true;
    // The chosen item is preferred, so when several items share the text, the chosen row stays
    // current; otherwise the first exact match is used, or -1 when none matches, with the text
    // still shown.
    int index = chosenItem();
    if (index < 0 || itemText(index) != text)
        index = findText(text, Qt::MatchExactly);
    setCurrentIndex(index);
    setEditText(text);
    // Text shown by code is not the user's typing and must not be committed.
    m_typed = false;
    m_loading = false;
}

void LookupComboBox::setValue(const QString& text) {
    showText(text);
    // The field is written only when the text differs from its value; an empty text is written as
    // a null value.
    if (m_link.field() && text != value())
        m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
}

int LookupComboBox::findItem(const QString& text) const {
    if (text.isEmpty())
        return -1;
    // Both sides are folded, and the first item whose folded text matches wins.
    const QString folded = text::turkishFold(text);
    for (int i = 0; i < count(); ++i) {
        if (text::turkishFold(itemText(i)) == folded)
            return i;
    }
    return -1;
}

void LookupComboBox::reload() {
    if (m_link.dataSource())
        showText(value());
}

void LookupComboBox::choose(int index) {
    // Indexes outside the list are ignored; the row is checked against rowCount because the list
    // may lag behind the dataset.
    if (index < 0 || index >= count())
        return;
    const int row = itemData(index, RowRole).toInt();
    m_chosenKey = itemData(index, KeyRole).toList();
    m_chosenTexts.clear();
    if (m_lookup && row < m_lookup->rowCount()) {
        m_lookup->setCurrentIndex(row);
        // The texts of every field are recorded now, so chosenText keeps giving them after the
        // dataset moves on.
        for (int f = 0; f < m_lookup->fieldCount(); ++f)
            m_chosenTexts.insert(m_lookup->field(f)->FieldName().toLower(), m_lookup->rowText(row, f));
    }
    noteChoice();
    const QString text = itemText(index);
    m_loading = true;
    setCurrentIndex(index);
    setEditText(text);
    m_typed = false;
    m_loading = false;
    // When the write fails, reload shows the bound field's text again; valueChosen is emitted in
    // either case.
    if (m_link.field() && !m_link.write(text))
        reload();
    emit valueChosen(text);
}

void LookupComboBox::clearValue() {
    m_chosenKey.clear();
    m_chosenTexts.clear();
    showText(QString());
    if (m_link.field() && !m_link.write(QVariant()))
        reload();
    emit valueChosen(QString());
}

void LookupComboBox::commitTyped() {
    // Only the teacher's typing is committed: leaving a box that shows a
    // choice keeps that choice, whatever other row shares its text.
    if (!m_typed)
        return;
    m_typed = false;
    // When the text is only spaces, it counts as empty and clears a choice or a bound value.
    const QString typed = currentText().trimmed();
    if (typed.isEmpty()) {
        if (hasChoice() || !value().isEmpty())
            clearValue();
        return;
    }
    // Typing that showed the completer's list is a list the teacher closes.
    const bool offered = std::exchange(m_offered, false);
    const int highlighted = std::exchange(m_highlighted, -1);
    const QString folded = text::turkishFold(typed);
    const int chosen = chosenItem();
    // Cases in order. Example: two items both "7A", the second on the chosen row; typing "7a" with
    // nothing highlighted matches the chosen item, so showText keeps that row instead of
    // findItem's first "7A".
    if (highlighted >= 0 && highlighted < count() && text::turkishFold(itemText(highlighted)) == folded) {
        choose(highlighted);
    } else if (chosen >= 0 && text::turkishFold(itemText(chosen)) == folded) {
        showText(itemText(chosen));
    } else if (const int index = findItem(typed); index >= 0) {
        choose(index);
    } else if (m_link.dataSource()) {
        reload();
    } else {
        // Unbound, a text of no item stays as typed, and names no row.
        m_chosenKey.clear();
        m_chosenTexts.clear();
    }
    if (offered)
        announceCloseUp();
}

void LookupComboBox::keyPressEvent(QKeyEvent* event) {
    // With an empty edit, both texts are empty, so the whole text counts as selected.
    const bool allSelected = lineEdit()->selectedText() == lineEdit()->text();
    if (event->key() == Qt::Key_Delete && (event->modifiers().testFlag(Qt::ControlModifier) || allSelected)) {
        clearValue();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the popup open, Return is left to the base class so that it picks the highlighted
        // row; closed, it commits and moves the focus on.
        if (!view()->isVisible()) {
            commitTyped();
            focusNextChild();
            event->accept();
            return;
        }
    }
    CloseUpComboBox::keyPressEvent(event);
}

void LookupComboBox::focusOutEvent(QFocusEvent* event) {
    // While either popup is open the focus moves into the popup, and the pick made there arrives
    // through activated or highlighted, so nothing is committed yet.
    if (!view()->isVisible() && !(completer()->popup() && completer()->popup()->isVisible()))
        commitTyped();
    CloseUpComboBox::focusOutEvent(event);
}

} // namespace widgets
