/*
 * Builds the modal report designer. It has a two-row toolbar, one tab per page holding a
 * DesignerCanvas plus a final script tab, and a side panel with page settings, the field list and
 * an object or band property form. Property edits go through editObject, editBand or editPage,
 * which apply a lambda to a copy and record an undo step only on a real change. m_loading is set
 * while controls are filled from the model, so those fills are not taken as edits. Page additions,
 * undo and redo rebuild all tabs, while smaller changes refresh the current canvas and reload the
 * panel through showSelection.
 */
#include "platform/report/designer_dialog.h"

#include "platform/report/designer_canvas.h"
#include "platform/report/report.h"
#include "platform/report/report_dataset.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace report {

namespace {

const QString title = QStringLiteral("Rapor Tasarımcısı");

// Band types offered for new bands, in combo order; the combo index maps straight into this array.
constexpr BandType bandTypes[] = {BandType::ReportTitle,   BandType::PageHeader,  BandType::GroupHeader,
                                  BandType::MasterData,    BandType::GroupFooter, BandType::ColumnFooter,
                                  BandType::ReportSummary, BandType::PageFooter};

// This table and those below pair combo rows with model values by index, so their order must match
// the combo items built later.
const Qt::Alignment horizontalAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
const Qt::Alignment verticalAlignments[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
constexpr int rotations[] = {0, 90, 180, 270};
// Snapping grid: 8 units, about 2 mm.
constexpr double gridStep = 8;
// Zoom choices in percent; the combo starts at 100.
constexpr int zoomSteps[] = {50, 75, 100, 125, 150, 200};
constexpr FrameSide frameSides[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
constexpr ShapeKind shapes[] = {ShapeKind::Rectangle, ShapeKind::Ellipse, ShapeKind::RoundRect};

// Returns the value's position in a fixed table, or 0 when it is absent, so an unknown stored
// alignment, rotation or shape shows as the first choice.
template <typename T, std::size_t N> int indexOf(const T (&values)[N], T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    return 0;
}

// Buttons are not auto-default, so pressing Enter in one of the dialog's editors does not click a
// button.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Keyboard tracking is off, so typed values emit valueChanged only when committed, giving one
// change per entry rather than one per keystroke.
QDoubleSpinBox* spin(const QString& name, double min, double max, int decimals, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setDecimals(decimals);
    s->setKeyboardTracking(false);
    return s;
}

QCheckBox* check(const QString& name, const QString& text, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* combo(const QString& name, const QStringList& items, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

namespace {

// The families a design offers: each prints with its metric twin.
QStringList designFamilies() {
    return {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")};
}

// The dataset fields, dragged as the text that prints them.
class FieldList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only plain text is offered; it carries the item's UserRole expression, which DesignerCanvas
    // accepts as a drop.
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
    // Only the first dragged item is used.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        if (items.isEmpty())
            return nullptr;
        auto* data = new QMimeData;
        data->setText(items.first()->data(Qt::UserRole).toString());
        return data;
    }
};

} // namespace

// m_original keeps the content as received, for reject() to detect unsaved changes.
DesignerDialog::DesignerDialog(const ReportTemplate& content, QWidget* parent)
    : QDialog(parent), m_document(content), m_original(m_document.content()) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("DesignerDialog"));
    setModal(true);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    buildToolbar(layout);

    auto* splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("pageTabs"));
    m_script = new QPlainTextEdit(m_tabs);
    m_script->setObjectName(QStringLiteral("scriptEdit"));
    m_script->setPlainText(m_document.content().script);
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Changes are skipped while loading and when the text already equals the model, so filling the
    // editor records no step.
    connect(m_script, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || m_script->toPlainText() == m_document.content().script)
            return;
        m_document.recordChange(QStringLiteral("script"));
        m_document.content().script = m_script->toPlainText();
        m_undo->setEnabled(true);
    });
    splitter->addWidget(m_tabs);
    splitter->addWidget(buildSidePanel());
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    // Up to 1100 x 760, never more than the screen leaves free.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(std::min(1100, screen.width() - 20), std::min(760, screen.height() - 40));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton* save = button(QStringLiteral("saveButton"), QStringLiteral("Kaydet"), this);
    QPushButton* cancel = button(QStringLiteral("cancelButton"), QStringLiteral("Vazgeç"), this);
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Switching tabs closes the current step and loads the new page's margins and selection into
    // the panel.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        m_document.closeStep();
        loadPageSettings();
        showSelection();
    });
    rebuildTabs(0);
}

DesignerDialog::~DesignerDialog() {
    // Children going down after us must not call back into a half-destroyed window.
    for (auto* c : findChildren<QObject*>())
        c->disconnect(this);
}

