/*
 * Tests the export of one KTT exam's scores for a class and branch in the e-Okul form. It covers
 * the rounding of points to whole grades, the workbook written to the chosen file, the column of
 * grades put on the clipboard, and the messages that refuse an export. The tests drive TKTTRAPFrm
 * by control names, while ScriptedDialogs answers the file dialog and records messages.
 * workbookRows unpacks the written xlsx and flattens its first sheet, so whole rows can be
 * compared as strings.
 */
#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QXmlStreamReader>

#include "platform/report/export_file.h"
#include "reports/eokul.h"
#include "reports/kttrapfrm.h"
#include "tests/common/mdihost.h"
#include "tests/reportwindows/resultfixture.h"

// The scores of one branch for e-Okul: the workbook and the pasted column.
class TestEOkul : public QObject {
    Q_OBJECT
private slots:
    void scoreRounding_data();
    void scoreRounding();
    void branchListToWorkbookAndClipboard();
    void refusals_data();
    void refusals();
};

namespace {

// The first sheet's rows, cells joined with "|"; a number cell is marked "#".
QStringList workbookRows(const QString& path) {
    QFile file(path);
    // An unreadable file or package gives a one-entry list that can equal no expected sheet, so
    // the test fails by comparison with a readable value.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    QList<report::ZipEntry> entries;
    if (!report::readZip(file.readAll(), &entries))
        return {QStringLiteral("no package")};
    QByteArray xml;
    // Only the first worksheet part is read. If it is absent, xml stays empty and no rows come
    // back.
    for (const report::ZipEntry& e : entries)
        if (e.name == QLatin1String("xl/worksheets/sheet1.xml"))
            xml = e.data;
    QStringList rows;
    QStringList cells;
    int column = 0;
    bool number = false;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            cells.clear();
            column = 0;
        } else if (r.isEndElement() && r.name() == QLatin1String("row")) {
            // Cells after the last written one are not padded, which is why a row without a score
            // ends after the name.
            rows << cells.join(QLatin1Char('|'));
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            // Only the first letter of the cell reference counts, so the reader assumes columns A
            // to Z. "C4" gives 2, and the gap from the current column is filled with empty cells
            // so later cells keep their places.
            const int at = r.attributes().value("r").at(0).unicode() - 'A';
            for (; column < at; ++column)
                cells << QString();
            // Text cells carry a t attribute, so a cell without one is marked as a number.
            number = r.attributes().value("t").isEmpty();
        } else if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t"))) {
            cells << (number ? QStringLiteral("#") : QString()) + r.readElementText();
            ++column;
        }
    }
    return rows;
}

} // namespace

// The cases sit around half. 84.5 gives 85 and 84.49 gives 84, yet 84.49999999 must also give 85,
// so the score is not rounded as the raw double would be. Negative points give 0, and points above
// 100 give 100.
void TestEOkul::scoreRounding_data() {
    QTest::addColumn<double>("puan");
    QTest::addColumn<int>("grade");
    QTest::newRow("half rounds up") << 84.5 << 85;
    QTest::newRow("just below half") << 84.49 << 84;
    QTest::newRow("stored just below half") << 84.49999999 << 85;
    QTest::newRow("full") << 100.0 << 100;
    QTest::newRow("negative net") << -3.75 << 0;
    QTest::newRow("above the top") << 104.2 << 100;
    QTest::newRow("zero") << 0.0 << 0;
}

void TestEOkul::scoreRounding() {
    QFETCH(double, puan);
    QFETCH(int, grade);
    QCOMPARE(EOkulScore(puan), grade);
}

