/*
 * Tests the main window's own behaviour apart from the windows it launches: control captions and
 * names, the exam kind radio group, image list indexes, where it takes the program folder and
 * local version number from, what it does when the program folder cannot be written, the help
 * link, backup to a zip and the web strip. Most tests build the main window only through
 * createMain, so they can first lay out files in the program folder or in the work folder that
 * init makes current. RecordingServices captures opened links and save dialog calls, and
 * ScriptedDialogs captures message texts by kind. cleanup restores the starting directory and
 * removes the local version file.
 */
#include "schooldb/programvalues.h"
#include "platform/widgets/imagelist.h"
#include "app/makerserver.h"
#include "app/programfolder.h"
#include "app/tmain.h"
#include "app/versionfile.h"
#include "recordingservices.h"
#include "testfiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <unistd.h>

namespace {

// Answers each connection once with status and body, then closes it.
class OnePageServer : public QTcpServer {
public:
    // Replies only to a read whose bytes hold the blank line that ends HTTP headers. The reply
    // carries the status, an HTML content type, the body's byte length and Connection: close, and
    // the socket disconnects after writing it.
    OnePageServer(QByteArray status, QByteArray body) : FStatus(std::move(status)), FBody(std::move(body)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Sockets taken from the server are its children and are deleted with it.
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 " + FStatus +
                              "\r\nContent-Type: text/html; charset=utf-8\r\n"
                              "Content-Length: " +
                              QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
                socket->disconnectFromHost();
            });
        });
    }

private:
    // The text that follows "HTTP/1.1 " in the status line, such as "200 OK".
    QByteArray FStatus;
    QByteArray FBody;
};

} // namespace

class TestMain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captions_data();
    void captions();
    void examKindChoice();
    void buttonsCarryPictures();
    void programFolderAndVersion_data();
    void programFolderAndVersion();
    void readOnlyFolderIsNotWritable();
    void unwritableProgramFolderEnds();
    void rightsMessageLines();
    void helpOpensPage();
    void backupCancelled_data();
    void backupCancelled();
    void backupArchivesProgramFolder();
    void backupFailureSaysException();
    void webStrip_data();
    void webStrip();

private:
    QTemporaryDir FProgram;
    // Made current in init, so any file the program reads or writes relative to the current
    // directory lands here.
    QTemporaryDir FWork;
    // The directory current when the run started; cleanup returns to it so later tests and the
    // temporary folders are not left in FWork.
    QString FStartDir;
    RecordingServices FServices;
    std::unique_ptr<widgets::ScriptedDialogs> FDialogs;
    std::unique_ptr<TMain> FMain;

    // Not called in init, so a test can write files before the main window reads them.
    void createMain() { FMain = std::make_unique<TMain>(FProgram.path(), &FServices); }
    // Plain messages and error messages are read separately, so a test can require one kind and
    // forbid the other.
    QStringList messages() const { return TextsOf(*FDialogs, widgets::MessageKind::Plain); }
    QStringList errors() const { return TextsOf(*FDialogs, widgets::MessageKind::Error); }
};

void TestMain::initTestCase() {
    // Points the server host at port 9 on loopback; helpOpensPage expects a link built on this
    // exact host.
    SetMakerServerHost("127.0.0.1:9");
    FStartDir = QDir::currentPath();
}

void TestMain::init() {
    // Fresh per test, so recorded links, save calls and save answers start empty.
    FServices = RecordingServices();
    FDialogs = std::make_unique<widgets::ScriptedDialogs>();
    // Marker values that show whether TMain set them; unwritableProgramFolderEnds requires both to
    // stay as they are.
    ExeDir = "unset";
    LocalVersionNo = -1;
    QVERIFY(QDir::setCurrent(FWork.path()));
}

void TestMain::cleanup() {
    FMain.reset();
    FDialogs.reset();
    // The version file some rows write into the work folder must not reach the next test.
    QFile::remove(FWork.filePath(LocalVersionFileName));
    QDir::setCurrent(FStartDir);
}

