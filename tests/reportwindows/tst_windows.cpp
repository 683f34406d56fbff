/*
 * Qt Test cases that drive three report windows (TKTTRAPFrm, TSBSRapor, TLgsRapor) through their
 * combo boxes and buttons, then check the data module's tables, filters and query texts, the
 * dialogs raised and the reports that reach preview. WindowFixture, built on ReportFixture, swaps
 * in small built-in templates chosen by flag and a preview handler that records the page text,
 * title and count of each previewed report. This lets a test assert what a report would print
 * without a real preview. Each test builds its fixture before any window, so both hooks are in
 * place before a button can fire, and the fixture hosts every window in an MDI area.
 */
#include <QtTest>

#include <QProgressBar>

#include "platform/widgets/lookupcombo.h"
#include "reports/kttrapfrm.h"
#include "reports/reportdesignedit.h"
#include "reports/reportrun.h"
#include "reports/seviyerapor.h"
#include "tests/common/mdihost.h"
#include "tests/common/readable.h"
#include "tests/reportmodule/reportfixture.h"

// The three report windows: their refusals, the choices that filter the
// shared tables, and reports prepared to pages from their buttons.
class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void kttRefusals_data();
    void kttRefusals();
    void seviyeRefusals_data();
    void seviyeRefusals();
    void numberThatIsNoNumberRefused();
    void kttLessonFiltersExams();
    void classChoiceFiltersExamsAndBranches();
    void branchCloseUpFiltersStudents();
    void kttRankListToPages();
    void sbsRankListToPages();
    void sbsFrequencyToPages();
    void lgsComparisonMemos();
    void kttFrequencyOfOneBooklet();
    void frequencyOfUndefinedExamRefused();
    void lgsFrequencyCountsVerbalSessionAtStart();
    void kttComparisonWithLessonOnly();
    void refusedSelectShowsReasonAndStaysClosed();
    void designButtonIdleWithoutOwnReport();
    void closingFreesWindow();
    void lgsDetailOfNumericalSession();
};

namespace {

// Looks the button up by object name and clicks it, so the window's click handler runs before
// press returns, as if the user had pressed it.
void press(QWidget* window, const char* name) { control<QAbstractButton>(window, name)->click(); }

// A template per kind: a title, the memos the windows fill, one line per row.
report::ReportTemplate rowsTemplate(const QString& dataset, const QString& expression) {
    report::ReportTemplate t;
    report::Page& page = t.addPage();
    // Four header memos stacked at 20-point steps; whole lines such as "Türkçe" or "B Kitapçığı"
    // in the previewed text can only come from these, because the data band prints one expression
    // per record.
    report::Band& head = page.addBand(report::BandType::PageHeader, "PageHeader1", 80);
    head.addText("Baslik", {0, 0, 500, 18}, "BASLIK");
    head.addText("Ders", {0, 20, 500, 18}, "DERS");
    head.addText("Sube", {0, 40, 500, 18}, "SUBE");
    head.addText("KT", {0, 60, 500, 18}, "KITAPCIK");
    // The band repeats once per record of the named dataset, so every record becomes one line of
    // pageTexts; for the GNLListe expression, student 1 Ali with 100 points reads "1 Ali 100".
    report::Band& rows = page.addBand(report::BandType::MasterData, "MasterData1", 20);
    rows.dataset = dataset;
    rows.addText("Satir", {0, 0, 500, 18}, expression);
    return t;
}

// Test harness around ReportFixture: it answers template requests with rowsTemplate layouts,
// records previews in place of showing them, collects dialogs, hosts windows in an MDI area and
// offers helpers that write result rows for the KTT and SBS tables.
struct WindowFixture : ReportFixture {
    widgets::ScriptedDialogs dialogs;
    // Page text lines of the last previewed report; each preview overwrites it.
    QStringList shown;
    QString title; // of the report last shown
    // Number of reports that reached the preview handler; tests compare it to 0 or 1 to tell a
    // refusal from a run.
    int previews = 0;

