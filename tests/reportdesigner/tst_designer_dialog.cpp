// Tests of the designer dialog, driven through its controls offscreen.

#include "designerfixture.h"

#include "platform/report/designer_canvas.h"
#include "platform/report/designer_dialog.h"
#include "platform/report/report_dataset.h"
#include "platform/report/report_preview.h"
#include "tests/common/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace report;

namespace {

// The dialog shown, on the small template, first page.
std::unique_ptr<DesignerDialog> openDesigner(const ReportTemplate& t = smallTemplate()) {
    // The dialog is shown so the canvas has a size and the tests can click and draw into it.
    auto dialog = std::make_unique<DesignerDialog>(t);
    dialog->show();
    // Only a warning; the checks that follow fail on their own if the dialog cannot be used.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("designer not exposed");
    return dialog;
}

// qFatal ends the whole run when no page tab is current, since every caller goes on to use the
// returned canvas.
DesignerCanvas* canvas(DesignerDialog& d) {
    DesignerCanvas* c = d.currentCanvas();
    if (!c)
        qFatal("no canvas");
    return c;
}

// A point inside the object, `offset` from its top-left corner.
QPoint objectPoint(DesignerDialog& d, int band, int object, QPointF offset = {5, 5}) {
    // objectOrigin gives an object's top-left in canvas pixels; the default offset of 5,5 lands
    // inside every object of the small template, the shortest of which is 18 high.
    return (canvas(d)->objectOrigin(band, object) + offset).toPoint();
}

void click(DesignerDialog& d, const char* button) {
    QTest::mouseClick(control<QPushButton>(&d, button), Qt::LeftButton);
}

const ReportObject& objectNamed(DesignerDialog& d, const QString& name) {
    // Returned when no name matches, so callers compare against a default-built object; it is
    // static so the reference stays valid after the call returns.
    static const ReportObject none;
    // Searches result(), the designer's current design, page by page and band by band; the first
    // object with the name wins.
    for (const Page& p : d.result().pages)
        for (const Band& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (o.name == name)
                    return o;
    qWarning("no object %s", qPrintable(name));
    return none;
}

} // namespace

// Each slot opens its own designer on a fresh small template, so no change carries over from one
// test to the next.
class TestDesignerDialog : public QObject {
    Q_OBJECT
private slots:
    void showsPagesBandsAndScript();
    void clickSelectsObjectOrBand();
    void mouseMovesAndResizes();
    void arrowKeys_data();
    void arrowKeys();
    void geometrySpinsMoveTheObject();
    void fontBoxOffersThePrintedFamilies();
    void editTextAndBandDataset();
    void objectProperties();
    void pictureFromFile();
    void duplicateNameRefused();
    void colours_data();
    void colours();
    void addAndDeleteObjects();
    void addAndDeleteBands();
    void pagesAndPageSettings();
    void undoRestoresEachStep();
    void drawsObjectsAsTheyPrint();
    void newReportTakesTheDefaults();
    void cancelLeavesTheTemplateUntouched();
    void acceptGivesTheDesignThatSavesAndLoads();
    void previewShowsTheCurrentState();
    void fitsALaptopScreen();
    void newObjectsGoBesideOthers();
    void copyPasteUndoRedo();
    void snapsToTheGrid();
    void zoomScalesDrawingAndMouse();
    void alignAndSameSizeForSeveralObjects();
    void fieldDroppedOnABandPrintsIt();
};

void TestDesignerDialog::showsPagesBandsAndScript() {
    auto d = openDesigner();
    auto* tabs = control<QTabWidget>(d.get(), "pageTabs");
    // Two pages plus the script tab, which always comes last.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Page1"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Page2"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Betik"));
    QCOMPARE(control<QPushButton>(d.get(), "saveButton")->text(), QStringLiteral("Kaydet"));
    QCOMPARE(control<QPushButton>(d.get(), "cancelButton")->text(), QStringLiteral("Vazgeç"));
    QCOMPARE(control<QPlainTextEdit>(d.get(), "scriptEdit")->toPlainText(), QStringLiteral("function f(o) {}"));

    // Bands lie stacked, in page order, each below the one before.
    DesignerCanvas* c = canvas(*d);
    // bandBody is a band's rectangle on the canvas; at zoom 1 its height equals the band's height
    // in the template, 40 and 30 here.
    QVERIFY(c->bandBody(0).bottom() < c->bandBody(1).top());
    QVERIFY(c->bandBody(1).bottom() < c->bandBody(2).top());
    QCOMPARE(c->bandBody(0).height(), 40.0);
    QCOMPARE(c->bandBody(1).height(), 30.0);

    // The script tab has no page: the page settings are off there.
    tabs->setCurrentIndex(2);
    // On the script tab currentCanvas returns null, so the helper canvas() must not be called
    // there.
    QVERIFY(!d->currentCanvas());
    QVERIFY(!control<QWidget>(d.get(), "orientationBox")->isEnabled());
    auto* script = control<QPlainTextEdit>(d.get(), "scriptEdit");
    script->setPlainText(QStringLiteral("function g(o) { o.text = 'x'; }"));
    // result() shows a script edit at once, without the dialog being accepted.
    QCOMPARE(d->result().script, QStringLiteral("function g(o) { o.text = 'x'; }"));
}

void TestDesignerDialog::clickSelectsObjectOrBand() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    auto* stack = control<QStackedWidget>(d.get(), "propertyStack");
    // Page 0 of the property stack is the one shown when nothing is selected, as the end of this
    // test checks again.
    QCOMPARE(stack->currentIndex(), 0);

    // Band 1, object 1 is the red Box at 300,2, 60 wide.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 1));
    QCOMPARE(c->selectedBand(), 1);
    QCOMPARE(c->selectedObject(), 1);
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Box"));
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "leftSpin")->value(), 300.0);
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "widthSpin")->value(), 60.0);
    // A shape has no text or font.
    QVERIFY(!control<QWidget>(d.get(), "textEdit")->isEnabled());
    QVERIFY(control<QWidget>(d.get(), "shapeBox")->isEnabled());

    // A thin line is hit a little beside it.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 2, 0, {50, 2}));
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Rule"));

    // Empty band area selects the band and shows its settings.
    const QRectF body = c->bandBody(1);
    // Five pixels in from the band's right end and five down, away from both of the band's
    // objects.
    QTest::mouseClick(c, Qt::LeftButton, {}, (body.topLeft() + QPointF(body.width() - 5, 5)).toPoint());
    QCOMPARE(c->selectedBand(), 1);
    QCOMPARE(c->selectedObject(), -1);
    QCOMPARE(control<QLineEdit>(d.get(), "bandNameEdit")->text(), QStringLiteral("MasterData1"));
    QCOMPARE(control<QComboBox>(d.get(), "datasetBox")->currentText(), QStringLiteral("Sorgu"));
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "bandHeightSpin")->value(), 30.0);

    // Outside every band: nothing selected.
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(c->selectedBand(), -1);
    QCOMPARE(stack->currentIndex(), 0);
}

