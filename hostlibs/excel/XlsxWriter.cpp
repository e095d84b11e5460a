/*
 * Turns a TWorkbook into an .xlsx file with libxlsxwriter. The workbook is written to the
 * temporary path of a TAtomicFile, and Commit runs only when every sheet was written and
 * workbook_close succeeded. Each sheet is checked against the format's size limits, gets column
 * widths and the text format, then has its non-empty cells written one by one: as numbers in
 * amount columns when they parse, otherwise as escaped text. The first problem is kept as a
 * message, the loops stop, and the workbook is still closed before that message is thrown.
 */
#include "hostlibs/excel/XlsxWriter.h"

#include <xlsxwriter.h>

#include <stdexcept>

#include "hostlibs/excel/AtomicFile.h"

namespace {

// The row and column limits of one .xlsx sheet.
constexpr size_t kMaxXlsxRows = 1048576;
constexpr size_t kMaxXlsxColumns = 16384;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text that happens to look like an OOXML escape ("_x0041_") would be
// read back as the character it names; its "_" is written as "_x005F_".
std::string EscapeLiteralEscapes(const std::string& text) {
  // Text without "_x" is returned as it is, with no scan or copy.
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The 7-character pattern must fit from i: "_x0041_" becomes "_x005F_x0041_", because only the
    // underscore is replaced and the rest is copied on later steps.
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) && IsHex(text[i + 3]) &&
        IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_') {
      out += "_x005F_";
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

void WriteXlsx(const std::string& path, const TWorkbook& book) {
  if (book.Sheets.empty()) throw std::runtime_error("a workbook needs a sheet");
  TAtomicFile file(path);
  lxw_workbook_options options{};
  // Cells are kept in memory until workbook_close, not flushed row by row.
  options.constant_memory = LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(file.TempPath().c_str(), &options);
  if (wb == nullptr) throw std::runtime_error("cannot write " + path);
  // From here the workbook must be closed (which frees it) on every path.
  std::string failure;
  lxw_format* text = workbook_add_format(wb);
  format_set_num_format(text, "@");
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "0.00");
  bool activated = false;
  for (const TSheet& sheet : book.Sheets) {
    // An empty name passes nullptr so the library picks its default name; a null result means the
    // library refused the name.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.Name.empty() ? nullptr : sheet.Name.c_str());
    if (ws == nullptr) {
      failure = "bad sheet name \"" + sheet.Name + "\"";
      break;
    }
    size_t columns = sheet.ColumnWidths.size();
    // The column count is the larger of the width list and the longest row: 3 widths and a 5-cell
    // row format 5 columns.
    for (const auto& row : sheet.Rows) columns = std::max(columns, row.size());
    if (sheet.Rows.size() > kMaxXlsxRows || columns > kMaxXlsxColumns) {
      failure = "sheet \"" + sheet.Name + "\" is too large";
      break;
    }
    for (size_t c = 0; c < columns; ++c) {
      // A missing width or one of zero or less uses the library default.
      double width = c < sheet.ColumnWidths.size() && sheet.ColumnWidths[c] > 0 ? sheet.ColumnWidths[c]
                                                                                  : LXW_DEF_COL_WIDTH;
      // Every used column gets the "@" format, so blank cells typed in later stay text.
      worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, text);
    }
    for (size_t r = 0; r < sheet.Rows.size() && failure.empty(); ++r) {
      const auto& row = sheet.Rows[r];
      for (size_t c = 0; c < row.size(); ++c) {
        if (row[c].empty()) continue;
        if (row[c].size() > kMaxCellChars * 3) {
          failure = "a cell of sheet \"" + sheet.Name + "\" is too long";
          break;
        }
        const bool amountColumn = c < sheet.AmountColumns.size() && sheet.AmountColumns[c];
        double value = 0;
        // An amount cell becomes a "0.00" number only when AmountCellValue parses it; any other
        // amount text is written as a text cell.
        lxw_error e = amountColumn && AmountCellValue(row[c], value)
                          ? worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), value,
                                                   amount)
                          : worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                   EscapeLiteralEscapes(row[c]).c_str(), text);
        if (e != LXW_NO_ERROR) {
          failure = std::string("cannot write a cell: ") + lxw_strerror(e);
          break;
        }
      }
    }
    if (!failure.empty()) break;
    if (sheet.Hidden) {
      worksheet_hide(ws);
    } else if (!activated) {
      worksheet_activate(ws);
      activated = true;
    }
  }
  // The close always runs, and a recorded failure is thrown ahead of any close error.
  lxw_error closed = workbook_close(wb);
  if (!failure.empty()) throw std::runtime_error(failure);
  if (closed != LXW_NO_ERROR) throw std::runtime_error("cannot write " + path + ": " + lxw_strerror(closed));
  file.Commit();
}
