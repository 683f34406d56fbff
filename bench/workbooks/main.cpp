// workbookbench: makes damaged and hostile workbooks the way a fuzzer
// would (byte flips, truncations, size fields that lie, deep nesting, huge
// sheet counts, zip bombs) from a sound student list, reads each as an
// import window does, through the helper program, and reports the worst
// time and the memory at its peak. Target: every file refused or read in
// under 5 s, under 600 MB for the program and its helper together.
//
//   workbookbench --make FOLDER [--seed N] [--each N]   makes the workbooks
//   workbookbench FOLDER                                reads them
//
// Two runs, so that the memory of making the bombs is not counted as the
// memory of reading them.

#include <sys/resource.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QTextStream>

#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/workbookprocess.h"
#include "tests/spreadsheet/testworkbook.h"
#include "tests/spreadsheet/testxls.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QByteArray WorkbookXml =
    "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const QByteArray WorkbookRels =
    "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

// A sound list of 1,500 students on one sheet, in both formats.
void writeBases(const QString& dir) {
    testbook::Xlsx xlsx;
    const int s = xlsx.addSheet(QStringLiteral("Liste"));
    QList<QStringList> rows{{"ADI", "SOYADI", "NO", "SINIF", "ŞUBE", "VELİ"}};
    for (int i = 0; i < 1500; ++i)
        rows << QStringList{QStringLiteral("Öğrenci%1").arg(i),
                            QStringLiteral("Soyadı%1").arg(i % 97),
                            QString::number(100 + i),
                            QString::number(5 + i % 4),
                            QStringLiteral("ABCD").mid(i % 4, 1),
                            QStringLiteral("0532%1").arg(1000000 + i)};
    xlsx.rows(s, 1, rows);
    xlsx.write(dir + QStringLiteral("/base.xlsx"));
    testbook::Xls xls;
    const int x = xls.addSheet(QStringLiteral("Liste"));
    for (int i = 0; i < 300; ++i) {
        xls.set(x, i, 0, QStringLiteral("Öğrenci%1").arg(i));
        xls.set(x, i, 1, 100 + i);
        xls.setFormula(x, i, 2, double(i) / 4);
    }
    xls.write(dir + QStringLiteral("/base.xls"));
}

// A sheet part whose cell text sits inside `levels` nested elements.
QByteArray nested(int levels) {
    return "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
           QByteArray("<r>").repeated(levels) + "x" + QByteArray("</r>").repeated(levels) +
           "</t></is></c></row></sheetData></worksheet>";
}

