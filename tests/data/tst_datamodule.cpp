/*
 * Tests of the data module TDM, each over its own temporary folder. A test either starts TDM on an
 * empty folder, or first shapes the database through a throwaway TDM and raw SQL (older layout,
 * dropped tables, narrowed columns, garbage file) and then starts a second TDM on the same folder.
 * The checks go through both the module's dataset API and direct SQL read back with `scalar`, so
 * they see what start-up created, seeded, upgraded or refused. The throwaway module lives in its
 * own block, so it is gone before the second start opens the folder.
 */
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "schooldb/schema.h"
#include "schooldb/seed.h"
#include "schooldb/tdm.h"
#include "tests/common/sql.h"

namespace {

// Reads the first column of the first row on the module's connection; a failed or empty select
// gives a null QVariant, so toInt() yields 0 and toString() yields an empty string.
QVariant scalar(db::Database* d, const QString& sql) { return selectValue(d->connection(), sql); }

// Runs the statements in order and stops at the first that fails, logging that statement with the
// database's error. True only when all succeed; an empty list gives true.
bool run(db::Database* d, const QStringList& statements) {
    for (const QString& s : statements)
        if (!d->exec(s)) {
            qWarning() << s << d->lastError();
            return false;
        }
    return true;
}

// The message expected in the KTT, SBS and LGS template rows; the braced names are compared as
// literal text.
const QString parentMessage =
    QStringLiteral("Sayın Veli, Öğrencimiz {adsoyad} {sinav} sınavından {puanlar} puan almıştır");

// Turns a fresh database into the shape of an older installation: SnvSonuc
// with VeliAdi, Ayar/SBSFormul/SbsSnv/SBSSonuc without the added columns, rows in each.
bool makeOldFormat(db::Database* d) {
    // The statements are only gathered here and run as one batch at the end, so a failing
    // statement leaves every later one unrun.
    QStringList s;
    // Ayar loses its two later columns but gains a row, so the upgrade must add the columns back
    // while keeping 'Eski Okul'.
    s << "ALTER TABLE Ayar DROP COLUMN ResimKlasoru"
      << "ALTER TABLE Ayar DROP COLUMN KameraAdresi"
      << "INSERT INTO Ayar (OKUL, MinOkuma) VALUES ('Eski Okul', 12)";
    // VeliAdi is added with a row that fills it, so the upgrade has to drop the column without
    // losing the row whose OgrNo is 7.
    s << "ALTER TABLE SnvSonuc ADD COLUMN VeliAdi VARCHAR(20)"
      << "INSERT INTO SnvSonuc (SinavKd, Ders, OgrNo, VeliAdi) VALUES ('K1', 'Fen', 7, 'Hasan')";
    s << "ALTER TABLE SBSFormul DROP COLUMN DinK"
      << "ALTER TABLE SBSFormul DROP COLUMN DinSS";
    // Each column named here must come back on upgrade; oldFormatIsUpgraded checks every one of
    // them by name.
    for (const char* c : {"DinA", "DinB", "DinK", "TTK", "TMK", "TFK", "TSK", "TingK", "TDK", "DinSS"})
        s << QString("ALTER TABLE SbsSnv DROP COLUMN %1").arg(c);
    s << "INSERT INTO SbsSnv (SinavKd, SinavAdi, Sinif, Taban) VALUES ('S1', 'Birinci', '8', 100)"
      << "INSERT INTO SbsSnv (SinavKd, SinavAdi, Sinif, Taban) VALUES ('S2', 'İkinci', '8', 100)"
      << "INSERT INTO SbsSnv (SinavKd, SinavAdi, Sinif, Taban) VALUES ('S3', 'Üçüncü', '7', 100)";
    // These are the trailing SBSSonuc columns; the upgrade must re-add them after the kept ones,
    // in this order.
    for (const char* c : {"DinSS", "DinD", "DinY", "DinN", "DinCevap", "DinDCevap", "DinSonuc", "DinYuzde", "TP", "MP",
                          "FP", "SP", "ingP", "DinP"})
        s << QString("ALTER TABLE SBSSonuc DROP COLUMN %1").arg(c);
    // One result row with a fractional score, read back after the upgrade as 312.5 and shown as
    // "312.500".
    s << "INSERT INTO SBSSonuc (SinavKd, Sinif, OgrNo, SBSPuan) VALUES ('S1', '8', 7, 312.5)";
    // No sheets were kept, and no result was corrected by hand.
    for (const char* table : {"SnvSonuc", "SBSSonuc", "LgsSonuc"})
        s << QString("DROP TRIGGER %1Kagit").arg(table)
          << QString("ALTER TABLE %1 DROP COLUMN ElleDuzeltildi").arg(table);
    // The side table goes last, after the triggers and hand-correction columns of all three result
    // tables.
    s << "DROP TABLE OkunanKagit";
    return run(d, s);
}

} // namespace