    WindowFixture() {
        // Maps a report flag to a template; any other flag returns false and leaves out unchanged.
        // SBSSoru and SoruAnaliz share one frequency layout, whose KT and SoruNo fields print with
        // no space between them, so booklet B question 3 with one right and one wrong of two reads
        // "B3 D1 Y1 T2".
        SetBuiltInTemplateSource([](const QString& flag, report::ReportTemplate* out) {
            if (flag == "GNLListe")
                *out = rowsTemplate("Sorgu", "[<Sorgu.\"OgrNo\">] [<Sorgu.\"Ad\">] [<Sorgu.\"Puan\">]");
            else if (flag == "SBSListe")
                *out = rowsTemplate("Sorgu", "[<Sorgu.\"OgrNo\">] [<Sorgu.\"OgrAd\">]");
            else if (flag == "SBSSoru" || flag == "SoruAnaliz")
                *out = rowsTemplate("Frekans", "[<Frekans.\"KT\">][<Frekans.\"SoruNo\">] D[<Frekans.\"DogruToplam\">] "
                                               "Y[<Frekans.\"YanlisToplam\">] T[<Frekans.\"Toplam\">]");
            else if (flag == "LgsDETAY")
                *out = rowsTemplate("Sorgu", "[<Sorgu.\"OgrNo\">] [<Sorgu.\"Cevap\">] [<Sorgu.\"DCevap\">]");
            else if (flag == "LgsCompare")
                *out = rowsTemplate("SinavKarsilartir", "[<SinavKarsilartir.\"Sinavkd\">] "
                                                        "[<SinavKarsilartir.\"Average Of TopN\">]");
            else
                return false;
            return true;
        });
        // Stands in for the preview: it counts the call and keeps the text and title of this
        // report only, so assertions always describe the most recent run.
        SetReportPreviewHandler([this](report::Report& r) {
            ++previews;
            shown = pageTexts(r);
            title = r.title();
        });
    }
    // The handler's lambda captures this, so it is cleared here; a report previewed after the
    // fixture is gone would otherwise call into a destroyed object.
    ~WindowFixture() { SetReportPreviewHandler({}); }

    // Report windows are shown in the main window's MDI area.
    MdiHost mdi;
    // Initialised from mdi, which is declared just above and so is fully built first; moving area
    // above mdi would read an unbuilt host.
    QMdiArea* area = mdi.area;
    void host(QWidget& window) { mdi.host(window); }

    // Takes the first cell of the first result line, the row count of the Frekans table that
    // frequency reports fill.
    int frekansRows() const { return rows("select count(*) from Frekans").value(0).toInt(); }

    // Writes one TSnvSonuc row for class 5, lesson Fen, exam K1 with 4 questions; the key follows
    // the booklet, ABCD for A and DCBA for any other, so answers must be written against that
    // booklet's key.
    void kttResult(int no, const QString& ad, const QString& sube, const QString& kt, const QString& cevap,
                   double puan) {
        put(*dm->TSnvSonuc, {{"OgrNo", no},
                             {"Ad", ad},
                             {"Sinif", "5"},
                             {"Sube", sube},
                             {"Ders", "Fen"},
                             {"SinavKd", "K1"},
                             {"SinavTar", QDate(2026, 10, 1)},
                             {"KT", kt},
                             {"Cevap", cevap},
                             {"DCevap", kt == "A" ? "ABCD" : "DCBA"},
                             {"SS", 4},
                             {"Puan", puan}});
    }

    // Writes one TSBSRapor-side result for class 8, exam D1; TopN is a tenth of the score, e.g.
    // 400 gives 40.
    void sbsResult(int no, const QString& ad, const QString& sube, const QString& kt, const QString& tCevap,
                   double puan) {
        put(*dm->TSBSSonuc, {{"OgrNo", no},
                             {"OgrAd", ad},
                             {"Sinif", "8"},
                             {"Sube", sube},
                             {"SinavKd", "D1"},
                             {"KT", kt},
                             {"TCevap", tCevap},
                             {"SBSPuan", puan},
                             {"TopN", puan / 10}});
    }
};

} // namespace