void TestDesignerDialog::mouseMovesAndResizes() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    const QPoint start = objectPoint(*d, 0, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, start);
    QTest::mouseMove(c, start + QPoint(30, 7));
    QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(30, 7));
    // A drag of 30,7 pixels at zoom 1 moves Title from 10,5 to 40,12, and the spin boxes follow.
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(40, 12, 200, 20));
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "leftSpin")->value(), 40.0);
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "topSpin")->value(), 12.0);

    // Dragging past the band's top-left edge stops at it.
    const QPoint again = objectPoint(*d, 0, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, again);
    // A drag of -100,-100 would put Title at -60,-88; it stops at the band's corner, 0,0.
    QTest::mouseMove(c, again - QPoint(100, 100));
    QTest::mouseRelease(c, Qt::LeftButton, {}, again - QPoint(100, 100));
    QCOMPARE(objectNamed(*d, "Title").geometry.topLeft(), QPointF(0, 0));

    // Dropped over another band, the object goes into it, and one undo
    // step takes it back.
    const QPoint name = objectPoint(*d, 1, 0);
    // `into` is the shift that puts Ad's top-left 4 pixels below the top of band 2; added to the
    // pressed point it moves the whole object there, which gives 0,4 inside the summary band.
    const QPointF into = c->bandBody(2).topLeft() + QPointF(0, 4) - c->objectOrigin(1, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, name);
    QTest::mouseMove(c, name + into.toPoint());
    QTest::mouseRelease(c, Qt::LeftButton, {}, name + into.toPoint());
    // Band 1 keeps only Box, and Ad is appended after Rule in band 2.
    QCOMPARE(d->result().pages[0].bands[1].objects.size(), 1);
    QCOMPARE(d->result().pages[0].bands[2].objects.last().name, QStringLiteral("Ad"));
    QCOMPARE(objectNamed(*d, "Ad").geometry, QRectF(0, 4, 150, 18));
    QCOMPARE(c->selectedBand(), 2);
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Ad"));
    // The move across bands is one undo step: it restores Ad to band 1 and takes it out of band 2.
    click(*d, "undoButton");
    QCOMPARE(d->result().pages[0].bands[1].objects[0].name, QStringLiteral("Ad"));
    QCOMPARE(d->result().pages[0].bands[2].objects.size(), 1);
    c = canvas(*d);
    // Selects Title again so that its corner handle can be dragged.
    c->select(0, 0);

    // The corner handle of the selected object resizes it.
    const QPoint corner = (c->objectOrigin(0, 0) + QPointF(200, 20)).toPoint();
    QTest::mousePress(c, Qt::LeftButton, {}, corner);
    QTest::mouseMove(c, corner + QPoint(-50, 10));
    QTest::mouseRelease(c, Qt::LeftButton, {}, corner + QPoint(-50, 10));
    // Dragging the corner by -50,+10 gives 150 wide and 30 high; the top-left stays at the 0,0
    // left by the earlier drag.
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(0, 0, 150, 30));
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "heightSpin")->value(), 30.0);
}

void TestDesignerDialog::arrowKeys_data() {
    // Each row gives a key, its modifiers and Title's geometry after a single press, starting from
    // 10,5,200,20.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("geometry");
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QRectF(11, 5, 200, 20);
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << QRectF(9, 5, 200, 20);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QRectF(10, 4, 200, 20);
    // Ctrl moves by ten units, so the top goes from 5 to 15.
    QTest::newRow("down by ten") << int(Qt::Key_Down) << int(Qt::ControlModifier) << QRectF(10, 15, 200, 20);
    // 5 - 10 would be -5; the move stops at the band's top, 0.
    QTest::newRow("up by ten stops at the band")
        << int(Qt::Key_Up) << int(Qt::ControlModifier) << QRectF(10, 0, 200, 20);
    // Shift resizes by one unit instead of moving: Right makes the width 201, and Up makes the
    // height 19.
    QTest::newRow("wider") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QRectF(10, 5, 201, 20);
    QTest::newRow("lower") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QRectF(10, 5, 200, 19);
}

void TestDesignerDialog::arrowKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QRectF, geometry);
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    // The click selects Title and gives the canvas the keyboard input.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 0, 0));
    QTest::keyClick(c, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(objectNamed(*d, "Title").geometry, geometry);
    // Both spin boxes must follow the change that the key made.
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "topSpin")->value(), geometry.top());
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "widthSpin")->value(), geometry.width());
}

void TestDesignerDialog::geometrySpinsMoveTheObject() {
    auto d = openDesigner();
    // selectObject picks an object by name, without any mouse click.
    d->selectObject(QStringLiteral("Ad"));
    control<QDoubleSpinBox>(d.get(), "leftSpin")->setValue(12.5);
    control<QDoubleSpinBox>(d.get(), "topSpin")->setValue(3);
    control<QDoubleSpinBox>(d.get(), "widthSpin")->setValue(99);
    control<QDoubleSpinBox>(d.get(), "heightSpin")->setValue(16);
    // Each spin box writes to the object as soon as it is set; the fractional 12.5 is kept as is.
    QCOMPARE(objectNamed(*d, "Ad").geometry, QRectF(12.5, 3, 99, 16));
}

// The family box lists the families pages print with; a family an older
// design names stays shown, and a choice from the list changes the object.
void TestDesignerDialog::fontBoxOffersThePrintedFamilies() {
    ReportTemplate t = smallTemplate();
    // Tahoma is not among the families the box lists; Ad still shows it when selected.
    t.findObject(QStringLiteral("Ad"))->font.setFamily(QStringLiteral("Tahoma"));
    auto d = openDesigner(t);
    auto* box = control<QComboBox>(d.get(), "fontFamilyBox");
    d->selectObject(QStringLiteral("Ad"));
    QCOMPARE(box->currentText(), QStringLiteral("Tahoma"));
    // Selecting Ad must not replace its family with one from the list.
    QCOMPARE(objectNamed(*d, "Ad").font.family(), QStringLiteral("Tahoma"));
    d->selectObject(QStringLiteral("Title"));
    QStringList families;
    for (int i = 0; i < box->count(); ++i)
        families << box->itemText(i);
    // With Title selected the box holds three families in this order, and Title's family is the
    // first of them.
    QCOMPARE(families, QStringList({"Arial", "Times New Roman", "Courier New"}));
    QCOMPARE(box->currentText(), QStringLiteral("Arial"));
    box->setFocus();
    // Two Down keys step from Arial to Times New Roman to Courier New; each step is written to
    // Title, and its bold is kept.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(objectNamed(*d, "Title").font.family(), QStringLiteral("Courier New"));
    QVERIFY(objectNamed(*d, "Title").font.bold());
}

