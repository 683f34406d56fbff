#pragma once

#include <QPointer>

#include "platform/db/dataset.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/valuecombo.h"

namespace widgets {

// A combo whose list is one field of a lookup dataset, one item per row of
// its view (rebuilt whenever the view changes, e.g. by a filter). Choosing an
// item moves the lookup dataset to that row and, when the combo is bound,
// writes the item's text into the bound field. Typing shows the matching
// items; a typed text that equals an item (without regard to case) chooses
// it when the edit is left, any other text falls back to the field's value.
// Ctrl+Delete, or Delete with the whole text selected, empties the value.
// Without a bound field the combo keeps its text and value() is that text.
// With list columns the drop-down is a table showing those fields of each
// row, under their titles; the list field stays what is stored and shown.
class LookupComboBox : public CloseUpComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setLookup(db::Dataset* lookup, const QString& listField);
    db::Dataset* lookupDataset() const { return m_lookup; }
    QString listField() const { return m_listField; }

    // The fields the drop-down list shows for each row (empty title = the
    // field's label, width 0 = the field's display width). Empty = the list
    // field alone.
    void setListColumns(const QList<GridColumn>& columns);
    QList<GridColumn> listColumns() const { return m_listColumns; }
    // The titles over the drop-down columns, and the texts item row shows.
    QStringList listTitles() const;
    QStringList listRow(int row) const;

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }

    // The bound field's text, or the shown text when unbound.
    QString value() const;
    // Chooses the first item with this text (exact), or shows the text alone.
    void setValue(const QString& text);
    // Empties the shown text and the bound field.
    void clearValue();
    // The index of the item with this text, without regard to case; -1 if none.
    int findItem(const QString& text) const;

    // Rebuilds the list from the lookup dataset now.
    void reloadList();

    void showPopup() override;

signals:
    // The user chose an item (the lookup dataset is on its row) or cleared it.
    void valueChosen(const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void reload();
    void choose(int index);
    void commitTyped();
    void showText(const QString& text);
    void fillListColumns();

    FieldLink m_link;
    QPointer<db::Dataset> m_lookup;
    QString m_listField;
    QList<GridColumn> m_listColumns;
    QMetaObject::Connection m_lookupConnection;
    bool m_loading = false;
};

} // namespace widgets
