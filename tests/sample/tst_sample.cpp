#include "sample/sampleschool.h"
#include "platform/db/database.h"
#include "schooldb/programplaces.h"
#include "tests/common/sql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

// The sample school as kalevra-sample leaves it, read back with plain SQL.
class TestSampleSchool : public QObject {
    Q_OBJECT

private slots:
    // Made in a folder named relative to the current one, it still names
    // its sheets by an absolute folder; its settings row is whole (grade
    // pictures too), every parent has a phone, and the SMS account points
    // at the stand-in gateway.
    void madeWholeFromARelativeFolder() {
        QTemporaryDir work;
        const QString start = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const QString error = sample::makeSampleSchool(QStringLiteral("okul"));
        QDir::setCurrent(start);
        QCOMPARE(error, QString());

        const QString program = QDir(work.path()).filePath(QStringLiteral("okul"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
            db.setDatabaseName(QDir(ProgramPlacesFor(program).dataFolder)
                                   .filePath(QString::fromLatin1(db::Database::DefaultFileName)));
            QVERIFY(db.open());
            const QString folder = selectValue(db, QStringLiteral("SELECT ResimKlasoru FROM Ayar")).toString();
            QVERIFY2(QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir(), qPrintable(folder));
            QCOMPARE(selectValue(db, QStringLiteral("SELECT COUNT(*) FROM Ayar")).toInt(), 1);
            for (const char* picture : {"kotu", "orta", "iyi", "pekiyi"})
                QVERIFY2(selectValue(db, QStringLiteral("SELECT length(%1) FROM Ayar").arg(picture)).toInt() > 100,
                         picture);
            QVERIFY(selectValue(db, QStringLiteral("SELECT MinOkuma FROM Ayar")).toInt() > 0);
            QCOMPARE(selectValue(db, QStringLiteral("SELECT COUNT(*) FROM Ogrenci WHERE coalesce(VeliTel, '') = ''"))
                         .toInt(),
                     0);
            QCOMPARE(selectValue(db, QStringLiteral("SELECT SUNUCU FROM SMSUSER")).toString(),
                     sample::SampleSmsGateway());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sample"));
    }
};

QTEST_MAIN(TestSampleSchool)
#include "tst_sample.moc"