void TestDesignerDialog::editTextAndBandDataset() {
    Dataset* none = nullptr;
    // A registration with a null dataset is enough for its name to be offered in the dataset box.
    DatasetRegistration other(QStringLiteral("Frekans"), none);
    auto d = openDesigner();
    d->selectObject(QStringLiteral("Ad"));
    auto* text = control<QPlainTextEdit>(d.get(), "textEdit");
    QCOMPARE(text->toPlainText(), QStringLiteral("[<Sorgu.\"Ad\">]"));
    // Select-all and Delete empty the edit, then typeKeys types the new text key by key, so each
    // keystroke reaches the object.
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);
    typeKeys(text, QStringLiteral("Öğrenci: [<Sorgu.\"Ad\">]"));
    QCOMPARE(objectNamed(*d, "Ad").text, QStringLiteral("Öğrenci: [<Sorgu.\"Ad\">]"));

    DesignerCanvas* c = canvas(*d);
    // A band with object -1 selects the band alone and shows the band settings.
    c->select(1, -1);
    auto* dataset = control<QComboBox>(d.get(), "datasetBox");
    QVERIFY(dataset->isEnabled());
    QVERIFY(dataset->findText(QStringLiteral("Frekans")) >= 0);
    dataset->setCurrentIndex(dataset->findText(QStringLiteral("Frekans")));
    QCOMPARE(d->result().pages[0].bands[1].dataset, QStringLiteral("Frekans"));
    // Text typed into the box that is not one of its items is still taken as the band's dataset.
    dataset->setEditText(QStringLiteral("SinavKarsilartir"));
    QCOMPARE(d->result().pages[0].bands[1].dataset, QStringLiteral("SinavKarsilartir"));
    control<QSpinBox>(d.get(), "columnsSpin")->setValue(3);
    QCOMPARE(d->result().pages[0].bands[1].columns, 3);

    // Only a group header has a condition.
    QVERIFY(!control<QWidget>(d.get(), "conditionEdit")->isEnabled());
    control<QComboBox>(d.get(), "bandTypeBox")->setCurrentText(QStringLiteral("Grup Başlığı"));
    // The new group header is inserted at index 1, ahead of the master data band, and it becomes
    // the selected band.
    click(*d, "addBandButton");
    QCOMPARE(c->selectedBand(), 1);
    auto* condition = control<QLineEdit>(d.get(), "conditionEdit");
    QVERIFY(condition->isEnabled());
    typeKeys(condition, QStringLiteral("<Sorgu.\"Sinif\">"));
    control<QCheckBox>(d.get(), "startNewPageCheck")->setChecked(true);
    // A reference into result(), read only after both the condition and the page-break edits.
    const Band& group = d->result().pages[0].bands[1];
    QCOMPARE(group.type, BandType::GroupHeader);
    QCOMPARE(group.condition, QStringLiteral("<Sorgu.\"Sinif\">"));
    QVERIFY(group.startNewPage);
}

