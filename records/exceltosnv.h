#pragma once

#include <memory>

#include <QDate>
#include <QDialog>
#include <QString>

#include "records/sheetimport.h"

namespace Ui {
class TExcelToSnv;
}
class QLineEdit;

// The KTT key import: each row of a sheet holds one exam of the chosen
// lesson, its code, its name and its booklet-A key spread over consecutive
// cells; "Transfer İşlemine Başla" creates or, after a question, updates the
// definitions.
class TExcelToSnv : public QDialog {
    Q_OBJECT
public:
    explicit TExcelToSnv(QWidget* parent = nullptr);
    ~TExcelToSnv() override;

    // Shows a new import window modally and frees it afterwards.
    static void Run(QWidget* parent);

    void FilenameChange() { m_choice->load(); } // reads the chosen file into the preview
    void RzBitBtn6Click();                      // "Transfer İşlemine Başla"
    void FilenameButtonClick() { m_choice->browse(); }

    const records::SheetPreviewModel* preview() const { return m_choice->preview(); }

private:
    std::unique_ptr<Ui::TExcelToSnv> ui;
    records::SheetChoice* m_choice;
};

// The most cells a key is read from.
inline constexpr int KeyCellLimit = 46;

// The key of a sheet row (from 1): the cells from firstColumn (from 1)
// rightwards, each trimmed and appended, up to the first blank cell and at
// most KeyCellLimit cells.
QString KeyFromCells(const spreadsheet::Sheet& sheet, int row, int firstColumn);

// What to import: the lesson of every exam, the columns (from 1, as
// ColumnNumber gives them) and the rows (from 1, both included).
struct KeyImport {
    QString lesson;
    int codeColumn = 1;
    int nameColumn = 2;
    int keyColumn = 3;
    int firstRow = 0;
    int lastRow = 0;
};

// Writes one KTT definition per row: a lesson and code that no definition has
// yet append one; a pair that exists is asked about and, on Yes, rewritten.
// Either way Ders, DY 0, MaxPuan 100, SinavTar today, SinavKd, SinavAdi and
// CevapA (the row's key, in place of any stored one) are written; keys B to D
// are left as they are. A row without a code or without a key, or with a key
// longer than CevapA holds, is left out and named in skipped (blank rows are
// left out silently). A row that another program keeps from being written
// is tried again while `wait` lets it. definitions is the
// shared definition dataset; the lookups see every definition, whatever
// filter it has.
records::ImportResult ImportKttKeys(const spreadsheet::Sheet& sheet, const KeyImport& import, db::Dataset* definitions,
                                    const records::ImportQuestion& ask, const QDate& today,
                                    const records::ImportStep& step = {}, const records::ImportWait& wait = {});

// The question asked before a definition with this code is rewritten.
QString KttExistsQuestion(const QString& code);
