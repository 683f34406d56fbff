/*
 * CloseUpComboBox tracks a list session: showPopup clears m_chosenInList, a user activation sets
 * it, and hidePopup posts closedUp unless the combo itself was hiding. It also watches its line
 * edit so a left click released on the text opens the list. ValueComboBox keeps values as item
 * data and reloads from a bound field through FieldLink. m_loading mutes the change signals while
 * the code sets items or values itself, so only user edits reach onUserChange and write back.
 */
#include "platform/widgets/valuecombo.h"

#include <QAbstractItemView>
#include <QChildEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace widgets {

CloseUpComboBox::CloseUpComboBox(QWidget* parent) : QComboBox(parent) {
    // QComboBox emits activated only for a user's choice, so setting the index in code never marks
    // an item as chosen.
    connect(this, &QComboBox::activated, this, &CloseUpComboBox::noteChoice);
}

void CloseUpComboBox::showPopup() {
    m_chosenInList = false;
    QComboBox::showPopup();
}

void CloseUpComboBox::hidePopup() {
    // Qt also hides the list whenever the combo hides, and the combo hides
    // with its window (closing, maximising in the MDI area): those closings
    // are none of the teacher's doing.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen && !m_hiding)
        announceCloseUp();
}

void CloseUpComboBox::hideEvent(QHideEvent* event) {
    // The flag spans the base hideEvent, during which Qt may call hidePopup.
    m_hiding = true;
    QComboBox::hideEvent(event);
    m_hiding = false;
}

void CloseUpComboBox::childEvent(QChildEvent* event) {
    // The text's line edit comes and goes with setEditable; whichever is
    // there is watched.
    if (event->added())
        event->child()->installEventFilter(this);
    QComboBox::childEvent(event);
}

bool CloseUpComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The list opens when the click ends, so that the button's release does
    // not land on the list just opened and close it again.
    if (lineEdit() && watched == lineEdit() && isEnabled()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Only a press that finds the list closed arms the release, since a press on an open
            // list closes it.
            m_clickOpens = !view()->isVisible();
        } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && m_clickOpens) {
            m_clickOpens = false;
            // A release dragged off the text opens nothing.
            if (lineEdit()->rect().contains(mouse->position().toPoint()) && !view()->isVisible())
                showPopup();
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CloseUpComboBox::announceCloseUp() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Runs after the click's item has been taken; a combo hidden by then sends nothing,
            // yet the flag still resets for the next session.
            if (isVisible())
                emit closedUp(m_chosenInList);
            m_chosenInList = false;
        },
        Qt::QueuedConnection);
}

ValueComboBox::ValueComboBox(QWidget* parent) : CloseUpComboBox(parent) {
    connect(&m_link, &FieldLink::changed, this, &ValueComboBox::reload);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            onUserChange();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Text set by code leaves isModified false, so only typing counts as a user change here.
        if (!m_loading && isEditable() && lineEdit() && lineEdit()->isModified())
            onUserChange();
    });
}

void ValueComboBox::addValueItem(const QString& text, const QString& value) {
    m_loading = true;
    addItem(text, value);
    m_loading = false;
}

void ValueComboBox::addValueItems(const QStringList& texts, const QStringList& values) {
    for (int i = 0; i < texts.size(); ++i)
        addValueItem(texts[i], values.value(i, texts[i]));
}

QString ValueComboBox::valueOfText(const QString& text) const {
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text) {
            const QVariant v = itemData(i);
            // An item without data has its own text as value.
            return v.isValid() ? v.toString() : text;
        }
    }
    return text;
}

QString ValueComboBox::value() const { return valueOfText(currentText()); }

void ValueComboBox::setValue(const QString& value) {
    m_loading = true;
    int found = -1;
    // The first matching item wins when several share a value.
    for (int i = 0; i < count() && found < 0; ++i) {
        const QVariant v = itemData(i);
        if ((v.isValid() ? v.toString() : itemText(i)) == value)
            found = i;
    }
    // An index of -1 clears the selection when nothing matches.
    setCurrentIndex(found);
    if (found < 0 && isEditable())
        setEditText(value);
    m_loading = false;
}

void ValueComboBox::bind(db::DataSource* source, const QString& fieldName) {
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
}

void ValueComboBox::reload() {
    if (!m_link.dataSource())
        return;
    // With no current row the empty string is shown, matching an item whose value is empty if
    // there is one.
    setValue(m_link.hasRow() ? m_link.field()->AsString() : QString());
}

void ValueComboBox::onUserChange() {
    const QString v = value();
    // An empty value is written as a null variant; a rejected write reloads the field's value,
    // while the signal still carries the attempted value.
    if (m_link.field() && !m_link.write(v.isEmpty() ? QVariant() : QVariant(v)))
        reload();
    emit valueChanged(v);
}

} // namespace widgets
