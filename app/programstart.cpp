#include "app/programstart.h"

#include "app/data/tdm.h"
#include "app/tmain.h"
#include "platform/widgets/messages.h"

TMain *StartProgram(const QString &programFolder, ShellServices *services)
{
    // The data module comes first: every window reaches the tables through
    // it. The program goes on with the tables that did open.
    DM = new TDM(programFolder);
    if (!DM->lastError().isEmpty())
        widgets::ShowMessage(nullptr, DM->lastError(), widgets::MessageKind::Error);

    Main = new TMain(programFolder, services);

    // The report module is created here, after the main window, once it is
    // part of the program.
    return Main;
}

void EndProgram()
{
    delete Main;
    delete DM;
}
