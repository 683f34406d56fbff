// Times a scanner's batch through the KTT reading window: 300 sheets of the
// sample school's KTT exam scanned at 200 dpi lie in the reading folder
// before Başla, and the clock runs from the click on Başla until every sheet
// is stored and moved to "okundu". Run once per thread count asked (1, the
// window's own count and 8 unless given; "auto" is the window's own: one
// fewer than the cores), each on a fresh program folder, and all of it
// --runs times. Besides the time, the sheets a minute the window itself
// shows and the longest pause of the window thread, measured by a 10 ms
// timer, are given; and a stop is timed: from a click on Durdur mid-batch
// to the window's stopped state.
//
// bench_batch [--sheets N] [--threads 1,auto,8] [--runs N]

#include "app/makerserver.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "platform/widgets/messages.h"
#include "sample/sampleschool.h"
#include "sample/sheetphoto.h"
#include "schooldb/tdm.h"
#include "sheets/kttoku.h"
#include "tests/common/controls.h"
#include "ui_kttoku.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

QTextStream out(stdout);

int firstNumber() { return 1000; }

// The scans, made once: one JPEG a student, numbered from firstNumber().
QList<QByteArray> makeScans(int count) {
    const sample::SheetPhotographer scanner(sheets::SheetChoice::ABCDE);
    QList<QByteArray> scans;
    for (int i = 0; i < count; ++i) {
        const QString answers = QString("ABCDE").repeated(8).left(i % 41) + QString(40 - i % 41, ' ');
        scans << scanner.scan({QString::number(firstNumber() + i), "A", {answers.left(20), answers.mid(20)}}, 200);
        if (scans.last().isEmpty())
            qFatal("sheet %d could not be scanned readably", i);
    }
    return scans;
}

QString prepareSchool(const QString& program, const QList<QByteArray>& scans) {
    if (const QString error = sample::makeSampleSchool(program); !error.isEmpty())
        return error;
    const QString folder = sample::sheetFolder(program);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QDateTime first = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 0; i < scans.size(); ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("tarama-%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(scans[i]) != scans[i].size())
            return file.errorString();
        file.setFileTime(first.addSecs(i), QFileDevice::FileModificationTime);
    }
    return {};
}

bool addStudents(int count) {
    QSqlQuery q(DM->Data->connection());
    q.exec("BEGIN");
    for (int i = 0; i < count; ++i)
        if (!q.exec(QStringLiteral("INSERT INTO Ogrenci (OgrNo, Sinif, Sube, Ad, Soyad) VALUES (%1, '7', 'A', "
                                   "'Öğrenci', 'Numara %1')")
                        .arg(firstNumber() + i)))
            return false;
    return q.exec("COMMIT");
}

int storedResults() {
    QSqlQuery q(DM->Data->connection());
    q.exec(QStringLiteral("SELECT count(*) FROM SnvSonuc WHERE OgrNo >= %1").arg(firstNumber()));
    return q.next() ? q.value(0).toInt() : -1;
}

TKTTOkuFrm* openKtt() {
    Main->SetRGsnvItemIndex(0);
    QTest::mouseClick(Main->findChild<QAbstractButton*>("RzToolButton2"), Qt::LeftButton);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "KTTOkuFrm" && window->isVisible())
            return qobject_cast<TKTTOkuFrm*>(window);
    return nullptr;
}

struct Run {
    double seconds = 0;
    int threads = 0;
    double windowPerMinute = 0;
    int stored = 0;
    qint64 longestPause = 0;
    int pausesOver100 = 0;
    QString longPausesSplit;
    // The window thread's processor time for the batch, a sheet.
    double windowCpuMs = 0;
    QString load;
    qint64 stopMs = -1;
};

// The window thread's time as the system's scheduler counts it: on a core,
// and ready but waiting for one.
struct ThreadTimes {
    double runMs = 0;
    double waitMs = 0;
    static ThreadTimes now() {
        ThreadTimes times;
        if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long run = 0, wait = 0;
            if (std::fscanf(file, "%llu %llu", &run, &wait) == 2)
                times = {run / 1e6, wait / 1e6};
            std::fclose(file);
        }
        return times;
    }
};

// The longest time the window thread went without running its timer, and
// where the time of the pauses over 100 ms went: the window working, the
// window ready but waiting for a core (other programs, the reading
// threads), and the rest, the window waiting on the disk.
struct PauseWatch {
    QElapsedTimer clockStart;
    QTimer timer;
    QElapsedTimer since;
    ThreadTimes last = ThreadTimes::now();
    qint64 longest = 0;
    int over100 = 0;
    double longMs = 0, longRunMs = 0, longWaitMs = 0;
    PauseWatch() {
        timer.setInterval(10);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 wall = since.restart();
            const qint64 pause = wall - 10;
            const ThreadTimes times = ThreadTimes::now();
            longest = std::max(longest, pause);
            if (pause > 100) {
                ++over100;
                longMs += wall;
                longRunMs += times.runMs - last.runMs;
                longWaitMs += times.waitMs - last.waitMs;
            }
            last = times;
            // KALEVRA_BENCH_PAUSES lists every pause over 30 ms, to find what holds the window.
            if (pause > 30 && qEnvironmentVariableIsSet("KALEVRA_BENCH_PAUSES"))
                out << "pause " << pause << " ms at " << clockStart.elapsed() << " ms\n" << Qt::flush;
        });
        since.start();
        clockStart.start();
        timer.start();
    }
    // "working / waiting for a core / on the disk" in per cent of the long pauses' time.
    QString longPausesSplit() const {
        if (longMs <= 0)
            return QStringLiteral("-");
        return QString::asprintf("%.0f/%.0f/%.0f", 100 * longRunMs / longMs, 100 * longWaitMs / longMs,
                                 100 * std::max(0.0, longMs - longRunMs - longWaitMs) / longMs);
    }
};