// The _data slots feed rows to the slot of the same name; QTest runs the slots in the order
// declared here.
class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void startUpOnEmptyFolder();
    void secondStartAddsNothing();
    void installedContent();
    void gradePicturesAreJpegs();
    void resultTableColumnOrder_data();
    void resultTableColumnOrder();
    void gridColumns();
    void schemaWidths_data();
    void schemaWidths();
    void oldFormatIsUpgraded();
    void lessonColumnsWidened();
    void teogDefaultsOnFirstScroll();
    void nonPositiveTtkGetsAllDefaults();
    void emptyViewsAddNoRow();
    void newExamGetsTeogDefaults();
    void failingFirstUpgradeStopsTheRest();
    void unusableFolder_data();
    void unusableFolder();
    void missingInstalledTableStopsStartUp();
    void laterTableCreatedWhenMissingOnly();
};

// A first start on an empty folder: no error, the module registered as DM, the database file under
// Data, and every table from both schema lists open.
void TestDataModule::startUpOnEmptyFolder() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
    QCOMPARE(DM, &dm);
    QVERIFY(QFile::exists(dir.filePath("Data/kalevra.sqlite")));
    // Both the installed tables and the later ones must be active after start-up.
    for (const QList<TableSchema>* list : {&installedTables(), &laterTables()})
        for (const TableSchema& t : *list)
            QVERIFY2(dm.tableByName(t.name)->Active(), qPrintable(t.name));

    // The message templates, exactly.
    QCOMPARE(dm.SMSSABLON->RecordCount(), 4);
    // Expected rows in the order First/Next walks them; the GENEL row carries an empty message.
    const QList<QStringList> templates = {{"GENEL", "TOPLU SMS", ""},
                                          {"KTT", "KTT", parentMessage},
                                          {"SBS", "SBS", parentMessage},
                                          {"LGS", "LGS", parentMessage}};
    dm.SMSSABLON->First();
    for (const QStringList& row : templates) {
        QCOMPARE(dm.SMSSABLON->FieldByName("MESAJTIP")->AsString(), row[0]);
        QCOMPARE(dm.SMSSABLON->FieldByName("ADI")->AsString(), row[1]);
        QCOMPARE(dm.SMSSABLON->FieldByName("MESAJ")->AsString(), row[2]);
        dm.SMSSABLON->Next();
    }

    // LGS defaults for classes 2 to 8.
    QCOMPARE(dm.TLgsFormul->RecordCount(), 7);
    // cls starts at 2 and advances with every Next, so the seven rows must be classes 2 to 8 in
    // order.
    int cls = 2;
    for (dm.TLgsFormul->First(); !dm.TLgsFormul->Eof(); dm.TLgsFormul->Next(), ++cls) {
        db::Table* t = dm.TLgsFormul;
        QCOMPARE(t->FieldByName("Sinif")->AsString(), QString::number(cls));
        QVERIFY(t->FieldByName("ACK")->IsNull());
        // Expected values paired by position with the names below, e.g. Taban 100 and MaxP 700.
        const QList<int> expected{100, 700, 50, 40, 20, 10, 10, 10, 20, 20};
        const QStringList names{"Taban", "MaxP",  "SozSS", "SaySS", "TurSS",
                                "SosSS", "DinSS", "ingSS", "MatSS", "FenSS"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(t->FieldByName(names[i])->AsInteger(), expected[i]);
    }
    // User-filled tables start empty; only templates, formulas and lookup lists are seeded.
    QCOMPARE(dm.SMSUSER->RecordCount(), 0);
    QCOMPARE(dm.TLgsSnv->RecordCount(), 0);
    QCOMPARE(dm.TLgsSonuc->RecordCount(), 0);
    QCOMPARE(dm.TAyar->RecordCount(), 0);
    // The three of the table's definition and the unique key of a result.
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='LgsSonuc'").toInt(),
             4);
    // Setting this index must succeed, so that index exists on LgsSonuc.
    QVERIFY(dm.TLgsSonuc->setIndexName("LgsPuan"));
}

