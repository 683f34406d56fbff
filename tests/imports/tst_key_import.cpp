/*
 * Tests the import of exam answer keys from a spreadsheet into the SnvTanim definitions. It checks
 * how KeyFromCells joins a key from cells and how ImportKttKeys inserts, overwrites after a
 * question or skips rows. It also checks how the TExcelToSnv window validates its inputs and runs
 * the import. The Fixture adds two lessons and one existing TÜRKÇE definition, K1, and its run()
 * answers questions from a scripted list. Sheets are built in memory with sheetOf, except in the
 * window test, which writes a real .xlsx workbook read through the helper program set in
 * initTestCase.
 */
#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "platform/widgets/lookupcombo.h"
#include "platform/widgets/messages.h"
#include "records/exceltosnv.h"
#include "records/kttsnvfrm.h"
#include "tests/common/fixture.h"
#include "tests/imports/importfixture.h"
#include "tests/spreadsheet/testworkbook.h"

using importtest::sheetOf;
using widgets::ScriptedDialogs;

namespace {

// The fixed day passed to the import as today, so the stored exam date can be checked.
const QDate Today(2026, 12, 12);

// Each test starts from the data module's fixture plus two lessons and one existing definition: K1
// of TÜRKÇE, with its own keys A and B, maximum 50 and DY 4, so updates can be told apart from
// inserts.
struct Fixture : DataModuleFixture {
    QStringList questions;
    QList<bool> answers; // in turn; Yes when used up

    Fixture() {
        // A failure in the base fixture's setup leaves nothing to add to.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(exec("INSERT INTO Dersler (DersAdi) VALUES ('MATEMATİK'), ('TÜRKÇE')"));
        QVERIFY(exec("INSERT INTO SnvTanim (Ders, SinavKd, SinavAdi, CevapA, CevapB, MaxPuan, DY) VALUES "
                     "('TÜRKÇE', 'K1', 'ESKİ', 'EEEE', 'DDDD', 50, 4)"));
        // Refreshed so the datasets see the rows just inserted through SQL.
        QVERIFY(dm->TDers->Refresh());
        QVERIFY(dm->TSnvTanim->Refresh());
    }
    records::ImportResult run(const spreadsheet::Sheet& sheet, const KeyImport& import) {
        return ImportKttKeys(
            sheet, import, dm->TSnvTanim,
            [this](const QString& question) {
                questions << question;
                return answers.isEmpty() ? true : answers.takeFirst();
            },
            Today);
    }
    QString field(const QString& lesson, const QString& code, const QString& name) {
        return value(QStringLiteral("SELECT %1 FROM SnvTanim WHERE Ders='%2' AND SinavKd='%3'").arg(name, lesson, code))
            .toString();
    }
};

// Builds an import for the given lesson over sheet rows first to last, counted from 1, leaving the
// column choices as KeyImport sets them.
KeyImport rows(const QString& lesson, int first, int last) {
    KeyImport import;
    import.lesson = lesson;
    import.firstRow = first;
    import.lastRow = last;
    return import;
}

} // namespace

class TestKeyImport : public QObject {
    Q_OBJECT

private slots:
    // Every import here reads workbooks through the helper program built with the tests.
    void initTestCase() { importtest::useBuiltHelper(); }