void DesignerDialog::buildToolbar(QBoxLayout* rows) {
    // Two rows, so the buttons fit a laptop screen's width.
    auto* layout = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    rows->addLayout(layout);
    rows->addLayout(second);
    // Buttons go into whichever row layout holds when add runs, since the lambda captures it by
    // reference; reassigning it below sends the rest to the second row.
    const auto add = [&](const QString& name, const QString& text, auto slot) {
        QPushButton* b = button(name, text, this);
        connect(b, &QPushButton::clicked, this, slot);
        layout->addWidget(b);
        return b;
    };
    add(QStringLiteral("addTextButton"), QStringLiteral("Metin"), [this] { addObject(ObjectType::Text); });
    add(QStringLiteral("addLineButton"), QStringLiteral("Çizgi"), [this] { addObject(ObjectType::Line); });
    add(QStringLiteral("addShapeButton"), QStringLiteral("Şekil"), [this] { addObject(ObjectType::Shape); });
    add(QStringLiteral("addPictureButton"), QStringLiteral("Resim"), [this] { addObject(ObjectType::Picture); });
    add(QStringLiteral("deleteObjectButton"), QStringLiteral("Nesneyi Sil"), [this] { deleteObject(); });
    layout->addSpacing(12);
    QStringList captions;
    for (BandType t : bandTypes)
        captions << bandTypeCaption(t);
    m_bandType = combo(QStringLiteral("bandTypeBox"), captions, this);
    // MasterData is preselected for new bands.
    m_bandType->setCurrentIndex(indexOf(bandTypes, BandType::MasterData));
    layout->addWidget(m_bandType);
    add(QStringLiteral("addBandButton"), QStringLiteral("Bant Ekle"), [this] { addBand(); });
    add(QStringLiteral("deleteBandButton"), QStringLiteral("Bandı Sil"), [this] { deleteBand(); });
    layout->addSpacing(12);
    add(QStringLiteral("addPageButton"), QStringLiteral("Sayfa Ekle"), [this] { addPage(); });
    add(QStringLiteral("deletePageButton"), QStringLiteral("Sayfayı Sil"), [this] { deletePage(); });

    layout->addStretch();
    layout = second;
    m_undo = add(QStringLiteral("undoButton"), QStringLiteral("Geri Al"), [this] { undo(); });
    m_undo->setShortcut(QKeySequence::Undo);
    m_undo->setEnabled(false);
    m_redo = add(QStringLiteral("redoButton"), QStringLiteral("Yinele"), [this] { redo(); });
    m_redo->setShortcut(QKeySequence::Redo);
    m_redo->setEnabled(false);
    layout->addSpacing(12);
    add(QStringLiteral("copyButton"), QStringLiteral("Kopyala"), [this] {
        copyObject();
    })->setShortcut(QKeySequence::Copy);
    add(QStringLiteral("pasteButton"), QStringLiteral("Yapıştır"), [this] {
        pasteObject();
    })->setShortcut(QKeySequence::Paste);
    layout->addSpacing(12);
    m_snap = new QCheckBox(QStringLiteral("Izgaraya Yasla"), this);
    m_snap->setObjectName(QStringLiteral("snapCheck"));
    m_snap->setChecked(false);
    // Grid and zoom apply to every open canvas, and recreateCanvases copies the current choices
    // onto new canvases.
    connect(m_snap, &QCheckBox::toggled, this, [this](bool on) {
        for (DesignerCanvas* c : std::as_const(m_canvases))
            c->setGrid(on ? gridStep : 0);
    });
    layout->addWidget(m_snap);
    m_zoom = combo(QStringLiteral("zoomBox"), {}, this);
    // Each item's data holds the zoom factor, so 125 is stored as 1.25.
    for (int percent : zoomSteps)
        m_zoom->addItem(QStringLiteral("%%1").arg(percent), percent / 100.0);
    m_zoom->setCurrentIndex(indexOf(zoomSteps, 100));
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] {
        for (DesignerCanvas* c : std::as_const(m_canvases))
            c->setZoom(m_zoom->currentData().toDouble());
    });
    layout->addWidget(new QLabel(QStringLiteral("Yakınlık:"), this));
    layout->addWidget(m_zoom);
    layout->addSpacing(12);
    using A = DesignerDocument::Arrange;
    add(QStringLiteral("alignLeftButton"), QStringLiteral("Sola Yasla"), [this] { arrange(A::Left); });
    add(QStringLiteral("alignRightButton"), QStringLiteral("Sağa Yasla"), [this] { arrange(A::Right); });
    add(QStringLiteral("alignTopButton"), QStringLiteral("Üste Yasla"), [this] { arrange(A::Top); });
    add(QStringLiteral("alignBottomButton"), QStringLiteral("Alta Yasla"), [this] { arrange(A::Bottom); });
    add(QStringLiteral("sameWidthButton"), QStringLiteral("Aynı Genişlik"), [this] { arrange(A::SameWidth); });
    add(QStringLiteral("sameHeightButton"), QStringLiteral("Aynı Yükseklik"), [this] { arrange(A::SameHeight); });
    layout->addSpacing(12);
    add(QStringLiteral("previewButton"), QStringLiteral("Önizleme"), [this] { preview(); });
    layout->addStretch();
}

// Page group, field list and property stack sit in one scrolling column at least 300 wide. Stack
// page 0 is the hint shown when nothing is selected.
QWidget* DesignerDialog::buildSidePanel() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(300);
    auto* panel = new QWidget(scroll);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(buildPageGroup());
    layout->addWidget(buildFieldList());
    m_stack = new QStackedWidget(panel);
    m_stack->setObjectName(QStringLiteral("propertyStack"));
    auto* none = new QLabel(QStringLiteral("Düzenlemek için bir nesne ya da bant seçin."), m_stack);
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_stack->addWidget(none);
    m_objectPanel = buildObjectPanel();
    m_bandPanel = buildBandPanel();
    m_stack->addWidget(m_objectPanel);
    m_stack->addWidget(m_bandPanel);
    layout->addWidget(m_stack);
    layout->addStretch();
    scroll->setWidget(panel);
    return scroll;
}

QWidget* DesignerDialog::buildFieldList() {
    auto* group = new QGroupBox(QStringLiteral("Veri Alanları"), this);
    auto* layout = new QVBoxLayout(group);
    auto* list = new FieldList(group);
    list->setObjectName(QStringLiteral("fieldList"));
    list->setDragEnabled(true);
    list->setDragDropMode(QAbstractItemView::DragOnly);
    list->setMinimumHeight(120);
    // Fields are listed per registered dataset. An item shows Dataset.Field and carries the
    // bracketed expression a text prints, e.g. [<Orders."Total">] for field Total of Orders.
    for (const QString& dataset : Datasets::names()) {
        const Dataset* d = Datasets::find(dataset);
        for (const QString& f : d ? d->fieldNames() : QStringList()) {
            auto* item = new QListWidgetItem(QStringLiteral("%1.%2").arg(dataset, f), list);
            item->setData(Qt::UserRole, QStringLiteral("[<%1.\"%2\">]").arg(dataset, f));
        }
    }
    // A double-click adds the field at the selected band's origin, like a drop at (0, 0).
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        DesignerCanvas* c = currentCanvas();
        if (!c || !m_document.band(c->page(), c->selectedBand())) {
            QMessageBox::warning(this, title, QStringLiteral("Alan eklemek için önce bir bant seçin."));
            return;
        }
        addFieldText(c->selectedBand(), {}, item->data(Qt::UserRole).toString());
    });
    layout->addWidget(new QLabel(QStringLiteral("Bir alanı banda sürükleyin."), group));
    layout->addWidget(list);
    return group;
}

