/*
 * Helpers that the school benchmarks share: the process's peak memory, a batch of SQL statements
 * run in one transaction that stops the program at the first failure, and a timer's elapsed
 * milliseconds.
 */
#include "bench/schooldata/benchdata.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/db/transaction.h"
#include "schooldb/tdm.h"

namespace benchdata {

double peakRssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is given in kB, so 204800 kB gives 200.0 MB; -1 means the file could not be read or
    // has no such line.
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto m = peak.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : -1;
}

void exec(TDM& dm, const QStringList& statements) {
    db::Transaction work(dm.Data);
    for (const QString& sql : statements)
        if (!dm.Data->exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(dm.Data->lastError()));
    if (!work.commit())
        qFatal("commit: %s", qPrintable(work.error()));
}

double ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

} // namespace benchdata
