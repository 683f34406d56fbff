#pragma once

#include <memory>

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "records/sheetimport.h"

namespace Ui {
class TExcelToOgr;
}
class QLineEdit;

// The student import: the teacher picks a workbook, its sheet, the rows and
// for six student fields the column that holds them; the preview shows the
// sheet with the mapped columns coloured, "Aktar" writes the students.
class TExcelToOgr : public QDialog {
    Q_OBJECT
public:
    explicit TExcelToOgr(QWidget* parent = nullptr);
    ~TExcelToOgr() override;

    // Shows a new import window modally and frees it afterwards.
    static void Run(QWidget* parent);

    void FilenameChange() { m_choice->load(); } // reads the chosen file into the preview
    void OgrAdChange();                         // captions of the mapped columns, repaint
    void RzBitBtn1Click();                      // "Aktar"
    void RzBitBtn2Click();                      // "Çıkış"
    void FilenameButtonClick() { m_choice->browse(); }

    const records::SheetPreviewModel* preview() const { return m_choice->preview(); }

private:
    QList<QLineEdit*> mappingEdits() const;
    QStringList mappingTexts() const;
    void mappingLeft(QLineEdit* edit);

    std::unique_ptr<Ui::TExcelToOgr> ui;
    records::SheetChoice* m_choice;
};

// One student field that a column edit maps, in the order in which captions
// and colours are applied: a later field wins a column shared with an
// earlier one.
struct StudentImportField {
    QString edit;    // the column edit: OgrAd, OgrSoyad, Sinif, Sube, OgrNo, VeliTel
    QString field;   // the Ogrenci field it fills
    QString caption; // shown over its column in the preview
    QColor colour;   // of its column's cells in the import rows
};
const QList<StudentImportField>& StudentImportFields();

// The preview captions for the six mapping texts (in the order above):
// column (from 1) -> caption; a text that is "0" or no whole number maps
// nothing.
QHash<int, QString> StudentPreviewCaptions(const QStringList& mappingTexts);
// The background of the preview cell at sheet row and column (from 1): the
// colour of the last field mapped to the column when the row lies between
// the first and last import rows; invalid otherwise.
QColor StudentPreviewColour(const QStringList& mappingTexts, int firstRow, int lastRow, int row, int column);

// What to import: rows (from 1, both included) and, per Ogrenci field name,
// the column (from 1, as ColumnNumber gives it) that holds it.
struct StudentImport {
    int firstRow = 0;
    int lastRow = 0;
    QMap<QString, int> columns;
};

// Writes one student per row whose number cell is not blank: a number that no
// student has yet inserts a student; a number that a student has already is
// asked about and, on Yes, updates that student's Ad, Soyad, Sinif, Sube,
// VeliTel and OgrNo. Every number cell is checked, and every question asked,
// before anything is written; then the rows are written in one transaction
// (a cell that is no whole number stops the import with nothing written). A
// number that another program gave a student after the questions is left
// as it is, with its reason. While another program holds the database,
// `wait` is called until it gives up. students is the shared student
// dataset; the lookups see every student, whatever filter it has.
records::ImportResult ImportStudents(const spreadsheet::Sheet& sheet, const StudentImport& import,
                                     db::Dataset* students, const records::ImportQuestion& ask,
                                     const records::ImportStep& step = {}, const records::ImportWait& wait = {});

// The question asked before a student with this number is changed.
QString StudentExistsQuestion(const QString& key);
