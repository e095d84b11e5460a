#pragma once

#include <string>

#include "hostlibs/excel/Workbook.h"

// Reads a 97-2003 workbook (".xls", BIFF8 in a compound file) with FreeXL.
// Cells come back as text: strings as written; an integer as its digits; a
// floating number as the shortest text that reads back as the same number,
// without exponent ("1234.5", "6225880012345678"), since the format keeps no
// typed text for numbers; dates and times as FreeXL gives them
// ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS").
//
// Throws std::runtime_error naming what is wrong: a missing file, a file
// that is no compound file or holds no workbook, a password-protected
// workbook, or a damaged one.
TWorkbook ReadXls(const std::string& path);

// The text of a floating number as described above.
std::string NumberText(double value);
