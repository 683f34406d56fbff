/*
 * Runs StartProgram and EndProgram end to end on a fresh temporary program folder, checking the
 * globals DM and Main, the dialogs shown and the order of teardown. initTestCase registers a
 * window factory for "SMSgonderim" that records each window it makes in FCreated, so a test can
 * count how many were created. Cleanup ends the program after every test and requires both globals
 * to be null again.
 */
#include "schooldb/programvalues.h"
#include "schooldb/tdm.h"
#include "app/launchers.h"
#include "app/makerserver.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "recordingservices.h"
#include "testfiles.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// Program start with a real data module on a temporary program folder.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startOrder_data();
    void startOrder();
    void smsSendingNeedsAccount();
    void windowsGoBeforeDataModule();
    void duplicatesSetAsideAreToldOnce();

private:
    // QPointer entries become null when their window is deleted, instead of dangling.
    QList<QPointer<QWidget>> FCreated;
};

void TestProgramStart::initTestCase() {
    SetMakerServerHost("127.0.0.1:9");
    SetWindowFactory("SMSgonderim", [this] {
        auto* window = new QWidget;
        window->setObjectName("SMSgonderim");
        FCreated << window;
        return window;
    });
}

void TestProgramStart::cleanup() {
    EndProgram();
    QVERIFY(!DM);
    QVERIFY(!Main);
}

void TestProgramStart::startOrder_data() {
    QTest::addColumn<bool>("dataIsFile");
    QTest::newRow("new database") << false;
    // A plain file named Data stands where the database folder would be made.
    QTest::newRow("database folder blocked") << true;
}

void TestProgramStart::startOrder() {
    QFETCH(bool, dataIsFile);
    QTemporaryDir program;
    if (dataIsFile)
        writeFile(program.filePath("Data"), "not a folder");
    widgets::ScriptedDialogs dialogs;

    TMain* window = StartProgram(program.path());

    QVERIFY(DM);
    QCOMPARE(window, Main);
    QCOMPARE(DM->programFolder(), program.path());
    // A failed database start is reported, and the main window still comes.
    const QStringList errors = TextsOf(dialogs, widgets::MessageKind::Error);
    // Exactly one error when the folder is blocked, none otherwise; either way the window is not
    // terminated.
    QCOMPARE(errors.size(), dataIsFile ? 1 : 0);
    if (dataIsFile)
        QCOMPARE(errors.first(), DM->lastError());
    QVERIFY(!window->Terminated());
    // ExeDir is the absolute program folder with a trailing slash.
    QCOMPARE(ExeDir, QDir(program.path()).absolutePath() + "/");
}

void TestProgramStart::smsSendingNeedsAccount() {
    QTemporaryDir program;
    widgets::ScriptedDialogs dialogs;
    TMain* window = StartProgram(program.path());
    QVERIFY(dialogs.messages().isEmpty());
    // The object name check confirms that index 2 of the popup menu really is the send action.
    QAction* send = window->PopupMenu2()->actions().at(2);
    QCOMPARE(send->objectName(), QString("MesajGnderimi1"));

    // A fresh database has no SMS user, so the first trigger only shows the refusal and creates no
    // window.
    QCOMPARE(DM->SMSUSER->RecordCount(), 0);
    send->trigger();
    QCOMPARE(dialogs.texts(), QStringList("Lütfen önce SMS Kullanıcı bilgilerinizi tanımlayınız."));
    QVERIFY(FCreated.isEmpty());

    // One row with KAD set is enough for the second trigger to open the window. The dialog count
    // stays at one, and the window is the only MDI sub-window, maximized.
    QVERIFY(DM->SMSUSER->Append());
    QVERIFY(DM->SMSUSER->FieldByName("KAD")->setAsString("okul"));
    QVERIFY(DM->SMSUSER->Post());
    send->trigger();
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(FCreated.size(), 1);
    QCOMPARE(window->MdiArea()->subWindowList().size(), 1);
    QVERIFY(window->MdiArea()->subWindowList().first()->isMaximized());
}

namespace {

// Reads the tables while it is freed, as a working window saving its state.
class TableReadingWindow : public QWidget {
public:
    explicit TableReadingWindow(bool* dataModuleAlive) : FAlive(dataModuleAlive) {}
    // The flag becomes true only if DM still exists and SMSUSER is still active when this window
    // is destroyed.
    ~TableReadingWindow() override { *FAlive = DM && DM->SMSUSER->Active(); }

private:
    bool* FAlive;
};

} // namespace

// The window has no parent, so EndProgram's teardown is what deletes it. The flag passes only if
// that happens while the data module is still alive.
void TestProgramStart::windowsGoBeforeDataModule() {
    QTemporaryDir program;
    widgets::ScriptedDialogs dialogs;
    StartProgram(program.path());
    bool aliveAtClose = false;
    (new TableReadingWindow(&aliveAtClose))->show();

    EndProgram();
    QVERIFY(aliveAtClose);
}

// A folder that two older programs shared holds a student's result twice:
// the start that merges them says so, the next start says nothing.
void TestProgramStart::duplicatesSetAsideAreToldOnce() {
    QTemporaryDir program;
    {
        // Opened in its own scope, so this data module closes the database before StartProgram
        // opens the same folder.
        TDM old(program.path());
        QVERIFY(old.Data->exec("DROP INDEX SnvSonuc_TekSonuc"));
        QVERIFY(
            old.Data->exec("INSERT INTO SnvSonuc (Ders, SinavKd, OgrNo) VALUES ('Mat', 'M1', 7), ('Mat', 'M1', 7)"));
    }
    widgets::ScriptedDialogs dialogs;
    StartProgram(program.path());
    const QStringList told = TextsOf(dialogs, widgets::MessageKind::Information);
    QCOMPARE(told.size(), 1);
    // The notice must contain the count phrase for one record and the name SnvSonucCift.
    QVERIFY2(told.first().contains("diğer 1 kayıt") && told.first().contains("SnvSonucCift"), qPrintable(told.first()));
    EndProgram();
    // Cleared so that the second start is judged by its own dialogs alone.
    dialogs.clear();
    StartProgram(program.path());
    QVERIFY(dialogs.messages().isEmpty());
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
