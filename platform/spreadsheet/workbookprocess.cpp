/*
 * Runs the workbook reader as a separate helper process under memory, CPU and core-file limits,
 * and turns what the helper prints into a Workbook. readWorkbookApart finds the helper through
 * workbookHelperProgram, which prefers the program stored by setWorkbookHelperProgram and
 * otherwise searches three install places. It starts the helper on the path and feeds its standard
 * output to a CellStreamParser until the helper ends, the stream breaks or the wait runs out. The
 * book then gets the sheets, or a failure text chosen from the parser's final state and the
 * helper's exit.
 */
#include "platform/spreadsheet/workbookprocess.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>

#include "platform/spreadsheet/cellstream.h"

namespace spreadsheet {

namespace {

// Guards the stored path between setWorkbookHelperProgram and the lookups made by readers on
// worker threads.
QMutex chosenLock;
QString& chosenProgram() {
    static QString program;
    return program;
}

// Runs in the helper between fork and exec: only system calls.
void limitHelper() {
    // The address sanitizer maps terabytes of shadow memory up front; its
    // builds leave the memory limit to the time limits.
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{rlim_t(HelperMemoryBytes), rlim_t(HelperMemoryBytes)};
    // RLIMIT_AS bounds the helper's whole address space to 512 MiB (536,870,912 bytes), so an
    // allocation past it fails inside the helper.
    setrlimit(RLIMIT_AS, &memory);
#endif
    // SIGXCPU at the soft limit, SIGKILL a second later.
    const rlimit cpu{rlim_t(HelperCpuSeconds), rlim_t(HelperCpuSeconds + 1)};
    // The soft limit is 20 seconds and the hard limit 21: the kernel sends SIGXCPU at 20 s of CPU
    // time and SIGKILL at 21 s.
    setrlimit(RLIMIT_CPU, &cpu);
    // A zero core size keeps a crashing helper from writing a core file of the workbook's memory.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

} // namespace

QString workbookHelperProgram() {
    {
        // Only the stored path is read under the lock; the search below is not stored, so each
        // call searches again.
        QMutexLocker locker(&chosenLock);
        if (!chosenProgram().isEmpty())
            return chosenProgram();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    // The candidates are tried in this order, and the first regular executable file wins, with its
    // symlinks resolved.
    for (const QString& candidate : {dir + QStringLiteral("/kalevra-workbook"),
                                     dir + QStringLiteral("/../lib/kalevra-ilkogretim/kalevra-workbook"),
                                     QStringLiteral("/usr/lib/kalevra-ilkogretim/kalevra-workbook")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QString();
}

void setWorkbookHelperProgram(const QString& program) {
    QMutexLocker locker(&chosenLock);
    chosenProgram() = program;
}

bool readWorkbookApart(const QString& path, Workbook* book, int waitMs) {
    const QString program = workbookHelperProgram();
    // The same text serves a helper that is not found and one that does not start.
    const QString missing = QStringLiteral("Excel dosyası okunamadı: %1\r"
                                           "Excel dosyalarını okuyan yardımcı program (kalevra-workbook) "
                                           "bulunamadı ya da çalışmadı; programı yeniden kurun.")
                                .arg(path);
    if (program.isEmpty()) {
        book->setFailed(path, missing);
        return false;
    }
    QProcess helper;
    helper.setProgram(program);
    helper.setArguments({path});
    // The helper gets no input and its error output is discarded, so only its standard output
    // carries cells.
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    // limitHelper runs in the child between fork and exec, so the limits bind the helper and not
    // this process.
    helper.setChildProcessModifier(limitHelper);
    helper.start(QIODevice::ReadOnly);
    if (!helper.waitForStarted()) {
        book->setFailed(path, missing);
        return false;
    }

    CellStreamParser parser;
    QElapsedTimer clock;
    clock.start();
    // Each pass waits at most 100 ms for output. With the default 30,000 ms, a helper that sleeps
    // without using CPU is stopped after about 30 s, which the CPU limit alone would not do.
    while (helper.state() != QProcess::NotRunning && parser.state() != CellStreamParser::State::Broken &&
           clock.elapsed() < waitMs) {
        helper.waitForReadyRead(100);
        parser.feed(helper.readAllStandardOutput());
    }
    // A helper still running after a timeout or a broken stream is killed and reaped before its
    // last output is read.
    if (helper.state() != QProcess::NotRunning) {
        helper.kill();
        helper.waitForFinished();
    }
    // Takes what stayed buffered after the last pass, including output written just before the
    // helper exited.
    parser.feed(helper.readAllStandardOutput());

    const bool exited = helper.exitStatus() == QProcess::NormalExit;
    // The reader's own refusal is reported only after a normal exit; a refusal followed by a crash
    // gets the generic text.
    if (parser.state() == CellStreamParser::State::Refused && exited) {
        book->setFailed(path, parser.refusal());
        return false;
    }
    // Success needs a complete stream, a normal exit and exit code 0. A kill by timeout or by the
    // CPU limit gets the generic text.
    if (parser.state() != CellStreamParser::State::Complete || !exited || helper.exitCode() != 0) {
        book->setFailed(path, QStringLiteral("Dosya okunamadı: %1 (bozuk ya da çok büyük)").arg(path));
        return false;
    }
    book->setContents(path, parser.takeSheets());
    return true;
}

} // namespace spreadsheet
