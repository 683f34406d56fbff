/*
 * Tests kttresult::storeResult and kttresult::reevaluate against the SnvSonuc table of a
 * ReadWinFixture. storeResult takes the student and the exam from the records on which Togrenci
 * and TSnvTanim currently stand, so each test locates both before storing a read sheet, given as
 * number, booklet and answers. The checks cover the fields copied into a new row, rewriting a
 * student's row instead of adding a second one, how the booklet is settled, a lesson name longer
 * than the stored field, a refused write, and rescoring all rows after the keys change.
 */
#include "readwinfixture.h"

#include "sheets/kttresult.h"

#include <QTest>

// The result rows of SnvSonuc as the KTT reading window writes them.
class TestKttResult : public QObject {
    Q_OBJECT

private:
    // Built in init and dropped in cleanup, so each test starts from the same two students and one
    // exam.
    std::unique_ptr<ReadWinFixture> f;

    // Every check below reads the result table's current record.
    db::Table& results() { return *f->dm->TSnvSonuc; }

    // Both Locate calls must come before storeResult, which reads the current records of Togrenci
    // and TSnvTanim.
    kttresult::StoreOutcome store(const QString& lesson, const QString& code, int number, const QString& booklet,
                                  const QString& answers) {
        f->dm->Togrenci->Locate("OgrNo", number);
        f->dm->TSnvTanim->Locate("Ders;SinavKd", QVariantList{lesson, code});
        return kttresult::storeResult(results(), *f->dm->Togrenci, *f->dm->TSnvTanim, {lesson, code},
                                      {QString::number(number), booklet, answers});
    }

private slots:
    void init() {
        f = std::make_unique<ReadWinFixture>();
        f->addStudent(42, "7", "A", "Ayşe", "Yılmaz");
        f->addStudent(43, "7", "B", "Mehmet", "Kaya");
        f->addLesson("Matematik");
        // Booklet A's key is ABCDE and booklet B's key is its reverse, EDCBA.
        f->addKttExam("Matematik", "M1", "Birinci Yazılı", "ABCDE", "EDCBA");
    }
    void cleanup() { f.reset(); }

    void newRowCopiesStudentAndExam() {
        const kttresult::StoreOutcome out = store("Matematik", "M1", 42, "A", "ABCDA");
        QVERIFY2(out.stored, qPrintable(out.error));
        QVERIFY(out.newRow);
        QCOMPARE(results().RecordCount(), 1);
        auto text = [this](const char* name) { return results().FieldByName(name)->AsString(); };
        QCOMPARE(text("SinavKd"), QString("M1"));
        QCOMPARE(text("SinavAd"), QString("Birinci Yazılı"));
        QCOMPARE(results().FieldByName("SinavTar")->AsDate(), QDate(2026, 11, 20));
        QCOMPARE(text("Ders"), QString("Matematik"));
        QCOMPARE(text("Ad"), QString("Ayşe"));
        QCOMPARE(text("Soyad"), QString("Yılmaz"));
        QCOMPARE(text("CepTel"), QString("5550001122"));
        QCOMPARE(text("Sinif"), QString("7"));
        QCOMPARE(text("Sube"), QString("A"));
        QCOMPARE(results().FieldByName("OgrNo")->AsInteger(), 42);
        QCOMPARE(results().FieldByName("OgrRef")->AsInteger(), f->dm->Togrenci->FieldByName("REF")->AsInteger());
        QCOMPARE(text("KT"), QString("A"));
        QCOMPARE(text("DCevap"), QString("ABCDE"));
        // ABCDA against the key ABCDE agrees on the first four questions and not on the fifth, and
        // the stored answer shows that wrong letter in lower case.
        QCOMPARE(text("Cevap"), QString("ABCDa"));
        // One letter per question: D where the answer matches the key and Y where it does not.
        QCOMPARE(text("Kontrol"), QString("DDDDY"));
        QCOMPARE(results().FieldByName("SS")->AsInteger(), 5);
        QCOMPARE(results().FieldByName("D")->AsInteger(), 4);
        QCOMPARE(results().FieldByName("Y")->AsInteger(), 1);
        // Yuzde is 4 right of 5 questions times 100, which gives 80.
        QCOMPARE(results().FieldByName("Yuzde")->AsFloat(), 80.0);
        QCOMPARE(results().FieldByName("Puan")->AsFloat(), 80.0);
    }

    void sameStudentUpdatesItsRow() {
        QVERIFY(store("Matematik", "M1", 42, "A", "ABCDA").newRow);
        // Same student, same exam: the existing row is rewritten with the new answers, now 5
        // right.
        const kttresult::StoreOutcome again = store("Matematik", "M1", 42, "A", "ABCDE");
        QVERIFY(again.stored);
        QVERIFY(!again.newRow);
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(results().FieldByName("D")->AsInteger(), 5);
        // Another student number gets a row of its own.
        QVERIFY(store("Matematik", "M1", 43, "A", "ABCDE").newRow);
        QCOMPARE(results().RecordCount(), 2);
    }