// Rows pair a control's object name with its exact text, line breaks and trailing spaces included.
// captions reads the "text" property, so buttons, menu actions and radio buttons are all checked
// the same way.
void TestMain::captions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("definitions") << "RzToolButton1"
                                 << "SINAV\nTANIMLARI";
    QTest::newRow("reading") << "RzToolButton2"
                             << "OKUMA \nDEĞERLENDİRME";
    QTest::newRow("students") << "RzToolButton3"
                              << "ÖĞRENCİ\nİŞLEMLERİ";
    QTest::newRow("reports") << "RzToolButton4"
                             << "RAPORLAR";
    QTest::newRow("settings") << "RzToolButton5"
                              << "GENEL\nAYARLAR";
    QTest::newRow("sms") << "RzToolButton6"
                         << "SMS İşlemleri";
    QTest::newRow("answer sheets") << "RzToolButton7"
                                   << "SINAV CEVAP \nFORMLARI";
    QTest::newRow("help") << "RzToolButton8"
                          << "Yardım";
    QTest::newRow("backup") << "RzToolButton9"
                            << "Yedek Al";
    QTest::newRow("sms account") << "SmsKullancBilgileri1"
                                 << "Sms Kullanıcı Bilgileri";
    QTest::newRow("sms templates") << "SMSSnavSonu1"
                                   << "Mesaj Şablonları";
    QTest::newRow("sms sending") << "MesajGnderimi1"
                                 << "SMS Gönder";
    QTest::newRow("kind 0") << "RGsnvItem0"
                            << "KTT";
    QTest::newRow("kind 1") << "RGsnvItem1"
                            << "SBS - TEOG";
    QTest::newRow("kind 2") << "RGsnvItem2"
                            << "LGS (Lise Giriş Sınavı)";
}

void TestMain::captions() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    createMain();
    QObject* control = FMain->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->property("text").toString(), text);
}

void TestMain::examKindChoice() {
    createMain();
    QCOMPARE(FMain->objectName(), QString("Main"));
    QCOMPARE(FMain->windowTitle(), QString("Kalevra İlköğretim"));
    QVERIFY(FMain->findChild<QGroupBox*>("RGsnv"));
    // Kind 0 is chosen at start; clicking the third radio button moves the index to 2.
    QCOMPARE(FMain->RGsnvItemIndex(), 0);
    FMain->findChild<QRadioButton*>("RGsnvItem2")->click();
    QCOMPARE(FMain->RGsnvItemIndex(), 2);

    for (const char* name : {"RzPanel1", "Panel1", "RzPanel2", "RzPanel3", "web1"})
        QVERIFY2(FMain->findChild<QWidget*>(name), name);
    bool versionLabel = false;
    for (QLabel* label : FMain->findChildren<QLabel*>())
        versionLabel = versionLabel || label->text() == "v2.06";
    QVERIFY(versionLabel);

    auto* sms = FMain->findChild<QToolButton*>("RzToolButton6");
    // The SMS button opens PopupMenu2, which holds three actions.
    QCOMPARE(sms->menu(), FMain->PopupMenu2());
    QCOMPARE(FMain->PopupMenu2()->objectName(), QString("PopupMenu2"));
    QCOMPARE(FMain->PopupMenu2()->actions().size(), 3);
}

void TestMain::buttonsCarryPictures() {
    LoadImageList();
    // Every index from 0 to ImageListCount - 1 must give a 16 x 16 picture; ImageListCount and -1
    // lie outside and give null icons.
    for (int i = 0; i < ImageListCount; ++i)
        QVERIFY2(!ImageListIcon(i).pixmap(16, 16).isNull(), qPrintable(QString::number(i)));
    QVERIFY(ImageListIcon(ImageListCount).isNull());
    QVERIFY(ImageListIcon(-1).isNull());

    QToolButton button;
    // A button given no image reports -1; after SetImageIndex it reports the constant's number, 10
    // for ImgCameraOff and 7 for ImgCameraOn.
    QCOMPARE(ImageIndex(&button), -1);
    SetImageIndex(&button, ImgCameraOff);
    QCOMPARE(ImageIndex(&button), 10);
    QVERIFY(!button.icon().isNull());
    SetImageIndex(&button, ImgCameraOn);
    QCOMPARE(ImageIndex(&button), 7);
    QCOMPARE(int(ImgScanRunning), 16);
    QCOMPARE(int(ImgScanStopped), 17);
}

// The version is read only from the work folder. "Versiyon=206" gives 206; no file, or a file only
// in the program folder, gives 0 with no error; a value with a trailing blank, or a missing
// Versiyon line, gives 0 and one error message.
void TestMain::programFolderAndVersion_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("inWorkDir");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("error");

    QTest::newRow("version 206") << QByteArray("[Update]\nVersiyon=206\n") << true << 206 << false;
    QTest::newRow("no file") << QByteArray() << false << 0 << false;
    QTest::newRow("file only in the program folder") << QByteArray("[Update]\nVersiyon=206\n") << false << 0 << false;
    QTest::newRow("trailing blank") << QByteArray("[Update]\nVersiyon=206 \n") << true << 0 << true;
    QTest::newRow("one line") << QByteArray("[Update]\n") << true << 0 << true;
}

