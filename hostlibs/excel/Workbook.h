#pragma once

#include <string>
#include <vector>

// A workbook as the spreadsheet library sees it: sheets of rows of cell
// texts. Every cell is text; a number is carried as the text it was stored
// as, so account numbers and amounts never pass through floating point.
// Texts are UTF-8 inside the library; the library's entries convert to and
// from the module's code page.
struct TSheet {
  std::string Name;
  bool Hidden = false;
  // Column widths in characters; a missing or 0 width keeps the default.
  std::vector<double> ColumnWidths;
  // Rows from the top; a row lists its cells from column A, and a shorter
  // row simply has empty cells after its last one.
  std::vector<std::vector<std::string>> Rows;
};

struct TWorkbook {
  std::vector<TSheet> Sheets;
};

// Limits shared by the readers and writers: the 97-2003 format's own
// sizes, which are also far beyond any batch file.
inline constexpr size_t kMaxSheetRows = 65536;
inline constexpr size_t kMaxSheetColumns = 256;
inline constexpr size_t kMaxCellChars = 32767;
