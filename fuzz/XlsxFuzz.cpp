/*
 * Runs arbitrary bytes as an .xlsx file through the shared workbook import harness and its reader.
 */
#include "fuzz/SpreadsheetFuzz.h"
#include "hostlibs/excel/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzWorkbookFile(AsText(data, size), ".xlsx", [](const std::string& path) { ReadXlsx(path); });
}
