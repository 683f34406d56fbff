// Tests of the designer's working copy: defaults of new pages, bands and
// objects, free names, band order and undo.

#include "platform/report/designer_document.h"

#include <QtTest>

using namespace report;

// Registers both types with Qt's meta-type system so the data-driven band-order test can carry
// them in its columns and fetch them with QFETCH.
Q_DECLARE_METATYPE(QList<report::BandType>)
Q_DECLARE_METATYPE(report::BandType)

class TestDesignerDocument : public QObject {
    Q_OBJECT
private slots:
    void newReportStartsWithDefaultPage();
    void newObjectsTakeDefaults();
    void namesAreFreeInTheWholeTemplate();
    void newBandKeepsPrintingOrder_data();
    void newBandKeepsPrintingOrder();
    void undoStepsAndKeys();
    void removalsRefuseWhatIsMissing();
    void layoutStacksBands();
};

void TestDesignerDocument::newReportStartsWithDefaultPage() {
    // An empty template gets one default page: portrait, 210 by 297, with 10 mm on every margin.
    DesignerDocument doc{ReportTemplate{}};
    QCOMPARE(doc.content().pages.size(), 1);
    const Page& p = doc.content().pages[0];
    QVERIFY(!p.landscape);
    QCOMPARE(p.paperWidth, 210.0);
    QCOMPARE(p.paperHeight, 297.0);
    for (double m : {p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin})
        QCOMPARE(m, 10.0);
    // Building the document from a template records no undo step.
    QVERIFY(!doc.canUndo());

    // A page added after a removal must not repeat the remaining page's name.
    doc.addPage();
    // Two more pages make three; removing page 0 leaves two. The next added page must not clash
    // with either remaining name.
    doc.addPage();
    QVERIFY(doc.removePage(0));
    const int added = doc.addPage();
    QStringList names;
    for (const Page& page : doc.content().pages)
        names << page.name.toLower();
    // Names are lowercased before duplicates are dropped, so a case-only clash also shrinks the
    // list below the page count and fails the comparison.
    names.removeDuplicates();
    QCOMPARE(names.size(), doc.content().pages.size());
    // The page added after the removal gets the same paper and margin defaults as the first page.
    QCOMPARE(doc.content().pages[added].paperWidth, 210.0);
    QCOMPARE(doc.content().pages[added].leftMargin, 10.0);
}

void TestDesignerDocument::newObjectsTakeDefaults() {
    DesignerDocument doc{ReportTemplate{}};
    // addBand returns the new band's index. Its name is the type name followed by the first free
    // counter, here 1.
    const int band = doc.addBand(0, BandType::MasterData);
    QCOMPARE(doc.band(0, band)->name, QStringLiteral("MasterData1"));
    QVERIFY(doc.band(0, band)->height > 0);

    const int text = doc.addObject(0, band, ObjectType::Text);
    const ReportObject* o = doc.object(0, band, text);
    QCOMPARE(o->name, QStringLiteral("Memo1"));
    QCOMPARE(o->font.family(), QStringLiteral("Arial"));
    QCOMPARE(o->font.pointSizeF(), 10.0);
    QVERIFY(!o->font.bold() && !o->font.italic());
    // A new text object fits within its band's height. A line object, by contrast, is created with
    // zero height.
    QVERIFY(o->geometry.height() <= doc.band(0, band)->height);

    const int line = doc.addObject(0, band, ObjectType::Line);
    QCOMPARE(doc.object(0, band, line)->name, QStringLiteral("Line1"));
    QCOMPARE(doc.object(0, band, line)->geometry.height(), 0.0);
    QCOMPARE(doc.object(0, band, doc.addObject(0, band, ObjectType::Picture))->name, QStringLiteral("Picture1"));
    QCOMPARE(doc.object(0, band, doc.addObject(0, band, ObjectType::Shape))->name, QStringLiteral("Shape1"));

    // Nowhere to add: no band.
    QCOMPARE(doc.addObject(0, 7, ObjectType::Text), -1);
    // Page 3 does not exist, so addBand returns -1, just as addObject does for the missing band 7.
    QCOMPARE(doc.addBand(3, BandType::PageHeader), -1);
}