    void bookletIsSettled_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("booklet");
        QTest::newRow("read B") << "B"
                                << "ABCDE"
                                << "B";
        // A blank booklet mark: the answers EDCBA agree with key B on all 5 questions and with key
        // A on only 1 (the middle C), and B is expected.
        QTest::newRow("blank: detected") << " "
                                         << "EDCBA"
                                         << "B";
        // A double mark: EDCBE agrees with key B on 4 questions and with key A on 2, and B is
        // expected.
        QTest::newRow("double mark: detected") << "*"
                                               << "EDCBE"
                                               << "B";
        // C and D are readable marks, but the exam has no key for them, and the row is expected
        // under booklet A.
        QTest::newRow("C without key: A") << "C"
                                          << "ABCDE"
                                          << "A";
        QTest::newRow("D without key: A") << "D"
                                          << "ABCDE"
                                          << "A";
    }
    void bookletIsSettled() {
        QFETCH(QString, read);
        QFETCH(QString, answers);
        QFETCH(QString, booklet);
        const kttresult::StoreOutcome out = store("Matematik", "M1", 42, read, answers);
        QVERIFY(out.stored);
        QCOMPARE(results().FieldByName("KT")->AsString(), booklet);
        // The key copied to DCevap must be the key of the booklet that was settled.
        QCOMPARE(results().FieldByName("DCevap")->AsString(), booklet == "A" ? QString("ABCDE") : QString("EDCBA"));
    }

    // The result's Ders holds 20 characters; a longer lesson name must still
    // find the row it wrote, or every second would add another row.
    void longLessonNameFindsItsRow() {
        // 26 characters long; left(20) gives the lesson as the 20-character field keeps it.
        const QString lesson = "Fen Bilimleri ve Teknoloji";
        f->addLesson(lesson);
        // Only a booklet A key is given here.
        f->addKttExam(lesson.left(20), "F1", "Fen", "ABCDE");
        // Located by code alone, since the stored lesson no longer equals the full name.
        f->dm->TSnvTanim->Locate("SinavKd", "F1");
        auto once = [&] {
            f->dm->Togrenci->Locate("OgrNo", 42);
            return kttresult::storeResult(results(), *f->dm->Togrenci, *f->dm->TSnvTanim, {lesson, "F1"},
                                          {"42", "A", "ABCDE"});
        };
        // The first store adds the row; the second, passing the same full name, must find that
        // row.
        QVERIFY(once().newRow);
        QVERIFY(!once().newRow);
        QCOMPARE(results().RecordCount(), 1);
    }

    void failedPostLeavesRowsAsTheyWere() {
        QVERIFY(store("Matematik", "M1", 42, "A", "ABCDA").stored);
        // Every write of a result fails, as on a failing disk.
        QVERIFY(f->exec("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON SnvSonuc BEGIN SELECT RAISE(ABORT, 'x'); END"));
        QVERIFY(f->exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON SnvSonuc BEGIN SELECT RAISE(ABORT, 'x'); END"));
        // With both triggers in place, the update of student 42's row is refused.
        const kttresult::StoreOutcome out = store("Matematik", "M1", 42, "A", "ABCDE");
        QVERIFY(!out.stored);
        QVERIFY(!out.error.isEmpty());
        // A refused post must not leave the table in edit mode.
        QVERIFY(!results().isEditing());
        // The row in view still shows its earlier count of 4 right.
        QCOMPARE(results().FieldByName("D")->AsInteger(), 4);
        // An insert for a new student is refused as well and adds nothing.
        const kttresult::StoreOutcome fresh = store("Matematik", "M1", 43, "A", "ABCDE");
        QVERIFY(!fresh.stored);
        QCOMPARE(results().RecordCount(), 1);
        QVERIFY(f->exec("DROP TRIGGER refuseUpdate"));
        QVERIFY(f->exec("DROP TRIGGER refuseInsert"));
        // Rereading after the triggers are dropped shows that the database itself kept the first
        // row unchanged.
        results().Refresh();
        QCOMPARE(results().RecordCount(), 1);
        QCOMPARE(results().FieldByName("D")->AsInteger(), 4);
    }

    void reevaluationFollowsTheKeys() {
        QVERIFY(store("Matematik", "M1", 42, "A", "ABCDA").stored);
        QVERIFY(store("Matematik", "M1", 43, "B", "EDCBA").stored);
        f->dm->TSnvTanim->Locate("SinavKd", "M1");
        f->dm->TSnvTanim->Edit();
        // Key A becomes ABCDA, which is exactly what student 42 answered, and key B is emptied.
        f->dm->TSnvTanim->FieldByName("CevapA")->setValue("ABCDA");
        f->dm->TSnvTanim->FieldByName("CevapB")->setValue("");
        QVERIFY(f->dm->TSnvTanim->Post());

        // definitionOf builds the exam definition from the located TSnvTanim record, and
        // reevaluate rescores the stored SnvSonuc rows against it.
        const kttresult::ReevaluationOutcome out =
            kttresult::reevaluate(results(), kttresult::definitionOf(*f->dm->TSnvTanim));
        QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
        // Both stored rows are counted, including the one whose booklet is left without a key.
        QCOMPARE(out.rows, 2);
        QVERIFY(results().Locate("OgrNo", 42));
        // Every answer is now right, so no letter is lowercased.
        QCOMPARE(results().FieldByName("Cevap")->AsString(), QString("ABCDA"));
        QCOMPARE(results().FieldByName("Kontrol")->AsString(), QString("DDDDD"));
        QCOMPARE(results().FieldByName("Yuzde")->AsFloat(), 100.0);
        // Booklet B lost its key: no key, no counts; no fallback to A.
        QVERIFY(results().Locate("OgrNo", 43));
        QCOMPARE(results().FieldByName("KT")->AsString(), QString("B"));
        QCOMPARE(results().FieldByName("DCevap")->AsString(), QString());
        QCOMPARE(results().FieldByName("Kontrol")->AsString(), QString());
        QCOMPARE(results().FieldByName("SS")->AsInteger(), 0);
        QCOMPARE(results().FieldByName("D")->AsInteger(), 0);
        QCOMPARE(results().FieldByName("Yuzde")->AsFloat(), 0.0);
        // Rescoring keeps the student fields copied when the row was stored.
        QCOMPARE(results().FieldByName("Ad")->AsString(), QString("Mehmet"));
    }
};

QTEST_MAIN(TestKttResult)
#include "tst_kttresult.moc"
