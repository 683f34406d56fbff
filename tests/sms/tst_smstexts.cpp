/*
 * Tests the SMS text functions, which need no network or window. They fill message templates,
 * build the SQL that lists recipients, decide which exam combos show and which are cleared, and
 * build bulk and credit request texts for both gateway kinds. They also read gateway replies,
 * convert to and from Latin-5, and plan a send from recipient rows. Most slots are data driven.
 * elementTexts parses the built XML with QXmlStreamReader, so escaping is checked by a real parser
 * and not by comparing text.
 */
#include <QTest>
#include <QXmlStreamReader>

#include "sms/smsgateway.h"
#include "sms/smstext.h"

using std::nullopt;
using std::optional;

// Registers these types so data columns can hold them and QFETCH can read them.
Q_DECLARE_METATYPE(optional<QString>)
Q_DECLARE_METATYPE(Recipient)

namespace {

// A parent message that uses all three placeholders.
const QString ParentMessage =
    QStringLiteral("Sayın Veli, Öğrencimiz {adsoyad} {sinav} sınavından {puanlar} puan almıştır");

// The element texts, in order, of a well-formed XML text; fails on bad XML.
QStringList elementTexts(const QString& xml, const QString& element) {
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // Only start elements with the wanted name are read, and readElementText consumes the
        // element up to its end tag.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            texts << reader.readElementText();
    }
    // A parse error is appended as one more text, so the caller's list comparison fails and shows
    // the reason.
    if (reader.hasError())
        texts << QStringLiteral("XML ERROR: ") + reader.errorString();
    return texts;
}

} // namespace

class TestSmsTexts : public QObject {
    Q_OBJECT
private slots:
    void fillsPlaceholders_data();
    void fillsPlaceholders();
    void recipientSql_data();
    void recipientSql();
    void refusesChoicesThatCannotBeListed_data();
    void refusesChoicesThatCannotBeListed();
    void examCombosFollowTheTemplateType();
    void bulkRequestTexts();
    void accountValuesAndMessagesCannotBreakTheXml();
    void creditQueryTexts();
    void creditReplies_data();
    void creditReplies();
    void bulkReplies_data();
    void bulkReplies();
    void turkishLettersInTheDeclaredCodePage();
    void sendPlan_data();
    void sendPlan();
};

// FillSmsText always fills {adsoyad}, and fills {sinav} and {puanlar} only when a value is given.
// Placeholder names match in any letter case, Turkish İ and ı included, and every occurrence is
// replaced. Inserted values are not scanned again, and unknown or unclosed braces are left as they
// are.
void TestSmsTexts::fillsPlaceholders_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<optional<QString>>("sinav");
    QTest::addColumn<optional<QString>>("puan");
    QTest::addColumn<QString>("expected");

    QTest::newRow("result message")
        << ParentMessage << optional<QString>(QStringLiteral("1. DENEME"))
        << optional<QString>(QStringLiteral("412.350"))
        << QStringLiteral("Sayın Veli, Öğrencimiz ALİ VELİ 1. DENEME sınavından 412.350 puan almıştır");
    QTest::newRow("general message keeps exam and score")
        << ParentMessage << optional<QString>() << optional<QString>()
        << QStringLiteral("Sayın Veli, Öğrencimiz ALİ VELİ {sinav} sınavından {puanlar} puan almıştır");
    QTest::newRow("any letter case, every occurrence")
        << QStringLiteral("{AdSoyad}/{ADSOYAD} {Sinav} {PUANLAR}{puanlar}") << optional<QString>(QStringLiteral("S"))
        << optional<QString>(QStringLiteral("7")) << QStringLiteral("ALİ VELİ/ALİ VELİ S 77");
    // {SİNAV}, {SINAV} and {sınav} all count as sinav.
    QTest::newRow("Turkish capitals, Caps Lock on a Turkish keyboard")
        << QStringLiteral("{SİNAV} {SINAV} {sınav} {ADSOYAD} {ADSOYAD} {PUANLAR}")
        << optional<QString>(QStringLiteral("S")) << optional<QString>(QStringLiteral("7"))
        << QStringLiteral("S S S ALİ VELİ ALİ VELİ 7");
    QTest::newRow("unknown or unclosed braces stay")
        << QStringLiteral("{sinav2} {ad soyad} {sinav") << optional<QString>(QStringLiteral("S")) << optional<QString>()
        << QStringLiteral("{sinav2} {ad soyad} {sinav");
    QTest::newRow("exam without score column")
        << QStringLiteral("{sinav} {puanlar}") << optional<QString>(QStringLiteral("S")) << optional<QString>()
        << QStringLiteral("S {puanlar}");
    // The exam value looks like a placeholder but stays as inserted, while the real {adsoyad}
    // after it is filled.
    QTest::newRow("values are not filled again")
        << QStringLiteral("{sinav} {adsoyad}") << optional<QString>(QStringLiteral("{adsoyad}")) << optional<QString>()
        << QStringLiteral("{adsoyad} ALİ VELİ");
    QTest::newRow("no placeholder") << QStringLiteral("Yarın okul tatil.") << optional<QString>() << optional<QString>()
                                    << QStringLiteral("Yarın okul tatil.");
    // An empty template gives an empty result.
    QTest::newRow("empty") << QString() << optional<QString>() << optional<QString>() << QString();
}

