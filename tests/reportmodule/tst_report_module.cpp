// The report module: its datasets under their user names, the template
// components of the report kinds, the photo handler and the memo setter.

#include <QImage>
#include <QtTest>

#include "platform/report/report_dataset.h"
#include "platform/report/report_export.h"
#include "tests/common/images.h"
#include "reports/templates/builtintemplates.h"
#include "tests/reportmodule/reportfixture.h"

// Qt Test slots for the report module: each test builds a ReportFixture, and with it a fresh TRM
// over the record tests' data module.
class TstReportModule : public QObject {
    Q_OBJECT

private slots:
    void datasetsByUserName_data();
    void datasetsByUserName();
    void settingsRowUnderItsOwnNames();
    void resultQueriesShowTheirColumns();
    void templatesReadTheDatasets();
    void datasetsLeaveWithTheModule();
    void componentsOfEveryKind();
    void kindsComparedExactly();
    void builtInTemplateFillsItsComponent();
    void pdfDocumentInformation();
    void memoSetter_data();
    void memoSetter();
    void photoFollowsPrintedRow();
    void photoWithoutPicture1_data();
    void photoWithoutPicture1();
    void historyPageShowsItsOwnStudent_data();
    void historyPageShowsItsOwnStudent();
};

// Rows pair a lookup name with the dataset's field names in order. The lookup names differ in case
// from those in datasetsLeaveWithTheModule, so the lookup is expected to ignore case.
void TstReportModule::datasetsByUserName_data() {
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("students") << "ogrenci bilgileri"
                              << QStringList{"OgrNo",  "Ad",     "Soyad",  "REF",      "Sinif",
                                             "Sube",   "Tel1",   "CepTel", "VeliAdi",  "VeliTel",
                                             "Adres1", "Adres2", "Adres3", "RESIMJPG", "TCkimlik"};
    // Shared by the SBS row; the LGS row below has only some of these names.
    const QStringList classExam = {"SinavKd", "SinavAdi", "SinavTar", "REF",   "TurkceA", "MatA",  "MatB", "FenA",
                                   "FenB",    "SosA",     "SosB",     "ingA",  "ingB",    "Taban", "TK",   "MK",
                                   "SK",      "FK",       "ingK",     "Sinif", "TurkceB", "DY"};
    QTest::newRow("SBS definitions") << "sbs sınav tanımları" << classExam;
    // The LGS table has only some of the names of the same list.
    QTest::newRow("LGS definitions") << "Lgs Sınav Tanımları"
                                     << QStringList{"SinavKd", "SinavAdi", "SinavTar", "REF", "Taban", "Sinif", "DY"};
    QTest::newRow("KTT definitions") << "sınav tanımları"
                                     << QStringList{"SinavKd", "SinavAdi",  "REF",       "SinavTar", "Ders",
                                                    "CevapA",  "CevapB",    "CevapC",    "CevapD",   "MaxPuan",
                                                    "DY",      "OptikForm", "OptikFormS"};
    // The FREKANS dataset shows the columns of dm->QFrekans, which the test opens before each
    // lookup.
    QTest::newRow("frequencies") << "FREKANS"
                                 << QStringList{"Ref",          "KT",      "SoruNo",   "DogruCevap", "DogruToplam",
                                                "YanlisToplam", "AToplam", "BToplam",  "Ctoplam",    "DToplam",
                                                "EToplam",      "Toplam",  "BosToplam"};
    QTest::newRow("settings") << "Ayar" << QStringList{"OKUL",    "OGRETMEN", "Sinif",    "Sube",   "MinOkuma",
                                                       "Ciftark", "OgrKayit", "Sesuyari", "kotu",   "orta",
                                                       "iyi",     "pekiyi",   "Sehir",    "ilce",   "CepTel",
                                                       "GSMTel",  "EPosta1",  "Eposta2",  "Adres1", "Logo"};
}

// The frequency query is opened with select * for every row; the other datasets need no select.
void TstReportModule::datasetsByUserName() {
    QFETCH(QString, userName);
    QFETCH(QStringList, fields);
    ReportFixture f;
    ReportFixture::select(f.dm->QFrekans, "select * from Frekans");
    report::Dataset* dataset = report::Datasets::find(userName);
    QVERIFY(dataset);
    QCOMPARE(dataset->fieldNames(), fields);
}

