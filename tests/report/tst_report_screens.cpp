// The preview and the print dialog on a school's small screens: two screens
// side by side, 1024 x 768 and 1366 x 768.

#include "platform/report/report.h"
#include "platform/report/report_preview.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

using namespace report;

namespace {

// Walks the platform's screens and returns the first one whose name matches; with no match it
// returns null, which each test then fails on with QVERIFY.
QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// A window, on the given screen, to open dialogs over.
std::unique_ptr<QWidget> windowOn(QScreen* screen) {
    auto window = std::make_unique<QWidget>();
    // The window sits 10 pixels inside the screen's available top-left corner, so the dialogs
    // opened over it start on that screen; 300 x 200 fits either screen.
    window->setGeometry(QRect(screen->availableGeometry().topLeft() + QPoint(10, 10), QSize(300, 200)));
    window->show();
    // An unexposed window only logs a warning; the checks that follow then fail with their own
    // messages.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    return window;
}

// Returns an empty string when the widget's frame, title bar included, lies wholly inside `area`;
// otherwise a message giving the widget's name, its frame and the area, such as a 300 x 200 frame
// at 900,10 leaving 0,0 1024x768.
QString outside(const QWidget* w, const QRect& area) {
    const QRect frame = w->frameGeometry();
    return area.contains(frame) ? QString()
                                : QString("%1 at %2,%3 %4x%5 leaves %6,%7 %8x%9")
                                      .arg(w->objectName())
                                      .arg(frame.x())
                                      .arg(frame.y())
                                      .arg(frame.width())
                                      .arg(frame.height())
                                      .arg(area.x())
                                      .arg(area.y())
                                      .arg(area.width())
                                      .arg(area.height());
}

} // namespace

// Both slots run once per data row, so each check runs on both screens that main configures.
class TstReportScreens : public QObject {
    Q_OBJECT

private slots:
    void previewOpensWithinTheScreen_data();
    void previewOpensWithinTheScreen();
    // Reuses the preview's rows, so the print dialog is also checked on both screens.
    void printDialogButtonsStayOnScreen_data() { previewOpensWithinTheScreen_data(); }
    void printDialogButtonsStayOnScreen();
};

void TstReportScreens::previewOpensWithinTheScreen_data() {
    QTest::addColumn<QString>("screen");
    // Each row holds a screen name that main writes into the offscreen platform's screen list; the
    // row label gives that screen's size.
    QTest::newRow("1024 x 768") << "küçük";
    QTest::newRow("1366 x 768") << "geniş";
}

void TstReportScreens::previewOpensWithinTheScreen() {
    QFETCH(QString, screen);
    QScreen* s = screenNamed(screen);
    QVERIFY(s);
    auto window = windowOn(s);
    PreparedReport pages;
    // An empty PreparedReport is enough here, since the test looks only at where the preview opens
    // and how tall it is.
    PreviewDialog dialog(pages, window.get(), "Liste");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The preview must open on its parent window's screen, whichever screen that is.
    QCOMPARE(dialog.screen(), s);
    const QString error = outside(&dialog, s->availableGeometry());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The height check keeps the preview from opening small on a screen only 768 pixels high.
    QVERIFY(dialog.height() > 600);
}

// "Seçenekler >>" unfolds the dialog's options downwards; its buttons stay on
// the screen.
void TstReportScreens::printDialogButtonsStayOnScreen() {
    QFETCH(QString, screen);
    QScreen* s = screenNamed(screen);
    QVERIFY(s);
    auto window = windowOn(s);
    PreparedReport pages;
    // One page, so the preview has something to print.
    pages.pages.append(PreparedPage{QSizeF(794, 1123), {}});
    PreviewDialog preview(pages, window.get(), "Liste");
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QStringList errors;
    bool unfolded = false;
    // A zero timeout runs only once the event loop turns, which happens inside the print dialog's
    // modal loop, so the lambda finds that dialog as the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            errors << "no print dialog";
            return;
        }
        // Clicks every visible button whose text holds ">>"; `unfolded` records that one was
        // found, so the test fails if the dialog offers no such button.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().contains(">>") && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                unfolded = true;
            }
        // Let the dialog grow and be put back.
        QTest::qWait(200);
        if (!outside(dialog, s->availableGeometry()).isEmpty())
            errors << outside(dialog, s->availableGeometry());
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) {
                // The button's rectangle in global coordinates, built from its mapped top-left and
                // its size, so it can be compared with the screen's available geometry.
                const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
                if (b->isVisible() && !s->availableGeometry().contains(global))
                    errors << b->text() + " is off the screen";
            }
        // Rejecting ends the dialog's modal loop, so the click on the print button can return.
        dialog->reject();
    });
    // This click opens the print dialog; the single-shot lambda above does its checks while that
    // dialog is open.
    QTest::mouseClick(preview.findChild<QPushButton*>("printButton"), Qt::LeftButton);
    QVERIFY(unfolded);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
}

int main(int argc, char** argv) {
    // The file stays open for the whole run, so the platform can still read it while the
    // application is being built.
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    // The second screen starts at x 1024, the first screen's width, so the two lie side by side on
    // one row.
    screens.write(R"({"screens": [{"name": "küçük", "x": 0, "y": 0, "width": 1024, "height": 768},
                                  {"name": "geniş", "x": 1024, "y": 0, "width": 1366, "height": 768}]})");
    // Flushed so the contents are on disk before the platform reads the file.
    screens.flush();
    // Set before QApplication is built, because the platform plugin and its config file are read
    // during that construction.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TstReportScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_report_screens.moc"
