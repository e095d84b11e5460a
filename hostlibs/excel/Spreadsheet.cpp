/*
 * Chooses the reader by the file's first bytes and the writer by the name's extension. On both
 * paths it converts every non-ASCII sheet name and cell between UTF-8, used inside the library,
 * and GBK, used by callers. ConvertBook walks the workbook and calls the conversion only for
 * non-ASCII texts. It builds the place named in an error message only when a conversion fails.
 */
#include "hostlibs/excel/Spreadsheet.h"

#include <cstdio>
#include <stdexcept>

#include "core/CodePage.h"
#include "hostlibs/excel/XlsReader.h"
#include "hostlibs/excel/XlsWriter.h"
#include "hostlibs/excel/XlsxReader.h"
#include "hostlibs/excel/XlsxWriter.h"

namespace {

// Uppercases only ASCII letters, so "book.xlsx" gives "XLSX"; a dot inside a folder name, as in
// "/a.b/file", gives an empty extension.
std::string Extension(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

// Returns fewer than 8 bytes for a shorter file, which then matches neither signature below.
std::string Magic(const std::string& path) {
  std::string head(8, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
  size_t n = std::fread(head.data(), 1, head.size(), f);
  std::fclose(f);
  head.resize(n);
  return head;
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// `convert(text, where)` on every name and cell that needs it: ASCII text
// is the same in UTF-8, GBK and Big5, and most cells of a batch file
// (accounts, amounts, dates) are ASCII. `where` names the place, made only
// when asked for.
template <typename Fn>
void ConvertBook(TWorkbook& book, Fn convert) {
  for (TSheet& sheet : book.Sheets) {
    // Copied before the name is converted, so messages about its cells quote the name as it was
    // first read.
    const std::string name = sheet.Name;
    if (!IsAscii(sheet.Name)) convert(sheet.Name, [&] { return "the name of sheet \"" + name + "\""; });
    for (size_t r = 0; r < sheet.Rows.size(); ++r)
      for (size_t c = 0; c < sheet.Rows[r].size(); ++c) {
        std::string& cell = sheet.Rows[r][c];
        if (!IsAscii(cell)) convert(cell, [&] { return "cell " + CellName(r, c) + " of sheet \"" + name + "\""; });
      }
  }
}

}  // namespace

std::string CellName(size_t row, size_t column) {
  std::string letters;
  // Bijective base 26: column 25 gives "Z", 26 gives "AA" and 27 gives "AB", so CellName(0, 27) is
  // "AB1".
  for (size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

TWorkbook ReadSpreadsheetGbk(const std::string& path) {
  std::string magic = Magic(path);
  TWorkbook book;
  // A zip archive starts with "PK"; the next test compares the 8-byte compound file signature.
  if (magic.rfind("PK", 0) == 0)
    book = ReadXlsx(path);
  else if (magic == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
    book = ReadXls(path);
  else
    throw std::runtime_error("not a spreadsheet (neither .xls nor .xlsx): " + path);
  ConvertBook(book, [](std::string& text, const auto& where) {
    std::string out, error;
    if (!ConvertCodePage(text, CodePage::Utf8, CodePage::Gbk, out, error))
      throw std::runtime_error(where() + " holds text that GBK cannot hold");
    text = std::move(out);
  });
  return book;
}

void WriteSpreadsheetGbk(const std::string& path, const TWorkbook& gbkBook) {
  std::string ext = Extension(path);
  if (ext != "XLS" && ext != "XLSX") throw std::runtime_error("not a spreadsheet file name (.xls, .xlsx): " + path);
  // Copied because the conversion rewrites texts in place and the caller's workbook is const.
  TWorkbook book = gbkBook;
  ConvertBook(book, [](std::string& text, const auto& where) {
    std::string out, error;
    if (!ConvertCodePage(text, CodePage::Gbk, CodePage::Utf8, out, error))
      throw std::runtime_error(where() + " is not GBK text");
    text = std::move(out);
  });
  // The extension is compared uppercased, so "a.Xls" is written in the .xls form.
  if (ext == "XLS")
    WriteXls(path, book);
  else
    WriteXlsx(path, book);
}