void TestDesignerDialog::objectProperties() {
    auto d = openDesigner();
    d->selectObject(QStringLiteral("Ad"));
    control<QCheckBox>(d.get(), "boldCheck")->setChecked(true);
    control<QCheckBox>(d.get(), "italicCheck")->setChecked(true);
    control<QDoubleSpinBox>(d.get(), "fontSizeSpin")->setValue(14);
    control<QComboBox>(d.get(), "horizontalAlignBox")->setCurrentText(QStringLiteral("Sağa"));
    control<QComboBox>(d.get(), "verticalAlignBox")->setCurrentText(QStringLiteral("Ortaya"));
    control<QCheckBox>(d.get(), "frameLeftCheck")->setChecked(true);
    control<QCheckBox>(d.get(), "frameBottomCheck")->setChecked(true);
    control<QDoubleSpinBox>(d.get(), "frameWidthSpin")->setValue(2);
    auto* fill = control<QLineEdit>(d.get(), "fillColorEdit");
    // Colour edits apply only on editingFinished; setText alone does not emit it, so the test
    // emits it itself.
    fill->setText(QStringLiteral("#ffff00"));
    emit fill->editingFinished();
    control<QCheckBox>(d.get(), "visibleCheck")->setChecked(false);
    control<QComboBox>(d.get(), "rotationBox")->setCurrentText(QStringLiteral("90°"));
    control<QLineEdit>(d.get(), "displayFormatEdit")->setFocus();
    typeKeys(control<QLineEdit>(d.get(), "displayFormatEdit"), QStringLiteral("0.00"));

    const ReportObject& o = objectNamed(*d, "Ad");
    QVERIFY(o.font.bold() && o.font.italic());
    QCOMPARE(o.font.pointSizeF(), 14.0);
    // The horizontal and vertical choices combine into one alignment value.
    QCOMPARE(o.alignment, Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(o.frameSides, FrameLeft | FrameBottom);
    QCOMPARE(o.frameWidth, 2.0);
    QCOMPARE(o.fillColor, QColor(255, 255, 0));
    QVERIFY(!o.visible);
    QCOMPARE(o.rotation, 90);
    QCOMPARE(o.displayFormat, QStringLiteral("0.00"));

    // Emptying the colour makes the fill transparent again.
    fill->clear();
    emit fill->editingFinished();
    QVERIFY(!objectNamed(*d, "Ad").fillColor.isValid());

    // A picture takes its data field; the text controls are off for it.
    DesignerCanvas* c = canvas(*d);
    // With band 1 selected, the picture is added there as Picture1.
    c->select(1, -1);
    click(*d, "addPictureButton");
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Picture1"));
    QVERIFY(!control<QWidget>(d.get(), "textEdit")->isEnabled());
    auto* field = control<QLineEdit>(d.get(), "dataFieldEdit");
    QVERIFY(field->isEnabled());
    typeKeys(field, QStringLiteral("<Ogrenci Bilgileri.\"RESIMJPG\">"));
    QCOMPARE(objectNamed(*d, "Picture1").dataField, QStringLiteral("<Ogrenci Bilgileri.\"RESIMJPG\">"));

    // Renaming goes through when the name is free.
    auto* name = control<QLineEdit>(d.get(), "objectNameEdit");
    name->setText(QStringLiteral("Foto"));
    // Renames also apply only on editingFinished.
    emit name->editingFinished();
    QCOMPARE(objectNamed(*d, "Foto").type, ObjectType::Picture);
}

void TestDesignerDialog::pictureFromFile() {
    QTemporaryDir dir;
    // An 8 x 6 blue image saved as a real PNG, and next to it a file with a .png name that holds
    // only text.
    QImage logo(8, 6, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("okul logosu.png"));
    QVERIFY(logo.save(png));
    const QString text = dir.filePath(QStringLiteral("not.png"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("bu bir resim değil");
    f.close();

    auto d = openDesigner();
    // Only a picture object takes a picture.
    d->selectObject(QStringLiteral("Ad"));
    // Ad is a text object, so loadPicture returns false after a message box, answered here with
    // Ok, and the design stays exactly as the template.
    answerMessageBox(QMessageBox::Ok);
    QVERIFY(!d->loadPicture(png));
    QCOMPARE(d->result(), smallTemplate());

    // Band 0 is selected, so Picture1 becomes object 1 of the page header.
    canvas(*d)->select(0, -1);
    click(*d, "addPictureButton");
    QVERIFY(d->loadPicture(png));
    QCOMPARE(QImage::fromData(objectNamed(*d, "Picture1").pictureData).size(), QSize(8, 6));

    // A file that is no picture, or none at all, leaves the picture as it was.
    for (const QString& bad : {text, dir.filePath(QStringLiteral("yok.png"))}) {
        QString message;
        answerMessageBox(QMessageBox::Ok, &message);
        QVERIFY(!d->loadPicture(bad));
        QVERIFY(message.contains(QStringLiteral("okunabilen bir resim dosyası değil")));
        QCOMPARE(QImage::fromData(objectNamed(*d, "Picture1").pictureData).size(), QSize(8, 6));
    }

    // The canvas draws the picture in place.
    const QImage drawn = canvas(*d)->grab().toImage();
    // A point 25,20 inside Picture1 on the canvas must show the loaded image's blue.
    QCOMPARE(QColor(drawn.pixel(objectPoint(*d, 0, 1, {25, 20}))), QColor(Qt::blue));

    click(*d, "clearPictureButton");
    QVERIFY(objectNamed(*d, "Picture1").pictureData.isEmpty());
}

void TestDesignerDialog::duplicateNameRefused() {
    auto d = openDesigner();
    d->selectObject(QStringLiteral("Ad"));
    auto* name = control<QLineEdit>(d.get(), "objectNameEdit");
    // "title" clashes with Title even though the case differs, and a name of blanks is refused
    // too; each attempt raises a message box.
    for (const QString& taken : {QStringLiteral("title"), QStringLiteral("  ")}) {
        QString message;
        answerMessageBox(QMessageBox::Ok, &message);
        name->setText(taken);
        emit name->editingFinished();
        QVERIFY(!message.isEmpty());
        // After a refusal the edit goes back to Ad and the design is unchanged.
        QCOMPARE(name->text(), QStringLiteral("Ad"));
        QCOMPARE(d->result(), smallTemplate());
    }

    canvas(*d)->select(0, -1);
    auto* band = control<QLineEdit>(d.get(), "bandNameEdit");
    QString message;
    answerMessageBox(QMessageBox::Ok, &message);
    // Band names clash regardless of case as well.
    band->setText(QStringLiteral("MASTERDATA1"));
    emit band->editingFinished();
    QCOMPARE(message, QStringLiteral("\"MASTERDATA1\" adı başka bir bantta kullanılıyor."));
    QCOMPARE(d->result(), smallTemplate());
}

void TestDesignerDialog::colours_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("refused");
    // Each row: the object, its colour edit, the typed text, the colour expected afterwards, and
    // whether a message box refuses the input.
    QTest::newRow("fill as #RRGGBB") << "Box"
                                     << "fillColorEdit"
                                     << "#00ff00" << QColor(0, 255, 0) << false;
    QTest::newRow("fill by name") << "Box"
                                  << "fillColorEdit"
                                  << "blue" << QColor(Qt::blue) << false;
    // An empty fill is stored as an invalid QColor, meaning no fill.
    QTest::newRow("fill emptied: transparent") << "Box"
                                               << "fillColorEdit"
                                               << "" << QColor() << false;
    // Text that is no colour is refused, and Box keeps its red.
    QTest::newRow("fill nonsense") << "Box"
                                   << "fillColorEdit"
                                   << "kırmızımsı" << QColor(255, 0, 0) << true;
    QTest::newRow("text colour") << "Ad"
                                 << "textColorEdit"
                                 << "#800000" << QColor(128, 0, 0) << false;
    // The text colour cannot be emptied; Ad keeps black.
    QTest::newRow("text colour never empty") << "Ad"
                                             << "textColorEdit"
                                             << "" << QColor(Qt::black) << true;
    QTest::newRow("line colour") << "Rule"
                                 << "lineColorEdit"
                                 << "#0000ff" << QColor(0, 0, 255) << false;
}

void TestDesignerDialog::colours() {
    QFETCH(QString, object);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QColor, expected);
    QFETCH(bool, refused);
    auto d = openDesigner();
    d->selectObject(object);
    // The edit's name comes from the data row as a QString, while control takes a char pointer.
    auto* field = control<QLineEdit>(d.get(), edit.toLatin1().constData());
    QVERIFY(field->isEnabled());
    const QString before = field->text();
    QString message;
    if (refused)
        answerMessageBox(QMessageBox::Ok, &message);
    field->setText(typed);
    emit field->editingFinished();
    const ReportObject& o = objectNamed(*d, object);
    // Picks the colour field to compare by the edit name's prefix: fill, then text, else line.
    const QColor actual = edit.startsWith(QLatin1String("fill"))   ? o.fillColor
                          : edit.startsWith(QLatin1String("text")) ? o.textColor
                                                                   : o.lineColor;
    QCOMPARE(actual, expected);
    if (refused) {
        // The message differs for empty input and for text that is no colour; the latter quotes
        // the typed text.
        QVERIFY(message.startsWith(typed.isEmpty() ? QStringLiteral("Renk boş bırakılamaz.")
                                                   : QStringLiteral("\"%1\" geçerli bir renk değil.").arg(typed)));
        QCOMPARE(field->text(), before);
        QCOMPARE(d->result(), smallTemplate());
    }
}

void TestDesignerDialog::addAndDeleteObjects() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);

    // Nothing selected: the user is told to pick a band.
    QString message;
    // Nothing is selected yet, so adding a text raises a message and changes nothing.
    answerMessageBox(QMessageBox::Ok, &message);
    click(*d, "addTextButton");
    QCOMPARE(message, QStringLiteral("Nesne eklemek için önce bir bant seçin."));
    QCOMPARE(d->result(), smallTemplate());

    // The summary band, which already holds Rule.
    c->select(2, -1);
    click(*d, "addTextButton");
    click(*d, "addLineButton");
    click(*d, "addShapeButton");
    const Band& summary = d->result().pages[0].bands[2];
    // Rule plus the three added objects, in the order of the clicks.
    QCOMPARE(summary.objects.size(), 4);
    QCOMPARE(summary.objects[1].name, QStringLiteral("Memo1"));
    QCOMPARE(summary.objects[1].font, ReportObject::defaultFont());
    QCOMPARE(summary.objects[2].type, ObjectType::Line);
    QCOMPARE(summary.objects[3].type, ObjectType::Shape);
    // The object added last is the one selected.
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Shape1"));

    // Delete by button, then by key on the canvas.
    click(*d, "deleteObjectButton");
    QCOMPARE(d->result().pages[0].bands[2].objects.size(), 3);
    QCOMPARE(c->selectedObject(), -1);
    // The click selects Box in band 1, and Delete on the canvas removes it, leaving Ad alone.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 1));
    QTest::keyClick(c, Qt::Key_Delete);
    QVERIFY(objectNamed(*d, "Ad").type == ObjectType::Text);
    QCOMPARE(d->result().pages[0].bands[1].objects.size(), 1);
    QCOMPARE(d->result().pages[0].bands[1].objects[0].name, QStringLiteral("Ad"));
}