// Default choices, titles and buttons of each window straight after hosting, and a check that no
// text is clipped. The SBS class placeholder maps to class value "0", and the LGS lesson "Sözel"
// maps to lesson value "Soz". Only the LGS window has RzToolButton8.
void TestReportWindows::startState() {
    WindowFixture f;
    TKTTRAPFrm ktt;
    f.host(ktt);
    QCOMPARE(ktt.objectName(), QString("KTTRAPFrm"));
    QCOMPARE(control<QComboBox>(&ktt, "Siralama")->currentText(), QString("Öğrenci Puan Sıralı Liste"));
    QCOMPARE(control<QComboBox>(&ktt, "Ktur")->currentText(), QString("A"));
    QCOMPARE(control<QAbstractButton>(&ktt, "RzToolButton6")->text(), QString("SORU FREKANS ANALİZLERİ"));
    QCOMPARE(labelText(&ktt, "Baslik"), QString("KONU TARAMA TESTLERİ SINAV RAPORLARI"));
    // Maximised in the MDI area of a 1366 x 768 main window, every text reads whole.
    QStringList unreadable = unreadableTexts(&ktt);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));

    TSBSRapor sbs;
    f.host(sbs);
    QCOMPARE(sbs.objectName(), QString("SBSRapor"));
    QCOMPARE(control<QComboBox>(&sbs, "SinifCombo")->currentText(), QString("Sınıf Seçiniz."));
    QCOMPARE(sbs.choices().classValue, QString("0"));
    QVERIFY(!sbs.findChild<QAbstractButton*>("RzToolButton8"));
    QCOMPARE(control<QComboBox>(&sbs, "Ders")->count(), 6);
    QCOMPARE(control<QComboBox>(&sbs, "Siralama")->itemText(3), QString("SBS Puan Sıralı Liste"));
    QCOMPARE(labelText(&sbs, "Baslik"), QString("Seviye Belirleme Sınav Raporları"));
    unreadable = unreadableTexts(&sbs);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));

    TLgsRapor lgs;
    f.host(lgs);
    QCOMPARE(lgs.objectName(), QString("LgsRapor"));
    QCOMPARE(lgs.windowTitle(), QString("LGS Sınav Raporları"));
    QCOMPARE(labelText(&lgs, "Baslik"), QString("Lise Giriş Sınavı Raporları"));
    QCOMPARE(control<QComboBox>(&lgs, "Ders")->currentText(), QString("Sözel"));
    unreadable = unreadableTexts(&lgs);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(", ")));
    QCOMPARE(lgs.choices().lessonValue, QString("Soz"));
    QCOMPARE(control<QAbstractButton>(&lgs, "RzToolButton8")->text(), QString("Genel Derece Listesi (DERSLERE GÖRE)"));
    QCOMPARE(control<QAbstractButton>(&lgs, "RzToolButton1")->text(), QString("Genel Derece Listesi (BÖLÜMLERE GÖRE)"));
    QCOMPARE(control<QComboBox>(&lgs, "Siralama")->itemText(3), QString("Lgs Puan Sıralı Liste"));
}

// Each row gives a KTT button, a lesson to pick first (empty means none) and the exact refusal
// text. The comparison button needs only a lesson; the list, card, detail and frequency buttons
// need an exam as well.
void TestReportWindows::kttRefusals_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("message");
    QTest::newRow("list, nothing chosen") << "RzToolButton1"
                                          << ""
                                          << "Öncelikle Ders ve Sınav Seçiniz.";
    QTest::newRow("card, lesson only") << "RzToolButton2"
                                       << "Fen"
                                       << "Öncelikle Ders ve Sınav Seçiniz.";
    QTest::newRow("comparison, no lesson") << "RzToolButton4"
                                           << ""
                                           << "Öncelikle Ders Seçiniz.";
    QTest::newRow("detail, lesson only") << "RzToolButton5"
                                         << "Fen"
                                         << "Öncelikle Ders ve Sınav Seçiniz.";
    QTest::newRow("frequency, lesson only") << "RzToolButton6"
                                            << "Fen"
                                            << "Öncelikle Ders ve Sınav Seçiniz.";
}

// A refused button must raise exactly one confirmation-kind message, leave Query1's SQL as it was
// and preview nothing.
void TestReportWindows::kttRefusals() {
    QFETCH(QString, button);
    QFETCH(QString, lesson);
    QFETCH(QString, message);
    WindowFixture f;
    f.addLesson("Fen");
    TKTTRAPFrm w;
    f.host(w);
    if (!lesson.isEmpty())
        pick(&w, "Ders", lesson);
    // Drops any messages from setup so the check below sees only what the button press raised.
    f.dialogs.clear();
    // Snapshot of Query1's text; an unchanged text proves the refusal came before any SQL was
    // built.
    const QString before = f.dm->Query1->text();
    press(&w, qPrintable(button));
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.dialogs.messages().first().kind, widgets::MessageKind::Confirmation);
    QCOMPARE(f.dm->Query1->text(), before);
    QCOMPARE(f.previews, 0);
}

// focusOnClass says whether the refusal must move focus to SinifCombo. The comparison messages are
// matched character for character, trailing space included.
void TestReportWindows::seviyeRefusals_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusOnClass");
    QTest::newRow("rank list") << "RzToolButton1"
                               << "Öncelikle Sınıf ve Sınav Seçiniz." << true;
    QTest::newRow("card") << "RzToolButton2"
                          << "Öncelikle Sınıf ve Sınav Seçiniz." << true;
    QTest::newRow("class comparison") << "RzToolButton4"
                                      << "Öncelikle Sınıf " << true;
    QTest::newRow("exam comparison") << "RzToolButton7"
                                     << "Öncelikle Sınıf " << true;
    QTest::newRow("frequency") << "RzToolButton5"
                               << "Öncelikle Ders ve Sınav Seçiniz." << false;
    QTest::newRow("detail") << "RzToolButton6"
                            << "Öncelikle Ders ve Sınav Seçiniz." << false;
}

