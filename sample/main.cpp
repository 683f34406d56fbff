// kalevra-sample FOLDER: makes a sample school in a new program folder, for
// trying the program without a class or a camera of one's own.

#include "sample/sampleschool.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // The sheets are drawn into pictures: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "Kullanım: kalevra-sample PROGRAM_KLASÖRÜ\n";
        return 2;
    }
    const QString error = sample::makeSampleSchool(args.at(1));
    if (!error.isEmpty()) {
        err << error << '\n';
        return 1;
    }
    return 0;
}