// Two starts in turn on one folder; each module ends with its loop pass, and the second start's
// row counts must equal the first's, so seeding adds no duplicates.
void TestDataModule::secondStartAddsNothing() {
    QTemporaryDir dir;
    QStringList counts;
    for (int start = 0; start < 2; ++start) {
        TDM dm(dir.path());
        QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
        QStringList now;
        for (const char* t : {"SMSSABLON", "LgsFormul", "ilkod", "Brans", "SBSFormul", "SMSUSER"})
            now << QString("%1=%2").arg(t).arg(scalar(dm.Data, QString("SELECT count(*) FROM %1").arg(t)).toInt());
        if (start == 0)
            counts = now;
        else
            QCOMPARE(now, counts);
    }
}

void TestDataModule::installedContent() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    // 973 district rows over 81 provinces; Çukurova must lie in Adana with district code 01003.
    QCOMPARE(dm.Tilkod->RecordCount(), 973);
    QCOMPARE(scalar(dm.Data, "SELECT count(DISTINCT ilKd) FROM ilkod").toInt(), 81);
    QVERIFY(dm.Tilkod->Locate("ilceadi", QString("Çukurova")));
    QCOMPARE(dm.Tilkod->FieldByName("ilAdi")->AsString(), QString("Adana"));
    QCOMPARE(dm.Tilkod->FieldByName("ilcekd")->AsString(), QString("01003"));

    // The settings window's province list.
    QVERIFY2(dm.Qilkod->Open(), qPrintable(dm.Qilkod->lastError()));
    QCOMPARE(dm.Qilkod->RecordCount(), 81);
    QCOMPARE(dm.Qilkod->FieldByName("iladi")->DisplayLabel(), QString("Şehir"));
    QVERIFY(!dm.Qilkod->FieldByName("ilkd")->Visible());

    // At least ten subjects, ACK shown first and the KOD code hidden.
    QVERIFY(dm.TBrans->RecordCount() >= 10);
    QCOMPARE(dm.TBrans->field(0)->FieldName(), QString("ACK"));
    QVERIFY(!dm.TBrans->FieldByName("KOD")->Visible());
    QVERIFY(dm.TBrans->Locate("ACK", QString("Türkçe")));

    // All eight SBS formula rows carry positive values, and on a fresh install DinK is filled;
    // after an upgrade it is null instead.
    QCOMPARE(dm.TSBSFormul->RecordCount(), 8);
    for (dm.TSBSFormul->First(); !dm.TSBSFormul->Eof(); dm.TSBSFormul->Next()) {
        QVERIFY(dm.TSBSFormul->FieldByName("Taban")->AsFloat() > 0);
        QVERIFY(dm.TSBSFormul->FieldByName("TK")->AsFloat() > 0);
        QVERIFY(dm.TSBSFormul->FieldByName("TSS")->AsInteger() > 0);
        QVERIFY(!dm.TSBSFormul->FieldByName("DinK")->IsNull());
    }
}

// Each named grade picture must start with the JPEG marker bytes, decode as JPG and be at least 32
// pixels wide; an unknown name such as "logo" gives empty bytes.
void TestDataModule::gradePicturesAreJpegs() {
    for (const QString& name : gradePictureFields()) {
        const QByteArray bytes = gradePicture(name);
        QVERIFY2(bytes.startsWith("\xFF\xD8"), qPrintable(name));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "JPG"));
        QVERIFY(image.width() >= 32);
    }
    QVERIFY(gradePicture("logo").isEmpty());
}

