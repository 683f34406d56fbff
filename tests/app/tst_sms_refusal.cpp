/*
 * Checks the refusal of SMS sending without StartProgram. The data module is built by hand on a
 * temporary folder and put in the global DM for the whole test case, then a TMain is made on the
 * stack with RecordingDialogs. DM is made in initTestCase and deleted in cleanupTestCase, so the
 * rows posted during the test stay until the end.
 */
#include "app/data/tdm.h"
#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/tmain.h"
#include "recordingdialogs.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

class TestSmsRefusal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendingNeedsAccount();

private:
    // Declared as a member so the folder outlives DM, which cleanupTestCase deletes before the
    // members are destroyed.
    QTemporaryDir FProgram;
    QList<QPointer<QWidget>> FCreated;
};

void TestSmsRefusal::initTestCase()
{
    SetMakerServerHost("127.0.0.1:9");
    DM = new TDM(FProgram.path());
    // An empty last error means the data module opened its database.
    QCOMPARE(DM->lastError(), QString());
    SetWindowFactory("SMSgonderim", [this] {
        auto *window = new QWidget;
        window->setObjectName("SMSgonderim");
        FCreated << window;
        return window;
    });
}

void TestSmsRefusal::cleanupTestCase()
{
    delete DM;
}

void TestSmsRefusal::sendingNeedsAccount()
{
    RecordingDialogs dialogs;
    // On the stack, so the main window is destroyed at the end of the test, before cleanupTestCase
    // deletes DM.
    TMain main(FProgram.path(), &dialogs);
    QAction *send = main.PopupMenu2()->actions().at(2);
    QCOMPARE(send->objectName(), QString("MesajGnderimi1"));

    QCOMPARE(DM->SMSUSER->RecordCount(), 0);
    send->trigger();
    QCOMPARE(dialogs.messages, QStringList("Lütfen önce SMS Kullanıcı bilgilerinizi tanımlayınız."));
    QVERIFY(FCreated.isEmpty());

    // One posted SMSUSER row with KAD set makes the second trigger open the window instead of
    // refusing.
    QVERIFY(DM->SMSUSER->Append());
    QVERIFY(DM->SMSUSER->FieldByName("KAD")->setAsString("okul"));
    QVERIFY(DM->SMSUSER->Post());
    send->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(FCreated.size(), 1);
    QCOMPARE(main.MdiArea()->subWindowList().size(), 1);
    QVERIFY(main.MdiArea()->subWindowList().first()->isMaximized());
}

QTEST_MAIN(TestSmsRefusal)
#include "tst_sms_refusal.moc"
