#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/db/query.h"
#include "platform/widgets/messages.h"
#include "tests/readwin/readwinfixture.h"

// The data module of the reading-window tests, with helpers that read the
// tables back.
struct ExamFixture : ReadWinFixture {
    // Rows of a select, each row's columns joined with "|".
    QStringList rows(const QString& select) const
    {
        db::Query q;
        q.setDatabase(dm->Data);
        q.setText(select);
        if (!q.Open())
            qFatal("select: %s", qPrintable(q.lastError()));
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << q.field(i)->AsString();
            out << cols.join('|');
        }
        return out;
    }

    int count(const QString& table) const
    {
        return rows(QStringLiteral("select count(*) from ") + table).value(0).toInt();
    }
};

template <typename T = QWidget>
T* control(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

inline void click(QWidget* window, const char* name)
{
    control<QAbstractButton>(window, name)->click();
}

// Types text into a widget key by key, Turkish letters included.
inline void typeKeys(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Types into an edit as from the keyboard, replacing what it shows.
inline void type(QWidget* window, const char* name, const QString& text)
{
    auto* edit = control<QLineEdit>(window, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

// Picks an item from a combo's list with the mouse and lets the list close.
inline void pick(QWidget* window, const char* name, const QString& text)
{
    auto* combo = control<QComboBox>(window, name);
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("%s has no item %s", name, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    combo->hidePopup();
    // The combo reports its closed list through the event loop.
    QCoreApplication::processEvents();
}

// Shows a window and makes it the active one, so focus can be checked.
inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

inline QString focusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

inline QString labelText(QWidget* window, const char* name)
{
    return control<QLabel>(window, name)->text();
}
