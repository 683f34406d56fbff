#pragma once

#include <QComboBox>

#include "platform/db/datasource.h"
#include "platform/widgets/fieldlink.h"

namespace widgets {

// A combo box that says when the teacher closes its open list (closedUp),
// for windows that act on the choice made with it. The signal is posted, so
// it arrives after the combo has taken the item chosen by the click that
// closed the list; `chosen` tells whether an item was chosen while the list
// was open. A list that closes because the window hides, maximises or closes
// sends nothing, and neither does a combo that is gone or hidden by then.
//
// A click on the text of an editable one opens its list, as a click on the
// arrow does: a click that only placed the cursor seemed lost to the teacher.
class CloseUpComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CloseUpComboBox(QWidget* parent = nullptr);
    void showPopup() override;
    void hidePopup() override;

signals:
    void closedUp(bool chosen);

protected:
    // Reports a list closed by the teacher (the completer's list included).
    void announceCloseUp();
    // An item was chosen while the list was open.
    void noteChoice() { m_chosenInList = true; }
    void hideEvent(QHideEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_chosenInList = false;
    bool m_hiding = false;
    bool m_clickOpens = false; // a click on the text began with the list closed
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