// The calling thread's processor time so far.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The machine's load over the last minute, as the system counts it.
QString loadAverage() {
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 0) : QString("?");
}

// Runs the window's event loop as the program does, with no sleep between
// two turns, until `done` holds (looked at every 50 ms) or ten minutes
// have passed.
bool runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
    return done();
}

Run runBatch(const QList<QByteArray>& scans, int threads, bool stopMidway) {
    QTemporaryDir program;
    Run run;
    if (const QString error = prepareSchool(program.path(), scans); !error.isEmpty())
        qFatal("%s", qPrintable(error));
    StartProgram(program.path());
    if (!addStudents(int(scans.size())) || !DM->TAyar->Refresh())
        qFatal("students not added");
    Main->show();
    TKTTOkuFrm* w = openKtt();
    if (!w || !clickItem(w->ui->Ders, sample::lessonName()) || !clickItem(w->ui->Sinavkd, sample::kttExamCode()) ||
        !clickItem(w->ui->SubeCombo, "7/A"))
        qFatal("the KTT window's choices could not be made");
    if (threads > 0)
        w->folderBatch()->setThreads(threads);
    run.threads = w->folderBatch()->threads();
    const QString folder = sample::sheetFolder(program.path());
    QAbstractButton* basla = w->findChild<QAbstractButton*>("Basla");

    run.load = loadAverage();
    const double cpuStart = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(basla, Qt::LeftButton);
    // From the start on: the click on Başla itself opens the tables.
    PauseWatch pauses;
    const auto left = [&] { return QDir(folder).entryList(QDir::Files).size(); };
    if (stopMidway) {
        if (!runUntil([&] { return left() <= scans.size() / 2; }))
            qFatal("the batch did not reach its middle");
        QElapsedTimer stopping;
        stopping.start();
        QTest::mouseClick(basla, Qt::LeftButton);
        run.stopMs = w->isScanning() ? -1 : stopping.elapsed();
    } else {
        if (!runUntil([&] { return left() == 0 && storedResults() == scans.size(); }))
            qWarning("the batch did not end: %d stored", storedResults());
        run.seconds = clock.elapsed() / 1000.0;
        run.windowPerMinute = w->folderBatch()->sheetsPerMinute();
    }
    run.longestPause = pauses.longest;
    run.pausesOver100 = pauses.over100;
    run.longPausesSplit = pauses.longPausesSplit();
    run.stored = storedResults();
    run.windowCpuMs = (threadCpuMs() - cpuStart) / std::max(1, run.stored);
    if (w->isScanning())
        QTest::mouseClick(basla, Qt::LeftButton);
    EndProgram();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"sheets", "Sheets in the batch.", "N", "300"});
    parser.addOption({"threads", "Thread counts, separated by commas; auto is the window's own.", "LIST", "1,auto,8"});
    parser.addOption({"runs", "Times each count is run.", "N", "1"});
    parser.addHelpOption();
    parser.process(app);
    SetMakerServerHost("127.0.0.1:9");
    widgets::ScriptedDialogs dialogs;

    const int count = parser.value("sheets").toInt();
    QElapsedTimer making;
    making.start();
    const QList<QByteArray> scans = makeScans(count);
    out << count << " KTT sheets scanned at 200 dpi in " << making.elapsed() / 1000.0 << " s\n";
    out << "threads  seconds  sheets/min  window's sheets/min  stored  longest pause (ms)  pauses > 100 ms  "
           "their time working/waiting for a core/on the disk (%)  window CPU a sheet (ms)  load\n";
    out.flush();
    const QStringList counts = parser.value("threads").split(',');
    // "auto" reads as 0: the window's own count.
    const auto threadsOf = [](const QString& item) { return item == "auto" ? 0 : item.toInt(); };
    for (int repeat = 0; repeat < parser.value("runs").toInt(); ++repeat)
        for (const QString& item : counts) {
            const Run run = runBatch(scans, threadsOf(item), false);
            out << QString::asprintf("%7d  %7.1f  %10.0f  %19.0f  %6d  %18lld  %15d  %53s  %23.1f  ", run.threads,
                                     run.seconds, run.stored * 60.0 / run.seconds, run.windowPerMinute, run.stored,
                                     run.longestPause, run.pausesOver100, qPrintable(run.longPausesSplit),
                                     run.windowCpuMs)
                << run.load << "\n";
            out.flush();
        }
    const Run stop = runBatch(scans, threadsOf(counts.last()), true);
    out << "Durdur mid-batch: stopped " << stop.stopMs << " ms after the click, " << stop.stored
        << " stored, longest window pause " << stop.longestPause << " ms\n";
    if (!dialogs.texts().isEmpty())
        out << "messages: " << dialogs.texts().join(" | ") << "\n";
    return 0;
}
