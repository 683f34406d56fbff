// Pages print with the program's own fonts, whatever fonts the machine has
// and however its font configuration substitutes families.

#include "platform/report/print_fonts.h"
#include "platform/report/report_export.h"
#include "templatefixture.h"
#include "tests/common/files.h"
#include "tests/common/pdfwords.h"

#include <QApplication>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace report;

namespace {

// The reports the child process renders: a list whose widest values shrink
// and a report card whose answers sit under a fixed-pitch ruler, together
// every family the built-in templates name.
const QStringList RenderedKinds = {"GNLListe", "Karne", "SBSKarne"};

// Run in a child process under the font configuration given by the
// environment: writes each report as <kind>.pdf into `folder`.
int renderReports(const QString& folder) {
    for (const QString& kind : RenderedKinds) {
        fixture::Datasets d;
        fixture::shape(d, kind, 8, true);
        Report r;
        QString error;
        if (!fixture::run(r, kind, &error) ||
            !exportReport(r.prepared(), "pdf", folder + "/" + kind + ".pdf", &error)) {
            qCritical("%s: %s", qPrintable(kind), qPrintable(error));
            return 1;
        }
    }
    return 0;
}

const char* FontConfigHeader = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";

// A configuration that knows no font but the Liberation files.
QByteArray onlyLiberation(const QString& cache) {
    return QByteArray(FontConfigHeader) + "<dir>" + printFontFolder().toUtf8() + "</dir>\n<cachedir>" + cache.toUtf8() +
           "</cachedir>\n</fontconfig>\n";
}

// The machine's whole configuration, with Arial, Times New Roman and Courier
// New taken over by URW's and DejaVu's families, as a desktop with
// Ghostscript does, and full hinting.
QByteArray everythingElse(const QString& cache) {
    QByteArray xml = QByteArray(FontConfigHeader) + "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n";
    const QList<QPair<QByteArray, QByteArray>> aliases = {
        {"Arial", "<string>Nimbus Sans</string><string>DejaVu Sans</string>"},
        {"Times New Roman", "<string>Nimbus Roman</string><string>DejaVu Serif</string>"},
        {"Courier New", "<string>Nimbus Mono PS</string><string>DejaVu Sans Mono</string>"}};
    for (const auto& [family, substitutes] : aliases)
        xml += "<match target=\"pattern\"><test qual=\"any\" name=\"family\"><string>" + family +
               "</string></test><edit name=\"family\" mode=\"prepend\" binding=\"strong\">" + substitutes +
               "</edit></match>\n";
    xml += "<match target=\"font\"><edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>"
           "<edit name=\"hintstyle\" mode=\"assign\"><const>hintfull</const></edit></match>\n<cachedir>" +
           cache.toUtf8() + "</cachedir>\n</fontconfig>\n";
    return xml;
}

QString describe(const QRectF& r) {
    return QString("%1,%2 - %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

} // namespace

class TstPrintFonts : public QObject {
    Q_OBJECT

private slots:
    void everyFontFileLoads();
    void familiesMapToLoadedFonts_data();
    void familiesMapToLoadedFonts();
    void samePositionsUnderAnyFontConfiguration();
};

void TstPrintFonts::everyFontFileLoads() {
    const QStringList files = loadPrintFonts();
    QVERIFY2(files.size() == 12, qPrintable("fonts-liberation2 must be installed; loaded: " + files.join(", ")));
    QCOMPARE(loadPrintFonts(), files); // once: a second call loads nothing more
}

void TstPrintFonts::familiesMapToLoadedFonts_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("fixedPitch");
    QTest::newRow("Arial") << "Arial" << false << "Liberation Sans" << false;
    QTest::newRow("Arial bold") << "Arial" << true << "Liberation Sans" << false;
    QTest::newRow("Times New Roman") << "Times New Roman" << false << "Liberation Serif" << false;
    QTest::newRow("Courier New") << "Courier New" << false << "Liberation Mono" << true;
    QTest::newRow("Courier New bold") << "Courier New" << true << "Liberation Mono" << true;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << false << "Liberation Sans" << false;
    QTest::newRow("a family no machine has") << "Kalevra Yok" << false << "Liberation Sans" << false;
    QTest::newRow("empty family") << "" << false << "Liberation Sans" << false;
}

void TstPrintFonts::familiesMapToLoadedFonts() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, printed);
    QFETCH(bool, fixedPitch);
    QFont design(family);
    design.setBold(bold);
    design.setPointSizeF(8);
    const QFont font = printFont(design);
    const QFontInfo resolved(font);
    QCOMPARE(resolved.family(), printed);
    QCOMPARE(resolved.bold(), bold);
    QCOMPARE(resolved.fixedPitch(), fixedPitch);
    QCOMPARE(font.pointSizeF(), 8.0);
}

// The same reports rendered under two font configurations print every word
// at the same place.
void TstPrintFonts::samePositionsUnderAnyFontConfiguration() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QPair<QString, QByteArray>> configurations = {{"yalniz", onlyLiberation(dir.filePath("cache-yalniz"))},
                                                              {"hepsi", everythingElse(dir.filePath("cache-hepsi"))}};
    QList<QHash<QString, QList<PdfWord>>> runs;
    for (const auto& [name, xml] : configurations) {
        const QString config = writeFile(dir, name + ".conf", xml);
        const QString out = dir.filePath(name);
        QVERIFY(QDir().mkpath(out));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--render", out});
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QHash<QString, QList<PdfWord>>& run = runs.emplace_back();
        for (const QString& kind : RenderedKinds) {
            QString error;
            run[kind] = pdfWords(out + "/" + kind + ".pdf", &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(run[kind].size() > 50, qPrintable(kind));
        }
    }
    for (const QString& kind : RenderedKinds) {
        const QList<PdfWord>&a = runs[0][kind], &b = runs[1][kind];
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            QVERIFY2(a[i] == b[i],
                     qPrintable(QString("%1: \"%2\" at %3 is \"%4\" at %5")
                                    .arg(kind, a[i].text, describe(a[i].box), b[i].text, describe(b[i].box))));
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--render") == 0) {
        QApplication app(argc, argv);
        return renderReports(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TstPrintFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_print_fonts.moc"