// The settings row is written with column names in mixed case. The dataset answers to its own
// names in any case, but "Brans" exists only in the table and stays out of reach.
void TstReportModule::settingsRowUnderItsOwnNames() {
    ReportFixture f;
    ReportFixture::put(*f.dm->TAyar, {{"OKUL", "Atatürk İlkokulu"},
                                      {"SINIF", "4"},
                                      {"SUBE", "B"},
                                      {"logo", QByteArray("jpeg bytes")},
                                      {"Brans", "Sınıf Öğretmeni"}});
    report::Dataset* ayar = report::Datasets::find("ayar");
    QVERIFY(ayar);
    QCOMPARE(ayar->value("Sinif").toString(), QString("4"));
    QCOMPARE(ayar->value("sube").toString(), QString("B"));
    QCOMPARE(ayar->value("Logo").toByteArray(), QByteArray("jpeg bytes"));
    QCOMPARE(ayar->value("LOGO").toByteArray(), QByteArray("jpeg bytes"));
    QCOMPARE(ayar->value("okul").toString(), QString("Atatürk İlkokulu"));
    // A field of the table that the dataset does not show stays out of reach.
    QVERIFY(!ayar->value("Brans").isValid());
    QVERIFY(!ayar->hasField("Brans"));
}

// Query datasets show the select's own column names, aliases such as "OgrAd" included. The unnamed
// aggregate appears as "Average Of OgrNo", and with one student its average is 12.
void TstReportModule::resultQueriesShowTheirColumns() {
    ReportFixture f;
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 12}, {"Ad", "Elif"}, {"Sinif", "8"}});
    ReportFixture::select(f.dm->Query1, "select OgrNo, Ad as OgrAd, Sinif from Ogrenci");
    ReportFixture::select(f.dm->QCompare, "select Sinif, avg(OgrNo) from Ogrenci group by Sinif");

    report::Dataset* sorgu = report::Datasets::find("SORGU");
    QVERIFY(sorgu);
    QCOMPARE(sorgu->fieldNames(), (QStringList{"OgrNo", "OgrAd", "Sinif"}));
    QCOMPARE(sorgu->value("ograd").toString(), QString("Elif"));
    report::Dataset* compare = report::Datasets::find("sinavkarsilartir");
    QVERIFY(compare);
    QCOMPARE(compare->fieldNames(), (QStringList{"Sinif", "Average Of OgrNo"}));
    QCOMPARE(compare->value("Average Of OgrNo").toDouble(), 12.0);
}

// A component fetched by name gets a template whose title reads the current rows of "ayar" and
// "Sınav Tanımları". Preparing it must leave Query1 open with both of its rows.
void TstReportModule::templatesReadTheDatasets() {
    ReportFixture f;
    ReportFixture::put(*f.dm->TAyar, {{"OKUL", "Cumhuriyet Ortaokulu"}});
    ReportFixture::put(*f.dm->TSnvTanim, {{"SinavKd", "K1"}, {"SinavAdi", "Türkçe 1. Yazılı"}, {"Ders", "Türkçe"}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 5}, {"Ad", "Ayşe"}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 7}, {"Ad", "Mehmet"}});
    ReportFixture::select(f.dm->Query1, "select OgrNo, Ad from Ogrenci order by OgrNo");

    report::Report* r = f.rm->Template("RGNLListe");
    r->content() = listTemplate("[<ayar.\"OKUL\">] - [<Sınav Tanımları.\"SinavAdi\">]");
    QVERIFY2(r->prepare(), qPrintable(r->errorString()));
    const QStringList lines = pageTexts(*r);
    QVERIFY2(lines.contains("Cumhuriyet Ortaokulu - Türkçe 1. Yazılı"), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Ayşe"));
    QVERIFY(lines.contains("Mehmet"));
    // The scratch query keeps its rows for later readers.
    QVERIFY(f.dm->Query1->Active());
    QCOMPARE(f.dm->Query1->RecordCount(), 2);
}

// Resetting rm also clears the RM global, and none of the eight user names resolves afterwards, in
// any of these spellings.
void TstReportModule::datasetsLeaveWithTheModule() {
    ReportFixture f;
    QVERIFY(report::Datasets::find("Sorgu"));
    f.rm.reset();
    QVERIFY(!RM);
    for (const char* name : {"Sorgu", "SinavKarsilartir", "Frekans", "Ogrenci Bilgileri", "Sınav Tanımları",
                             "SBS Sınav Tanımları", "Lgs Sınav Tanımları", "ayar"})
        QVERIFY2(!report::Datasets::find(QString::fromUtf8(name)), name);
}

