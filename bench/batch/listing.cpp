// Times the reading folder's look for the next file with 10 and 10,000
// files in the folder that can never be read (names in another encoding
// than the system's, as an old program leaves them): each is named once and
// set aside, and a look while nothing changes must cost the same whatever
// their number. Also timed: the first look (every file named) and a look
// after one new sheet arrived (the folder listed again).
//
// bench_folder_listing [--files 10,10000] [--looks 1000]

#include "platform/capture/folder_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool putFile(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = QDateTime::currentSecsSinceEpoch() - 60;
    times[1].tv_nsec = 0;
    return written && ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"files", "File counts, separated by commas.", "LIST", "10,10000"});
    parser.addOption({"looks", "Looks timed while nothing changes.", "N", "1000"});
    parser.addHelpOption();
    parser.process(app);
    const int looks = parser.value("looks").toInt();
    QTextStream out(stdout);
    out << "files  first look (ms)  look, nothing changed (us)  look after a new file (ms)  listings\n";
    for (const QString& item : parser.value("files").split(',')) {
        const int count = item.toInt();
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        for (int i = 0; i < count; ++i)
            if (!putFile(folder + "/k\xFD" + QByteArray::number(i) + ".png", "not a picture"))
                qFatal("file %d not written", i);
        FolderSource source(dir.path());
        if (!source.connectInput() || !source.run())
            qFatal("%s", qPrintable(source.errorText()));
        QElapsedTimer clock;
        clock.start();
        if (!source.takeFile().path.isEmpty())
            qFatal("a badly named file was offered");
        const double first = clock.nsecsElapsed() / 1e6;
        const int listedBefore = source.listing().listingCount();
        clock.restart();
        for (int i = 0; i < looks; ++i)
            if (!source.takeFile().path.isEmpty())
                qFatal("a file was offered");
        const double idle = clock.nsecsElapsed() / 1e3 / looks;
        const int idleListings = source.listing().listingCount() - listedBefore;
        if (!putFile(folder + "/yeni.png", "a new sheet"))
            qFatal("new file not written");
        clock.restart();
        const QString next = source.takeFile().path;
        const double afterNew = clock.nsecsElapsed() / 1e6;
        if (!next.endsWith("yeni.png"))
            qFatal("the new file was not offered");
        out << qSetFieldWidth(5) << count << qSetFieldWidth(0) << "  " << qSetFieldWidth(15)
            << QString::number(first, 'f', 1) << qSetFieldWidth(0) << "  " << qSetFieldWidth(26)
            << QString::number(idle, 'f', 1) << qSetFieldWidth(0) << "  " << qSetFieldWidth(26)
            << QString::number(afterNew, 'f', 1) << qSetFieldWidth(0) << "  " << idleListings
            << " while nothing changed\n";
        out.flush();
        source.disconnectInput();
        // Names the folder class cannot give back are removed by their bytes.
        for (int i = 0; i < count; ++i)
            ::unlink((folder + "/k\xFD" + QByteArray::number(i) + ".png").constData());
    }
    return 0;
}