// Runs on the LGS window with nothing chosen, so every button in the table must refuse.
void TestReportWindows::seviyeRefusals() {
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(bool, focusOnClass);
    WindowFixture f;
    TLgsRapor w;
    f.host(w);
    // The window must be shown and active for setFocus and focusName to reflect real keyboard
    // focus.
    QVERIFY(showActive(&w));
    // Focus starts on Ktur, so finding it on SinifCombo afterwards can only be the refusal's
    // doing.
    control<QWidget>(&w, "Ktur")->setFocus();
    const QString query1 = f.dm->Query1->text();
    // QCompare is snapshotted too, because the comparison buttons build their SQL there rather
    // than in Query1.
    const QString compare = f.dm->QCompare->text();
    press(&w, qPrintable(button));
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(focusName() == "SinifCombo", focusOnClass);
    QCOMPARE(f.dm->Query1->text(), query1);
    QCOMPARE(f.dm->QCompare->text(), compare);
}

// A student number that is not a plain integer is refused with its own message before Query1 is
// touched, even with class and exam chosen.
void TestReportWindows::numberThatIsNoNumberRefused() {
    WindowFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    TSBSRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    control<QComboBox>(&w, "Numara")->setEditText("5) or (1=1");
    f.dialogs.clear();
    const QString before = f.dm->Query1->text();
    press(&w, "RzToolButton2");
    QCOMPARE(f.dialogs.texts(), QStringList{"Öğrenci numarası bir sayı olmalıdır."});
    QCOMPARE(f.dm->Query1->text(), before);
}

// Picking a lesson narrows TSnvTanim to that lesson's exams: of three exams, the two Fen ones
// remain, and the exam list shows code and name columns in the order they were added.
void TestReportWindows::kttLessonFiltersExams() {
    WindowFixture f;
    f.addLesson("Fen");
    f.addLesson("Türkçe");
    f.addKttExam("Fen", "F1", "Fen 1", "ABCD");
    f.addKttExam("Türkçe", "T1", "Türkçe 1", "ABCD");
    f.addKttExam("Fen", "F2", "Fen 2", "ABCD");
    TKTTRAPFrm w;
    f.host(w);
    pick(&w, "Ders", "Fen");
    QCOMPARE(f.dm->TSnvTanim->RecordCount(), 2);
    QCOMPARE(control<QComboBox>(&w, "Sinavkd")->count(), 2);
    QCOMPARE(control<widgets::LookupComboBox>(&w, "Sinavkd")->listRow(1), QStringList({"F2", "Fen 2"}));
    // A lesson's whole name is its exams' lesson, however long.
    const QString history = "İnkılap Tarihi ve Atatürkçülük";
    // The long name with Turkish letters checks that the filter compares the whole lesson name,
    // matching only İ1.
    f.addLesson(history);
    f.addKttExam(history, "İ1", "İnkılap 1", "ABCD");
    pick(&w, "Ders", history);
    QCOMPARE(control<QComboBox>(&w, "Sinavkd")->count(), 1);
    QCOMPARE(control<widgets::LookupComboBox>(&w, "Sinavkd")->listRow(0), QStringList({"İ1", "İnkılap 1"}));
}

// Choosing class 8 sets the class value to "8" and narrows the SBS definitions to D1 alone, since
// Y1 belongs to class 7. The branch query then holds two rows, A and B, because students 2 and 3
// share branch B. The exam is only looked up once D1 is picked, which also moves TSbsSnv onto D1.
void TestReportWindows::classChoiceFiltersExamsAndBranches() {
    WindowFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    f.addSbsExam("7", "Y1", {"ABCD"});
    f.addStudent(1, "8", "A", "Ayşe", "Kaya");
    f.addStudent(2, "8", "B", "Bora", "Can");
    f.addStudent(3, "8", "B", "Cem", "Er");
    f.addStudent(4, "7", "C", "Deniz", "Su");
    TSBSRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    QCOMPARE(w.choices().classValue, QString("8"));
    QCOMPARE(f.dm->TSbsSnv->RecordCount(), 1);
    QCOMPARE(f.dm->QSube->RecordCount(), 2);
    // The branch list shows branch and class under their titles, the
    // student list number and name.
    auto* branches = control<widgets::LookupComboBox>(&w, "SubeCombo");
    QCOMPARE(branches->listTitles(), QStringList({"Şube", "Sınıf"}));
    // Compared as a set, since the branch query's row order is not what is checked.
    QSet<QString> pairs;
    for (int row = 0; row < branches->count(); ++row)
        pairs << branches->listRow(row).join('/');
    QCOMPARE(pairs, QSet<QString>({"A/8", "B/8"}));
    auto* students = control<widgets::LookupComboBox>(&w, "Numara");
    QList<QStringList> shown;
    for (int row = 0; row < students->count(); ++row)
        shown << students->listRow(row);
    QVERIFY(shown.contains(QStringList({"2", "Bora", "Can"})));
    QCOMPARE(control<QComboBox>(&w, "SinavCombo")->currentText(), QString());
    pick(&w, "SinavCombo", "D1");
    QCOMPARE(w.choices().examLookup, QString("D1"));
    QCOMPARE(f.dm->TSbsSnv->FieldByName("SinavKd")->AsString(), QString("D1"));
}

