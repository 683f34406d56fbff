// What every built-in template shares: the lookup, the page setup and band
// order of each kind, saving and loading, and a run on data shaped like the
// report windows' selects.

#include "templatefixture.h"

#include <QtTest>

using namespace report;

namespace {

// The order matters: lookupRefusesUnknownNames compares templates::kinds() with this list element
// by element, and lookup_data pairs each entry by index with its component name.
const QStringList AllKinds = {"GNLListe",   "Karne",    "OGRTS",     "SnvCompare", "DETAY",    "SoruAnaliz",
                              "SBSListe",   "SBSKarne", "SBSOGRTS",  "SubeComp",   "SBSSoru",  "SBSDETAY",
                              "SbsCompare", "LgsListe", "LgsListeD", "LgsKarne",   "LgsOGRTS", "LgsSube",
                              "LgsSoru",    "LgsDETAY", "LgsCompare"};

// Renders a page's bands as one comparable string, for example "header; group(<Frekans.\"KT\">,new
// page); data(Frekans)". Band types missing from the map print as an empty name. Only group
// headers carry their condition and page break, and only data bands carry their dataset.
QString bandOrder(const Page& page) {
    static const QHash<BandType, QString> names = {
        {BandType::ReportTitle, "title"},     {BandType::PageHeader, "header"},
        {BandType::MasterData, "data"},       {BandType::GroupHeader, "group"},
        {BandType::GroupFooter, "footer"},    {BandType::ColumnFooter, "columnFooter"},
        {BandType::ReportSummary, "summary"}, {BandType::PageFooter, "pageFooter"}};
    QStringList out;
    for (const Band& b : page.bands) {
        QString n = names.value(b.type);
        if (b.type == BandType::GroupHeader)
            n += "(" + b.condition + (b.startNewPage ? ",new page" : "") + ")";
        if (b.type == BandType::MasterData)
            n += "(" + b.dataset + ")";
        out << n;
    }
    return out.join("; ");
}

} // namespace

class TstTemplates : public QObject {
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void lookupRefusesUnknownNames();
    void pageAndBands_data();
    void pageAndBands();
    void savedAndLoadedIdentical_data();
    void savedAndLoadedIdentical();
    void preparesOnShapedRows_data();
    void preparesOnShapedRows();
    void noValuePrintsCut_data();
    void noValuePrintsCut();
    void photoTemplatesNamePicture1_data();
    void photoTemplatesNamePicture1();
    void windowMemosExist_data();
    void windowMemosExist();
};

// Both lists hold 21 names in the same order, so row i pairs kind AllKinds[i] with component
// components[i]. A change to either list must keep the two aligned.
void TstTemplates::lookup_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("component");
    const QStringList components = {"RGNLListe",   "RKarne",    "ROgrTS",     "RSnvCompare", "RDetay",      "RFrekans",
                                    "RSbsListe",   "RSBSKarne", "ROgrSBSTS",  "RSBSSube",    "RSBSFrekans", "RSBSDetay",
                                    "RSBSCompare", "RLgsListe", "RLgsListeD", "RLgsKarne",   "ROgrLgsTS",   "RLgsSube",
                                    "RLgsFrekans", "RLgsDetay", "RLgsCompare"};
    for (int i = 0; i < AllKinds.size(); ++i)
        QTest::newRow(qPrintable(AllKinds[i])) << AllKinds[i] << components[i];
}

// A kind and its component name must reach the same template. The component lookup must also
// succeed on the lower-cased name, so it ignores case, unlike the kind lookup. Each template must
// be named after its component and have exactly one page.
void TstTemplates::lookup() {
    QFETCH(QString, flag);
    QFETCH(QString, component);
    QCOMPARE(templates::componentOf(flag), component);
    ReportTemplate byKind, byComponent, byLowerCase;
    QVERIFY(templates::forKind(flag, &byKind));
    QVERIFY(templates::forComponent(component, &byComponent));
    QVERIFY(templates::forComponent(component.toLower(), &byLowerCase));
    QCOMPARE(byKind.name, component);
    QVERIFY(byKind == byComponent);
    QVERIFY(byKind == byLowerCase);
    QCOMPARE(byKind.pages.size(), 1);
    QVERIFY(templates::kinds().contains(flag));
}

// A failed lookup must leave the output template untouched. The name set here and the empty page
// list are checked after every refused call. A kind name given as a component name is refused too.
void TstTemplates::lookupRefusesUnknownNames() {
    QCOMPARE(templates::kinds(), AllKinds);
    ReportTemplate t;
    t.name = "dokunulmadı";
    // Kinds are compared exactly, case included.
    for (const QString flag : {"gnlliste", "SBSLISTE", "", "Yok"}) {
        QVERIFY(!templates::forKind(flag, &t));
        QVERIFY(templates::componentOf(flag).isEmpty());
    }
    QVERIFY(!templates::forComponent("RYok", &t));
    QVERIFY(!templates::forComponent("GNLListe", &t));
    QCOMPARE(t.name, QString("dokunulmadı"));
    QVERIFY(t.pages.isEmpty());
}

