#include "app/programstart.h"
#include "app/programtitle.h"
#include "app/tmain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramTitle);

    TMain* mainWindow = StartProgram(QCoreApplication::applicationDirPath());
    if (!mainWindow->Terminated())
        mainWindow->showMaximized();
    const int result = app.exec();
    EndProgram();
    return result;
}