void TestMain::programFolderAndVersion() {
    QFETCH(QByteArray, content);
    QFETCH(bool, inWorkDir);
    QFETCH(int, version);
    QFETCH(bool, error);

    if (!content.isEmpty())
        writeFile((inWorkDir ? FWork.path() : FProgram.path()) + "/" + LocalVersionFileName, content);
    createMain();
    // FProgram lasts for the whole run, so a version file written there must go before later rows
    // and the backup tests.
    QFile::remove(FProgram.filePath(LocalVersionFileName));

    // ExeDir is the program folder's absolute path with a trailing slash.
    QCOMPARE(ExeDir, QDir(FProgram.path()).absolutePath() + "/");
    QCOMPARE(LocalVersionNo, version);
    QCOMPARE(errors().size(), error ? 1 : 0);
    QVERIFY(messages().isEmpty());
    QVERIFY(!FMain->Terminated());
}

void TestMain::readOnlyFolderIsNotWritable() {
    QTemporaryDir locked;
    // Owner read and execute only. access then tells whether this user can still write there, as
    // some users can, and the test is skipped in that case.
    QVERIFY(QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool writable = access(QFile::encodeName(locked.path()).constData(), W_OK) == 0;
    const bool probed = ProgramFolderWritable(locked.path());
    // Write permission comes back before any check can fail, so the temporary folder can still be
    // removed.
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (writable)
        QSKIP("this user may write into a read-only folder");
    QVERIFY(!probed);
}

void TestMain::unwritableProgramFolderEnds() {
    // A folder that cannot take a file, whoever runs the test.
    const QString program = FProgram.filePath("missing");
    // A version file with a trailing blank would raise an error if it were read, so the empty
    // error list below proves it was not.
    writeFile(FWork.filePath(LocalVersionFileName), "[Update]\nVersiyon=206 \n");

    FMain = std::make_unique<TMain>(program, &FServices);

    // Exactly one plain message, the rights text, and the main window marks itself terminated.
    QCOMPARE(messages(), QStringList(RightsMessage()));
    QVERIFY(FMain->Terminated());
    // Nothing after the probe ran: no program folder, no version file read.
    QCOMPARE(ExeDir, QString("unset"));
    QCOMPARE(LocalVersionNo, -1);
    QVERIFY(errors().isEmpty());
}

void TestMain::rightsMessageLines() {
    QVERIFY(ProgramFolderWritable(FProgram.path()));
    // The probe leaves no file, hidden or not, behind in the folder it tested.
    QCOMPARE(QDir(FProgram.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!ProgramFolderWritable(FProgram.filePath("missing")));

    // The message splits on '\r' into 9 lines and holds no '\n'. The fourth line is empty and the
    // fifth is 52 dashes.
    const QStringList lines = RightsMessage().split('\r');
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines.at(0), QString("İşletim Sisteminizdeki Yetki Kısıtlaması Nedeniyle"));
    QCOMPARE(lines.at(3), QString());
    QCOMPARE(lines.at(4), QString(52, '-'));
    QCOMPARE(lines.at(6), QString("Duvivezoriv.exe üzerine sağ tıklayıp "));
    QCOMPARE(lines.at(8), QString("seçeneğini işaretleyip Tamam butonuna tıklayınız."));
    QVERIFY(!RightsMessage().contains('\n'));
}

void TestMain::helpOpensPage() {
    createMain();
    QTest::mouseClick(FMain->findChild<QToolButton*>("RzToolButton8"), Qt::LeftButton);
    // The link is recorded by RecordingServices, not opened: the host set in initTestCase followed
    // by "/index.php?r=sss".
    QCOMPARE(FServices.urls, QStringList("http://127.0.0.1:9/index.php?r=sss"));
}

// Cancelling at the confirmation never opens the save dialog; confirming and then cancelling the
// save dialog calls it once. Neither case shows a message or leaves a file in the work folder.
void TestMain::backupCancelled_data() {
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("saveCalls");
    QTest::newRow("at the confirmation") << false << 0;
    QTest::newRow("in the save dialog") << true << 1;
}

void TestMain::backupCancelled() {
    QFETCH(bool, confirm);
    QFETCH(int, saveCalls);
    createMain();
    FDialogs->answer(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    // An empty save answer stands for cancelling the save dialog.
    FServices.saveAnswer.clear();
    QTest::mouseClick(FMain->findChild<QToolButton*>("RzToolButton9"), Qt::LeftButton);

    QCOMPARE(
        TextsOf(*FDialogs, widgets::MessageKind::Confirmation),
        QStringList("Yedekleme İşlemi Başlayacaktır. Lütfen yedek dosyasına bir ad verip kaydedileceği yeri seçiniz."));
    QCOMPARE(FServices.saveCalls, saveCalls);
    QVERIFY(messages().isEmpty());
    QVERIFY(errors().isEmpty());
    QCOMPARE(QDir(FWork.path()).entryList(QDir::Files), QStringList());
}

void TestMain::backupArchivesProgramFolder() {
    // Two files in two subfolders of the program folder, and one in the work folder that must stay
    // out of the archive.
    writeFile(FProgram.filePath("Data/kalevra.db"), "db");
    writeFile(FProgram.filePath("ses/iyi.wav"), "RIFF");
    writeFile(FWork.filePath("not-in-backup.txt"), "work");
    createMain();
    // Saved inside the program folder: the archive does not hold itself.
    FServices.saveAnswer = FProgram.filePath("yedek.zip");
    QTest::mouseClick(FMain->findChild<QToolButton*>("RzToolButton9"), Qt::LeftButton);

    QCOMPARE(FServices.saveFilter, QString("Zip dosyası (*.zip)"));
    QCOMPARE(FServices.saveSuffix, QString("zip"));
    QCOMPARE(messages(), QStringList("Yedekleme işlemi başarı ile tamamlandı."));
    QVERIFY(errors().isEmpty());
    // The archive stores paths relative to the program folder with an entry for each folder, and
    // holds neither the work folder's file nor yedek.zip itself.
    QCOMPARE(ZipEntries(FServices.saveAnswer).keys(), QStringList({"Data/", "Data/kalevra.db", "ses/", "ses/iyi.wav"}));
    // Removed so the shared program folder carries no archive into later tests.
    QFile::remove(FServices.saveAnswer);
}

void TestMain::backupFailureSaysException() {
    writeFile(FProgram.filePath("Data/kalevra.db"), "db");
    createMain();
    // The "yok" folder does not exist in the work folder, so writing the archive fails.
    FServices.saveAnswer = FWork.filePath("yok/yedek.zip");
    QTest::mouseClick(FMain->findChild<QToolButton*>("RzToolButton9"), Qt::LeftButton);

    QVERIFY(messages().isEmpty());
    QCOMPARE(errors().size(), 1);
    // The failure shows as a single error: "Exception: " followed by some text, and no file is
    // left.
    QVERIFY2(errors().first().startsWith("Exception: "), qPrintable(errors().first()));
    QVERIFY(errors().first().size() > QString("Exception: ").size());
    QVERIFY(!QFile::exists(FServices.saveAnswer));
}

void TestMain::webStrip_data() {
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("shown");
    // A 200 page shows its body text in the strip; a 404 page leaves the strip empty.
    QTest::newRow("page") << QByteArray("200 OK") << "Yeni sürüm çıktı";
    QTest::newRow("error page ignored") << QByteArray("404 Not Found") << "";
}

void TestMain::webStrip() {
    QFETCH(QByteArray, status);
    QFETCH(QString, shown);
    // The body is marked up; toPlainText compares only its text.
    OnePageServer server(status, "<html><body><b>Yeni sürüm çıktı</b></body></html>");
    QVERIFY(server.listen(QHostAddress::LocalHost));
    createMain();
    auto* web1 = FMain->findChild<QTextBrowser*>("web1");

    FMain->NavigateWeb1(QUrl(QString("http://127.0.0.1:%1/reklam/zorizizir.html").arg(server.serverPort())));
    if (shown.isEmpty()) {
        // Nothing will arrive to wait for, so the test waits a fixed 300 ms and then checks the
        // strip is still empty.
        QTest::qWait(300);
        QCOMPARE(web1->toPlainText(), QString());
    } else {
        QTRY_COMPARE(web1->toPlainText(), shown);
    }

    // A server that does not answer leaves the strip as it was.
    server.close();
    // The port no longer accepts connections, so this request fails and the strip must keep what
    // the first request showed.
    FMain->NavigateWeb1(QUrl(QString("http://127.0.0.1:%1/").arg(server.serverPort())));
    QTest::qWait(300);
    QCOMPARE(web1->toPlainText(), shown);
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