// Margins are listed as left, right, top, bottom, matching the order pageAndBands reads them. Band
// strings follow bandOrder's format.
void TstTemplates::pageAndBands_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<double>>("margins");
    QTest::addColumn<QString>("bands");
    using M = QList<double>;
    const QString sorgu = "data(Sorgu)";
    const QString listBands = "header; data(Sorgu); summary";
    QTest::newRow("GNLListe") << "GNLListe" << false << M{10, 10, 10, 10} << listBands;
    QTest::newRow("SBSListe") << "SBSListe" << false << M{7.5, 7.5, 10, 10} << listBands;
    QTest::newRow("LgsListe") << "LgsListe" << false << M{7.5, 7.5, 10, 10} << listBands;
    QTest::newRow("LgsListeD") << "LgsListeD" << false << M{5, 5, 10, 10} << listBands;
    // The report cards print from a single data band over Sorgu, with no header or summary band.
    for (const QString flag : {"Karne", "SBSKarne", "LgsKarne"})
        QTest::newRow(qPrintable(flag)) << flag << false << M{10, 10, 10, 10} << sorgu;
    QTest::newRow("OGRTS") << "OGRTS" << false << M{10, 10, 10, 10}
                           << "group(<Sorgu.\"OgrNo\">,new page); group(<Sorgu.\"Ders\">); data(Sorgu); footer";
    QTest::newRow("SBSOGRTS") << "SBSOGRTS" << false << M{5, 5, 10, 10}
                              << "group(<Sorgu.\"OgrNo\">,new page); data(Sorgu); footer";
    QTest::newRow("LgsOGRTS") << "LgsOGRTS" << false << M{3, 3, 10, 10}
                              << "group(<Sorgu.\"OgrNo\">,new page); data(Sorgu); footer";
    QTest::newRow("SnvCompare") << "SnvCompare" << false << M{10, 10, 10, 10}
                                << "header; group(<Sorgu.\"Ders\">); data(Sorgu); footer";
    const QString compare = "header; data(SinavKarsilartir); columnFooter";
    QTest::newRow("SbsCompare") << "SbsCompare" << false << M{10, 10, 10, 10} << compare;
    QTest::newRow("LgsCompare") << "LgsCompare" << false << M{10, 10, 10, 10} << compare;
    QTest::newRow("SubeComp") << "SubeComp" << false << M{5, 5, 10, 10} << compare;
    QTest::newRow("LgsSube") << "LgsSube" << false << M{5, 5, 10, 10} << compare;
    QTest::newRow("SoruAnaliz") << "SoruAnaliz" << false << M{10, 10, 10, 10}
                                << "header; group(<Frekans.\"KT\">); data(Frekans); footer";
    QTest::newRow("SBSSoru") << "SBSSoru" << false << M{10, 10, 10, 10}
                             << "header; group(<Frekans.\"KT\">,new page); data(Frekans)";
    QTest::newRow("LgsSoru") << "LgsSoru" << false << M{5, 5, 5, 5}
                             << "header; group(<Frekans.\"KT\">,new page); data(Frekans)";
    QTest::newRow("DETAY") << "DETAY" << true << M{10, 10, 10, 10} << listBands;
    QTest::newRow("SBSDETAY") << "SBSDETAY" << true << M{10, 10, 10, 10} << listBands;
    QTest::newRow("LgsDETAY") << "LgsDETAY" << true << M{3, 3, 5, 5} << listBands;
}

// Checks one kind's page setup, band sequence and object placement against its data row.
void TstTemplates::pageAndBands() {
    QFETCH(QString, flag);
    QFETCH(bool, landscape);
    QFETCH(QList<double>, margins);
    QFETCH(QString, bands);
    ReportTemplate t;
    QVERIFY(templates::forKind(flag, &t));
    const Page& p = t.pages.first();
    QCOMPARE(p.landscape, landscape);
    // The paper stays 210 by 297 even on landscape templates, so orientation is kept only in the
    // landscape flag and never by swapping the dimensions.
    QCOMPARE(p.paperWidth, 210.0);
    QCOMPARE(p.paperHeight, 297.0);
    QCOMPARE(QList<double>({p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin}), margins);
    QCOMPARE(bandOrder(p), bands);
    // Every group header must keep its content together. The failure message names the band that
    // does not.
    for (const Band& b : p.bands)
        if (b.type == BandType::GroupHeader)
            QVERIFY2(b.keepTogether, qPrintable(b.name));

    // Every object fits the printable width of its page.
    const double width = p.printableUnits().width();
    // Object geometry is measured inside its band, so the right edge is compared with the
    // printable width and the bottom edge with the band's height. Each gets a 0.5 unit tolerance,
    // so an edge at width + 0.4 still passes.
    for (const Band& b : p.bands)
        for (const ReportObject& o : b.objects)
            QVERIFY2(o.geometry.right() <= width + 0.5 && o.geometry.bottom() <= b.height + 0.5,
                     qPrintable(flag + ": " + o.name + " in " + b.name));
}

