#pragma once

// A private X display with a real window manager for one test executable.
//
// The offscreen platform shows no window manager: focus, stacking, popups
// that grab the mouse and the order of real pointer events are not what a
// teacher's desktop does. A test that needs them starts, before its
// application object exists, an Xvfb server of the screen size it asks for
// (1024 x 768 by default) with the openbox window manager on it, and drives
// the windows with xdotool, which sends real X events through the server:
//
//     #include "tests/common/xsession.h"
//     class TestLookups : public QObject { ... };
//     KALEVRA_XSESSION_MAIN(TestLookups)            // in place of QTEST_MAIN
//
// and inside a test:
//
//     XSession::current()->click(combo->mapToGlobal(combo->rect().center()));
//     QTRY_VERIFY(combo->view()->isVisible());
//
// The display number is chosen by Xvfb itself (-displayfd), so several such
// tests run side by side under ctest -j. Both processes end with the test.
// scripts/deps installs xvfb, openbox and xdotool under KALEVRA_TEST_DEPS=1;
// without them the test fails at once and names what is missing.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

class XSession {
public:
    explicit XSession(QSize screen = QSize(1024, 768)) : m_screen(screen) {}

    ~XSession() {
        // openbox first, so that it does not complain about a lost display.
        for (QProcess* p : {m_wm.get(), m_server.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(1000);
                }
            }
        }
        if (s_current == this)
            s_current = nullptr;
    }

    // Starts the server and the window manager and points Qt at them; false
    // with error() saying why.
    bool start() {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return fail(QStringLiteral("%1 is not installed: run KALEVRA_TEST_DEPS=1 scripts/deps")
                                .arg(QString::fromLatin1(tool)));
        }
        if (!m_home.isValid())
            return fail(QStringLiteral("no temporary folder for the window manager"));

        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        m_server->start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server->waitForStarted(5000))
            return fail(QStringLiteral("Xvfb did not start: ") + m_server->errorString());
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && waited.elapsed() < 10000) {
            if (!m_server->waitForReadyRead(200) && m_server->state() == QProcess::NotRunning)
                return fail(QStringLiteral("Xvfb ended: ") + QString::fromLocal8Bit(m_server->readAllStandardError()));
            number += m_server->readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return fail(QStringLiteral("Xvfb gave no display number"));
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

        // openbox with its stock configuration, never the user's; it touches
        // the ready file once it manages the screen.
        const QString ready = m_home.filePath(QStringLiteral("ready"));
        m_wm = std::make_unique<QProcess>();
        m_wm->setProcessEnvironment(environment());
        m_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm->setStandardOutputFile(QProcess::nullDevice());
        m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
        if (!m_wm->waitForStarted(5000))
            return fail(QStringLiteral("openbox did not start: ") + m_wm->errorString());
        waited.restart();
        while (!QFile::exists(ready)) {
            if (m_wm->state() == QProcess::NotRunning || waited.elapsed() > 10000)
                return fail(QStringLiteral("openbox did not take the display"));
            QThread::msleep(20);
        }

        qputenv("DISPLAY", m_display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        s_current = this;
        return true;
    }

    QString error() const { return m_error; }
    QString display() const { return m_display; }
    QSize screen() const { return m_screen; }

    // The session of this test executable, once started.
    static XSession* current() { return s_current; }

    // Runs xdotool with args on the display and waits for it; the X events
    // it sends reach the program when its event loop next runs.
    bool xdotool(const QStringList& args) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), args);
        return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // Moves the pointer to a point of the screen and clicks there with the
    // left button, then lets the program see the events.
    bool click(QPoint global, int settleMs = 150) const {
        const bool ok = xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                 QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(settleMs);
        return ok;
    }

    // Presses a key or a combination as xdotool names them ("Escape",
    // "ctrl+F4", "Down", "Return").
    bool key(const QString& keys, int settleMs = 150) const {
        const bool ok = xdotool({QStringLiteral("key"), keys});
        QTest::qWait(settleMs);
        return ok;
    }

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    QSize m_screen;
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_wm;
    QString m_display;
    QString m_error;
    static inline XSession* s_current = nullptr;
};

// The middle of a control on the screen, for a click on it.
inline QPoint centreOf(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// Where an item of a combo's open list shows on the screen, for a click on
// it (a table list hides its first column).
inline QPoint listItemPoint(QComboBox* combo, int item) {
    QAbstractItemView* view = combo->view();
    QRect r = view->visualRect(combo->model()->index(item, combo->modelColumn()));
    if (r.isEmpty())
        r = view->visualRect(combo->model()->index(item, 1));
    return view->viewport()->mapToGlobal(r.center());
}

// In place of QTEST_MAIN: the test object's slots run on an X display of
// their own with openbox as window manager.
#define KALEVRA_XSESSION_MAIN(TestObject)                                                                              \
    int main(int argc, char** argv) {                                                                                  \
        XSession session;                                                                                              \
        if (!session.start()) {                                                                                        \
            std::fprintf(stderr, "FAIL: no X session for the test: %s\n", qPrintable(session.error()));                \
            return 1;                                                                                                  \
        }                                                                                                              \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