void TestSmsTexts::fillsPlaceholders() {
    QFETCH(QString, text);
    QFETCH(optional<QString>, sinav);
    QFETCH(optional<QString>, puan);
    QFETCH(QString, expected);
    QCOMPARE(FillSmsText(text, QStringLiteral("ALİ VELİ"), sinav, puan), expected);
}

// RecipientSql returns the query as a list of parts. It starts with a SELECT for the template
// type, adds one " And …" clause for each non-empty choice, and ends with the GROUP BY and ORDER
// BY parts. Values sit in single quotes with any quote inside doubled, and the class is compared
// as text through CAST.
void TestSmsTexts::recipientSql_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("exams"); // sbs, ktt, ktt lesson, lgs
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("sube");
    QTest::addColumn<QStringList>("expected");

    const QString tail1 = QStringLiteral("Group BY OgrNo"), tail2 = QStringLiteral("Order By Sinif,Sube,OgrNo");
    QTest::newRow("SBS, class and branch")
        << "SBS" << QStringList{"D1", "", "", ""} << "8"
        << "A"
        << QStringList{"Select SBSSONUC.OgrNo, Ad, Soyad, SinavAdi as SinavAd, Sinif, Sube, SBSpuan, Ogrenci.VeliTel "
                       "From SBSSONUC LEFT JOIN Ogrenci on Ogrenci.OgrNo=SBSSONUC.OgrNo Where 1=1 ",
                       " And SinavKd='D1'",
                       " And CAST(Sinif AS VARCHAR(24))='8'",
                       " And Sube='A'",
                       tail1,
                       tail2};
    // Only the fourth exam, the LGS one, is set. Empty class and branch add no clause, and the
    // quote in L'1 is doubled.
    QTest::newRow("LGS")
        << "LGS" << QStringList{"", "", "", "L'1"} << ""
        << ""
        << QStringList{"Select LGSSONUC.OgrNo, Ad, Soyad, SinavAdi as SinavAd, Sinif, Sube, LgsPuan, Ogrenci.VeliTel "
                       "From LGSSONUC LEFT JOIN Ogrenci on Ogrenci.OgrNo=LGSSONUC.OgrNo Where 1=1 ",
                       " And SinavKd='L''1'", tail1, tail2};
    // KTT adds a Ders clause for its lesson as well as the exam clause.
    QTest::newRow("KTT with its lesson")
        << "KTT" << QStringList{"", "K1", "MATEMATİK", ""} << ""
        << "B"
        << QStringList{"Select SnvSonuc.OgrNo,Ad, Soyad, SinavAd, Sinif, Sube, Puan, Ogrenci.VeliTel From SnvSonuc "
                       "LEFT JOIN Ogrenci on Ogrenci.OgrNo=SnvSonuc.OgrNo Where 1=1 ",
                       " And SinavKd='K1'",
                       " And Ders='MATEMATİK'",
                       " And Sube='B'",
                       tail1,
                       tail2};
    // GENEL lists all students. Doubling the quotes keeps the whole class value inside one string
    // literal, so it adds no condition.
    QTest::newRow("general, quoted class")
        << "GENEL" << QStringList{"", "", "", ""} << "5' OR '1'='1"
        << ""
        << QStringList{"Select * From Ogrenci Where 1=1 ", " And CAST(Sinif AS VARCHAR(24))='5'' OR ''1''=''1'", tail1,
                       tail2};
}

