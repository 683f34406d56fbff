#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "platform/db/query.h"
#include "platform/widgets/messages.h"
#include "tests/common/controls.h"
#include "tests/readwin/readwinfixture.h"

// The data module of the reading-window tests, with helpers that read the
// tables back.
struct ExamFixture : ReadWinFixture {
    // Rows of a select, each row's columns joined with "|".
    QStringList rows(const QString& select) const {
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
};

inline void click(QWidget* window, const char* name) { control<QAbstractButton>(window, name)->click(); }

// Types into an edit as from the keyboard, replacing what it shows.
inline void type(QWidget* window, const char* name, const QString& text) {
    auto* edit = control<QLineEdit>(window, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeKeys(edit, text);
}

// Picks an item from a combo's list with the mouse and lets the list close.
// Chooses an item of a combo as the teacher does: a click opens the list, a
// click on the item chooses it, and the combo reports its closed list.
inline void pick(QWidget* window, const char* name, const QString& text) {
    auto* combo = control<QComboBox>(window, name);
    if (!clickItem(combo, text))
        qFatal("%s: no item %s to click (visible %d, items %d, open %d)", name, qPrintable(text), combo->isVisible(),
               combo->count(), combo->view()->isVisible());
}

inline QString focusName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

inline QString labelText(QWidget* window, const char* name) { return control<QLabel>(window, name)->text(); }
