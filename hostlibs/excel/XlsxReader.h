#pragma once

#include <string>
#include <string_view>

#include "hostlibs/excel/Workbook.h"

// Reads an Office Open XML workbook (".xlsx") with minizip and pugixml.
// Every sheet is read in workbook order with its name and hidden state;
// cells come back as text: shared and inline strings as written (runs
// joined, "_xHHHH_" escapes decoded), a number as the text stored in the
// file (so "6225880012345678" and "007" stay exactly that; see
// NumericCellText for the one exception), a formula as its cached value, a
// boolean as "TRUE" or "FALSE".
//
// Throws std::runtime_error naming what is wrong: a file that cannot be
// opened, that is no zip archive, that lacks a part the workbook names, or
// whose XML does not parse.
TWorkbook ReadXlsx(const std::string& path);

// The parts above, for the benchmark that times the raw libraries: the
// bytes of one zip entry (case-insensitive name), and the workbook of parts
// already read.
std::string ReadZipEntry(const std::string& path, const std::string& entry);

// The number of a column in a cell reference: "A1" -> 0, "AB12" -> 27;
// -1 when `ref` starts with no letter or names a column beyond XFD.
int ColumnOfReference(std::string_view ref);
// The text of a numeric cell: its stored text, except where a writer
// stored a typed value as the 17 significant digits of a double
// ("99.900000000000006", "1234.5699999999999"): that is read as the
// shortest text of the same number ("99.9", "1234.57"), which is what was
// typed, so an amount read from it is not a cent short.
std::string NumericCellText(std::string_view stored);
// Decodes the "_xHHHH_" escapes of an OOXML string (UTF-8 in and out).
std::string DecodeOoxmlEscapes(std::string_view text);