// Every row must also pass RecipientRefusal, shown by its empty result.
void TestSmsTexts::recipientSql() {
    QFETCH(QString, type);
    QFETCH(QStringList, exams);
    QFETCH(QString, sinif);
    QFETCH(QString, sube);
    QFETCH(QStringList, expected);
    RecipientChoice choice{type, exams[0], exams[1], exams[2], exams[3], sinif, sube};
    QCOMPARE(RecipientRefusal(choice), QString());
    QCOMPARE(RecipientSql(choice), expected);
}

// With no template type the choice is refused. SBS and YGS without an exam are refused with the
// same request for an exam, while GENEL passes with none.
void TestSmsTexts::refusesChoicesThatCannotBeListed_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no template") << ""
                                 << "D1"
                                 << "Lütfen Mesaj Şablonu Seçiniz";
    QTest::newRow("SBS without exam") << "SBS"
                                      << ""
                                      << "Lütfen Sınav Seçiniz";
    QTest::newRow("YGS never has an exam") << "YGS"
                                           << ""
                                           << "Lütfen Sınav Seçiniz";
    QTest::newRow("general needs none") << "GENEL"
                                        << ""
                                        << "";
}

void TestSmsTexts::refusesChoicesThatCannotBeListed() {
    QFETCH(QString, type);
    QFETCH(QString, exam);
    QFETCH(QString, refusal);
    // Only the template type and the SBS exam are set. Every other field keeps its default.
    RecipientChoice choice;
    choice.templateType = type;
    choice.sbsExam = exam;
    QCOMPARE(RecipientRefusal(choice), refusal);
}

// For SBS, LGS or KTT, ExamCombosFor shows and enables that type's combo and asks for the other
// two to be cleared. Any other type, lower-case sbs included, shows the SBS combo disabled and
// clears all three, because the match is case-sensitive. ScoreColumn gives each exam type's score
// column and an empty string for others.
void TestSmsTexts::examCombosFollowTheTemplateType() {
    const ExamCombos sbs = ExamCombosFor(QStringLiteral("SBS"));
    QVERIFY(sbs.sbsVisible && sbs.sbsEnabled && !sbs.lgsVisible && !sbs.kttVisible);
    QVERIFY(!sbs.clearSbs && sbs.clearLgs && sbs.clearKtt);
    const ExamCombos lgs = ExamCombosFor(QStringLiteral("LGS"));
    QVERIFY(!lgs.sbsVisible && lgs.lgsVisible && lgs.lgsEnabled && !lgs.kttVisible && !lgs.clearLgs);
    const ExamCombos ktt = ExamCombosFor(QStringLiteral("KTT"));
    QVERIFY(!ktt.sbsVisible && !ktt.lgsVisible && ktt.kttVisible && ktt.kttEnabled && !ktt.clearKtt);
    for (const QString& other : {QStringLiteral("GENEL"), QStringLiteral("YKS"), QStringLiteral("sbs")}) {
        const ExamCombos c = ExamCombosFor(other);
        QVERIFY2(c.sbsVisible && !c.sbsEnabled && !c.lgsVisible && !c.kttVisible, qPrintable(other));
        QVERIFY(c.clearSbs && c.clearLgs && c.clearKtt);
    }
    QCOMPARE(ScoreColumn(QStringLiteral("SBS")), QStringLiteral("SBSpuan"));
    QCOMPARE(ScoreColumn(QStringLiteral("LGS")), QStringLiteral("LgsPuan"));
    QCOMPARE(ScoreColumn(QStringLiteral("KTT")), QStringLiteral("Puan"));
    QCOMPARE(ScoreColumn(QStringLiteral("GENEL")), QString());
}

