#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/widgets/sharedfilters.h"
#include "schooldb/tdm.h"

class QAbstractButton;

namespace widgets {
class DBDateEdit;
class DBEdit;
class DBGrid;
class PictureBox;
class ValueComboBox;
} // namespace widgets

// What sets the SBS-TEOG and the LGS exam definitions apart; their list and
// editor windows are otherwise built alike.
struct ClassExamKind {
    db::Table* TDM::*definitions;
    db::DataSource* TDM::*source;
    db::Table* TDM::*defaults;
    QString definitionTable;   // in the uniqueness select
    QString resultTable;       // emptied with a definition
    QString editorName;        // component name of the editor window
    QString listName;          // component name of the list window
    int newDy;                 // wrong-answer rule of a new definition
    bool trimCodeForTest;      // the uniqueness select takes the code trimmed
    QStringList defaultFields; // copied from the per-class defaults
};

const ClassExamKind& SbsExamKind();
const ClassExamKind& LgsExamKind();

// Fills a class combo with "1. Sınıf" to "8. Sınıf" (values "1" to "8") and,
// for the list windows, "Sınıf Seçiniz." (value "0"), chosen at the start.
void FillClassCombo(widgets::ValueComboBox* combo, bool withNoChoice);

// The editor of one class exam definition: the current row of the kind's
// shared dataset, which the list window has put into insert or edit state.
class ClassExamEditor : public QWidget {
    Q_OBJECT
public:
    // Class and code can be typed for a new definition only.
    void setHeadEnabled(bool enabled);
    // Called each time the editor is brought up for a definition.
    virtual void FormShow() {}

public slots:
    void RzToolButton1Click(); // save
    void Image3Click();        // cancel and close
    void SnfComboChange();
    void SnfComboCloseUp();

protected:
    struct HeadControls {
        widgets::ValueComboBox* SnfCombo;
        widgets::DBEdit* SinavKd;
        widgets::DBEdit* SinavAdi;
        widgets::DBDateEdit* SinavTar;
        widgets::DBEdit* firstKey; // the key that must not be empty
        QAbstractButton* save;
        widgets::PictureBox* close;
    };

    ClassExamEditor(const ClassExamKind& kind, QWidget* parent);
    void setUpHead(const HeadControls& head);
    // Binds edits to fields of the same objectName, with the forced case.
    void bindByName(const QList<widgets::DBEdit*>& edits, bool upperCase);
    void bind(widgets::DBEdit* edit, const QString& field, bool upperCase);
    db::Table* definitions() const { return DM->*m_kind.definitions; }
    db::DataSource* source() const { return DM->*m_kind.source; }
    // After the class list closed and the defaults were copied.
    virtual void classListClosed() {}
    // Saves the definition when its checks pass; false when one refused it.
    bool checkAndSave();
    void showEvent(QShowEvent* event) override;

private:
    void copyDefaults();
    // Closes the editor and brings its list window forward.
    void closeToList();

    const ClassExamKind& m_kind;
    HeadControls m_head{};
};

// The list of one kind's definitions with a class filter; it opens the
// editor for a new or the current definition and deletes a definition with
// its results.
class ClassExamList : public QWidget {
    Q_OBJECT
public:
    // The editor window when it is open, else nullptr.
    ClassExamEditor* openEditor() const;

public slots:
    void SinifComboChange();
    void RzBitBtn1Click(); // new definition
    void RzBitBtn2Click(); // edit the current definition
    void RzBitBtn3Click(); // delete the current definition with its results

protected:
    ClassExamList(const ClassExamKind& kind, QWidget* parent);
    void setUpList(widgets::ValueComboBox* classCombo, widgets::DBGrid* grid, QAbstractButton* newButton,
                   QAbstractButton* editButton, QAbstractButton* deleteButton);
    virtual ClassExamEditor* createEditor() = 0;
    // Puts back the class filter this list set, so that no other window reads
    // through it; while the editor is open it stays, as the editor works on
    // the row the list chose.
    void closeEvent(QCloseEvent* event) override;

private:
    db::Table* definitions() const { return DM->*m_kind.definitions; }
    ClassExamEditor* showEditor();

    const ClassExamKind& m_kind;
    widgets::ValueComboBox* m_classCombo = nullptr;
    widgets::SharedFilters m_filters;
};