QGroupBox* DesignerDialog::buildPageGroup() {
    m_pageGroup = new QGroupBox(QStringLiteral("Sayfa"), this);
    m_pageGroup->setObjectName(QStringLiteral("pageGroup"));
    auto* form = new QFormLayout(m_pageGroup);
    m_orientation =
        combo(QStringLiteral("orientationBox"), {QStringLiteral("Dikey"), QStringLiteral("Yatay")}, m_pageGroup);
    form->addRow(QStringLiteral("Yön"), m_orientation);
    // Index 1 is landscape.
    connect(m_orientation, &QComboBox::currentIndexChanged, this,
            [this](int index) { editPage(QStringLiteral("orientation"), [&](Page& p) { p.landscape = index == 1; }); });
    const QString names[] = {QStringLiteral("leftMarginSpin"), QStringLiteral("rightMarginSpin"),
                             QStringLiteral("topMarginSpin"), QStringLiteral("bottomMarginSpin")};
    const QString captions[] = {QStringLiteral("Sol kenar (mm)"), QStringLiteral("Sağ kenar (mm)"),
                                QStringLiteral("Üst kenar (mm)"), QStringLiteral("Alt kenar (mm)")};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = spin(names[i], 0, 100, 1, m_pageGroup);
        form->addRow(captions[i], m_margins[i]);
        // The loop index picks the margin in the order left, right, top, bottom, matching names
        // and captions above. Each margin has its own undo key, margin0 to margin3.
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            editPage(QStringLiteral("margin%1").arg(i), [&](Page& p) {
                double* margin[] = {&p.leftMargin, &p.rightMargin, &p.topMargin, &p.bottomMargin};
                *margin[i] = v;
            });
        });
    }
    return m_pageGroup;
}

QWidget* DesignerDialog::buildObjectPanel() {
    auto* panel = new QGroupBox(QStringLiteral("Nesne"), this);
    panel->setObjectName(QStringLiteral("objectPanel"));
    auto* form = new QFormLayout(panel);

    m_objectName = lineEdit(QStringLiteral("objectNameEdit"), panel);
    form->addRow(QStringLiteral("Ad"), m_objectName);
    connect(m_objectName, &QLineEdit::editingFinished, this, &DesignerDialog::renameObject);

    const QString names[] = {QStringLiteral("leftSpin"), QStringLiteral("topSpin"), QStringLiteral("widthSpin"),
                             QStringLiteral("heightSpin")};
    const QString captions[] = {QStringLiteral("Sol"), QStringLiteral("Üst"), QStringLiteral("Genişlik"),
                                QStringLiteral("Yükseklik")};
    for (int i = 0; i < 4; ++i) {
        // Left and top may be negative, but width and height may not.
        m_geometry[i] = spin(names[i], i < 2 ? -10000 : 0, 10000, 2, panel);
        form->addRow(captions[i], m_geometry[i]);
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            editObject(QStringLiteral("geometry%1").arg(i), [&](ReportObject& o) {
                switch (i) {
                case 0:
                    o.geometry.moveLeft(v);
                    break;
                case 1:
                    o.geometry.moveTop(v);
                    break;
                case 2:
                    o.geometry.setWidth(v);
                    break;
                default:
                    o.geometry.setHeight(v);
                    break;
                }
            });
        });
    }

    m_text = new QPlainTextEdit(panel);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setToolTip(
        QStringLiteral("Köşeli ayraç içindeki ifadeler yazdırılırken hesaplanır, örneğin [<Veri.\"Alan\">]."));
    m_text->setFixedHeight(90);
    form->addRow(QStringLiteral("Metin"), m_text);
    // textChanged fires for every change of the text, and each one goes through editObject under
    // the key text.
    connect(m_text, &QPlainTextEdit::textChanged, this,
            [this] { editObject(QStringLiteral("text"), [&](ReportObject& o) { o.text = m_text->toPlainText(); }); });

    m_format = lineEdit(QStringLiteral("displayFormatEdit"), panel);
    form->addRow(QStringLiteral("Sayı biçimi"), m_format);
    connect(m_format, &QLineEdit::textEdited, this, [this](const QString& text) {
        editObject(QStringLiteral("format"), [&](ReportObject& o) { o.displayFormat = text; });
    });

    // The families pages print with (print_fonts.h): any other family would
    // print in one of these anyway.
    m_fontFamily = new QComboBox(panel);
    m_fontFamily->setObjectName(QStringLiteral("fontFamilyBox"));
    m_fontFamily->addItems(designFamilies());
    form->addRow(QStringLiteral("Yazı tipi"), m_fontFamily);
    connect(m_fontFamily, &QComboBox::currentTextChanged, this, [this](const QString& family) {
        editObject(QStringLiteral("fontFamily"), [&](ReportObject& o) { o.font.setFamily(family); });
    });
    m_fontSize = spin(QStringLiteral("fontSizeSpin"), 1, 200, 1, panel);
    form->addRow(QStringLiteral("Boyut (punto)"), m_fontSize);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("fontSize"), [&](ReportObject& o) { o.font.setPointSizeF(v); });
    });
    auto* styles = new QHBoxLayout;
    m_bold = check(QStringLiteral("boldCheck"), QStringLiteral("Kalın"), panel);
    m_italic = check(QStringLiteral("italicCheck"), QStringLiteral("İtalik"), panel);
    m_underline = check(QStringLiteral("underlineCheck"), QStringLiteral("Altı çizili"), panel);
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    form->addRow(QStringLiteral("Stil"), styles);
    // Toggles and combos pass an empty key, so stepKey gives them no key.
    connect(m_bold, &QCheckBox::toggled, this,
            [this](bool on) { editObject({}, [&](ReportObject& o) { o.font.setBold(on); }); });
    connect(m_italic, &QCheckBox::toggled, this,
            [this](bool on) { editObject({}, [&](ReportObject& o) { o.font.setItalic(on); }); });
    connect(m_underline, &QCheckBox::toggled, this,
            [this](bool on) { editObject({}, [&](ReportObject& o) { o.font.setUnderline(on); }); });

    m_hAlign = combo(
        QStringLiteral("horizontalAlignBox"),
        {QStringLiteral("Sola"), QStringLiteral("Ortaya"), QStringLiteral("Sağa"), QStringLiteral("İki yana")}, panel);
    m_vAlign = combo(QStringLiteral("verticalAlignBox"),
                     {QStringLiteral("Üste"), QStringLiteral("Ortaya"), QStringLiteral("Alta")}, panel);
    form->addRow(QStringLiteral("Yatay hizalama"), m_hAlign);
    form->addRow(QStringLiteral("Dikey hizalama"), m_vAlign);
    // Both combos rebuild the whole alignment from both indices; a -1 index falls back to the
    // first entry.
    const auto applyAlignment = [this] {
        editObject({}, [&](ReportObject& o) {
            o.alignment = horizontalAlignments[std::max(0, m_hAlign->currentIndex())] |
                          verticalAlignments[std::max(0, m_vAlign->currentIndex())];
        });
    };
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, applyAlignment);
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, applyAlignment);

    auto* frame = new QHBoxLayout;
    const QString frameNames[] = {QStringLiteral("frameLeftCheck"), QStringLiteral("frameTopCheck"),
                                  QStringLiteral("frameRightCheck"), QStringLiteral("frameBottomCheck")};
    const QString frameCaptions[] = {QStringLiteral("Sol"), QStringLiteral("Üst"), QStringLiteral("Sağ"),
                                     QStringLiteral("Alt")};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = check(frameNames[i], frameCaptions[i], panel);
        frame->addWidget(m_frame[i]);
        connect(m_frame[i], &QCheckBox::toggled, this, [this, i](bool on) {
            editObject({}, [&](ReportObject& o) {
                // Each check box sets or clears only its own side bit.
                o.frameSides = on ? (o.frameSides | frameSides[i]) : (o.frameSides & ~frameSides[i]);
            });
        });
    }
    form->addRow(QStringLiteral("Çerçeve"), frame);
    m_frameWidth = spin(QStringLiteral("frameWidthSpin"), 0, 20, 1, panel);
    form->addRow(QStringLiteral("Çerçeve kalınlığı"), m_frameWidth);
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editObject(QStringLiteral("frameWidth"), [&](ReportObject& o) { o.frameWidth = v; }); });

    // The fill colour may be left empty for transparency; the text and line colours may not.
    addColorRow(form, m_fillColor, QStringLiteral("fill"), QStringLiteral("Dolgu rengi"), &ReportObject::fillColor,
                true);
    addColorRow(form, m_textColor, QStringLiteral("text"), QStringLiteral("Yazı rengi"), &ReportObject::textColor,
                false);

    m_visible = check(QStringLiteral("visibleCheck"), QStringLiteral("Görünür"), panel);
    form->addRow(QString(), m_visible);
    connect(m_visible, &QCheckBox::toggled, this,
            [this](bool on) { editObject({}, [&](ReportObject& o) { o.visible = on; }); });

    m_dataField = lineEdit(QStringLiteral("dataFieldEdit"), panel);
    m_dataField->setPlaceholderText(QStringLiteral("<Veri.\"Alan\">"));
    form->addRow(QStringLiteral("Veri alanı"), m_dataField);
    connect(m_dataField, &QLineEdit::textEdited, this, [this](const QString& text) {
        editObject(QStringLiteral("dataField"), [&](ReportObject& o) { o.dataField = text; });
    });

    auto* picture = new QHBoxLayout;
    m_loadPicture = button(QStringLiteral("loadPictureButton"), QStringLiteral("Resim Yükle..."), panel);
    m_clearPicture = button(QStringLiteral("clearPictureButton"), QStringLiteral("Resmi Kaldır"), panel);
    picture->addWidget(m_loadPicture);
    picture->addWidget(m_clearPicture);
    form->addRow(QStringLiteral("Sabit resim"), picture);
    connect(m_loadPicture, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Resim Yükle"), QString(),
                                         QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp *.gif);;Tüm dosyalar (*)"));
        if (!path.isEmpty())
            loadPicture(path);
    });
    // Clearing drops the stored bytes; the canvas then shows the data field name, if one is set.
    connect(m_clearPicture, &QPushButton::clicked, this,
            [this] { editObject({}, [](ReportObject& o) { o.pictureData.clear(); }); });

    m_rotation =
        combo(QStringLiteral("rotationBox"),
              {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")}, panel);
    form->addRow(QStringLiteral("Döndürme"), m_rotation);
    connect(m_rotation, &QComboBox::currentIndexChanged, this, [this](int index) {
        editObject({}, [&](ReportObject& o) { o.rotation = rotations[std::max(0, index)]; });
    });

    m_lineWidth = spin(QStringLiteral("lineWidthSpin"), 0, 20, 1, panel);
    form->addRow(QStringLiteral("Çizgi kalınlığı"), m_lineWidth);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editObject(QStringLiteral("lineWidth"), [&](ReportObject& o) { o.lineWidth = v; }); });
    addColorRow(form, m_lineColor, QStringLiteral("line"), QStringLiteral("Çizgi rengi"), &ReportObject::lineColor,
                false);
    m_shape = combo(
        QStringLiteral("shapeBox"),
        {QStringLiteral("Dikdörtgen"), QStringLiteral("Elips"), QStringLiteral("Yuvarlak köşeli dikdörtgen")}, panel);
    form->addRow(QStringLiteral("Şekil"), m_shape);
    connect(m_shape, &QComboBox::currentIndexChanged, this,
            [this](int index) { editObject({}, [&](ReportObject& o) { o.shape = shapes[std::max(0, index)]; }); });
    return panel;
}

