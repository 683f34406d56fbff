#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "schooldb/tdm.h"
#include "schooldb/uniquekeys.h"
#include "tests/common/sql.h"

// The start-up upgrade that makes a student's number and a result's key
// unique in a database that two programs filled with duplicates.
class TestUniqueKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    QString dir() const { return folder->path(); }

    // A database as an older program left it: no unique indexes.
    void makeOldDatabase() {
        TDM fresh(dir());
        QVERIFY2(fresh.lastError().isEmpty(), qPrintable(fresh.lastError()));
        for (const char* index : {"Ogrenci_TekNumara", "SnvSonuc_TekSonuc", "SBSSonuc_TekSonuc", "LgsSonuc_TekSonuc"})
            QVERIFY(fresh.Data->exec(QStringLiteral("DROP INDEX %1").arg(index)));
    }

    void insert(const QString& sql) {
        TDM dm(dir(), nullptr, false);
        dm.Data->setFolder(dm.dataFolder());
        QVERIFY(dm.Data->Open());
        QSqlQuery q(dm.Data->connection());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
    }

    QVariant value(TDM& dm, const QString& sql) { return selectValue(dm.Data->connection(), sql); }

private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }
    void cleanup() { folder.reset(); }

    // Per table: rows sharing a key (the latest added is kept), a row with
    // a key of its own, and rows with an empty key part (the index lets them
    // repeat).
    void duplicatesAreSetAsideOnce_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows"); // values of the key columns and a marker column
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("setAside");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("left");

        QTest::newRow("KTT") << "SnvSonuc"
                             << QStringList{"'Mat','M1',42,'eski'", "'Mat','M1',43,'başka'", "'Mat','M1',42,'orta'",
                                            "'Mat','M1',42,'yeni'", "'Fen','M1',42,'ders'",  "NULL,'M1',42,'boş1'",
                                            "NULL,'M1',42,'boş2'"}
                             << "Ders, SinavKd, OgrNo, Ad" << 2 << "yeni" << 5;
        QTest::newRow("SBS-TEOG") << "SBSSonuc"
                                  << QStringList{"'8','D1',42,'eski'", "'8','D1',42,'yeni'", "'7','D1',42,'sınıf'",
                                                 "'8','D2',42,'kod'"}
                                  << "Sinif, SinavKd, OgrNo, OgrAd" << 1 << "yeni" << 3;
        QTest::newRow("LGS") << "LgsSonuc"
                             << QStringList{"'8','L1',42,'eski'", "'8','L1',42,'yeni'", "'8','L1',7,'başka'"}
                             << "Sinif, SinavKd, OgrNo, OgrAd" << 1 << "yeni" << 2;
        QTest::newRow("students") << "Ogrenci"
                                  << QStringList{"'8',42,'eski'", "'7',42,'yeni'", "'8',NULL,'numarasız1'",
                                                 "'8',NULL,'numarasız2'"}
                                  << "Sinif, OgrNo, Ad" << 1 << "yeni" << 3;
    }
    void duplicatesAreSetAsideOnce() {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(QString, columns);
        QFETCH(int, setAside);
        QFETCH(QString, kept);
        QFETCH(int, left);
        makeOldDatabase();
        for (const QString& row : rows)
            insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, row));
        const QString marker = columns.split(", ").last();
        {
            TDM dm(dir());
            QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
            QCOMPARE(dm.setAsideRows(), (QList<SetAsideRows>{{table, table + "Cift", setAside}}));
            const QString message = setAsideMessage(dm.setAsideRows());
            QVERIFY2(message.contains(QString("diğer %1 kayıt").arg(setAside)), qPrintable(message));
            QVERIFY(message.contains(table + "Cift"));
            QCOMPARE(value(dm, "SELECT count(*) FROM " + table).toInt(), left);
            // The open view shows no row that was set aside.
            QCOMPARE(dm.tableByName(table)->RecordCount(), left);
            QCOMPARE(value(dm, QString("SELECT count(*) FROM %1 WHERE %2 = '%3'").arg(table, marker, kept)).toInt(), 1);
            // Everything of a row set aside is kept, with when.
            QCOMPARE(value(dm, QString("SELECT count(*) FROM %1Cift WHERE AyrilmaZamani <> ''").arg(table)).toInt(),
                     setAside);
            QCOMPARE(value(dm, QString("SELECT %1 FROM %2Cift ORDER BY rowid").arg(marker, table)).toString(),
                     QString("eski"));
            QVERIFY(value(dm, QString("SELECT %1 FROM %2Cift").arg(columns.split(", ").first(), table)).isValid());
        }
        // The teacher is told once: the next start finds nothing to do.
        TDM again(dir());
        QVERIFY(again.setAsideRows().isEmpty());
        QCOMPARE(value(again, "SELECT count(*) FROM " + table).toInt(), left);
        QCOMPARE(value(again, QString("SELECT count(*) FROM %1Cift").arg(table)).toInt(), setAside);
    }

    // A database that another program holds at start-up keeps its rows and
    // gets its keys at a later start.
    void busyDatabaseMergesAtALaterStart() {
        makeOldDatabase();
        insert("INSERT INTO Ogrenci (OgrNo, Ad) VALUES (5, 'a'), (5, 'b')");
        TDM other(dir(), nullptr, false);
        other.Data->setFolder(other.dataFolder());
        QVERIFY(other.Data->Open());
        QVERIFY(other.Data->exec("BEGIN IMMEDIATE"));
        {
            TDM dm(dir());
            QVERIFY(dm.setAsideRows().isEmpty());
            QVERIFY(!dm.Data->indexExists("Ogrenci_TekNumara"));
            QCOMPARE(value(dm, "SELECT count(*) FROM Ogrenci").toInt(), 2);
        }
        QVERIFY(other.Data->exec("ROLLBACK"));
        TDM later(dir());
        QCOMPARE(later.setAsideRows().size(), 1);
        QVERIFY(later.Data->indexExists("Ogrenci_TekNumara"));
        QCOMPARE(value(later, "SELECT Ad FROM Ogrenci").toString(), QString("b"));
    }

    void nothingToMergeSaysNothing() {
        makeOldDatabase();
        insert("INSERT INTO Ogrenci (OgrNo, Ad) VALUES (5, 'a'), (6, 'b')");
        TDM dm(dir());
        QVERIFY(dm.setAsideRows().isEmpty());
        QVERIFY(setAsideMessage(dm.setAsideRows()).isEmpty());
        QVERIFY(dm.Data->indexExists("Ogrenci_TekNumara"));
        QVERIFY(!dm.Data->tableExists("OgrenciCift"));
    }
};

QTEST_GUILESS_MAIN(TestUniqueKeys)
#include "tst_uniquekeys.moc"
