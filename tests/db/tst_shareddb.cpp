/*
 * Tests how the app's database behaves when a second program opens the same SQLite file. It covers
 * which file systems count as local, write-ahead journaling and checkpoints, and rows another
 * connection inserts, changes or deletes under an open cursor. It also covers writes that fail
 * because the other connection holds the write lock or the file may not grow, and the messages
 * these failures produce. Most tests build a Fixture, open a second db::Database on its folder
 * through other(), and drive the two against each other. The changed-row question is a static hook
 * on db::Dataset, so each test that installs one clears it again.
 */
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <optional>

#include "fixture.h"
#include "platform/db/sqlerror.h"
#include "platform/db/transaction.h"
#include "platform/db/writeretry.h"

// One database file shared by two programs: the journal, a second
// connection's writes, a busy or full database and the words the teacher
// reads about them.
class TestSharedDb : public QObject {
    Q_OBJECT

    // A second program's connection to the fixture's file.
    static std::unique_ptr<db::Database> other(const Fixture& f) {
        // A separate Database object gives a second, independent SQLite connection to the very
        // same file, as another program would have.
        auto second = std::make_unique<db::Database>();
        second->setFolder(f.database.folder());
        // Failure is fatal because every test using the second connection would otherwise run
        // against nothing.
        if (!second->Open())
            qFatal("%s", qPrintable(second->lastError()));
        return second;
    }

private slots:
    void fileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("local");
        // An empty type name counts as local, as do the disk, memory, overlay and FUSE block file
        // systems listed here.
        for (const char* t : {"ext4", "xfs", "btrfs", "tmpfs", "overlay", "vfat", "fuseblk", "zfs", ""})
            QTest::newRow(t) << QByteArray(t) << true;
        // Network shares and remote FUSE mounts must all be reported as not local.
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
        // In SQLite, synchronous level 2 is FULL.
        QCOMPARE(f.stored("PRAGMA synchronous").toInt(), 2);
        const auto second = other(f);
        // Checked on the second connection as well, since both programs work on one file.
        QCOMPARE(second->journalMode(), QString("wal"));
    }

    // A backup copies the file: after a checkpoint the file alone holds
    // every commit.
    void checkpointLeavesEverythingInTheFile() {
        FIXTURE(f);
        QVERIFY(f.table.Append());
        QVERIFY(f.table.FieldByName("OgrNo")->setAsInteger(88));
        QVERIFY(f.table.Post());
        // Without the checkpoint the new row could still sit only in the write-ahead log beside
        // the database, and a copy of the main file alone would miss it.
        QVERIFY(f.database.checkpoint());
        QTemporaryDir copy;
        // Only the main database file is copied, without the log files beside it, as a backup that
        // copies one file would do.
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
        // Orders the view by OgrNo, so a row's place in the list follows its number.
        QVERIFY(f.table.setIndexName("IDXNo"));
        QVERIFY(second->exec("INSERT INTO Ogr (Sinif, Sube, OgrNo, Ad) VALUES ('5', 'A', 0, 'Yeni')"));
        // The rowid is read on the second connection, because the first has not yet seen the row.
        const qint64 id = selectValue(second->connection(), "SELECT rowid FROM Ogr WHERE OgrNo = 0").toLongLong();
        // RefreshRow brings the row with this rowid into the view; its number 0 sorts before the
        // fixture's 1 to 5.
        QVERIFY(f.table.RefreshRow(id));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Yeni"));
        QVERIFY(second->exec("UPDATE Ogr SET OgrNo = 9 WHERE OgrNo = 0"));
        QVERIFY(f.table.RefreshRow(id));
        // After the update to 9 the same rowid moves to the end, and RecNo 6 shows the cursor
        // followed the row there.
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{1, 2, 3, 4, 5, 9}));
        QCOMPARE(f.table.RecNo(), 6);
        QVERIFY(f.table.setFilter("Sinif = '5'") && f.table.setFiltered(true));
        // With the filter on, moving row 9 to Sinif '6' drops it from the view, leaving only rows
        // 1, 3 and 5, which are in class '5'.
        QVERIFY(second->exec("UPDATE Ogr SET Sinif = '6' WHERE OgrNo = 9"));
        QVERIFY(f.table.RefreshRow(id));
        QCOMPARE(Fixture::numbers(f.table), (QList<int>{1, 3, 5}));
        // The rowid is taken before the delete, since afterwards no query can find it.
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
        // BEGIN IMMEDIATE takes the write lock at once and keeps it until ROLLBACK, as another
        // program in the middle of a write would.
        QVERIFY(second->exec("BEGIN IMMEDIATE"));
        QVERIFY(f.table.Edit());
        QVERIFY(f.table.FieldByName("Ad")->setAsString("Değişti"));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!f.table.Post());
        // The 2000 ms bound checks that Post does not sit in a long busy wait before giving up.
        QVERIFY(waited.elapsed() < 2000);
        QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Busy);
        QVERIFY2(f.table.lastError().contains("başka bir programda meşgul"), qPrintable(f.table.lastError()));
        // Failure leaves the record in edit with the typed value, so nothing the teacher entered
        // is lost.
        QVERIFY(f.table.isEditing());
        QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Değişti"));
        QVERIFY(second->exec("ROLLBACK"));
        // Once the lock is released, the same Post succeeds and resets the error kind to None.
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
        // 64 KiB of picture needs more pages than the capped file allows, so Post must fail.
        QVERIFY(f.table.FieldByName("Foto")->setAsBytes(QByteArray(64 * 1024, 'x')));
        QVERIFY(!f.table.Post());
        QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Full);
        QVERIFY2(f.table.lastError().contains("Diskte yer kalmadı"), qPrintable(f.table.lastError()));
        // The engine's English text must not reach the message.
        QVERIFY(!f.table.lastError().contains("full"));
        QVERIFY(f.table.isEditing());
        QCOMPARE(f.table.FieldByName("OgrNo")->AsInteger(), 77);
        // A cap far above the file's size lets it grow again, and the row still in edit then posts
        // whole.
        f.stored("PRAGMA max_page_count = 1073741823");
        QVERIFY2(f.table.Post(), qPrintable(f.table.lastError()));
        QCOMPARE(f.stored("SELECT length(Foto) FROM Ogr WHERE OgrNo = 77").toInt(), 64 * 1024);
    }

    // A save of row 3 ("Ali") whose stored row another program changed since
    // it was read: the question sees both values of each field the other
    // program changed, and the answer decides.
    void changedRowAsks_data() {
        QTest::addColumn<int>("choice"); // -1: no question installed
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("overwrite") << int(db::ChangedRowChoice::Overwrite) << true << "Benim"
                                   << "Benim";
        QTest::newRow("reload") << int(db::ChangedRowChoice::Reload) << false << "Onların"
                                << "Onların";
        QTest::newRow("nobody to ask") << -1 << false << "Onların"
                                       << "Benim";
    }
    void changedRowAsks() {
        QFETCH(int, choice);
        QFETCH(bool, posted);
        QFETCH(QString, storedName);
        QFETCH(QString, shownName);
        FIXTURE(f);
        const auto second = other(f);
        QList<db::ChangedRow> asked;
        // A choice of -1 leaves no question installed, the case where Post has nobody to ask.
        if (choice >= 0)
            db::Dataset::setChangedRowQuestion([&](const db::ChangedRow& row) {
                asked << row;
                return db::ChangedRowChoice(choice);
            });
        QVERIFY(f.table.Locate("OgrNo", 3) && f.table.Edit());
        QVERIFY(f.table.FieldByName("Ad")->setAsString("Benim"));
        // The other program changes both Ad, which this cursor is editing, and Sube, which it is
        // not.
        QVERIFY(second->exec("UPDATE Ogr SET Ad = 'Onların', Sube = 'Z' WHERE OgrNo = 3"));
        QCOMPARE(f.table.Post(), posted);
        // Cleared at once, because the hook is static and its lambda refers to this test's locals.
        db::Dataset::setChangedRowQuestion({});
        if (!posted)
            QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Changed);
        // Any answer ends the edit; with nobody to ask, the row stays in edit so the typed name
        // survives.
        QCOMPARE(f.table.isEditing(), choice < 0);
        QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo = 3").toString(), storedName);
        // Sube stays 'Z' in every case, so even Overwrite does not put back the untouched 'A'.
        QCOMPARE(f.stored("SELECT Sube FROM Ogr WHERE OgrNo = 3").toString(), QString("Z"));
        QCOMPARE(f.table.FieldByName("Ad")->AsString(), shownName);
        if (choice < 0)
            return;
        // After an answer, the shown row has taken the other program's Sube.
        QCOMPARE(f.table.FieldByName("Sube")->AsString(), QString("Z"));
        QCOMPARE(asked.size(), 1);
        // Two changes, in field order with Sube before Ad, each labelled in upper case, with the
        // cursor's value as mine and the stored one as theirs.
        QCOMPARE(asked.first().changes.size(), 2);
        QCOMPARE(asked.first().changes[0].label, QString("ŞUBE"));
        QCOMPARE(asked.first().changes[0].mine, QString("A"));
        QCOMPARE(asked.first().changes[0].theirs, QString("Z"));
        QCOMPARE(asked.first().changes[1].label, QString("AD"));
        QCOMPARE(asked.first().changes[1].mine, QString("Benim"));
        QCOMPARE(asked.first().changes[1].theirs, QString("Onların"));
    }

    // No question when nothing changed elsewhere, and none inside a longer
    // write (an import), which must not wait for an answer holding the lock.
    void changedRowQuestionOnlyWhenNeeded() {
        FIXTURE(f);
        const auto second = other(f);
        int asked = 0;
        db::Dataset::setChangedRowQuestion([&](const db::ChangedRow&) {
            ++asked;
            return db::ChangedRowChoice::Overwrite;
        });
        // A change to another row, OgrNo 1, must not count as a change to row 3, which is being
        // edited.
        QVERIFY(second->exec("UPDATE Ogr SET Ad = 'Başka' WHERE OgrNo = 1"));
        QVERIFY(f.table.Locate("OgrNo", 3) && f.table.Edit());
        QVERIFY(f.table.FieldByName("Ad")->setAsString("Benim"));
        QVERIFY(f.table.Post());
        QVERIFY(second->exec("UPDATE Ogr SET Ad = 'Onların' WHERE OgrNo = 3"));
        {
            // Inside the Transaction the conflict comes back as Changed instead of being asked.
            db::Transaction longer(&f.database);
            QVERIFY(f.table.Edit());
            QVERIFY(f.table.FieldByName("Ad")->setAsString("Yine"));
            QVERIFY(!f.table.Post());
            QCOMPARE(f.table.lastErrorKind(), db::ErrorKind::Changed);
        }
        db::Dataset::setChangedRowQuestion({});
        QCOMPARE(asked, 0);
        // The other program's name remains stored.
        QCOMPARE(f.stored("SELECT Ad FROM Ogr WHERE OgrNo = 3").toString(), QString("Onların"));
    }

    // A write tried again from the event loop while the other program holds
    // the database, and given up after the patience with its busy result.
    void writeWaitsForTheOtherProgram() {
        FIXTURE(f);
        const auto second = other(f);
        // Holds the write lock, so every attempt fails as busy until the timer rolls back.
        QVERIFY(second->exec("BEGIN IMMEDIATE"));
        db::WriteRetry retry;
        QList<bool> waiting;
        // Records each waitingChanged signal in order, to check that it goes true once and then
        // false once.
        connect(&retry, &db::WriteRetry::waitingChanged, [&](bool w) { waiting << w; });
        int tries = 0;
        std::optional<db::WriteResult> result;
        // WriteRetry calls attempt on each try; tries counts the calls, and the result carries the
        // database's error kind and text.
        const auto attempt = [&] {
            ++tries;
            const bool ok = f.database.exec("INSERT INTO Ogr (OgrNo) VALUES (99)");
            return db::WriteResult::of(ok, f.database.lastErrorKind(), f.database.lastError());
        };
        // Right after run the retry is waiting; the result arrives later through the second
        // callback, from the event loop.
        retry.run(attempt, [&](const db::WriteResult& r) { result = r; });
        QVERIFY(retry.isWaiting());
        QCOMPARE(waiting, QList<bool>{true});
        // The lock is released after 900 ms, within the default patience, so a later try succeeds.
        QTimer::singleShot(900, second.get(), [&] { second->exec("ROLLBACK"); });
        // QTRY_VERIFY spins the event loop, for up to five seconds by default, until the result
        // has come.
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->written());
        QVERIFY(tries >= 2);
        QCOMPARE(waiting, (QList<bool>{true, false}));
        QCOMPARE(f.stored("SELECT count(*) FROM Ogr WHERE OgrNo = 99").toInt(), 1);

        result.reset();
        QVERIFY(second->exec("BEGIN IMMEDIATE"));
        // With a patience of 600 ms and the lock never released, the retry gives up and hands back
        // the busy result.
        retry.setPatience(600);
        retry.run(attempt, [&](const db::WriteResult& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->busy());
        QVERIFY(result->error.contains("meşgul"));
        QVERIFY(!retry.isWaiting());
        QVERIFY(second->exec("ROLLBACK"));
    }

    // SQLite's result codes as the teacher reads them: never the engine's
    // English, always what to do.
    void errorWords_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("busy") << "5" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        QTest::newRow("locked") << "6" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        // 261 is an extended code whose low byte is 5, the busy code (261 = 256 + 5), so it is
        // read as busy too.
        QTest::newRow("busy, extended") << "261" << int(db::ErrorKind::Busy) << "başka bir programda meşgul";
        QTest::newRow("full") << "13" << int(db::ErrorKind::Full) << "yer açıp";
        QTest::newRow("read-only") << "8" << int(db::ErrorKind::ReadOnly) << "yazma izni";
        QTest::newRow("disk") << "10" << int(db::ErrorKind::Disk) << "disk hatası";
        QTest::newRow("corrupt") << "11" << int(db::ErrorKind::Corrupt) << "yedeği";
        // Code 26 leads to the same backup advice as a corrupt file.
        QTest::newRow("not a database") << "26" << int(db::ErrorKind::Corrupt) << "yedeği";
        QTest::newRow("unique") << "19" << int(db::ErrorKind::Duplicate) << "başka bir kayıt var";
        // A code with no words of its own gets a message that names the code number.
        QTest::newRow("other") << "1" << int(db::ErrorKind::Other) << "hata kodu 1";
    }
    void errorWords() {
        QFETCH(QString, code);
        QFETCH(int, kind);
        QFETCH(QString, words);
        // The driver and database texts are English and the same for every row, so the kind must
        // come from the code alone.
        const QSqlError error("Unable to fetch row", "database is locked", QSqlError::StatementError, code);
        QCOMPARE(int(db::errorKind(error)), kind);
        const QString message = db::errorMessage(error);
        QVERIFY2(message.contains(words), qPrintable(message));
        // Neither English text may show in the message.
        QVERIFY(!message.contains("database") && !message.contains("Unable"));
    }
};

QTEST_GUILESS_MAIN(TestSharedDb)
#include "tst_shareddb.moc"
