#pragma once

#include <string>

#include "hostlibs/excel/Workbook.h"

// The spreadsheet library's work, in the module's code page: workbooks of
// GBK texts read from and written to ".xls" and ".xlsx" files.
//
// Reading goes by the file's content (a zip archive is read as ".xlsx", a
// compound file as ".xls"), so a workbook saved under the other extension
// still opens; writing goes by the extension, in any case. Throws
// std::runtime_error with the reason, naming the cell whose text GBK
// cannot hold.
TWorkbook ReadSpreadsheetGbk(const std::string& path);
void WriteSpreadsheetGbk(const std::string& path, const TWorkbook& book);

// "A1" style name of a cell, from 0-based row and column.
std::string CellName(size_t row, size_t column);
