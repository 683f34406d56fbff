#pragma once
// The visual report designer: a modal dialog over a copy of a template.
//
//     if (report::designReport(report.content(), this))
//         ...the template now holds the user's design; store it...
//
// Pages are tabs (the last tab, "Betik", holds the report script); a page
// shows its bands stacked with their names and heights, and the objects as
// they print. The side panel edits the page settings and the selected object
// or band. "Kaydet" accepts and result() gives the edited template;
// "Vazgeç" (and Esc) rejects, after asking when something was changed, and
// the caller's template was never touched.
//
// The dialog fits a 1366 x 768 screen and may be resized or maximised. New
// and pasted objects go where they are put, or the nearest spot beside it
// that covers no other object.
//
// Controls (objectName):
//   toolbar, first row: addTextButton, addLineButton, addShapeButton,
//     addPictureButton, deleteObjectButton, bandTypeBox, addBandButton,
//     deleteBandButton, addPageButton, deletePageButton
//   toolbar, second row: undoButton, redoButton, copyButton, pasteButton,
//     snapCheck (snap to an 8-unit grid; off at first), zoomBox (%50 to
//     %200), alignLeftButton, alignRightButton, alignTopButton,
//     alignBottomButton, sameWidthButton, sameHeightButton (for objects
//     gathered with Ctrl+click, after the first one), previewButton
//   fieldList: the fields of every report dataset as [<Dataset."Field">];
//     drag one onto a band (or double-click it for the selected band) to add
//     a text object that prints it
//   pageTabs (one DesignerCanvas per page, objectName "canvas<n>" from 0,
//     then the script tab with scriptEdit)
//   side panel: pageGroup, propertyStack (empty, objectPanel, bandPanel)
//   page: orientationBox, leftMarginSpin, rightMarginSpin, topMarginSpin,
//     bottomMarginSpin (millimetres)
//   object: objectNameEdit, leftSpin, topSpin, widthSpin, heightSpin (design
//     units), textEdit, displayFormatEdit, fontFamilyBox, fontSizeSpin,
//     boldCheck, italicCheck, underlineCheck, horizontalAlignBox,
//     verticalAlignBox, frameLeftCheck, frameTopCheck, frameRightCheck,
//     frameBottomCheck, frameWidthSpin, fillColorEdit, fillColorButton,
//     textColorEdit, textColorButton, lineColorEdit, lineColorButton,
//     visibleCheck, dataFieldEdit, loadPictureButton, clearPictureButton,
//     rotationBox, lineWidthSpin, shapeBox
//   band: bandNameEdit, bandHeightSpin, datasetBox, columnsSpin,
//     conditionEdit, bandVisibleCheck, keepTogetherCheck, startNewPageCheck
//   saveButton ("Kaydet"), cancelButton ("Vazgeç")

#include "platform/report/designer_document.h"

#include <QDialog>

#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QFormLayout;
class QGroupBox;

namespace report {

class DesignerCanvas;

class DesignerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DesignerDialog(const ReportTemplate& content, QWidget* parent = nullptr);
    ~DesignerDialog() override;

    // The edited template; what the caller stores after "Kaydet".
    const ReportTemplate& result() const { return m_document.content(); }
    DesignerDocument& document() { return m_document; }