void TestReportWindows::branchCloseUpFiltersStudents() {
    WindowFixture f;
    f.addStudent(1, "8", "A", "Ayşe", "Kaya");
    f.addStudent(2, "8", "B", "Bora", "Can");
    // A student with an empty branch, who must reappear once the branch filter is cleared.
    f.addStudent(3, "8", "", "Cem", "Er");
    // Closing frees the window, as the program has it.
    QPointer<TSBSRapor> w = new TSBSRapor;
    f.host(*w);
    pick(w, "SinifCombo", "8. Sınıf");
    // Maximising, restoring and hiding the window closes no list of the
    // teacher's: the students stay unfiltered.
    QMdiSubWindow* sub = f.area->subWindowList().constLast();
    sub->showNormal();
    sub->showMaximized();
    QCoreApplication::processEvents();
    QCOMPARE(f.dm->Togrenci->RecordCount(), 3);

    // Branch B leaves only student 2 of the three.
    pick(w, "SubeCombo", "B");
    QCOMPARE(f.dm->Togrenci->RecordCount(), 1);
    // A list opened and closed with Escape changes nothing.
    auto* branches = control<widgets::LookupComboBox>(w, "SubeCombo");
    QVERIFY(openList(branches));
    QTest::keyClick(branches->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(f.dm->Togrenci->RecordCount(), 1);
    // The branch emptied with the clear key: no branch filter at all.
    branches->setFocus();
    // Ctrl+Delete empties the branch; all three students return, the one with no branch included,
    // so clearing removes the filter rather than filtering on an empty branch.
    QTest::keyClick(branches, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.dm->Togrenci->RecordCount(), 3);

    // The window takes its filters with it when it closes.
    pick(w, "SubeCombo", "A");
    QVERIFY(f.dm->Togrenci->Filtered());
    QVERIFY(f.dm->TSbsSnv->Filtered());
    w->close();
    // Waits until the window is really deleted, which nulls the QPointer, before checking that
    // both filters were lifted.
    QTRY_VERIFY(!w);
    QVERIFY(!f.dm->Togrenci->Filtered());
    QVERIFY(!f.dm->TSbsSnv->Filtered());
}

// Of three Fen results, typing branch A keeps Ali (100) and Efe (50) and drops Can of branch B;
// the default score order puts Ali first. RaporTur is left as GNLListe, the flag the fixture's
// template source answered.
void TestReportWindows::kttRankListToPages() {
    WindowFixture f;
    f.addLesson("Fen");
    f.addKttExam("Fen", "K1", "Fen 1", "ABCD");
    f.kttResult(1, "Ali", "A", "A", "ABCD", 100);
    f.kttResult(2, "Can", "B", "A", "ABCA", 75);
    f.kttResult(3, "Efe", "A", "A", "AB  ", 50);
    TKTTRAPFrm w;
    f.host(w);
    pick(&w, "Ders", "Fen");
    pick(&w, "Sinavkd", "K1");
    type(&w, "Sube", "A");
    press(&w, "RzToolButton1");
    QCOMPARE(f.previews, 1);
    // The design's name titles the preview, the print job and the file offered.
    QCOMPARE(f.title, QString("ORJ GNL Liste"));
    QVERIFY2(f.shown.contains("1 Ali 100") && f.shown.contains("3 Efe 50"), qPrintable(f.shown.join('\n')));
    QVERIFY(!f.shown.join('\n').contains("Can"));
    QVERIFY(f.shown.indexOf("1 Ali 100") < f.shown.indexOf("3 Efe 50"));
    QVERIFY(!control<QLineEdit>(&w, "RaporAd")->text().isEmpty());
    QCOMPARE(RaporTur, QString("GNLListe"));
}

// With the SBS score order, Cenk 480, Bora 450 and Ayşe 400 are listed highest first, across both
// booklets; the design name field reads the SBS list's name.
void TestReportWindows::sbsRankListToPages() {
    WindowFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    f.sbsResult(1, "Ayşe", "A", "A", "ABCD", 400);
    f.sbsResult(2, "Bora", "A", "B", "ABCD", 450);
    f.sbsResult(3, "Cenk", "B", "A", "ABCD", 480);
    TSBSRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    pick(&w, "Siralama", "SBS Puan Sıralı Liste");
    press(&w, "RzToolButton1");
    QCOMPARE(f.previews, 1);
    const int cenk = f.shown.indexOf("3 Cenk");
    const int bora = f.shown.indexOf("2 Bora");
    const int ayse = f.shown.indexOf("1 Ayşe");
    QVERIFY2(cenk >= 0 && cenk < bora && bora < ayse, qPrintable(f.shown.join('\n')));
    QCOMPARE(control<QLineEdit>(&w, "RaporAd")->text(), QString("ORJ SBS GNL Liste"));
}

void TestReportWindows::sbsFrequencyToPages() {
    WindowFixture f;
    // The same code in class 7, with another key, defined first.
    f.addSbsExam("7", "D1", {"DDDD"});
    f.addSbsExam("8", "D1", {"ABCD"});
    // Sets the TurkceB key of the current definition row to DCBA and posts it, giving booklet B
    // its own key for Bora's answers.
    f.dm->TSbsSnv->Edit();
    f.dm->TSbsSnv->FieldByName("TurkceB")->setValue("DCBA");
    QVERIFY(f.dm->TSbsSnv->Post());
    f.addSbsExam("8", "D2", {"AAAA"});
    f.sbsResult(1, "Ayşe", "A", "A", "Ac *", 400);
    f.sbsResult(2, "Bora", "A", "B", "DCBA", 450);
    TSBSRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    // The definition table moved, and another window filtered it to class 7,
    // after the choice: the keys still come from class 8's D1.
    f.dm->TSbsSnv->Last();
    f.dm->TSbsSnv->setFiltered(false);
    f.dm->TSbsSnv->setFilter("Sinif = '7'");
    f.dm->TSbsSnv->setFiltered(true);
    press(&w, "RzToolButton5");
    QVERIFY2(f.dialogs.texts().isEmpty(), qPrintable(f.dialogs.texts().join('\n')));
    QCOMPARE(f.previews, 1);
    QVERIFY2(f.shown.contains("Türkçe"), qPrintable(f.shown.join('\n')));
    // Ayşe, booklet A, answered "Ac *" against ABCD: question 1's A is right (D1 Y0), question 2's
    // c is wrong (D0 Y1). Bora's DCBA against the B key gives B4 D1.
    QVERIFY(f.shown.contains("A1 D1 Y0 T2"));
    QVERIFY(f.shown.contains("A2 D0 Y1 T2"));
    QVERIFY(f.shown.contains("B4 D1 Y0 T2"));
    // Eight frequency rows: four questions for each of booklets A and B.
    QCOMPARE(f.dm->QFrekans->RecordCount(), 8);
    QVERIFY(!control<QProgressBar>(&w, "Gauge1")->isVisible());
    QCOMPARE(RaporTur, QString("SBSSoru"));
}

// Branch A's nets 30 and 40 average to 35, shown as "L1 35"; branch B's 90 is left out by the
// branch filter. mid(1) skips the query's first line and checks only its where, and and group
// clauses.
void TestReportWindows::lgsComparisonMemos() {
    WindowFixture f;
    f.addLgsExam("8", "L1", "ABCD", "ABCD");
    for (const auto& [no, sube, net] : {std::tuple{1, "A", 30.0}, {2, "A", 40.0}, {3, "B", 90.0}})
        f.put(*f.dm->TLgsSonuc, {{"OgrNo", no}, {"Sinif", "8"}, {"Sube", sube}, {"SinavKd", "L1"}, {"TopN", net}});
    f.addStudent(1, "8", "A", "Ayşe", "Kaya");
    TLgsRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SubeCombo", "A");
    press(&w, "RzToolButton7");
    QCOMPARE(f.previews, 1);
    QVERIFY2(f.shown.contains("8. Sınıf Sınav Karşılaştırmaları"), qPrintable(f.shown.join('\n')));
    QVERIFY(f.shown.contains("A Şubesine Yapılan Sınavların"));
    QVERIFY(f.shown.contains("L1 35"));
    QCOMPARE(f.dm->QCompare->SQL().lines().mid(1),
             (QStringList{"Where (Sinif ='8')", "And (Sube ='A')", "Group By sinavkd"}));
}

void TestReportWindows::kttFrequencyOfOneBooklet() {
    WindowFixture f;
    f.addLesson("Fen");
    // Two keys for the exam, ABCD and DCBA; booklet B's answers are scored against DCBA.
    f.addKttExam("Fen", "K1", "Fen 1", "ABCD", "DCBA");
    f.kttResult(1, "Ali", "A", "A", "ABCD", 100);
    f.kttResult(2, "Can", "A", "B", "DCBA", 100);
    f.kttResult(3, "Efe", "A", "B", "DC e", 50);
    TKTTRAPFrm w;
    f.host(w);
    pick(&w, "Ders", "Fen");
    pick(&w, "Sinavkd", "K1");
    pick(&w, "Ktur", "B");
    press(&w, "RzToolButton6");
    QCOMPARE(f.previews, 1);
    // Only booklet B is counted, so Ali of booklet A adds nothing. On question 3, Efe's blank
    // counts as wrong while BosToplam stays empty; on question 4, Can's A is right and Efe's e is
    // wrong and lands in EToplam.
    QCOMPARE(f.rows("select KT,SoruNo,DogruToplam,YanlisToplam,AToplam,EToplam,Toplam,BosToplam from Frekans "
                    "order by SoruNo"),
             (QStringList{"B|1|2|0|0|0|2|", "B|2|2|0|0|0|2|", "B|3|1|1|0|0|2|", "B|4|1|1|1|1|2|"}));
    QVERIFY2(f.shown.contains("B3 D1 Y1 T2"), qPrintable(f.shown.join('\n')));
}

// The first press fills four frequency rows for D1. The typed D9 has no definition for class 8 and
// is refused, and Frekans keeps its four rows and no second preview follows, so the check runs
// before the table is rewritten.
void TestReportWindows::frequencyOfUndefinedExamRefused() {
    WindowFixture f;
    f.addSbsExam("8", "D1", {"ABCD"});
    f.sbsResult(1, "Ayşe", "A", "A", "ABCD", 400);
    TSBSRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    press(&w, "RzToolButton5");
    QCOMPARE(f.frekansRows(), 4);
    // An exam typed that this class has no definition of: no keys to count by.
    control<QComboBox>(&w, "SinavCombo")->setEditText("D9");
    press(&w, "RzToolButton5");
    QCOMPARE(f.dialogs.texts(), QStringList{"Seçilen sınavın tanımı bulunamadı: D9"});
    QCOMPARE(f.frekansRows(), 4);
    QCOMPARE(f.previews, 1);
}

void TestReportWindows::lgsFrequencyCountsVerbalSessionAtStart() {
    WindowFixture f;
    f.addLgsExam("8", "L1", "ABC", "DDDDD");
    f.put(*f.dm->TLgsSonuc, {{"OgrNo", 1},
                             {"Sinif", "8"},
                             {"Sube", "A"},
                             {"SinavKd", "L1"},
                             {"KT", "A"},
                             {"SozCevap", "AbC"},
                             {"SayCevap", "DDDDD"}});
    TLgsRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "L1");
    press(&w, "RzToolButton5");
    // Only three rows, one per verbal key letter ABC; the numerical session adds none. Question
    // 2's lowercase b counts as right and shows in BToplam.
    QCOMPARE(f.rows("select KT,SoruNo,DogruCevap,DogruToplam,YanlisToplam,BToplam from Frekans order by SoruNo"),
             (QStringList{"A|1|A|1|0|0", "A|2|B|1|0|1", "A|3|C|1|0|0"}));
}