void TestDesignerDialog::addAndDeleteBands() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    auto* type = control<QComboBox>(d.get(), "bandTypeBox");
    // The type box offers eight band types.
    QCOMPARE(type->count(), 8);
    type->setCurrentText(QStringLiteral("Sayfa Altlığı"));
    click(*d, "addBandButton");
    const QList<Band>& bands = d->result().pages[0].bands;
    QCOMPARE(bands.size(), 4);
    QCOMPARE(bands[3].type, BandType::PageFooter);
    // A new band is named after its type followed by 1.
    QCOMPARE(bands[3].name, QStringLiteral("PageFooter1"));
    QCOMPARE(c->selectedBand(), 3);
    QCOMPARE(control<QLineEdit>(d.get(), "bandNameEdit")->text(), QStringLiteral("PageFooter1"));
    control<QDoubleSpinBox>(d.get(), "bandHeightSpin")->setValue(55);
    QCOMPARE(d->result().pages[0].bands[3].height, 55.0);
    QCOMPARE(c->bandBody(3).height(), 55.0);

    // Dragging a band's bottom edge sets its height; the bands below follow.
    const QPoint edge = (c->bandBody(1).bottomLeft() + QPointF(20, 0)).toPoint();
    const double summaryTop = c->bandBody(2).top();
    QTest::mousePress(c, Qt::LeftButton, {}, edge);
    QTest::mouseMove(c, edge + QPoint(0, 12));
    QTest::mouseRelease(c, Qt::LeftButton, {}, edge + QPoint(0, 12));
    // 30 + 12 = 42, and the summary band below moves down by the same 12.
    QCOMPARE(d->result().pages[0].bands[1].height, 42.0);
    QCOMPARE(c->bandBody(2).top(), summaryTop + 12);
    QCOMPARE(c->selectedBand(), 1);
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "bandHeightSpin")->value(), 42.0);
    // Undo brings the height back to 30; the canvas is fetched again and the new footer, index 3,
    // is selected to be deleted.
    click(*d, "undoButton");
    QCOMPARE(d->result().pages[0].bands[1].height, 30.0);
    c = canvas(*d);
    c->select(3, -1);

    // An empty band goes without asking.
    click(*d, "deleteBandButton");
    QCOMPARE(d->result().pages[0].bands.size(), 3);

    // A band with objects asks first; No keeps it, Yes removes it.
    c->select(1, -1);
    QString question;
    answerMessageBox(QMessageBox::No, &question);
    click(*d, "deleteBandButton");
    QCOMPARE(question,
             QStringLiteral("\"MasterData1\" bandı içindeki 2 nesneyle birlikte silinecek. Onaylıyor musunuz?"));
    // No keeps the design exactly as the template.
    QCOMPARE(d->result(), smallTemplate());
    answerMessageBox(QMessageBox::Yes);
    click(*d, "deleteBandButton");
    QCOMPARE(d->result().pages[0].bands.size(), 2);
    // compare returns 0 on equal strings, hence the negation.
    QVERIFY(!d->result().pages[0].bands[1].name.compare(QStringLiteral("Summary")));
    // With the band gone, nothing is selected and the empty property page shows.
    QCOMPARE(control<QStackedWidget>(d.get(), "propertyStack")->currentIndex(), 0);
}

void TestDesignerDialog::pagesAndPageSettings() {
    auto d = openDesigner();
    auto* tabs = control<QTabWidget>(d.get(), "pageTabs");
    // The portrait width, kept to check that landscape widens the canvas.
    const int width = canvas(*d)->width();
    control<QComboBox>(d.get(), "orientationBox")->setCurrentText(QStringLiteral("Yatay"));
    control<QDoubleSpinBox>(d.get(), "leftMarginSpin")->setValue(7.5);
    control<QDoubleSpinBox>(d.get(), "bottomMarginSpin")->setValue(15);
    const Page& p = d->result().pages[0];
    QVERIFY(p.landscape);
    QCOMPARE(p.leftMargin, 7.5);
    QCOMPARE(p.bottomMargin, 15.0);
    QVERIFY(canvas(*d)->width() > width);
    // The band's left edge lies at the left margin: 7.5 times unitsPerMm.
    QCOMPARE(canvas(*d)->bandBody(0).left(), 7.5 * unitsPerMm);

    // Another tab shows that page's own settings.
    tabs->setCurrentIndex(1);
    // Page 2 still shows portrait, index 0, and a 10 mm left margin.
    QCOMPARE(control<QComboBox>(d.get(), "orientationBox")->currentIndex(), 0);
    QCOMPARE(control<QDoubleSpinBox>(d.get(), "leftMarginSpin")->value(), 10.0);

    // A new page takes the defaults and becomes the current tab.
    click(*d, "addPageButton");
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->currentIndex(), 2);
    QCOMPARE(tabs->tabText(2), QStringLiteral("Page3"));
    // The new page equals a default-built Page whose only set field is its name.
    QCOMPARE(d->result().pages[2], Page{.name = QStringLiteral("Page3")});

    // Deleting a page asks first; Yes goes ahead.
    answerMessageBox(QMessageBox::Yes);
    click(*d, "deletePageButton");
    QCOMPARE(d->result().pages.size(), 2);
    QCOMPARE(tabs->count(), 3);
}

void TestDesignerDialog::undoRestoresEachStep() {
    auto d = openDesigner();
    auto* undo = control<QPushButton>(d.get(), "undoButton");
    QVERIFY(!undo->isEnabled());
    DesignerCanvas* c = canvas(*d);

    // A drag, two arrow keys, a typed text and an added object: four steps.
    const QPoint start = objectPoint(*d, 0, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, start);
    QTest::mouseMove(c, start + QPoint(10, 0));
    QTest::mouseMove(c, start + QPoint(20, 0));
    QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(20, 0));
    QTest::keyClick(c, Qt::Key_Down);
    QTest::keyClick(c, Qt::Key_Down);
    auto* text = control<QPlainTextEdit>(d.get(), "textEdit");
    // The cursor is moved to the end so that "!!" is appended to Title's text; Title is still
    // selected after the keys.
    text->moveCursor(QTextCursor::End);
    typeKeys(text, QStringLiteral("!!"));
    c->select(0, -1);
    click(*d, "addLineButton");
    QVERIFY(undo->isEnabled());

    click(*d, "undoButton");
    QCOMPARE(d->result().pages[0].bands[0].objects.size(), 1);
    QCOMPARE(objectNamed(*d, "Title").text, QStringLiteral("SINIF LİSTESİ!!"));
    click(*d, "undoButton");
    QCOMPARE(objectNamed(*d, "Title").text, QStringLiteral("SINIF LİSTESİ"));
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(30, 7, 200, 20));
    click(*d, "undoButton");
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(30, 5, 200, 20));
    // Ctrl+Z does the same as the button.
    QApplication::setActiveWindow(d.get());
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    canvas(*d)->setFocus();
    QTest::keySequence(canvas(*d), QKeySequence::Undo);
    // A button's shortcut clicks it after a short animation.
    QTRY_VERIFY(!undo->isEnabled());
    QCOMPARE(d->result(), smallTemplate());

    // Undoing a page removal brings its tab back.
    control<QTabWidget>(d.get(), "pageTabs")->setCurrentIndex(1);
    answerMessageBox(QMessageBox::Yes);
    click(*d, "deletePageButton");
    QCOMPARE(control<QTabWidget>(d.get(), "pageTabs")->count(), 2);
    click(*d, "undoButton");
    QCOMPARE(control<QTabWidget>(d.get(), "pageTabs")->count(), 3);
    QCOMPARE(d->result(), smallTemplate());
}

void TestDesignerDialog::drawsObjectsAsTheyPrint() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    // grab renders the canvas into an image so its pixels can be checked.
    const QImage image = c->grab().toImage();
    // The red box is filled where it lies, and the paper around it is white.
    const QPoint inside = objectPoint(*d, 1, 1, {30, 12});
    QCOMPARE(QColor(image.pixel(inside)), QColor(255, 0, 0));
    const QPoint beside = objectPoint(*d, 1, 1, {80, 12});
    QCOMPARE(QColor(image.pixel(beside)), QColor(Qt::white));

    // Moving the box moves its drawing.
    d->selectObject(QStringLiteral("Box"));
    // With its left at 360 instead of 300, Box spans 360 to 420, which covers the point beside it
    // at 380.
    control<QDoubleSpinBox>(d.get(), "leftSpin")->setValue(360);
    const QImage moved = c->grab().toImage();
    QCOMPARE(QColor(moved.pixel(beside)), QColor(255, 0, 0));
}