    // The canvas of the page tab shown, or null on the script tab.
    DesignerCanvas* currentCanvas() const;
    void selectObject(const QString& name);

public slots:
    void addObject(report::ObjectType type);
    void deleteObject();
    void addBand();
    void deleteBand();
    void addPage();
    void deletePage();
    void undo();
    void redo();
    void copyObject();
    // Lines the Ctrl+click selection up with the object selected first.
    void arrange(DesignerDocument::Arrange how);
    void pasteObject();
    // Adds a text object printing `text` to `band` of the page shown, at
    // `at` or the nearest free spot.
    void addFieldText(int band, QPointF at, const QString& text);
    void preview();
    // Puts the picture file at `path` into the selected picture object; a
    // file that is no picture is refused with a message.
    bool loadPicture(const QString& path);
    // Asks before changes are thrown away.
    void reject() override;

private:
    void buildToolbar(QBoxLayout* layout);
    QWidget* buildSidePanel();
    QWidget* buildFieldList();
    // After an object was added: enables undo, shows and selects it.
    void changed(DesignerCanvas* canvas, int band, int object);
    QGroupBox* buildPageGroup();
    QWidget* buildObjectPanel();
    QWidget* buildBandPanel();
    // Tabs anew after pages came or went, then the panel for the tab shown.
    void rebuildTabs(int currentTab);
    void recreateCanvases(int currentTab);
    void showSelection();
    void loadPageSettings();
    // Applies `edit` to the selected object (or band, or page) with an undo
    // step keyed by `key`, then redraws; nothing while the panel is filled.
    void editObject(const QString& key, const std::function<void(ReportObject&)>& edit);
    void editBand(const QString& key, const std::function<void(Band&)>& edit);
    void editPage(const QString& key, const std::function<void(Page&)>& edit);
    // The typed name when it is new and usable; otherwise puts `current`
    // back, says why, and gives an empty string.
    QString checkedName(QLineEdit* edit, const QString& current, bool free, const QString& emptyMessage,
                        const QString& takenMessage);
    void renameObject();
    void renameBand();
    // A colour typed as #RRGGBB or by name, with a button that opens the
    // colour dialog; `transparent`: an empty edit means no colour.
    struct ColorControl {
        QLineEdit* edit;
        QPushButton* button;
        QColor ReportObject::*member;
        bool transparent;
        void setEnabled(bool on) const;
    };
    void addColorRow(QFormLayout* form, ColorControl& control, const QString& stem, const QString& caption,
                     QColor ReportObject::*member, bool transparent);
    void applyColor(const ColorControl& control);
    ReportObject* selectedObject() const;
    Band* selectedBand() const;

    mutable DesignerDocument m_document;
    const ReportTemplate m_original; // as opened, a new report with its first page
    bool m_loading = false;
    QList<DesignerCanvas*> m_canvases;

    QTabWidget* m_tabs;
    QPlainTextEdit* m_script;
    QComboBox* m_bandType;
    QPushButton* m_undo;
    QPushButton* m_redo;
    QCheckBox* m_snap;
    QComboBox* m_zoom;
    std::optional<ReportObject> m_clipboard;
    QGroupBox* m_pageGroup;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_margins[4];
    QStackedWidget* m_stack;
    QWidget* m_objectPanel;
    QWidget* m_bandPanel;

    QLineEdit* m_objectName;
    QDoubleSpinBox* m_geometry[4];
    QPlainTextEdit* m_text;
    QLineEdit* m_format;
    QComboBox* m_fontFamily;
    QDoubleSpinBox* m_fontSize;
    QCheckBox *m_bold, *m_italic, *m_underline;
    QComboBox *m_hAlign, *m_vAlign;
    QCheckBox* m_frame[4];
    QDoubleSpinBox* m_frameWidth;
    ColorControl m_fillColor, m_textColor, m_lineColor;
    QCheckBox* m_visible;
    QLineEdit* m_dataField;
    QPushButton *m_loadPicture, *m_clearPicture;
    QComboBox* m_rotation;
    QDoubleSpinBox* m_lineWidth;
    QComboBox* m_shape;

    QLineEdit* m_bandName;
    QDoubleSpinBox* m_bandHeight;
    QComboBox* m_dataset;
    QSpinBox* m_columns;
    QLineEdit* m_condition;
    QCheckBox *m_bandVisible, *m_keepTogether, *m_startNewPage;
};

// Opens the designer modally on `content`; on "Kaydet" replaces `content`
// with the design and gives true, otherwise leaves it as it was.
bool designReport(ReportTemplate& content, QWidget* parent = nullptr);

} // namespace report
