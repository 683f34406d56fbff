/*
 * Builds the sample school once in a temporary folder, then checks it by reading its database
 * through a separate SQLite connection named "sample" and recomputing scores from the sample's own
 * sheet fillings. The SBS and LGS helpers take the exam definition's first row, map its columns
 * onto the scoring definitions by a fixed lesson order, and reduce each sheet to a total score
 * plus three lesson percentages. The picture test decodes every sheet file in a folder and runs
 * the reader's head and body passes over it. All tests share the database handle and the program
 * path set up in initTestCase.
 */
#include "sample/sampleschool.h"
#include "platform/db/database.h"
#include "platform/imaging/picture_decoder.h"
#include "platform/text/turkish.h"
#include "schooldb/programplaces.h"
#include "sheets/reader/pipeline.h"
#include "sheets/scoring/kttscoring.h"
#include "sheets/scoring/lgsscoring.h"
#include "sheets/scoring/sbsscoring.h"
#include "tests/common/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One pupil's result: the score and the percent right of each lesson of
// twenty questions.
struct Scored {
    // The pupil's sheet number as an integer, used to name the pupil in failure messages.
    int number;
    double score;
    // Three lesson percentages: Turkish, mathematics and science, in that order.
    QList<double> lessons;
};

// Joins the filling's blocks from index from up to, but not including, to; LGS uses blocks 0–1 as
// the verbal session and 2–3 as the numerical one.
QString blocksText(const sample::SheetFilling& filling, int from, int to) {
    QString text;
    for (int b = from; b < to; ++b)
        text += filling.blocks.value(b);
    return text;
}

} // namespace

// The sample school as kalevra-sample leaves it, read back with plain SQL,
// scored by the program's own scoring and its pictures read by its reader.
class TestSampleSchool : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> work;
    // Absolute path of the made program folder.
    QString program;
    QSqlDatabase db;

    // First row of the table as a record; an empty table or a failed query gives an empty record,
    // whose values then read as empty strings and zeros.
    QSqlRecord definition(const QString& table) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(table)) || !q.next())
            return {};
        return q.record();
    }

    QList<Scored> sbsScores() {
        const QSqlRecord r = definition(QStringLiteral("SbsSnv"));
        scoring::SbsDefinition def;
        // Column names in the order of the scoring lesson indices, so keys[l] and coefficients[l]
        // fill def.keyA[l] and def.sbsK[l] for the same lesson.
        const char* keys[] = {"TurkceA", "MatA", "FenA", "SosA", "ingA", "DinA"};
        const char* coefficients[] = {"TK", "MK", "FK", "SK", "ingK", "DinK"};
        for (int l = 0; l < scoring::SbsLessonCount; ++l) {
            def.keyA[l] = r.value(keys[l]).toString();
            def.sbsK[l] = r.value(coefficients[l]).toDouble();
        }
        def.Taban = r.value("Taban").toDouble();
        def.DY = r.value("DY").toInt();
        QList<Scored> scores;
        for (const sample::SheetFilling& f : sample::sbsSheets()) {
            std::array<QString, 5> blocks;
            // The SBS scoring takes exactly five blocks, so only the first five of the filling are
            // copied; the filling must hold at least five.
            std::copy_n(f.blocks.begin(), 5, blocks.begin());
            const scoring::SbsOutcome out =
                scoring::scoreSbsSheet({"", f.booklet, blocks}, scoring::SbsFormType::Sbs, def, {});
            Scored s{f.number.toInt(), out.row.SBSPuan, {}};
            for (const auto l : {scoring::SbsLesson::T, scoring::SbsLesson::M, scoring::SbsLesson::F})
                s.lessons << out.row.lesson(l).Yuzde;
            scores << s;
        }
        return scores;
    }

    QList<Scored> lgsScores() {
        const QSqlRecord r = definition(QStringLiteral("LgsSnv"));
        scoring::LgsDefinition def;
        def.SozA = r.value("SozA").toString();
        def.SayA = r.value("SayA").toString();
        // Question counts per lesson in the scoring's lesson order; they are also the divisors of
        // the percentages below.
        const char* counts[] = {"TurSS", "SosSS", "DinSS", "ingSS", "MatSS", "FenSS"};
        for (int l = 0; l < scoring::LgsLessonCount; ++l)
            def.SS[l] = r.value(counts[l]).toInt();
        def.Taban = r.value("Taban").toDouble();
        def.MaxP = r.value("MaxP").toDouble();
        def.DY = r.value("DY").toInt();
        QList<Scored> scores;
        for (const sample::SheetFilling& f : sample::lgsSheets()) {
            const scoring::LgsRow row = scoring::scoreLgsSheet(
                {"", f.booklet, blocksText(f, 0, 2), blocksText(f, 2, 4).leftJustified(50, u' ')}, def, {});
            Scored s{f.number.toInt(), row.LgsPuan, {}};
            for (const auto l : {scoring::LgsLesson::Tur, scoring::LgsLesson::Mat, scoring::LgsLesson::Fen})
                s.lessons << 100.0 * row.lesson(l).D / row.lesson(l).SS;
            scores << s;
        }
        return scores;
    }