// Each row names a table and its full column list in field order, joined by single spaces; head
// and ranks are shared between the two result tables.
void TestDataModule::resultTableColumnOrder_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    const QString head = "Ref SinavKd Sinavadi SinavTar Sinif Sube OgrNo Tckimlik OgrAd OgrSoyad ";
    const QString ranks = "OklSira SubeSira GnlSira ilSira ilceSira ";
    QTest::newRow("SBSSonuc")
        << "SBSSonuc"
        << head +
               "TSS MSS FSS SSS ingSS TopSS TD MD FD SD ingD TopD TY MY FY SY ingY TopY TN MN FN SN ingN TopN KT "
               "TCevap MCevap FCevap SCevap ingCevap TDCevap MDCevap FDCevap SDCevap ingDCevap "
               "TSonuc MSonuc FSonuc SSonuc ingSonuc SBSPuan " +
               ranks +
               "TYuzde MYuzde Fyuzde SYuzde ingYuzde TopYuzde DinSS DinD DinY DinN DinCevap DinDCevap DinSonuc "
               "DinYuzde TP MP FP SP ingP DinP ElleDuzeltildi";
    QTest::newRow("LgsSonuc")
        << "LgsSonuc"
        << head +
               "SozSS SozD SozY SozN SozP SaySS SayD SayY SayN SayP TurSS TurD TurY TurN SosSS SosD SosY SosN "
               "DinSS DinD DinY DinN ingSS ingD ingY ingN MatSS MatD MatY MatN FenSS FenD FenY FenN "
               "TopSS TopD TopY TopN KT SozCevap SayCevap SozDCevap SayDCevap SozSonuc SaySonuc LgsPuan " +
               ranks + "SozYuzde SayYuzde TopYuzde ElleDuzeltildi";
    QTest::newRow("SbsSnv fields as the module lists them")
        << "SbsSnv"
        << "SinavKd SinavAdi DinA DinB DinK DinSS TTK TMK TFK TSK TingK TDK SinavTar REF TurkceA TurkceB MatA MatB "
           "FenA FenB SosA SosB ingA ingB Taban TK MK SK FK ingK Sinif DY TSS MSS FSS SSS ingSS";
}

// Joining the module's field names with one space lets a single comparison check both membership
// and order.
void TestDataModule::resultTableColumnOrder() {
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QTemporaryDir dir;
    TDM dm(dir.path());
    QCOMPARE(dm.tableByName(table)->fieldNames().join(' '), columns);
}

// Lists only the student fields the grid shows, each as label and display width, e.g. "Numara:6".
void TestDataModule::gridColumns() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    QStringList shown;
    for (int i = 0; i < dm.Togrenci->fieldCount(); ++i)
        if (dm.Togrenci->field(i)->Visible())
            shown << dm.Togrenci->field(i)->DisplayLabel() + ':' +
                         QString::number(dm.Togrenci->field(i)->DisplayWidth());
    QCOMPARE(shown,
             (QStringList{"SINIF:10", "ŞUBE:10", "Numara:6", "AD:20", "SOYAD:20", "T.C Kimlik No:15", "VeliTel:15"}));
    // The named indexes must exist and be the ones the exam and frequency tables use.
    QVERIFY(dm.Togrenci->setIndexName("IDXRef"));
    QCOMPARE(dm.TSnvTanim->IndexName(), QString("IDXSinavKD"));
    QCOMPARE(dm.TFrekans->IndexName(), QString("IDXFr"));

    // The student query shows five columns with its own labels, and its number field is 10 wide
    // rather than the table's 6.
    QVERIFY(dm.QOgrenci->Open());
    QStringList queryShown;
    for (int i = 0; i < dm.QOgrenci->fieldCount(); ++i)
        if (dm.QOgrenci->field(i)->Visible())
            queryShown << dm.QOgrenci->field(i)->DisplayLabel();
    QCOMPARE(queryShown, (QStringList{"Sınıf", "Şube", "Numara", "Ad", "Soyad"}));
    QCOMPARE(dm.QOgrenci->FieldByName("OgrNo")->DisplayWidth(), 10);
    QVERIFY(dm.QSube->Open());
    QCOMPARE(dm.QSube->FieldByName("Sube")->DisplayLabel(), QString("Şube"));
}

