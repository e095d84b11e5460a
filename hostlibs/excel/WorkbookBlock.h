#pragma once

#include <string>
#include <string_view>

#include "hostlibs/excel/Workbook.h"

// The block in which a workbook crosses the spreadsheet library's entries.
// Little-endian:
//   "QLWB" 2                      form and version (5 bytes)
//   u32 sheets, then per sheet:
//     text name, u8 hidden, u32 widths, u32 width x 100 each,
//     u32 amount flags, u8 each (1: a column of amounts; not in version 1),
//     u32 rows, then per row: u32 cells, text each
//   text = u32 length + bytes
// Texts are carried as they are; which code page they are in is the
// caller's agreement (GBK across the library's entries).
std::string EncodeWorkbook(const TWorkbook& book);
// Throws std::runtime_error for a block that is cut short, too long or not
// of this form.
TWorkbook DecodeWorkbook(std::string_view block);
