/*
 * Drives the answer-sheet window, TFormlar, through its buttons on a fresh data module holding
 * four students, and checks what it lists and what it prints. init installs a preview handler that
 * counts calls and copies the prepared report and its template name into previews, printed and
 * printedName, which the tests then read. Students are listed through the module's QOgrenci query,
 * whose SQL text and rows are compared directly. ScriptedDialogs collects the messages the window
 * raises, so tests can check warnings. cleanup deletes any open window before resetting the
 * handler, the dialogs and the fixture.
 */
#include "platform/db/query.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/messages.h"
#include "sheets/formlar.h"
#include "tests/common/controls.h"
#include "tests/common/datamodule.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The answer-sheet window on a data module with a few students.
class TestFormlar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsBlankWithNothingChosen();
    void codedChoiceEnablesTheList();
    void listeleSelectsTheStudents_data();
    void listeleSelectsTheStudents();
    void printsNothingWithoutAKind();
    void printsTheBlankTemplateOfTheKind_data();
    void printsTheBlankTemplateOfTheKind();
    void printsOneCodedSheetPerListedStudent();
    void codedPrintWithoutListeleTakesTheLastList();
    void uncodableNumbersAreWarnedAndPrintedUncoded();
    void longNamePrintsWholeOnEveryCodedSheet_data();
    void longNamePrintsWholeOnEveryCodedSheet();
    void emptyNumberDoesNotStopTheReport();
    void emptyListGivesAnEmptyReport();
    void closingClosesTheQueryAndFreesTheWindow();

private:
    // Every student gets the surname Kaya, so sheets read e.g. Ali Kaya; number is a QVariant so a
    // test can store a null number.
    void addStudent(const QVariant& number, const QString& sinif, const QString& sube, const QString& ad) {
        DataModuleFixture::put(*fx->dm->Togrenci,
                               {{"OgrNo", number}, {"Sinif", sinif}, {"Sube", sube}, {"Ad", ad}, {"Soyad", "Kaya"}});
    }
    // The window is held in a QPointer, so once it deletes itself the pointer reads null and the
    // delete in cleanup does nothing.
    TFormlar* open() {
        window = new TFormlar;
        window->show();
        return window;
    }
    void click(const char* name) { control<QAbstractButton>(window, name)->click(); }
    // The numbers of the students whose sheets the last preview held, from
    // the boxes of the number columns.
    QStringList printedNumbers() const {
        // A number is built from the texts of boxes L2, L3 and L4 in print order and closed by L5,
        // e.g. texts 0, 3, 0 then 5 give 0305; a sheet whose boxes carry no text gives one empty
        // string. current starts empty on each page, so digits never carry across pages.
        QStringList numbers;
        for (const auto& page : printed.pages) {
            QString current;
            for (const auto& item : page.items) {
                const QString& name = item.object.name;
                if (name == "L2" || name == "L3" || name == "L4")
                    current += item.object.text;
                if (name == "L5") {
                    numbers << current + item.object.text;
                    current.clear();
                }
            }
        }
        return numbers;
    }

    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<widgets::ScriptedDialogs> dialogs;
    QPointer<TFormlar> window;
    // Copy of the last prepared report, replaced by each preview and emptied in init.
    report::PreparedReport printed;
    QString printedName;
    int previews = 0;
};

void TestFormlar::init() {
    fx = std::make_unique<DataModuleFixture>();
    dialogs = std::make_unique<widgets::ScriptedDialogs>();
    // Four students over two classes and branches; the listing tests expect them back ordered by
    // class, branch and number.
    addStudent(305, "8", "A", "Ali");
    addStudent(7, "8", "A", "Ayşe");
    addStudent(1234, "8", "B", "Can");
    addStudent(42, "7", "A", "Elif");
    previews = 0;
    printed = {};
    printedName.clear();
    // Set before any window opens, so every print a test triggers is recorded here.
    TFormlar::setPreviewHandler([this](report::Report& r) {
        ++previews;
        printed = r.prepared();
        printedName = r.content().name;
    });
}

void TestFormlar::cleanup() {
    // Deleting a null QPointer does nothing, so a window already freed by closing passes through.
    delete window;
    TFormlar::setPreviewHandler({});
    dialogs.reset();
    fx.reset();
}

