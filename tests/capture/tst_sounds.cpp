#include <QFile>
#include <QTest>
#include <QtEndian>

#include <cmath>

// The reading windows play these files beside the program; they must be
// plain 16-bit mono PCM that any player takes, short enough not to hold up
// the next sheet, and audible.
class TestSounds : public QObject {
    Q_OBJECT

private slots:
    void soundIsShortMonoPcm_data();
    void soundIsShortMonoPcm();
};

void TestSounds::soundIsShortMonoPcm_data() {
    // The pitch, as zero crossings per second, tells the low buzz, the
    // middle knock and the bright chime apart.
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("minCrossings");
    QTest::addColumn<double>("maxCrossings");
    QTest::newRow("bad") << QStringLiteral("kotu.wav") << 100.0 << 800.0;
    QTest::newRow("good") << QStringLiteral("iyi.wav") << 2000.0 << 8000.0;
    QTest::newRow("updated") << QStringLiteral("guncellendi.wav") << 900.0 << 1800.0;
}

void TestSounds::soundIsShortMonoPcm() {
    QFETCH(QString, name);
    QFETCH(double, minCrossings);
    QFETCH(double, maxCrossings);
    QFile file(qEnvironmentVariable("KALEVRA_SOURCE_DIR") + QStringLiteral("/ses/") + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 44);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));

    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    int at = 12;
    bool formatSeen = false;
    QByteArray samples;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const int size = int(u32(at + 4));
        if (id == "fmt ") {
            QCOMPARE(u16(at + 8), quint16(1));      // PCM
            QCOMPARE(u16(at + 10), quint16(1));     // mono
            QCOMPARE(u32(at + 12), quint32(22050)); // sample rate
            QCOMPARE(u16(at + 22), quint16(16));    // bits per sample
            formatSeen = true;
        } else if (id == "data") {
            samples = bytes.mid(at + 8, size);
            QCOMPARE(samples.size(), size);
        }
        at += 8 + size + (size & 1);
    }
    QVERIFY(formatSeen);

    const int count = int(samples.size() / 2);
    QVERIFY(count > 22050 / 10);
    QVERIFY(count < 22050);
    int peak = 0;
    int crossings = 0;
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        const int sample = qFromLittleEndian<qint16>(samples.constData() + 2 * i);
        peak = qMax(peak, std::abs(sample));
        if ((sample > 0 && previous < 0) || (sample < 0 && previous > 0))
            ++crossings;
        if (sample != 0)
            previous = sample;
    }
    QVERIFY(peak > 8000);
    const double perSecond = crossings * 22050.0 / count;
    QVERIFY2(perSecond >= minCrossings && perSecond <= maxCrossings, qPrintable(QString::number(perSecond)));
}

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