// Each row gives a table, a field and the width the field must have both in the dataset and in the
// stored column definition.
void TestDataModule::schemaWidths_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("size");
    QTest::newRow("SBS identity") << "SBSSonuc"
                                  << "Tckimlik" << 10;
    QTest::newRow("LGS identity") << "LgsSonuc"
                                  << "Tckimlik" << 10;
    QTest::newRow("student identity") << "Ogrenci"
                                      << "TCkimlik" << 11;
    QTest::newRow("KTT lesson") << "SnvTanim"
                                << "Ders" << 30;
    QTest::newRow("KTT result lesson") << "SnvSonuc"
                                       << "Ders" << 30;
    QTest::newRow("lesson name") << "Dersler"
                                 << "DersAdi" << 30;
    QTest::newRow("KTT code") << "SnvSonuc"
                              << "SinavKd" << 30;
    QTest::newRow("SBS code") << "SbsSnv"
                              << "SinavKd" << 10;
    QTest::newRow("KTT booklet") << "SnvSonuc"
                                 << "KT" << 10;
    QTest::newRow("LGS booklet") << "LgsSonuc"
                                 << "KT" << 1;
    QTest::newRow("formula class") << "LgsFormul"
                                   << "Sinif" << 30;
    QTest::newRow("SBS key") << "SbsSnv"
                             << "DinA" << 40;
    QTest::newRow("LGS answers") << "LgsSonuc"
                                 << "SozCevap" << 50;
    QTest::newRow("design name") << "RAPOR"
                                 << "AD" << 45;
    QTest::newRow("report kind") << "RAPOR"
                                 << "FLAG" << 10;
}

// Checks the width three ways: the dataset field's Size, the database's column definition, and
// truncation on write.
void TestDataModule::schemaWidths() {
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(int, size);
    QTemporaryDir dir;
    TDM dm(dir.path());
    db::Table* t = dm.tableByName(table);
    QCOMPARE(t->FieldByName(field)->Size(), size);
    QCOMPARE(dm.Data->columnDefs(table).at(indexOfField(dm.Data->columnDefs(table), field)).size, size);
    // A 60-character value set on an appended row must read back cut to the width, e.g. 10
    // characters for Tckimlik; Cancel discards the row, and when Append fails the truncation check
    // is skipped.
    if (t->Append()) {
        t->FieldByName(field)->setAsString(QString(60, 'x'));
        QCOMPARE(t->FieldByName(field)->AsString().size(), size);
        t->Cancel();
    }
}

// Old-format database restarted: dropped columns return, VeliAdi goes, and every row survives.
void TestDataModule::oldFormatIsUpgraded() {
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        QVERIFY(makeOldFormat(fresh.Data));
    }
    TDM dm(dir.path());
    QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
    QVERIFY(!dm.Data->columns("SnvSonuc").contains("VeliAdi"));
    QCOMPARE(scalar(dm.Data, "SELECT OgrNo FROM SnvSonuc WHERE SinavKd='K1'").toInt(), 7);
    QVERIFY(dm.Data->columns("Ayar").contains("ResimKlasoru"));
    QVERIFY(dm.Data->columns("Ayar").contains("KameraAdresi"));
    QCOMPARE(scalar(dm.Data, "SELECT OKUL FROM Ayar").toString(), QString("Eski Okul"));
    for (const char* c : {"DinK", "DinSS"})
        QVERIFY(dm.Data->columns("SBSFormul").contains(c));
    // SBSFormul keeps its eight rows, and the re-added DinK is left null rather than filled.
    QCOMPARE(dm.TSBSFormul->RecordCount(), 8);
    QVERIFY(dm.TSBSFormul->FieldByName("DinK")->IsNull());
    for (const char* c : {"DinA", "DinB", "DinK", "TTK", "TMK", "TFK", "TSK", "TingK", "TDK", "DinSS"})
        QVERIFY2(dm.Data->columns("SbsSnv").contains(c), c);
    QCOMPARE(dm.TSbsSnv->RecordCount(), 3);
    const QStringList sbsColumns = dm.Data->columns("SBSSonuc");
    // From DinSS onward the SBSSonuc columns must be exactly these fifteen, so re-added columns
    // follow the kept ones and ElleDuzeltildi comes last.
    QCOMPARE(sbsColumns.mid(sbsColumns.indexOf("DinSS")),
             (QStringList{"DinSS", "DinD", "DinY", "DinN", "DinCevap", "DinDCevap", "DinSonuc", "DinYuzde", "TP", "MP",
                          "FP", "SP", "ingP", "DinP", "ElleDuzeltildi"}));
    for (const char* table : {"SnvSonuc", "LgsSonuc"})
        QVERIFY2(dm.Data->columns(table).contains("ElleDuzeltildi"), table);
    // The kept sheets' side table is made, and a result's sheet goes with it.
    QVERIFY(run(dm.Data, {"INSERT INTO OkunanKagit (Tablo, SonucRef) "
                          "SELECT 'SnvSonuc', REF FROM SnvSonuc WHERE SinavKd='K1'",
                          "DELETE FROM SnvSonuc WHERE SinavKd='K1'"}));
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM OkunanKagit").toInt(), 0);
    QCOMPARE(scalar(dm.Data, "SELECT SBSPuan FROM SBSSonuc WHERE OgrNo=7").toDouble(), 312.5);
    QCOMPARE(dm.TSBSSonuc->FieldByName("SBSPuan")->DisplayText(), QString("312.500"));
    // Opening is not a scroll: the exams keep their empty coefficients for now.
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM SbsSnv WHERE TTK IS NULL").toInt(), 3);
}

