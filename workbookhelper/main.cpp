// kalevra-workbook FILE: reads an Excel workbook (.xls or .xlsx) and prints
// its sheets and cells for the program, in the format of cellstream.h. The
// program runs it apart under memory and time limits (workbookprocess.h), so
// that a file which crashes a reader or would exhaust the memory ends this
// process and never the program.

#include <cstdio>

#include <QFile>

#include "platform/spreadsheet/cellstream.h"
#include "platform/spreadsheet/workbook.h"

int main(int argc, char** argv) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 3;
    if (argc != 2) {
        spreadsheet::writeCellStreamRefusal(QStringLiteral("Kullanım: kalevra-workbook DOSYA"), &out);
        return 2;
    }
    spreadsheet::Workbook book;
    if (!book.open(QFile::decodeName(argv[1]))) {
        spreadsheet::writeCellStreamRefusal(book.error(), &out);
        return 1;
    }
    return spreadsheet::writeCellStream(book, &out) ? 0 : 1;
}
