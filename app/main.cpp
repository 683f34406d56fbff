#include "app/programstart.h"
#include "app/programtitle.h"
#include "app/tmain.h"
#include "platform/report/print_fonts.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Answered before anything starts: an update tries a new program this way
    // before it replaces the running one.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", ProgramVersionText);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramTitle);
    // The desktop finds the program's entry and icon by this name.
    QGuiApplication::setDesktopFileName(DesktopFileName);
    // Reports and answer sheets print with the program's own fonts.
    report::loadPrintFonts();

    TMain* mainWindow = StartProgram(QCoreApplication::applicationDirPath());
    if (!mainWindow->Terminated())
        mainWindow->showMaximized();
    const int result = app.exec();
    EndProgram();
    return result;
}