void TestReportWindows::kttComparisonWithLessonOnly() {
    WindowFixture f;
    // Replaces the fixture's template source with one that answers only SnvCompare.
    SetBuiltInTemplateSource([](const QString& flag, report::ReportTemplate* out) {
        if (flag != "SnvCompare")
            return false;
        *out = rowsTemplate("Sorgu", "[<Sorgu.\"Sinavkd\">] [<Sorgu.\"Net\">]");
        return true;
    });
    f.addLesson("Fen");
    f.put(*f.dm->TSnvSonuc,
          {{"OgrNo", 1}, {"Ders", "Fen"}, {"SinavKd", "K2"}, {"SinavTar", QDate(2026, 11, 1)}, {"N", 6}});
    f.put(*f.dm->TSnvSonuc,
          {{"OgrNo", 2}, {"Ders", "Fen"}, {"SinavKd", "K2"}, {"SinavTar", QDate(2026, 11, 1)}, {"N", 8}});
    f.put(*f.dm->TSnvSonuc,
          {{"OgrNo", 1}, {"Ders", "Fen"}, {"SinavKd", "K1"}, {"SinavTar", QDate(2026, 10, 1)}, {"N", 3}});
    TKTTRAPFrm w;
    f.host(w);
    pick(&w, "Ders", "Fen");
    press(&w, "RzToolButton4");
    QCOMPARE(f.previews, 1);
    // K1's single net 3 and K2's nets 6 and 8 (average 7) come out with K1 listed first.
    QVERIFY2(f.shown.indexOf("K1 3") >= 0 && f.shown.indexOf("K1 3") < f.shown.indexOf("K2 7"),
             qPrintable(f.shown.join('\n')));
}

