// Stored report designs: selection by report kind, seeding from the built-in
// template, the design list with its name dialog, damaged designs.

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "platform/report/designer_dialog.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/messages.h"
#include "reports/rapor.h"
#include "reports/reportrun.h"
#include "reports/reportdesignedit.h"
#include "tests/reportmodule/reportfixture.h"

namespace {

// A report fixture with two students in "Sorgu", built-in templates for the
// kinds the tests use and the preview replaced by a recorder.
struct DesignFixture : ReportFixture {
    // Records every message shown while the fixture lives; tests read messages() and lastText(),
    // and set the next reply with answer().
    widgets::ScriptedDialogs dialogs;
    QStringList shown; // the texts of every report the preview got
    // Counts calls to the preview handler, so a test can tell a second showing from a leftover
    // recording.
    int previews = 0;

    // With two students and Query1 ordered by OgrNo, every list shown reads title, "Ali", "Berk".
    // Only GNLListe and SBSListe get built-in templates here, so any other kind has none.
    DesignFixture() {
        useBuiltInTemplates({{"GNLListe", "GENEL DERECE LİSTESİ"}, {"SBSListe", "SBS LİSTESİ"}});
        put(*dm->Togrenci, {{"OgrNo", 1}, {"Ad", "Ali"}});
        put(*dm->Togrenci, {{"OgrNo", 2}, {"Ad", "Berk"}});
        select(dm->Query1, "select OgrNo, Ad from Ogrenci order by OgrNo");
        // The handler captures this; the destructor clears it so that no later report calls into a
        // destroyed fixture.
        SetReportPreviewHandler([this](report::Report& r) {
            ++previews;
            shown = pageTexts(r);
        });
    }
    ~DesignFixture() { SetReportPreviewHandler({}); }

    // A report button: select the design, then show the report.
    bool press(const QString& kind, ReportDesignEdit* raporAd) {
        // Returns false before showing anything when no design could be chosen or read, so no
        // preview is counted. Otherwise the kind's component is shown as SelectReportDesign left
        // it.
        if (!SelectReportDesign(kind, raporAd))
            return false;
        return ShowReportPreview(rm->KindTemplate(kind));
    }

    // Writes a RAPOR row directly, without the list window; FLAG holds the report kind the design
    // belongs to.
    void addDesign(const QString& kind, const QString& name, const QByteArray& design) {
        put(*dm->TRapor, {{"AD", name}, {"DESIGN", design}, {"FLAG", kind}});
    }

    // Each row reads "AD|FLAG", in REF order. It lists rows of every kind even while dm->TRapor is
    // filtered, as kindFlagFiltersExactly shows.
    QStringList designs() const { return rows("select AD, FLAG from RAPOR order by REF"); }

    // The list report shown once (its design seeded), then a second design
    // "İkinci Liste" of the kind stored, and RAPOR on that second design.
    void secondDesign(ReportDesignEdit* raporAd) {
        // The first press seeds "ORJ GNL Liste", so the design added next is the kind's second row
        // by REF.
        if (!press("GNLListe", raporAd))
            qFatal("the list report did not show");
        addDesign("GNLListe", "İkinci Liste", listTemplate("İKİNCİ").toXml());
        // The filter is applied again after the direct insert. Last() then puts the table on the
        // second of the two GNLListe rows, while the component still holds the first design.
        FilterDesigns("GNLListe");
        dm->TRapor->Last();
    }
};

// Sends only a key press, with no release, through sendEvent, so the grid's handler has run before
// this returns.
void pressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

// Qt Test slots for stored report designs. Each test builds its own DesignFixture, so the store
// and the selection globals start empty every time.
class TstReportDesigns : public QObject {
    Q_OBJECT

private slots:
    void firstUseSeedsTheStore();
    void kindWithoutBuiltInTemplate();
    void damagedDesign_data();
    void damagedDesign();
    void pickedDesignIsUsedUntilAnotherKind();
    void designListOpensOnlyForTheWindowsKinds();
    void listKeys_data();
    void listKeys();
    void copyKeepsDesignAndKind_data();
    void copyKeepsDesignAndKind();
    void newDesignStoresTheComponent();
    void renameKeepsTheRowsDesign();
    void designedRowIsStoredWithItsChanges();
    void nameDialogRefusesAnEmptyName();
    void deleteAsksAndReseeds();
    void lastDesignDeletedReseedsTheBuiltIn();
    void runTimeTextsNeverEnterADesign();
    void runShowsTheCurrentDesign();
    void kindFlagFiltersExactly();
};

// A first press with Tag 0 seeds the kind's default name with the built-in template's XML, byte
// for byte. It sets the edit's text, sets Tag to 1 and records the kind in RaporTur.
void TstReportDesigns::firstUseSeedsTheStore() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    QCOMPARE(raporAd.Tag(), 0);
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.designs(), QStringList{"ORJ GNL Liste|GNLListe"});
    QCOMPARE(f.storedDesign("ORJ GNL Liste"), listTemplate("GENEL DERECE LİSTESİ").toXml());
    QCOMPARE(raporAd.text(), QString("ORJ GNL Liste"));
    QCOMPARE(raporAd.Tag(), 1);
    QCOMPARE(RaporTur, QString("GNLListe"));
    QCOMPARE(f.shown, (QStringList{"GENEL DERECE LİSTESİ", "Ali", "Berk"}));

    // Second press: no new row, the same design again.
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.designs(), QStringList{"ORJ GNL Liste|GNLListe"});
    QCOMPARE(f.previews, 2);
    QCOMPARE(f.shown, (QStringList{"GENEL DERECE LİSTESİ", "Ali", "Berk"}));
    // Neither press raised a message box.
    QVERIFY(f.dialogs.messages().isEmpty());
    // The filter stays on the kind after the report.
    QVERIFY(f.dm->TRapor->Filtered());
}