private slots:
    // Made in a folder named relative to the current one, so that every
    // test sees a sample that still names its sheets by an absolute folder.
    void initTestCase() {
        work = std::make_unique<QTemporaryDir>();
        const QString start = QDir::currentPath();
        // The sample is made under the relative name "okul", so its sheet folder is stored
        // absolute while the working directory is the temporary one.
        QVERIFY(QDir::setCurrent(work->path()));
        const QString error = sample::makeSampleSchool(QStringLiteral("okul"));
        // The working directory is restored before the error check, because a failing QCOMPARE
        // returns at once and would otherwise leave later tests in the temporary folder.
        QDir::setCurrent(start);
        QCOMPARE(error, QString());
        program = QDir(work->path()).filePath(QStringLiteral("okul"));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
        db.setDatabaseName(
            QDir(ProgramPlacesFor(program).dataFolder).filePath(QString::fromLatin1(db::Database::DefaultFileName)));
        // A named connection of its own, so plain SQL reads the file without any data module
        // opening it.
        QVERIFY(db.open());
    }

    void cleanupTestCase() {
        // The handle is dropped before removeDatabase, since the connection cannot be removed
        // cleanly while a QSqlDatabase still refers to it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sample"));
    }

    // The settings row is whole (grade pictures too), two classes of over
    // twenty students with names as the student window stores them, every
    // parent has a phone, and the SMS account points at the stand-in gateway.
    void madeWhole() {
        const QString folder = selectValue(db, QStringLiteral("SELECT ResimKlasoru FROM Ayar")).toString();
        QVERIFY2(QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir(), qPrintable(folder));
        QCOMPARE(selectValue(db, QStringLiteral("SELECT COUNT(*) FROM Ayar")).toInt(), 1);
        // Each grade picture column must hold more than 100 bytes, which rules out an empty or
        // placeholder value.
        for (const char* picture : {"kotu", "orta", "iyi", "pekiyi"})
            QVERIFY2(selectValue(db, QStringLiteral("SELECT length(%1) FROM Ayar").arg(picture)).toInt() > 100,
                     picture);
        QVERIFY(selectValue(db, QStringLiteral("SELECT MinOkuma FROM Ayar")).toInt() > 0);
        for (const char* sinif : {"7", "8"})
            QVERIFY2(
                selectValue(db,
                            QStringLiteral("SELECT COUNT(*) FROM Ogrenci WHERE Sinif = '%1' AND Sube = 'A'").arg(sinif))
                        .toInt() >= 20,
                sinif);
        QSqlQuery names(db);
        QVERIFY(names.exec(QStringLiteral("SELECT Ad || ' ' || Soyad FROM Ogrenci")));
        // Every full name must already equal its Turkish upper-case form, so dotted and dotless i
        // are checked too.
        while (names.next())
            QCOMPARE(names.value(0).toString(), text::turkishUpper(names.value(0).toString()));
        QCOMPARE(
            selectValue(db, QStringLiteral("SELECT COUNT(*) FROM Ogrenci WHERE coalesce(VeliTel, '') = ''")).toInt(),
            0);
        QCOMPARE(selectValue(db, QStringLiteral("SELECT SUNUCU FROM SMSUSER")).toString(), sample::SampleSmsGateway());
    }

    // The KTT sheets score like a class: no net below zero, weak and strong
    // pupils, most in between, blanks left here and there.
    void kttScoresSpreadLikeAClass() {
        scoring::KttDefinition def;
        def.CevapA = selectValue(db, QStringLiteral("SELECT CevapA FROM SnvTanim")).toString();
        def.MaxPuan = selectValue(db, QStringLiteral("SELECT MaxPuan FROM SnvTanim")).toDouble();
        def.DY = selectValue(db, QStringLiteral("SELECT DY FROM SnvTanim")).toInt();
        QList<double> points;
        int withBlanks = 0;
        for (const sample::KttSheet& sheet : sample::kttSheets()) {
            // Sheets whose number has no student row are skipped; an absent row gives an invalid
            // value.
            if (!selectValue(db, QStringLiteral("SELECT 1 FROM Ogrenci WHERE OgrNo = %1").arg(sheet.number)).isValid())
                continue;
            const scoring::KttResult result = scoring::scoreKtt("A", sheet.answers, def);
            QVERIFY2(result.N >= 0, qPrintable(QString::number(sheet.number)));
            points << result.Puan;
            // The bool adds one for each sheet with at least one blank answer.
            withBlanks += sheet.answers.contains(u' ');
        }
        QVERIFY(points.size() >= 20);
        std::sort(points.begin(), points.end());
        QVERIFY2(points.first() < 40 && points.last() > 85,
                 qPrintable(QStringLiteral("%1 .. %2").arg(points.first()).arg(points.last())));
        // The middle half lies well apart from both ends.
        QVERIFY(points[points.size() / 4] > points.first() + 5 && points[points.size() * 3 / 4] < points.last() - 5);
        // At least half of the scored sheets must leave a blank somewhere.
        QVERIFY(withBlanks >= points.size() / 2);
    }

    // The class 8 exams give plausible rank lists: scores spread between
    // the base and the top, and each pupil's lessons go together (no
    // lesson of nothing beside one of almost everything).
    void classEightScoresArePlausible_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("SBS-TEOG") << "SbsSnv" << 100.0 << 420.0;
        QTest::newRow("LGS") << "LgsSnv" << 100.0 << 500.0;
    }
    void classEightScoresArePlausible() {
        QFETCH(QString, table);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        const QList<Scored> scores = table == "SbsSnv" ? sbsScores() : lgsScores();
        QVERIFY(scores.size() >= 20);
        QList<double> sorted;
        for (const Scored& s : scores) {
            const auto [low, high] = std::minmax_element(s.lessons.begin(), s.lessons.end());
            // A pupil passes only if the weakest lesson is above zero and the strongest is at most
            // 50 points higher, e.g. 40 and 85 fail.
            QVERIFY2(*low > 0 && *high - *low <= 50,
                     qPrintable(QStringLiteral("%1: %2 .. %3").arg(s.number).arg(*low).arg(*high)));
            // Both bounds are strict, so a score at the base itself fails.
            QVERIFY2(s.score > lowest && s.score < highest, qPrintable(QString::number(s.number)));
            sorted << s.score;
        }
        std::sort(sorted.begin(), sorted.end());
        const double range = highest - lowest;
        // The lowest score must fall in the bottom 45 percent and the highest in the top 20
        // percent of the range; for SBS that is below 244 and above 356, for LGS below 280 and
        // above 420.
        QVERIFY2(sorted.first() < lowest + range * 0.45 && sorted.last() > lowest + range * 0.8,
                 qPrintable(QStringLiteral("%1 .. %2").arg(sorted.first()).arg(sorted.last())));
    }

    // The sheets of each folder read, in the folder's order, as the sample
    // lists them; a few of them carry light marks the reader flags.
    void picturesReadWithAFewDoubts_data() {
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("numbers");
        QStringList ktt, sbs, lgs;
        for (const sample::KttSheet& s : sample::kttSheets())
            ktt << QString::number(s.number).rightJustified(4, u'0');
        for (const sample::SheetFilling& f : sample::sbsSheets())
            sbs << f.number;
        for (const sample::SheetFilling& f : sample::lgsSheets())
            lgs << f.number;
        // The KTT sheets lie in the sheet folder itself, hence the empty subfolder; the kind
        // travels as int and is cast back in the test.
        QTest::newRow("KTT") << "" << int(reader::SheetKind::KTT) << ktt;
        QTest::newRow("SBS-TEOG") << "SBS-TEOG" << int(reader::SheetKind::SBS) << sbs;
        QTest::newRow("LGS") << "LGS" << int(reader::SheetKind::LGS) << lgs;
    }
    void picturesReadWithAFewDoubts() {
        QFETCH(QString, subfolder);
        QFETCH(int, kind);
        QFETCH(QStringList, numbers);
        const QDir folder(QDir(sample::sheetFolder(program)).filePath(subfolder));
        // Files are sorted by name so that the i-th file lines up with the i-th number in the
        // sample's list.
        const QStringList files = folder.entryList({"kagit-*.jpg"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), numbers.size());
        int doubtful = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            QFile file(folder.filePath(files[i]));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const imaging::DecodedPicture picture = imaging::DecodePictureBytes(file.readAll(), imaging::FrameLimits());
            QVERIFY(picture.ok());
            reader::SheetTexts texts;
            // The head pass must accept the sheet and fill its number before the body pass reads
            // the answers from that head.
            reader::SheetHead head = reader::readSheetHead(picture.image, reader::SheetKind(kind), {}, texts);
            QVERIFY2(head.accepted, qPrintable(files[i]));
            QCOMPARE(texts.SheetNumber, reader::normaliseSheetNumber(numbers[i]));
            reader::readSheetBody(head, reader::SheetKind(kind), {}, texts);
            doubtful += texts.doubts.answerCount() > 0;
        }
        // At least one sheet, but no more than a quarter of them, must leave an answer in doubt.
        QVERIFY2(doubtful >= 1 && doubtful <= files.size() / 4, qPrintable(QString::number(doubtful)));
    }
};

QTEST_MAIN(TestSampleSchool)
#include "tst_sample.moc"
