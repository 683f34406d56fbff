#include "app/data/tdm.h"
#include "app/programtitle.h"
#include "app/shelldialogs.h"
#include "app/tmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProgramTitle);
    const QString programFolder = QCoreApplication::applicationDirPath();

    // The data module comes first: every window reaches the tables through
    // it. A failed start-up is reported and the program goes on with the
    // tables that did open.
    DM = new TDM(programFolder);
    if (!DM->lastError().isEmpty())
        ShellDialogs().Error(nullptr, DM->lastError());

    // The main window runs the version check while it is created, before
    // any window is visible.
    Main = new TMain(programFolder);

    // The report module is created here, after the main window, once it is
    // part of the program.

    if (!Main->Terminated())
        Main->showMaximized();
    const int result = app.exec();
    delete Main;
    delete DM;
    return result;
}
