/*
 * Table-driven checks of ReadLocalVersionFile and of ParseDate with FormatDate. The version rows
 * spell out the accepted file: a first line, then a second line whose key is as long as
 * "Versiyon=", followed by digits with optional leading blanks. Any failure gives number 0 and a
 * non-blank error, while a missing file counts as success with version 0. Dates are read as
 * day.month.year with dots and shown again zero-padded, and an invalid text becomes a null date
 * shown as an empty string.
 */
#include "schooldb/programvalues.h"
#include "app/versionfile.h"
#include "tests/common/files.h"

#include <QTemporaryDir>
#include <QTest>

class TestProgramValues : public QObject {
    Q_OBJECT

private slots:
    void readsVersion_data();
    void readsVersion();
    void missingFileIsVersionZero();
    void dates_data();
    void dates();
};

void TestProgramValues::readsVersion_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ok");

    QTest::newRow("versiyon 206") << QByteArray("[Update]\nVersiyon=206\n") << 206 << true;
    QTest::newRow("windows line ends") << QByteArray("[Update]\r\nVersiyon=206\r\n") << 206 << true;
    QTest::newRow("no final line end") << QByteArray("[Update]\nVersiyon=206") << 206 << true;
    QTest::newRow("further lines ignored") << QByteArray("[Update]\nVersiyon=31\nSiteRoot=http://x/\n") << 31 << true;
    // Ten digits are given and 123456789 comes back: only the first nine characters after the key
    // are read.
    QTest::newRow("only nine characters taken") << QByteArray("[Update]\nVersiyon=1234567890\n") << 123456789 << true;
    QTest::newRow("leading blanks allowed") << QByteArray("[Update]\nVersiyon=  7\n") << 7 << true;
    // Leading blanks pass but a trailing one fails, so the value is not trimmed at its end.
    QTest::newRow("trailing blank") << QByteArray("[Update]\nVersiyon=206 \n") << 0 << false;
    QTest::newRow("one line") << QByteArray("[Update]\n") << 0 << false;
    QTest::newRow("one line without end") << QByteArray("Versiyon=206") << 0 << false;
    QTest::newRow("empty file") << QByteArray() << 0 << false;
    QTest::newRow("letters") << QByteArray("[Update]\nVersiyon=abc\n") << 0 << false;
    QTest::newRow("digits then letters") << QByteArray("[Update]\nVersiyon=12a\n") << 0 << false;
    QTest::newRow("second line too short") << QByteArray("[Update]\nVersiyon=\n") << 0 << false;
    // A shorter key fails even with valid digits, since the key is judged by its length.
    QTest::newRow("other key length") << QByteArray("[Update]\nVer=206\n") << 0 << false;
}

void TestProgramValues::readsVersion() {
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    QFETCH(bool, ok);

    QTemporaryDir dir;
    const QString path = dir.filePath(LocalVersionFileName);
    writeFile(path, content);

    const LocalVersion version = ReadLocalVersionFile(path);
    QCOMPARE(version.ok(), ok);
    QCOMPARE(version.number, number);
    // A message made only of blanks does not count as an error text.
    if (!ok)
        QVERIFY(!version.error.trimmed().isEmpty());
}

void TestProgramValues::missingFileIsVersionZero() {
    QTemporaryDir dir;
    const LocalVersion version = ReadLocalVersionFile(dir.filePath(LocalVersionFileName));
    // No file is not an error: it reads as version 0.
    QVERIFY(version.ok());
    QCOMPARE(version.number, 0);
}

void TestProgramValues::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shown");

    QTest::newRow("full") << "05.03.2024" << QDate(2024, 3, 5) << "05.03.2024";
    // Single-digit parts are accepted, and formatting pads them: "5.3.2024" is shown as
    // "05.03.2024".
    QTest::newRow("short") << "5.3.2024" << QDate(2024, 3, 5) << "05.03.2024";
    QTest::newRow("blanks") << " 31.12.2023 " << QDate(2023, 12, 31) << "31.12.2023";
    // A day that the month lacks gives a null date, and FormatDate turns a null date into "".
    QTest::newRow("no such day") << "31.02.2024" << QDate() << "";
    QTest::newRow("slashes") << "05/03/2024" << QDate() << "";
    QTest::newRow("empty") << "" << QDate() << "";
}

void TestProgramValues::dates() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, shown);

    QCOMPARE(ParseDate(text), date);
    QCOMPARE(FormatDate(ParseDate(text)), shown);
}

QTEST_MAIN(TestProgramValues)
#include "tst_programvalues.moc"
