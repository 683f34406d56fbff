#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/report/designer_dialog.h"
#include "platform/widgets/messages.h"
#include "records/exceltoogr.h"
#include "records/exceltosnv.h"
#include "tests/common/datamodule.h"
#include "tests/common/fixture.h"
#include "tests/reportdesigner/designerfixture.h"

// A window closed by its owner while it is shown, with the teacher's cursor
// in one of its boxes: the box loses focus as the window goes, and whatever
// the window had tied to that box must not run on a half-destroyed window.
// Such a call reads freed members: scripts/test-sanitize stops on every one;
// the ordinary build sees those that rewrite a box, raise a message or crash.

namespace {

using Fixture = DataModuleFixture;
using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

struct Teardown {
    int textChanges = 0;
    int messages = 0;
};

// Shows the window, puts the cursor in the named box with the given text and
// destroys the window, counting what its slots did to the boxes meanwhile.
Teardown destroyWithFocusIn(std::unique_ptr<QWidget> window, const QString& box, const QString& text) {
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window not active");
    auto* edit = window->findChild<QLineEdit*>(box);
    if (!edit)
        qFatal("no box %s", qPrintable(box));
    edit->setFocus();
    edit->setText(text);
    if (QApplication::focusWidget() != edit)
        qWarning("focus is not in %s", qPrintable(box));

    Teardown seen;
    widgets::ScriptedDialogs dialogs;
    QObject watcher;
    for (auto* e : window->findChildren<QLineEdit*>())
        QObject::connect(e, &QLineEdit::textChanged, &watcher, [&seen] { ++seen.textChanges; });
    for (auto* e : window->findChildren<QPlainTextEdit*>())
        QObject::connect(e, &QPlainTextEdit::textChanged, &watcher, [&seen] { ++seen.textChanges; });
    // A message box opened by a stray slot is counted and closed, so that the
    // test reports it instead of waiting for a click.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, &watcher, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++seen.messages;
            modal->close();
        }
    });
    closer.start();
    window.reset();
    closer.stop();
    seen.messages += int(dialogs.messages().size());
    return seen;
}

// The report designer on the small template with the named object chosen.
WindowFactory designerOn(const QString& object) {
    return [object] {
        auto d = std::make_unique<report::DesignerDialog>(smallTemplate());
        d->selectObject(object);
        return d;
    };
}

} // namespace

class TestTeardown : public QObject {
    Q_OBJECT
private slots:
    void windowGoesWithCursorInABox_data() {
        QTest::addColumn<WindowFactory>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        // Leaving an empty column box writes "0" into it.
        QTest::newRow("student import, empty column box")
            << WindowFactory([] { return std::make_unique<TExcelToOgr>(); }) << "OgrNo"
            << "";
        // Leaving the file box reads the workbook and reports one it cannot read.
        QTest::newRow("student import, file box")
            << WindowFactory([] { return std::make_unique<TExcelToOgr>(); }) << "Filename"
            << "/yok/dosya.xlsx";
        QTest::newRow("key import, file box")
            << WindowFactory([] { return std::make_unique<TExcelToSnv>(); }) << "Filename"
            << "/yok/dosya.xlsx";
        // Leaving an emptied name box puts the old name back and warns.
        QTest::newRow("report designer, emptied object name") << designerOn("Title") << "objectNameEdit"
                                                              << "";
        QTest::newRow("report designer, emptied band name") << designerOn("Ad") << "bandNameEdit"
                                                            << "";
    }
    void windowGoesWithCursorInABox() {
        QFETCH(WindowFactory, window);
        QFETCH(QString, box);
        QFETCH(QString, text);
        FIXTURE(f);
        const Teardown seen = destroyWithFocusIn(window(), box, text);
        QCOMPARE(seen.textChanges, 0);
        QCOMPARE(seen.messages, 0);
    }
};

QTEST_MAIN(TestTeardown)
#include "tst_teardown.moc"