QWidget* DesignerDialog::buildBandPanel() {
    auto* panel = new QGroupBox(QStringLiteral("Bant"), this);
    panel->setObjectName(QStringLiteral("bandPanel"));
    auto* form = new QFormLayout(panel);
    m_bandName = lineEdit(QStringLiteral("bandNameEdit"), panel);
    form->addRow(QStringLiteral("Ad"), m_bandName);
    connect(m_bandName, &QLineEdit::editingFinished, this, &DesignerDialog::renameBand);

    m_bandHeight = spin(QStringLiteral("bandHeightSpin"), 0, 5000, 2, panel);
    form->addRow(QStringLiteral("Yükseklik"), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { editBand(QStringLiteral("height"), [&](Band& b) { b.height = v; }); });

    // The dataset combo is editable, so a name that is not in the list can be typed.
    m_dataset = new QComboBox(panel);
    m_dataset->setObjectName(QStringLiteral("datasetBox"));
    m_dataset->setEditable(true);
    form->addRow(QStringLiteral("Veri kümesi"), m_dataset);
    connect(m_dataset, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { editBand(QStringLiteral("dataset"), [&](Band& b) { b.dataset = text; }); });

    m_columns = new QSpinBox(panel);
    m_columns->setObjectName(QStringLiteral("columnsSpin"));
    m_columns->setRange(1, 20);
    m_columns->setKeyboardTracking(false);
    form->addRow(QStringLiteral("Sütun sayısı"), m_columns);
    connect(m_columns, &QSpinBox::valueChanged, this,
            [this](int v) { editBand(QStringLiteral("columns"), [&](Band& b) { b.columns = v; }); });

    m_condition = lineEdit(QStringLiteral("conditionEdit"), panel);
    form->addRow(QStringLiteral("Grup koşulu"), m_condition);
    connect(m_condition, &QLineEdit::textEdited, this, [this](const QString& text) {
        editBand(QStringLiteral("condition"), [&](Band& b) { b.condition = text; });
    });

    m_bandVisible = check(QStringLiteral("bandVisibleCheck"), QStringLiteral("Görünür"), panel);
    m_keepTogether = check(QStringLiteral("keepTogetherCheck"), QStringLiteral("Grubu bir arada tut"), panel);
    m_startNewPage =
        check(QStringLiteral("startNewPageCheck"), QStringLiteral("Her grup yeni sayfada başlasın"), panel);
    form->addRow(QString(), m_bandVisible);
    form->addRow(QString(), m_keepTogether);
    form->addRow(QString(), m_startNewPage);
    connect(m_bandVisible, &QCheckBox::toggled, this,
            [this](bool on) { editBand({}, [&](Band& b) { b.visible = on; }); });
    connect(m_keepTogether, &QCheckBox::toggled, this,
            [this](bool on) { editBand({}, [&](Band& b) { b.keepTogether = on; }); });
    connect(m_startNewPage, &QCheckBox::toggled, this,
            [this](bool on) { editBand({}, [&](Band& b) { b.startNewPage = on; }); });
    return panel;
}

