/*
 * Runs the SBS-TEOG and LGS exam-definition windows through the same Qt test cases, each case once
 * per kind. Every case starts from a fresh ExamFixture made in init, opens the list window for its
 * kind, and usually reaches the editor through the list's buttons, with newExam doing the clicking
 * and openEditor fetching the result. A ScriptedDialogs object, made before the step that may
 * warn, collects the message texts for the checks and gives the answers the test sets. Results are
 * read from the list's dataset (state, filter, fields) and from the tables through fx->rows and
 * fx->count. cleanup undoes things in a fixed order: the editor goes first, then the list, then
 * the queued deletions, and only then the fixture.
 */
#include <QMdiArea>
#include <QMdiSubWindow>

#include "examfixture.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/picturebox.h"
#include "platform/widgets/valuecombo.h"
#include "platform/widgets/windowregistry.h"
#include "records/lgssnv.h"
#include "records/lgssnvalt.h"
#include "records/sbssnv.h"
#include "records/sbssnvalt.h"

using widgets::ScriptedDialogs;

// The SBS-TEOG and LGS definition windows, built as twins, driven through
// the same cases; rows "sbs" and "lgs" choose the kind.
class TestClassExams : public QObject {
    Q_OBJECT

    std::unique_ptr<ExamFixture> fx;
    // The window under test; cleanup resets it after deleting its editor, and the MDI test
    // releases it instead because the area has taken it.
    std::unique_ptr<ClassExamList> list;

    // Gives a case a bool column "sbs" with rows "sbs" (true) and "lgs" (false), so every _data
    // that calls it runs its test twice.
    static void addKinds() {
        QTest::addColumn<bool>("sbs");
        QTest::newRow("sbs") << true;
        QTest::newRow("lgs") << false;
    }

    // Makes the list of the chosen kind and shows it, so that the mouse clicks of pick and click
    // reach its controls.
    void openList(bool sbs) {
        if (sbs)
            list = std::make_unique<TSBSSnv>();
        else
            list = std::make_unique<TLgsSnv>();
        list->show();
    }

    // The dataset behind the list of the kind; tests read its Filter, state, record count and
    // fields directly.
    db::Table* exams(bool sbs) const { return sbs ? fx->dm->TSbsSnv : fx->dm->TLgsSnv; }
    // Name of the first answer-key edit. For SBS the edit is "TACevap" while addExam writes the
    // field "TurkceA", and maximumPointLabel shows that typing into TACevap fills TurkceA.
    static QString firstKey(bool sbs) { return sbs ? "TACevap" : "SozA"; }
    // Table of student results for the kind, used by the counts that check what a delete leaves
    // behind.
    static QString resultTable(bool sbs) { return sbs ? "SBSSonuc" : "LgsSonuc"; }

    // Stores a definition directly, without the editor's checks, with the fixed name "DENEME" and
    // a four-letter key, so the uniqueness and delete cases have a stored twin to meet.
    void addExam(bool sbs, const QString& sinif, const QString& code) {
        ExamFixture::put(
            *exams(sbs),
            {{"Sinif", sinif}, {"SinavKd", code}, {"SinavAdi", "DENEME"}, {sbs ? "TurkceA" : "SozA", "ABCD"}});
    }

    // Stores one student result keyed by class, code and student number; the delete cases count
    // these afterwards.
    void addResult(bool sbs, const QString& sinif, const QString& code, int number) {
        ExamFixture::put(sbs ? *fx->dm->TSBSSonuc : *fx->dm->TLgsSonuc,
                         {{"Sinif", sinif}, {"SinavKd", code}, {"OgrNo", number}});
    }

    // The editor after the list's "Yeni Sınav Tanımları", active for typing.
    ClassExamEditor* newExam() {
        // Presses the list's "Yeni Sınav Tanımları"; the editor is not returned by the click, so
        // it is fetched afterwards from the list.
        click(list.get(), "RzBitBtn1");
        ClassExamEditor* editor = list->openEditor();
        // Stops the whole run here, because every caller goes on typing into the editor and would
        // otherwise dereference null or type into an inactive window.
        if (!editor || !showActive(editor))
            qFatal("the editor did not open");
        return editor;
    }

    void fill(ClassExamEditor* editor, bool sbs, const QString& sinif, const QString& code, const QString& name,
              const QString& key) {
        // An empty class leaves the combo untouched; the "no class" row of
        // saveRefusesIncompleteInput relies on this.
        if (!sinif.isEmpty())
            pick(editor, "SnfCombo", sinif);
        type(editor, "SinavKd", code);
        type(editor, "SinavAdi", name);
        // qPrintable's pointer lives until the end of this full expression, which is long enough
        // because type only uses the name inside the call.
        type(editor, qPrintable(firstKey(sbs)), key);
    }

