#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "fixture.h"
#include "platform/db/sqlerror.h"

// One database file shared by two programs: the journal, a second
// connection's writes, a busy or full database and the words the teacher
// reads about them.
class TestSharedDb : public QObject {
    Q_OBJECT

    // A second program's connection to the fixture's file.
    static std::unique_ptr<db::Database> other(const Fixture& f) {
        auto second = std::make_unique<db::Database>();
        second->setFolder(f.database.folder());
        if (!second->Open())
            qFatal("%s", qPrintable(second->lastError()));
        return second;
    }

private slots:
    void fileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("local");
        for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "vfat", "fuseblk", "zfs", ""})
            QTest::newRow(t) << QByteArray(t) << true;
        for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "ceph", "fuse.sshfs", "fuse.rclone"})
            QTest::newRow(t) << QByteArray(t) << false;
    }
    void fileSystems() {
        QFETCH(QByteArray, type);
        QFETCH(bool, local);
        QCOMPARE(db::isLocalFileSystem(type), local);
    }

    // A file on this machine's disk logs ahead, and every commit reaches the
    // disk.
    void localFileUsesWriteAheadLog() {
        FIXTURE(f);
        QCOMPARE(f.database.journalMode(), QString("wal"));
        QCOMPARE(f.stored("PRAGMA synchronous").toInt(), 2);
        const auto second = other(f);
        QCOMPARE(second->journalMode(), QString("wal"));
    }

    // A backup copies the file: after a checkpoint the file alone holds
    // every commit.
    void checkpointLeavesEverythingInTheFile() {
        FIXTURE(f);
        QVERIFY(f.table.Append());
        QVERIFY(f.table.FieldByName("OgrNo")->setAsInteger(88));
        QVERIFY(f.table.Post());
        QVERIFY(f.database.checkpoint());
        QTemporaryDir copy;
        QVERIFY(QFile::copy(f.database.filePath(), copy.filePath(db::Database::DefaultFileName)));
        db::Database copied;
        copied.setFolder(copy.path());
        QVERIFY(copied.Open());
        QCOMPARE(selectValue(copied.connection(), "SELECT count(*) FROM Ogr WHERE OgrNo = 88").toInt(), 1);
    }

    // Another program's write joins, changes or leaves the view by its row.
    void rowWrittenBesideTheCursor() {
        FIXTURE(f);
        const auto second = other(f);
        QVERIFY(f.table.setIndexName("IDXNo"));
        QVERIFY(second->exec("INSERT INTO Ogr (Sinif, Sube, OgrNo, Ad) VALUES ('5', 'A', 0, 'Yeni')"));
        const qint64 id = selectValue(second->connection(), "SELECT rowid FROM Ogr WHERE OgrNo = 0").toLongLong();
        QVERIFY(f.table.RefreshRow(id));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Yeni"));
        QVERIFY(second->exec("UPDATE Ogr SET OgrNo = 9 WHERE OgrNo = 0"));
        QVERIFY(f.table.RefreshRow(id));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{1, 2, 3, 4, 5, 9}));
        QCOMPARE(f.table.RecNo(), 6);
        QVERIFY(f.table.setFilter("Sinif = '5'") && f.table.setFiltered(true));
        QVERIFY(second->exec("UPDATE Ogr SET Sinif = '6' WHERE OgrNo = 9"));
        QVERIFY(f.table.RefreshRow(id));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{1, 3, 5}));
        const qint64 one = f.stored("SELECT rowid FROM Ogr WHERE OgrNo = 1").toLongLong();
        QVERIFY(second->exec("DELETE FROM Ogr WHERE OgrNo = 1"));
        QVERIFY(f.table.RefreshRow(one));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{3, 5}));
    }

    // A Post while the other program holds the write lock fails at once as
    // busy; the row keeps its typed values and posts when the lock goes.
    void busyPostKeepsTheRow() {
        FIXTURE(f);
        const auto second = other(f);
        QVERIFY(second->exec("BEGIN IMMEDIATE"));
        QVERIFY(f.table.Edit());
        QVERIFY(f.table.FieldByName("Ad")->setAsString("Değişti"));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!f.table.Post());
        QVERIFY(waited.elapsed() < 2000);
        QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Busy);
        QVERIFY2(f.table.lastError().contains("başka bir programda meşgul"), qPrintable(f.table.lastError()));
        QVERIFY(f.table.isEditing());
        QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Değişti"));
        QVERIFY(second->exec("ROLLBACK"));
        QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
        QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::None);
        QCOMPARE(f.stored("SELECT count(*) FROM Ogr WHERE Ad = 'Değişti'").toInt(), 1);
    }

    // A disk that fills: the database may grow no further. The new row
    // stays typed in, and the teacher reads what to do in Turkish.
    void fullDiskLosesNothing() {
        FIXTURE(f);
        const int pages = f.stored("PRAGMA page_count").toInt();
        QCOMPARE(f.stored(QString("PRAGMA max_page_count = %1").arg(pages)).toInt(), pages);
        QVERIFY(f.table.Append());
        QVERIFY(f.table.FieldByName("OgrNo")->setAsInteger(77));
        QVERIFY(f.table.FieldByName("Foto")->setAsBytes(QByteArray(64 * 1024, 'x')));
        QVERIFY(!f.table.Post());
        QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Full);
        QVERIFY2(f.table.lastError().contains("Diskte yer kalmadı"), qPrintable(f.table.lastError()));
        QVERIFY(!f.table.lastError().contains("full"));
        QVERIFY(f.table.isEditing());
        QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 77);
        f.stored("PRAGMA max_page_count = 1073741823");
        QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
        QCOMPARE(f.stored("SELECT length(Foto) FROM Ogr WHERE OgrNo = 77").toInt(), 64 * 1024);
    }

    // SQLite's result codes as the teacher reads them: never the engine's
    // English, always what to do.
    void errorWords_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("busy") << "5" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        QTest::newRow("locked") << "6" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        QTest::newRow("busy, extended") << "261" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        QTest::newRow("full") << "13" << int(db::ErrorKind::Full) << "yer açıp";
        QTest::newRow("read-only") << "8" << int(db::ErrorKind::ReadOnly) << "yazma izni";
        QTest::newRow("disk") << "10" << int(db::ErrorKind::Disk) << "disk hatası";
        QTest::newRow("corrupt") << "11" << int(db::ErrorKind::Corrupt) << "yedeği";
        QTest::newRow("not a database") << "26" << int(db::ErrorKind::Corrupt) << "yedeği";
        QTest::newRow("unique") << "19" << int(db::ErrorKind::Duplicate) << "başka bir kayıt var";
        QTest::newRow("other") << "1" << int(db::ErrorKind::Other) << "hata kodu 1";
    }
    void errorWords() {
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, words);
        const QSqlError error("Unable to fetch row", "database is locked", QSqlError::StatementError, code);
        QCOMPARE(int(db::errorKind(error)), kind);
        const QString message = db::errorMessage(error);
        QVERIFY2(message.contains(words), qPrintable(message));
        QVERIFY(!message.contains("database") && !message.contains("Unable"));
    }
};

QTEST_GUILESS_MAIN(TestSharedDb)
#include "tst_shareddb.moc"