// For one gateway the account goes into attributes of smspack, with one mesaj per message. For the
// other it goes into a header of elements with type n:n, with one mp per message. Message texts
// sit in CDATA, and the fourth account value becomes org or msgheader. GatewayOf recognises only
// the exact lower-case name of the first gateway, so empty or differently cased names fall back to
// the second.
void TestSmsTexts::bulkRequestTexts() {
    const QList<SmsMessage> messages{{QStringLiteral("Mesaj 1"), QStringLiteral("5551112233")},
                                     {QStringLiteral("Mesaj 2"), QStringLiteral("5554445566")}};
    SmsAccount account{SmsGateway::MutluCell, QStringLiteral("okul"), QStringLiteral("gizli"),
                       QStringLiteral("OKULUM")};
    QCOMPARE(
        BulkSmsXml(account, messages),
        QStringLiteral("<?xml version='1.0' encoding='ISO-8859-9'?><smspack ka=\"okul\" pwd=\"gizli\" org=\"OKULUM\">"
                       "<mesaj><metin><![CDATA[Mesaj 1]]></metin><nums>5551112233</nums></mesaj>"
                       "<mesaj><metin><![CDATA[Mesaj 2]]></metin><nums>5554445566</nums></mesaj></smspack>"));
    account.gateway = SmsGateway::NetGsm;
    QCOMPARE(
        BulkSmsXml(account, messages),
        QStringLiteral("<?xml version='1.0' encoding='ISO-8859-9'?><mainbody><header><company>NETGSM</company>"
                       "<usercode>okul</usercode><password>gizli</password><startdate></startdate><stopdate></stopdate>"
                       "<type>n:n</type><msgheader>OKULUM</msgheader></header><body>"
                       "<mp><msg><![CDATA[Mesaj 1]]></msg><no>5551112233</no></mp>"
                       "<mp><msg><![CDATA[Mesaj 2]]></msg><no>5554445566</no></mp></body></mainbody>"));
    QCOMPARE(BulkSmsPath(SmsGateway::MutluCell), QStringLiteral("/smsgw-ws/sndblkex"));
    QCOMPARE(BulkSmsPath(SmsGateway::NetGsm), QStringLiteral("/xmlbulkhttppost.asp"));
    QCOMPARE(GatewayOf(QStringLiteral("mutlucell")), SmsGateway::MutluCell);
    QCOMPARE(GatewayOf(QStringLiteral("netgsm")), SmsGateway::NetGsm);
    QCOMPARE(GatewayOf(QString()), SmsGateway::NetGsm);
    QCOMPARE(GatewayOf(QStringLiteral("MutluCell")), SmsGateway::NetGsm);
}

// Account values with quotes, angle brackets and ampersands, and a message containing the CDATA
// end marker ]]>, must all read back unchanged when the XML is parsed, in both formats. Message
// and phone come back in their elements, and account values in root attributes or header elements.
void TestSmsTexts::accountValuesAndMessagesCannotBreakTheXml() {
    const QString password = QStringLiteral("a\"b<c>&d'e");
    const QString message = QStringLiteral("Not: 5 < 6 & ]]> son");
    const QString phone = QStringLiteral("555<1>");
    for (const SmsGateway gateway : {SmsGateway::MutluCell, SmsGateway::NetGsm}) {
        const SmsAccount account{gateway, QStringLiteral("u&1"), password, QStringLiteral("O\"K")};
        const QString xml = BulkSmsXml(account, {{message, phone}});
        const bool mutlu = gateway == SmsGateway::MutluCell;
        QCOMPARE(elementTexts(xml, mutlu ? QStringLiteral("metin") : QStringLiteral("msg")), QStringList{message});
        QCOMPARE(elementTexts(xml, mutlu ? QStringLiteral("nums") : QStringLiteral("no")), QStringList{phone});
        if (mutlu) {
            QXmlStreamReader reader(xml);
            // Stops at the first start element, the root, whose attributes carry the account.
            while (reader.readNext() != QXmlStreamReader::StartElement) {
            }
            QCOMPARE(reader.attributes().value(QStringLiteral("ka")).toString(), QStringLiteral("u&1"));
            QCOMPARE(reader.attributes().value(QStringLiteral("pwd")).toString(), password);
            QCOMPARE(reader.attributes().value(QStringLiteral("org")).toString(), QStringLiteral("O\"K"));
        } else {
            QCOMPARE(elementTexts(xml, QStringLiteral("password")), QStringList{password});
            QCOMPARE(elementTexts(xml, QStringLiteral("usercode")), QStringList{QStringLiteral("u&1")});
        }
    }
}

