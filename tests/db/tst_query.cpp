/*
 * Runs Qt Test checks on db::Query and the SQL text helpers against a fixture database. Each test
 * builds a fresh fixture with FIXTURE, attaches a Query with setDatabase, then sets its text and
 * either opens it as a result set or runs it with ExecSQL. The results are checked through field
 * accessors or read back directly with f.stored. Table-driven slots cover statement splitting and
 * the naming of aggregate columns. The other slots cover column typing, filtering, read-only
 * behaviour, ALTER handling and how a failing script is rolled back.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "fixture.h"
#include "platform/db/query.h"
#include "platform/db/sqltext.h"

class TestQuery : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot supplies the rows for the test slot of the same name, and QTest runs that
    // slot once per row.
    void splitStatements_data();
    void splitStatements();
    void aggregateNames_data();
    void aggregateNames();
    void openSelect();
    void sqlChangeClosesQuery();
    void queryColumnsTakeDeclaredTypes();
    void averageColumnsAreNamed();
    void filterOnQuery();
    void queryIsReadOnly();
    void execScriptOfSeveralStatements();
    void failingScriptKeepsNothing();
    void alterAddAndDropConditionally();
    void alterUnconditionalOnExistingColumnFails();
    void alterMissingTableFails();
    void scriptInsideOuterTransaction();
    void joinReadsSharedColumnsFromFirstTable();
};

void TestQuery::splitStatements_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // The terminating semicolon is not kept in a split statement.
    QTest::newRow("one") << "select 1" << QStringList{"select 1"};
    QTest::newRow("lines") << "insert into t values('a');\ninsert into t values('b');"
                           << QStringList{"insert into t values('a')", "insert into t values('b')"};
    // A semicolon inside a quoted literal is not a separator, so this script splits into only two
    // statements.
    QTest::newRow("semicolon in quotes") << "insert into t values('a;b'); delete from t"
                                         << QStringList{"insert into t values('a;b')", "delete from t"};
    // A doubled quote stays inside the literal, so the semicolon after it still belongs to the
    // string.
    QTest::newRow("doubled quote") << "select 'it''s; fine'; select 2"
                                   << QStringList{"select 'it''s; fine'", "select 2"};
    // Empty and blank pieces are dropped and the kept piece is trimmed, so ";; select 1 ;\n;"
    // yields just "select 1".
    QTest::newRow("empty parts") << ";; select 1 ;\n;" << QStringList{"select 1"};
}

void TestQuery::splitStatements() {
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(db::splitStatements(script), statements);
}

void TestQuery::aggregateNames_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("named");
    // An aggregate with no alias gets a generated one from its function and argument: Avg(TN)
    // becomes "Average Of TN".
    QTest::newRow("avg") << "Select Sinif,Avg(TN) from T"
                         << "Select Sinif,Avg(TN) AS \"Average Of TN\" from T";
    // Items that already carry an alias, with or without "as", are left unchanged.
    QTest::newRow("alias kept") << "Select Avg(SS)SoruSay,Avg(Puan)Puan,Count(*)as N from T"
                                << "Select Avg(SS)SoruSay,Avg(Puan)Puan,Count(*)as N from T";
    QTest::newRow("sum and count")
        << "select sum(D), count(OgrNo) from T where (a=1)"
        << "select sum(D) AS \"Sum Of D\", count(OgrNo) AS \"Count Of OgrNo\" from T where (a=1)";
    // Text that is not a select is returned as is.
    QTest::newRow("not a select") << "delete from T"
                                  << "delete from T";
}

void TestQuery::aggregateNames() {
    QFETCH(QString, sql);
    QFETCH(QString, named);
    QCOMPARE(db::nameAggregateColumns(sql), named);
}

void TestQuery::openSelect() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    q.SQL().clear();
    // SQL() lines are joined with a newline, as the text() comparison at the end shows.
    q.SQL().add("Select distinct(Sinif),Sube  from Ogr");
    q.SQL().add("Where Sube<>'' Order By Sinif,Sube");
    QVERIFY2(q.Open(), qPrintable(q.lastError()));
    QCOMPARE(q.RecordCount(), 4);
    // FieldByName matches names case-insensitively, and Open leaves the cursor on the first
    // record.
    QCOMPARE(q.FieldByName("sinif")->AsString(), QString("5"));
    QCOMPARE(q.FieldByName("SUBE")->AsString(), QString("A"));
    q.Last();
    QCOMPARE(q.FieldByName("Sinif")->AsString(), QString("6"));
    QCOMPARE(q.FieldByName("Sube")->AsString(), QString("B"));
    QCOMPARE(q.text(), QString("Select distinct(Sinif),Sube  from Ogr\nWhere Sube<>'' Order By Sinif,Sube"));
}

void TestQuery::sqlChangeClosesQuery() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    q.setText("select * from Ogr");
    QVERIFY(q.Open());
    // Changing the SQL list closes an active query, so it must be opened again before its rows
    // reflect the new text.
    q.SQL().add("where OgrNo=1");
    QVERIFY(!q.Active());
    QVERIFY(q.Open());
    QCOMPARE(q.RecordCount(), 1);
    // With the SQL emptied, Open fails and sets lastError instead of opening.
    q.SQL().clear();
    QVERIFY(!q.Open());
    QVERIFY(!q.lastError().isEmpty());
}

void TestQuery::queryColumnsTakeDeclaredTypes() {
    FIXTURE(f);
    // The edited values are read back below through the row with OgrNo=3.
    QVERIFY(f.table.Edit());
    f.table.FieldByName("Tar")->setAsDate(QDate(2026, 1, 2));
    f.table.FieldByName("Puan")->setAsFloat(1.5);
    QVERIFY(f.table.Post());
    db::Query q;
    q.setDatabase(&f.database);
    // Only Ad gets an explicit definition, which supplies its display label. Tar and Puan still
    // take their declared table types: the date shows as day.month.year and the float with three
    // decimals.
    q.setDefinitions({{"Ad", db::FieldType::String, 20, "Adı", 12}});
    q.setText("select Ad, Tar, Puan, OgrNo * 2 as Cift from Ogr where OgrNo=3");
    QVERIFY(q.Open());
    QCOMPARE(q.FieldByName("Ad")->DisplayLabel(), QString("Adı"));
    QCOMPARE(q.FieldByName("Tar")->DataType(), db::FieldType::Date);
    QCOMPARE(q.FieldByName("Tar")->AsString(), QString("02.01.2026"));
    QCOMPARE(q.FieldByName("Puan")->DisplayText(), QString("1.500"));
    // A computed column is typed from its value: OgrNo 3 times 2 gives the integer 6.
    QCOMPARE(q.FieldByName("Cift")->DataType(), db::FieldType::Integer);
    QCOMPARE(q.FieldByName("Cift")->AsInteger(), 6);
}

void TestQuery::averageColumnsAreNamed() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    // Only the unaliased Avg(OgrNo) gets a generated name. Ort and Say keep their own aliases.
    q.setText("Select Sinif,Avg(OgrNo),Avg(OgrNo)Ort,Count(*)as Say from Ogr Group By Sinif Order By Sinif");
    QVERIFY2(q.Open(), qPrintable(q.lastError()));
    QCOMPARE(q.fieldNames(), (QStringList{"Sinif", "Average Of OgrNo", "Ort", "Say"}));
    // These values come from the first Sinif group in order.
    QCOMPARE(q.FieldByName("Average Of OgrNo")->AsFloat(), 3.0);
    QCOMPARE(q.FieldByName("Say")->AsInteger(), 3);
}

void TestQuery::filterOnQuery() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    q.setText("select * from Ogr order by OgrNo;");
    QVERIFY(q.Open());
    // The filter is switched off before the expression is set, and setFiltered(true) then reports
    // whether the filter applied.
    q.setFiltered(false);
    q.setFilter("sinif='6'");
    QVERIFY(q.setFiltered(true));
    QCOMPARE(Fixture::numbers(q), (QList<int>{2, 4}));
    // Locate searches only the rows left by the filter.
    QVERIFY(q.Locate("OgrNo", 4));
    QCOMPARE(q.FieldByName("Ad")->AsString(), QString("Zeki"));
}

void TestQuery::queryIsReadOnly() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    q.setText("select * from Ogr");
    QVERIFY(q.Open());
    // A query result cannot be edited, appended to or deleted from. Each call returns false and
    // the stored row count stays at 5.
    QVERIFY(!q.Edit());
    QVERIFY(!q.Append());
    QVERIFY(!q.Delete());
    QCOMPARE(f.stored("select count(*) from Ogr").toInt(), 5);
}

void TestQuery::execScriptOfSeveralStatements() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    q.SQL().clear();
    // Semicolons and doubled quotes inside literals must survive the split, and the update then
    // matches both inserted rows.
    q.SQL().add("insert into Ogr(Sinif,OgrNo,Ad) values('7',20,'A;B');");
    q.SQL().add("insert into Ogr(Sinif,OgrNo,Ad) values('7',21,'D''Ali');");
    q.SQL().add("update ogr set sube='C' where sinif='7';");
    QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
    QCOMPARE(f.stored("select count(*) from Ogr where Sube='C'").toInt(), 2);
    QCOMPARE(f.stored("select Ad from Ogr where OgrNo=21").toString(), QString("D'Ali"));
    QCOMPARE(f.stored("select Ad from Ogr where OgrNo=20").toString(), QString("A;B"));
}

void TestQuery::failingScriptKeepsNothing() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    // The delete succeeds before the insert into the missing table fails. The whole script is
    // undone, so the count stays 5, and the error names the missing table.
    q.setText("delete from Ogr where OgrNo=1;\ninsert into Yok values(1);");
    QVERIFY(!q.ExecSQL());
    QVERIFY(q.lastError().contains("Yok"));
    QCOMPARE(f.stored("select count(*) from Ogr").toInt(), 5);
}

void TestQuery::alterAddAndDropConditionally() {
    FIXTURE(f);
    // The table is closed before the ALTER and opened again at the end, so it picks up the new
    // columns.
    f.table.Close();
    db::Query q;
    q.setDatabase(&f.database);
    q.SQL().clear();
    q.SQL().add("Alter Table ogr");
    q.SQL().add("Add Column IF NOT EXISTS DinK Float,");
    q.SQL().add("Add Column IF NOT EXISTS DinA varchar(40),");
    // AD already exists as Ad. The name check is case-insensitive, so the clause is skipped, as
    // the single match at the regular-expression check shows.
    q.SQL().add("Add Column IF NOT EXISTS AD varchar(20),");
    q.SQL().add("Drop Column IF EXISTS Tc");
    for (int run = 0; run < 2; ++run) { // the second run finds nothing to do
        QVERIFY2(q.ExecSQL(), qPrintable(q.lastError()));
        const QStringList cols = f.database.columns("OGR");
        QVERIFY(cols.contains("DinK"));
        QVERIFY(cols.contains("DinA"));
        QVERIFY(!cols.contains("Tc"));
        QCOMPARE(cols.filter(QRegularExpression("^ad$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
        QCOMPARE(f.stored("select count(*) from Ogr").toInt(), 5);
    }
    // DinA varchar(40) ends up as the last column, which shows that no duplicate AD was appended
    // after it.
    QCOMPARE(f.database.columnDefs("Ogr").last().size, 40);
    QVERIFY(f.table.Open());
    // A newly added column is null on existing rows.
    QVERIFY(f.table.FieldByName("DinK")->IsNull());
    QCOMPARE(f.table.FieldByName("Ad")->AsString(), QString("Ali"));
}

void TestQuery::alterUnconditionalOnExistingColumnFails() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    // The second clause fails because Ad exists, and the Yeni column added by the first clause in
    // the same statement is undone too.
    q.setText("Alter Table Ogr\nAdd Column Yeni Integer,\nAdd Column Ad varchar(20)");
    QVERIFY(!q.ExecSQL());
    QVERIFY(!f.database.columns("Ogr").contains("Yeni")); // the whole statement is undone
    // Dropping a missing column without IF EXISTS fails.
    q.setText("Alter Table Ogr Drop Column Yok");
    QVERIFY(!q.ExecSQL());
}

void TestQuery::alterMissingTableFails() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    // IF NOT EXISTS guards only the column, so a missing table still fails and is named in the
    // error.
    q.setText("Alter Table Yok\nAdd Column IF NOT EXISTS A Integer");
    QVERIFY(!q.ExecSQL());
    QVERIFY(q.lastError().contains("Yok"));
}

void TestQuery::scriptInsideOuterTransaction() {
    FIXTURE(f);
    db::Query q;
    q.setDatabase(&f.database);
    // The outer transaction belongs to the database, and the script's own rollback must not end
    // it.
    QVERIFY(f.database.transaction());
    q.setText("delete from Ogr where OgrNo=1");
    QVERIFY(q.ExecSQL());
    q.setText("delete from Ogr where OgrNo=2;\nbozuk komut");
    // The failed script undoes only its delete of OgrNo 2. The earlier delete of OgrNo 1 stays,
    // leaving 4 rows until the outer rollback restores 5.
    QVERIFY(!q.ExecSQL()); // undoes only its own statements
    QCOMPARE(f.stored("select count(*) from Ogr").toInt(), 4);
    QVERIFY(f.database.rollback());
    QVERIFY(!f.database.inTransaction());
    QCOMPARE(f.stored("select count(*) from Ogr").toInt(), 5);
}

void TestQuery::joinReadsSharedColumnsFromFirstTable() {
    FIXTURE(f);
    // Sonuc shares OgrNo, Sinif and Sube with Ogr, so those bare names are ambiguous in the join.
    QVERIFY(f.database.exec("CREATE TABLE Sonuc (OgrNo INTEGER, Sinif VARCHAR(10), Sube VARCHAR(10), Puan FLOAT)"));
    QVERIFY(f.database.exec("INSERT INTO Sonuc VALUES (3, '7', 'C', 80), (4, '7', 'C', 90), (9, '7', 'D', 70)"));
    db::Query q;
    q.setDatabase(&f.database);
    q.SQL().add(
        "Select Sonuc.OgrNo, Ad, Sinif, Sube, Puan From Sonuc LEFT JOIN Ogr on Ogr.OgrNo=Sonuc.OgrNo Where 1=1 ");
    q.SQL().add(" And CAST(Sinif AS VARCHAR(24))='7'");
    q.SQL().add(" And Sube='C'");
    // Unqualified shared columns, including the one in Group BY, are read from Sonuc, the first
    // table in FROM. Rows 3 and 4 match class 7, section C, while row 9 is section D.
    q.SQL().add("Group BY OgrNo");
    q.SQL().add("Order By Sinif,Sube,OgrNo");
    QVERIFY2(q.Open(), qPrintable(q.lastError()));
    QCOMPARE(Fixture::numbers(q), (QList<int>{3, 4}));
    QCOMPARE(q.FieldByName("Sinif")->AsString(), QString("7"));
    QCOMPARE(q.FieldByName("Ad")->AsString(), QString("Ali"));
    // firstFromTable returns an empty string when FROM names a subquery rather than a table.
    QCOMPARE(db::firstFromTable("select a from (select 1) x"), QString());
    // qualifyColumn prefixes only bare, whole-word, case-insensitive matches. Already qualified
    // names, quoted text and longer identifiers are left as they are.
    QCOMPARE(db::qualifyColumn("select Sinif, T.Sinif, 'Sinif', Sinifi from T where sinif=1", "Sinif", "T"),
             QString("select T.Sinif, T.Sinif, 'Sinif', Sinifi from T where T.sinif=1"));
}

QTEST_MAIN(TestQuery)
#include "tst_query.moc"