// The script tab has no canvas, so while it is current this returns null.
DesignerCanvas* DesignerDialog::currentCanvas() const {
    const int tab = m_tabs->currentIndex();
    return tab >= 0 && tab < m_canvases.size() ? m_canvases[tab] : nullptr;
}

// Rebuilds every canvas, then fills the page settings and property panel, which were kept quiet
// during the rebuild.
void DesignerDialog::rebuildTabs(int currentTab) {
    recreateCanvases(currentTab);
    loadPageSettings();
    showSelection();
}

void DesignerDialog::recreateCanvases(int currentTab) {
    // Selections are saved by tab index and handed to the new canvas at the same index, whose
    // select clears indices that no longer resolve.
    QList<QPair<int, int>> selections;
    for (DesignerCanvas* c : std::as_const(m_canvases))
        selections.append({c->selectedBand(), c->selectedObject()});
    // The panel is filled once afterwards, not for every tab on the way.
    const QSignalBlocker quiet(m_tabs);
    // m_loading stays set until the function returns, so setPlainText below cannot record a script
    // change.
    const QScopedValueRollback<bool> loading(m_loading, true);
    while (m_tabs->count() > 0) {
        QWidget* w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // The script editor is reused across rebuilds and only page widgets are destroyed;
        // deleteLater keeps them alive until control returns to the event loop.
        if (w != m_script)
            w->deleteLater();
    }
    m_canvases.clear();
    const QList<Page>& pages = m_document.content().pages;
    for (int i = 0; i < pages.size(); ++i) {
        auto* scroll = new QScrollArea(m_tabs);
        scroll->setBackgroundRole(QPalette::Dark);
        auto* canvas = new DesignerCanvas(&m_document, i, scroll);
        canvas->setObjectName(QStringLiteral("canvas%1").arg(i));
        canvas->setGrid(m_snap->isChecked() ? gridStep : 0);
        canvas->setZoom(m_zoom->currentData().toDouble());
        connect(canvas, &DesignerCanvas::fieldDropped, this, &DesignerDialog::addFieldText);
        scroll->setWidget(canvas);
        m_canvases.append(canvas);
        m_tabs->addTab(scroll, pages[i].name.isEmpty() ? QStringLiteral("Sayfa %1").arg(i + 1) : pages[i].name);
        if (i < selections.size())
            canvas->select(selections[i].first, selections[i].second);
        connect(canvas, &DesignerCanvas::selectionChanged, this, [this] { showSelection(); });
        connect(canvas, &DesignerCanvas::geometryEdited, this, [this] {
            m_undo->setEnabled(true);
            showSelection();
        });
        connect(canvas, &DesignerCanvas::deleteRequested, this, &DesignerDialog::deleteObject);
    }
    // The script tab is always last, after the page tabs, which currentCanvas relies on.
    m_tabs->addTab(m_script, QStringLiteral("Betik"));
    m_script->setPlainText(m_document.content().script);
    // The requested tab is clamped to the page tabs, so 5 with three pages selects tab 2; the
    // script tab is never chosen here.
    m_tabs->setCurrentIndex(std::clamp(currentTab, 0, int(pages.size()) - 1));
}

ReportObject* DesignerDialog::selectedObject() const {
    const DesignerCanvas* c = currentCanvas();
    return c ? m_document.object(c->page(), c->selectedBand(), c->selectedObject()) : nullptr;
}

Band* DesignerDialog::selectedBand() const {
    const DesignerCanvas* c = currentCanvas();
    return c ? m_document.band(c->page(), c->selectedBand()) : nullptr;
}

// Scans pages, bands and objects in order for the first name equal without regard to case, then
// shows its tab and selects it; with no match nothing changes.
void DesignerDialog::selectObject(const QString& name) {
    const QList<Page>& pages = m_document.content().pages;
    for (int p = 0; p < pages.size(); ++p)
        for (int b = 0; b < pages[p].bands.size(); ++b)
            for (int o = 0; o < pages[p].bands[b].objects.size(); ++o)
                if (pages[p].bands[b].objects[o].name.compare(name, Qt::CaseInsensitive) == 0) {
                    m_tabs->setCurrentIndex(p);
                    m_canvases[p]->select(b, o);
                    return;
                }
}

// The page group is disabled while no page is current, as on the script tab.
void DesignerDialog::loadPageSettings() {
    const DesignerCanvas* c = currentCanvas();
    const Page* p = c ? m_document.page(c->page()) : nullptr;
    m_pageGroup->setEnabled(p != nullptr);
    if (!p)
        return;
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_orientation->setCurrentIndex(p->landscape ? 1 : 0);
    const double margins[] = {p->leftMargin, p->rightMargin, p->topMargin, p->bottomMargin};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(margins[i]);
}

