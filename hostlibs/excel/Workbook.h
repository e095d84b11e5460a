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
  // Columns of amounts (a missing entry is false): a cell there that is a
  // plain amount (AmountCellValue) is written as a number shown with two
  // decimals, so that a spreadsheet can add them up; every other cell,
  // account numbers and codes included, stays text.
  std::vector<bool> AmountColumns;
  // Rows from the top; a row lists its cells from column A, and a shorter
  // row simply has empty cells after its last one.
  std::vector<std::vector<std::string>> Rows;
};

struct TWorkbook {
  std::vector<TSheet> Sheets;
};

// The value of an amount cell's text: an optional "-", digits, and at most
// two decimals after a ".", at most 15 significant digits in all (what a
// double holds exactly enough to give the same text back). False for
// anything else, which is then written as text.
bool AmountCellValue(const std::string& text, double& value);

// Limits shared by the readers and writers: the 97-2003 format's own
// sizes, which are also far beyond any batch file.
inline constexpr size_t kMaxSheetRows = 65536;
inline constexpr size_t kMaxSheetColumns = 256;
inline constexpr size_t kMaxCellChars = 32767;