void TestReportWindows::refusedSelectShowsReasonAndStaysClosed() {
    WindowFixture f;
    QWidget parent;
    // A select the database rejects makes OpenReportQuery return false, raise one error-kind
    // message with non-empty text and leave Query1 inactive.
    QVERIFY(!OpenReportQuery(f.dm->Query1, {"Select Yok From Olmayan"}, &parent));
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().kind, widgets::MessageKind::Error);
    QVERIFY(!f.dialogs.lastText().isEmpty());
    QVERIFY(!f.dm->Query1->Active());
}

void TestReportWindows::designButtonIdleWithoutOwnReport() {
    WindowFixture f;
    TLgsRapor w;
    f.host(w);
    auto* raporAd = control<ReportDesignEdit>(&w, "RaporAd");
    // Pressed once with RaporTur as it is, then with the kind the KTT rank list leaves behind;
    // neither press may raise a message, fill the design name or change SecimModu.
    emit raporAd->buttonClicked();
    RaporTur = "GNLListe";
    emit raporAd->buttonClicked();
    QVERIFY(f.dialogs.texts().isEmpty());
    QCOMPARE(raporAd->text(), QString());
    QCOMPARE(SecimModu, 0);
}

void TestReportWindows::closingFreesWindow() {
    WindowFixture f;
    f.addLesson("Fen");
    f.addKttExam("Fen", "F1", "Fen 1", "ABCD");
    QPointer<TSBSRapor> sbs = new TSBSRapor;
    f.host(*sbs);
    // The SBS window is closed through Image2Click; it is only checked after the deferred
    // deletions below.
    sbs->Image2Click();
    // "ÇIKIŞ" after a lesson was chosen: the lesson's step opened the exam
    // list, which the closing window must not reopen on itself.
    QPointer<TKTTRAPFrm> ktt = new TKTTRAPFrm;
    f.host(*ktt);
    pick(ktt, "Ders", "Fen");
    auto* exams = control<QComboBox>(ktt, "Sinavkd");
    // Picking the lesson opened the exam list popup; Escape closes it before the exit button is
    // pressed.
    QVERIFY(exams->view()->isVisible());
    QTest::keyClick(exams->view(), Qt::Key_Escape);
    // The exam filter is in place before closing, so its absence at the end shows the close lifted
    // it.
    QVERIFY(f.dm->TSnvTanim->Filtered());
    press(ktt, "RzToolButton7");
    QTest::qWait(0);
    // Windows closed this way are freed by deferred delete, which runs only when these events are
    // delivered; both QPointers must then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(sbs.isNull());
    QVERIFY(ktt.isNull());
    QCoreApplication::processEvents();
    QVERIFY(!f.dm->TSnvTanim->Filtered());
}