void TestDesignerDialog::newReportTakesTheDefaults() {
    ReportTemplate t;
    // whenModal runs the lambda once designReport's dialog shows; designReport returns only after
    // that dialog closes.
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<DesignerDialog*>(w);
        // A failed check leaves the lambda early; the dialog closes all the same.
        const auto close = qScopeGuard([d] { d->done(QDialog::Accepted); });
        QCOMPARE(control<QComboBox>(d, "orientationBox")->currentText(), QStringLiteral("Dikey"));
        for (const char* margin : {"leftMarginSpin", "rightMarginSpin", "topMarginSpin", "bottomMarginSpin"})
            QCOMPARE(control<QDoubleSpinBox>(d, margin)->value(), 10.0);
        // In a new design the band is added and selected first, so adding a text then succeeds.
        QTest::mouseClick(control<QPushButton>(d, "addBandButton"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(d, "addTextButton"), Qt::LeftButton);
        QCOMPARE(control<QDoubleSpinBox>(d, "fontSizeSpin")->value(), 10.0);
        QVERIFY(!control<QCheckBox>(d, "boldCheck")->isChecked());
        QTest::mouseClick(control<QPushButton>(d, "saveButton"), Qt::LeftButton);
    });
    // Saving makes designReport return true, with the design written into t.
    QVERIFY(designReport(t));
    QCOMPARE(t.pages.size(), 1);
    const Page& p = t.pages[0];
    QCOMPARE(QSizeF(p.paperWidth, p.paperHeight), QSizeF(210, 297));
    QVERIFY(!p.landscape);
    QCOMPARE(QList<double>({p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin}), QList<double>(4, 10.0));
    QCOMPARE(p.bands.size(), 1);
    QCOMPARE(p.bands[0].type, BandType::MasterData);
    // value(0) yields a default object if the band is empty, instead of reading out of range.
    const QFont font = p.bands[0].objects.value(0).font;
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pointSizeF(), 10.0);
}

void TestDesignerDialog::cancelLeavesTheTemplateUntouched() {
    ReportTemplate t = smallTemplate();
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<DesignerDialog*>(w);
        d->selectObject(QStringLiteral("Title"));
        control<QPlainTextEdit>(d, "textEdit")->setPlainText(QStringLiteral("başka"));
        canvas(*d)->select(1, -1);
        QTest::mouseClick(control<QPushButton>(d, "addTextButton"), Qt::LeftButton);
        // The guard rejects the dialog if a check fails before the dialog closes.
        const auto close = qScopeGuard([d] { d->done(QDialog::Rejected); });
        // Changes are not thrown away without asking; No stays in the designer.
        QString question;
        // The first Cancel is answered No, so the designer stays open.
        answerMessageBox(QMessageBox::No, &question);
        QTest::mouseClick(control<QPushButton>(d, "cancelButton"), Qt::LeftButton);
        QCOMPARE(question,
                 QStringLiteral("Yapılan değişiklikler kaydedilmeyecek. Tasarımcıdan çıkmak istiyor musunuz?"));
        QVERIFY(d->isVisible());
        answerMessageBox(QMessageBox::Yes);
        QTest::mouseClick(control<QPushButton>(d, "cancelButton"), Qt::LeftButton);
    });
    // A cancelled design makes designReport return false and leaves t unchanged.
    QVERIFY(!designReport(t));
    QCOMPARE(t, smallTemplate());

    // Esc is the same as "Vazgeç".
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<DesignerDialog*>(w);
        d->selectObject(QStringLiteral("Title"));
        control<QPlainTextEdit>(d, "textEdit")->setPlainText(QStringLiteral("başka"));
        answerMessageBox(QMessageBox::Yes);
        // Esc on the save button still cancels the dialog, and Yes answers the same question.
        QTest::keyClick(control<QPushButton>(d, "saveButton"), Qt::Key_Escape);
    });
    QVERIFY(!designReport(t));
    QCOMPARE(t, smallTemplate());
}

void TestDesignerDialog::acceptGivesTheDesignThatSavesAndLoads() {
    ReportTemplate t = smallTemplate();
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<DesignerDialog*>(w);
        d->selectObject(QStringLiteral("Title"));
        control<QPlainTextEdit>(d, "textEdit")->setPlainText(QStringLiteral("ŞUBE LİSTESİ"));
        control<QDoubleSpinBox>(d, "leftSpin")->setValue(33);
        canvas(*d)->select(1, -1);
        control<QComboBox>(d, "datasetBox")->setEditText(QStringLiteral("Frekans"));
        QTest::mouseClick(control<QPushButton>(d, "addPictureButton"), Qt::LeftButton);
        control<QComboBox>(d, "bandTypeBox")->setCurrentText(QStringLiteral("Rapor Başlığı"));
        QTest::mouseClick(control<QPushButton>(d, "addBandButton"), Qt::LeftButton);
        // Index 1 of the orientation box is landscape, as checked after saving.
        control<QComboBox>(d, "orientationBox")->setCurrentIndex(1);
        QTest::mouseClick(control<QPushButton>(d, "saveButton"), Qt::LeftButton);
    });
    QVERIFY(designReport(t));
    QVERIFY(t != smallTemplate());
    QCOMPARE(t.findObject(QStringLiteral("Title"))->text, QStringLiteral("ŞUBE LİSTESİ"));
    QCOMPARE(t.findObject(QStringLiteral("Title"))->geometry.left(), 33.0);
    QCOMPARE(t.findBand(QStringLiteral("MasterData1"))->dataset, QStringLiteral("Frekans"));
    QVERIFY(t.findObject(QStringLiteral("Picture1")));
    // A report title band added to page 1 is placed at its top, index 0.
    QCOMPARE(t.pages[0].bands[0].type, BandType::ReportTitle);
    QVERIFY(t.pages[0].landscape);

    ReportTemplate loaded;
    QString error;
    // A round trip through XML must give back a template equal to the saved one.
    QVERIFY2(loaded.fromXml(t.toXml(), &error), qPrintable(error));
    QCOMPARE(loaded, t);
}

