// Report datasets are found by user name without regard to case, Turkish
// dotted and dotless I included.

#include "platform/report/report_dataset.h"

#include <QtTest>

using namespace report;

// Each slot registers datasets under one spelling and looks them up under another. Datasets must
// compare whole names, treating I, İ, ı and i as one letter in either case.
class TstReportDatasetNames : public QObject {
    Q_OBJECT
private slots:
    void lookupFoldsTurkishCase_data();
    void lookupFoldsTurkishCase();
    void similarNamesStayApart();
    void removeFoldsTheSameWay();
};

void TstReportDatasetNames::lookupFoldsTurkishCase_data() {
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("upper dotless") << "SBS Sınav Tanımları"
                                   << "SBS SINAV TANIMLARI" << true;
    QTest::newRow("exact") << "SBS Sınav Tanımları"
                           << "SBS Sınav Tanımları" << true;
    QTest::newRow("ascii lower") << "Lgs Sınav Tanımları"
                                 << "lgs sinav tanimlari" << true;
    QTest::newRow("dotted capital") << "Ogrenci Bilgileri"
                                    << "OGRENCİ BİLGİLERİ" << true;
    QTest::newRow("plain capital") << "Ogrenci Bilgileri"
                                   << "OGRENCI BILGILERI" << true;
    QTest::newRow("ayar same") << "ayar"
                               << "ayar" << true;
    QTest::newRow("ayar upper") << "ayar"
                                << "AYAR" << true;
    QTest::newRow("other letters differ") << "Frekans"
                                          << "Frekanş" << false;
    QTest::newRow("longer name") << "Frekans"
                                 << "Frekanslar" << false;
}

void TstReportDatasetNames::lookupFoldsTurkishCase() {
    QFETCH(QString, registered);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    MemoryDataset ds({"A"});
    // The registration is a local, so it lasts only for this row.
    DatasetRegistration reg(registered, &ds);
    QCOMPARE(Datasets::find(asked) == &ds, found);
    // names() must list the name as it was registered, not in its folded form.
    QVERIFY(Datasets::names().contains(registered));
}

// The three names share the ending "Sınav Tanımları", so each lookup must match the whole folded
// name rather than a suffix of it.
void TstReportDatasetNames::similarNamesStayApart() {
    MemoryDataset sbs({"A"}), ktt({"A"}), lgs({"A"});
    DatasetRegistration r1("SBS Sınav Tanımları", &sbs);
    DatasetRegistration r2("Sınav Tanımları", &ktt);
    DatasetRegistration r3("Lgs Sınav Tanımları", &lgs);
    QCOMPARE(Datasets::find("SINAV TANIMLARI"), &ktt);
    QCOMPARE(Datasets::find("sbs sınav tanımları"), &sbs);
    QCOMPARE(Datasets::find("LGS SINAV TANIMLARI"), &lgs);
}

void TstReportDatasetNames::removeFoldsTheSameWay() {
    MemoryDataset ds({"A"});
    // Added without a DatasetRegistration, so it is removed explicitly, under an upper-case
    // spelling that remove must fold the same way find does.
    Datasets::add("Sınav Tanımları", &ds);
    QCOMPARE(Datasets::find("SINAV TANIMLARI"), &ds);
    Datasets::remove("SINAV TANIMLARI");
    QVERIFY(!Datasets::find("Sınav Tanımları"));
    QVERIFY(!Datasets::names().contains("Sınav Tanımları"));
}

QTEST_MAIN(TstReportDatasetNames)
#include "tst_report_dataset_names.moc"
