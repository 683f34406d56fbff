// The program's start gives every template component of the report module
// its built-in template.

#include <QTemporaryDir>
#include <QtTest>

#include "app/makerserver.h"
#include "app/programstart.h"
#include "platform/widgets/messages.h"
#include "reports/templates/builtintemplates.h"
#include "reports/trm.h"

class TstProgramTemplates : public QObject {
    Q_OBJECT

private slots:
    void everyComponentStartsFromItsTemplate();
};

// Starts the program in an empty temporary folder, then checks, for each kind, that the component
// looked up by kind holds exactly its built-in template and is the same object that its component
// name returns.
void TstProgramTemplates::everyComponentStartsFromItsTemplate() {
    // Set before StartProgram, so the host is already in place while the program starts.
    SetMakerServerHost("127.0.0.1:9");
    QTemporaryDir program;
    widgets::ScriptedDialogs dialogs;
    StartProgram(program.path());
    QVERIFY(RM);
    for (const QString& flag : templates::kinds()) {
        report::ReportTemplate expected;
        QVERIFY(templates::forKind(flag, &expected));
        report::Report* component = RM->KindTemplate(flag);
        QVERIFY2(component, qPrintable(flag));
        QVERIFY2(component->content() == expected, qPrintable(flag));
        QCOMPARE(RM->Template(templates::componentOf(flag)), component);
    }
    EndProgram();
}

QTEST_MAIN(TstProgramTemplates)
#include "tst_program_templates.moc"