// An older database cut lesson names at 20 characters in exams and results:
// start-up widens both columns to the lesson list's 30, every row kept.
void TestDataModule::lessonColumnsWidened() {
    // The cut name is the first 20 characters of the whole 30-character name.
    const QString cut = QStringLiteral("İnkılap Tarihi ve At");
    const QString whole = QStringLiteral("İnkılap Tarihi ve Atatürkçülük");
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        // The stored CREATE text is edited directly to declare Ders as 20 wide; schema_version is
        // raised by one so SQLite rereads the schema instead of trusting its cached copy.
        const qint64 version = scalar(fresh.Data, "PRAGMA schema_version").toLongLong();
        QVERIFY(run(fresh.Data,
                    {"PRAGMA writable_schema = ON",
                     "UPDATE sqlite_master SET sql = replace(sql, '\"Ders\" VARCHAR(30)', '\"Ders\" VARCHAR(20)') "
                     "WHERE name IN ('SnvTanim', 'SnvSonuc')",
                     QString("PRAGMA schema_version = %1").arg(version + 1), "PRAGMA writable_schema = OFF"}));
        // Confirms the narrowed width is what the database now reports.
        for (const char* table : {"SnvTanim", "SnvSonuc"})
            QCOMPARE(fresh.Data->columnDefs(table).at(indexOfField(fresh.Data->columnDefs(table), "Ders")).size, 20);
        QVERIFY(
            run(fresh.Data, {QString("INSERT INTO SnvTanim (SinavKd, Ders) VALUES ('K1', '%1')").arg(cut),
                             QString("INSERT INTO SnvSonuc (SinavKd, Ders, OgrNo) VALUES ('K1', '%1', 7)").arg(cut)}));
    }
    // Each start must leave an intact database, both columns at 30 in the schema and the dataset,
    // and the cut row unchanged.
    for (int start = 0; start < 2; ++start) { // the second start finds nothing to do
        TDM dm(dir.path());
        QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
        QCOMPARE(scalar(dm.Data, "PRAGMA integrity_check").toString(), QString("ok"));
        for (const char* table : {"SnvTanim", "SnvSonuc"}) {
            QCOMPARE(dm.Data->columnDefs(table).at(indexOfField(dm.Data->columnDefs(table), "Ders")).size, 30);
            QCOMPARE(dm.tableByName(table)->FieldByName("Ders")->Size(), 30);
            QCOMPARE(scalar(dm.Data, QString("SELECT Ders FROM %1 WHERE SinavKd = 'K1'").arg(table)).toString(), cut);
        }
    }
    // A third start must accept and store the whole 30-character name unshortened.
    TDM dm(dir.path());
    db::Table* exams = dm.tableByName("SnvTanim");
    QVERIFY(exams->Append());
    exams->FieldByName("SinavKd")->setAsString("K2");
    exams->FieldByName("Ders")->setAsString(whole);
    QVERIFY2(exams->Post(), qPrintable(exams->lastError()));
    QCOMPARE(scalar(dm.Data, "SELECT Ders FROM SnvTanim WHERE SinavKd = 'K2'").toString(), whole);
}