void TestFormlar::startsBlankWithNothingChosen() {
    open();
    QCOMPARE(window->objectName(), QStringLiteral("Formlar"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Formlar"));
    // Index 0 is the uncoded choice, matching the kodItem0 text below.
    QCOMPARE(window->kodItemIndex(), 0);
    QCOMPARE(control<QRadioButton>(window, "kodItem0")->text(), QStringLiteral("Kodsuz"));
    QCOMPARE(control<QRadioButton>(window, "kodItem1")->text(), QStringLiteral("Kodlanmış"));
    // No sheet kind starts chosen, and each radio's text is the caption its description gives.
    for (const sheets::SheetDescription& d : sheets::sheetDescriptions()) {
        auto* radio = control<QRadioButton>(window, qPrintable(d.radioName));
        QVERIFY(!radio->isChecked());
        QCOMPARE(radio->text(), d.caption);
    }
    QCOMPARE(control<QPushButton>(window, "Button1")->text(), QStringLiteral("Seçilen Formu Yazdır"));
    QCOMPARE(control<QPushButton>(window, "Button2")->text(), QStringLiteral("Listele"));
    QCOMPARE(control<QPushButton>(window, "Button3")->text(), QStringLiteral("Kapat"));
    // The class and branch fields and Listele start disabled while the uncoded choice holds.
    QVERIFY(!control(window, "SinifEdt")->isEnabled());
    QVERIFY(!control(window, "SubeEdt")->isEnabled());
    QVERIFY(!control(window, "Button2")->isEnabled());
    auto* grid = control<widgets::DBGrid>(window, "liste");
    QStringList headings;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headings << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Numara", "Sınıf", "Şube", "Ad", "Soyad"}));
}

void TestFormlar::codedChoiceEnablesTheList() {
    open();
    click("kodItem1");
    QCOMPARE(window->kodItemIndex(), 1);
    QVERIFY(control(window, "SinifEdt")->isEnabled());
    QVERIFY(control(window, "SubeEdt")->isEnabled());
    QVERIFY(control(window, "Button2")->isEnabled());
    click("Button2");
    // Listele opens QOgrenci even with both fields empty.
    QVERIFY(fx->dm->QOgrenci->Active());
    click("kodItem0");
    QVERIFY(!control(window, "SinifEdt")->isEnabled());
    QVERIFY(!control(window, "Button2")->isEnabled());
    // Switching back leaves the list open.
    QVERIFY(fx->dm->QOgrenci->Active());
}

void TestFormlar::listeleSelectsTheStudents_data() {
    QTest::addColumn<QString>("sinif");
    QTest::addColumn<QString>("sube");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("numbers");
    // The expected SQL is compared character for character, including newlines and the space
    // before the branch clause. Rows come ordered by class, branch, then number: class 7's 42
    // comes first, and within 8A, 7 precedes 305.
    QTest::newRow("everyone") << ""
                              << ""
                              << "Select * From Ogrenci Where 1=1 \nOrder By Sinif,Sube,OgrNo"
                              << QStringList{"42", "7", "305", "1234"};
    QTest::newRow("class") << "8"
                           << ""
                           << "Select * From Ogrenci Where 1=1 \nAnd Sinif='8'\nOrder By Sinif,Sube,OgrNo"
                           << QStringList{"7", "305", "1234"};
    QTest::newRow("class and branch")
        << "8"
        << "A"
        << "Select * From Ogrenci Where 1=1 \nAnd Sinif='8'\n And Sube='A'\nOrder By Sinif,Sube,OgrNo"
        << QStringList{"7", "305"};
    QTest::newRow("branch alone") << ""
                                  << "A"
                                  << "Select * From Ogrenci Where 1=1 \n And Sube='A'\nOrder By Sinif,Sube,OgrNo"
                                  << QStringList{"42", "7", "305"};
    QTest::newRow("nobody") << "9"
                            << ""
                            << "Select * From Ogrenci Where 1=1 \nAnd Sinif='9'\nOrder By Sinif,Sube,OgrNo"
                            << QStringList{};
    // The quotes typed into the class are doubled in the SQL, so the whole text is one class value
    // that no student has and the list is empty.
    QTest::newRow("quote in the class")
        << "8' Or '1'='1"
        << ""
        << "Select * From Ogrenci Where 1=1 \nAnd Sinif='8'' Or ''1''=''1'\nOrder By Sinif,Sube,OgrNo" << QStringList{};
}

void TestFormlar::listeleSelectsTheStudents() {
    QFETCH(QString, sinif);
    QFETCH(QString, sube);
    QFETCH(QString, sql);
    QFETCH(QStringList, numbers);
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), sinif);
    typeKeys(control(window, "SubeEdt"), sube);
    click("Button2");
    db::Query* q = fx->dm->QOgrenci;
    QCOMPARE(q->text(), sql);
    QVERIFY(q->Active());
    QStringList listed;
    // Walks the query from its first row to its end, collecting each number as text.
    for (q->First(); !q->Eof(); q->Next())
        listed << q->FieldByName("OgrNo")->AsString();
    QCOMPARE(listed, numbers);
    QCOMPARE(control<widgets::DBGrid>(window, "liste")->model()->rowCount(), numbers.size());
    // A listing, even an empty one, raises no message.
    QVERIFY(dialogs->messages().isEmpty());
}

