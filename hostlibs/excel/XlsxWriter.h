#pragma once

#include <string>

#include "hostlibs/excel/Workbook.h"

// Writes a workbook as ".xlsx" with libxlsxwriter. Every cell is written as
// a text cell in a column formatted as text ("@"), so what the operator
// later types into the columns stays text too; sheets keep their order,
// names, hidden state and column widths. The file appears only once it is
// complete. Throws std::runtime_error with the reason.
void WriteXlsx(const std::string& path, const TWorkbook& book);