// The XML credit text escapes quotes and angle brackets inside attribute values. The credit URL
// percent-encodes every query value and uses the host set just before when none is given.
void TestSmsTexts::creditQueryTexts() {
    QCOMPARE(MutluCellCreditXml(QStringLiteral("okul"), QStringLiteral("gizli")),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-9\"?><smskredi ka=\"okul\" pwd=\"gizli\" />"));
    QCOMPARE(
        MutluCellCreditXml(QStringLiteral("o"), QStringLiteral("\"/><x a=\"")),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"iso-8859-9\"?><smskredi ka=\"o\" pwd=\"&quot;/&gt;&lt;x a=&quot;\" />"));
    SetNetGsmHost(QStringLiteral("gw.example"));
    QCOMPARE(NetGsmCreditUrl(QStringLiteral("okul"), QStringLiteral("gizli")).toString(QUrl::FullyEncoded),
             QStringLiteral("http://gw.example/get_kredi.asp?usercode=okul&password=gizli&tip=1"));
    // A password with "&" or "=" must not end its own parameter.
    QCOMPARE(NetGsmCreditUrl(QStringLiteral("ok ul"), QStringLiteral("a&tip=2#ş")).toString(QUrl::FullyEncoded),
             QStringLiteral("http://gw.example/get_kredi.asp?usercode=ok%20ul&password=a%26tip%3D2%23%FE&tip=1"));
}

// For one gateway, a reply starting with $ carries the credit and anything else is the log-in
// error. For the other, the rows show that a reply is split into lines at <BR> or <Br> but counts
// as failed when its only separators are lower-case <br>. A lone code also fails. A first line of
// 00 means the next line, trimmed and cut at its comma, is the credit alone.
void TestSmsTexts::creditReplies_data() {
    QTest::addColumn<bool>("mutlu");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    const QString failed = QStringLiteral("Kullanıcı bilgileri hatalı");
    QTest::newRow("mutlu credit") << true << "$1500"
                                  << "1500";
    QTest::newRow("mutlu error code") << true << "20" << failed;
    QTest::newRow("mutlu empty") << true << "" << failed;
    QTest::newRow("netgsm lines") << false << "SMS: 120<BR>MMS: 0<br>Kalan: 3"
                                  << "SMS: 120\nMMS: 0\nKalan: 3";
    QTest::newRow("netgsm mixed case") << false << "BR<Br>x"
                                       << "BR\nx";
    QTest::newRow("netgsm lower case only") << false << "120<br>0" << failed;
    QTest::newRow("netgsm error") << false << "30" << failed;
    QTest::newRow("netgsm empty") << false << "" << failed;
    // The success code "00" before the count is the gateway's, not the
    // teacher's: the credit alone is shown.
    QTest::newRow("netgsm code and credit") << false << "00<BR>1500<BR>SMS"
                                            << "1500";
    // " 1500,000 " is trimmed and cut at the comma, giving 1500.
    QTest::newRow("netgsm code, credit with decimals") << false << "00<BR> 1500,000 <BR>"
                                                       << "1500";
    // A code other than 00 is not dropped, and the lines are shown as they are.
    QTest::newRow("netgsm other code kept as lines") << false << "30<BR>1500"
                                                     << "30\n1500";
}

void TestSmsTexts::creditReplies() {
    QFETCH(bool, mutlu);
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    QCOMPARE(CreditText(mutlu ? SmsGateway::MutluCell : SmsGateway::NetGsm, reply), shown);
}

// A send succeeds on a leading $ for one gateway and a leading 00 for the other. A lone 0, other
// codes, the other gateway's $ form and empty replies count as failures.
void TestSmsTexts::bulkReplies_data() {
    QTest::addColumn<bool>("mutlu");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("mutlu dollar") << true << "$12345#2.0" << true;
    QTest::newRow("mutlu error") << true << "20" << false;
    QTest::newRow("mutlu empty") << true << "" << false;
    QTest::newRow("netgsm 00") << false << "00 123456789" << true;
    QTest::newRow("netgsm 0") << false << "0" << false;
    QTest::newRow("netgsm 30") << false << "30" << false;
    QTest::newRow("netgsm dollar") << false << "$1" << false;
    QTest::newRow("netgsm empty") << false << "" << false;
}

