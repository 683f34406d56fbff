// Times the sheet reader on synthetic camera frames of four sizes, from
// 640 x 480 to 3840 x 2160: the whole pipeline and each stage, median of
// several runs on one core, the best whole run, and the median processor
// time of a whole run (what the pipeline costs when other programs share
// the machine). The sheets are drawn at the printed geometry, not at the
// reader's tables, so a mismatch between the two shows as a wrong read.
// Each sheet is shown as the tick sees it while a hand holds it: the first
// of a few slightly different frames that the reader accepts is timed.
// With --write DIR the timed frames are saved, for sheetread.

#include "bench/reader/sheetimage.h"
#include "sheets/reader/pipeline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace reader;
using namespace sheetimage;

namespace {

struct Case {
    const char* name;
    SheetForm form;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool readsBack(const SheetTexts& t, const ExpectedTexts& e, SheetKind kind) {
    if (t.SheetNumber != e.number || t.SheetBooklet != e.booklet)
        return false;
    switch (kind) {
    case SheetKind::KTT:
        return t.SheetAnswers == e.answers;
    case SheetKind::SBS:
        return t.SheetSession == e.session &&
               QStringList{t.SheetBlock1, t.SheetBlock2, t.SheetBlock3, t.SheetBlock4, t.SheetBlock5} == e.sbsBlocks;
    case SheetKind::LGS:
        return t.SheetSession == e.session && t.SheetVerbal == e.verbal && t.SheetNumerical == e.numerical;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    // The sheets are drawn with text, which needs a GUI application; no
    // display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_reader"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Okuyucuyu 640x480, 1280x720, 1920x1080 ve 3840x2160 boyutlarında, basılı yerleşimle çizilmiş kâğıtlarla "
        "ölçer: aşama aşama ortanca süreler (ms), en iyi süre, işlemci süresi ve okumanın doğruluğu."));
    parser.addHelpOption();
    const QCommandLineOption writeOption(QStringLiteral("write"),
                                         QStringLiteral("Ölçülen kareleri bu klasöre PNG olarak yazar."),
                                         QStringLiteral("klasör"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Her kare için ölçüm sayısı (31)."),
                                        QStringLiteral("N"), QStringLiteral("31"));
    parser.addOptions({writeOption, runsOption});
    parser.process(app);
    const QString writeDir = parser.value(writeOption);
    if (!writeDir.isEmpty())
        QDir().mkpath(writeDir);
    bool validRuns = false;
    const int runs = parser.value(runsOption).toInt(&validRuns);
    if (!validRuns || runs < 1) {
        QTextStream(stderr) << "--runs bir pozitif tam sayı olmalıdır.\n";
        return 2;
    }

    QTextStream out(stdout);
    out << "frame      sheet  cleanup    skew   frame   marks   total    best     cpu   (ms, median of " << runs
        << " runs)  read\n";
    const QList<QSize> sizes{{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
    const Case cases[] = {{"ktt", SheetForm::Questions40}, {"sbs", SheetForm::SBS}, {"lgs", SheetForm::LGS}};
    for (const QSize& size : sizes) {
        for (const Case& c : cases) {
            const SheetMarks marks = sampleMarks(c.form, QStringLiteral("0427"), u'B', false);
            CameraOptions options;
            options.size = size;
            options.angle = 3.0;
            options.noise = 4;
            options.lightFrom = 0.8;
            options.lightTo = 1.05;
            const SheetKind kind = kindOf(c.form);
            const QList<QImage> held = heldSheet(c.form, marks, options);
            QImage frame = held.first();
            for (const QImage& candidate : held) {
                SheetTexts texts;
                if (readSheetHead(candidate, kind, {}, texts).accepted) {
                    frame = candidate;
                    break;
                }
            }
            if (!writeDir.isEmpty())
                frame.save(QStringLiteral("%1/%2-%3x%4.png")
                               .arg(writeDir, QString::fromLatin1(c.name))
                               .arg(size.width())
                               .arg(size.height()));
            std::vector<double> cleanup, skew, frameMs, marksMs, total, cpu;
            QString verdict;
            for (int i = 0; i < runs; ++i) {
                SheetTexts texts;
                const double started = threadMs();
                SheetHead head = readSheetHead(frame, kind, ReadSettings(), texts);
                readSheetBody(head, kind, ReadSettings(), texts);
                cpu.push_back(threadMs() - started);
                verdict = !head.accepted                                         ? QStringLiteral("rejected")
                          : readsBack(texts, expectedTexts(c.form, marks), kind) ? QStringLiteral("exact")
                                                                                 : QStringLiteral("WRONG");
                cleanup.push_back(head.times.cleanup);
                skew.push_back(head.times.skew);
                frameMs.push_back(head.times.frame);
                marksMs.push_back(head.times.marks);
                total.push_back(head.times.total);
            }
            out << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).leftJustified(11)
                << QString::fromLatin1(c.name).leftJustified(5);
            for (const auto* v : {&cleanup, &skew, &frameMs, &marksMs, &total})
                out << QString::number(median(*v), 'f', 2).rightJustified(8);
            out << QString::number(*std::min_element(total.begin(), total.end()), 'f', 2).rightJustified(8)
                << QString::number(median(cpu), 'f', 2).rightJustified(8) << "                        " << verdict
                << '\n';
            out.flush();
        }
    }
    return 0;
}
