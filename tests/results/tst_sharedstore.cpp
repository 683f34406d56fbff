#include <QElapsedTimer>
#include <QTest>

#include "sheets/kttresult.h"
#include "sheets/lgsresult.h"
#include "sheets/resultstore.h"
#include "tests/readwin/readwinfixture.h"

// Two programs on one program folder: two data modules, each with its own
// connection to the one database, store the same students' sheets.
class TestSharedStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ReadWinFixture> a; // the first program, and the folder
    std::unique_ptr<TDM> b;            // the second program on the same folder

    static kttresult::StoreOutcome storeKtt(TDM& dm, int number, const QString& answers,
                                            const resultstore::Hooks& hooks = {}) {
        if (!dm.Togrenci->Locate("OgrNo", number) || !dm.TSnvTanim->Locate("SinavKd", "M1"))
            qFatal("student or exam missing");
        return kttresult::storeResult(*dm.TSnvSonuc, *dm.Togrenci, *dm.TSnvTanim, {"Matematik", "M1"},
                                      {QString::number(number), "A", answers}, hooks);
    }

    static lgsresult::LgsOutcome storeLgs(TDM& dm, int number, const QString& session, const QString& verbal,
                                          const QString& numerical) {
        if (!dm.Togrenci->Locate("OgrNo", number) || !dm.TLgsSnv->Locate("SinavKd", "L1"))
            qFatal("student or exam missing");
        reader::SheetTexts texts;
        texts.SheetNumber = QString::number(number);
        texts.SheetBooklet = "A";
        texts.SheetSession = session;
        texts.SheetVerbal = verbal;
        texts.SheetNumerical = numerical;
        return lgsresult::storeResult(*dm.TLgsSonuc, *dm.Togrenci, *dm.TLgsSnv, "L1", texts);
    }

    int stored(const QString& table) const { return a->count(table); }