// LgsDETAY has no built-in template in this fixture. The press therefore fails with a message,
// stores no row and leaves the edit's text and Tag untouched.
void TstReportDesigns::kindWithoutBuiltInTemplate() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    QVERIFY(!f.press("LgsDETAY", &raporAd));
    QVERIFY2(f.dialogs.lastText().contains("hazır tasarımı bulunamadı"), qPrintable(f.dialogs.lastText()));
    QVERIFY(f.designs().isEmpty());
    QCOMPARE(raporAd.Tag(), 0);
    QVERIFY(raporAd.text().isEmpty());
    QCOMPARE(f.previews, 0);
}

// Each row is a blob the template reader must reject. The last row is a valid template's XML cut
// to its first 60 bytes.
void TstReportDesigns::damagedDesign_data() {
    QTest::addColumn<QByteArray>("design");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << QByteArray("\x1f\x8b\x08\x00garbage", 12);
    QTest::newRow("another program's file") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
    QTest::newRow("cut short") << listTemplate("KESİK").toXml().left(60);
}

// The damaged row is the kind's only design, so the press must report it rather than seed beside
// it. The component keeps its previous content, and the stored blob stays as written.
void TstReportDesigns::damagedDesign() {
    QFETCH(QByteArray, design);
    DesignFixture f;
    f.addDesign("GNLListe", "Bozuk Liste", design);
    report::Report* component = f.rm->KindTemplate("GNLListe");
    // Copied before the press so that any change the failed load made to the component would show
    // below.
    const report::ReportTemplate before = component->content();
    ReportDesignEdit raporAd;

    QVERIFY(!f.press("GNLListe", &raporAd));
    // Exactly one message: the design's quoted name first, then the reader's own error text.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY2(f.dialogs.lastText().startsWith("\"Bozuk Liste\" adlı rapor tasarımı açılamadı."),
             qPrintable(f.dialogs.lastText()));
    QVERIFY(f.dialogs.lastText().contains("Rapor tasarımı okunamadı"));
    QCOMPARE(f.previews, 0);
    QCOMPARE(component->content(), before);
    QCOMPARE(raporAd.Tag(), 0);
    // Nothing stored changes: no seed beside it, the blob as it was.
    QCOMPARE(f.designs(), QStringList{"Bozuk Liste|GNLListe"});
    QCOMPARE(f.storedDesign("Bozuk Liste"), design);
}

