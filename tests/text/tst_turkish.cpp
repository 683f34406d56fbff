// Matching without regard to case, as a Turkish keyboard types.

#include "platform/text/turkish.h"

#include <QtTest>

// The fold equates I, ı, i and İ and the case pairs of the other Turkish letters, while upper and
// lower casing keep the dotted and dotless letters apart.
class TurkishTextTest : public QObject {
    Q_OBJECT
private slots:
    void fold_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("dotted capital") << QStringLiteral("{SİNAV}") << QStringLiteral("{sinav}") << true;
        QTest::newRow("ASCII capital") << QStringLiteral("{SINAV}") << QStringLiteral("{sinav}") << true;
        QTest::newRow("dotless") << QStringLiteral("ısparta") << QStringLiteral("ISPARTA") << true;
        QTest::newRow("combining dot") << QStringLiteral("I\u0307ZMIR") << QStringLiteral("izmir") << true;
        QTest::newRow("other letters") << QStringLiteral("ÇÖŞÜĞ") << QStringLiteral("çöşüğ") << true;
        QTest::newRow("letters differ") << QStringLiteral("KURT") << QStringLiteral("kart") << false;
        // Folding changes only case. Letters that differ by a cedilla stay different.
        QTest::newRow("c and ç differ") << QStringLiteral("Can") << QStringLiteral("Çan") << false;
    }
    void fold() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(text::turkishFold(a) == text::turkishFold(b), same);
    }

    void search() {
        QVERIFY(text::containsFolded(QStringLiteral("Ali'nin Kızı"), QStringLiteral("ali")));
        QVERIFY(text::containsFolded(QStringLiteral("ALİ VELİ"), QStringLiteral("veli")));
        QVERIFY(text::startsWithFolded(QStringLiteral("İZMİR"), QStringLiteral("izm")));
        QVERIFY(text::startsWithFolded(QStringLiteral("ISPARTA"), QStringLiteral("ısp")));
        QVERIFY(!text::startsWithFolded(QStringLiteral("ISPARTA"), QStringLiteral("sp")));
    }

    void caseByTurkishRules() {
        // Upper casing maps i to İ and ı to I, and lower casing does the reverse.
        QCOMPARE(text::turkishUpper(QStringLiteral("istanbul ılgaz")), QStringLiteral("İSTANBUL ILGAZ"));
        QCOMPARE(text::turkishLower(QStringLiteral("ISPARTA İZMİR")), QStringLiteral("ısparta izmir"));
    }
};

QTEST_GUILESS_MAIN(TurkishTextTest)
#include "tst_turkish.moc"