void DesignerDialog::showSelection() {
    // A change made since the last undo leaves nothing to redo.
    m_redo->setEnabled(m_document.canRedo());
    const QScopedValueRollback<bool> loading(m_loading, true);
    if (const ReportObject* o = selectedObject()) {
        m_stack->setCurrentWidget(m_objectPanel);
        m_objectName->setText(o->name);
        const QRectF& g = o->geometry;
        const double values[] = {g.left(), g.top(), g.width(), g.height()};
        for (int i = 0; i < 4; ++i)
            m_geometry[i]->setValue(values[i]);
        // setPlainText replaces the whole document, losing the cursor and the editor's own undo,
        // so it runs only when the text really differs.
        if (m_text->toPlainText() != o->text)
            m_text->setPlainText(o->text);
        m_format->setText(o->displayFormat);
        // A family from an older design stays listed while its object is chosen.
        m_fontFamily->clear();
        m_fontFamily->addItems(designFamilies());
        if (m_fontFamily->findText(o->font.family()) < 0)
            m_fontFamily->addItem(o->font.family());
        m_fontFamily->setCurrentText(o->font.family());
        m_fontSize->setValue(o->font.pointSizeF());
        m_bold->setChecked(o->font.bold());
        m_italic->setChecked(o->font.italic());
        m_underline->setChecked(o->font.underline());
        // Masking splits the stored alignment so that each combo finds its part;
        // AlignRight|AlignBottom gives rows 2 and 2.
        m_hAlign->setCurrentIndex(indexOf(horizontalAlignments, o->alignment & Qt::AlignHorizontal_Mask));
        m_vAlign->setCurrentIndex(indexOf(verticalAlignments, o->alignment & Qt::AlignVertical_Mask));
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(o->frameSides & frameSides[i]);
        m_frameWidth->setValue(o->frameWidth);
        // The three colour rows share one loader through their member pointers, and an invalid
        // colour shows as an empty field.
        for (const ColorControl* color : {&m_fillColor, &m_textColor, &m_lineColor}) {
            const QColor value = o->*color->member;
            color->edit->setText(value.isValid() ? value.name() : QString());
        }
        m_visible->setChecked(o->visible);
        m_dataField->setText(o->dataField);
        m_rotation->setCurrentIndex(indexOf(rotations, o->rotation));
        m_lineWidth->setValue(o->lineWidth);
        m_shape->setCurrentIndex(indexOf(shapes, o->shape));

        // Controls not meaningful for the type are disabled but still filled. Text settings apply
        // to texts; frames to texts, pictures and gradients; line width and colour to lines and
        // shapes.
        const bool text = o->type == ObjectType::Text;
        const bool framed = text || o->type == ObjectType::Picture || o->type == ObjectType::Gradient;
        for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_format, m_fontFamily, m_fontSize, m_bold, m_italic,
                                                          m_underline, m_hAlign, m_vAlign, m_rotation})
            w->setEnabled(text);
        for (QWidget* w : std::initializer_list<QWidget*>{m_frame[0], m_frame[1], m_frame[2], m_frame[3], m_frameWidth})
            w->setEnabled(framed);
        m_fillColor.setEnabled(framed || o->type == ObjectType::Shape);
        m_textColor.setEnabled(text);
        m_lineColor.setEnabled(o->type == ObjectType::Line || o->type == ObjectType::Shape);
        for (QWidget* w : std::initializer_list<QWidget*>{m_dataField, m_loadPicture, m_clearPicture})
            w->setEnabled(o->type == ObjectType::Picture);
        m_lineWidth->setEnabled(o->type == ObjectType::Line || o->type == ObjectType::Shape);
        m_shape->setEnabled(o->type == ObjectType::Shape);
    } else if (const Band* b = selectedBand()) {
        m_stack->setCurrentWidget(m_bandPanel);
        m_bandName->setText(b->name);
        m_bandHeight->setValue(b->height);
        m_dataset->clear();
        // The dataset list is refilled on each show; the band's own dataset name is set even when
        // it is not among them.
        m_dataset->addItems(Datasets::names());
        m_dataset->setCurrentText(b->dataset);
        // Columns below 1 show as 1, the spin box's minimum.
        m_columns->setValue(std::max(1, b->columns));
        m_condition->setText(b->condition);
        m_bandVisible->setChecked(b->visible);
        m_keepTogether->setChecked(b->keepTogether);
        m_startNewPage->setChecked(b->startNewPage);
        // Dataset and columns apply only to master data bands, and group settings only to group
        // headers.
        const bool data = b->type == BandType::MasterData;
        const bool group = b->type == BandType::GroupHeader;
        m_dataset->setEnabled(data);
        m_columns->setEnabled(data);
        m_condition->setEnabled(group);
        m_keepTogether->setEnabled(group);
        m_startNewPage->setEnabled(group);
    } else {
        m_stack->setCurrentIndex(0);
    }
}

namespace {

// Applies `edit` to a copy of `target` and stores the copy, with an undo step
// under `key`, when it differs. Controls also signal when they are laid out
// or repolished; only a real change makes a step.
template <typename T, typename Edit>
bool applyEdit(DesignerDocument& document, T& target, const QString& key, const Edit& edit) {
    // Works on a copy, so the comparison uses the type's equality and the model is written only
    // once the change is known.
    T changed = target;
    edit(changed);
    if (changed == target)
        return false;
    document.recordChange(key);
    target = changed;
    return true;
}

// With a key, e.g. text for object Label1, the step key is text:Label1; an empty key stays empty.
QString stepKey(const QString& key, const QString& name) {
    return key.isEmpty() ? QString() : key + QLatin1Char(':') + name;
}

} // namespace

void DesignerDialog::editObject(const QString& key, const std::function<void(ReportObject&)>& edit) {
    // Edits are ignored while m_loading is set; otherwise they go to the current canvas's selected
    // object.
    ReportObject* o = m_loading ? nullptr : selectedObject();
    if (!o || !applyEdit(m_document, *o, stepKey(key, o->name), edit))
        return;
    m_undo->setEnabled(true);
    // Object edits only repaint, while band and page edits refresh, since those change the layout
    // and canvas size.
    currentCanvas()->update();
}

void DesignerDialog::editBand(const QString& key, const std::function<void(Band&)>& edit) {
    Band* b = m_loading ? nullptr : selectedBand();
    if (!b || !applyEdit(m_document, *b, stepKey(key, b->name), edit))
        return;
    m_undo->setEnabled(true);
    currentCanvas()->refresh();
}

void DesignerDialog::editPage(const QString& key, const std::function<void(Page&)>& edit) {
    DesignerCanvas* c = m_loading ? nullptr : currentCanvas();
    Page* p = c ? m_document.page(c->page()) : nullptr;
    // A page's key uses its index, e.g. margin2:0 for the top margin of the first page.
    if (!p || !applyEdit(m_document, *p, stepKey(key, QString::number(c->page())), edit))
        return;
    m_undo->setEnabled(true);
    // Every band is as wide as the printable width, so all of them move.
    c->refresh();
}

