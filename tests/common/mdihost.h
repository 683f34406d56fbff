#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// The main window's MDI area, where the program shows its MDI children:
// windows under test are shown there, maximised, as the teacher sees them.
struct MdiHost {
    QMainWindow main;
    QMdiArea* area = new QMdiArea;

    MdiHost() {
        main.setCentralWidget(area);
        main.resize(1366, 768);
    }

    // Shows the window maximised in the area and makes it the active one. A
    // window that frees itself on close leaves its subwindow to the area.
    void host(QWidget& window) {
        if (!main.isVisible())
            main.show();
        QMdiSubWindow* sub = area->addSubWindow(&window);
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
    }
};
