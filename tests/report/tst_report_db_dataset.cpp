// The report engine over a table of the database layer.

#include "platform/db/database.h"
#include "platform/db/table.h"
#include "platform/report/db_dataset.h"
#include "platform/report/report.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

// Builds a fresh Ogrenci table in a temporary folder for each test and checks a DbDataset over it
// through a Report.
class TstReportDbDataset : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void walksRowsInFilterAndOrder();
    void textOutsideBandReadsCurrentRow();
    void aliasesAndBlobs();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Table> m_table;
};

// Runs before each test. It inserts four students out of OgrNo order, each with a blob of 'bytes-'
// plus the name, so index order and blob reads can be checked.
void TstReportDbDataset::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = std::make_unique<db::Database>();
    m_database->setFolder(m_dir->filePath("Data"));
    QVERIFY2(m_database->Open(), qPrintable(m_database->lastError()));
    m_table = std::make_unique<db::Table>();
    m_table->setDatabase(m_database.get());
    m_table->setTableName("Ogrenci");
    using db::FieldType;
    m_table->setDefinitions({{"REF", FieldType::AutoInc, 0, {}, 0, true},
                             {"OgrNo", FieldType::Integer},
                             {"Ad", FieldType::String, 20},
                             {"Sube", FieldType::String, 5},
                             {"logo", FieldType::Blob}},
                            {{"IDXNo", "OgrNo", true}});
    QVERIFY2(m_table->CreateTable(), qPrintable(m_table->lastError()));
    QSqlQuery q(m_database->connection());
    const QList<QVariantList> rows = {{3, "Ali", "A"}, {1, "Ayşe", "B"}, {2, "Can", "A"}, {4, "Zeki", "A"}};
    for (const QVariantList& r : rows) {
        q.prepare("INSERT INTO Ogrenci (OgrNo, Ad, Sube, logo) VALUES (?, ?, ?, ?)");
        for (const QVariant& v : r)
            q.addBindValue(v);
        q.addBindValue(QByteArray("bytes-") + r[1].toString().toUtf8());
        QVERIFY(q.exec());
    }
    QVERIFY2(m_table->Open(), qPrintable(m_table->lastError()));
}

// Releases in reverse order of creation: the table before its database, and the database before
// the folder holding its files.
void TstReportDbDataset::cleanup() {
    m_table.reset();
    m_database.reset();
    m_dir.reset();
}

// The header text reads the dataset outside the data band. The MasterData band repeats once per
// row, with field names in mixed case.
static ReportTemplate listOf(const QString& dataset) {
    ReportTemplate t;
    Page& page = t.addPage();
    Band& head = page.addBand(BandType::PageHeader, "PageHeader1", 20);
    head.addText("Current", {0, 0, 300, 20}, QString("Seçili: [<%1.\"Ad\">]").arg(dataset));
    Band& rows = page.addBand(BandType::MasterData, "MasterData1", 18);
    rows.dataset = dataset;
    rows.addText("Row", {0, 0, 300, 18}, QString("[<%1.\"ogrno\">] [<%1.\"AD\">]").arg(dataset));
    return t;
}

// With index IDXNo and filter Sube = 'A', rows print in OgrNo order 2, 3, 4. The header shows Ali,
// the row located before preparing.
void TstReportDbDataset::walksRowsInFilterAndOrder() {
    DbDataset ds(m_table.get());
    DatasetRegistration reg("Ogrenci Bilgileri", &ds);
    QVERIFY(m_table->setIndexName("IDXNo"));
    QVERIFY(m_table->setFilter("Sube = 'A'"));
    QVERIFY(m_table->setFiltered(true));
    QVERIFY(m_table->Locate("OgrNo", 3));
    const int before = m_table->currentIndex();

    Report r;
    r.content() = listOf("Ogrenci Bilgileri");
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageLines(0), QStringList({"Seçili: Ali", "2 Can", "3 Ali", "4 Zeki"}));
    // The table is left on the row it stood on.
    QCOMPARE(m_table->currentIndex(), before);
    QCOMPARE(m_table->field("Ad")->AsString(), QString("Ali"));
}

// The ReportTitle band has no dataset set, so its fields read the table's current row, student 4.
void TstReportDbDataset::textOutsideBandReadsCurrentRow() {
    DbDataset ds(m_table.get());
    DatasetRegistration reg("Sorgu", &ds);
    QVERIFY(m_table->Locate("OgrNo", 4));
    ReportTemplate t;
    t.addPage()
        .addBand(BandType::ReportTitle, "ReportTitle1", 20)
        .addText("Name", {0, 0, 300, 20}, "[<Sorgu.\"Ad\">] / [<Sorgu.\"Sube\">]");
    Report r;
    r.content() = t;
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QCOMPARE(r.prepared().pageLines(0), QStringList({"Zeki / A"}));
}

// Aliases map report names to columns and match regardless of case; an unknown name gives an
// invalid QVariant. Once the table is closed, prepare fails with a missing-field error.
void TstReportDbDataset::aliasesAndBlobs() {
    DbDataset ds(m_table.get(), {{"Logo", "logo"}, {"Numara", "OgrNo"}});
    QVERIFY(ds.fieldNames().contains("Logo"));
    QVERIFY(ds.fieldNames().contains("Numara"));
    QVERIFY(ds.hasField("numara"));
    m_table->First();
    // The first row is Ali, so the Logo alias reads its blob bytes.
    QCOMPARE(ds.value("LOGO").toByteArray(), QByteArray("bytes-Ali"));
    QCOMPARE(ds.value("Numara").toInt(), 3);
    QVERIFY(!ds.value("Yok").isValid());

    m_table->Close();
    DatasetRegistration reg("Kapali", &ds);
    Report r;
    r.content() = listOf("Kapali");
    QVERIFY(!r.prepare());
    QVERIFY2(r.errorString().contains("alanı yok"), qPrintable(r.errorString()));
}

QTEST_MAIN(TstReportDbDataset)
#include "tst_report_db_dataset.moc"
