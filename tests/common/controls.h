#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include <algorithm>

// The control of a window with the given objectName; a missing one ends the
// test run, since every later step would fail on it.
template <typename T = QWidget> T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types text into a widget key by key; unlike QTest::keyClicks it takes
// Turkish letters.
inline void typeKeys(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Shows a window and makes it the active one, so focus can be checked.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A window of type W, driven by the objectNames of its controls.
template <typename W> struct FormDriver {
    W form;

    template <typename T = QWidget> T* get(const char* name) { return control<T>(&form, name); }
    void click(const char* name) { get<QAbstractButton>(name)->click(); }
    // Types over the whole text of an edit, as from the keyboard.
    void type(const char* name, const QString& text) {
        auto* edit = get<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        typeKeys(edit, text);
    }
};

// Opens a combo's list from the keyboard (F4), as the teacher may. The
// combo's window must be shown. (A click on the arrow opens it too, but the
// offscreen platform then loses the popup's next click.)
inline bool openList(QComboBox* combo) {
    QTest::keyClick(combo, Qt::Key_F4);
    return QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000);
}

// The item of a combo's list that shows this text, the occurrence-th of them
// (from 0); -1 when there is none.
inline int itemWithText(const QComboBox* combo, const QString& text, int occurrence = 0) {
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text && occurrence-- == 0)
            return i;
    }
    return -1;
}

// Opens a combo's list and clicks its item (in a table list, on the first
// shown column), then lets the combo report the closed list. False when the
// list did not open or has no such item.
inline bool clickItem(QComboBox* combo, int item) {
    if (item < 0 || item >= combo->count() || !openList(combo))
        return false;
    QAbstractItemView* view = combo->view();
    const bool table = qobject_cast<QTableView*>(view) && combo->model()->columnCount() > 1;
    const QModelIndex index = combo->model()->index(item, table ? 1 : 0);
    view->scrollTo(index);
    const QRect cell = view->visualRect(index);
    // A list takes no click within a double-click time of opening, so that
    // the press that opened it cannot choose: the teacher's click comes later.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(std::min(cell.center().x(), view->viewport()->width() / 2), cell.center().y()),
                      QApplication::doubleClickInterval() + 20);
    const bool closed = QTest::qWaitFor([view] { return !view->isVisible(); }, 2000);
    // The offscreen platform does not give the window back its activation
    // when the popup closes, as a desktop does.
    QWidget* window = combo->window();
    window->windowHandle()->requestActivate();
    const bool active =
        QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 1000);
    // Nor the focus to the combo.
    if (!QApplication::focusWidget())
        combo->setFocus();
    QCoreApplication::processEvents();
    return closed && active;
}

// Clicks the item showing this text (the occurrence-th of them).
inline bool clickItem(QComboBox* combo, const QString& text, int occurrence = 0) {
    return clickItem(combo, itemWithText(combo, text, occurrence));
}
