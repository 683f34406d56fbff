// Times the ranking of one SBS-TEOG class and one LGS class of school size:
// 2,000 and 10,000 result rows of one exam and class in five branches, with
// other classes of the same exam around them. "bench_ranking 2000" stops
// after the classes of 2,000 rows.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include "bench/schooldata/benchdata.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "schooldb/tdm.h"
#include "sheets/ranking.h"

namespace {

void fill(TDM& dm, const QString& table, const QString& scoreField, int rows) {
    QStringList statements{QStringLiteral("DELETE FROM %1").arg(table)};
    QRandomGenerator random(rows);
    const QString branches = QStringLiteral("ABCDE");
    for (int i = 0; i < rows + rows / 4; ++i) {
        // A quarter more rows in class 7 must keep their ranks.
        const QString sinif = i < rows ? QStringLiteral("8") : QStringLiteral("7");
        const double score = 200 + random.bounded(300000) / 1000.0;
        statements << QStringLiteral(
                          "INSERT INTO %1 (SinavKd, Sinif, Sube, OgrNo, %2) VALUES ('D1', '%3', '%4', %5, %6)")
                          .arg(table, scoreField, sinif, branches.at(i % 5))
                          .arg(i + 1)
                          .arg(score, 0, 'f', 3);
    }
    benchdata::exec(dm, statements);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // An optional argument leaves out the classes larger than it: a slow
    // ranking takes the square of the class's size.
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTextStream out(stdout);
    QTemporaryDir dir;
    TDM dm(dir.path());
    if (!dm.lastError().isEmpty())
        qFatal("%s", qPrintable(dm.lastError()));
    out << "ranking of one class (target: 2,000 rows <= 500 ms, 10,000 rows <= 3,000 ms)\n";
    for (const auto kind : {ranking::ResultKind::Sbs, ranking::ResultKind::Lgs}) {
        const bool sbs = kind == ranking::ResultKind::Sbs;
        db::Table* results = sbs ? dm.TSBSSonuc : dm.TLgsSonuc;
        for (const int rows : {40, 400, 2000, 10000}) {
            if (rows > largest)
                break;
            fill(dm, sbs ? QStringLiteral("SBSSonuc") : QStringLiteral("LgsSonuc"),
                 sbs ? QStringLiteral("SBSPuan") : QStringLiteral("LgsPuan"), rows);
            results->setFiltered(false);
            results->Refresh();
            QElapsedTimer timer;
            timer.start();
            const ranking::RankOutcome outcome =
                ranking::rankExam(*results, *dm.Query1, kind, QStringLiteral("D1"), QStringLiteral("8"));
            const double took = benchdata::ms(timer);
            if (!outcome.ok() || outcome.rows != rows)
                qFatal("ranking failed: %s", qPrintable(outcome.error));
            out << (sbs ? "SBS-TEOG" : "LGS     ") << "  " << qSetFieldWidth(6) << rows << qSetFieldWidth(0)
                << " rows: " << qSetFieldWidth(9) << QString::number(took, 'f', 1) << qSetFieldWidth(0) << " ms\n";
            out.flush();
        }
    }
    return 0;
}
