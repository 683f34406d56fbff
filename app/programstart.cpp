#include "app/programstart.h"

#include "schooldb/programplaces.h"
#include "schooldb/tdm.h"
#include "app/programfolder.h"
#include "app/qtturkish.h"
#include "app/tmain.h"
#include "platform/widgets/changedrowquestion.h"
#include "platform/widgets/messages.h"
#include "reports/reportkinds.h"
#include "reports/templates/builtintemplates.h"
#include "reports/trm.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

TMain* StartProgram(const QString& programFolder, ShellServices* services) {
    // Qt's standard texts in Turkish before the first box can show.
    if (!InstallQtTurkish())
        std::fprintf(stderr, "Qt'nin Türkçe metinleri yüklenemedi (qt6-translations-l10n paketi kurulu mu?)\n");
    // A save of a row that another program changed meanwhile asks the teacher.
    widgets::InstallChangedRowQuestion();
    // The data module comes first: every window reaches the tables through
    // it. The program goes on with the tables that did open.
    const ProgramPlaces places = ProgramPlacesFor(programFolder);
    const bool firstStart = !QFileInfo::exists(DatabaseFileIn(places.dataFolder));
    DM = new TDM(programFolder);
    if (!DM->lastError().isEmpty())
        widgets::ShowMessage(nullptr, DM->lastError(), widgets::MessageKind::Error);
    else if (firstStart && QFileInfo::exists(DatabaseFileIn(places.oldDataFolder)))
        widgets::ShowMessage(nullptr, OldDatabaseNotice(places), widgets::MessageKind::Information);
    if (const QString setAside = setAsideMessage(DM->setAsideRows()); !setAside.isEmpty())
        widgets::ShowMessage(nullptr, setAside, widgets::MessageKind::Information);

    Main = new TMain(programFolder, services);

    // The report module comes after the main window: the version check does
    // not need it. Its template components start from the program's built-in
    // templates, which also seed each kind's first stored design.
    SetBuiltInTemplateSource(templates::forKind);
    RM = new TRM;
    return Main;
}

void EndProgram() {
    // Every window goes before the data module: a working window may still
    // reach the tables while it is freed.
    delete Main;
    QList<QPointer<QWidget>> windows;
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    for (QWidget* window : topLevel) {
        if (!window->parentWidget())
            windows << window;
    }
    for (const QPointer<QWidget>& window : std::as_const(windows))
        delete window.data();
    delete RM;
    delete DM;
}
