/*
 * Reads a .xls workbook into Sheets in two passes. scanXlsCells first checks the whole file and
 * gathers formula results and logical and error cells; a Damaged or TooLarge result stops the read
 * before freexl sees the file. freexl then reads every sheet cell by cell, under the same sheet
 * and cell limits. complementCells last writes the scanned cells over freexl's, matching sheets by
 * name.
 */
#include "platform/spreadsheet/xlsreader.h"

#include <QFile>
#include <QHash>

#include <freexl.h>

#include "platform/spreadsheet/celltext.h"
#include "platform/spreadsheet/xlscells.h"

namespace spreadsheet {

namespace {

// Closes the freexl handle however the read ends.
class XlsHandle {
public:
    // Closes only a handle that freexl_open set; a failed open leaves it null.
    ~XlsHandle() {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

// An unknown type or a null text gives "", which setCellText stores as no cell.
QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // The integer is shown through numberText as a double.
        return numberText(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        // freexl gives dates as text, which is passed through isoDateText.
        return cell.value.text_value ? isoDateText(QString::fromUtf8(cell.value.text_value)) : QString();
    default:
        return QString();
    }
}

// A school's workbook is some hundred kilobytes; a file past this size is
// refused rather than held whole.
constexpr qint64 MaxScannedFile = 64 * 1024 * 1024;

// Puts in the cells freexl reads wrongly: a formula's cached value and
// logical and error cells, so that these read as a spreadsheet program
// shows them and a logical cell is no number. A name listed twice takes the
// first scanned sheet of that name, as freexl's sheets come in the same
// order.
void complementCells(const QList<XlsSheetCells>& scanned, QList<Sheet>* sheets) {
    // Passing the stored pointer as the default keeps the first entry for a name: two scanned
    // sheets named "A" both map "A" to the first one.
    QHash<QString, const XlsSheetCells*> byName;
    for (const XlsSheetCells& cells : scanned)
        byName.insert(cells.name, byName.value(cells.name, &cells));
    for (Sheet& sheet : *sheets) {
        // A sheet with no scanned entry (the scan skipped or OtherKind) keeps the cells freexl
        // read.
        const XlsSheetCells* cells = byName.value(sheet.name());
        if (!cells)
            continue;
        // Keys hold the row in the high 32 bits and the column in the low 32. A scanned text
        // replaces freexl's, and an empty one removes the cell.
        for (auto it = cells->cells.cbegin(); it != cells->cells.cend(); ++it)
            sheet.setCellText(int(it.key() >> 32), int(it.key() & 0xffffffffu), it.value());
    }
}

} // namespace

bool readXls(const QString& path, QList<Sheet>* sheets, QString* error) {
    const QString unreadable =
        QStringLiteral("Excel dosyası okunamadı (bozuk ya da desteklenmeyen .xls dosyası): %1").arg(path);
    const QString tooLarge = QStringLiteral("Excel dosyası okunamadı: %1\r"
                                            "Dosya bir okul listesi için fazla büyük (en çok %2 sayfa ve %3 hücre "
                                            "okunur); bozuk ya da zararlı bir dosya olabilir.")
                                 .arg(path)
                                 .arg(MaxWorkbookSheets)
                                 .arg(MaxWorkbookCells);
    // Stays empty when the file cannot be opened here or the scan returns OtherKind, and
    // complementCells then changes nothing.
    QList<XlsSheetCells> scanned;
    QFile file(path);
    // Checked before the file is opened and read whole into memory.
    if (file.size() > MaxScannedFile) {
        *error = tooLarge;
        return false;
    }
    // When the file cannot be opened here, the scan is skipped and freexl_open below decides.
    if (file.open(QIODevice::ReadOnly)) {
        const XlsScan scan = scanXlsCells(file.readAll(), &scanned);
        // Scanned and OtherKind go on to freexl; OtherKind covers files that are not compound
        // files and workbooks older than BIFF8.
        if (scan == XlsScan::Damaged || scan == XlsScan::TooLarge) {
            *error = scan == XlsScan::Damaged ? unreadable : tooLarge;
            return false;
        }
    }
    // Closed before freexl opens the same file by its path.
    file.close();
    XlsHandle xls;
    // freexl takes a char path, so the path is given in the local file-name encoding.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        *error = unreadable;
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = QStringLiteral("Excel dosyası şifreli olduğu için okunamadı: %1").arg(path);
        return false;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        *error = unreadable;
        return false;
    }
    // Checked again against freexl's own count, as the scan may not have run.
    if (sheetCount > unsigned(MaxWorkbookSheets)) {
        *error = tooLarge;
        return false;
    }
    // Counts over all sheets, so the limit bounds the workbook, not each sheet.
    qint64 cellCount = 0;
    for (unsigned int s = 0; s < sheetCount; ++s) {
        Sheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.handle, (unsigned short)s, &name) == FREEXL_OK && name)
            sheet.setName(QString::fromUtf8(name));
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(xls.handle, (unsigned short)s) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
            *error = unreadable;
            return false;
        }
        // Every address within freexl's dimensions is asked for, empty ones too. Null cells and
        // cells freexl cannot give are skipped and not counted; a sheet of 1000 rows by 256
        // columns makes 256,000 calls however few cells are filled.
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(xls.handle, r, c, &cell) != FREEXL_OK || cell.type == FREEXL_CELL_NULL)
                    continue;
                if (++cellCount > MaxWorkbookCells) {
                    *error = tooLarge;
                    return false;
                }
                sheet.setCellText(int(r), int(c), cellText(cell));
            }
        }
        // Sheets stay in freexl's order, which complementCells relies on for names given twice.
        sheets->append(sheet);
    }
    // Runs after all sheets are read, so for the same cell a scanned value replaces freexl's.
    complementCells(scanned, sheets);
    return true;
}

} // namespace spreadsheet