void TestDesignerDocument::namesAreFreeInTheWholeTemplate() {
    ReportTemplate t;
    // Names are written in other cases and spread over two pages to show that lookup ignores case
    // and spans the whole template. "memo1" and "Memo2" leave Memo3 free. A PageHeader band named
    // "masterdata1" blocks MasterData1 whatever its type, so MasterData2 is free.
    t.addPage()
        .addBand(BandType::PageHeader, QStringLiteral("masterdata1"), 20)
        .addText(QStringLiteral("memo1"), {0, 0, 10, 10}, {});
    t.addPage()
        .addBand(BandType::MasterData, QStringLiteral("Other"), 20)
        .addText(QStringLiteral("Memo2"), {0, 0, 10, 10}, {});
    DesignerDocument doc(t);
    QCOMPARE(doc.freeObjectName(QStringLiteral("Memo")), QStringLiteral("Memo3"));
    QCOMPARE(doc.freeBandName(QStringLiteral("MasterData")), QStringLiteral("MasterData2"));

    const ReportObject* memo1 = doc.object(0, 0, 0);
    // The second argument excludes that object from the check, so its own name counts as free.
    // With nullptr nothing is excluded and "MEMO1" clashes.
    QVERIFY(doc.objectNameFree(QStringLiteral("MEMO1"), memo1));
    QVERIFY(!doc.objectNameFree(QStringLiteral("MEMO1"), nullptr));
    QVERIFY(!doc.objectNameFree(QStringLiteral("memo2"), memo1));
    // Band 0 of page 0 is "masterdata1", so "OTHER" clashes with page 1's band "Other". Band (1,0)
    // is that band itself, so its own name counts as free.
    QVERIFY(!doc.bandNameFree(QStringLiteral("OTHER"), doc.band(0, 0)));
    QVERIFY(doc.bandNameFree(QStringLiteral("Other"), doc.band(1, 0)));
}

// Each row gives the bands already on the page, the type to add and its expected index. For
// example, in the usual list a GroupHeader lands at 2, pushing MasterData from 2 to 3.
void TestDesignerDocument::newBandKeepsPrintingOrder_data() {
    QTest::addColumn<QList<BandType>>("bands");
    QTest::addColumn<BandType>("added");
    QTest::addColumn<int>("index");
    using B = BandType;
    const QList<B> usual{B::ReportTitle, B::PageHeader, B::MasterData, B::ReportSummary, B::PageFooter};
    QTest::newRow("empty page") << QList<B>{} << B::MasterData << 0;
    QTest::newRow("title first") << usual << B::ReportTitle << 1;
    QTest::newRow("page header after title") << QList<B>{B::ReportTitle, B::MasterData} << B::PageHeader << 1;
    QTest::newRow("group header right before data") << usual << B::GroupHeader << 2;
    QTest::newRow("inner group header after outer")
        << QList<B>{B::PageHeader, B::GroupHeader, B::MasterData} << B::GroupHeader << 2;
    QTest::newRow("group footer right after data")
        << QList<B>{B::GroupHeader, B::MasterData, B::GroupFooter, B::ReportSummary} << B::GroupFooter << 2;
    // The existing MasterData sits at 2, so the second one goes right after it at 3.
    QTest::newRow("second data band after first") << usual << B::MasterData << 3;
    QTest::newRow("column footer before summary") << usual << B::ColumnFooter << 3;
    QTest::newRow("summary before page footer") << usual << B::ReportSummary << 4;
    // PageFooter is appended after all five usual bands, at index 5.
    QTest::newRow("page footer last") << usual << B::PageFooter << 5;
}

void TestDesignerDocument::newBandKeepsPrintingOrder() {
    QFETCH(QList<BandType>, bands);
    QFETCH(BandType, added);
    QFETCH(int, index);
    ReportTemplate t;
    Page& p = t.addPage();
    for (BandType type : bands)
        p.addBand(type, QString(), 20);
    DesignerDocument doc(t);
    QCOMPARE(doc.addBand(0, added), index);
    QCOMPARE(doc.band(0, index)->type, added);
    // Exactly one band is inserted and none are replaced.
    QCOMPARE(doc.content().pages[0].bands.size(), bands.size() + 1);
}