// Returns the trimmed name only when it differs from current, is not empty and is free. Otherwise
// it returns an empty string; if a name was refused, it also puts current back in the edit and
// warns. For example, current A with text " B " free gives B.
QString DesignerDialog::checkedName(QLineEdit* edit, const QString& current, bool free, const QString& emptyMessage,
                                    const QString& takenMessage) {
    const QString name = edit->text().trimmed();
    if (name == current)
        return {};
    const QString problem = name.isEmpty() ? emptyMessage : free ? QString() : takenMessage.arg(name);
    if (problem.isEmpty())
        return name;
    edit->setText(current);
    QMessageBox::warning(this, title, problem);
    return {};
}

void DesignerDialog::renameObject() {
    ReportObject* o = m_loading ? nullptr : selectedObject();
    if (!o)
        return;
    // Handlers and callers find objects by name, so a name must be unique.
    const QString name = checkedName(
        m_objectName, o->name, m_document.objectNameFree(m_objectName->text().trimmed(), o),
        QStringLiteral("Nesnenin adı boş olamaz."), QStringLiteral("\"%1\" adı başka bir nesnede kullanılıyor."));
    // An empty result means unchanged or refused, so no step is recorded.
    if (!name.isEmpty())
        editObject({}, [&](ReportObject& obj) { obj.name = name; });
}

void DesignerDialog::renameBand() {
    Band* b = m_loading ? nullptr : selectedBand();
    if (!b)
        return;
    // Aggregates and charts name their data band.
    const QString name = checkedName(m_bandName, b->name, m_document.bandNameFree(m_bandName->text().trimmed(), b),
                                     QStringLiteral("Bandın adı boş olamaz."),
                                     QStringLiteral("\"%1\" adı başka bir bantta kullanılıyor."));
    if (!name.isEmpty())
        editBand({}, [&](Band& band) { band.name = name; });
}

void DesignerDialog::ColorControl::setEnabled(bool on) const {
    edit->setEnabled(on);
    button->setEnabled(on);
}

// Builds a colour row bound to one QColor member of ReportObject. The line edit takes typed
// colours on editingFinished, and the button opens a colour picker starting from the current
// colour or white.
void DesignerDialog::addColorRow(QFormLayout* form, ColorControl& control, const QString& stem, const QString& caption,
                                 QColor ReportObject::*member, bool transparent) {
    QWidget* panel = form->parentWidget();
    control =
        ColorControl{lineEdit(stem + QStringLiteral("ColorEdit"), panel),
                     button(stem + QStringLiteral("ColorButton"), QStringLiteral("..."), panel), member, transparent};
    if (transparent)
        control.edit->setPlaceholderText(QStringLiteral("saydam"));
    auto* row = new QHBoxLayout;
    row->addWidget(control.edit);
    row->addWidget(control.button);
    form->addRow(caption, row);
    // The lambdas keep a pointer to the control, a member that lives as long as the dialog.
    ColorControl* target = &control;
    connect(control.edit, &QLineEdit::editingFinished, this, [this, target] { applyColor(*target); });
    connect(control.button, &QPushButton::clicked, this, [this, target, caption] {
        const ReportObject* o = selectedObject();
        if (!o)
            return;
        const QColor current = o->*target->member;
        const QColor chosen = QColorDialog::getColor(current.isValid() ? current : Qt::white, this, caption);
        if (!chosen.isValid())
            return;
        target->edit->setText(chosen.name());
        applyColor(*target);
    });
}

void DesignerDialog::applyColor(const ColorControl& control) {
    const ReportObject* o = m_loading ? nullptr : selectedObject();
    if (!o)
        return;
    const QString text = control.edit->text().trimmed();
    // Empty text gives an invalid colour; otherwise QColor::fromString parses #RRGGBB or a colour
    // name.
    const QColor color = text.isEmpty() ? QColor() : QColor::fromString(text);
    // An invalid entry is reverted to the model's colour with a warning. Empty text is accepted
    // only on a row that allows transparency, storing an invalid colour.
    if (!color.isValid() && !(text.isEmpty() && control.transparent)) {
        const QColor current = o->*control.member;
        control.edit->setText(current.isValid() ? current.name() : QString());
        QMessageBox::warning(
            this, title,
            text.isEmpty()
                ? QStringLiteral("Renk boş bırakılamaz. Renk #RRGGBB biçiminde ya da adıyla yazılmalı.")
                : QStringLiteral("\"%1\" geçerli bir renk değil. Renk #RRGGBB biçiminde ya da adıyla yazılmalı%2.")
                      .arg(text, control.transparent ? QStringLiteral("; saydam için boş bırakın") : QString()));
        return;
    }
    editObject({}, [&](ReportObject& obj) { obj.*control.member = color; });
}

