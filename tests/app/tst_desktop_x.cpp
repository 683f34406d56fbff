#include "app/makerserver.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/windowregistry.h"
#include "sample/sampleschool.h"
#include "tests/common/controls.h"
#include "tests/common/xsession.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// Counts the mouse presses a window and its controls receive.
struct PressCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

} // namespace

// The program on the sample school, on a 1024 x 768 screen with a real
// window manager, clicked through X as a teacher's mouse clicks.
class TestDesktopX : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> program;
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;

    // The window the main window's button opens for an exam kind.
    QWidget* open(const QString& button, int kind, const QString& name) {
        Main->SetRGsnvItemIndex(kind);
        XSession::current()->click(centreOf(Main->findChild<QToolButton*>(button)));
        QWidget* window = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            window = FindWindow(name);
            return window && window->isVisible();
        });
        return shown && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // Opens a list with a click on its text and chooses the item of that
    // text with a click; false with the reason in `why` when either click is
    // lost.
    static bool choose(QComboBox* combo, const QString& text, QString& why) {
        XSession* x = XSession::current();
        if (!combo->view()->isVisible()) {
            x->click(centreOf(combo));
            if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000)) {
                why = combo->objectName() + QStringLiteral(": the list did not open at the first click");
                return false;
            }
        }
        const int item = itemWithText(combo, text);
        if (item < 0) {
            why = combo->objectName() + QStringLiteral(": no item ") + text;
            return false;
        }
        x->click(listItemPoint(combo, item));
        if (!QTest::qWaitFor([combo] { return !combo->view()->isVisible(); }, 2000) || combo->currentIndex() != item) {
            why = combo->objectName() + QStringLiteral(": the click on ") + text + QStringLiteral(" chose nothing");
            return false;
        }
        return true;
    }

private slots:
    void initTestCase() {
        SetMakerServerHost("127.0.0.1:9");
        program = std::make_unique<QTemporaryDir>();
        QCOMPARE(sample::makeSampleSchool(program->path()), QString());
    }

    void init() {
        dialogs = std::make_unique<widgets::ScriptedDialogs>();
        StartProgram(program->path());
        Main->setGeometry(QRect(QPoint(0, 0), XSession::current()->screen()));
        Main->show();
        QVERIFY(QTest::qWaitForWindowActive(Main));
    }

    void cleanup() {
        EndProgram();
        dialogs.reset();
    }

    // Choosing from one list, then from the next, in the windows where the
    // next list's first click used to be lost: each list opens at the first
    // click on its text, or opens by itself and takes the click on its
    // item, and the item clicked is the one chosen, three times running.
    void nextListTakesTheFirstClick_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("window");
        // Chosen before, as the teacher does: list name and item text.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("second");
        const QString lesson = sample::lessonName();
        const QString eighth = QStringLiteral("8. Sınıf");
        QTest::newRow("KTT reading: Ders, Sınav")
            << "RzToolButton2" << 0 << "KTTOkuFrm" << QStringList() << "Ders" << lesson << "Sinavkd";
        QTest::newRow("SBS reading: Sınıf, Sınav")
            << "RzToolButton2" << 1 << "SBSOKU" << QStringList() << "SinifCombo" << eighth << "SinavCombo";
        QTest::newRow("LGS reading: Sınıf, Sınav")
            << "RzToolButton2" << 2 << "LgsOKU" << QStringList() << "SinifCombo" << eighth << "SinavCombo";
        QTest::newRow("KTT report: Ders, Sınav")
            << "RzToolButton4" << 0 << "KTTRAPFrm" << QStringList() << "Ders" << lesson << "Sinavkd";
        QTest::newRow("SBS report: Sınıf, Sınav")
            << "RzToolButton4" << 1 << "SBSRapor" << QStringList() << "SinifCombo" << eighth << "SinavCombo";
        QTest::newRow("LGS report: Sınıf, Sınav")
            << "RzToolButton4" << 2 << "LgsRapor" << QStringList() << "SinifCombo" << eighth << "SinavCombo";
        QTest::newRow("LGS report: Şube, Sıralama")
            << "RzToolButton4" << 2 << "LgsRapor" << QStringList{"SinifCombo", eighth, "SinavCombo", "LGS1"}
            << "SubeCombo"
            << "A"
            << "Siralama";
    }
    void nextListTakesTheFirstClick() {
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QString, window);
        QFETCH(QStringList, before);
        QFETCH(QString, first);
        QFETCH(QString, choice);
        QFETCH(QString, second);
        QWidget* w = open(button, kind, window);
        QVERIFY(w);
        QString why;
        for (qsizetype i = 0; i + 1 < before.size(); i += 2)
            QVERIFY2(choose(w->findChild<QComboBox*>(before[i]), before[i + 1], why), qPrintable(why));
        auto* a = w->findChild<QComboBox*>(first);
        auto* b = w->findChild<QComboBox*>(second);
        QVERIFY(a && b);
        for (int round = 0; round < 3; ++round) {
            QVERIFY2(choose(a, choice, why), qPrintable(QStringLiteral("round %1: ").arg(round) + why));
            QTest::qWait(300);
            QVERIFY(b->count() > 0);
            const QString next = b->itemText((round + 1) % b->count());
            QVERIFY2(choose(b, next, why), qPrintable(QStringLiteral("round %1: ").arg(round) + why));
        }
        QVERIFY2(dialogs->texts().isEmpty(), qPrintable(dialogs->texts().join('|')));
        w->close();
    }

    // A click on the main window beside a reading window leaves the reading
    // window in front: the next click where both lie reaches the reading
    // window.
    void readingWindowStaysInFront() {
        QWidget* w = open("RzToolButton2", 0, "KTTOkuFrm");
        QVERIFY(w);
        QTest::qWait(300);
        const QRect covered = w->frameGeometry();
        // A bare place of the main window the reading window leaves free.
        QPoint beside(-1, -1);
        for (int y = 4; y < Main->height() && beside.x() < 0; y += 8) {
            for (int x = 4; x < Main->width(); x += 8) {
                const QPoint p = Main->mapToGlobal(QPoint(x, y));
                QWidget* under = QApplication::widgetAt(p);
                if (!covered.contains(p) && under && under->window() == Main &&
                    !qobject_cast<QAbstractButton*>(under)) {
                    beside = p;
                    break;
                }
            }
        }
        QVERIFY2(beside.x() >= 0, "the reading window covers the whole main window");
        PressCounter presses;
        w->installEventFilter(&presses);
        for (QWidget* child : w->findChildren<QWidget*>())
            child->installEventFilter(&presses);

        XSession* x = XSession::current();
        QVERIFY(x->click(beside, 300));
        QCOMPARE(presses.presses, 0);
        // A label-free spot low in the reading window, over the main window.
        QVERIFY(x->click(w->mapToGlobal(QPoint(w->width() / 2, w->height() - 8))));
        QTRY_VERIFY2(presses.presses > 0, "the main window came in front of the reading window");
        w->close();
    }
};

KALEVRA_XSESSION_MAIN(TestDesktopX)
#include "tst_desktop_x.moc"