private slots:
    void init() {
        a = std::make_unique<ReadWinFixture>();
        a->addStudent(42, "8", "A", "Ayşe", "Yılmaz");
        a->addStudent(43, "8", "A", "Mehmet", "Kaya");
        a->addLesson("Matematik");
        a->addKttExam("Matematik", "M1", "Birinci Yazılı", "ABCDE");
        a->addLgsExam("8", "L1", QString(50, 'A'), QString(40, 'B'));
        b = std::make_unique<TDM>(a->dir.path());
        QVERIFY2(b->lastError().isEmpty(), qPrintable(b->lastError()));
    }
    void cleanup() {
        b.reset();
        a.reset();
    }

    // Both programs read the sheet; the second finds the first one's row in
    // the database, though its own view was read before that row existed.
    void sameSheetInTwoProgramsGivesOneRow() {
        QCOMPARE(b->TSnvSonuc->RecordCount(), 0);
        const kttresult::StoreOutcome first = storeKtt(*a->dm, 42, "ABCDA");
        QVERIFY2(first.stored, qPrintable(first.error));
        QVERIFY(first.newRow);
        const kttresult::StoreOutcome second = storeKtt(*b, 42, "ABCDE");
        QVERIFY2(second.stored, qPrintable(second.error));
        QVERIFY(!second.newRow);
        QCOMPARE(stored("SnvSonuc"), 1);
        // What the second store replaced, for an undo.
        QCOMPARE(second.written.rowId, first.written.rowId);
        QCOMPARE(second.written.previous.value("D").toInt(), 4);
        QCOMPARE(second.written.previous.value("Cevap").toString(), QString("ABCDa"));
        // The second program's view holds the row as stored, as its current row.
        QCOMPARE(b->TSnvSonuc->RecordCount(), 1);
        QCOMPARE(b->TSnvSonuc->FieldByName("D")->AsInteger(), 5);
        // The first program's view reads it at its next store or refresh.
        QVERIFY(storeKtt(*a->dm, 43, "ABCDE").stored);
        QCOMPARE(a->dm->TSnvSonuc->RecordCount(), 2);
        QVERIFY(a->dm->TSnvSonuc->Refresh());
        QVERIFY(a->dm->TSnvSonuc->Locate("OgrNo", 42));
        QCOMPARE(a->dm->TSnvSonuc->FieldByName("D")->AsInteger(), 5);
    }

    // The verbal session read in one program and the numerical one in the
    // other meet in one row, scored as one program scores both sessions.
    void sessionsFromTwoProgramsMeetInOneRow() {
        const QString verbal = QString(30, 'A') + QString(20, 'C');
        const QString numerical = QString(25, 'B') + QString(15, ' ');
        const lgsresult::LgsOutcome first = storeLgs(*a->dm, 42, "1", verbal, {});
        QVERIFY2(first.stored, qPrintable(first.error));
        const lgsresult::LgsOutcome second = storeLgs(*b, 42, "2", {}, numerical);
        QVERIFY2(second.stored, qPrintable(second.error));
        QVERIFY(storeLgs(*a->dm, 43, "", verbal, numerical).stored);
        QCOMPARE(stored("LgsSonuc"), 2);
        const QString row = "SELECT SozD, SozY, SayD, SayY, TopN, LgsPuan FROM LgsSonuc WHERE OgrNo = %1";
        QSqlQuery shared(a->dm->Data->connection());
        QSqlQuery alone(a->dm->Data->connection());
        QVERIFY(shared.exec(row.arg(42)) && shared.next());
        QVERIFY(alone.exec(row.arg(43)) && alone.next());
        QCOMPARE(shared.value(0).toInt(), 30);
        QCOMPARE(shared.value(2).toInt(), 25);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(shared.value(i), alone.value(i));
    }

    // While the other program holds the write lock the store gives up at
    // once, writes nothing and can be tried again.
    void busyDatabaseStoresNothingUntilFree() {
        QSqlQuery hold(b->Data->connection());
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        QElapsedTimer waited;
        waited.start();
        const kttresult::StoreOutcome refused = storeKtt(*a->dm, 42, "ABCDE");
        QVERIFY(waited.elapsed() < 2000);
        QVERIFY(!refused.stored);
        QVERIFY(refused.written.busy);
        QVERIFY2(refused.error.contains("başka bir programda meşgul"), qPrintable(refused.error));
        QVERIFY(!refused.error.contains("locked"));
        QCOMPARE(a->dm->TSnvSonuc->RecordCount(), 0);
        QVERIFY(hold.exec("ROLLBACK"));
        const kttresult::StoreOutcome again = storeKtt(*a->dm, 42, "ABCDE");
        QVERIFY2(again.stored, qPrintable(again.error));
        QCOMPARE(stored("SnvSonuc"), 1);
    }

    // A caller's writes in the same transaction: they see what was replaced,
    // and their failure undoes the row too.
    void hooksShareTheTransaction() {
        QVERIFY(storeKtt(*a->dm, 42, "ABCDA").stored);
        resultstore::Stored seen;
        resultstore::Hooks hooks;
        hooks.moreFields = [](db::Dataset& row) { return row.FieldByName("Kontrol")->setAsString("EL"); };
        hooks.within = [&](const resultstore::Stored& s, QString* error) {
            seen = s;
            *error = "yan tablo yazılamadı";
            return false;
        };
        const kttresult::StoreOutcome undone = storeKtt(*a->dm, 42, "ABCDE", hooks);
        QVERIFY(!undone.stored);
        QCOMPARE(undone.error, QString("yan tablo yazılamadı"));
        QVERIFY(seen.replaced);
        QCOMPARE(seen.previous.value("Kontrol").toString(), QString("DDDDY"));
        QCOMPARE(a->value("SELECT Kontrol FROM SnvSonuc").toString(), QString("DDDDY"));
        QCOMPARE(a->value("SELECT D FROM SnvSonuc").toInt(), 4);

        hooks.within = {};
        QVERIFY(storeKtt(*a->dm, 42, "ABCDE", hooks).stored);
        QCOMPARE(a->value("SELECT Kontrol FROM SnvSonuc").toString(), QString("EL"));
        QCOMPARE(stored("SnvSonuc"), 1);
    }

    // The database itself refuses a second row for a key, whoever writes it.
    void databaseRefusesASecondRow_data() {
        QTest::addColumn<QString>("insert");
        QTest::newRow("KTT") << "INSERT INTO SnvSonuc (Ders, SinavKd, OgrNo) VALUES ('Matematik', 'M1', 42)";
        QTest::newRow("SBS-TEOG") << "INSERT INTO SBSSonuc (Sinif, SinavKd, OgrNo) VALUES ('8', 'D1', 42)";
        QTest::newRow("LGS") << "INSERT INTO LgsSonuc (Sinif, SinavKd, OgrNo) VALUES ('8', 'L1', 42)";
        QTest::newRow("student") << "INSERT INTO Ogrenci (OgrNo) VALUES (42)";
    }
    void databaseRefusesASecondRow() {
        QFETCH(QString, insert);
        QSqlQuery q(a->dm->Data->connection());
        if (!insert.startsWith("INSERT INTO Ogrenci"))
            QVERIFY(q.exec(insert));
        QVERIFY(!q.exec(insert));
        QCOMPARE(db::errorKind(q.lastError()), db::ErrorKind::Duplicate);
    }
};

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