void TestDesignerDocument::undoStepsAndKeys() {
    ReportTemplate t;
    t.addPage()
        .addBand(BandType::MasterData, QStringLiteral("MasterData1"), 20)
        .addText(QStringLiteral("Memo1"), {0, 0, 50, 18}, QStringLiteral("a"));
    DesignerDocument doc(t);
    // Nothing has been recorded yet, so undo reports false.
    QVERIFY(!doc.undo());

    // Typing three characters under one key is one step.
    for (const char* text : {"ab", "abc", "abcd"}) {
        // recordChange is called before each edit, so the step holds the state from before that
        // edit. Repeats of the same key merge, and undoing the merged step returns the text
        // straight to "a".
        doc.recordChange(QStringLiteral("text:Memo1"));
        doc.object(0, 0, 0)->text = QString::fromLatin1(text);
    }
    // A keyless change is a step of its own, even twice in a row.
    doc.recordChange();
    doc.object(0, 0, 0)->geometry.moveLeft(5);
    doc.recordChange();
    doc.object(0, 0, 0)->geometry.moveLeft(9);
    // The same key after a closed step starts a new one.
    doc.recordChange(QStringLiteral("text:Memo1"));
    doc.object(0, 0, 0)->text = QStringLiteral("x");
    // closeStep ends the open keyed step, so the next "text:Memo1" change starts a fresh step.
    doc.closeStep();
    doc.recordChange(QStringLiteral("text:Memo1"));
    doc.object(0, 0, 0)->text = QStringLiteral("y");

    // There are five steps: a→abcd, left 0→5, left 5→9, abcd→x and x→y. Each undo walks back one
    // step, in reverse order.
    QVERIFY(doc.undo());
    QCOMPARE(doc.object(0, 0, 0)->text, QStringLiteral("x"));
    QVERIFY(doc.undo());
    QCOMPARE(doc.object(0, 0, 0)->text, QStringLiteral("abcd"));
    QVERIFY(doc.undo());
    QCOMPARE(doc.object(0, 0, 0)->geometry.left(), 5.0);
    QVERIFY(doc.undo());
    QCOMPARE(doc.object(0, 0, 0)->geometry.left(), 0.0);
    QVERIFY(doc.undo());
    QCOMPARE(doc.content(), t);
    QVERIFY(!doc.canUndo());

    // Structural edits undo as well.
    doc.addObject(0, 0, ObjectType::Line);
    // The band now holds Memo1 and the added line. The first undo restores the removed band with
    // both objects, and the second undo removes the line.
    doc.removeBand(0, 0);
    QVERIFY(doc.undo());
    QCOMPARE(doc.content().pages[0].bands[0].objects.size(), 2);
    QVERIFY(doc.undo());
    QCOMPARE(doc.content(), t);
}

void TestDesignerDocument::removalsRefuseWhatIsMissing() {
    DesignerDocument doc{ReportTemplate{}};
    // Removing the only page fails, as does removing a band or object that does not exist.
    QVERIFY(!doc.removePage(0)); // the only page stays
    QVERIFY(!doc.removeBand(0, 0));
    QVERIFY(!doc.removeObject(0, 0, 0));
    // Failed removals leave no undo step behind.
    QVERIFY(!doc.canUndo());
}

void TestDesignerDocument::layoutStacksBands() {
    ReportTemplate t;
    Page& p = t.addPage();
    p.addBand(BandType::PageHeader, QStringLiteral("H"), 40);
    p.addBand(BandType::MasterData, QStringLiteral("D"), 25);
    const PageLayout layout = layoutPage(p);
    QCOMPARE(layout.bands.size(), 2);
    // The top margin is also 10 mm, so the first caption starts at the printable area's top-left
    // corner.
    const double left = 10 * unitsPerMm;
    QCOMPARE(layout.bands[0].caption.topLeft(), QPointF(left, left));
    // Each band is drawn as a caption above its body, and the body's height is the band height
    // unchanged.
    QCOMPARE(layout.bands[0].body.top(), layout.bands[0].caption.bottom());
    QCOMPARE(layout.bands[0].body.height(), 40.0);
    // Bands stack with no gap: the next caption starts where the previous body ends.
    QCOMPARE(layout.bands[1].caption.top(), layout.bands[0].body.bottom());
    QCOMPARE(layout.bands[1].body.width(), p.printableUnits().width());
    QCOMPARE(layout.paper.size(), p.sizeUnits());

    // Bands taller than the paper grow it.
    p.bands[1].height = 2000;
    // A band 2000 high no longer fits, so the laid-out paper grows taller than the page's own
    // size.
    QVERIFY(layoutPage(p).paper.height() > p.sizeUnits().height());
}

QTEST_MAIN(TestDesignerDocument)
#include "tst_designer_document.moc"
