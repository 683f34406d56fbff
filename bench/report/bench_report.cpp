// Prepares a list report of 2,000 and of 20,000 rows and exports each to PDF;
// prints the times and the page counts. Targets: under 1 s for 2,000 rows,
// under 5 s for 20,000.

#include "platform/report/report.h"
#include "platform/report/report_dataset.h"
#include "platform/report/report_export.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace report;

namespace {

bool run(int rowCount, qint64 targetMs) {

    // Each row i yields d = i % 40 and y = (i*7) % (41 - d), so d + y never exceeds 40; for i =
    // 41, d = 1 and y = 287 % 40 = 7, giving net = 1 - 7/4 = -0.75.
    MemoryDataset rows({"OgrNo", "Ad", "Soyad", "Sinif", "Sube", "D", "Y", "N", "Puan", "Yuzde"});
    for (int i = 0; i < rowCount; ++i) {
        const int di = i % 40;
        const double d = di, y = (i * 7) % (41 - di);
        const double net = d - y / 4;
        // Sinif is 5 + i/500, so it changes every 500 rows (5..8 for 2,000 rows, 5..44 for
        // 20,000); Sube cycles A..E every 100 rows.
        rows.appendRow({1000 + i, QString("Öğrenci%1").arg(i), QString("Soyadı%1").arg(i), 5 + i / 500,
                        QString(QChar('A' + (i / 100) % 5)), d, y, net, net * 2.5, net * 2.5});
    }
    // The registration stays in scope for the whole of run, across both prepare and export, so the
    // template's Sorgu references can reach these rows.
    DatasetRegistration registration("Sorgu", &rows);

    ReportTemplate t;
    Page& page = t.addPage();
    Band& head = page.addBand(BandType::PageHeader, "PageHeader1", 40);
    head.addText("Title", {0, 0, 700, 20}, "GENEL DERECE LİSTESİ").font.setBold(true);
    head.addText("Page", {600, 20, 100, 20}, "Sayfa [Page#]");
    Band& group = page.addBand(BandType::GroupHeader, "GroupHeader1", 20);
    // Rows arrive in Sinif order, so this condition starts a new group, with its header and footer
    // averages, every 500 rows.
    group.condition = "<Sorgu.\"Sinif\">";
    group.keepTogether = true;
    group.addText("Class", {0, 0, 300, 20}, "[<Sorgu.\"Sinif\">]. SINIF");
    Band& data = page.addBand(BandType::MasterData, "MasterData1", 16);
    data.dataset = "Sorgu";
    const char* columns[] = {"OgrNo", "Ad", "Soyad", "Sube", "D", "Y", "N", "Puan", "Yuzde"};
    // The Line column takes x 0..30; the nine 70-wide columns then end at x = 660, where the bar
    // starts.
    double x = 30;
    data.addText("Line", {0, 0, 30, 16}, "[Line]").frameSides = FrameAll;
    for (const char* c : columns) {
        ReportObject& o = data.addText(c, {x, 0, 70, 16}, QString("[<Sorgu.\"%1\">]").arg(c));
        o.frameSides = FrameAll;
        if (QByteArray(c) == "N" || QByteArray(c) == "Puan" || QByteArray(c) == "Yuzde")
            o.displayFormat = "0.00";
        x += 70;
    }
    ReportObject& bar = data.add(ObjectType::Gradient, "grafik", {x, 2, 60, 12});
    bar.onBeforePrint = "grafikBeforePrint";
    // The script scales the bar by Yuzde, which is at most 100 because net is at most 40; for
    // example, Yuzde 50 halves the 60-unit bar to 30, and a zero or negative value hides it.
    t.script = "function grafikBeforePrint(s) { var v = value('<Sorgu.\"Yuzde\">'); s.width = v > 0 ? v / 100 * "
               "s.width : 0; }";
    Band& foot = page.addBand(BandType::GroupFooter, "GroupFooter1", 20);
    foot.addText("Avg", {0, 0, 600, 20}, "Ortalamalar : [AVG(<Sorgu.\"N\">)] [AVG(<Sorgu.\"Puan\">)]").displayFormat =
        "0.00";
    Band& summary = page.addBand(BandType::ReportSummary, "ReportSummary1", 20);
    summary.addText("Count", {0, 0, 300, 20}, "Katılım [COUNT(MasterData1,2)] Öğrenci");

    Report report;
    report.content() = t;
    QElapsedTimer total;
    total.start();
    if (!report.prepare()) {
        QTextStream(stderr) << report.errorString() << "\n";
        return false;
    }
    // The prepare time is read before the export starts, so the PDF time is the difference from
    // the total.
    const qint64 prepared = total.elapsed();
    QTemporaryDir dir;
    QString error;
    if (!exportReport(report.prepared(), "pdf", dir.filePath("bench.pdf"), &error)) {
        QTextStream(stderr) << error << "\n";
        return false;
    }
    const qint64 all = total.elapsed();
    QTextStream(stdout) << "report: " << rowCount << " rows, " << report.prepared().pageCount() << " pages; "
                        << "prepare " << prepared << " ms, PDF " << (all - prepared) << " ms, total " << all
                        << " ms (target < " << targetMs << " ms)\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display, unless the caller has set
    // a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The 20,000-row run only happens if the 2,000-row run succeeds; the targets are printed but
    // never compared.
    return run(2000, 1000) && run(20000, 5000) ? 0 : 1;
}
