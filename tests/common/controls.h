#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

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
