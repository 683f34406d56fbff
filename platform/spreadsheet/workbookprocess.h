#pragma once

#include <QString>

#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

// A damaged or hostile workbook can crash a reader (freexl trusts record
// lengths), overflow its stack or exhaust the memory. The program therefore
// never reads a chosen workbook itself: the helper program kalevra-workbook
// reads it and prints its cells (cellstream.h), under these limits. Whatever
// happens to the helper, the program goes on and names the file.
inline constexpr qint64 HelperMemoryBytes = 512 * 1024 * 1024;
inline constexpr int HelperCpuSeconds = 20;
// A helper that waits on something rather than computing is stopped too.
inline constexpr int HelperWaitSeconds = 30;

// The helper program: the one set below, else kalevra-workbook beside the
// program, in ../lib/kalevra-ilkogretim from it, or in
// /usr/lib/kalevra-ilkogretim; empty when there is none.
QString workbookHelperProgram();
// Tests and benchmarks name the helper of their build folder.
void setWorkbookHelperProgram(const QString& program);

// Reads the workbook at path in the helper and waits for it: a call for a
// worker thread, never the window thread. False with the Turkish reason in
// book->error(): the reader's own when it refused the file, and "Dosya
// okunamadı: <path> (bozuk ya da çok büyük)" when the helper crashed, ran
// into a limit or printed what the program does not take. A helper still
// running after waitMs is stopped.
bool readWorkbookApart(const QString& path, Workbook* book, int waitMs = HelperWaitSeconds * 1000);

} // namespace spreadsheet
