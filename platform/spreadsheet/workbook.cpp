/*
 * Holds spreadsheet contents and opens workbook files. Sheet keeps only the non-empty cells in a
 * hash whose 64-bit key has the row in its high half and the column in its low half. Its bounds
 * widen as cells are added and are rebuilt on demand after a removal. Workbook::open reads the
 * file's leading bytes to choose the .xlsx or .xls reader, and it keeps an error text whenever it
 * fails. numberText and parseCellReference turn numbers and A1-style references into text and
 * indexes.
 */
#include "platform/spreadsheet/workbook.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "platform/spreadsheet/xlsreader.h"
#include "platform/spreadsheet/xlsxreader.h"

namespace spreadsheet {

// A negative coordinate or a missing cell both give empty text.
QString Sheet::cellText(int row, int column) const {
    if (row < 0 || column < 0)
        return QString();
    return m_cells.value(key(row, column));
}

void Sheet::setCellText(int row, int column, const QString& text) {
    if (row < 0 || column < 0)
        return;
    // A removal can shrink the bounds, so they are only marked stale here.
    if (text.isEmpty()) {
        if (m_cells.remove(key(row, column)) > 0)
            m_boundsStale = true;
        return;
    }
    m_cells.insert(key(row, column), text);
    // While the bounds are stale, bounds() rebuilds them from every cell, so widening here would
    // be wasted.
    if (!m_boundsStale)
        m_bounds.widen(row, column);
}

void Sheet::Bounds::widen(int row, int column) {
    // A negative firstRow means no cell has been seen yet.
    if (firstRow < 0) {
        firstRow = lastRow = row;
        firstColumn = lastColumn = column;
        return;
    }
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
    firstColumn = std::min(firstColumn, column);
    lastColumn = std::max(lastColumn, column);
}

const Sheet::Bounds& Sheet::bounds() const {
    // Rebuilt lazily from every remaining cell, then cached until the next removal.
    if (m_boundsStale) {
        m_bounds = Bounds();
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            m_bounds.widen(int(it.key() >> 32), int(it.key() & 0xffffffffu));
        m_boundsStale = false;
    }
    return m_bounds;
}

QList<Sheet::Cell> Sheet::cells() const {
    // Sorting the packed keys orders the cells by row, then by column.
    QList<quint64> keys = m_cells.keys();
    std::sort(keys.begin(), keys.end());
    QList<Cell> out;
    out.reserve(keys.size());
    for (quint64 k : keys)
        out.append({int(k >> 32), int(k & 0xffffffffu), m_cells.value(k)});
    return out;
}

const Sheet* Workbook::sheet(int index) const {
    if (index < 0 || index >= m_sheets.size())
        return nullptr;
    // The pointer stays valid only until open, setContents or setFailed replaces the list.
    return &m_sheets[index];
}

void Workbook::setContents(const QString& fileName, QList<Sheet> sheets) {
    m_fileName = fileName;
    m_error.clear();
    m_sheets = std::move(sheets);
}

void Workbook::setFailed(const QString& fileName, const QString& error) {
    m_fileName = fileName;
    m_error = error;
    m_sheets.clear();
}

bool Workbook::open(const QString& path) {
    m_fileName = path;
    m_error.clear();
    m_sheets.clear();

    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_error = QStringLiteral("Excel dosyası bulunamadı: %1").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Excel dosyası açılamadı: %1").arg(path);
        return false;
    }
    // The first eight bytes are enough to choose the reader.
    const QByteArray head = file.read(8);
    file.close();

    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bool ok = false;
    // The reader is chosen by the file's leading bytes, not its extension.
    if (head.startsWith(zipMagic))
        ok = readXlsx(path, &m_sheets, &m_error);
    else if (head == compoundMagic)
        ok = readXls(path, &m_sheets, &m_error);
    else
        m_error = QStringLiteral("Dosya bir Excel çalışma kitabı (.xls, .xlsx) değil: %1").arg(path);

    // A failed read keeps no partial sheets, and a read that yields no sheet counts as a failure.
    if (!ok)
        m_sheets.clear();
    else if (m_sheets.isEmpty()) {
        m_error = QStringLiteral("Excel dosyasında çalışma sayfası yok: %1").arg(path);
        ok = false;
    }
    return ok;
}

QString numberText(double value) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#SAYI!");
    // This also catches -0.0, which prints as "0".
    if (value == 0)
        return QStringLiteral("0");
    // Integral values within the exact range print in full, never as 1e+10.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    // Up to 15 significant digits: 0.1 gives "0.1", and 1e20 gives "1e+20", which becomes "1E+20".
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // 1.5e+20 -> 1.5E+20, as a spreadsheet shows it
        return text.toUpper();
    }
    return text;
}

// Letters count in base 26 with A as 1, so "$B$3" gives column 1, row 2 and "AA" gives column 26.
// Without digits, as in "C", the row is -1. The caps stop long inputs before the counts overflow.
bool parseCellReference(const QString& reference, int* row, int* column) {
    int i = 0;
    const int n = int(reference.size());
    qint64 col = 0;
    while (i < n && reference.at(i) == QLatin1Char('$'))
        ++i;
    const int letters = i;
    while (i < n) {
        const QChar c = reference.at(i).toUpper();
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        col = col * 26 + (c.unicode() - 'A' + 1);
        if (col > 1 << 20)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < n && reference.at(i) == QLatin1Char('$'))
        ++i;
    qint64 r = 0;
    const int digits = i;
    while (i < n && reference.at(i).isDigit()) {
        r = r * 10 + reference.at(i).digitValue();
        if (r > 1 << 24)
            return false;
        ++i;
    }
    // Anything after the digits, or a row number of 0, makes the reference invalid.
    if (i != n || (i > digits && r == 0))
        return false;
    *column = int(col - 1);
    *row = i > digits ? int(r - 1) : -1;
    return true;
}

} // namespace spreadsheet
