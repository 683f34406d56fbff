// The report module in the program's start and end.

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "schooldb/tdm.h"
#include "app/makerserver.h"
#include "app/programstart.h"
#include "app/tmain.h"
#include "platform/report/report_dataset.h"
#include "platform/widgets/messages.h"
#include "reports/trm.h"

class TstReportModuleStart : public QObject {
    Q_OBJECT

private slots:
    void createdAfterMainWindowAndFreedBeforeData();
    void confirmationSpeaksTurkish();
};

// Before start there is no report module. After StartProgram, RM exists alongside the main window,
// and the "Sorgu" dataset reads whatever DM->Query1 currently holds. After EndProgram, RM and DM
// are both gone and the dataset can no longer be found.
void TstReportModuleStart::createdAfterMainWindowAndFreedBeforeData() {
    // Points the maker server at port 9 on the loopback address, so starting the program reaches
    // nothing outside this machine.
    SetMakerServerHost("127.0.0.1:9");
    QTemporaryDir program;
    widgets::ScriptedDialogs dialogs;
    QVERIFY(!RM);

    StartProgram(program.path());
    QVERIFY(Main);
    QVERIFY(RM);
    QVERIFY(RM->KindTemplate("SBSListe"));
    report::Dataset* sorgu = report::Datasets::find("Sorgu");
    QVERIFY(sorgu);
    // Query1 is reopened on a one-column select. If the dataset's field names follow it, the
    // dataset is reading the live query rather than a copy taken at start.
    DM->Query1->Close();
    DM->Query1->SQL().clear();
    DM->Query1->SQL().add("select 1 as OgrNo");
    QVERIFY(DM->Query1->Open());
    QCOMPARE(sorgu->fieldNames(), QStringList{"OgrNo"});

    EndProgram();
    QVERIFY(!RM);
    QVERIFY(!DM);
    QVERIFY(!report::Datasets::find("Sorgu"));
}

// Whatever the system's language, once the program has started a
// confirmation's buttons read "Evet" and "Hayır".
void TstReportModuleStart::confirmationSpeaksTurkish() {
    // The default locale is set to US English first. With that in place, Turkish button texts can
    // only come from something the program's start installs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetMakerServerHost("127.0.0.1:9");
    QTemporaryDir program;
    {
        widgets::ScriptedDialogs dialogs;
        StartProgram(program.path());
        EndProgram();
    }
    QStringList buttons;
    // The single shot fires once the box's modal loop is running. It records each button text with
    // the '&' accelerators removed, then clicks No, so AskYesNo must return false.
    QTimer::singleShot(0, [&buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text().remove('&');
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    QVERIFY(!widgets::AskYesNo(nullptr, "Kayıt silinecek. Onaylıyor musunuz?"));
    // Sorted because the order of the buttons in a message box depends on the platform style.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Evet", "Hayır"}));
}

QTEST_MAIN(TstReportModuleStart)
#include "tst_program_start.moc"