// With SecimModu on, Enter on the grid sets Secildi and accepts the list. The next press of the
// same kind uses the picked design. Pressing another kind and then coming back returns to the
// kind's first design and its name.
void TstReportDesigns::pickedDesignIsUsedUntilAnotherKind() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);
    {
        TRapor list;
        // SecimModu is read when the key arrives, so setting it after the window is built is
        // enough.
        SecimModu = 1;
        auto* grid = control<widgets::DBGrid>(&list, "RxDBGrid1");
        QCOMPARE(grid->model()->rowCount(), 2);
        // Making a grid cell current also moves dm->TRapor to that row, as the next line checks.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(f.dm->TRapor->FieldByName("AD")->AsString(), QString("İkinci Liste"));
        pressKey(grid, Qt::Key_Return);
        QCOMPARE(Secildi, 1);
        // The result is read inside the scope; leaving it destroys the window before the next
        // press.
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.shown.value(0), QString("İKİNCİ"));

    // Another kind, then back: the first design of the kind again.
    ReportDesignEdit otherWindow;
    QVERIFY(f.press("SBSListe", &otherWindow));
    QCOMPARE(f.shown.value(0), QString("SBS LİSTESİ"));
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.shown.value(0), QString("GENEL DERECE LİSTESİ"));
    QCOMPARE(raporAd.text(), QString("ORJ GNL Liste"));
}

// Before any report is shown, the button leaves the edit empty. The SBS window's kinds exclude
// GNLListe, so its button does nothing either. The KTT button opens the "Rapor" list in selection
// mode, where a double click picks a row.
void TstReportDesigns::designListOpensOnlyForTheWindowsKinds() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    // No report shown yet: the button does nothing.
    RaporAdButtonClick(WindowReportKinds("KTT"), &raporAd);
    QVERIFY(raporAd.text().isEmpty());

    f.secondDesign(&raporAd);
    // The SBS-TEOG window's button ignores a KTT kind.
    ReportDesignEdit sbsRaporAd;
    RaporAdButtonClick(WindowReportKinds("SBS"), &sbsRaporAd);
    QVERIFY(sbsRaporAd.text().isEmpty());

    // The KTT window's "..." button: pick the second design with a double click.
    QString opened;
    // Must be armed before the trigger: the list opens modally, and the trigger returns only after
    // it closes.
    onNextModal([&opened](QDialog* list) {
        opened = list->objectName();
        auto* grid = control<widgets::DBGrid>(list, "RxDBGrid1");
        const QModelIndex second = grid->model()->index(1, 1);
        grid->setCurrentIndex(second);
        emit grid->doubleClicked(second);
    });
    // Connects the edit's button signal to the handler a KTT window would use; triggering the
    // "RaporAdButton" action emits it.
    connect(&raporAd, &ReportDesignEdit::buttonClicked, this,
            [&raporAd] { RaporAdButtonClick(WindowReportKinds("KTT"), &raporAd); });
    raporAd.findChild<QAction*>("RaporAdButton")->trigger();
    QCOMPARE(opened, QString("Rapor"));
    QCOMPARE(SecimModu, 1);
    QCOMPARE(raporAd.text(), QString("İkinci Liste"));
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.shown.value(0), QString("İKİNCİ"));
}

// Columns: the SecimModu value, the key sent, whether the list closes, and the Secildi that
// follows. Outside selection mode, Enter neither closes the list nor picks.
void TstReportDesigns::listKeys_data() {
    QTest::addColumn<int>("secimModu");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("secildi");

    QTest::newRow("Enter picks") << 1 << int(Qt::Key_Return) << true << 1;
    QTest::newRow("keypad Enter picks") << 1 << int(Qt::Key_Enter) << true << 1;
    QTest::newRow("Esc closes without a pick") << 1 << int(Qt::Key_Escape) << true << 0;
    QTest::newRow("Enter outside selection mode") << 0 << int(Qt::Key_Return) << false << 0;
}

// The list is shown non-modally, so isVisible tells whether the key closed it. The row count
// checks that no key added or removed a design.
void TstReportDesigns::listKeys() {
    QFETCH(int, secimModu);
    QFETCH(int, key);
    QFETCH(bool, closed);
    QFETCH(int, secildi);
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);
    TRapor list;
    list.show();
    SecimModu = secimModu;
    pressKey(control<widgets::DBGrid>(&list, "RxDBGrid1"), key);
    QCOMPARE(!list.isVisible(), closed);
    QCOMPARE(Secildi, secildi);
    QCOMPARE(f.designs().size(), 2);
}

// The copy is named "Kopya" plus the source name, cut to 45 characters.
void TstReportDesigns::copyKeepsDesignAndKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copyName");
    QTest::newRow("default name") << "ORJ GNL Liste"
                                  << "KopyaORJ GNL Liste";
    // 5 + 44 = 49 characters, so the copy keeps "Kopya" and the first 40 of the 44 "Ç".
    const QString long44 = QString("Ç").repeated(44);
    QTest::newRow("cut at 45") << long44 << ("Kopya" + long44).left(45);
}

