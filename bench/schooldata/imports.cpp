// Times the student import of a 1,500-row workbook into a school of 2,000
// students: reading the workbook, then writing the students.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/schooldata/benchdata.h"
#include "platform/db/table.h"
#include "records/exceltoogr.h"
#include "schooldb/tdm.h"
#include "tests/spreadsheet/testworkbook.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    // The module's files live in a temporary folder that is removed when the program ends. Any
    // open error stops the program.
    TDM dm(dir.path());
    if (!dm.lastError().isEmpty())
        qFatal("%s", qPrintable(dm.lastError()));
    QStringList school;
    // 2,000 students numbered 1 to 2000. Their classes run 5 to 8 (5 + i % 4) and all are in
    // section A. exec writes them in one transaction.
    for (int i = 1; i <= 2000; ++i)
        school << QStringLiteral(
                      "INSERT INTO Ogrenci (OgrNo, Ad, Soyad, Sinif, Sube) VALUES (%1, 'AD %1', 'SOYAD', '%2', 'A')")
                      .arg(i)
                      .arg(5 + i % 4);
    benchdata::exec(dm, school);
    // Refreshed so the student table holds the rows written by plain SQL before the import uses
    // it.
    dm.Togrenci->Refresh();

    testbook::Xlsx book;
    const int sheet = book.addSheet(QStringLiteral("Liste"));
    // A header row and then 1,500 students numbered 3001 to 4500, so none collide with the
    // school's 1 to 2000. Classes run 5 to 8 and sections A to F.
    QList<QStringList> rows{{"Adı", "Soyadı", "Sınıf", "Şube", "No", "Veli Tel"}};
    for (int i = 0; i < 1500; ++i)
        rows << QStringList{QStringLiteral("ÖĞRENCİ %1").arg(i), QStringLiteral("ŞAHİN"),
                            QString::number(5 + i % 4),          QString(QChar(u'A' + i % 6)),
                            QString::number(3001 + i),           QStringLiteral("0505 111 22 33")};
    book.rows(sheet, 1, rows);
    const QString file = dir.filePath(QStringLiteral("liste.xlsx"));
    if (!book.write(file))
        qFatal("the workbook was not written");

    QElapsedTimer timer;
    // One timer covers both the workbook read and the import; the read time is taken as a split
    // along the way.
    timer.start();
    spreadsheet::Workbook workbook;
    if (!workbook.open(file))
        qFatal("%s", qPrintable(workbook.error()));
    const double read = benchdata::ms(timer);
    StudentImport import;
    import.firstRow = 2;
    import.lastRow = 1501;
    import.columns = {{QStringLiteral("Ad"), 1},   {QStringLiteral("Soyad"), 2}, {QStringLiteral("Sinif"), 3},
                      {QStringLiteral("Sube"), 4}, {QStringLiteral("OgrNo"), 5}, { QStringLiteral("VeliTel"), 6 }};
    const records::ImportResult result =
        ImportStudents(*workbook.sheet(0), import, dm.Togrenci, [](const QString&) { return true; });
    const double total = benchdata::ms(timer);
    // Anything other than exactly 1,500 inserted rows counts as a failure.
    if (!result.ok || result.inserted != 1500)
        qFatal("import failed: %s", qPrintable(result.error));
    out << "import of 1,500 students into a school of 2,000 (target <= 1,500 ms): " << QString::number(total, 'f', 0)
        << " ms (workbook read " << QString::number(read, 'f', 0) << " ms, students written "
        << QString::number(total - read, 'f', 0) << " ms)\n";
    return 0;
}
