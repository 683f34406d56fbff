/*
 * Drives the SMS account, template and sending windows through Qt Test, against a school data
 * module and two local fake HTTP servers that stand in for the Mutlu Cell and NetGsm gateways.
 * Fixture points both gateways at those servers, shortens network deadlines and seeds pupils,
 * exams and results. Window and OpenedWindow wrap a form so a test can type, click and pick combo
 * rows by object name. Every test creates its own fixture through FIXTURE, and the fixture's
 * destructor puts the deadline scale back. Assertions read the dialogs captured by
 * ScriptedDialogs, the requests each fake server recorded, and SQL run on the tables the windows
 * wrote.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "schooldb/tdm.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/valuecombo.h"
#include "platform/widgets/windowregistry.h"
#include "sms/smsgateway.h"
#include "sms/smsgonderim.h"
#include "sms/smskullanicifrm.h"
#include "sms/smssablon.h"
#include "tests/common/controls.h"
#include "tests/common/fakehttpserver.h"
#include "tests/common/datamodule.h"
#include "tests/common/fixture.h"

using widgets::ScriptedDialogs;

// Lets QTest::addColumn and QFETCH carry a FakeHttpServer::Reply as a data-driven column, as
// sendOutcomes_data does.
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

namespace {

// The account window shows this text when a credit reply is a refusal rather than a count, as the
// "refusal" and "empty gateway" rows expect.
const QString Failed = QStringLiteral("Kullanıcı bilgileri hatalı");

// Each test gets one instance, so both fake servers, their recorded requests and the deadline
// scale belong to that test alone.
struct Fixture : DataModuleFixture {
    FakeHttpServer mutlu;
    FakeHttpServer netgsm;

    Fixture() {
        SetMutluCellHost(mutlu.host());
        SetNetGsmHost(netgsm.host());
        // Both servers answer 200 with an empty body until a test sets its own reply.
        mutlu.any = netgsm.any = {200, ""};
        // The gateway deadline of 30 s becomes 1.5 s.
        net::SetDeadlineScale(0.05);
    }
    // The scale is set through a free function and outlives the fixture, so it goes back to full
    // deadlines here for the next test.
    ~Fixture() { net::SetDeadlineScale(1); }
    // For a test whose gateway answers late, but in time: 3 s.
    void relaxedDeadline() { net::SetDeadlineScale(0.1); }
    // Gives both servers the same reply, so a test does not depend on which gateway the stored
    // account picks. delayMs holds the answer back, which keeps a request open while a window is
    // closed or clicked again.
    void reply(const QByteArray& body, int delayMs = 0) {
        mutlu.any = netgsm.any = {200, body};
        mutlu.any.delayMs = netgsm.any.delayMs = delayMs;
    }

    // Wraps the base exec so that a failing statement fails the test and shows the SQL that broke.
    void exec(const QString& sql) { QVERIFY2(DataModuleFixture::exec(sql), qPrintable(sql)); }
    // Stores one account with password 'gizli' and header 'OKULUM'. The Refresh is needed because
    // the row goes in through raw SQL, behind the dataset the windows read.
    void account(const QString& gid, const QString& user = QStringLiteral("okul")) {
        exec(QStringLiteral("INSERT INTO SMSUSER(GID,KAD,SIFRE,BASLIK) VALUES('%1','%2','gizli','OKULUM')")
                 .arg(gid, user));
        dm->SMSUSER->Refresh();
    }
    // Counts the requests on both gateways together, which lets a test prove nothing reached
    // either of them.
    int requests() const { return mutlu.requests().size() + netgsm.requests().size(); }

    // Five pupils of 8/A and one of 7/B; 102 and 104 have no parent phone.
    void school() {
        // One phone is an empty string (102) and one is NULL (104), so both forms of a missing
        // number are covered.
        const char* rows[] = {
            "8,'A',101,'ALİ','VELİ','5550000101'", "8,'A',102,'AYŞE','KAYA',''",
            "8,'A',103,'CAN','ŞEN','5550000103'",  "8,'A',104,'DERYA','ER',NULL",
            "8,'A',105,'EMRE','AK','5550000105'",  "7,'B',201,'FATMA','UZ','5550000201'",
        };
        for (const char* r : rows)
            exec(QStringLiteral("INSERT INTO Ogrenci(Sinif,Sube,OgrNo,Ad,Soyad,VeliTel) VALUES(%1)")
                     .arg(QString::fromUtf8(r)));
        exec("INSERT INTO SbsSnv(SinavKd,SinavAdi,Sinif) VALUES('D1','1. DENEME','8')");
        exec("INSERT INTO SbsSnv(SinavKd,SinavAdi,Sinif) VALUES('D2','2. DENEME','8')");
        // Each D1 score is 300 + number + 0.25. Pupil 103, for example, gets 403.25, which the
        // sending window shows as 403.250.
        for (int no : {101, 102, 103, 104, 105})
            exec(QStringLiteral("INSERT INTO SBSSonuc(SinavKd,Sinavadi,Sinif,Sube,OgrNo,SBSPuan) VALUES('D1','1. "
                                "DENEME','8','A',%1,%2)")
                     .arg(no)
                     .arg(300 + no + 0.25));
        // Only pupil 101 has a D2 result (400), so listing D2 yields a single row.
        exec(
            "INSERT INTO SBSSonuc(SinavKd,Sinavadi,Sinif,Sube,OgrNo,SBSPuan) VALUES('D2','2. DENEME','8','A',101,400)");
        // Both K1 definitions share one code and differ only by subject. Only MATEMATİK for 101
        // and FEN for 103 have results.
        exec("INSERT INTO SnvTanim(SinavKd,SinavAdi,Ders) VALUES('K1','YAZILI','MATEMATİK')");
        exec("INSERT INTO SnvTanim(SinavKd,SinavAdi,Ders) VALUES('K1','YAZILI','FEN')");
        exec("INSERT INTO SnvSonuc(SinavKd,SinavAd,Ders,OgrNo,Ad,Soyad,Sinif,Sube,Puan) "
             "VALUES('K1','YAZILI','MATEMATİK',101,'ALİ','VELİ','8','A',85.5)");
        exec("INSERT INTO SnvSonuc(SinavKd,SinavAd,Ders,OgrNo,Ad,Soyad,Sinif,Sube,Puan) "
             "VALUES('K1','YAZILI','FEN',103,'CAN','ŞEN','8','A',70)");
        exec("INSERT INTO LgsSnv(SinavKd,SinavAdi,Sinif) VALUES('L1','LGS DENEME','8')");
        exec("INSERT INTO LgsSonuc(SinavKd,Sinavadi,Sinif,Sube,OgrNo,LgsPuan) VALUES('L1','LGS "
             "DENEME','8','A',105,455.5)");
        // The lookup datasets are reloaded so the exam combos see the rows inserted above.
        for (db::Table* t : {dm->Togrenci, dm->TSbsSnv, dm->TSnvTanim, dm->TLgsSnv})
            t->Refresh();
    }
};

// The form is shown on construction. Control access and typing come from FormDriver.
template <typename W> struct Window : FormDriver<W> {
    Window() { this->form.show(); }
    // Finds the drop-down row showing item and emits activated, the signal a user's pick sends,
    // instead of only setting an index.
    void choose(const char* combo, const QString& item) {
        auto* c = this->template get<widgets::LookupComboBox>(combo);
        const int index = c->findItem(item);
        QVERIFY2(index >= 0, qPrintable(item));
        emit c->activated(index);
    }
};

// The messages and numbers of a NetGsm bulk request, "message|number".
QStringList netGsmMessages(const QByteArray& body) {
    QStringList out;
    // Decoded from Latin-5 so Turkish letters compare with QString literals.
    const QString text = FromLatin5(body);
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1String("<mp><msg><![CDATA["), at)) >= 0) {
        // 18 is the length of "<mp><msg><![CDATA[" and 13 the length of "]]></msg><no>". A block
        // "<mp><msg><![CDATA[Hi]]></msg><no>555</no></mp>" yields "Hi|555".
        at += 18;
        const qsizetype end = text.indexOf(QLatin1String("]]></msg><no>"), at);
        const qsizetype noEnd = text.indexOf(QLatin1String("</no></mp>"), end);
        out << text.mid(at, end - at) + QLatin1Char('|') + text.mid(end + 13, noEnd - end - 13);
        // The next search starts after this block's closing tag, so each message is read once.
        at = noEnd;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name.
class TestSmsWindows : public QObject {
    Q_OBJECT
private slots:
    void accountWindowWithoutAccountAsksNothing();
    void accountWindowShowsStoredAccountsCredit_data();
    void accountWindowShowsStoredAccountsCredit();
    void testButtonTriesTypedCredentials();
    void onlySaveStoresTheAccount();

    void captionsAndLabels();
    void templateAddedWithPlaceholders();
    void templateEditDroppedByCancelOrClose();
    void templateDeletedOnlyAfterYes();

    void examCombosFollowTheChosenTemplate();
    void listingRefusals();
    void sbsResultsSentToParentsWithPhones_data();
    void sbsResultsSentToParentsWithPhones();
    void generalMessageListsTheWholeSchoolOrAClass();
    void kttAndLgsListsFollowTheirExam();
    void nothingSentWithoutPhoneOrConsent();
    void replacedListIsNotSent();
    void choosingTheTemplateAgainRestoresItsText();

    void closingDuringARequestIsSafe_data();
    void closingDuringARequestIsSafe();
    void aSendCannotBeStartedTwice();
    void sendOutcomes_data();
    void sendOutcomes();
    void accountWindowShownFirstThenAsks();
    void changedChoiceIsListedAgainBeforeSending();
    void emptyMessageIsRefused();
    void controlCharactersAreDroppedAndSaid();
    void templateAndExamStayTheRowsChosen();
    void gatewayPageInARealMessageBox();
    void movedGatewayFromTheAccountRow();
    void accountWindowOpenedTwiceWhileItAsks();
    void accountWindowTriesTheTypedAddress();
    void sendShowsProgressAndCanBeAbandoned();
    void listFollowsPhonesAddedElsewhere();
};

// With no stored account the window opens on a new row in Insert state. "Test Et" must not query
// until both user and password are typed. Closing without saving must store nothing.
void TestSmsWindows::accountWindowWithoutAccountAsksNothing() {
    FIXTURE(f);
    {
        Window<TSMSKullanicifrm> w;
        QCOMPARE(f.dm->SMSUSER->state(), db::Dataset::State::Insert);
        QCOMPARE(w.get<QLabel>("durum")->text(), QString());
        w.click("RzToolButton1"); // "Test Et" with nothing typed
        w.type("kad", QStringLiteral("okul"));
        w.click("RzToolButton1"); // still no password
        w.form.close();
    }
    QCOMPARE(f.requests(), 0);
    QCOMPARE(f.column("SELECT COUNT(*) FROM SMSUSER"), QStringList{"0"});
}

// Each row names the stored gateway, the server's reply and the text the status label should end
// up with.
void TestSmsWindows::accountWindowShowsStoredAccountsCredit_data() {
    QTest::addColumn<QString>("gid");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mutlu cell") << "mutlucell" << QByteArray("$1500") << "1500";
    QTest::newRow("mutlu cell refusal") << "mutlucell" << QByteArray("20") << Failed;
    // NetGsm separates credit lines with <BR>, and the label shows them as line breaks.
    QTest::newRow("netgsm") << "netgsm" << QByteArray("120<BR>0") << "120\n0";
    QTest::newRow("empty gateway is netgsm") << "" << QByteArray("30") << Failed;
    // The 600 x's push the page past 500 characters, so the expected label is its first 500
    // characters followed by an ellipsis.
    const QString page = "<html><body><h1>Giris</h1>" + QString(600, QLatin1Char('x')) + "<BR></body></html>";
    QTest::newRow("portal page, plain and cut")
        << "netgsm" << page.toUtf8() << page.left(500).replace("<BR>", "\n") + QChar(0x2026);
}

void TestSmsWindows::accountWindowShowsStoredAccountsCredit() {
    QFETCH(QString, gid);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    FIXTURE(f);
    f.account(gid);
    f.reply(reply);
    Window<TSMSKullanicifrm> w;
    // The credit query runs asynchronously, so the label is polled until it matches. PlainText
    // keeps an HTML reply from being rendered.
    QTRY_COMPARE(w.get<QLabel>("durum")->text(), shown);
    QCOMPARE(w.get<QLabel>("durum")->textFormat(), Qt::PlainText);
    const bool mutlu = gid == QLatin1String("mutlucell");
    // Exactly one request goes to the gateway the row's GID selects and none to the other. The
    // empty GID row counts as NetGsm.
    QCOMPARE((mutlu ? f.mutlu : f.netgsm).requests().size(), 1);
    QCOMPARE((mutlu ? f.netgsm : f.mutlu).requests().size(), 0);
    // Mutlu Cell receives the credentials as attributes in an XML body, while NetGsm receives them
    // in the query string of get_kredi.asp.
    if (mutlu)
        QVERIFY(f.mutlu.requests()[0].body.contains("ka=\"okul\" pwd=\"gizli\""));
    else
        QCOMPARE(f.netgsm.requests()[0].path, QByteArray("/get_kredi.asp?usercode=okul&password=gizli&tip=1"));
}

void TestSmsWindows::testButtonTriesTypedCredentials() {
    FIXTURE(f);
    f.account(QStringLiteral("netgsm"));
    f.netgsm.any.body = "5<BR>";
    Window<TSMSKullanicifrm> w;
    // Waits out the credit query that starts when the window opens, because the window's buttons
    // are off while it asks.
    QTRY_VERIFY(!w.form.isQuerying());
    // The gateway chosen in the window counts, saved or not.
    auto* gateway = w.get<widgets::ValueComboBox>("RzDBComboBox1");
    gateway->setCurrentIndex(gateway->findText(QStringLiteral("Mutlu Cell")));
    // Picking a gateway in the combo writes its value into the row being edited, before any save.
    QCOMPARE(f.dm->SMSUSER->FieldByName("GID")->AsString(), QStringLiteral("mutlucell"));
    f.mutlu.any.body = "$42";
    w.type("kad", QStringLiteral("yeni"));
    w.type("sifre", QStringLiteral("s<1>"));
    w.click("RzToolButton1");
    QTRY_COMPARE(w.get<QLabel>("durum")->text(), QStringLiteral("42"));
    QCOMPARE(f.mutlu.requests().size(), 1);
    // The typed password's < and > reach the Mutlu Cell XML as &lt; and &gt;.
    QVERIFY(f.mutlu.requests()[0].body.contains("ka=\"yeni\" pwd=\"s&lt;1&gt;\""));
}

// Three cases. A change closed without saving is dropped. A save updates the single stored row.
// With the table empty, a save inserts the first row.
void TestSmsWindows::onlySaveStoresTheAccount() {
    FIXTURE(f);
    f.account(QStringLiteral("netgsm"));
    {
        Window<TSMSKullanicifrm> w;
        w.type("sifre", QStringLiteral("yeni"));
        w.form.close();
    }
    QCOMPARE(f.column("SELECT SIFRE FROM SMSUSER"), QStringList{"gizli"});
    {
        Window<TSMSKullanicifrm> w;
        QTRY_VERIFY(!w.form.isQuerying());
        w.type("sifre", QStringLiteral("yeni"));
        w.type("baslik", QStringLiteral("KALEVRA"));
        w.click("SMSKaydet");
        // SMSKaydet saves and then hides the window.
        QVERIFY(!w.form.isVisible());
    }
    // COUNT(*) of 1 shows the save updated the existing row instead of adding a second one.
    QCOMPARE(f.column("SELECT SIFRE || '/' || BASLIK || '/' || COUNT(*) FROM SMSUSER"), QStringList{"yeni/KALEVRA/1"});
    {
        // A first account is stored as a new row.
        f.exec("DELETE FROM SMSUSER");
        f.dm->SMSUSER->Refresh();
        Window<TSMSKullanicifrm> w;
        auto* gateway = w.get<widgets::ValueComboBox>("RzDBComboBox1");
        gateway->setCurrentIndex(gateway->findText(QStringLiteral("Mutlu Cell")));
        w.type("kad", QStringLiteral("ilk"));
        w.click("SMSKaydet");
    }
    QCOMPARE(f.column("SELECT GID || '/' || KAD FROM SMSUSER"), QStringList{"mutlucell/ilk"});
}

void TestSmsWindows::captionsAndLabels() {
    FIXTURE(f);
    Window<TSMSKullanicifrm> account;
    QCOMPARE(account.form.objectName(), QStringLiteral("SMSKullanicifrm"));
    QCOMPARE(account.form.windowTitle(), QStringLiteral("SMS KULLANICI BİLGİLERİ"));
    auto* gateway = account.get<widgets::ValueComboBox>("RzDBComboBox1");
    // Only the two gateways are offered, each shown by name and stored by its GID value.
    QCOMPARE(gateway->count(), 2);
    QCOMPARE(gateway->valueOfText(QStringLiteral("Mutlu Cell")), QStringLiteral("mutlucell"));
    QCOMPARE(gateway->valueOfText(QStringLiteral("Marduvo/NetGsm")), QStringLiteral("netgsm"));
    Window<TSmsSablon> templates;
    QCOMPARE(templates.form.objectName(), QStringLiteral("SmsSablon"));
    QCOMPARE(templates.form.windowTitle(), QStringLiteral("SMS ŞABLONLARI"));
    QCOMPARE(templates.get<QLabel>("Label4")->text(),
             QStringLiteral("Not:\nKTT,YGS,YKS Sınav şablonlarında kullanılacak değişkenler\n"
                            "{adyoyad}   = Öğrencinin Adı Soyadı\n{sinav}        = Seçilen Sınavın Adı\n"
                            "{puanlar}     = Öğrencinin Sınavdan Aldığı Puanlar"));
    Window<TSMSgonderim> sending;
    QCOMPARE(sending.form.objectName(), QStringLiteral("SMSgonderim"));
    QCOMPARE(sending.form.windowTitle(), QStringLiteral("SMS GÖNDER"));
    // Grid columns are compared as field=title pairs in their display order.
    const QList<widgets::GridColumn> columns = sending.get<widgets::DBGrid>("RxDBGrid1")->gridModel()->columns();
    QStringList titles;
    for (const widgets::GridColumn& c : columns)
        titles << c.field + QLatin1Char('=') + c.title;
    QCOMPARE(titles,
             (QStringList{"OgrNo=Numara", "Sinif=Sınıf", "Sube=Şube", "Ad=Ad", "Soyad=Soyad", "VeliTel=Veli Telefon"}));
}

// Button1 switches the stacked widget to the edit page (index 1). Each placeholder button appends
// its token with a leading space. KaydetBtn saves and returns to the list page.
void TestSmsWindows::templateAddedWithPlaceholders() {
    FIXTURE(f);
    Window<TSmsSablon> w;
    QCOMPARE(w.get<QStackedWidget>("Page")->currentIndex(), 0);
    w.click("Button1");
    QCOMPARE(w.get<QStackedWidget>("Page")->currentIndex(), 1);
    auto* type = w.get<widgets::ValueComboBox>("mesajtipi");
    // The message type is typed into the combo's line edit, as a user would type a free value.
    type->lineEdit()->setFocus();
    typeKeys(type->lineEdit(), QStringLiteral("SBS"));
    w.type("ad", QStringLiteral("VELİ BİLGİ"));
    w.click("adsoyad");
    QCOMPARE(w.get<QPlainTextEdit>("mesaj")->toPlainText(), QStringLiteral(" {adsoyad}"));
    typeKeys(w.get<QPlainTextEdit>("mesaj"), QStringLiteral(" aldı"));
    w.click("sinav");
    w.click("puanlar");
    w.click("KaydetBtn");
    QCOMPARE(w.get<QStackedWidget>("Page")->currentIndex(), 0);
    // ID > 4 skips the four seeded templates and selects only the row just added.
    QCOMPARE(f.column("SELECT MESAJTIP || '/' || ADI || '/' || MESAJ FROM SMSSABLON WHERE ID > 4"),
             QStringList{"SBS/VELİ BİLGİ/ {adsoyad} aldı {sinav} {puanlar}"});

    // A text at the field's size takes no half placeholder.
    w.click("Button2");
    // The 247 x's plus " {sinav}" make 255 characters, while " {puanlar}" would make 257. The test
    // expects the shorter token to fit and the longer one to be refused whole.
    f.dm->SMSSABLON->FieldByName("MESAJ")->setAsString(QString(247, QLatin1Char('x')));
    w.click("puanlar");
    QCOMPARE(f.dm->SMSSABLON->FieldByName("MESAJ")->AsString(), QString(247, QLatin1Char('x')));
    w.click("sinav");
    QCOMPARE(f.dm->SMSSABLON->FieldByName("MESAJ")->AsString(), QString(247, QLatin1Char('x')) + " {sinav}");
}

// Cancel reverts an edit to a seeded template, and closing the window drops a half-typed new one.
// Afterwards the four seeded names are unchanged and the dataset is no longer editing.
void TestSmsWindows::templateEditDroppedByCancelOrClose() {
    FIXTURE(f);
    {
        Window<TSmsSablon> w;
        QVERIFY(f.dm->SMSSABLON->Locate("MESAJTIP", "KTT"));
        w.click("Button2");
        w.type("ad", QStringLiteral("DEĞİŞTİ"));
        w.click("VazgecBtn");
        QCOMPARE(w.get<QStackedWidget>("Page")->currentIndex(), 0);
        w.click("Button1");
        w.type("ad", QStringLiteral("YENİ"));
        w.form.close();
    }
    QCOMPARE(f.column("SELECT ADI FROM SMSSABLON ORDER BY ID"), (QStringList{"TOPLU SMS", "KTT", "SBS", "LGS"}));
    QVERIFY(!f.dm->SMSSABLON->isEditing());
}

// ScriptedDialogs answers the delete question. No keeps all four rows, and Yes removes only the
// LGS template.
void TestSmsWindows::templateDeletedOnlyAfterYes() {
    FIXTURE(f);
    ScriptedDialogs dialogs;
    Window<TSmsSablon> w;
    QVERIFY(f.dm->SMSSABLON->Locate("MESAJTIP", "LGS"));
    dialogs.answer(QMessageBox::No);
    w.click("Button3");
    QCOMPARE(dialogs.lastText(), QStringLiteral("Kayıt Silinsin mi?"));
    QCOMPARE(f.column("SELECT COUNT(*) FROM SMSSABLON"), QStringList{"4"});
    dialogs.answer(QMessageBox::Yes);
    w.click("Button3");
    QCOMPARE(f.column("SELECT MESAJTIP FROM SMSSABLON ORDER BY ID"), (QStringList{"GENEL", "KTT", "SBS"}));
}

// No exam combo is enabled before a template is picked. Each template type shows only its own exam
// combo, and switching type clears the exam chosen for the previous one. GENEL shows the SBS combo
// disabled and an empty text, because the seeded GENEL template is empty.
void TestSmsWindows::examCombosFollowTheChosenTemplate() {
    FIXTURE(f);
    f.school();
    Window<TSMSgonderim> w;
    auto* sbs = w.get<widgets::LookupComboBox>("SBSCombo");
    auto* ktt = w.get<widgets::LookupComboBox>("KTTCombo");
    auto* lgs = w.get<widgets::LookupComboBox>("LGSCombo");
    QVERIFY(!sbs->isEnabled() && !ktt->isEnabled() && !lgs->isEnabled());
    // The drop-down lists name each template and exam in full.
    const auto shown = [&](const char* combo, int row) {
        return w.get<widgets::LookupComboBox>(combo)->listRow(row).join(QStringLiteral("   "));
    };
    QCOMPARE(shown("SablonCombo", 0), QStringLiteral("GENEL   TOPLU SMS"));
    QCOMPARE(shown("KTTCombo", 1), QStringLiteral("K1   YAZILI   FEN"));
    QCOMPARE(shown("SBSCombo", 1), QStringLiteral("D2   2. DENEME"));
    w.choose("SablonCombo", "SBS");
    QVERIFY(sbs->isVisible() && sbs->isEnabled() && !ktt->isVisible() && !lgs->isVisible());
    QCOMPARE(w.get<QPlainTextEdit>("SablonEdit")->toPlainText(),
             QStringLiteral("Sayın Veli, Öğrencimiz {adsoyad} {sinav} sınavından {puanlar} puan almıştır"));
    w.choose("SBSCombo", "D1");
    QCOMPARE(sbs->value(), QStringLiteral("D1"));
    w.choose("SablonCombo", "KTT");
    QVERIFY(!sbs->isVisible() && ktt->isVisible() && ktt->isEnabled() && !lgs->isVisible());
    QCOMPARE(sbs->value(), QString());
    w.choose("SablonCombo", "LGS");
    QVERIFY(!sbs->isVisible() && !ktt->isVisible() && lgs->isVisible() && lgs->isEnabled());
    w.choose("LGSCombo", "L1");
    w.choose("SablonCombo", "GENEL");
    QVERIFY(sbs->isVisible() && !sbs->isEnabled() && !ktt->isVisible() && !lgs->isVisible());
    QCOMPARE(lgs->value(), QString());
    QCOMPARE(w.get<QPlainTextEdit>("SablonEdit")->toPlainText(), QString());
}

// Listele (Button2) refuses without a template, and without an exam for an exam type such as SBS
// or the added YGS. Each refusal leaves the shared Query1 closed.
void TestSmsWindows::listingRefusals() {
    FIXTURE(f);
    f.school();
    f.exec("INSERT INTO SMSSABLON(MESAJTIP,ADI,MESAJ) VALUES('YGS','YGS','x')");
    f.dm->SMSSABLON->Refresh();
    ScriptedDialogs dialogs;
    Window<TSMSgonderim> w;
    w.click("Button2");
    QCOMPARE(dialogs.texts(), QStringList{"Lütfen Mesaj Şablonu Seçiniz"});
    QVERIFY(!f.dm->Query1->Active());
    for (const QString& type : {QStringLiteral("SBS"), QStringLiteral("YGS")}) {
        dialogs.clear();
        w.choose("SablonCombo", type);
        w.click("Button2");
        QCOMPARE(dialogs.texts(), QStringList{"Lütfen Sınav Seçiniz"});
        QVERIFY(!f.dm->Query1->Active());
    }
}

void TestSmsWindows::sbsResultsSentToParentsWithPhones_data() {
    QTest::addColumn<QString>("gid");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("netgsm success") << "netgsm" << QByteArray("00 123") << "SMS Gönderildi";
    QTest::newRow("netgsm failure") << "netgsm" << QByteArray("30") << "Bir hata oluştu: 30";
    QTest::newRow("mutlu cell success") << "mutlucell" << QByteArray("$55") << "SMS Gönderildi";
    QTest::newRow("mutlu cell failure") << "mutlucell" << QByteArray("00") << "Bir hata oluştu: 00";
}

// Class 8 lists all five 8/A pupils, including the two without phones. The confirmation then
// counts 3 messages and 2 pupils skipped, and a single bulk request carries the three messages.
void TestSmsWindows::sbsResultsSentToParentsWithPhones() {
    QFETCH(QString, gid);
    QFETCH(QByteArray, reply);
    QFETCH(QString, outcome);
    FIXTURE(f);
    f.school();
    f.account(gid);
    f.reply(reply);
    ScriptedDialogs dialogs;
    Window<TSMSgonderim> w;
    w.choose("SablonCombo", "SBS");
    w.choose("SBSCombo", "D1");
    w.type("SinifEdt", QStringLiteral("8"));
    w.click("Button2");
    QVERIFY2(dialogs.texts().isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(f.dm->Query1->RecordCount(), 5);

    // Row 2 is the third listed pupil, 103. The grid's mouse-up handler is called directly to
    // refresh the preview for that row.
    f.dm->Query1->setCurrentIndex(2);
    w.form.wwDBGrid2MouseUp();
    QCOMPARE(w.get<QPlainTextEdit>("SmsOnizleme")->toPlainText(),
             QStringLiteral("Sayın Veli, Öğrencimiz CAN ŞEN 1. DENEME sınavından 403.250 puan almıştır"));

    dialogs.answer(QMessageBox::Yes);
    w.click("Button1");
    // The outcome arrives asynchronously, after the confirmation, so the test polls until both
    // dialogs are recorded.
    QTRY_COMPARE(dialogs.texts().size(), 2);
    QCOMPARE(dialogs.texts(), (QStringList{"Mesaj Gönderimi Başlasın mı?\n\nGönderilecek mesaj: 3\n"
                                           "Veli telefonu olmadığı için atlanan öğrenci: 2",
                                           outcome}));
    const bool mutlu = gid == QLatin1String("mutlucell");
    const FakeHttpServer& used = mutlu ? f.mutlu : f.netgsm;
    QCOMPARE(used.requests().size(), 1);
    QCOMPARE(f.requests(), 1);
    const QStringList numbers{"101", "103", "105"};
    const QStringList names{"ALİ VELİ", "CAN ŞEN", "EMRE AK"};
    QList<SmsMessage> expected;
    // The scores are 300 + number plus ".250", so 101, 103 and 105 give 401.250, 403.250 and
    // 405.250.
    for (int i = 0; i < 3; ++i)
        expected.append({QStringLiteral("Sayın Veli, Öğrencimiz %1 1. DENEME sınavından %2.250 puan almıştır")
                             .arg(names[i], QString::number(300 + numbers[i].toInt())),
                         QStringLiteral("5550000") + numbers[i]});
    const SmsAccount account{
        GatewayOf(gid), QStringLiteral("okul"), QStringLiteral("gizli"), QStringLiteral("OKULUM"), {}};
    // The expected body is built by the same BulkSmsXml and Latin-5 round trip, then both sides
    // are decoded, so any difference is in content rather than encoding.
    QCOMPARE(FromLatin5(used.requests()[0].body), FromLatin5(ToLatin5(BulkSmsXml(account, expected))));
    QCOMPARE(used.requests()[0].path, mutlu ? QByteArray("/smsgw-ws/sndblkex") : QByteArray("/xmlbulkhttppost.asp"));
}

// A general message needs no exam. Only {adsoyad} is filled, while {sinav} and {puanlar} stay
// literal. A lowercase branch is upper-cased as it is typed.
void TestSmsWindows::generalMessageListsTheWholeSchoolOrAClass() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    f.netgsm.any.body = "00";
    ScriptedDialogs dialogs;
    Window<TSMSgonderim> w;
    w.choose("SablonCombo", "GENEL");
    w.click("Button2");
    // All six pupils are listed, class 7 before class 8, so pupil 201 is the first row.
    QCOMPARE(f.dm->Query1->RecordCount(), 6);
    QCOMPARE(f.dm->Query1->FieldByName("OgrNo")->AsInteger(), 201); // class 7 comes first

    w.get<QPlainTextEdit>("SablonEdit")
        ->setPlainText(QStringLiteral("{adsoyad}: {sinav} {puanlar} yarın veli toplantısı"));
    w.type("SinifEdt", QStringLiteral("8"));
    w.type("SubeEdt", QStringLiteral("a"));
    QCOMPARE(w.get<QLineEdit>("SubeEdt")->text(), QStringLiteral("A"));
    w.click("Button2");
    QCOMPARE(f.dm->Query1->RecordCount(), 5);
    w.click("Button1");
    QTRY_COMPARE(dialogs.lastText(), QStringLiteral("SMS Gönderildi"));
    QCOMPARE(netGsmMessages(f.netgsm.requests().value(0).body),
             (QStringList{"ALİ VELİ: {sinav} {puanlar} yarın veli toplantısı|5550000101",
                          "CAN ŞEN: {sinav} {puanlar} yarın veli toplantısı|5550000103",
                          "EMRE AK: {sinav} {puanlar} yarın veli toplantısı|5550000105"}));
    // The edited text is used, not stored.
    QCOMPARE(f.column("SELECT MESAJ FROM SMSSABLON WHERE MESAJTIP='GENEL'"), QStringList{""});
}

// activated(1) picks the second K1 row, FEN. Only 103 has a FEN result, so one row is listed. The
// KTT score is expected as 70, while the LGS score 455.5 is expected as 455.500.
void TestSmsWindows::kttAndLgsListsFollowTheirExam() {
    FIXTURE(f);
    f.school();
    Window<TSMSgonderim> w;
    w.choose("SablonCombo", "KTT");
    // The second K1 definition is the science test.
    auto* ktt = w.get<widgets::LookupComboBox>("KTTCombo");
    emit ktt->activated(1);
    QCOMPARE(f.dm->TSnvTanim->FieldByName("Ders")->AsString(), QStringLiteral("FEN"));
    w.click("Button2");
    QCOMPARE(f.dm->Query1->RecordCount(), 1);
    QCOMPARE(w.form.BuildSmsText(),
             QStringLiteral("Sayın Veli, Öğrencimiz CAN ŞEN YAZILI sınavından 70 puan almıştır"));

    w.choose("SablonCombo", "LGS");
    w.choose("LGSCombo", "L1");
    w.click("Button2");
    QCOMPARE(f.dm->Query1->RecordCount(), 1);
    QCOMPARE(w.form.BuildSmsText(),
             QStringLiteral("Sayın Veli, Öğrencimiz EMRE AK LGS DENEME sınavından 455.500 puan almıştır"));
}

// Three ways nothing is sent: nothing listed yet, the confirmation answered No, and no listed
// pupil with a phone.
void TestSmsWindows::nothingSentWithoutPhoneOrConsent() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("mutlucell"));
    ScriptedDialogs dialogs;
    Window<TSMSgonderim> w;
    w.click("Button1"); // nothing listed yet: the teacher is told to list first
    QCOMPARE(dialogs.texts(), QStringList{NothingListedMessage()});
    QCOMPARE(f.requests(), 0);
    dialogs.clear();
    w.choose("SablonCombo", "SBS");
    w.choose("SBSCombo", "D1");
    w.click("Button2");
    dialogs.answer(QMessageBox::No);
    w.click("Button1");
    QCOMPARE(dialogs.texts().size(), 1);
    QVERIFY(dialogs.lastText().startsWith("Mesaj Gönderimi Başlasın mı?"));
    // Gives any request started in the background time to reach the fake server before the count
    // is checked.
    QTest::qWait(50);
    QCOMPARE(f.requests(), 0);
    dialogs.clear();
    // Nobody to write to: nothing to ask either.
    f.exec("UPDATE Ogrenci SET VeliTel='  ' WHERE OgrNo IN (101,103,105)");
    w.click("Button2");
    w.click("Button1");
    QCOMPARE(dialogs.texts(), QStringList{"Veli numarası olan öğrenci yok"});
    QCOMPARE(f.requests(), 0);
}

// Query1 is shared with other windows. A send must be refused if the shared query now holds
// another window's rows.
void TestSmsWindows::replacedListIsNotSent() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    ScriptedDialogs dialogs;
    {
        Window<TSMSgonderim> w;
        w.choose("SablonCombo", "GENEL");
        w.click("Button2");
        // A report window runs its own select on the shared query.
        f.dm->Query1->Close();
        f.dm->Query1->SQL().clear();
        f.dm->Query1->SQL().add("Select OgrNo, Ad, VeliTel From Ogrenci Where OgrNo=201");
        QVERIFY(f.dm->Query1->Open());
        w.click("Button1");
        QCOMPARE(dialogs.texts(), QStringList{RecipientListChangedMessage()});
        QCOMPARE(f.requests(), 0);
        // RzToolButton5 is the KAPAT button. Closing must leave open a query whose rows this
        // window did not list.
        w.click("RzToolButton5");
    }
    // The report's rows stay.
    QVERIFY(f.dm->Query1->Active());
    {
        Window<TSMSgonderim> w;
        w.choose("SablonCombo", "GENEL");
        w.click("Button2");
        QVERIFY(f.dm->Query1->Active());
        w.form.close();
        // Closing after listing its own rows closes the shared query.
        QVERIFY(!f.dm->Query1->Active());
    }
}

// Choosing an exam or choosing the template again reloads the stored text over any edit, and
// re-choosing the template keeps the exam already picked.
void TestSmsWindows::choosingTheTemplateAgainRestoresItsText() {
    FIXTURE(f);
    f.school();
    Window<TSMSgonderim> w;
    auto* text = w.get<QPlainTextEdit>("SablonEdit");
    w.choose("SablonCombo", "SBS");
    const QString stored = text->toPlainText();
    text->setPlainText(QStringLiteral("değişti"));
    w.choose("SBSCombo", "D2"); // choosing an exam reloads it too
    QCOMPARE(text->toPlainText(), stored);
    text->setPlainText(QStringLiteral("değişti"));
    w.choose("SablonCombo", "SBS");
    QCOMPARE(text->toPlainText(), stored);
    QCOMPARE(w.get<widgets::LookupComboBox>("SBSCombo")->value(), QStringLiteral("D2"));
}

namespace {

// A window as the main window opens it: deleted when closed; an SMS sending
// window inside an MDI area, shown maximised.
template <typename W> struct OpenedWindow {
    QMdiArea area;
    // The QPointer turns null once Qt deletes the form on close, which tests wait for with
    // QTRY_VERIFY(!w.form).
    QPointer<W> form = new W;

    explicit OpenedWindow(bool mdi) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        if (mdi) {
            area.resize(1366, 768);
            // The subwindow frame also deletes itself on close, so closing the frame takes the
            // form with it.
            area.addSubWindow(form)->setAttribute(Qt::WA_DeleteOnClose);
            area.show();
            form->showMaximized();
        } else {
            form->show();
        }
    }
    // Deleting a null pointer does nothing, so this is harmless when the form is already gone.
    ~OpenedWindow() { delete form.data(); }
    template <typename T = QWidget> T* get(const char* name) { return control<T>(form, name); }
    void click(const char* name) { QTest::mouseClick(get<QAbstractButton>(name), Qt::LeftButton); }
    // Here rows are chosen by index, not by the text shown.
    void choose(const char* combo, int row) { emit get<widgets::LookupComboBox>(combo)->activated(row); }
};

// Lists the SBS results of D1 (three parents with phones).
void listSbs(OpenedWindow<TSMSgonderim>& w) {
    // Template rows follow the seeded order GENEL, KTT, SBS, LGS, so row 2 is SBS. SBS row 0 is
    // D1.
    w.choose("SablonCombo", 2);
    w.choose("SBSCombo", 0);
    w.click("Button2");
}

} // namespace

// The data rows cover closing the send window by its own button, closing its MDI frame, and
// closing the account window during its credit query.
void TestSmsWindows::closingDuringARequestIsSafe_data() {
    QTest::addColumn<bool>("sending");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("send window, KAPAT") << true << true;
    QTest::newRow("send window, its MDI frame closed") << true << false;
    QTest::newRow("account window, credit query") << false << false;
}

void TestSmsWindows::closingDuringARequestIsSafe() {
    QFETCH(bool, sending);
    QFETCH(bool, byButton);
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    // A 300 ms delay keeps the request open while the window is closed.
    f.reply("00 1", 300);
    ScriptedDialogs dialogs;
    if (sending) {
        OpenedWindow<TSMSgonderim> w(true);
        listSbs(w);
        w.click("Button1");
        // Waits until the request has reached the server, so the close really happens mid-request.
        QTRY_COMPARE(f.requests(), 1);
        if (byButton)
            w.click("RzToolButton5");
        else
            w.area.closeAllSubWindows();
        QTRY_VERIFY(!w.form);
    } else {
        OpenedWindow<TSMSKullanicifrm> w(false);
        QTRY_COMPARE(f.requests(), 1);
        w.form->close();
        QTRY_VERIFY(!w.form);
    }
    // A send closed mid-way may have gone: the teacher is told so on closing.
    if (sending)
        QCOMPARE(dialogs.lastText(), SendAbandonedMessage());
    // The reply comes after the window has gone: nothing runs, nothing more is said.
    QTest::qWait(500);
    // The 500 ms wait outlasts the 300 ms delay. The two dialogs for a send are the confirmation
    // and the notice that the send was abandoned. The account window shows none.
    QCOMPARE(dialogs.texts().size(), sending ? 2 : 0);
    QCOMPARE(f.requests(), 1);
}

void TestSmsWindows::aSendCannotBeStartedTwice() {
    FIXTURE(f);
    // The 3 s deadline lets the 300 ms reply count as on time.
    f.relaxedDeadline();
    f.school();
    f.account(QStringLiteral("netgsm"));
    f.reply("00 1", 300);
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    w.click("Button1");
    // While the gateway answers, the window's actions are off and it is busy.
    for (const char* name : {"Button1", "Button2", "SablonCombo", "SBSCombo", "SinifEdt"})
        QVERIFY2(!w.get(name)->isEnabled(), name);
    QCOMPARE(w.form->cursor().shape(), Qt::BusyCursor);
    // Three more attempts, by mouse, by Space and by calling the slot directly. The direct call
    // bypasses the disabled button, so the single request and two dialogs show that the send
    // itself refuses a second start.
    w.click("Button1");
    QTest::keyClick(w.get("Button1"), Qt::Key_Space);
    w.form->Button1Click();
    QTRY_COMPARE(dialogs.lastText(), QStringLiteral("SMS Gönderildi"));
    QCOMPARE(f.requests(), 1);
    QCOMPARE(dialogs.texts().size(), 2);
    QVERIFY(w.get("Button1")->isEnabled());
    QVERIFY(w.get("SBSCombo")->isEnabled());
    QCOMPARE(w.form->cursor().shape(), Qt::ArrowCursor);
}

// Stall, trickle, huge, reset and an HTML page all end in one dialog each. The first four expect
// the unknown-outcome message, since the messages may or may not have gone. An HTML page is cut to
// 500 characters plus an ellipsis, and a refusal code is echoed.
void TestSmsWindows::sendOutcomes_data() {
    QTest::addColumn<FakeHttpServer::Reply>("answer");
    QTest::addColumn<QString>("outcome");
    FakeHttpServer::Reply stall;
    stall.mode = FakeHttpServer::Mode::Stall;
    FakeHttpServer::Reply trickle{200, "00 1234567890123456789012345678901234567890"};
    trickle.mode = FakeHttpServer::Mode::Trickle;
    trickle.delayMs = 100;
    FakeHttpServer::Reply huge;
    // A 2 MiB reply body.
    huge.hugeBytes = 2 * 1024 * 1024;
    FakeHttpServer::Reply reset;
    reset.mode = FakeHttpServer::Mode::Reset;
    const QString page = QStringLiteral("<html><body>") + QString(3000, QLatin1Char('x')) + "</body></html>";
    QTest::newRow("no answer") << stall << SendOutcomeUnknownMessage();
    QTest::newRow("trickle past the deadline") << trickle << SendOutcomeUnknownMessage();
    QTest::newRow("huge reply") << huge << SendOutcomeUnknownMessage();
    QTest::newRow("connection dropped") << reset << SendOutcomeUnknownMessage();
    QTest::newRow("captive portal page, cut and plain")
        << FakeHttpServer::Reply{200, page.toUtf8(), "text/html"}
        << QStringLiteral("Bir hata oluştu: ") + page.left(500) + QChar(0x2026);
    QTest::newRow("gateway refusal") << FakeHttpServer::Reply{200, "30"} << QStringLiteral("Bir hata oluştu: 30");
}

void TestSmsWindows::sendOutcomes() {
    QFETCH(FakeHttpServer::Reply, answer);
    QFETCH(QString, outcome);
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    f.netgsm.any = answer;
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    // Measures from the click to the outcome dialog. The 5000 ms bound leaves room over the
    // shortened deadline for slow machines.
    QElapsedTimer clock;
    clock.start();
    w.click("Button1");
    QTRY_COMPARE(dialogs.texts().size(), 2);
    // The 30 s deadline, here 1.5 s.
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(dialogs.lastText(), outcome);
    QCOMPARE(f.requests(), 1);
    // Sending is offered again whatever the outcome was.
    QVERIFY(w.get("Button1")->isEnabled());
}

// The window must appear before the credit reply arrives, which is held back 400 ms within the 3 s
// deadline. Meanwhile it shows a querying text, disables its buttons and shows a busy cursor.
void TestSmsWindows::accountWindowShownFirstThenAsks() {
    FIXTURE(f);
    f.relaxedDeadline();
    f.account(QStringLiteral("netgsm"));
    f.reply("SMS: 1200<BR>MMS: 0<BR>Paket: 31.12.2026", 400);
    OpenedWindow<TSMSKullanicifrm> w(false);
    QVERIFY(w.form->isVisible());
    QCOMPARE(w.get<QLabel>("durum")->text(), QStringLiteral("Sorgulanıyor…"));
    QVERIFY(!w.get("RzToolButton1")->isEnabled());
    QVERIFY(!w.get("SMSKaydet")->isEnabled());
    QCOMPARE(w.form->cursor().shape(), Qt::BusyCursor);
    QTRY_COMPARE(w.get<QLabel>("durum")->text(), QStringLiteral("SMS: 1200\nMMS: 0\nPaket: 31.12.2026"));
    QVERIFY(w.get("RzToolButton1")->isEnabled());
    // All three lines of the credit are shown whole.
    QLabel* durum = w.get<QLabel>("durum");
    // Polled because the layout settles after the text changes. The label must be tall enough for
    // its text, lie inside the form and hold at least three lines.
    QTRY_VERIFY(durum->height() >= durum->sizeHint().height());
    QVERIFY(durum->geometry().bottom() <= w.form->height());
    QVERIFY(durum->height() >= 3 * durum->fontMetrics().lineSpacing());
}

// After D1 is listed, picking D2 and sending lists again, giving one row because only 101 has a D2
// result. Picking KTT afterwards, with no KTT exam chosen, is refused before anything is sent.
void TestSmsWindows::changedChoiceIsListedAgainBeforeSending() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    f.reply("00");
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    QCOMPARE(f.dm->Query1->RecordCount(), 5);
    // Another exam chosen after "Listele": its own results go.
    w.choose("SBSCombo", 1);
    w.click("Button1");
    QTRY_COMPARE(dialogs.lastText(), QStringLiteral("SMS Gönderildi"));
    QCOMPARE(f.dm->Query1->RecordCount(), 1);
    QCOMPARE(netGsmMessages(f.netgsm.requests().value(0).body),
             QStringList{"Sayın Veli, Öğrencimiz ALİ VELİ 2. DENEME sınavından 400.000 puan almıştır|5550000101"});
    // Another template chosen after "Listele": never sent half filled.
    dialogs.clear();
    listSbs(w);
    w.choose("SablonCombo", 1); // KTT
    w.click("Button1");
    QCOMPARE(dialogs.texts(), QStringList{"Lütfen Sınav Seçiniz"});
    QCOMPARE(f.netgsm.requests().size(), 1);
}

void TestSmsWindows::emptyMessageIsRefused() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    w.choose("SablonCombo", 0); // the seeded general template is empty
    w.click("Button2");
    w.click("Button1");
    // The whole school is listed, and 101, 103, 105 and 201 have phones, which gives the 4 in the
    // message.
    QCOMPARE(dialogs.texts(), QStringList{"Mesaj metni boş: 4 öğrencinin mesajında gönderilecek bir şey yok. "
                                          "Lütfen mesajı yazınız."});
    QTest::qWait(50);
    QCOMPARE(f.requests(), 0);
}

void TestSmsWindows::controlCharactersAreDroppedAndSaid() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("mutlucell"));
    // Puts char(1) and char(27) into a pupil's first name.
    f.exec(QStringLiteral("UPDATE Ogrenci SET Ad='CAN' || char(1) || char(27) WHERE OgrNo=103"));
    f.reply("$1");
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    w.click("Button1");
    QTRY_COMPARE(dialogs.lastText(), QStringLiteral("SMS Gönderildi"));
    // The first dialog, the confirmation, ends with the number of messages that had control
    // characters removed: one.
    QVERIFY2(dialogs.texts().first().endsWith("Denetim karakterleri çıkarılan mesaj: 1"),
             qPrintable(dialogs.texts().first()));
    const QByteArray body = f.mutlu.requests().value(0).body;
    // No byte of the request body is below 0x20.
    for (const char c : body)
        QVERIFY(uchar(c) >= 0x20);
    QVERIFY(body.contains("CAN \xDE"
                          "EN"));
}

// The added KTT template is row 4, after the four seeded ones. Focus moving by clicks and Tab must
// not move either combo off the row chosen. Upper-case placeholders are filled too.
void TestSmsWindows::templateAndExamStayTheRowsChosen() {
    FIXTURE(f);
    f.school();
    f.exec("INSERT INTO SMSSABLON(MESAJTIP,ADI,MESAJ) VALUES('KTT','İKİNCİ','İkinci: {adsoyad} {SİNAV} {PUANLAR}')");
    f.dm->SMSSABLON->Refresh();
    OpenedWindow<TSMSgonderim> w(true);
    QVERIFY(showActive(w.form->window()));
    auto* templates = w.get<widgets::LookupComboBox>("SablonCombo");
    auto* exams = w.get<widgets::LookupComboBox>("KTTCombo");
    // The second KTT template, then the FEN test of the code K1 shared
    // with MATEMATİK; focus moves on by clicks and Tab.
    w.choose("SablonCombo", 4);
    templates->setFocus();
    QTest::mouseClick(exams, Qt::LeftButton);
    w.choose("KTTCombo", 1);
    exams->setFocus();
    QTest::keyClick(exams, Qt::Key_Tab);
    QTest::mouseClick(w.get("SinifEdt"), Qt::LeftButton);
    QCOMPARE(w.get<QPlainTextEdit>("SablonEdit")->toPlainText(), QStringLiteral("İkinci: {adsoyad} {SİNAV} {PUANLAR}"));
    w.click("Button2");
    QCOMPARE(f.dm->Query1->RecordCount(), 1);
    QCOMPARE(w.form->BuildSmsText(), QStringLiteral("İkinci: CAN ŞEN YAZILI 70"));
}

void TestSmsWindows::gatewayPageInARealMessageBox() {
    FIXTURE(f);
    f.school();
    f.account(QStringLiteral("netgsm"));
    // The page has a 300 px heading and 400 paragraphs, to check the message box stays within the
    // 1366 x 768 MDI area.
    QByteArray page = "<html><body><h1 style='font-size:300px'>Giri\xC5\x9F</h1>";
    for (int i = 0; i < 400; ++i)
        page += "<p>Okul a\xC4\x9F\xC4\xB1na giri\xC5\x9F yap\xC4\xB1n\xC4\xB1z.</p>";
    page += "</body></html>";
    f.netgsm.any = {200, page, "text/html"};
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    // The real boxes: the confirmation is answered Yes, the outcome read.
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QSize size;
    QTimer answer;
    // Polls the active modal widget every 50 ms. A box with a Yes button is the confirmation and
    // is accepted. Any other box is the outcome, which is read and closed with Ok.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (box->button(QMessageBox::Yes)) {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        shown = box->text();
        format = box->textFormat();
        size = box->size();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(50);
    w.click("Button1");
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(shown.startsWith("Bir hata oluştu: <html><body><h1"));
    // "Bir hata oluştu: " is 17 characters, then 500 characters of the page and one ellipsis: 518.
    QCOMPARE(shown.size(), 17 + 500 + 1);
    QVERIFY2(size.width() < 1366 && size.height() < 768,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

void TestSmsWindows::movedGatewayFromTheAccountRow() {
    // An older database gets the optional host column at start, its account kept.
    QTemporaryDir dir;
    {
        // Opening TDM on the temporary directory creates the tables. Dropping SUNUCU and adding an
        // account gives the layout of an older database.
        TDM old(dir.path());
        QSqlQuery q(old.Data->connection());
        QVERIFY(q.exec("ALTER TABLE SMSUSER DROP COLUMN SUNUCU"));
        QVERIFY(q.exec("INSERT INTO SMSUSER(GID,KAD,SIFRE) VALUES('netgsm','okul','gizli')"));
    }
    {
        // Reopening adds the column back and keeps the stored account.
        TDM upgraded(dir.path());
        QVERIFY(upgraded.SMSUSER->field("SUNUCU"));
        QCOMPARE(upgraded.SMSUSER->FieldByName("KAD")->AsString(), QStringLiteral("okul"));
    }
    FIXTURE(f);
    FakeHttpServer moved;
    moved.any = {200, "7<BR>"};
    f.account(QStringLiteral("netgsm"));
    // With SUNUCU set, the credit query goes to that host alone and neither fake gateway is asked.
    f.exec(QStringLiteral("UPDATE SMSUSER SET SUNUCU='%1'").arg(moved.host()));
    f.dm->SMSUSER->Refresh();
    OpenedWindow<TSMSKullanicifrm> w(false);
    QTRY_COMPARE(w.get<QLabel>("durum")->text(), QStringLiteral("7"));
    QCOMPARE(moved.requests().size(), 1);
    QCOMPARE(f.requests(), 0);
}

void TestSmsWindows::accountWindowOpenedTwiceWhileItAsks() {
    FIXTURE(f);
    f.account(QStringLiteral("netgsm"));
    f.relaxedDeadline();
    f.reply("120<BR>", 300);
    // The test expects a second call with the same window name to return the first widget rather
    // than build a new one. A single credit request confirms only one query ran.
    const auto open = [] {
        return OpenWindow(
            QStringLiteral("SMSKullanicifrm"), WindowKind::TopLevel, [] { return new TSMSKullanicifrm; }, nullptr);
    };
    QPointer<QWidget> first = open();
    QWidget* second = open(); // a second menu click while the credit is asked
    QCOMPARE(second, first.data());
    const QPoint centre = first->screen()->availableGeometry().center();
    // The window is centred on the available screen area, within 4 pixels summed over x and y.
    QVERIFY2(
        (first->frameGeometry().center() - centre).manhattanLength() <= 4,
        qPrintable(
            QStringLiteral("%1,%2").arg(first->frameGeometry().center().x()).arg(first->frameGeometry().center().y())));
    QTRY_COMPARE(control<QLabel>(first, "durum")->text(), QStringLiteral("120"));
    QCOMPARE(f.requests(), 1);
    first->close();
    QTRY_VERIFY(!first);
}

// The gateway's address has its field; what is typed there is tried at
// once by "Test Et", and a credit reply shows the count alone.
void TestSmsWindows::accountWindowTriesTheTypedAddress() {
    FIXTURE(f);
    f.account(QStringLiteral("netgsm"));
    FakeHttpServer moved;
    moved.any = {200, "00<BR>1500<BR>SMS"};
    Window<TSMSKullanicifrm> w;
    QTRY_VERIFY(!w.form.isQuerying());
    QCOMPARE(w.get<QLabel>("Label6")->text(), QStringLiteral("Sunucu Adresi :"));
    // The host typed into sunucu is used by "Test Et" before any save. From the reply
    // "00<BR>1500<BR>SMS", the label is expected to show 1500 alone.
    w.type("sunucu", moved.host());
    w.click("RzToolButton1");
    QTRY_COMPARE(w.get<QLabel>("durum")->text(), QStringLiteral("1500"));
    QCOMPARE(w.get<QLabel>("Label5")->text(), QStringLiteral("Kalan SMS:"));
    QCOMPARE(moved.requests().size(), 1);
    // Saving stores the typed host in SUNUCU.
    w.click("SMSKaydet");
    QCOMPARE(f.column("SELECT SUNUCU FROM SMSUSER"), QStringList{moved.host()});
}

// A send waiting for the gateway says so and offers to stop waiting, with
// what stopping means; stopping tells the teacher the messages may have gone.
void TestSmsWindows::sendShowsProgressAndCanBeAbandoned() {
    FIXTURE(f);
    f.relaxedDeadline();
    f.school();
    f.account(QStringLiteral("netgsm"));
    // The reply is held for 3000 ms, the same as the relaxed deadline, so the send is still
    // waiting when SmsBirak is clicked.
    f.reply("00 1", 3000);
    ScriptedDialogs dialogs;
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    QVERIFY(!w.get<QLabel>("LGonderim")->isVisible());
    QVERIFY(!w.get<QPushButton>("SmsBirak")->isVisible());
    w.click("Button1");
    QTRY_COMPARE(f.requests(), 1);
    QVERIFY(w.get<QLabel>("LGonderim")->isVisible());
    // SendingText(3) names the three D1 recipients with phones.
    QCOMPARE(w.get<QLabel>("LGonderim")->text(), SendingText(3));
    QVERIFY(w.get<QPushButton>("SmsBirak")->toolTip().contains(QStringLiteral("gönderilmiş olabilir")));
    QVERIFY(!w.get<QPushButton>("Button1")->isEnabled());
    w.click("SmsBirak");
    QCOMPARE(dialogs.lastText(), SendAbandonedMessage());
    QVERIFY(w.get<QPushButton>("Button1")->isEnabled());
    QVERIFY(!w.get<QLabel>("LGonderim")->isVisible());
    // Still one request 300 ms after abandoning, so nothing is sent again.
    QTest::qWait(300);
    QCOMPARE(f.requests(), 1);
}

// Phones typed in the student window while the list was open are in it
// when the SMS window comes forward again.
void TestSmsWindows::listFollowsPhonesAddedElsewhere() {
    FIXTURE(f);
    f.school();
    OpenedWindow<TSMSgonderim> w(true);
    listSbs(w);
    const auto phoneOf = [&](int number) {
        // Reads Query1's listed rows for the pupil number given and returns its phone, or "?" when
        // that pupil is not listed.
        for (int row = 0; row < f.dm->Query1->RecordCount(); ++row)
            if (f.dm->Query1->rowText(row, f.dm->Query1->FieldByName("OgrNo")->Index()) == QString::number(number))
                return f.dm->Query1->rowText(row, f.dm->Query1->FieldByName("VeliTel")->Index());
        return QStringLiteral("?");
    };
    QCOMPARE(phoneOf(102), QString());
    f.exec("UPDATE Ogrenci SET VeliTel = '5550000102' WHERE OgrNo = 102");
    // Activating another subwindow and then the SMS window again makes it come forward. The test
    // expects the list to be reloaded then, so 102's new phone appears.
    auto* other = w.area.addSubWindow(new QWidget);
    other->show();
    w.area.setActiveSubWindow(other);
    w.area.setActiveSubWindow(SubWindowOf(w.form));
    QCOMPARE(phoneOf(102), QStringLiteral("5550000102"));
}

// Creates the application object and runs every test slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestSmsWindows)
#include "tst_smswindows.moc"
