/*
 * Reads head then body into a fresh value, so a rejected frame returns empty texts.
 */
#include "sheets/reader/sheetread.h"

namespace reader {

SheetRead readSheet(const QImage& frame, SheetKind kind, const ReadSettings& settings) {
    SheetRead read;
    read.head = readSheetHead(frame, kind, settings, read.texts);
    readSheetBody(read.head, kind, settings, read.texts);
    return read;
}

} // namespace reader
