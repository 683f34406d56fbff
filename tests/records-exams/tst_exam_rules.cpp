/*
 * Checks the SQL and filter texts that the exam definition windows build, and the highest SBS
 * score with the formula text shown for it. Each text case compares a built string with the exact
 * text expected, so blanks, case and quote doubling all count. The score cases put five
 * coefficients and five question counts through SbsMaxPoint, then SbsMaxPointText.
 */
#include <QTest>

#include "records/examrules.h"

// The SQL and filter texts of the definition windows, with values that need
// quoting, and the highest SBS score.
class TestExamRules : public QObject {
    Q_OBJECT

private slots:
    void texts_data() {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lesson filter") << records::LessonFilter("DİN KÜLTÜRÜ") << "Ders ='DİN KÜLTÜRÜ'";
        // A single quote inside a value comes out doubled, so O'NUN becomes O''NUN inside the
        // quoted literal.
        QTest::newRow("lesson filter, quote") << records::LessonFilter("O'NUN DERSİ") << "Ders ='O''NUN DERSİ'";
        // The filter set on leaving the combo has no blank before the equals sign, unlike
        // LessonFilter.
        QTest::newRow("lesson filter on leaving") << records::LessonFilterOnExit("FEN") << "Ders='FEN'";
        QTest::newRow("class filter") << records::ClassFilter("7") << "Sinif ='7'";
        QTest::newRow("ktt duplicate") << records::KttDuplicateSql("TÜRKÇE", "K'1")
                                       << "Select *  from snvtanim where (Ders='TÜRKÇE') and (SinavKd='K''1')";
        QTest::newRow("ktt duplicate, stored row")
            << records::KttDuplicateSqlExcept("TÜRKÇE", "K1", 12)
            << "Select *  from snvtanim where (Ders='TÜRKÇE') and (SinavKd='K1') and (REF<>12)";
        // The delete statements come back as a list of lines; joining them with '|' lets one
        // string comparison check both lines and their order.
        QTest::newRow("ktt result delete") << records::KttResultDeleteSql("K'1", "FEN").join('|')
                                           << "Delete From SnvSonuc Where (SinavKd='K''1')|And (Ders='FEN')";
        QTest::newRow("sbs duplicate") << records::ClassExamDuplicateSql("SbsSnv", "8", "D 1 ")
                                       << "Select *  from SbsSnv where (Sinif='8') and (SinavKd='D 1 ')";
        QTest::newRow("lgs result delete") << records::ClassExamResultDeleteSql("LgsSonuc", "8", "L'1").join('|')
                                           << "Delete From LgsSonuc where (Sinif ='8')|AND (Sinavkd ='L''1')";
        QTest::newRow("delete question")
            << records::ClassExamDeleteQuestion("D1")
            << "D1 Nolu Sınavın Tüm Bilgileri ve Öğrenci Sonuçları SİLİNECEK EMİN MİSİNİZ ?";
    }

    void texts() {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // Each expected maximum is the base plus each coefficient times its count. For example, "all
    // lessons" gives 100 + 4·20 + 4·20 + 4·20 + 3·20 + 3·20 = 460, and "fractions" gives 0.5 +
    // 2.25·3 + 1.5·5 = 14.75, shown with three decimals.
    void maximumSbsScore_data() {
        QTest::addColumn<double>("taban");
        QTest::addColumn<QList<double>>("coefficients"); // TK MK FK SK ingK
        QTest::addColumn<QList<int>>("counts");          // Türkçe Mat Fen Sos İng
        QTest::addColumn<QString>("shownMaximum");
        QTest::newRow("Türkçe only") << 100.0 << QList<double>{4, 0, 0, 0, 0} << QList<int>{20, 0, 0, 0, 0}
                                     << "180.000";
        QTest::newRow("all lessons") << 100.0 << QList<double>{4, 4, 4, 3, 3} << QList<int>{20, 20, 20, 20, 20}
                                     << "460.000";
        QTest::newRow("fractions") << 0.5 << QList<double>{0, 2.25, 0, 0, 1.5} << QList<int>{0, 3, 0, 0, 5} << "14.750";
        QTest::newRow("empty") << 0.0 << QList<double>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0} << "0.000";
    }

    void maximumSbsScore() {
        QFETCH(double, taban);
        QFETCH(QList<double>, coefficients);
        QFETCH(QList<int>, counts);
        QFETCH(QString, shownMaximum);
        // The terms follow the order base, five coefficients, then five counts, matching the
        // column comments above.
        const records::SbsMaxPointTerms terms{taban,           coefficients[0], coefficients[1], coefficients[2],
                                              coefficients[3], coefficients[4], counts[0],       counts[1],
                                              counts[2],       counts[3],       counts[4]};
        // The labels passed in are the ones written into the formula text, which is why "T" and
        // "a" to "e" appear in the expected string.
        const QString text = records::SbsMaxPointText({"T", "a", "b", "c", "d", "e"}, records::SbsMaxPoint(terms));
        QCOMPARE(text, "MAX PUAN :(T+(Türkçe Net x a)+\n(MAT. Net x b)+\n(FEN/H.Bil. Net x c)+\n(Sos. Net x d)+\n"
                       "(İngilizce. Net x e)=" +
                           shownMaximum);
    }
};

QTEST_MAIN(TestExamRules)
#include "tst_exam_rules.moc"