void TestEOkul::branchListToWorkbookAndClipboard() {
    ResultFixture f;
    widgets::ScriptedDialogs dialogs;
    const QString lesson = QStringLiteral("İnkılap Tarihi ve Atatürkçülük");
    f.addLesson(lesson);
    f.addKttExam(lesson, "K1", "Ünite 1", "ABCD");
    f.addKttExam(lesson, "K2", "Ünite 2", "ABCD");
    f.addStudent(40, "8", "A", "Efe", "Kaya");
    f.addStudent(5, "8", "A", "Ayşe", "Öztürk");
    f.addStudent(12, "8", "A", "Can", "Şahin");
    f.addStudent(7, "8", "B", "Deniz", "Ak");
    const QDate day(2026, 11, 2);
    f.addKttResult(5, "Ayşe", "8", "A", lesson, "K1", day, 3, 84.5, 84.5);
    f.addKttResult(40, "Efe", "8", "A", lesson, "K1", day, -1, -6.25, 0);
    f.addKttResult(12, "Can", "8", "A", lesson, "K2", day, 4, 100, 100);  // another exam
    f.addKttResult(7, "Deniz", "8", "B", lesson, "K1", day, 4, 100, 100); // another branch
    f.addKttResult(61, "Gül", "8", "A", lesson, "K1", day, 2, 50, 50);    // left the student list

    MdiHost mdi;
    TKTTRAPFrm w;
    mdi.host(w);
    pick(&w, "Ders", lesson);
    pick(&w, "Sinavkd", "K1");
    type(&w, "Sinif", "8");
    type(&w, "Sube", "A");
    QTemporaryDir dir;
    dialogs.chooseFile(dir.filePath("8A tarih")); // typed without its extension
    QGuiApplication::clipboard()->clear();
    click(&w, "EOkulButton");

    const QString path = dir.filePath("8A tarih.xlsx");
    // The offered file name is built from class, branch, lesson and exam.
    QCOMPARE(dialogs.suggestedFiles().value(0), QString("e-Okul 8-A " + lesson + " K1.xlsx"));
    // Rows come in student-number order: 5, 12, 40, 61. Ayşe's 84.5 becomes 85 and Efe's -6.25
    // becomes 0. Can has no K1 result, so his row has no score cell. Gül is missing from the
    // student list but still appears through her result, with the fixture's surname. Deniz's
    // branch B is left out.
    QCOMPARE(workbookRows(path), QStringList({"Öğrenci No|Adı Soyadı|Puan", "#5|Ayşe Öztürk|#85", "#12|Can Şahin",
                                              "#40|Efe Kaya|#0", "#61|Gül Güloğlu|#50"}));
    // The clipboard has one line per student row of the sheet in the same order, with an empty
    // line for Can.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("85\n\n0\n50\n"));
    QVERIFY2(dialogs.lastText().contains(QDir::toNativeSeparators(path)), qPrintable(dialogs.lastText()));
    // Can is the one student of 8-A with no K1 result.
    QVERIFY(dialogs.lastText().contains("1 öğrencinin bu sınavda sonucu yok"));
}

// Each case leaves out the exam, the class or the branch, or names a branch with no students. The
// message must appear, and no file may be written even though a file name is scripted.
void TestEOkul::refusals_data() {
    QTest::addColumn<QString>("exam");
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("sube");
    QTest::addColumn<QString>("message");
    QTest::newRow("no exam") << ""
                             << "8"
                             << "A"
                             << "Öncelikle Ders ve Sınav Seçiniz.";
    QTest::newRow("no branch") << "K1"
                               << "8"
                               << ""
                               << "Sınıf ve Şube yazınız";
    QTest::newRow("no class") << "K1"
                              << ""
                              << "A"
                              << "Sınıf ve Şube yazınız";
    QTest::newRow("empty branch") << "K1"
                                  << "8"
                                  << "Z"
                                  << "8 / Z şubesinde öğrenci yok.";
}

void TestEOkul::refusals() {
    QFETCH(QString, exam);
    QFETCH(QString, sinif);
    QFETCH(QString, sube);
    QFETCH(QString, message);
    ResultFixture f;
    widgets::ScriptedDialogs dialogs;
    f.addLesson("Fen");
    f.addKttExam("Fen", "K1", "Fen 1", "ABCD");
    f.addStudent(5, "8", "A", "Ayşe", "Öztürk");
    MdiHost mdi;
    TKTTRAPFrm w;
    mdi.host(w);
    pick(&w, "Ders", "Fen");
    // An empty exam leaves the exam combo unpicked instead of looking for an empty item.
    if (!exam.isEmpty())
        pick(&w, "Sinavkd", exam);
    type(&w, "Sinif", sinif);
    type(&w, "Sube", sube);
    QTemporaryDir dir;
    dialogs.chooseFile(dir.filePath("liste.xlsx"));
    click(&w, "EOkulButton");
    QVERIFY2(dialogs.lastText().contains(message), qPrintable(dialogs.lastText()));
    // The refusal must come before any file is written at the scripted path.
    QVERIFY(!QFile::exists(dir.filePath("liste.xlsx")));
}

QTEST_MAIN(TestEOkul)
#include "tst_eokul.moc"