// Each of the 21 kinds has its own component. It is reachable both by kind flag and by component
// name in lower case, so Template ignores case. Each window offers a fixed list of kinds, and an
// unknown component name gives null.
void TstReportModule::componentsOfEveryKind() {
    ReportFixture f;
    QCOMPARE(ReportKinds().size(), 21);
    QSet<report::Report*> distinct;
    for (const ReportKind& kind : ReportKinds()) {
        report::Report* component = f.rm->KindTemplate(kind.flag);
        QVERIFY2(component, qPrintable(kind.flag));
        QCOMPARE(f.rm->Template(kind.component.toLower()), component);
        distinct.insert(component);
    }
    QCOMPARE(distinct.size(), 21);
    QCOMPARE(WindowReportKinds("KTT"),
             (QStringList{"GNLListe", "Karne", "OGRTS", "SnvCompare", "DETAY", "SoruAnaliz"}));
    QCOMPARE(WindowReportKinds("SBS").size(), 7);
    QCOMPARE(WindowReportKinds("LGS").size(), 8);
    QVERIFY(!f.rm->Template("RYok"));
}

// Kind flags must match exactly: any other case, or an empty flag, finds no kind. No fixture is
// needed for this.
void TstReportModule::kindsComparedExactly() {
    QVERIFY(FindReportKind("SBSListe"));
    QCOMPARE(FindReportKind("SBSListe")->component, QString("RSbsListe"));
    QCOMPARE(FindReportKind("SBSListe")->defaultName, QString("ORJ SBS GNL Liste"));
    QVERIFY(!FindReportKind("sbsliste"));
    QVERIFY(!FindReportKind("SBSLISTE"));
    QVERIFY(!FindReportKind(""));
}

// A template source set before the module exists fills its component at construction. A kind
// without a template stays empty, and EnsureDesign reports it and leaves the component empty. A
// source set later is consulted when EnsureDesign next runs.
void TstReportModule::builtInTemplateFillsItsComponent() {
    useBuiltInTemplates({{"LgsListeD", "LGS DERS LİSTESİ"}});
    ReportFixture f;
    QCOMPARE(f.rm->KindTemplate("LgsListeD")->content(), listTemplate("LGS DERS LİSTESİ"));
    // A kind without a built-in template starts empty and says so.
    report::Report* empty = f.rm->KindTemplate("LgsSube");
    QVERIFY(empty->content().pages.isEmpty());
    QString error;
    QVERIFY(!EnsureDesign(empty, "LgsSube", &error));
    QVERIFY2(error.contains("hazır tasarımı bulunamadı"), qPrintable(error));
    QVERIFY(empty->content().pages.isEmpty());
    // Supplied after the module was made: taken when first needed.
    useBuiltInTemplates({{"LgsSube", "ŞUBE"}});
    QVERIFY(EnsureDesign(empty, "LgsSube", &error));
    QCOMPARE(empty->content(), listTemplate("ŞUBE"));
}

// Author and creator share one text; subject is that text followed by " PDF".
void TstReportModule::pdfDocumentInformation() {
    ReportFixture f;
    QCOMPARE(report::documentInfo().author, QString("Kalevra İlköğretim"));
    QCOMPARE(report::documentInfo().subject, QString("Kalevra İlköğretim PDF"));
    QCOMPARE(report::documentInfo().creator, QString("Kalevra İlköğretim"));
}

// Columns: the object name passed, the "Baslik" text expected afterwards, and the text "Picture1"
// must keep. A missing name or a picture's name changes nothing.
void TstReportModule::memoSetter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("baslik");
    QTest::addColumn<QString>("pictureText");

    QTest::newRow("memo") << "Baslik"
                          << "8. Sınıf Sınav Karşılaştırmaları "
                          << "";
    QTest::newRow("memo, other case") << "BASLIK"
                                      << "8. Sınıf Sınav Karşılaştırmaları "
                                      << "";
    QTest::newRow("missing") << "Sube"
                             << "ilk"
                             << "";
    QTest::newRow("picture") << "Picture1"
                             << "ilk"
                             << "";
}

// SetFrMemo finds the memo by name ignoring case and sets its text. In the "ilk" rows the whole
// template must compare equal to the copy taken before. A null report must return without
// crashing.
void TstReportModule::memoSetter() {
    QFETCH(QString, name);
    QFETCH(QString, baslik);
    QFETCH(QString, pictureText);
    ReportFixture f;
    report::Report* r = f.rm->Template("RSBSSube");
    r->content() = listTemplate("ilk");
    r->content().pages[0].bands[0].addPicture("Picture1", {400, 0, 40, 40});
    const report::ReportTemplate before = r->content();

    TRM::SetFrMemo(r, name, "8. Sınıf Sınav Karşılaştırmaları ");
    QCOMPARE(r->memoText("Baslik").value_or("ilk"), baslik);
    QCOMPARE(r->findObject("Picture1")->text, pictureText);
    QCOMPARE(r->findObject("Picture1")->type, report::ObjectType::Picture);
    if (baslik == "ilk")
        QCOMPARE(r->content(), before);
    TRM::SetFrMemo(nullptr, "Baslik", "x");
}