bool DesignerDialog::loadPicture(const QString& path) {
    // Only a selected picture object can take a file.
    if (!selectedObject() || selectedObject()->type != ObjectType::Picture) {
        QMessageBox::warning(this, title, QStringLiteral("Resim yüklemek için önce bir resim nesnesi seçin."));
        return false;
    }
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty, which the check below rejects like an
    // undecodable file.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // The bytes are stored as they are, so check that they make a picture.
    if (QImage::fromData(bytes).isNull()) {
        QMessageBox::warning(
            this, title,
            QStringLiteral("\"%1\" okunabilen bir resim dosyası değil.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    editObject({}, [&](ReportObject& o) { o.pictureData = bytes; });
    return true;
}

void DesignerDialog::addObject(ObjectType type) {
    DesignerCanvas* c = currentCanvas();
    if (!c)
        return;
    // New objects go into the selected band, and the document returns the index used to select
    // them.
    if (!m_document.band(c->page(), c->selectedBand())) {
        QMessageBox::warning(this, title, QStringLiteral("Nesne eklemek için önce bir bant seçin."));
        return;
    }
    const int band = c->selectedBand();
    changed(c, band, m_document.addObject(c->page(), band, type));
}

void DesignerDialog::deleteObject() {
    DesignerCanvas* c = currentCanvas();
    // A failed removal, including when nothing is selected, is reported as nothing to delete.
    if (!c || !m_document.removeObject(c->page(), c->selectedBand(), c->selectedObject())) {
        QMessageBox::warning(this, title, QStringLiteral("Silmek için önce bir nesne seçin."));
        return;
    }
    const int band = c->selectedBand();
    m_undo->setEnabled(true);
    c->select(band, -1);
    c->refresh();
    showSelection();
}

void DesignerDialog::addBand() {
    DesignerCanvas* c = currentCanvas();
    if (!c) {
        QMessageBox::warning(this, title, QStringLiteral("Bant eklemek için bir sayfa seçin."));
        return;
    }
    const int index = m_document.addBand(c->page(), bandTypes[std::max(0, m_bandType->currentIndex())]);
    m_undo->setEnabled(true);
    // The selection is cleared before refresh so it cannot hold an index the new band may have
    // shifted; the new band is selected afterwards.
    c->select(-1, -1);
    c->refresh();
    c->select(index, -1);
    showSelection();
}

void DesignerDialog::deleteBand() {
    DesignerCanvas* c = currentCanvas();
    const Band* b = c ? m_document.band(c->page(), c->selectedBand()) : nullptr;
    if (!b) {
        QMessageBox::warning(this, title, QStringLiteral("Silmek için önce bir bant seçin."));
        return;
    }
    // A band holding objects is deleted only after confirmation.
    if (!b->objects.isEmpty() &&
        QMessageBox::question(this, title,
                              QStringLiteral("\"%1\" bandı içindeki %2 nesneyle birlikte silinecek. Onaylıyor musunuz?")
                                  .arg(b->name)
                                  .arg(b->objects.size())) != QMessageBox::Yes)
        return;
    m_document.removeBand(c->page(), c->selectedBand());
    m_undo->setEnabled(true);
    c->select(-1, -1);
    c->refresh();
    showSelection();
}

void DesignerDialog::addPage() {
    const int index = m_document.addPage();
    m_undo->setEnabled(true);
    rebuildTabs(index);
}

void DesignerDialog::deletePage() {
    const DesignerCanvas* c = currentCanvas();
    if (!c) {
        QMessageBox::warning(this, title, QStringLiteral("Silmek için bir sayfa seçin."));
        return;
    }
    // The only remaining page cannot be removed.
    if (m_document.content().pages.size() < 2) {
        QMessageBox::warning(this, title, QStringLiteral("Raporun tek sayfası silinemez."));
        return;
    }
    const int page = c->page();
    if (QMessageBox::question(this, title,
                              QStringLiteral("\"%1\" sayfası silinecek. Onaylıyor musunuz?")
                                  .arg(m_document.content().pages[page].name)) != QMessageBox::Yes)
        return;
    m_document.removePage(page);
    m_undo->setEnabled(true);
    // The tab before the removed page is shown.
    rebuildTabs(std::max(0, page - 1));
}

// Undo can change any part of the design, so all tabs are rebuilt, keeping the current tab where
// possible.
void DesignerDialog::undo() {
    if (!m_document.undo())
        return;
    m_undo->setEnabled(m_document.canUndo());
    m_redo->setEnabled(m_document.canRedo());
    rebuildTabs(m_tabs->currentIndex());
}

void DesignerDialog::redo() {
    if (!m_document.redo())
        return;
    m_undo->setEnabled(m_document.canUndo());
    m_redo->setEnabled(m_document.canRedo());
    rebuildTabs(m_tabs->currentIndex());
}

// The copy is kept in the dialog, not on the system clipboard, as it is at copy time.
void DesignerDialog::copyObject() {
    if (const ReportObject* o = selectedObject())
        m_clipboard = *o;
}

void DesignerDialog::arrange(DesignerDocument::Arrange how) {
    DesignerCanvas* c = currentCanvas();
    const QList<int> objects = c ? c->selectedObjects() : QList<int>();
    // The document decides whether the selection can be arranged; on refusal, a hint about
    // Ctrl+click selection is shown.
    if (!c || !m_document.arrange(c->page(), c->selectedBand(), objects, how)) {
        QMessageBox::warning(
            this, title, QStringLiteral("Hizalamak için bir nesne seçip Ctrl ile tıklayarak başka nesneler ekleyin."));
        return;
    }
    m_undo->setEnabled(true);
    c->refresh();
    showSelection();
}

void DesignerDialog::pasteObject() {
    DesignerCanvas* c = currentCanvas();
    if (!c || !m_clipboard)
        return;
    if (!m_document.band(c->page(), c->selectedBand())) {
        QMessageBox::warning(this, title, QStringLiteral("Yapıştırmak için önce bir bant seçin."));
        return;
    }
    const int band = c->selectedBand();
    // The stored copy goes into the selected band, which may be on another page than the one
    // copied from.
    const int index = m_document.pasteObject(c->page(), band, *m_clipboard);
    changed(c, band, index);
}

void DesignerDialog::addFieldText(int band, QPointF at, const QString& text) {
    DesignerCanvas* c = currentCanvas();
    if (!c || !m_document.band(c->page(), band))
        return;
    const int index = m_document.addObject(c->page(), band, ObjectType::Text, at);
    // The field expression becomes the new text object's text, set directly on the object just
    // added.
    m_document.object(c->page(), band, index)->text = text;
    changed(c, band, index);
}

// Shared finish for additions: refresh first so the canvas sees the new object, then select it and
// load the panel. The redo button is turned off after an addition.
void DesignerDialog::changed(DesignerCanvas* c, int band, int object) {
    m_undo->setEnabled(true);
    m_redo->setEnabled(false);
    c->refresh();
    c->select(band, object);
    showSelection();
}

void DesignerDialog::preview() {
    // The preview runs a separate Report on a copy of the current design, so nothing in the dialog
    // changes.
    Report report;
    report.content() = m_document.content();
    if (!report.showPreview(this))
        QMessageBox::warning(this, title, report.errorString());
}

void DesignerDialog::reject() {
    // Leaving by mistake must not throw away a design silently.
    if (m_document.content() != m_original &&
        QMessageBox::question(
            this, title,
            QStringLiteral("Yapılan değişiklikler kaydedilmeyecek. Tasarımcıdan çıkmak istiyor musunuz?")) !=
            QMessageBox::Yes)
        return;
    QDialog::reject();
}

// Overwrites content and returns true only when the dialog is accepted; otherwise content is left
// untouched.
bool designReport(ReportTemplate& content, QWidget* parent) {
    DesignerDialog dialog(content, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    content = dialog.result();
    return true;
}

} // namespace report
