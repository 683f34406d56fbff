#pragma once

#include <QHash>
#include <QPointer>
#include <QVariantList>

#include "platform/db/dataset.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/valuecombo.h"

class QSortFilterProxyModel;

namespace widgets {

// A combo whose list is the rows of a lookup dataset's view, one item per
// row (rebuilt whenever the view changes, e.g. by a filter or a posted row;
// a new row that is not posted yet is left out). An item's text is the list
// field, or several fields joined (setItemFields).
//
// A choice is a row, never a text: two items may show the same text, and the
// one the teacher picked is the one chosen. Choosing an item moves the lookup
// dataset to its row and, when the combo is bound, writes the item's text
// into the bound field. The chosen row is remembered by its key fields and
// stays chosen when the list is rebuilt, even while another filter hides it;
// locateChosen() moves the lookup dataset back to it.
//
// Typing shows the items that begin with the typed text, case aside by
// Turkish rules. Only a typed text is committed when the edit is left or
// Enter is pressed: the row the teacher moved to in that list, or the chosen
// row when the text is still its own, else the first item of that text; any
// other text falls back to the field's value (bound) or stays as typed with
// no row chosen (unbound). Committing typing that showed the list counts as
// closing the list (closedUp). Ctrl+Delete, or
// Delete with the whole text selected, empties the value.
// With list columns the drop-down is a table showing those fields of each
// row, under their titles; the item text stays what is stored and shown.
class LookupComboBox : public CloseUpComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    void setLookup(db::Dataset* lookup, const QString& listField);
    db::Dataset* lookupDataset() const { return m_lookup; }
    QString listField() const { return m_listField; }

    // The fields whose texts, joined by separator, are an item's text
    // (default: the list field alone).
    void setItemFields(const QStringList& fields, const QString& separator);
    // The fields that tell one row of the lookup from another (default: the
    // item fields).
    void setKeyFields(const QStringList& fields);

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
    // Empties the shown text, the chosen row and the bound field.
    void clearValue();
    // The index of the first item with this text, case aside by Turkish
    // rules; -1 if none.
    int findItem(const QString& text) const;

    // The chosen row: whether there is one, its key values, and the text of
    // any of its fields as it was when chosen.
    bool hasChoice() const { return !m_chosenKey.isEmpty(); }
    QVariantList chosenKey() const { return m_chosenKey; }
    QString chosenText(const QString& fieldName) const;
    // The item of the chosen row in the list; -1 when none is chosen or the
    // lookup's view hides it.
    int chosenItem() const;
    // Moves the lookup dataset to the chosen row; false when none is chosen
    // or the lookup's view hides it.
    bool locateChosen();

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
    QString itemTextOf(int row) const;
    QVariantList keyOf(int row) const;
    int itemOfKey(const QVariantList& key) const;
    void filterCompletions(const QString& typed);
    // The item of a row of the completer's list; -1 if none.
    int itemOfCompletion(const QModelIndex& index) const;

    FieldLink m_link;
    QPointer<db::Dataset> m_lookup;
    QString m_listField;
    QStringList m_itemFields;
    QString m_itemSeparator;
    QStringList m_keyFields;
    QList<GridColumn> m_listColumns;
    QList<QMetaObject::Connection> m_lookupConnections;
    QSortFilterProxyModel* m_completions = nullptr;
    QVariantList m_chosenKey;
    QHash<QString, QString> m_chosenTexts; // field name in lower case -> text
    bool m_loading = false;
    bool m_typed = false;
    bool m_offered = false; // the completer's list was shown for the typing
    int m_highlighted = -1; // the item under the typed text in that list
};

} // namespace widgets