void TestReportWindows::lgsDetailOfNumericalSession() {
    WindowFixture f;
    f.addLgsExam("8", "L1", "ABC", "DDDDD");
    // Three students in booklets A, B and B; each numerical answer string ends with the student
    // number, so every detail line can be traced to its student.
    for (const auto& [no, kt] : {std::pair{1, "A"}, {2, "B"}, {3, "B"}})
        f.put(*f.dm->TLgsSonuc, {{"OgrNo", no},
                                 {"Sinif", "8"},
                                 {"SinavKd", "L1"},
                                 {"KT", kt},
                                 {"SozCevap", "AAA"},
                                 {"SayCevap", QString("DDDD%1").arg(no)},
                                 {"SayDCevap", "DDDDD"}});
    TLgsRapor w;
    f.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "L1");
    pick(&w, "Ders", "Sayısal");
    pick(&w, "Ktur", "B");
    press(&w, "RzToolButton6");
    QCOMPARE(f.previews, 1);
    QVERIFY2(f.shown.contains("Sayısal") && f.shown.contains("B Kitapçığı"), qPrintable(f.shown.join('\n')));
    // With the numerical session and booklet B chosen, students 2 and 3 appear with their
    // numerical answers and key under the template's Cevap and DCevap fields, and student 1 of
    // booklet A does not.
    QVERIFY(f.shown.contains("2 DDDD2 DDDDD"));
    QVERIFY(f.shown.contains("3 DDDD3 DDDDD"));
    QVERIFY(!f.shown.join('\n').contains("DDDD1"));
}

// Creates the application object the widget windows need and runs every private slot as a test.
QTEST_MAIN(TestReportWindows)
#include "tst_windows.moc"
