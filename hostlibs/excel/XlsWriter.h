#pragma once

#include <string>

#include "hostlibs/excel/Workbook.h"

// Writes a workbook as ".xls" (BIFF8 in a compound file, the 97-2003
// format). Every cell is a string cell of the shared string table, in a
// column formatted as text ("@"), so account numbers keep their digits and
// leading zeros in any spreadsheet program and what is typed later into the
// columns stays text; sheets keep their order, names, hidden state and
// column widths. The file appears only once it is complete.
//
// Throws std::runtime_error for what the format cannot hold: more than
// 65,536 rows or 256 columns, a cell of more than 4,000 characters (the
// format allows more, but FreeXL does not read longer ones back whole), a
// sheet name longer than 31 characters or with one of : \ / ? * [ ], two
// sheets of one name, text that is not UTF-8, or no sheet at all.
void WriteXls(const std::string& path, const TWorkbook& book);

// The bytes WriteXls writes.
std::string BuildXls(const TWorkbook& book);
