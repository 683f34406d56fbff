#include "platform/widgets/lookupcombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace widgets {

LookupComboBox::LookupComboBox(QWidget* parent) : CloseUpComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setFilterMode(Qt::MatchStartsWith);
    connect(&m_link, &FieldLink::changed, this, &LookupComboBox::reload);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_loading)
            choose(index);
    });
    connect(completer(), qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        choose(findItem(text));
        announceCloseUp();
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, &LookupComboBox::commitTyped);
}

void LookupComboBox::setLookup(db::Dataset* lookup, const QString& listField) {
    if (m_lookupConnection)
        disconnect(m_lookupConnection);
    m_lookup = lookup;
    m_listField = listField;
    if (m_lookup)
        m_lookupConnection = connect(m_lookup, &db::Dataset::rowsReset, this, &LookupComboBox::reloadList);
    reloadList();
}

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

QStringList LookupComboBox::listTitles() const {
    QStringList titles;
    for (int c = 1; c < model()->columnCount(); ++c)
        titles << model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QStringList LookupComboBox::listRow(int row) const {
    QStringList texts;
    for (int c = 1; c < model()->columnCount(); ++c)
        texts << model()->index(row, c).data().toString();
    return texts;
}

// Column 0 of the model holds the list field (what is chosen, typed and
// completed); the shown columns follow it, and the table hides column 0.
void LookupComboBox::fillListColumns() {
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
        if (column.title.isEmpty())
            column.title = f ? f->DisplayLabel() : column.field;
        if (column.width <= 0)
            column.width = f ? f->DisplayWidth() : 10;
        items->setHorizontalHeaderItem(c + 1, new QStandardItem(column.title));
        for (int row = 0; row < items->rowCount(); ++row)
            items->setItem(row, c + 1, new QStandardItem(f ? m_lookup->rowText(row, f->Index()) : QString()));
        const int pixels = columnPixels(column, table->fontMetrics(), table->horizontalHeader()->fontMetrics());
        table->setColumnWidth(c + 1, pixels);
        total += pixels;
    }
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
}

// The combo sizes its popup for the rows alone; a table's popup also needs
// room for the titles. The table's cursor starts on a shown column: on the
// hidden list-field column the arrow keys would not move it.
void LookupComboBox::showPopup() {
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
    table->setCurrentIndex(model()->index(std::max(currentIndex(), 0), 1));
}

void LookupComboBox::reloadList() {
    const QString shown = currentText();
    m_loading = true;
    clear();
    if (m_lookup && m_lookup->Active()) {
        if (const db::Field* f = m_lookup->field(m_listField)) {
            QStringList items;
            for (int row = 0; row < m_lookup->rowCount(); ++row)
                items << m_lookup->rowText(row, f->Index());
            addItems(items);
        }
    }
    fillListColumns();
    setCurrentIndex(-1);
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

void LookupComboBox::showText(const QString& text) {
    m_loading = true;
    const int index = findText(text, Qt::MatchExactly);
    setCurrentIndex(index);
    setEditText(text);
    m_loading = false;
}

void LookupComboBox::setValue(const QString& text) {
    showText(text);
    if (m_link.field() && text != value())
        m_link.write(text.isEmpty() ? QVariant() : QVariant(text));
}

int LookupComboBox::findItem(const QString& text) const {
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void LookupComboBox::reload() {
    if (m_link.dataSource())
        showText(value());
}

void LookupComboBox::choose(int index) {
    if (index < 0 || index >= count())
        return;
    const QString text = itemText(index);
    if (m_lookup && index < m_lookup->rowCount())
        m_lookup->setCurrentIndex(index);
    showText(text);
    if (m_link.field() && !m_link.write(text))
        reload();
    emit valueChosen(text);
}

void LookupComboBox::clearValue() {
    showText(QString());
    if (m_link.field() && !m_link.write(QVariant()))
        reload();
    emit valueChosen(QString());
}

void LookupComboBox::commitTyped() {
    const QString typed = currentText().trimmed();
    if (typed.isEmpty()) {
        if (!value().isEmpty())
            clearValue();
        return;
    }
    if (typed == value() && m_link.dataSource())
        return;
    const int index = findItem(typed);
    if (index >= 0)
        choose(index);
    else if (m_link.dataSource())
        reload();
}

void LookupComboBox::keyPressEvent(QKeyEvent* event) {
    const bool allSelected = lineEdit()->selectedText() == lineEdit()->text();
    if (event->key() == Qt::Key_Delete && (event->modifiers().testFlag(Qt::ControlModifier) || allSelected)) {
        clearValue();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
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
    if (!view()->isVisible() && !(completer()->popup() && completer()->popup()->isVisible()))
        commitTyped();
    CloseUpComboBox::focusOutEvent(event);
}

} // namespace widgets