void TestFormlar::printsNothingWithoutAKind() {
    open();
    // Printing with no kind chosen, first uncoded and then coded, gives no preview and no message.
    click("Button1");
    click("kodItem1");
    click("Button1");
    QCOMPARE(previews, 0);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestFormlar::printsTheBlankTemplateOfTheKind_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sheets");
    // The sheets column is how many Cerceve items one blank page holds: four for the R40 kinds,
    // two for the others.
    QTest::newRow("ABCDE") << "ABCDE"
                           << "R40_ABCDE_KODSUZ" << 4;
    QTest::newRow("ABC") << "ABC"
                         << "R40_ABC_KODSUZ" << 4;
    QTest::newRow("SBS") << "SBS"
                         << "SBS_Kodsuz" << 2;
    QTest::newRow("TEOG2") << "TEOG2"
                           << "Teog2_Kodsuz" << 2;
    QTest::newRow("LGS1") << "LGS1"
                          << "LGS1_Kodsuz" << 2;
}

void TestFormlar::printsTheBlankTemplateOfTheKind() {
    QFETCH(QString, radio);
    QFETCH(QString, name);
    QFETCH(int, sheets);
    open();
    click(qPrintable(radio));
    click("Button1");
    QCOMPARE(previews, 1);
    QCOMPARE(printedName, name);
    QCOMPARE(printed.pageCount(), 1);
    int frames = 0;
    // Each item whose name starts with Cerceve adds one, as the bool converts to 0 or 1.
    for (const auto& item : printed.pages[0].items)
        frames += item.object.name.startsWith("Cerceve");
    QCOMPARE(frames, sheets);
    // Printed afresh each time.
    click("Button1");
    // A second print gives a second preview of still one page, so pages do not pile up across
    // prints.
    QCOMPARE(previews, 2);
    QCOMPARE(printed.pageCount(), 1);
}

void TestFormlar::printsOneCodedSheetPerListedStudent() {
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "8");
    click("Button2");
    click("ABCD");
    click("Button1");
    QCOMPARE(printedName, QStringLiteral("R40_ABCD_KODLU"));
    // Class 8 lists 7, 305 and 1234, printed in list order and zero-padded to four digits.
    QCOMPARE(printedNumbers(), (QStringList{"0007", "0305", "1234"}));
    QCOMPARE(printed.pageCount(), 1);
    QVERIFY(printed.pageLines(0).join(' ').contains("Ali Kaya"));
    click("LGS2");
    click("Button1");
    QCOMPARE(printedName, QStringLiteral("LGS2_Kodlu"));
    // The same three students take two pages on LGS2 but one on ABCD, with the same numbers.
    QCOMPARE(printed.pageCount(), 2);
    QCOMPARE(printedNumbers(), (QStringList{"0007", "0305", "1234"}));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestFormlar::codedPrintWithoutListeleTakesTheLastList() {
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "8");
    typeKeys(control(window, "SubeEdt"), "B");
    click("Button2");
    window->close();
    // Runs pending deferred deletes, so a window that deletes itself on close is freed here rather
    // than later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!fx->dm->QOgrenci->Active());
    open();
    click("kodItem1");
    click("SBS");
    click("Button1");
    // The query was closed, yet the new window prints the class 8, branch B student, 1234, from
    // the list chosen in the closed window.
    QCOMPARE(printedNumbers(), QStringList{"1234"});
}