    // Runs the deletions queued with deleteLater, so a window closed by a click is really gone
    // before openEditor is asked about it.
    static void freeClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    // A new fixture per test row keeps rows stored by one case from reaching the next.
    void init() { fx = std::make_unique<ExamFixture>(); }

    // The editor is deleted while its list still exists, the list is dropped next, and the queued
    // deletions run before the fixture goes, so no window outlives the tables it reads.
    void cleanup() {
        if (ClassExamEditor* editor = list ? list->openEditor() : nullptr)
            delete editor;
        list.reset();
        freeClosed();
        fx.reset();
    }

    void listShowsItsCaptionsAndColumns_data() { addKinds(); }
    void listShowsItsCaptionsAndColumns() {
        QFETCH(bool, sbs);
        openList(sbs);
        QCOMPARE(list->objectName(), sbs ? "SBSSnv" : "LgsSnv");
        QCOMPARE(list->windowTitle(), sbs ? "SBS-TEOG Sınavları" : "LGS Sınavları");
        QCOMPARE(labelText(list.get(), "RzLabel1"), sbs ? "Seviye Belirleme Sınavları Kayıt ve İnceleme İşlemleri"
                                                        : "Lise Giriş Sınavı Kayıt ve İnceleme İşlemleri");
        auto* combo = control<widgets::ValueComboBox>(list.get(), "SinifCombo");
        // The placeholder entry comes first with the value "0"; each class entry maps its text to
        // its number, as "7. Sınıf" to "7".
        QCOMPARE(combo->count(), 9);
        QCOMPARE(combo->currentText(), QStringLiteral("Sınıf Seçiniz."));
        QCOMPARE(combo->value(), QStringLiteral("0"));
        QCOMPARE(combo->valueOfText("7. Sınıf"), QStringLiteral("7"));
        const auto* grid = control<widgets::DBGrid>(list.get(), "RzDBGrid1");
        QStringList titles;
        QList<int> widths;
        // Titles and widths are gathered in column order, so the two comparisons below also check
        // the order of the columns.
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            widths << grid->columnWidth(c);
        }
        QCOMPARE(titles, (QStringList{"Kod", "Sınav Adı", "Sınav Tarihi", "Sınıf"}));
        QCOMPARE(widths, (QList<int>{78, 319, 94, 62}));
    }

    // The class filter is the list's own: it goes when the list closes, so no
    // other window reads through it, but stays while the editor works on the
    // row the list chose.
    void classFilterGoesWithTheList_data() { addKinds(); }
    // With one exam in class 7 and one in class 8, choosing class 7 shows 1 record, the
    // placeholder removes the filter and shows 2 again, and closing the list with class 8 chosen
    // must leave the table unfiltered.
    void classFilterGoesWithTheList() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        addExam(sbs, "8", "K1");
        openList(sbs);
        pick(list.get(), "SinifCombo", "7. Sınıf");
        // The filter text keeps this exact form, a space before "=" and none after it.
        QCOMPARE(exams(sbs)->Filter(), QStringLiteral("Sinif ='7'"));
        QVERIFY(exams(sbs)->Filtered());
        QCOMPARE(exams(sbs)->RecordCount(), 1);
        pick(list.get(), "SinifCombo", "Sınıf Seçiniz.");
        QVERIFY(!exams(sbs)->Filtered());
        QCOMPARE(exams(sbs)->RecordCount(), 2);
        pick(list.get(), "SinifCombo", "8. Sınıf");
        // The window is closed before it is destroyed, so the filter must already be gone when
        // close returns.
        list->close();
        list.reset();
        QVERIFY(!exams(sbs)->Filtered());
        QCOMPARE(exams(sbs)->RecordCount(), 2);
    }

    void classFilterStaysWhileTheEditorIsOpen_data() { addKinds(); }
    // Same two rows as above, but an editor is open when the list closes; the filter on class 8
    // must outlive the list, because the editor still stands on the row the list chose.
    void classFilterStaysWhileTheEditorIsOpen() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        addExam(sbs, "8", "K1");
        openList(sbs);
        pick(list.get(), "SinifCombo", "8. Sınıf");
        ClassExamEditor* editor = newExam();
        QVERIFY(editor);
        list->close();
        list.reset();
        QVERIFY(exams(sbs)->Filtered());
        QCOMPARE(exams(sbs)->Filter(), QStringLiteral("Sinif ='8'"));
    }

    void newExamTakesItsDefaults_data() { addKinds(); }
    // A new definition starts in Insert with today's date, with class and code open for input, and
    // with DY set to 0 for SBS and 3 for LGS.
    void newExamTakesItsDefaults() {
        QFETCH(bool, sbs);
        openList(sbs);
        ClassExamEditor* editor = newExam();
        QCOMPARE(editor->objectName(), sbs ? "SBSSnvAlt" : "LgsSnvAlt");
        QCOMPARE(editor->windowTitle(), sbs ? "SBS-TEOG Sınav Tanımları" : "LGS Sınav Tanımları");
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Insert);
        QCOMPARE(exams(sbs)->FieldByName("DY")->AsInteger(), sbs ? 0 : 3);
        QCOMPARE(exams(sbs)->FieldByName("SinavTar")->AsDate(), QDate::currentDate());
        QVERIFY(control(editor, "SnfCombo")->isEnabled());
        QVERIFY(control(editor, "SinavKd")->isEnabled());
        if (sbs) {
            QStringList teog;
            // The six TEOG coefficient edits start as 4, 4, 4, 2, 2, 2, and the maximum-point
            // label starts at "0".
            for (const char* f : {"TTK", "TMK", "TFK", "TSK", "TDK", "TingK"})
                teog << control<QLineEdit>(editor, f)->text();
            QCOMPARE(teog, (QStringList{"4", "4", "4", "2", "2", "2"}));
            QCOMPARE(labelText(editor, "TopPuan"), QStringLiteral("0"));
        } else {
            for (const char* f : {"SozASS", "SayASS", "SozBSS", "SayBSS"})
                QCOMPARE(labelText(editor, f), QStringLiteral("0"));
        }
    }

    void classChoiceCopiesTheClassDefaults_data() { addKinds(); }
    // Choosing a class copies that class's default row into the new definition and overwrites what
    // was typed before: the 55 typed into Taban is replaced.
    void classChoiceCopiesTheClassDefaults() {
        QFETCH(bool, sbs);
        openList(sbs);
        ClassExamEditor* editor = newExam();
        type(editor, "Taban", "55");
        if (sbs)
            type(editor, "DinK", "9");
        pick(editor, "SnfCombo", "7. Sınıf");
        // The defaults table of the kind, located on class 7 so its values can be compared field
        // by field.
        db::Table* defaults = sbs ? fx->dm->TSBSFormul : fx->dm->TLgsFormul;
        QVERIFY(defaults->Locate("Sinif", "7"));
        // Only these fields are copied. For SBS the typed DinK of 9 survives and TTK keeps its
        // starting 4; for LGS class 7 gives Taban 100 and MaxP 700.
        const QStringList copied =
            sbs ? QStringList{"Taban", "TK", "MK", "FK", "SK", "ingK"}
                : QStringList{"Taban", "MaxP", "TurSS", "MatSS", "FenSS", "SosSS", "ingSS", "DinSS"};
        for (const QString& f : copied) {
            QVERIFY2(!defaults->FieldByName(f)->IsNull(), qPrintable(f));
            QCOMPARE(exams(sbs)->FieldByName(f)->AsFloat(), defaults->FieldByName(f)->AsFloat());
            QCOMPARE(control<QLineEdit>(editor, qPrintable(f))->text(), exams(sbs)->FieldByName(f)->AsString());
        }
        QCOMPARE(exams(sbs)->FieldByName("Sinif")->AsString(), QStringLiteral("7"));
        // Checks fields outside the copied list: they must keep the value typed or the value they
        // started with.
        if (sbs) {
            QCOMPARE(exams(sbs)->FieldByName("DinK")->AsFloat(), 9.0);
            QCOMPARE(exams(sbs)->FieldByName("TTK")->AsFloat(), 4.0);
        } else {
            QCOMPARE(exams(sbs)->FieldByName("Taban")->AsFloat(), 100.0);
            QCOMPARE(exams(sbs)->FieldByName("MaxP")->AsFloat(), 700.0);
        }
    }

    void classWithoutDefaultsCopiesNothing_data() { addKinds(); }
    // A class with no defaults row must change nothing and show no message; Taban keeps the 55
    // typed, and only Sinif takes the chosen "1".
    void classWithoutDefaultsCopiesNothing() {
        QFETCH(bool, sbs);
        if (sbs) {
            // Every class ships with SBS defaults; take one away.
            db::Query q;
            // The row is removed with SQL and TSBSFormul is refreshed, so the table the editor
            // reads no longer holds class 1.
            q.setDatabase(fx->dm->Data);
            q.setText("delete from SBSFormul where Sinif = '1'");
            QVERIFY(q.ExecSQL());
            fx->dm->TSBSFormul->Refresh();
        }
        openList(sbs);
        ClassExamEditor* editor = newExam();
        type(editor, "Taban", "55");
        // The dialogs are made before the class is picked, so any message raised by the pick would
        // appear in texts().
        ScriptedDialogs dialogs;
        pick(editor, "SnfCombo", "1. Sınıf");
        QCOMPARE(dialogs.texts(), QStringList());
        QCOMPARE(exams(sbs)->FieldByName("Taban")->AsFloat(), 55.0);
        QCOMPARE(exams(sbs)->FieldByName("Sinif")->AsString(), QStringLiteral("1"));
    }

    // Worked example: base 100, Turkish weight 4, the other four weights 3. Twenty Turkish answers
    // give 100 + 20×4 = 180.000, and ten maths answers then add 10×3, giving 210.000.
    void maximumPointLabel() {
        openList(true);
        ClassExamEditor* editor = newExam();
        QCOMPARE(labelText(editor, "TopPuan"), QStringLiteral("0"));
        type(editor, "Taban", "100");
        type(editor, "TK", "4");
        for (const char* f : {"MK", "FK", "SK", "ingK"})
            type(editor, f, "3");
        // Each typed answer letter counts as one net in the label; the religion key typed next
        // leaves the total unchanged.
        type(editor, "TACevap", QString(20, QLatin1Char('a')));
        type(editor, "DACevap", "ABCDE"); // religious culture does not count
        // The label spells out each term on its own line, joined by "\n", and ends with the total
        // to three decimals.
        const QString label = labelText(editor, "TopPuan");
        QCOMPARE(label, QStringLiteral("MAX PUAN :(100+(Türkçe Net x 4)+\n(MAT. Net x 3)+\n(FEN/H.Bil. Net x 3)+\n"
                                       "(Sos. Net x 3)+\n(İngilizce. Net x 3)=180.000"));
        type(editor, "MACevap", "abcdefghij");
        QVERIFY(labelText(editor, "TopPuan").endsWith("=210.000"));
        // The SBS keys keep their letters as typed.
        QCOMPARE(fx->dm->TSbsSnv->FieldByName("TurkceA")->AsString(), QString(20, QLatin1Char('a')));
    }

    // On an existing row opened for editing, the label stays "0" until something changes or LPuan
    // receives a left-button release.
    void maximumPointLabelWaitsForAChangeOrAClick() {
        addExam(true, "7", "K1");
        openList(true);
        // RzBitBtn2 opens the current row for editing, in Edit state as
        // editLocksClassAndCodeAndSkipsTheUniquenessTest shows.
        click(list.get(), "RzBitBtn2");
        ClassExamEditor* editor = list->openEditor();
        QVERIFY(editor);
        QCOMPARE(labelText(editor, "TopPuan"), QStringLiteral("0"));
        // A release alone, with no buttons still held, is sent straight to LPuan; that is enough
        // to recompute the label.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(control(editor, "LPuan"), &release);
        QVERIFY(labelText(editor, "TopPuan").startsWith("MAX PUAN :("));
    }

    // Each LGS length label counts the letters of its key. Typing "abcde" shows 5 and upper-cases
    // the edit to "ABCDE", while "ab" gives 2.
    void keyLengthLabels() {
        addExam(false, "7", "K1");
        // A second stored row with 7 letters in SozA, 3 in SayB and no SozB, read back later
        // through the edit button.
        ExamFixture::put(*fx->dm->TLgsSnv,
                         {{"Sinif", "8"}, {"SinavKd", "K2"}, {"SinavAdi", "X"}, {"SozA", "ABCDEFG"}, {"SayB", "ABC"}});
        openList(false);
        ScriptedDialogs dialogs;
        ClassExamEditor* editor = newExam();
        type(editor, "SozA", "abcde");
        QCOMPARE(labelText(editor, "SozASS"), QStringLiteral("5"));
        QCOMPARE(control<QLineEdit>(editor, "SozA")->text(), QStringLiteral("ABCDE"));
        type(editor, "SayB", "ab");
        QCOMPARE(labelText(editor, "SayBSS"), QStringLiteral("2"));
        // The save is refused because no name was typed, and ScriptedDialogs takes the message;
        // Image3 then closes the editor.
        click(editor, "RzToolButton1"); // refused: no name typed
        control<widgets::PictureBox>(editor, "Image3")->clicked();
        freeClosed();

        // Moves the list onto K2 before editing, so the labels come from that row: 7 for SozA, 0
        // for the empty SozB, 3 for SayB.
        exams(false)->Locate("SinavKd", "K2");
        click(list.get(), "RzBitBtn2");
        editor = list->openEditor();
        QVERIFY(editor);
        QCOMPARE(labelText(editor, "SozASS"), QStringLiteral("7"));
        QCOMPARE(labelText(editor, "SozBSS"), QStringLiteral("0"));
        QCOMPARE(labelText(editor, "SayBSS"), QStringLiteral("3"));
    }

    // Each row leaves out one required input. A code, name or key made only of blanks counts as
    // missing, and each row gives the expected message and the control that should then hold the
    // focus.
    void saveRefusesIncompleteInput_data() {
        QTest::addColumn<bool>("sbs");
        QTest::addColumn<QString>("sinif");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each kind adds the same four rows, named with a "sbs " or "lgs " prefix.
        for (bool sbs : {true, false}) {
            const char* kind = sbs ? "sbs " : "lgs ";
            QTest::addRow("%sno class", kind) << sbs << ""
                                              << "K1"
                                              << "AD"
                                              << "ABC"
                                              << "Lütfen Öncelikle Sınıf Seçiniz."
                                              << "SnfCombo";
            QTest::addRow("%sblank code", kind) << sbs << "7. Sınıf"
                                                << "  "
                                                << "AD"
                                                << "ABC"
                                                << "Lütfen Öncelikle Sınav Kodunu Giriniz"
                                                << "SinavKd";
            QTest::addRow("%sblank name", kind) << sbs << "7. Sınıf"
                                                << "K1"
                                                << " "
                                                << "ABC"
                                                << "Lütfen Öncelikle Sınav Adını Giriniz"
                                                << "SinavAdi";
            // An empty focus column means the refusal must leave the focus where it was.
            QTest::addRow("%sblank key", kind) << sbs << "7. Sınıf"
                                               << "K1"
                                               << "AD"
                                               << "   "
                                               << "Lütfen Öncelikle Cevap Anahtarlarını Giriniz."
                                               << "";
        }
    }

    void saveRefusesIncompleteInput() {
        QFETCH(bool, sbs);
        QFETCH(QString, sinif);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        openList(sbs);
        ClassExamEditor* editor = newExam();
        fill(editor, sbs, sinif, code, name, key);
        // The date edit holds the focus before saving, so a move of focus by the refusal can be
        // seen.
        control(editor, "SinavTar")->setFocus();
        ScriptedDialogs dialogs;
        click(editor, "RzToolButton1");
        QCOMPARE(dialogs.texts(), QStringList{message});
        // The focus goes back to the control at fault; a missing key leaves it.
        QCOMPARE(focusName(), focus.isEmpty() ? QStringLiteral("SinavTar") : focus);
        // After a refusal the row is still being inserted, the same editor is open, and nothing
        // has reached the table.
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Insert);
        QCOMPARE(list->openEditor(), editor);
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), 0);
    }

    void saveStoresANewExamOncePerClassAndCode_data() { addKinds(); }
    // Uniqueness is per class and code: 8/K1 is saved next to a stored 7/K1, and the name is
    // stored upper-cased. A second 7/K1 is then refused, the focus moves to the code, and the row
    // stays in Insert.
    void saveStoresANewExamOncePerClassAndCode() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        openList(sbs);
        ScriptedDialogs dialogs;
        ClassExamEditor* editor = newExam();
        fill(editor, sbs, "8. Sınıf", "K1", "deneme sınavı", "abc");
        click(editor, "RzToolButton1");
        QCOMPARE(dialogs.texts(), QStringList());
        freeClosed();
        QVERIFY(!list->openEditor());
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Browse);
        // Reads the table itself, not the dataset, so this proves the row was written.
        QCOMPARE(fx->rows(QStringLiteral("select Sinif, SinavKd, SinavAdi from %1 order by Sinif")
                              .arg(sbs ? "SbsSnv" : "LgsSnv")),
                 (QStringList{"7|K1|DENEME", "8|K1|DENEME SINAVI"}));

        editor = newExam();
        fill(editor, sbs, "7. Sınıf", "K1", "İKİNCİ", "abc");
        click(editor, "RzToolButton1");
        // The two sentences of the message are joined by "\r".
        QCOMPARE(dialogs.texts(), QStringList{"Bu Sınav Kodu Daha Önce Kullanılmıştır.\r"
                                              "Lütfen Sınav Kodunu Değiştirip Tekrar Deneyiniz."});
        QCOMPARE(focusName(), QStringLiteral("SinavKd"));
        QCOMPARE(list->openEditor(), editor);
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Insert);
        // Query1 keeps the lookup it ran for the twin test, double space included, with the class
        // and code in quotes.
        QCOMPARE(
            fx->dm->Query1->text(),
            QStringLiteral("Select *  from %1 where (Sinif='7') and (SinavKd='K1')").arg(sbs ? "SbsSnv" : "LgsSnv"));
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), 2);
    }

    // SBS-TEOG tests the code as typed, LGS trimmed.
    void codeWithATrailingBlank_data() { addKinds(); }
    // Worked example: "K1 " against a stored 7/K1. SBS finds no twin and saves, giving 2 rows and
    // no message; LGS trims the code to "K1", refuses with one message and keeps 1 row.
    void codeWithATrailingBlank() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        openList(sbs);
        ScriptedDialogs dialogs;
        ClassExamEditor* editor = newExam();
        fill(editor, sbs, "7. Sınıf", "K1 ", "AD", "abc");
        click(editor, "RzToolButton1");
        QCOMPARE(dialogs.messages().size(), sbs ? 0 : 1);
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), sbs ? 2 : 1);
    }

    void editLocksClassAndCodeAndSkipsTheUniquenessTest_data() { addKinds(); }
    // Editing a stored row locks class and code and skips the twin test, so saving a changed name
    // over 7/K1 raises no message.
    void editLocksClassAndCodeAndSkipsTheUniquenessTest() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        openList(sbs);
        click(list.get(), "RzBitBtn2");
        ClassExamEditor* editor = list->openEditor();
        QVERIFY(editor && showActive(editor));
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Edit);
        QVERIFY(!control(editor, "SnfCombo")->isEnabled());
        QVERIFY(!control(editor, "SinavKd")->isEnabled());
        QCOMPARE(control<QComboBox>(editor, "SnfCombo")->currentText(), QStringLiteral("7. Sınıf"));

        // "Yeni Sınav Tanımları" while the editor is open: the same editor,
        // class and code open again.
        click(list.get(), "RzBitBtn1");
        // Pressing "new" while the editor is open reuses that same editor and opens class and code
        // again.
        QCOMPARE(list->openEditor(), editor);
        QVERIFY(control(editor, "SnfCombo")->isEnabled());
        QVERIFY(control(editor, "SinavKd")->isEnabled());
        // Closing with Image3 drops the unsaved insert: the state is back to Browse and the table
        // still holds one row.
        control<widgets::PictureBox>(editor, "Image3")->clicked();
        freeClosed();
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Browse);
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), 1);

        ScriptedDialogs dialogs;
        click(list.get(), "RzBitBtn2");
        editor = list->openEditor();
        QVERIFY(editor && showActive(editor));
        type(editor, "SinavAdi", "değişti");
        click(editor, "RzToolButton1");
        QCOMPARE(dialogs.texts(), QStringList());
        // The stored name is "değişti" in Turkish upper case, with dotted capital İ.
        QCOMPARE(fx->rows(QStringLiteral("select SinavAdi from %1").arg(sbs ? "SbsSnv" : "LgsSnv")),
                 QStringList{"DEĞİŞTİ"});
    }

    // A half-typed new definition is neither posted unchecked nor lost when
    // the list's buttons are pressed again.
    void pendingNewExamIsBroughtBack_data() { addKinds(); }
    // A half-typed new definition survives both list buttons: "new" hands back the same editor,
    // still in Insert with "K9" kept, and "edit" leaves the code open; nothing is stored.
    void pendingNewExamIsBroughtBack() {
        QFETCH(bool, sbs);
        openList(sbs);
        ClassExamEditor* editor = newExam();
        type(editor, "SinavKd", "K9");
        click(list.get(), "RzBitBtn1");
        QCOMPARE(list->openEditor(), editor);
        QCOMPARE(exams(sbs)->state(), db::Dataset::State::Insert);
        QCOMPARE(control<QLineEdit>(editor, "SinavKd")->text(), QStringLiteral("K9"));
        click(list.get(), "RzBitBtn2");
        QVERIFY(control(editor, "SinavKd")->isEnabled());
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), 0);
    }

    // A new definition refused as a twin is dropped by the list's buttons,
    // never saved, and "Sil" then acts on the stored row it names.
    void refusedExamIsNeverSavedByAMove_data() {
        // Each kind is crossed with three moves: the new button, a click on a grid row, and the
        // delete button.
        QTest::addColumn<bool>("sbs");
        QTest::addColumn<QString>("move");
        for (const bool sbs : {true, false})
            for (const char* move : {"Yeni", "row", "Sil"})
                QTest::addRow("%s %s", sbs ? "SBS" : "LGS", move) << sbs << QString(move);
    }
    // The list stands on K2 when the twin 7/K1 is refused. Whatever the move, the stored K1, its
    // result and the absence of the name "İKİZ" are checked at the end.
    void refusedExamIsNeverSavedByAMove() {
        QFETCH(bool, sbs);
        QFETCH(QString, move);
        addExam(sbs, "7", "K1");
        addExam(sbs, "7", "K2");
        addResult(sbs, "7", "K1", 1);
        openList(sbs);
        QVERIFY(exams(sbs)->Locate("SinavKd", "K2"));
        ScriptedDialogs dialogs;
        ClassExamEditor* editor = newExam();
        fill(editor, sbs, "7. Sınıf", "K1", "İKİZ", "abc");
        click(editor, "RzToolButton1");
        QCOMPARE(dialogs.texts().size(), 1);
        // "Yeni" starts a fresh insert, with the refused code cleared from the edit.
        if (move == "Yeni") {
            click(list.get(), "RzBitBtn1");
            QCOMPARE(exams(sbs)->state(), db::Dataset::State::Insert);
            QVERIFY(control<QLineEdit>(editor, "SinavKd")->text().isEmpty());
        } else if (move == "row") {
            // A click on the first cell of the first grid row leaves the insert and puts the
            // dataset back in Browse.
            auto* grid = control<widgets::DBGrid>(list.get(), "RzDBGrid1");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 0)).center());
            QCOMPARE(exams(sbs)->state(), db::Dataset::State::Browse);
        } else {
            // Delete is answered Yes; the question names K2, the stored current row, and K2 is the
            // row removed.
            dialogs.answer(QMessageBox::Yes);
            click(list.get(), "RzBitBtn3");
            QCOMPARE(dialogs.texts().last(),
                     QStringLiteral("K2 Nolu Sınavın Tüm Bilgileri ve Öğrenci Sonuçları SİLİNECEK EMİN MİSİNİZ ?"));
            QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv", "SinavKd='K2'"), 0);
        }
        // The refused twin was never written, and the first K1 and its result are untouched.
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv", "SinavKd='K1'"), 1);
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv", "SinavAdi='İKİZ'"), 0);
        QCOMPARE(fx->count(resultTable(sbs), "SinavKd='K1'"), 1);
    }

    void deleteRemovesTheExamWithItsResultsOnly_data() { addKinds(); }
    // Four results exist, but only the two of 7/K1 belong to the current exam. A No answer keeps
    // everything and the question is a warning; a Yes removes 7/K1 and its two results and keeps
    // 7/K2 and 8/K1.
    void deleteRemovesTheExamWithItsResultsOnly() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        addExam(sbs, "8", "K1");
        addResult(sbs, "7", "K1", 1);
        addResult(sbs, "7", "K1", 2);
        addResult(sbs, "8", "K1", 1);
        addResult(sbs, "7", "K2", 1);
        openList(sbs);
        // Class 7 holds only K1, so the question and the delete are about 7/K1.
        exams(sbs)->Locate("Sinif", "7");

        ScriptedDialogs dialogs;
        dialogs.answer(QMessageBox::No);
        click(list.get(), "RzBitBtn3");
        QCOMPARE(dialogs.texts(),
                 QStringList{"K1 Nolu Sınavın Tüm Bilgileri ve Öğrenci Sonuçları SİLİNECEK EMİN MİSİNİZ ?"});
        QCOMPARE(dialogs.messages()[0].kind, widgets::MessageKind::Warning);
        QCOMPARE(fx->count(resultTable(sbs)), 4);

        dialogs.answer(QMessageBox::Yes);
        click(list.get(), "RzBitBtn3");
        QCOMPARE(fx->rows(QStringLiteral("select Sinif from %1").arg(sbs ? "SbsSnv" : "LgsSnv")), QStringList{"8"});
        QCOMPARE(
            fx->rows(QStringLiteral("select Sinif, SinavKd from %1 order by Sinif, SinavKd").arg(resultTable(sbs))),
            (QStringList{"7|K2", "8|K1"}));
        // The results are deleted by a two-line SQL text that matches both class and code.
        QCOMPARE(fx->dm->Query1->SQL().lines(),
                 (QStringList{QStringLiteral("Delete From %1 where (Sinif ='7')").arg(sbs ? "SbsSonuc" : "LgsSonuc"),
                              "AND (Sinavkd ='K1')"}));
    }

    // The question comes without a test, with an empty code; then nothing
    // is deleted, not even results stored without class and code.
    void deleteOnAnEmptyListDeletesNothing_data() { addKinds(); }
    // A result stored with empty class and code must survive the question, even though the
    // question itself names an empty code.
    void deleteOnAnEmptyListDeletesNothing() {
        QFETCH(bool, sbs);
        addResult(sbs, "", "", 1);
        openList(sbs);
        ScriptedDialogs dialogs;
        click(list.get(), "RzBitBtn3");
        // The text begins with a space, because the code put in front of it is empty.
        QCOMPARE(dialogs.texts(),
                 QStringList{" Nolu Sınavın Tüm Bilgileri ve Öğrenci Sonuçları SİLİNECEK EMİN MİSİNİZ ?"});
        QCOMPARE(fx->count(resultTable(sbs)), 1);
    }

    void gridDeletionLeavesTheResults_data() { addKinds(); }
    // Deleting with the Delete key in the grid removes the exam row but leaves its student result,
    // unlike RzBitBtn3.
    void gridDeletionLeavesTheResults() {
        QFETCH(bool, sbs);
        addExam(sbs, "7", "K1");
        addResult(sbs, "7", "K1", 1);
        openList(sbs);
        ScriptedDialogs dialogs;
        auto* grid = control<widgets::DBGrid>(list.get(), "RzDBGrid1");
        grid->setFocus();
        // The grid has the focus, so the key press goes to the grid itself.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv"), 0);
        QCOMPARE(fx->count(resultTable(sbs)), 1);
    }

    // Saving or closing the editor brings the exam list forward, not
    // whichever window the teacher used before (the students, say).
    void editorReturnsToTheExamList_data() {
        QTest::addColumn<bool>("sbs");
        QTest::addColumn<bool>("save");
        QTest::newRow("sbs saved") << true << true;
        QTest::newRow("lgs saved") << false << true;
        QTest::newRow("sbs closed") << true << false;
    }
    // In an MDI area the student window is made active first and the exam list after it; whether
    // the editor saves or is closed, the list must come forward again and be maximized.
    void editorReturnsToTheExamList() {
        QFETCH(bool, sbs);
        QFETCH(bool, save);
        QMdiArea area;
        area.resize(1024, 700);
        area.show();
        ScriptedDialogs dialogs;
        // OpenWindow opens each window as an MDI child under its name, using the factory passed to
        // it.
        QWidget* students = OpenWindow(
            "OgrFrm", WindowKind::MdiChild, [] { return new QWidget; }, &area);
        QWidget* shown = OpenWindow(
            sbs ? "SBSSnv" : "LgsSnv", WindowKind::MdiChild,
            [sbs]() -> QWidget* {
                if (sbs)
                    return new TSBSSnv;
                return new TLgsSnv;
            },
            &area);
        auto* examList = qobject_cast<ClassExamList*>(shown);
        QVERIFY(examList);
        // The activation order matters: the student window is the one active before the list.
        area.setActiveSubWindow(SubWindowOf(students));
        area.setActiveSubWindow(SubWindowOf(examList));
        click(examList, "RzBitBtn1");
        ClassExamEditor* editor = examList->openEditor();
        QVERIFY(editor);
        // The editor opens as the active MDI child.
        QCOMPARE(area.activeSubWindow(), SubWindowOf(editor));
        if (save) {
            fill(editor, sbs, "8. Sınıf", "D9", "deneme", "abc");
            click(editor, "RzToolButton1");
            QCOMPARE(dialogs.texts(), QStringList());
        } else {
            // Closing without saving: D9 must not be stored.
            control<widgets::PictureBox>(editor, "Image3")->clicked();
        }
        freeClosed();
        QVERIFY(!examList->openEditor());
        QCOMPARE(area.activeSubWindow(), SubWindowOf(examList));
        // Besides becoming active again, the list's sub-window is maximized.
        QVERIFY(SubWindowOf(examList)->isMaximized());
        QCOMPARE(fx->count(sbs ? "SbsSnv" : "LgsSnv", "SinavKd = 'D9'"), save ? 1 : 0);
        examList->close();
        students->close();
        freeClosed();
    }

    void editorIsOneMaximisedMdiChild_data() { addKinds(); }
    // The editor takes its own maximized sub-window next to the list's; opening it again with
    // RzBitBtn2 adds no third window, and closing it leaves only the list.
    void editorIsOneMaximisedMdiChild() {
        QFETCH(bool, sbs);
        QMdiArea area;
        area.resize(1200, 800);
        area.show();
        openList(sbs);
        // addSubWindow wraps the list, which is why the end of the test releases it from the
        // unique_ptr.
        QMdiSubWindow* own = area.addSubWindow(list.get());
        own->showMaximized();
        click(list.get(), "RzBitBtn1");
        ClassExamEditor* editor = list->openEditor();
        QVERIFY(editor);
        QMdiSubWindow* sub = SubWindowOf(editor);
        QVERIFY(sub);
        QVERIFY(sub->isMaximized());
        QCOMPARE(area.subWindowList().size(), 2);
        // The edit button, pressed while the editor is open, reuses the editor.
        click(list.get(), "RzBitBtn2");
        QCOMPARE(area.subWindowList().size(), 2);
        QCOMPARE(list->openEditor(), editor);
        control<widgets::PictureBox>(editor, "Image3")->clicked();
        freeClosed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(area.subWindowList().size(), 1);
        // The pointer is released without deleting, so cleanup does not free the list a second
        // time.
        list.release(); // the MDI area owns it now
    }
};

// Creates the application, runs each slot, and pulls in the moc output that this file's Q_OBJECT
// class needs.
QTEST_MAIN(TestClassExams)
#include "tst_class_exams.moc"