namespace {
// A one-color 8×8 JPEG, so the pixel at its centre tells which photo was drawn.
QByteArray jpeg(Qt::GlobalColor color) { return encodedImage("JPEG", {8, 8}, color); }

// A report card: per row of "Sorgu", "Picture1" and then the name and photo of
// the student that "Ogrenci Bilgileri" stands on.
report::ReportTemplate cardTemplate(const QString& firstObject) {
    report::ReportTemplate t;
    report::Band& rows = t.addPage().addBand(report::BandType::MasterData, "MasterData1", 60);
    rows.dataset = "Sorgu";
    // The object named by the caller comes first in the band and shows the settings logo; the
    // components under test check that name.
    rows.addPicture(firstObject, {0, 0, 40, 40}, "<ayar.\"Logo\">");
    rows.addText("Numara", {50, 0, 100, 18}, "[<Sorgu.\"OgrNo\">]");
    // The text keeps the leading "=", so a line reads e.g. "2 =Berk": number, space, "=" and the
    // name.
    rows.addText("Ogrenci", {160, 0, 200, 18}, "=[<Ogrenci Bilgileri.\"Ad\">]");
    rows.addPicture("Foto", {400, 0, 40, 40}, "<Ogrenci Bilgileri.\"RESIMJPG\">");
    return t;
}
} // namespace

// When the template's first object is "Picture1", each Sorgu row moves the student table to that
// row's OgrNo before printing. Number 99 is not found, so the table stays on Berk, and it ends on
// student 1, the last found.
void TstReportModule::photoFollowsPrintedRow() {
    ReportFixture f;
    ReportFixture::put(*f.dm->TAyar, {{"logo", jpeg(Qt::blue)}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 1}, {"Ad", "Ali"}, {"RESIMJPG", jpeg(Qt::red)}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 2}, {"Ad", "Berk"}, {"RESIMJPG", jpeg(Qt::green)}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 3}, {"Ad", "Cem"}});
    // Result rows: student 2, a student deleted since (99), then student 1.
    ReportFixture::select(f.dm->Query1,
                          "select 2 as OgrNo, 1 as S union all select 99, 2 union all select 1, 3 order by S");
    // Starting on student 3 means any line naming Berk or Ali shows that the table moved.
    f.dm->Togrenci->Last();

    report::Report* r = f.rm->Template("RSBSKarne");
    r->content() = cardTemplate("Picture1");
    QVERIFY2(r->prepare(), qPrintable(r->errorString()));
    const QStringList lines = pageTexts(*r);
    // The deleted student's row keeps the student located before it.
    QCOMPARE(lines, (QStringList{"2 =Berk", "99 =Berk", "1 =Ali"}));
    QCOMPARE(f.dm->Togrenci->FieldByName("OgrNo")->AsInteger(), 1);
}

// Two templates whose first object is not exactly "Picture1" (the second differs only in case),
// and a list component whose first object is. None of these rows should move the student table.
void TstReportModule::photoWithoutPicture1_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("firstObject");

    QTest::newRow("card without Picture1") << "RKarne"
                                           << "Logo1";
    QTest::newRow("history without Picture1") << "ROgrLgsTS"
                                              << "picture1";
    QTest::newRow("list with Picture1") << "RGNLListe"
                                        << "Picture1";
}

// Every line names Berk, the student the table stood on before preparing.
void TstReportModule::photoWithoutPicture1() {
    QFETCH(QString, component);
    QFETCH(QString, firstObject);
    ReportFixture f;
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 1}, {"Ad", "Ali"}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 2}, {"Ad", "Berk"}});
    ReportFixture::select(f.dm->Query1, "select 1 as OgrNo union all select 2");
    f.dm->Togrenci->Last();

    report::Report* r = f.rm->Template(component);
    r->content() = cardTemplate(firstObject);
    QVERIFY2(r->prepare(), qPrintable(r->errorString()));
    QCOMPARE(pageTexts(*r), (QStringList{"1 =Berk", "2 =Berk"}));
}