// The kind already has a stored design, so the press loads it and seeds nothing. SpeedButton3 then
// duplicates the current row, design bytes and kind included, without asking.
void TstReportDesigns::copyKeepsDesignAndKind() {
    QFETCH(QString, name);
    QFETCH(QString, copyName);
    DesignFixture f;
    const QByteArray design = listTemplate("KOPYALANAN").toXml();
    f.addDesign("GNLListe", name, design);
    ReportDesignEdit raporAd;
    QVERIFY(f.press("GNLListe", &raporAd));

    TRapor list;
    control<QToolButton>(&list, "SpeedButton3")->click();
    QCOMPARE(f.designs(), (QStringList{name + "|GNLListe", copyName + "|GNLListe"}));
    QCOMPARE(copyName.size(), qMin(45, name.size() + 5));
    QCOMPARE(f.storedDesign(copyName), design);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// SpeedButton1 sets Islem to "EKLE" and opens "RaporAlt" with the name "Yeni Rapor". "BitBtn2"
// stores the component's current content under the typed name cut to 45 characters. "BitBtn3"
// stores nothing.
void TstReportDesigns::newDesignStoresTheComponent() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    QVERIFY(f.press("SBSListe", &raporAd));

    TRapor list;
    QString shownName;
    onNextModal([&shownName](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), QString("RaporAlt"));
        auto* edit = control<QLineEdit>(dialog, "Edit1");
        shownName = edit->text();
        edit->setText(QString("Yeni Sıralı Liste ") + QString("x").repeated(40));
        control<QPushButton>(dialog, "BitBtn2")->click();
    });
    control<QToolButton>(&list, "SpeedButton1")->click();
    QCOMPARE(Islem, QString("EKLE"));
    QCOMPARE(shownName, QString("Yeni Rapor"));
    // "Yeni Sıralı Liste " is 18 characters; plus 40 "x" that makes 58, so 45 are kept.
    const QString stored = (QString("Yeni Sıralı Liste ") + QString("x").repeated(40)).left(45);
    QCOMPARE(f.designs(), (QStringList{"ORJ SBS GNL Liste|SBSListe", stored + "|SBSListe"}));
    // The stored blob is the SBS built-in template, because that is what the preceding press left
    // in the component.
    QCOMPARE(f.storedDesign(stored), listTemplate("SBS LİSTESİ").toXml());

    // "&Vazgeç" writes nothing.
    onNextModal([](QDialog* dialog) {
        control<QLineEdit>(dialog, "Edit1")->setText("Vazgeçilen");
        control<QPushButton>(dialog, "BitBtn3")->click();
    });
    control<QToolButton>(&list, "SpeedButton1")->click();
    QCOMPARE(f.designs().size(), 2);
}

// SpeedButton2 sets Islem to "Değiştir" and renames the row the table stands on, not the design
// loaded in the component. The row's blob is kept as it was.
void TstReportDesigns::renameKeepsTheRowsDesign() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);
    const QByteArray second = f.storedDesign("İkinci Liste");

    // The component holds the first design; the second row is renamed.
    TRapor list;
    onNextModal([](QDialog* dialog) {
        QCOMPARE(control<QLineEdit>(dialog, "Edit1")->text(), QString("İkinci Liste"));
        control<QLineEdit>(dialog, "Edit1")->setText("Sınıf Listesi");
        control<QPushButton>(dialog, "BitBtn2")->click();
    });
    control<QToolButton>(&list, "SpeedButton2")->click();
    QCOMPARE(Islem, QString("Değiştir"));
    QCOMPARE(f.designs(), (QStringList{"ORJ GNL Liste|GNLListe", "Sınıf Listesi|GNLListe"}));
    QCOMPARE(f.storedDesign("Sınıf Listesi"), second);
    QCOMPARE(f.storedDesign("ORJ GNL Liste"), listTemplate("GENEL DERECE LİSTESİ").toXml());
}