void TestDesignerDialog::previewShowsTheCurrentState() {
    // Two rows in memory, registered as Sorgu so the master data band reads them.
    MemoryDataset rows({QStringLiteral("Ad")});
    rows.appendRow({QStringLiteral("Ayşe")});
    rows.appendRow({QStringLiteral("Mehmet")});
    DatasetRegistration registration(QStringLiteral("Sorgu"), &rows);

    auto d = openDesigner();
    d->selectObject(QStringLiteral("Title"));
    control<QPlainTextEdit>(d.get(), "textEdit")->setPlainText(QStringLiteral("ÖNİZLEME"));
    // The second page is an empty title; one page of data, one of title.
    QString pages;
    bool edited = false, original = true, data = false;
    whenModal([&](QWidget* w) {
        auto* preview = qobject_cast<PreviewDialog*>(w);
        pages = control<QLabel>(w, "pageCountLabel")->text();
        // find reports whether the text is in the prepared pages; the edited title must be found.
        edited = preview->find(QStringLiteral("ÖNİZLEME"));
        // Not found: the preview says so in a box of its own.
        answerMessageBox(QMessageBox::Ok);
        original = preview->find(QStringLiteral("SINIF LİSTESİ"));
        data = preview->find(QStringLiteral("Mehmet"));
        // Accepting closes the preview, so the click on the preview button can return.
        preview->accept();
    });
    click(*d, "previewButton");
    // What the preview prepared is the edited state, not the original.
    QCOMPARE(pages, QStringLiteral("/ 2"));
    QVERIFY(edited);
    QVERIFY(!original);
    QVERIFY(data);

    // An unknown dataset is named in a message, and the design is kept.
    canvas(*d)->select(1, -1);
    // With an unknown dataset the preview is not shown, a message names the problem, and the band
    // keeps the typed name.
    control<QComboBox>(d.get(), "datasetBox")->setEditText(QStringLiteral("Yok"));
    QString message;
    answerMessageBox(QMessageBox::Ok, &message);
    click(*d, "previewButton");
    QVERIFY(!message.isEmpty());
    QCOMPARE(d->result().pages[0].bands[1].dataset, QStringLiteral("Yok"));
}

// Every button and the side panel fit a 1366 x 768 laptop screen, less its
// task bar; the dialog may be resized and stays on the screen it opens on.
void TestDesignerDialog::fitsALaptopScreen() {
    auto d = openDesigner();
    // The smallest size must fit 1366 by 728, a 768-high screen less 40 pixels.
    const QSize least = d->minimumSizeHint();
    QVERIFY2(least.width() <= 1366 && least.height() <= 728,
             qPrintable(QString("%1 x %2").arg(least.width()).arg(least.height())));
    QVERIFY(d->maximumSize().width() > 1366);
    QVERIFY(d->isSizeGripEnabled());
    const QRect screen = d->screen()->availableGeometry();
    // The dialog opens no larger than the available area unless its own minimum is larger.
    QVERIFY(d->width() <= std::max(screen.width(), least.width()));
    QVERIFY(d->height() <= std::max(screen.height(), least.height()));
    for (const char* name : {"addTextButton", "deletePageButton", "redoButton", "pasteButton", "previewButton"})
        QVERIFY2(d->rect().contains(control<QWidget>(d.get(), name)->geometry()) ||
                     control<QWidget>(d.get(), name)->isVisible(),
                 name);
}

bool overlapsAny(const Band& band, int index) {
    // normalized turns a negative width or height into a positive one before comparing.
    const QRectF r = band.objects[index].geometry.normalized();
    for (int i = 0; i < band.objects.size(); ++i)
        if (i != index && r.intersects(band.objects[i].geometry.normalized()))
            return true;
    return false;
}

// A new object never lands on top of another: it goes beside them.
void TestDesignerDialog::newObjectsGoBesideOthers() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    const QRectF head = c->bandBody(0);
    // A click near the header's right end and 30 down misses Title, so only band 0 is selected.
    QTest::mouseClick(c, Qt::LeftButton, {}, (head.topLeft() + QPointF(head.width() - 5, 30)).toPoint());
    QCOMPARE(c->selectedBand(), 0);
    click(*d, "addTextButton");
    click(*d, "addTextButton");
    click(*d, "addShapeButton");
    const Band& band = d->result().pages[0].bands[0];
    QCOMPARE(band.objects.size(), 4);
    for (int i = 1; i < band.objects.size(); ++i) {
        QVERIFY2(!overlapsAny(band, i), qPrintable(band.objects[i].name));
        // Each new object must end within the page's printable width, with 0.5 allowed for
        // rounding.
        QVERIFY(band.objects[i].geometry.right() <= d->result().pages[0].printableUnits().width() + 0.5);
    }
}

// Copy and paste; the copy sits beside the original;
// undo takes it back and redo brings it again.
void TestDesignerDialog::copyPasteUndoRedo() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 0, 0));
    click(*d, "copyButton");
    click(*d, "pasteButton");
    const Band* band = &d->result().pages[0].bands[0];
    QCOMPARE(band->objects.size(), 2);
    // The copy is named after the original with a counter, and it takes its text and bold font.
    QCOMPARE(band->objects[1].name, QStringLiteral("Title1"));
    QCOMPARE(band->objects[1].text, QStringLiteral("SINIF LİSTESİ"));
    QVERIFY(band->objects[1].font.bold());
    QVERIFY(!overlapsAny(*band, 1));
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Title1"));

    // Nothing can be redone before an undo.
    QVERIFY(!control<QPushButton>(d.get(), "redoButton")->isEnabled());
    click(*d, "undoButton");
    QCOMPARE(d->result().pages[0].bands[0].objects.size(), 1);
    QVERIFY(control<QPushButton>(d.get(), "redoButton")->isEnabled());
    click(*d, "redoButton");
    QCOMPARE(d->result().pages[0].bands[0].objects.size(), 2);
    QCOMPARE(d->result().pages[0].bands[0].objects[1].name, QStringLiteral("Title1"));

    // Pasted into another band.
    c = canvas(*d);
    // Clicking Ad selects band 1, so the paste lands there; Title2, because Title1 is taken.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 0));
    click(*d, "pasteButton");
    band = &d->result().pages[0].bands[1];
    QCOMPARE(band->objects.size(), 3);
    QCOMPARE(band->objects[2].name, QStringLiteral("Title2"));
    QVERIFY(!overlapsAny(*band, 2));
    // A new change leaves nothing to redo.
    click(*d, "undoButton");
    QTest::mouseClick(canvas(*d), Qt::LeftButton, {}, objectPoint(*d, 1, 0));
    click(*d, "addTextButton");
    QVERIFY(!control<QPushButton>(d.get(), "redoButton")->isEnabled());
}

// With the grid on, a dragged object lands on grid lines; off, where dropped.
void TestDesignerDialog::snapsToTheGrid() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    // The click turns snapping on.
    QTest::mouseClick(control<QCheckBox>(d.get(), "snapCheck"), Qt::LeftButton);
    QVERIFY(control<QCheckBox>(d.get(), "snapCheck")->isChecked());
    const QPoint start = objectPoint(*d, 0, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, start);
    QTest::mouseMove(c, start + QPoint(13, 6));
    QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(13, 6));
    // A drag of 13,6 from 10,5 gives 23,11, which snaps to 24,8; both results fit rounding to
    // multiples of 8.
    QCOMPARE(objectNamed(*d, "Title").geometry.topLeft(), QPointF(24, 8));
    // Resizing puts the far corner on the grid too.
    const ReportObject& title = objectNamed(*d, "Title");
    // Title's far corner, from its origin plus its current size.
    const QPoint corner = (c->objectOrigin(0, 0) + QPointF(title.geometry.width(), title.geometry.height())).toPoint();
    QTest::mousePress(c, Qt::LeftButton, {}, corner);
    QTest::mouseMove(c, corner + QPoint(5, 3));
    QTest::mouseRelease(c, Qt::LeftButton, {}, corner + QPoint(5, 3));
    // The corner goes from 224,28 plus 5,3 to 229,31, which snaps to 232,32: 208 wide and 24 high.
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(24, 8, 208, 24));

    QTest::mouseClick(control<QCheckBox>(d.get(), "snapCheck"), Qt::LeftButton);
    const QPoint again = objectPoint(*d, 0, 0);
    QTest::mousePress(c, Qt::LeftButton, {}, again);
    QTest::mouseMove(c, again + QPoint(3, 1));
    QTest::mouseRelease(c, Qt::LeftButton, {}, again + QPoint(3, 1));
    // With snapping off, the drag of 3,1 moves Title from 24,8 to exactly 27,9.
    QCOMPARE(objectNamed(*d, "Title").geometry.topLeft(), QPointF(27, 9));
}

