#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace spreadsheet {

// What any reader takes from one workbook. A school's lists hold some
// thousand rows on a few sheets; more is a broken file or one built to
// exhaust the memory or the time, and is refused.
inline constexpr qint64 MaxWorkbookCells = 250'000;
inline constexpr int MaxWorkbookSheets = 1000;

// One worksheet held in memory: the text of every cell as a spreadsheet
// program shows it. Rows and columns are 0-based.
class Sheet {
public:
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    bool isEmpty() const { return m_cells.isEmpty(); }
    // Bounds of the cells that hold a text; -1 for an empty sheet.
    int firstRow() const { return bounds().firstRow; }
    int lastRow() const { return bounds().lastRow; }
    int firstColumn() const { return bounds().firstColumn; }
    int lastColumn() const { return bounds().lastColumn; }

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
    struct Bounds {
        int firstRow = -1;
        int lastRow = -1;
        int firstColumn = -1;
        int lastColumn = -1;
        void widen(int row, int column);
    };
    // The bounds, found again after a cell was removed: once when asked,
    // rather than on every removal.
    const Bounds& bounds() const;

    QString m_name;
    QHash<quint64, QString> m_cells;
    mutable Bounds m_bounds;
    mutable bool m_boundsStale = false;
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

    // A workbook read elsewhere (workbookprocess.h): its sheets, or the
    // reason it could not be read.
    void setContents(const QString& fileName, QList<Sheet> sheets);
    void setFailed(const QString& fileName, const QString& error);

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
