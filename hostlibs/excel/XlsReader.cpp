/*
 * Reads a 97-2003 workbook with FreeXL into sheets of cell texts. An RAII handle closes the
 * workbook on every exit, and Check turns each FreeXL error code into a message ending in the
 * path. Integers and doubles become text through to_string and NumberText, and text, date and time
 * cells keep FreeXL's text. Empty cells are dropped, so rows end at their last filled cell, while
 * empty rows above a filled one stay as empty rows.
 */
#include "hostlibs/excel/XlsReader.h"

#include <freexl.h>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The returned reason is joined to the path by Check, as in "unreadable text in: book.xls".
std::string Reason(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "cannot open";
    case FREEXL_INSUFFICIENT_MEMORY: return "out of memory reading";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return "not an .xls workbook (no compound file)";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_INVALID_BOF: return "not an .xls workbook (no 97-2003 workbook stream)";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return "unreadable text in";
    default: return "damaged .xls workbook (FreeXL error " + std::to_string(code) + ")";
  }
}

struct THandle {
  const void* h = nullptr;
  ~THandle() {
    if (h != nullptr) freexl_close(h);
  }
};

void Check(int code, const std::string& path) {
  if (code != FREEXL_OK) throw std::runtime_error(Reason(code) + ": " + path);
}

}  // namespace

// Zero and minus zero both give "0". Magnitudes from 1e-9 up to 1e21 get the shortest fixed text
// that reads back exactly, e.g. 1234.5 gives "1234.5"; others use the general form, e.g. "1e+21".
std::string NumberText(double value) {
  if (value == 0) return "0";
  char buffer[400];
  double magnitude = std::fabs(value);
  std::chars_format form =
      magnitude < 1e21 && magnitude >= 1e-9 ? std::chars_format::fixed : std::chars_format::general;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, form);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

TWorkbook ReadXls(const std::string& path) {
  struct stat st {};
  // Only regular files go on to freexl_open, so a folder or a missing path fails here with "cannot
  // open".
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("cannot open " + path);
  THandle handle;
  Check(freexl_open(path.c_str(), &handle.h), path);

  unsigned int info = 0;
  // Each test throws only when FreeXL answers; a failed query lets reading go on.
  if (freexl_get_info(handle.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    throw std::runtime_error("the workbook is protected by a password: " + path);
  if (freexl_get_info(handle.h, FREEXL_BIFF_VERSION, &info) == FREEXL_OK && info != FREEXL_BIFF_VER_8)
    throw std::runtime_error("not a 97-2003 workbook (older Excel format): " + path);
  unsigned int sheets = 0;
  Check(freexl_get_info(handle.h, FREEXL_BIFF_SHEET_COUNT, &sheets), path);

  TWorkbook book;
  for (unsigned short s = 0; s < sheets; ++s) {
    TSheet sheet;
    const char* name = nullptr;
    Check(freexl_get_worksheet_name(handle.h, s, &name), path);
    sheet.Name = name != nullptr ? name : "";
    Check(freexl_select_active_worksheet(handle.h, s), path);
    unsigned int rows = 0;
    unsigned short columns = 0;
    Check(freexl_worksheet_dimensions(handle.h, &rows, &columns), path);
    for (unsigned int r = 0; r < rows; ++r) {
      std::vector<std::string> row;
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell{};
        Check(freexl_get_cell_value(handle.h, r, c, &cell), path);
        std::string text;
        switch (cell.type) {
          case FREEXL_CELL_INT: text = std::to_string(cell.value.int_value); break;
          case FREEXL_CELL_DOUBLE: text = NumberText(cell.value.double_value); break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME: text = cell.value.text_value != nullptr ? cell.value.text_value : ""; break;
          default: break;
        }
        if (text.empty()) continue;
        // Widened to reach column c, so skipped columns before it stay empty strings.
        if (row.size() <= c) row.resize(c + 1);
        row[c] = std::move(text);
      }
      if (!row.empty()) {
        // Pads with empty rows: if rows 0 and 3 hold cells, Rows has size 1 at r = 3, grows to 3,
        // and row 3 lands at index 3.
        if (sheet.Rows.size() < r) sheet.Rows.resize(r);
        sheet.Rows.push_back(std::move(row));
      }
    }
    book.Sheets.push_back(std::move(sheet));
  }
  // A workbook with no sheets is refused, so every workbook returned has at least one sheet.
  if (book.Sheets.empty()) throw std::runtime_error("the workbook has no sheet: " + path);
  return book;
}