// One row per kind, all 21 kinds.
void TstTemplates::savedAndLoadedIdentical_data() {
    QTest::addColumn<QString>("flag");
    for (const QString& flag : AllKinds)
        QTest::newRow(qPrintable(flag)) << flag;
}

// Saving must be lossless and stable. The template loaded back equals the original, and saving it
// again yields byte-for-byte the same XML.
void TstTemplates::savedAndLoadedIdentical() {
    QFETCH(QString, flag);
    ReportTemplate t;
    QVERIFY(templates::forKind(flag, &t));
    const QByteArray xml = t.toXml();
    ReportTemplate loaded;
    QString error;
    QVERIFY2(loaded.fromXml(xml, &error), qPrintable(error));
    QVERIFY(loaded == t);
    QCOMPARE(loaded.toXml(), xml);
    // A seeded design is plain XML text.
    QVERIFY(xml.trimmed().startsWith("<?xml"));
}

// Each kind runs twice, with three shaped rows and with none, giving 42 rows in all.
void TstTemplates::preparesOnShapedRows_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("rows");
    for (const QString& flag : AllKinds) {
        QTest::newRow(qPrintable(flag + " rows")) << flag << 3;
        QTest::newRow(qPrintable(flag + " empty")) << flag << 0;
    }
}

// The photo handler is bound before the run. Every kind must produce at least one page and a
// non-null image of page 0, even when the data holds no rows.
void TstTemplates::preparesOnShapedRows() {
    QFETCH(QString, flag);
    QFETCH(int, rows);
    fixture::Datasets d;
    fixture::shape(d, flag, rows);
    Report r;
    d.bindPhotoHandler(r);
    QString error;
    QVERIFY2(fixture::run(r, flag, &error), qPrintable(error));
    QVERIFY(r.prepared().pageCount() >= 1);
    QVERIFY(!r.renderPage(0, 48).isNull());
}

void TstTemplates::noValuePrintsCut_data() {
    QTest::addColumn<QString>("flag");
    for (const QString& flag : AllKinds)
        QTest::newRow(qPrintable(flag)) << flag;
}

// A class of 36 with the widest values every column holds: no text of any
// page prints cut.
void TstTemplates::noValuePrintsCut() {
    QFETCH(QString, flag);
    fixture::Datasets d;
    // The shaped datasets are filled with the widest value of each column. The student and exam
    // rows added below widen them further.
    fixture::shape(d, flag, 36, true);
    // A student whose name and surname are longer than the shaped values and which use Turkish
    // letters outside ASCII.
    fixture::add(d.students, {{"OgrNo", 9000}, {"Ad", "Şükrü Ömer Abdurrahman"}, {"Soyad", "Çağlayanoğlu-İşcan"}});
    // Moves the students dataset to the row just added, so fields read from its current row show
    // the long name.
    d.students.setPosition(d.students.rowCount() - 1);
    const QString exam = fixture::widestValue("SinavAdi", 0).toString();
    // Each exam dataset is emptied and given one row, so every exam-based template prints the same
    // widest exam name.
    for (MemoryDataset* exams : {&d.kttExams, &d.sbsExams, &d.lgsExams}) {
        exams->clear();
        fixture::add(*exams, {{"SinavKd", "DNM-2026-12"}, {"SinavAdi", exam}, {"SinavTar", QDate(2026, 12, 28)}});
    }
    Report r;
    // The template is loaded straight into the report's content, so the memos set below exist in
    // it.
    QVERIFY(templates::forKind(flag, &r.content()));
    // What the report windows put into their memos, at its longest.
    r.setMemoText("Baslik", "8. Sınıf Sınav Karşılaştırmaları ");
    r.setMemoText("Sube", "Ğ Şubesine Yapılan Sınavların");
    r.setMemoText("Ders", "Din Kültürü ve Ahlak Bilgisi");
    r.setMemoText("KT", "D Kitapçığı");
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    QStringList cut;
    // Each cut text names its object, which is looked up in the template to report its size and
    // font. The text is shortened to its first 30 characters.
    for (const CutText& c : r.prepared().cutTexts) {
        const ReportObject* o = r.content().findObject(c.object);
        cut << QString("%1 (%2 x %3, %4 pt): %5")
                   .arg(c.object)
                   .arg(o->geometry.width())
                   .arg(o->geometry.height())
                   .arg(o->font.pointSizeF())
                   .arg(c.text.left(30));
    }
    // The same object can be cut on several pages with identical text, and each such case is
    // listed only once.
    cut.removeDuplicates();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
}