// Three old-format exams with null coefficients. Opening lands on S1 without filling it; Next
// moves to S2 and fills only that row, so the null count falls from 3 to 2, and locating S3 brings
// it to 1.
void TestDataModule::teogDefaultsOnFirstScroll() {
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        QVERIFY(makeOldFormat(fresh.Data));
    }
    TDM dm(dir.path());
    QVERIFY(dm.TSbsSnv->Next());
    QCOMPARE(dm.TSbsSnv->state(), db::Dataset::State::Browse);
    // SQLite gives real values as text with one decimal, hence "4.0".
    QCOMPARE(
        scalar(dm.Data, "SELECT TTK||','||TMK||','||TFK||','||TSK||','||TingK||','||TDK FROM SbsSnv WHERE SinavKd='S2'")
            .toString(),
        QString("4.0,4.0,4.0,2.0,2.0,2.0"));
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM SbsSnv WHERE TTK IS NULL").toInt(), 2);
    QCOMPARE(dm.TSbsSnv->FieldByName("SinavKd")->AsString(), QString("S2"));
    QVERIFY(dm.TSbsSnv->Locate("SinavKd", QString("S3")));
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM SbsSnv WHERE TTK IS NULL").toInt(), 1);
    // The scrolling filled rows but added none.
    QCOMPARE(dm.TSbsSnv->RecordCount(), 3);
}

// A is typed in full and keeps its sum of 30. B has TTK 0 and C has TTK -1, so each gets all six
// defaults, 4+4+4+2+2+2 = 18, whatever their other coefficients were.
void TestDataModule::nonPositiveTtkGetsAllDefaults() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    QVERIFY(run(dm.Data, {"INSERT INTO SbsSnv (SinavKd, TTK, TMK, TFK, TSK, TingK, TDK) VALUES ('A', 5, 5, 5, 5, 5, 5)",
                          "INSERT INTO SbsSnv (SinavKd, TTK, TMK, TFK, TSK, TingK, TDK) VALUES ('B', 0, 9, 9, 9, 9, 9)",
                          "INSERT INTO SbsSnv (SinavKd, TTK, TMK) VALUES ('C', -1, 7)"}));
    QVERIFY(dm.TSbsSnv->Refresh());
    // Last, Prior and First reach three different positions, one for each of the three rows.
    dm.TSbsSnv->Last();
    dm.TSbsSnv->Prior();
    dm.TSbsSnv->First();
    const QString sum = "SELECT TTK+TMK+TFK+TSK+TingK+TDK FROM SbsSnv WHERE SinavKd='%1'";
    QCOMPARE(scalar(dm.Data, sum.arg("A")).toDouble(), 30.0); // typed coefficients stay
    QCOMPARE(scalar(dm.Data, sum.arg("B")).toDouble(), 18.0);
    QCOMPARE(scalar(dm.Data, sum.arg("C")).toDouble(), 18.0);
}

// Filtering to an empty class must not start an insert; deleting the only row of a filtered view
// must leave Browse state and an empty table.
void TestDataModule::emptyViewsAddNoRow() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    QVERIFY(run(dm.Data, {"INSERT INTO SbsSnv (SinavKd, Sinif, TTK) VALUES ('A', '8', 4)"}));
    dm.TSbsSnv->Refresh();
    dm.TSbsSnv->setFiltered(false);
    dm.TSbsSnv->setFilter("Sinif ='5'");
    QVERIFY(dm.TSbsSnv->setFiltered(true));
    QCOMPARE(dm.TSbsSnv->state(), db::Dataset::State::Browse);
    dm.TSbsSnv->setFiltered(false);
    dm.TSbsSnv->setFilter("Sinif ='8'");
    dm.TSbsSnv->setFiltered(true);
    QVERIFY(dm.TSbsSnv->Delete());
    QCOMPARE(dm.TSbsSnv->state(), db::Dataset::State::Browse);
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM SbsSnv").toInt(), 0);
}

// Append fills the default coefficients into the pending row before anything is written (count 0);
// Post then stores them, e.g. TDK 2.
void TestDataModule::newExamGetsTeogDefaults() {
    QTemporaryDir dir;
    TDM dm(dir.path());
    QVERIFY(dm.TSbsSnv->Append());
    QCOMPARE(dm.TSbsSnv->state(), db::Dataset::State::Insert);
    QCOMPARE(dm.TSbsSnv->FieldByName("TTK")->AsFloat(), 4.0);
    QCOMPARE(dm.TSbsSnv->FieldByName("TingK")->AsFloat(), 2.0);
    QCOMPARE(scalar(dm.Data, "SELECT count(*) FROM SbsSnv").toInt(), 0);
    dm.TSbsSnv->FieldByName("SinavKd")->setAsString("Y1");
    QVERIFY(dm.TSbsSnv->Post());
    QCOMPARE(scalar(dm.Data, "SELECT TDK FROM SbsSnv WHERE SinavKd='Y1'").toDouble(), 2.0);
}