void TestFormlar::uncodableNumbersAreWarnedAndPrintedUncoded() {
    // 12345 has five digits, one more than the four number columns hold; the message gives the
    // range 1 to 9999.
    addStudent(12345, "6", "C", "Deniz");
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "6");
    click("Button2");
    click("ABCDE");
    click("Button1");
    QCOMPARE(previews, 1);
    QCOMPARE(printed.pageCount(), 1);
    // The sheet is there, with the name but no number marks or digits.
    QCOMPARE(printedNumbers(), QStringList{""});
    int marks = 0;
    for (const auto& item : printed.pages[0].items)
        marks += sheets::markColumn(item.object.name) >= 0;
    QCOMPARE(marks, 0);
    QVERIFY(printed.pageLines(0).join(' ').contains("Deniz Kaya"));
    // Exactly one warning for the class, and it names the number.
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(dialogs->messages().first().kind, widgets::MessageKind::Warning);
    QVERIFY(dialogs->lastText().contains("12345"));
    // Four columns cannot hold the number: the student cannot code it himself.
    QVERIFY(dialogs->lastText().contains("okuyucu bu formları öğrencileriyle eşleştiremez"));
    QVERIFY(dialogs->lastText().contains("1 ile 9999 arasında bir numara veriniz"));
    // The text telling the student to code the number himself must not appear.
    QVERIFY(!dialogs->lastText().contains("kendisi kodlamalıdır"));
}

void TestFormlar::longNamePrintsWholeOnEveryCodedSheet_data() {
    QTest::addColumn<QString>("kind");
    // Every coded kind, including ABCD, LGS and TEOG1, which have no row in the blank-template
    // test.
    for (const char* kind : {"ABCDE", "ABCD", "ABC", "SBS", "TEOG1", "TEOG2", "LGS", "LGS1", "LGS2"})
        QTest::newRow(kind) << kind;
}

// A 41-character name prints whole in the student block of every coded
// sheet: the text shrinks to fit its strip instead of being cut.
void TestFormlar::longNamePrintsWholeOnEveryCodedSheet() {
    QFETCH(QString, kind);
    // The widest first name and surname the student table holds.
    const QString name = "Fatma Ayşegül Şükran", surname = "Çağlayanoğlu-İşcanlı";
    // Checks the test data itself: 20 characters, a space and 20 more.
    QCOMPARE((name + " " + surname).size(), 41);
    // Number 9999, the largest four columns hold, alone in class 5.
    DataModuleFixture::put(*fx->dm->Togrenci,
                           {{"OgrNo", 9999}, {"Sinif", "5"}, {"Sube", "Ğ"}, {"Ad", name}, {"Soyad", surname}});
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "5");
    click("Button2");
    click(qPrintable(kind));
    click("Button1");
    QCOMPARE(printedNumbers(), QStringList{"9999"});
    QStringList texts;
    for (const auto& item : printed.pages[0].items)
        texts << item.object.text;
    // The full name must be one printed text; on failure the texts containing Fatma are shown.
    QVERIFY2(texts.contains(name + " " + surname), qPrintable(texts.filter("Fatma").join('\n')));
    QStringList cut;
    // cutTexts names each object whose text did not print whole, with that text; the list must be
    // empty.
    for (const report::CutText& c : printed.cutTexts)
        cut << c.object + ": " + c.text;
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestFormlar::emptyNumberDoesNotStopTheReport() {
    // A student with a null number, expected first in the printed list, before 88.
    addStudent(QVariant(), "5", "A", "Mert");
    addStudent(88, "5", "A", "Zeynep");
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "5");
    click("Button2");
    click("LGS");
    click("Button1");
    QCOMPARE(previews, 1);
    // Both sheets print: the null number gives an empty entry, and the message marks it (boş).
    QCOMPARE(printedNumbers(), (QStringList{"", "0088"}));
    QVERIFY(dialogs->lastText().contains("(boş)"));
}

void TestFormlar::emptyListGivesAnEmptyReport() {
    open();
    click("kodItem1");
    typeKeys(control(window, "SinifEdt"), "9");
    click("Button2");
    click("TEOG1");
    click("Button1");
    QCOMPARE(previews, 1);
    // Class 9 lists nobody, yet the report still previews once, with no sheets and no message.
    QVERIFY(printedNumbers().isEmpty());
    QVERIFY(dialogs->messages().isEmpty());
}

void TestFormlar::closingClosesTheQueryAndFreesTheWindow() {
    open();
    click("kodItem1");
    click("Button2");
    QVERIFY(fx->dm->QOgrenci->Active());
    click("Button3");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Kapat freed the window once deferred deletes ran, so the QPointer reads null, and it closed
    // the query.
    QVERIFY(window.isNull());
    QVERIFY(!fx->dm->QOgrenci->Active());
}

QTEST_MAIN(TestFormlar)
#include "tst_formlar.moc"
