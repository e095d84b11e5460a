/*
 * Runs arbitrary bytes as an .xls file through the shared workbook import harness.
 */
#include "fuzz/SpreadsheetFuzz.h"
#include "hostlibs/excel/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzWorkbookFile(AsText(data, size), ".xls", [](const std::string& path) { ReadXls(path); });
}