// SQLite refuses to drop an indexed column, so the first upgrade step fails.
void TestDataModule::failingFirstUpgradeStopsTheRest() {
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        QVERIFY(makeOldFormat(fresh.Data));
        // An index on the column keeps SQLite from dropping it.
        QVERIFY(run(fresh.Data, {"CREATE INDEX SnvSonucVeli ON SnvSonuc (VeliAdi)"}));
    }
    TDM dm(dir.path());
    // Start-up still reports no error, but every later upgrade step is skipped: DinK, TTK and DinP
    // stay missing while the tables open.
    QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
    QVERIFY(dm.Data->columns("SnvSonuc").contains("VeliAdi"));
    QVERIFY(!dm.Data->columns("SBSFormul").contains("DinK"));
    QVERIFY(!dm.Data->columns("SbsSnv").contains("TTK"));
    QVERIFY(!dm.Data->columns("SBSSonuc").contains("DinP"));
    QVERIFY(dm.TSbsSnv->Active());
    QVERIFY(dm.TLgsSonuc->Active());
    // Without the column the scroll handler leaves the exam alone.
    QVERIFY(dm.TSbsSnv->Next());
    QCOMPARE(dm.TSbsSnv->state(), db::Dataset::State::Browse);
    QVERIFY(dm.TSbsSnv->field("TTK") == nullptr);
}

// Two ways the data folder can be unusable: Data is a plain file, or the database file holds no
// database.
void TestDataModule::unusableFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("Data is a file") << "file";
    QTest::newRow("database file is not a database") << "garbage";
}

void TestDataModule::unusableFolder() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // A file named Data stands where the folder must go; otherwise the database file is 4096 bytes
    // of 'x'.
    if (kind == "file") {
        QFile f(dir.filePath("Data"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir(dir.path()).mkdir("Data"));
        QFile f(dir.filePath("Data/kalevra.sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    TDM dm(dir.path());
    // The error must start with "Veritabanı" and name Data, and no table may open, even when asked
    // again.
    QVERIFY(!dm.lastError().isEmpty());
    QVERIFY2(dm.lastError().startsWith("Veritabanı"), qPrintable(dm.lastError()));
    QVERIFY(dm.lastError().contains("Data"));
    QVERIFY(!dm.Togrenci->Active());
    QVERIFY(!dm.Togrenci->Open());
}

// With Brans and SMSUSER dropped, start-up reports Brans, keeps ilkod open, leaves Brans and
// SnvTanim closed, and recreates neither dropped table.
void TestDataModule::missingInstalledTableStopsStartUp() {
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        QVERIFY(run(fresh.Data, {"DROP TABLE Brans", "DROP TABLE SMSUSER"}));
    }
    TDM dm(dir.path());
    QVERIFY(dm.lastError().contains("Brans"));
    QVERIFY(dm.Tilkod->Active());
    QVERIFY(!dm.TBrans->Active());
    QVERIFY(!dm.TSnvTanim->Active());
    QVERIFY(!dm.Data->tableExists("SMSUSER"));
    QVERIFY(!dm.Data->tableExists("Brans"));
}

// An emptied template table stays empty because it exists, while the dropped LGS formula table is
// created again and reseeded with its seven rows.
void TestDataModule::laterTableCreatedWhenMissingOnly() {
    QTemporaryDir dir;
    {
        TDM fresh(dir.path());
        QVERIFY(run(fresh.Data, {"DELETE FROM SMSSABLON", "DROP TABLE LgsFormul"}));
    }
    TDM dm(dir.path());
    QVERIFY2(dm.lastError().isEmpty(), qPrintable(dm.lastError()));
    QCOMPARE(dm.SMSSABLON->RecordCount(), 0);  // exists, so not seeded again
    QCOMPARE(dm.TLgsFormul->RecordCount(), 7); // recreated and seeded
}

// Builds the application object and runs the test object's slots through QTest.
QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
