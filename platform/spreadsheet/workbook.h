#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace spreadsheet {

// One worksheet held in memory: the text of every cell as a spreadsheet
// program shows it. Rows and columns are 0-based.
class Sheet {
public:
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    bool isEmpty() const { return m_cells.isEmpty(); }
    // Bounds of the cells that hold a text; -1 for an empty sheet.
    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastColumn() const { return m_lastColumn; }

    // The cell's shown text; "" for a missing cell or a negative address.
    QString cellText(int row, int column) const;
    // Stores a cell; an empty text removes it.
    void setCellText(int row, int column, const QString& text);

    struct Cell {
        int row;
        int column;
        QString text;
    };
    // Every cell that holds a text, in row and then column order.
    QList<Cell> cells() const;

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    void widen(int row, int column);

    QString m_name;
    QHash<quint64, QString> m_cells;
    int m_firstRow = -1;
    int m_lastRow = -1;
    int m_firstColumn = -1;
    int m_lastColumn = -1;
};

// A workbook read from a ".xls" (BIFF, read with freexl and our own scan of
// the cells freexl misreads) or ".xlsx" (Office Open XML) file; the kind is
// told from the file's first bytes, not from its name. Every sheet is read
// when the file is opened.
class Workbook {
public:
    // Reads the file; false with a reason in error() when it cannot be read.
    // A failed open leaves the workbook empty.
    bool open(const QString& path);
    QString error() const { return m_error; }
    QString fileName() const { return m_fileName; }

    int sheetCount() const { return int(m_sheets.size()); }
    // The sheet at a 0-based index; nullptr when there is none.
    const Sheet* sheet(int index) const;

private:
    QString m_fileName;
    QString m_error;
    QList<Sheet> m_sheets;
};

// A number as a spreadsheet shows it in a general-format cell: up to fifteen
// significant digits, no trailing zeros and no trailing decimal point.
QString numberText(double value);

// The 0-based row and column of a cell reference like "AB12"; false when the
// text is not one. A reference without a row number (a bare column, "C")
// gives row -1.
bool parseCellReference(const QString& reference, int* row, int* column);

} // namespace spreadsheet