// "BitBtn1" inside the name dialog opens a modal designer. What the designer saves is stored on
// the row being edited, under the new name, and the other row stays as seeded.
void TstReportDesigns::designedRowIsStoredWithItsChanges() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);

    // "&Tasarım" opens the designer on the row's own design; what it saves is
    // stored with the row, under its new name.
    TRapor list;
    int designedPages = 0;
    onNextModal([&designedPages](QDialog* dialog) {
        // Armed here rather than earlier because only the click on BitBtn1 opens the designer, and
        // that click returns only after the designer closes.
        onNextModal([&designedPages](QDialog* designer) {
            auto* d = qobject_cast<report::DesignerDialog*>(designer);
            QVERIFY(d);
            designedPages = d->document().content().pages.size();
            control<QPushButton>(d, "addPageButton")->click();
            control<QPushButton>(d, "saveButton")->click();
        });
        control<QPushButton>(dialog, "BitBtn1")->click();
        control<QLineEdit>(dialog, "Edit1")->setText("Tasarlanan Liste");
        control<QPushButton>(dialog, "BitBtn2")->click();
    });
    control<QToolButton>(&list, "SpeedButton2")->click();
    // The designer got the second row's own design, which has one page; the stored result has the
    // added page as a second one.
    QCOMPARE(designedPages, 1);
    report::ReportTemplate stored;
    QString error;
    QVERIFY2(stored.fromXml(f.storedDesign("Tasarlanan Liste"), &error), qPrintable(error));
    QCOMPARE(stored.pages.size(), 2);
    QCOMPARE(stored.pages.first().bands.size(), listTemplate("İKİNCİ").pages.first().bands.size());
    QCOMPARE(f.storedDesign("ORJ GNL Liste"), listTemplate("GENEL DERECE LİSTESİ").toXml());
}

// A name of only spaces is refused: the dialog stays open, asks for a name, stores nothing and
// leaves TRapor in Browse once rejected.
void TstReportDesigns::nameDialogRefusesAnEmptyName() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    QVERIFY(f.press("GNLListe", &raporAd));
    TRapor list;
    bool stillOpen = false;
    onNextModal([&stillOpen](QDialog* dialog) {
        control<QLineEdit>(dialog, "Edit1")->setText("   ");
        control<QPushButton>(dialog, "BitBtn2")->click();
        stillOpen = dialog->isVisible();
        // Closing the dialog lets the SpeedButton1 click return.
        dialog->reject();
    });
    control<QToolButton>(&list, "SpeedButton1")->click();
    QVERIFY(stillOpen);
    QCOMPARE(f.dialogs.lastText(), QString("Rapor adını yazınız."));
    QCOMPARE(f.designs(), QStringList{"ORJ GNL Liste|GNLListe"});
    QCOMPARE(f.dm->TRapor->state(), db::Dataset::State::Browse);
}

// SpeedButton7 asks the exact yes/no question. No keeps the row; Yes deletes it. The next press of
// the kind then seeds the built-in template again instead of loading nothing.
void TstReportDesigns::deleteAsksAndReseeds() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    QVERIFY(f.press("GNLListe", &raporAd));
    {
        TRapor list;
        f.dialogs.answer(QMessageBox::No);
        control<QToolButton>(&list, "SpeedButton7")->click();
        QCOMPARE(f.dialogs.lastText(), QString("KAYIT SİLİNECEK.  Onaylıyor musunuz?"));
        QCOMPARE(f.dialogs.messages().last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.designs().size(), 1);
        f.dialogs.answer(QMessageBox::Yes);
        control<QToolButton>(&list, "SpeedButton7")->click();
        QVERIFY(f.designs().isEmpty());
    }
    // The same button right away: the chosen design is gone, the kind is
    // seeded again instead of loading nothing.
    f.dialogs.clear();
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.designs(), QStringList{"ORJ GNL Liste|GNLListe"});
    QCOMPARE(f.shown.value(0), QString("GENEL DERECE LİSTESİ"));

    // Deleted again, then another kind, then back: seeded with the default name.
    FilterDesigns("GNLListe");
    f.dialogs.answer(QMessageBox::Yes);
    TRapor list;
    control<QToolButton>(&list, "SpeedButton7")->click();
    ReportDesignEdit other;
    QVERIFY(f.press("SBSListe", &other));
    QVERIFY(f.press("GNLListe", &raporAd));
    // The reseeded GNLListe row comes after the SBS seed in REF order.
    QCOMPARE(f.designs(), (QStringList{"ORJ SBS GNL Liste|SBSListe", "ORJ GNL Liste|GNLListe"}));
}