    void keyFromCells_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("key");
        // Cells after the empty one are ignored, so the key ends at ABCDEA.
        QTest::newRow("six letters then empty") << QStringList{"A", "B", "C", "D", "E", "A", "", "C"} << "ABCDEA";
        QTest::newRow("cells trimmed, several characters each") << QStringList{" A ", "BC", "D"} << "ABCD";
        // A cell holding only whitespace counts as blank.
        QTest::newRow("a blank cell ends the key") << QStringList{"A", "   ", "B"} << "A";
        QTest::newRow("none") << QStringList{"", "A"} << "";
        QStringList many;
        for (int i = 0; i < 50; ++i)
            many << QString(QChar('A' + i % 5));
        // Of 50 cells, only the letters of the first 46 make up the key.
        QTest::newRow("cut after 46 cells") << many << many.mid(0, 46).join("");
    }
    void keyFromCells() {
        QFETCH(QStringList, cells);
        QStringList row{"K", "AD"};
        // The row holds "K" and "AD" in columns A and B, so the key cells start at column 3 of
        // sheet row 4, the row and column KeyFromCells is given.
        const auto sheet = sheetOf({row + cells}, 4);
        QTEST(KeyFromCells(sheet, 4, 3), "key");
    }

    // A new definition of the chosen lesson with the defaults and the key.
    void newDefinition() {
        FIXTURE(f);
        // Row 1 is a header and is left out by starting at row 2; the code and name of D1 are
        // trimmed when stored.
        const auto sheet = sheetOf({{"KOD", "AÇIKLAMA", "1", "2"},
                                    {" D1 ", " Birinci Deneme ", "A", "B", "C", "D", "E", "A", "", "B"},
                                    {"D2", "İkinci", "c", "d"}});
        const records::ImportResult r = f.run(sheet, rows("MATEMATİK", 2, 3));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.inserted, 2);
        QVERIFY(f.questions.isEmpty());
        QCOMPARE(f.field("MATEMATİK", "D1", "CevapA"), QStringLiteral("ABCDEA"));
        QCOMPARE(f.field("MATEMATİK", "D1", "SinavAdi"), QStringLiteral("Birinci Deneme"));
        // Fields the sheet does not give take defaults: DY 0, MaxPuan 100 and an empty B key.
        QCOMPARE(f.field("MATEMATİK", "D1", "DY").toInt(), 0);
        QCOMPARE(f.field("MATEMATİK", "D1", "MaxPuan").toDouble(), 100.0);
        QCOMPARE(f.field("MATEMATİK", "D1", "CevapB"), QString());
        QCOMPARE(f.field("MATEMATİK", "D2", "CevapA"), QStringLiteral("cd"));
        QVERIFY(f.dm->TSnvTanim->Locate("SinavKd", "D1"));
        // The exam date is the day handed to the import, not the clock's.
        QCOMPARE(f.dm->TSnvTanim->FieldByName("SinavTar")->AsDate(), Today);
    }

    // Columns of the edits: code, name and key elsewhere.
    void otherColumns() {
        FIXTURE(f);
        // Columns count from 1: the code is in column 5 ("KX") and the name in column 6 ("Ad").
        // The key starts in column 2, where "A", "B" and then the empty column 4 give "AB".
        const auto sheet = sheetOf({{"", "A", "B", "", "KX", "Ad"}});
        KeyImport import = rows("TÜRKÇE", 1, 1);
        import.codeColumn = 5;
        import.nameColumn = 6;
        import.keyColumn = 2;
        QVERIFY(f.run(sheet, import).ok);
        QCOMPARE(f.field("TÜRKÇE", "KX", "CevapA"), QStringLiteral("AB"));
        QCOMPARE(f.field("TÜRKÇE", "KX", "SinavAdi"), QStringLiteral("Ad"));
    }

    // The same code in the same lesson is asked about; Yes rewrites every
    // field and puts the new key in place of the old one, keeping keys B-D.
    void existingDefinition_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void existingDefinition() {
        QFETCH(bool, yes);
        FIXTURE(f);
        // One answer, Yes or No, for the single question about K1.
        f.answers = {yes};
        const auto sheet = sheetOf({{"K1", "YENİ", "A", "B"}});
        const records::ImportResult r = f.run(sheet, rows("TÜRKÇE", 1, 1));
        QVERIFY(r.ok);
        // The question names the code and breaks its line with a carriage return.
        QCOMPARE(f.questions, QStringList{"K1 Nolu Sınav Kaydı Zaten Mevcut\rBu Kaydı Değiştirmek İstiyor musunuz ?"});
        QCOMPARE(f.count("SnvTanim"), 1);
        QCOMPARE(f.field("TÜRKÇE", "K1", "CevapA"), yes ? QStringLiteral("AB") : QStringLiteral("EEEE"));
        QCOMPARE(f.field("TÜRKÇE", "K1", "SinavAdi"), yes ? QStringLiteral("YENİ") : QStringLiteral("ESKİ"));
        // Yes also resets the maximum and DY to the new defaults, while No leaves the whole old
        // definition.
        QCOMPARE(f.field("TÜRKÇE", "K1", "MaxPuan").toDouble(), yes ? 100.0 : 50.0);
        QCOMPARE(f.field("TÜRKÇE", "K1", "DY").toInt(), yes ? 0 : 4);
        // The B key is kept in both cases.
        QCOMPARE(f.field("TÜRKÇE", "K1", "CevapB"), QStringLiteral("DDDD"));
    }

    // A second run over the same sheet asks once per row and adds nothing.
    void secondRunAsksPerRow() {
        FIXTURE(f);
        const auto sheet = sheetOf({{"S1", "a", "A"}, {"S2", "b", "B"}, {"S3", "c", "C"}});
        QVERIFY(f.run(sheet, rows("MATEMATİK", 1, 3)).ok);
        QVERIFY(f.questions.isEmpty());
        // The answers go to the three questions in row order; the No leaves S2 as it was, so two
        // rows count as updated.
        f.answers = {true, false, true};
        const records::ImportResult r = f.run(sheet, rows("MATEMATİK", 1, 3));
        QCOMPARE(f.questions.size(), 3);
        QCOMPARE(r.updated, 2);
        QCOMPARE(r.inserted, 0);
        QCOMPARE(f.count("SnvTanim", "Ders='MATEMATİK'"), 3);
    }

    // The lesson is the window's, whatever lesson filter the definitions
    // dataset has; the filter is back afterwards.
    void lessonFilterLeftOn() {
        FIXTURE(f);
        // The dataset is filtered to a different lesson from the one the import writes into.
        f.dm->TSnvTanim->setFilter("Ders='MATEMATİK'");
        QVERIFY(f.dm->TSnvTanim->setFiltered(true));
        const auto sheet = sheetOf({{"K1", "x", "A"}});
        QVERIFY(f.run(sheet, rows("TÜRKÇE", 1, 1)).ok);
        // TÜRKÇE K1 exists outside the filter, yet it is found and asked about; the answer list is
        // empty, so the answer is Yes and nothing is added.
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.count("SnvTanim"), 1);
        // MATEMATİK has no K1, so this run inserts without asking and the question count stays at
        // 1.
        QVERIFY(f.run(sheet, rows("MATEMATİK", 1, 1)).ok);
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.count("SnvTanim", "SinavKd='K1'"), 2);
        QVERIFY(f.dm->TSnvTanim->Filtered());
        QCOMPARE(f.dm->TSnvTanim->Filter(), QStringLiteral("Ders='MATEMATİK'"));
    }

    // Rows without a code or a key create nothing; the ones with something
    // in them are named, blank rows are not.
    void rowsWithoutCodeOrKey() {
        FIXTURE(f);
        // Row 2 is empty, row 3 has no code and row 4 has no key; rows 1 and 5 are complete.
        const auto sheet = sheetOf({{"A1", "x", "A"}, {}, {"", "adsız", "B"}, {"A4", "anahtarsız"}, {"A5", "y", "C"}});
        const records::ImportResult r = f.run(sheet, rows("TÜRKÇE", 1, 5));
        QVERIFY(r.ok);
        QCOMPARE(r.inserted, 2);
        const QString empty = QStringLiteral("Sınav Kodu ya da Cevap Anahtarı Boş.");
        // Skipped rows carry their sheet row number, and the empty row 2 is not listed.
        QCOMPARE(r.skipped, (QList<records::SkippedRow>{{3, empty}, {4, empty}}));
        QCOMPARE(f.count("SnvTanim", "SinavKd=''"), 0);
        // The summary joins its parts with \r, one line per skipped row.
        QCOMPARE(records::ImportSummary(r), "Aktarım Tamamlandı.\r2 Kayıt Eklendi, 0 Kayıt Güncellendi, 2 Satır "
                                            "Aktarılmadı.\r3. Satır: " +
                                                empty + "\r4. Satır: " + empty);
    }

    // A key longer than the field holds is refused, naming its row, rather
    // than cut to another key.
    void longKeyRefused() {
        FIXTURE(f);
        QStringList tooLong{"U1", "uzun"};
        QStringList longest{"U2", "sınır"};
        // 26 cells of four letters make 104 characters, over the limit of 100; 25 cells make
        // exactly 100 and pass.
        for (int i = 0; i < 26; ++i)
            tooLong << "ABCD";
        for (int i = 0; i < 25; ++i)
            longest << "ABCD";
        const records::ImportResult r = f.run(sheetOf({tooLong, longest}), rows("TÜRKÇE", 1, 2));
        QVERIFY(r.ok);
        QCOMPARE(r.skipped, (QList<records::SkippedRow>{
                                {1, QStringLiteral("Cevap Anahtarı 104 Karakter; En Çok 100 Karakter Olabilir.")}}));
        QCOMPARE(f.count("SnvTanim", "SinavKd='U1'"), 0);
        QCOMPARE(f.count("SnvTanim", "SinavKd='U2' AND length(CevapA)=100"), 1);
    }

    // A lesson name longer than the field is stored cut; importing it again
    // finds the definition instead of adding a twin.
    void longLessonFoundAgain() {
        FIXTURE(f);
        const QString lesson = QStringLiteral("DİN KÜLTÜRÜ VE AHLAK BİLGİSİ");
        QVERIFY(f.exec(QStringLiteral("INSERT INTO Dersler (DersAdi) VALUES ('%1')").arg(lesson)));
        const auto sheet = sheetOf({{"D1", "x", "A"}});
        QVERIFY(f.run(sheet, rows(lesson, 1, 1)).ok);
        QVERIFY(f.run(sheet, rows(lesson, 1, 1)).ok);
        // The second run finds the definition stored under the cut name and asks about it once,
        // instead of adding it again.
        QCOMPARE(f.questions.size(), 1);
        QCOMPARE(f.count("SnvTanim", "SinavKd='D1'"), 1);
    }

    // Each row leaves one input wrong and gives the message expected and, where set, the edit that
    // should get the focus. An empty file text leaves the path empty; any other value uses a path
    // that does not exist.
    void windowChecks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no file") << ""
                                 << "TÜRKÇE"
                                 << "1"
                                 << "1"
                                 << "Lütfen Dosya Seçiniz"
                                 << "";
        QTest::newRow("no lesson") << "f"
                                   << ""
                                   << "1"
                                   << "1"
                                   << "Lütfen Sınavları Oluşturacağımız Dersi Seçiniz."
                                   << "";
        // A lesson that is not among the fixture's lessons counts as no lesson chosen.
        QTest::newRow("lesson not in the list") << "f"
                                                << "FELSEFE"
                                                << "1"
                                                << "1"
                                                << "Lütfen Sınavları Oluşturacağımız Dersi Seçiniz."
                                                << "";
        QTest::newRow("no first row") << "f"
                                      << "TÜRKÇE"
                                      << "0"
                                      << "1"
                                      << "Lütfen Transfere Başlayacağımız Satırı Seçiniz"
                                      << "BasSatir";
        // An empty last row gets the same message as a missing first row.
        QTest::newRow("no last row") << "f"
                                     << "TÜRKÇE"
                                     << "1"
                                     << ""
                                     << "Lütfen Transfere Başlayacağımız Satırı Seçiniz"
                                     << "BitSatir";
        QTest::newRow("last before first") << "f"
                                           << "TÜRKÇE"
                                           << "3"
                                           << "2"
                                           << "Bitiş Satırı Başlangıç Satırından Küçük Olamaz"
                                           << "BitSatir";
        // Every field is valid, so only the file's absence is left to report.
        QTest::newRow("missing file") << "f"
                                      << "TÜRKÇE"
                                      << "1"
                                      << "2"
                                      << "Excel dosyası bulunamadı: /yok/sinav.xlsx"
                                      << "";
    }
    void windowChecks() {
        QFETCH(QString, file);
        QFETCH(QString, lesson);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, focus);
        FIXTURE(f);
        // ScriptedDialogs collects the message boxes' texts so the test can read them.
        ScriptedDialogs dialogs;
        TExcelToSnv w;
        w.show();
        // The window is made active so that setting and checking focus work on it.
        QApplication::setActiveWindow(&w);
        w.findChild<QLineEdit*>("Filename")->setText(file.isEmpty() ? QString() : QStringLiteral("/yok/sinav.xlsx"));
        w.findChild<widgets::LookupComboBox*>("Ders")->setValue(lesson);
        w.findChild<QLineEdit*>("BasSatir")->setText(first);
        w.findChild<QLineEdit*>("BitSatir")->setText(last);
        w.findChild<QLineEdit*>("SinavAd")->setFocus(); // the path is read on leaving its edit
        // Messages raised while filling the fields are dropped, so only the click's message is
        // counted.
        dialogs.clear();
        w.findChild<QPushButton*>("RzBitBtn6")->click();
        QCOMPARE(dialogs.messages().size(), 1);
        QTEST(dialogs.lastText(), "message");
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        // A failed check leaves the dialog open with result Rejected, and SnvTanim holds only the
        // fixture's one definition.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(f.count("SnvTanim"), 1);
        // Closes any popup the lesson combo left open before the window goes.
        w.findChild<widgets::LookupComboBox*>("Ders")->hidePopup();
    }

    // The definition window's button opens the import modally; it is freed
    // when it closes.
    void openedFromDefinitionWindow() {
        FIXTURE(f);
        TKTTSNVFRM definitions;
        QPointer<QWidget> opened;
        QString title;
        // The zero-delay timer fires inside the modal loop that the click starts, and there it
        // finds the import as the active modal widget.
        QTimer::singleShot(0, [&] {
            opened = qobject_cast<TExcelToSnv*>(QApplication::activeModalWidget());
            if (opened) {
                title = opened->windowTitle();
                // Rejecting ends the modal loop, so click() returns.
                static_cast<QDialog*>(opened.data())->reject();
            }
        });
        definitions.findChild<QAbstractButton*>("RzToolButton6")->click();
        QCOMPARE(title, QStringLiteral("Excel'den Sınav Parametrelerinin Oluşturulması"));
        // The null QPointer shows the dialog was deleted once it closed, not kept as a child.
        QVERIFY(opened.isNull());
        QVERIFY(definitions.findChildren<TExcelToSnv*>().isEmpty());
    }

    // The window over an .xlsx file: starting texts, preview, the import.
    void window() {
        FIXTURE(f);
        QTemporaryDir dir;
        testbook::Xlsx book;
        // A cover sheet comes first, so the import must use the sheet number typed in Sayfa, here
        // 2.
        book.addSheet("Kapak");
        const int s = book.addSheet("Sınavlar");
        // Rows start at sheet row 1 with a header, then M1 with key ABC, then K1, which already
        // exists in TÜRKÇE.
        book.rows(s, 1, {{"KOD", "AD"}, {"M1", "Deneme 1", "A", "B", "C"}, {"K1", "Türkçe", "E"}});
        const QString file = dir.filePath("sinav.xlsx");
        QVERIFY(book.write(file));

        ScriptedDialogs dialogs;
        TExcelToSnv w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Excel'den Sınav Parametrelerinin Oluşturulması"));
        const auto text = [&](const char* name) { return w.findChild<QLineEdit*>(name)->text(); };
        // Starting texts are sheet 1, code in column 1, name in 2, key from 3, and rows 0 to 0,
        // which the transfer refuses until they are changed.
        QCOMPARE(text("Sayfa"), QStringLiteral("1"));
        QCOMPARE(text("SinavNo"), QStringLiteral("1"));
        QCOMPARE(text("SinavAd"), QStringLiteral("2"));
        QCOMPARE(text("CevapBas"), QStringLiteral("3"));
        QCOMPARE(text("BasSatir"), QStringLiteral("0"));
        QCOMPARE(text("BitSatir"), QStringLiteral("0"));
        QCOMPARE(w.findChild<QPushButton*>("RzBitBtn6")->text(), QStringLiteral("Transfer İşlemine Başla"));
        auto* lessons = w.findChild<widgets::LookupComboBox*>("Ders");
        // The combo lists the fixture's two lessons.
        QCOMPARE(lessons->count(), 2);

        w.findChild<QLineEdit*>("Sayfa")->setText("2");
        // The next file dialog is answered with the workbook's path, and clicking the button loads
        // the workbook into the preview.
        dialogs.chooseFile(file);
        w.findChild<QToolButton*>("FilenameButton")->click();
        // Preview cells count from 1: row 2, column 1 holds the code M1, and column 5 holds the
        // last key letter.
        QCOMPARE(w.preview()->text(2, 1), QStringLiteral("M1"));
        QCOMPARE(w.preview()->text(2, 5), QStringLiteral("C"));

        lessons->setValue("TÜRKÇE");
        w.findChild<QLineEdit*>("BasSatir")->setText("2");
        w.findChild<QLineEdit*>("BitSatir")->setText("3");
        // The answer to the question about K1 is No, so that row is skipped with a reason.
        dialogs.answer(QMessageBox::No);
        w.RzBitBtn6Click();
        QCOMPARE(dialogs.texts(), (QStringList{KttExistsQuestion("K1"),
                                               "Aktarım Tamamlandı.\r1 Kayıt Eklendi, 0 Kayıt Güncellendi, 1 Satır "
                                               "Aktarılmadı.\r3. Satır: Sınav Zaten Mevcut; Değiştirilmedi."}));
        // A finished import accepts the dialog even though a row was skipped.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(f.field("TÜRKÇE", "M1", "CevapA"), QStringLiteral("ABC"));
        QCOMPARE(f.field("TÜRKÇE", "K1", "CevapA"), QStringLiteral("EEEE"));
    }
};

QTEST_MAIN(TestKeyImport)
#include "tst_key_import.moc"