// The hand-made hostile workbooks: nesting, sheet counts and bombs.
void writeHostile(const QString& dir) {
    const auto xlsx = [&](const QString& name, const QByteArray& workbook, const QByteArray& sheet,
                          const QByteArray& strings = "<sst/>") {
        testbook::writeZip(dir + QLatin1Char('/') + name, {{"xl/workbook.xml", workbook},
                                                           {"xl/_rels/workbook.xml.rels", WorkbookRels},
                                                           {"xl/worksheets/sheet1.xml", sheet},
                                                           {"xl/sharedStrings.xml", strings}});
    };
    for (const int levels : {300, 10'000, 70'000, 1'000'000})
        xlsx(QStringLiteral("nest-%1.xlsx").arg(levels), WorkbookXml, nested(levels));
    // Thousands of sheets that all name one part of a megabyte.
    const QByteArray bigSheet = "<worksheet><sheetData>" + QByteArray(1 << 20, ' ') + "</sheetData></worksheet>";
    for (const int count : {900, 60'000}) {
        QByteArray sheets;
        for (int i = 0; i < count; ++i)
            sheets += "<sheet name=\"s" + QByteArray::number(i) + "\" sheetId=\"1\" r:id=\"rId1\"/>";
        xlsx(QStringLiteral("sheets-%1.xlsx").arg(count),
             "<workbook xmlns:r=\"r\"><sheets>" + sheets + "</sheets></workbook>", bigSheet);
    }
    // 18 million empty shared strings.
    xlsx(QStringLiteral("strings-18M.xlsx"), WorkbookXml, "<worksheet/>",
         "<sst>" + QByteArray("<si><t/></si>").repeated(18'000'000) + "</sst>");
    // One long shared string in a million cells: small in memory, huge as
    // the text of every cell.
    QByteArray cells = "<worksheet><sheetData>";
    for (int r = 1; r <= 10'000; ++r)
        cells += "<row r=\"" + QByteArray::number(r) + "\">" + QByteArray("<c t=\"s\"><v>0</v></c>").repeated(100) +
                 "</row>";
    xlsx(QStringLiteral("one-string-everywhere.xlsx"), WorkbookXml, cells + "</sheetData></worksheet>",
         "<sst><si><t>" + QByteArray(100'000, 'x') + "</t></si></sst>");
    // More cells than any reader takes.
    xlsx(QStringLiteral("cells-1M.xlsx"), WorkbookXml,
         "<worksheet><sheetData><row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(1'000'001) +
             "</row></sheetData></worksheet>");
    // Sheets of an .xls: many names, and many names of one sheet.
    for (const int count : {900, 20'000}) {
        testbook::Xls xls;
        for (int i = 0; i < count; ++i)
            xls.addSheet(QStringLiteral("s%1").arg(i));
        xls.write(dir + QStringLiteral("/xls-sheets-%1.xls").arg(count));
    }
}

// Mutations of a sound file: a few bytes flipped, the file cut short, or
// 32-bit fields (sizes, counts, offsets) made to lie.
void writeMutations(const QString& dir, const QString& base, int each, QRandomGenerator& random) {
    const QByteArray good = readAll(dir + QLatin1Char('/') + base);
    if (good.isEmpty())
        return;
    for (int i = 0; i < each; ++i) {
        QByteArray flipped = good;
        const int flips = 1 + int(random.bounded(20));
        for (int f = 0; f < flips; ++f)
            flipped[random.bounded(int(flipped.size()))] = char(random.bounded(256));
        writeAll(dir + QStringLiteral("/flip-%1-%2").arg(i).arg(base), flipped);

        writeAll(dir + QStringLiteral("/cut-%1-%2").arg(i).arg(base), good.left(random.bounded(int(good.size()))));

        QByteArray lying = good;
        static const quint32 lies[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000000u, 0x00FFFFFFu, 0u, 1u};
        for (int f = 0; f < 3; ++f) {
            const int at = int(random.bounded(int(lying.size()) - 4)) & ~3;
            qToLittleEndian(lies[random.bounded(6)], lying.data() + at);
        }
        writeAll(dir + QStringLiteral("/lie-%1-%2").arg(i).arg(base), lying);
    }
}

long maxRssKb(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("make"), QStringLiteral("Makes the workbooks in the folder.")});
    options.addOption(
        {QStringLiteral("seed"), QStringLiteral("Seed of the mutations."), QStringLiteral("n"), QStringLiteral("28")});
    options.addOption({QStringLiteral("each"), QStringLiteral("Mutations of each kind per sound file."),
                       QStringLiteral("n"), QStringLiteral("150")});
    options.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder of the workbooks."));
    options.addHelpOption();
    options.process(app);
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);
    const QString dir = options.positionalArguments().first();
    QTextStream out(stdout);

    if (options.isSet(QStringLiteral("make"))) {
        QDir().mkpath(dir);
        QRandomGenerator random(options.value(QStringLiteral("seed")).toUInt());
        writeBases(dir);
        writeHostile(dir);
        for (const QString& base : {QStringLiteral("base.xlsx"), QStringLiteral("base.xls")})
            writeMutations(dir, base, options.value(QStringLiteral("each")).toInt(), random);
        for (const QString& name :
             QDir(QStringLiteral(KALEVRA_SOURCE_DIR "/tests/spreadsheet/data")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(KALEVRA_SOURCE_DIR "/tests/spreadsheet/data/") + name,
                        dir + QLatin1Char('/') + name);
        out << QDir(dir).entryList(QDir::Files).size() << " workbooks in " << dir << "\n";
        return 0;
    }

    spreadsheet::setWorkbookHelperProgram(QStringLiteral(KALEVRA_WORKBOOK_HELPER));
    QStringList files;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name))
        files << dir + QLatin1Char('/') + name;
    int read = 0;
    int refused = 0;
    qint64 worstMs = 0;
    QString worstFile;
    for (const QString& file : files) {
        spreadsheet::Workbook book;
        QElapsedTimer clock;
        clock.start();
        const bool ok = spreadsheet::readWorkbookApart(file, &book);
        const qint64 ms = clock.elapsed();
        ++(ok ? read : refused);
        if (ms > worstMs) {
            worstMs = ms;
            worstFile = file;
        }
        if (ms >= 5000)
            out << "SLOW " << ms << " ms: " << file << "\n";
    }
    const long helperKb = maxRssKb(RUSAGE_CHILDREN);
    const long programKb = maxRssKb(RUSAGE_SELF);
    out << files.size() << " workbooks: " << read << " read, " << refused << " refused\n"
        << "worst time: " << worstMs << " ms (" << QFileInfo(worstFile).fileName() << ")\n"
        << "peak memory: helper " << helperKb / 1024 << " MB, program " << programKb / 1024 << " MB, together "
        << (helperKb + programKb) / 1024 << " MB\n";
    const bool met = worstMs < 5000 && helperKb + programKb < 600 * 1024;
    out << (met ? "target met" : "TARGET MISSED") << "\n";
    return met ? 0 : 1;
}