// Columns: each history component, the results table it prints and the name of its photo object,
// which is "Picture2" for KTT.
void TstReportModule::historyPageShowsItsOwnStudent_data() {
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("photo");
    QTest::newRow("SBS") << "ROgrSBSTS"
                         << "SBSSonuc"
                         << "Picture1";
    QTest::newRow("LGS") << "ROgrLgsTS"
                         << "LgsSonuc"
                         << "Picture1";
    QTest::newRow("KTT") << "ROgrTS"
                         << "SnvSonuc"
                         << "Picture2";
}

// Another window left the student table filtered to another class and
// standing on another student: every history page still shows the name,
// number and photo of the student whose rows it prints, and a student
// deleted since shows no photo.
void TstReportModule::historyPageShowsItsOwnStudent() {
    QFETCH(QString, component);
    QFETCH(QString, table);
    QFETCH(QString, photo);
    ReportFixture f;
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 1}, {"Ad", "Ali"}, {"Sinif", "8"}, {"RESIMJPG", jpeg(Qt::red)}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 2}, {"Ad", "Berk"}, {"Sinif", "8"}, {"RESIMJPG", jpeg(Qt::green)}});
    ReportFixture::put(*f.dm->Togrenci, {{"OgrNo", 3}, {"Ad", "Cem"}, {"Sinif", "7"}, {"RESIMJPG", jpeg(Qt::blue)}});
    // Only Cem is in class 7, so the filter hides both students whose pages are printed.
    f.dm->Togrenci->setFiltered(false);
    f.dm->Togrenci->setFilter("Sinif = '7'");
    f.dm->Togrenci->setFiltered(true);
    // KTT results use Ad and Soyad and also need Ders; SBS and LGS results use OgrAd and OgrSoyad.
    const bool ktt = table == "SnvSonuc";
    db::Table* results = ktt ? f.dm->TSnvSonuc : table == "SBSSonuc" ? f.dm->TSBSSonuc : f.dm->TLgsSonuc;
    // Student 99, "Eski", has results but no row in the student table.
    for (const auto& [number, name] : QList<QPair<int, QString>>{{1, "Ali"}, {2, "Berk"}, {99, "Eski"}}) {
        ReportFixture::Values row = {{"OgrNo", number},
                                     {"Sinif", "8"},
                                     {"Sube", "A"},
                                     {"SinavKd", "D1"},
                                     {ktt ? "Ad" : "OgrAd", name},
                                     {ktt ? "Soyad" : "OgrSoyad", "Kaya"}};
        if (ktt)
            row.append(qMakePair(QString("Ders"), QVariant("Türkçe")));
        ReportFixture::put(*results, row);
    }
    ReportFixture::select(f.dm->Query1, QString("select * from %1 order by OgrNo").arg(table));

    report::Report* r = f.rm->Template(component);
    // Loads the component's built-in template rather than a test template.
    QVERIFY(templates::forComponent(component, &r->content()));
    QVERIFY2(r->prepare(), qPrintable(r->errorString()));
    // One page per student in the results: 1, 2 and 99.
    QCOMPARE(r->prepared().pageCount(), 3);
    // An invalid QColor marks a page whose picture must be empty.
    const QList<QPair<QString, QColor>> expected = {{"1", Qt::red}, {"2", Qt::green}, {"99", QColor()}};
    for (int page = 0; page < 3; ++page) {
        const QStringList lines = r->prepared().pageLines(page);
        const QString number = expected[page].first;
        QVERIFY2(lines.contains("Numara : " + number), qPrintable(lines.join("\n")));
        const QString name = QStringList{"Ali", "Berk", "Eski"}[page];
        QVERIFY2(lines.contains("Adı Soyadı : " + name + " Kaya"), qPrintable(lines.join("\n")));
        const report::PreparedItem* picture = nullptr;
        for (const report::PreparedItem& i : r->prepared().pages[page].items)
            if (i.object.name == photo)
                picture = &i;
        QVERIFY(picture);
        if (!expected[page].second.isValid()) {
            QVERIFY(picture->picture.isNull());
            continue;
        }
        QVERIFY(!picture->picture.isNull());
        // JPEG is lossy, so the centre pixel is matched within 40 per channel rather than exactly.
        const QColor seen = picture->picture.pixelColor(picture->picture.width() / 2, picture->picture.height() / 2);
        QVERIFY2(qAbs(seen.red() - expected[page].second.red()) < 40 &&
                     qAbs(seen.green() - expected[page].second.green()) < 40,
                 qPrintable(seen.name()));
    }
    // The filter the other window set stays as it was.
    QCOMPARE(f.dm->Togrenci->Filter(), QString("Sinif = '7'"));
    QVERIFY(f.dm->Togrenci->Filtered());
}

QTEST_MAIN(TstReportModule)
#include "tst_report_module.moc"
