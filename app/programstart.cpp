#include "app/programstart.h"

#include "app/data/tdm.h"
#include "app/shelldialogs.h"
#include "app/tmain.h"

TMain *StartProgram(const QString &programFolder, ShellDialogs *dialogs)
{
    ShellDialogs standard;
    ShellDialogs *ask = dialogs ? dialogs : &standard;

    // The data module comes first: every window reaches the tables through
    // it. The program goes on with the tables that did open.
    DM = new TDM(programFolder);
    if (!DM->lastError().isEmpty())
        ask->Error(nullptr, DM->lastError());

    Main = new TMain(programFolder, dialogs);

    // The report module is created here, after the main window, once it is
    // part of the program.
    return Main;
}

void EndProgram()
{
    delete Main;
    delete DM;
}