// Picture1 is checked on every row. An empty photo name means the kind has no student photo, so
// only Picture1's field is compared.
void TstTemplates::photoTemplatesNamePicture1_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("picture1"); // what Picture1 shows
    QTest::addColumn<QString>("photo");    // the photo object
    QTest::newRow("Karne") << "Karne"
                           << "<ayar.\"Logo\">"
                           << "";
    QTest::newRow("SBSKarne") << "SBSKarne"
                              << "<ayar.\"Logo\">"
                              << "Picture2";
    QTest::newRow("LgsKarne") << "LgsKarne"
                              << "<ayar.\"Logo\">"
                              << "Picture2";
    QTest::newRow("OGRTS") << "OGRTS"
                           << "<ayar.\"Logo\">"
                           << "Picture2";
    QTest::newRow("SBSOGRTS") << "SBSOGRTS"
                              << "<Ogrenci Bilgileri.\"RESIMJPG\">"
                              << "Picture1";
    QTest::newRow("LgsOGRTS") << "LgsOGRTS"
                              << "<Ogrenci Bilgileri.\"RESIMJPG\">"
                              << "Picture1";
}

// Picture1 must exist with the expected data field. When a photo object is named, it must share a
// band with Picture1, come at or after it, and read the student picture field.
void TstTemplates::photoTemplatesNamePicture1() {
    QFETCH(QString, flag);
    QFETCH(QString, picture1);
    QFETCH(QString, photo);
    ReportTemplate t;
    QVERIFY(templates::forKind(flag, &t));
    ReportObject* first = t.findObject("Picture1");
    QVERIFY(first);
    QCOMPARE(first->dataField, picture1);
    if (photo.isEmpty())
        return;
    // The photo prints with or after Picture1 in the same band, so the
    // handler has moved the student table before it reads.
    for (const Band& b : t.pages.first().bands) {
        // An index of -1 means the object was not found in this band.
        int one = -1, p = -1;
        for (int i = 0; i < b.objects.size(); ++i) {
            if (b.objects[i].name == "Picture1")
                one = i;
            if (b.objects[i].name == photo)
                p = i;
        }
        // Bands without the photo object are skipped, and the first band that has it decides the
        // result.
        if (p < 0)
            continue;
        QVERIFY(one >= 0 && one <= p);
        QCOMPARE(b.objects[p].dataField, QString("<Ogrenci Bilgileri.\"RESIMJPG\">"));
        return;
    }
    // Reached only when no band of the page holds the photo object.
    QFAIL("no photo");
}

// Lists, for each kind, the memos its report window fills in before printing.
void TstTemplates::windowMemosExist_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("memos");
    QTest::newRow("SubeComp") << "SubeComp" << QStringList{"Baslik", "Sube"};
    QTest::newRow("LgsSube") << "LgsSube" << QStringList{"Baslik", "Sube"};
    QTest::newRow("SbsCompare") << "SbsCompare" << QStringList{"Baslik", "Sube"};
    QTest::newRow("LgsCompare") << "LgsCompare" << QStringList{"Baslik", "Sube"};
    QTest::newRow("SBSSoru") << "SBSSoru" << QStringList{"Ders"};
    QTest::newRow("LgsSoru") << "LgsSoru" << QStringList{"Ders"};
    QTest::newRow("SBSDETAY") << "SBSDETAY" << QStringList{"Ders", "KT"};
    QTest::newRow("LgsDETAY") << "LgsDETAY" << QStringList{"Ders", "KT"};
}

// setMemoText must report success for each listed memo, so a missing memo fails here. The prepared
// pages must then show each filled text at least once. On failure the message shows every printed
// line.
void TstTemplates::windowMemosExist() {
    QFETCH(QString, flag);
    QFETCH(QStringList, memos);
    fixture::Datasets d;
    fixture::shape(d, flag, 2);
    Report r;
    QVERIFY(templates::forKind(flag, &r.content()));
    for (const QString& m : memos)
        QVERIFY2(r.setMemoText(m, "Doldurulan " + m), qPrintable(m));
    QVERIFY2(r.prepare(), qPrintable(r.errorString()));
    // All text lines of the prepared report are gathered, and each memo's text is searched for as
    // a substring of any of them.
    const QStringList lines = fixture::allLines(r.prepared());
    for (const QString& m : memos)
        QVERIFY2(lines.filter("Doldurulan " + m).size() >= 1, qPrintable(lines.join("\n")));
}

QTEST_MAIN(TstTemplates)
#include "tst_templates.moc"
