#pragma once

#include <QComboBox>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"

namespace widgets {

// A combo box that says when its list closes (closedUp), for windows that act
// on the choice made with it. The signal is posted, so it arrives after the
// combo has taken the item chosen by the click that closed the list.
class CloseUpComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closedUp();

protected:
    void announceCloseUp();
};

// A combo whose items carry values: value() is the value of the item whose
// text equals the shown text, or the shown text itself when no item matches.
// Optionally bound to a field: a choice writes the value, and the combo shows
// the item whose value the field holds (or the bare value).
class ValueComboBox : public CloseUpComboBox {
    Q_OBJECT
public:
    explicit ValueComboBox(QWidget* parent = nullptr);

    void addValueItem(const QString& text, const QString& value);
    void addValueItems(const QStringList& texts, const QStringList& values);

    QString value() const;
    // Shows the item with this value; with none, the value as text (editable
    // combos) or no item.
    void setValue(const QString& value);
    QString valueOfText(const QString& text) const;

    void bind(db::DataSource* source, const QString& fieldName);
    db::Field* field() const { return m_link.field(); }

signals:
    // The user chose an item or changed the text; value() is the new value.
    void valueChanged(const QString& value);

private:
    void reload();
    void onUserChange();

    FieldLink m_link;
    bool m_loading = false;
};

} // namespace widgets