// The user ran another design of the kind, then deleted every design of it:
// the kind starts again from its built-in template, not from the design
// last loaded.
void TstReportDesigns::lastDesignDeletedReseedsTheBuiltIn() {
    // SpeedButton5 loads the second design into the component and shows it. Both rows are then
    // deleted, one reply of Yes serving both prompts. The reseed must still be the built-in
    // template, not the design last loaded.
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);
    TRapor list;
    control<QToolButton>(&list, "SpeedButton5")->click();
    QCOMPARE(f.shown.value(0), QString("İKİNCİ"));
    f.dialogs.answer(QMessageBox::Yes);
    control<QToolButton>(&list, "SpeedButton7")->click();
    // Applied between the deletes; the second delete then removes the remaining row.
    FilterDesigns("GNLListe");
    control<QToolButton>(&list, "SpeedButton7")->click();
    QVERIFY(f.designs().isEmpty());
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.designs(), QStringList{"ORJ GNL Liste|GNLListe"});
    QCOMPARE(f.storedDesign("ORJ GNL Liste"), listTemplate("GENEL DERECE LİSTESİ").toXml());
    QCOMPARE(f.shown.value(0), QString("GENEL DERECE LİSTESİ"));
}

// A branch report fills its title memo at run time; a design saved right
// after it, and the next report without a branch, never carry that text.
void TstReportDesigns::runTimeTextsNeverEnterADesign() {
    // The memo texts passed to ShowKindReport apply to that run only. Neither a design stored
    // right after the run nor the next plain run carries them.
    DesignFixture f;
    ReportDesignEdit raporAd;
    // The fourth argument maps a memo name to the text it shows in this run.
    QVERIFY(ShowKindReport("GNLListe", &raporAd, nullptr, {{"Baslik", "A Şubesine Yapılan Sınavların"}}));
    QCOMPARE(f.shown.value(0), QString("A Şubesine Yapılan Sınavların"));
    TRapor list;
    onNextModal([](QDialog* dialog) {
        control<QLineEdit>(dialog, "Edit1")->setText("Yeni Liste");
        control<QPushButton>(dialog, "BitBtn2")->click();
    });
    control<QToolButton>(&list, "SpeedButton1")->click();
    QCOMPARE(f.storedDesign("Yeni Liste"), listTemplate("GENEL DERECE LİSTESİ").toXml());
    QVERIFY(ShowKindReport("GNLListe", &raporAd, nullptr));
    QCOMPARE(f.shown.value(0), QString("GENEL DERECE LİSTESİ"));
}

// The run button shows the current row and leaves its design in the component. The press in
// secondDesign accounts for the first of the two previews.
void TstReportDesigns::runShowsTheCurrentDesign() {
    DesignFixture f;
    ReportDesignEdit raporAd;
    f.secondDesign(&raporAd);
    TRapor list;
    control<QToolButton>(&list, "SpeedButton5")->click();
    QCOMPARE(f.previews, 2);
    QCOMPARE(f.shown, (QStringList{"İKİNCİ", "Ali", "Berk"}));
    QCOMPARE(f.rm->KindTemplate("GNLListe")->content(), listTemplate("İKİNCİ"));
}

// FLAG is compared as exact text. The "gnlliste" row does not count for GNLListe, so the kind is
// seeded, and the filtered table holds only that seed.
void TstReportDesigns::kindFlagFiltersExactly() {
    DesignFixture f;
    // A design of another spelling of the kind is not the kind's design.
    f.addDesign("gnlliste", "Küçük Harfli", listTemplate("KÜÇÜK").toXml());
    f.addDesign("SBSListe", "SBS Tasarımı", listTemplate("SBS").toXml());
    ReportDesignEdit raporAd;
    QVERIFY(f.press("GNLListe", &raporAd));
    QCOMPARE(f.shown.value(0), QString("GENEL DERECE LİSTESİ"));
    QCOMPARE(f.designs(), (QStringList{"Küçük Harfli|gnlliste", "SBS Tasarımı|SBSListe", "ORJ GNL Liste|GNLListe"}));
    QCOMPARE(f.dm->TRapor->Filter(), QString("FLAG ='GNLListe'"));
    QCOMPARE(f.dm->TRapor->RecordCount(), 1);
}

QTEST_MAIN(TstReportDesigns)
#include "tst_report_designs.moc"