void TestSmsTexts::bulkReplies() {
    QFETCH(bool, mutlu);
    QFETCH(QString, reply);
    QFETCH(bool, succeeded);
    QCOMPARE(BulkSmsSucceeded(mutlu ? SmsGateway::MutluCell : SmsGateway::NetGsm, reply), succeeded);
}

// ToLatin5 gives each Turkish letter its one byte in the ISO-8859-9 code page the XML declares,
// and turns characters outside it, like €, into ?. FromLatin5 reverses this, so the ? stays a ?.
void TestSmsTexts::turkishLettersInTheDeclaredCodePage() {
    const QString text = QStringLiteral("ÇçĞğİıÖöŞşÜü aZ€");
    const QByteArray bytes = ToLatin5(text);
    QCOMPARE(bytes, QByteArray("\xC7\xE7\xD0\xF0\xDD\xFD\xD6\xF6\xDE\xFE\xDC\xFC aZ?"));
    QCOMPARE(FromLatin5(bytes), QStringLiteral("ÇçĞğİıÖöŞşÜü aZ?"));
    // Latin-1 letters whose places the Turkish letters took cannot be sent.
    QCOMPARE(ToLatin5(QStringLiteral("Ðý")), QByteArray("??"));
    // XmlPostBody trims the whitespace around the text, keeps inner new lines and returns Latin-5
    // bytes.
    QCOMPARE(XmlPostBody(QStringLiteral("  <a>Öğrenci\nadı</a>\n")), QByteArray("<a>\xD6\xF0renci\nad\xFD</a>"));
}

// PlanSend keeps rows whose phone has more than whitespace or control characters and removes
// control characters from the messages. It counts skipped rows and cleaned messages for the
// confirmation. SendRefusal refuses when no row has a phone or when the kept messages are blank,
// naming how many.
void TestSmsTexts::sendPlan_data() {
    QTest::addColumn<QList<Recipient>>("rows");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QStringList>("messages");

    // Every confirmation starts with this question and a blank line.
    const QString ask = QStringLiteral("Mesaj Gönderimi Başlasın mı?\n\n");
    QTest::newRow("all with phones") << QList<Recipient>{{"A", "5551"}, {"B", " 5552 "}} << QString()
                                     << ask + "Gönderilecek mesaj: 2" << QStringList{"A", "B"};
    QTest::newRow("some without phones") << QList<Recipient>{{"A", "5551"}, {"B", ""}, {"C", "  "}, {"D", "\x01"}}
                                         << QString()
                                         << ask +
                                                "Gönderilecek mesaj: 1\nVeli telefonu olmadığı için atlanan öğrenci: 3"
                                         << QStringList{"A"};
    QTest::newRow("control characters dropped")
        << QList<Recipient>{{"AL\x01İ\x1b", "5551"}, {"VELİ", "5552"}} << QString()
        << ask + "Gönderilecek mesaj: 2\nDenetim karakterleri çıkarılan mesaj: 1" << QStringList{"ALİ", "VELİ"};
    // A refused plan has no confirmation to compare.
    QTest::newRow("nobody with a phone") << QList<Recipient>{{"A", ""}} << "Veli numarası olan öğrenci yok" << QString()
                                         << QStringList{};
    QTest::newRow("empty template") << QList<Recipient>{{"", "5551"}, {" \n ", "5552"}}
                                    << "Mesaj metni boş: 2 öğrencinin mesajında gönderilecek bir şey yok. Lütfen "
                                       "mesajı yazınız."
                                    << QString() << QStringList{"", " \n "};
}

// The confirmation is compared only when the plan is not refused.
void TestSmsTexts::sendPlan() {
    QFETCH(QList<Recipient>, rows);
    QFETCH(QString, refusal);
    QFETCH(QString, confirmation);
    QFETCH(QStringList, messages);
    const SendPlan plan = PlanSend(rows);
    QCOMPARE(plan.messages, messages);
    QCOMPARE(SendRefusal(plan), refusal);
    if (refusal.isEmpty())
        QCOMPARE(SendConfirmation(plan), confirmation);
}

// These functions need no application object, so the test main creates none.
QTEST_APPLESS_MAIN(TestSmsTexts)
#include "tst_smstexts.moc"