// At %200 the canvas doubles, a click finds the object where it is drawn and
// a drag of 20 pixels moves it 10 units; back at %100 nothing else changed.
void TestDesignerDialog::zoomScalesDrawingAndMouse() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    const QSize normal = c->size();
    auto* zoom = control<QComboBox>(d.get(), "zoomBox");
    QCOMPARE(zoom->currentText(), QStringLiteral("%100"));
    zoom->setFocus();
    // Three Down steps go from %100 to %200.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(zoom, Qt::Key_Down);
    QCOMPARE(zoom->currentText(), QStringLiteral("%200"));
    QCOMPARE(c->zoom(), 2.0);
    // Twice the width, allowing two pixels for rounding.
    QVERIFY(qAbs(c->width() - 2 * normal.width()) <= 2);
    const QImage drawn = c->grab().toImage();
    // The red box of the data band is drawn at twice its place.
    const QPointF box = c->objectOrigin(1, 1) + QPointF(60, 24);
    QCOMPARE(drawn.pixelColor(box.toPoint()), QColor(255, 0, 0));
    QTest::mouseClick(c, Qt::LeftButton, {}, box.toPoint());
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), QStringLiteral("Box"));
    // An offset of 10,10 pixels is 5,5 units; a drag of 20,10 pixels moves Title by 10,5 units,
    // from 10,5 to 20,10.
    const QPoint start = objectPoint(*d, 0, 0, {10, 10});
    QTest::mousePress(c, Qt::LeftButton, {}, start);
    QTest::mouseMove(c, start + QPoint(20, 10));
    QTest::mouseRelease(c, Qt::LeftButton, {}, start + QPoint(20, 10));
    QCOMPARE(objectNamed(*d, "Title").geometry, QRectF(20, 10, 200, 20));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(zoom, Qt::Key_Up);
    QCOMPARE(c->zoom(), 1.0);
    QCOMPARE(c->size(), normal);
}

// Objects gathered with Ctrl+click line up with the one clicked first.
void TestDesignerDialog::alignAndSameSizeForSeveralObjects() {
    auto d = openDesigner();
    DesignerCanvas* c = canvas(*d);
    // One object alone cannot be aligned.
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 0));
    QString message;
    answerMessageBox(QMessageBox::Ok, &message);
    // With one object selected, aligning raises a message instead.
    click(*d, "alignTopButton");
    QCOMPARE(message, QStringLiteral("Hizalamak için bir nesne seçip Ctrl ile tıklayarak başka nesneler ekleyin."));

    // Ctrl+click adds Box; Ad, clicked first, is the one the others line up with.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, objectPoint(*d, 1, 1));
    QCOMPARE(c->selectedObjects(), (QList<int>{0, 1}));
    click(*d, "alignTopButton");
    // Box's top goes to Ad's top, 0.
    QCOMPARE(objectNamed(*d, "Box").geometry, QRectF(300, 0, 60, 24));
    click(*d, "sameWidthButton");
    click(*d, "sameHeightButton");
    // Box takes Ad's 150 width and 18 height.
    QCOMPARE(objectNamed(*d, "Box").geometry, QRectF(300, 0, 150, 18));
    click(*d, "alignRightButton");
    // Box's right edge goes to Ad's, 150, so its left becomes 0.
    QCOMPARE(objectNamed(*d, "Box").geometry, QRectF(0, 0, 150, 18));
    click(*d, "alignBottomButton");
    click(*d, "alignLeftButton");
    // Box already matches Ad, so aligning bottom and left changes neither; the selection is kept.
    QCOMPARE(objectNamed(*d, "Ad").geometry, QRectF(0, 0, 150, 18));
    QCOMPARE(c->selectedObjects(), (QList<int>{0, 1}));
    // Six undo steps reverse the six align and size clicks, bringing Box back to its template
    // geometry.
    for (int step = 0; step < 6; ++step)
        click(*d, "undoButton");
    QCOMPARE(objectNamed(*d, "Box").geometry, QRectF(300, 2, 60, 24));
    // Ctrl+click again takes the object out of the gathering; a plain click
    // starts anew.
    c = canvas(*d);
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 0));
    QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, objectPoint(*d, 1, 1));
    // The second Ctrl+click on Box takes it out again, leaving Ad alone.
    QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, objectPoint(*d, 1, 1));
    QCOMPARE(c->selectedObjects(), QList<int>{0});
    QTest::mouseClick(c, Qt::LeftButton, Qt::ControlModifier, objectPoint(*d, 1, 1));
    QTest::mouseClick(c, Qt::LeftButton, {}, objectPoint(*d, 1, 1));
    QCOMPARE(c->selectedObjects(), QList<int>{1});
}

// A field dragged from the list onto a band becomes a text that prints it,
// where it was dropped; dropped on another object, beside that object.
void TestDesignerDialog::fieldDroppedOnABandPrintsIt() {
    MemoryDataset rows({"OgrNo", "Ad", "Puan"});
    DatasetRegistration registration("Sorgu", &rows);
    auto d = openDesigner();
    auto* list = control<QListWidget>(d.get(), "fieldList");
    const QList<QListWidgetItem*> found = list->findItems("Sorgu.Puan", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // The same MIME data a drag from the list would carry; the test owns it and deletes it at the
    // end.
    QMimeData* data = list->model()->mimeData({list->indexFromItem(found.first())});
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("[<Sorgu.\"Puan\">]"));
    DesignerCanvas* c = canvas(*d);
    // Sends enter, move and drop to the canvas in the order a real drag would; the enter and move
    // must both be accepted.
    auto drop = [&](QPointF at) {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(c, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(c, &move);
        QVERIFY(move.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(c, &dropped);
    };
    const QRectF body = c->bandBody(1);
    drop(body.topLeft() + QPointF(170, 4));
    const Band& band = d->result().pages[0].bands[1];
    QCOMPARE(band.objects.size(), 3);
    QCOMPARE(band.objects[2].text, QStringLiteral("[<Sorgu.\"Puan\">]"));
    // The text lands where it was dropped, 170,4, between Ad's end at 150 and Box's start at 300.
    QCOMPARE(band.objects[2].geometry.topLeft(), QPointF(170, 4));
    QVERIFY(!overlapsAny(band, 2));
    QCOMPARE(control<QLineEdit>(d.get(), "objectNameEdit")->text(), band.objects[2].name);
    // Onto the name text: beside it.
    drop(body.topLeft() + QPointF(20, 4));
    QCOMPARE(d->result().pages[0].bands[1].objects.size(), 4);
    QVERIFY(!overlapsAny(d->result().pages[0].bands[1], 3));
    delete data;
}

// QTEST_MAIN builds the application and runs every slot in turn.
QTEST_MAIN(TestDesignerDialog)
#include "tst_designer_dialog.moc"
