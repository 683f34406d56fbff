/*
 * Opens the SBS report window in an MDI host, picks class 8 and exam D1, presses a report button
 * and checks the preview that the built-in template produced. BuiltInFixture installs the built-in
 * template source and a preview handler that counts previews and keeps the page texts. It also
 * seeds one SBS exam with two results. Its destructor clears the handler, because the handler
 * captures the fixture's this. ScriptedDialogs collects any message text, which each test expects
 * to be empty.
 */
#include <QtTest>

#include "reports/seviyerapor.h"
#include "reports/templates/builtintemplates.h"
#include "tests/common/mdihost.h"
#include "tests/reportmodule/reportfixture.h"

// Reports prepared from the windows with the program's own templates: the
// columns the windows select are the ones the templates read.
class TestBuiltInReports : public QObject {
    Q_OBJECT
private slots:
    void sbsRankList();
    void sbsFrequency();
};

namespace {

struct BuiltInFixture : ReportFixture {
    widgets::ScriptedDialogs dialogs;
    QStringList shown;
    int previews = 0;
    MdiHost mdi;

    BuiltInFixture() {
        SetBuiltInTemplateSource(templates::forKind);
        SetReportPreviewHandler([this](report::Report& r) {
            ++previews;
            shown = pageTexts(r);
        });
        addSbsExam("8", "D1", {"ABCD"});
        for (const auto& [no, ad, kt, cevap, puan] :
             {std::tuple{1, "Ayşe", "A", "Ac *", 400.0}, {2, "Bora", "A", "ABCD", 450.0}}) {
            put(*dm->TSBSSonuc, {{"OgrNo", no},
                                 {"OgrAd", ad},
                                 {"OgrSoyad", "Kaya"},
                                 {"Sinif", "8"},
                                 {"Sube", "A"},
                                 {"SinavKd", "D1"},
                                 {"KT", kt},
                                 {"TCevap", cevap},
                                 {"SBSPuan", puan}});
        }
    }
    ~BuiltInFixture() { SetReportPreviewHandler({}); }

    void press(QWidget* window, const char* name) { control<QAbstractButton>(window, name)->click(); }
};

} // namespace

void TestBuiltInReports::sbsRankList() {
    BuiltInFixture f;
    TSBSRapor w;
    f.mdi.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    f.press(&w, "RzToolButton1");
    QVERIFY2(f.dialogs.texts().isEmpty(), qPrintable(f.dialogs.texts().join('\n')));
    QCOMPARE(f.previews, 1);
    const QString pages = f.shown.join('\n');
    // The rank list passes if both students' names appear anywhere in the previewed page texts.
    QVERIFY2(pages.contains("Ayşe") && pages.contains("Bora"), qPrintable(pages));
}

void TestBuiltInReports::sbsFrequency() {
    BuiltInFixture f;
    TSBSRapor w;
    f.mdi.host(w);
    pick(&w, "SinifCombo", "8. Sınıf");
    pick(&w, "SinavCombo", "D1");
    f.press(&w, "RzToolButton5");
    QVERIFY2(f.dialogs.texts().isEmpty(), qPrintable(f.dialogs.texts().join('\n')));
    QCOMPARE(f.previews, 1);
    // The page texts are matched whole, so one page line must be exactly the lesson name.
    QVERIFY2(f.shown.contains("Türkçe"), qPrintable(f.shown.join('\n')));
    // One frequency row per question of booklet A's four-letter Turkish key, because no sheet uses
    // booklet B.
    QCOMPARE(f.dm->QFrekans->RecordCount(), 4);
}

QTEST_MAIN(TestBuiltInReports)
#include "tst_builtin.moc"
