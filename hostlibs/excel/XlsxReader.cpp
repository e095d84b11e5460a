/*
 * Reads an .xlsx package into a TWorkbook of text cells. ReadXlsx opens the zip, finds the
 * workbook part through the package's root relationships (falling back to "xl/workbook.xml"), and
 * reads the workbook's relationships. Shared strings are loaded before any sheet, because sheet
 * cells refer to them by index; the sheets are then read in the order of <sheets>. XML elements
 * and attributes are matched by local name, so any namespace prefix is ignored. Every zip entry
 * passes through ReadEntry, which caps its size. The exported helpers NumericCellText,
 * ColumnOfReference and DecodeOoxmlEscapes are also the ones cell reading uses.
 */
#include "hostlibs/excel/XlsxReader.h"

#include "hostlibs/excel/XlsReader.h"

#include <unzip.h>

#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// No part of a batch workbook comes near this; a zip entry that inflates
// beyond it is refused rather than filling the memory.
constexpr size_t kMaxPartBytes = size_t{512} << 20;
// Row and column limits of the format; 16384 is column XFD.
constexpr size_t kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Closes the archive on every path out of a reader, including throws.
struct TZipCloser {
  void operator()(void* zf) const { unzClose(zf); }
};
using TZip = std::unique_ptr<void, TZipCloser>;

// Checking the path first lets a missing file or a directory report "cannot open" rather than "no
// zip archive".
TZip OpenZip(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("cannot open " + path);
  unzFile zf = unzOpen64(path.c_str());
  if (zf == nullptr) throw std::runtime_error("not an .xlsx workbook (no zip archive): " + path);
  return TZip(zf);
}

// The entry's bytes, or false when the archive has no such entry.
bool ReadEntry(void* zf, const std::string& name, std::string& out) {
  // The value 2 makes minizip match entry names without regard to case.
  if (unzLocateFile(zf, name.c_str(), 2) != UNZ_OK) return false;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    throw std::runtime_error("damaged zip entry " + name);
  // The size from the zip directory is checked before inflating. The bytes actually inflated are
  // checked again in the loop, since the declared size may not match them.
  if (info.uncompressed_size > kMaxPartBytes) throw std::runtime_error("zip entry too large: " + name);
  if (unzOpenCurrentFile(zf) != UNZ_OK) throw std::runtime_error("damaged zip entry " + name);
  out.clear();
  out.reserve(static_cast<size_t>(info.uncompressed_size));
  char buffer[65536];
  int n;
  while ((n = unzReadCurrentFile(zf, buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<size_t>(n));
    if (out.size() > kMaxPartBytes) {
      unzCloseCurrentFile(zf);
      throw std::runtime_error("zip entry too large: " + name);
    }
  }
  // A CRC mismatch shows here: the entry was changed or cut short.
  int closed = unzCloseCurrentFile(zf);
  // A negative read result is an inflate or read error, which is reported the same way as a CRC
  // mismatch.
  if (n < 0 || closed != UNZ_OK) throw std::runtime_error("damaged zip entry " + name);
  return true;
}

// The part after the last colon: "x:sheet" gives "sheet", and a name without a colon is returned
// whole.
std::string_view Local(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

bool Is(const pugi::xml_node& node, std::string_view local) { return Local(node.name()) == local; }

// Returns a null node when nothing matches; pugixml's null nodes yield null children and empty
// values, so chains such as Child(Child(...)) just find nothing.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && Is(c, local)) return c;
  return {};
}

// An attribute by local name ("r:id" is found as "id" when `local` is "id"
// and `prefixed` is set; plain "id" when not).
const char* Attr(const pugi::xml_node& node, std::string_view local, bool prefixed = false) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    bool hasPrefix = std::strchr(name, ':') != nullptr;
    if (hasPrefix == prefixed && Local(name) == local) return a.value();
  }
  return nullptr;
}

// In-place parsing keeps the parsed strings inside `text`'s buffer, so callers keep `text` alive
// as long as `doc` is used.
void Parse(pugi::xml_document& doc, std::string& text, const std::string& part) {
  // Whitespace-only text is kept where it is a cell's whole value (" ").
  pugi::xml_parse_result r = doc.load_buffer_inplace(text.data(), text.size(),
                                                     pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) throw std::runtime_error("damaged XML in " + part + ": " + r.description());
}

// "xl/workbook.xml" gives "xl/"; a part without a slash (the package root "") gives "".
std::string Directory(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target made absolute within the package.
std::string Resolve(const std::string& base, const std::string& target) {
  // A leading slash makes a target package-absolute; otherwise it is taken relative to `base`. For
  // example, "xl/" with "../customXml/item1.xml" folds to "customXml/item1.xml", and a ".." at the
  // top is dropped.
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : base + target;
  // Fold "dir/../" as packages written by some tools contain.
  std::string out;
  size_t start = 0;
  std::vector<std::string> parts;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

std::map<std::string, std::pair<std::string, std::string>> ReadRelationships(void* zf, const std::string& part) {
  std::map<std::string, std::pair<std::string, std::string>> rels;  // id -> (type, target)
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the root "" gives "_rels/.rels". A part
  // without relationships yields an empty map.
  std::string relsPart = Directory(part) + "_rels/" + part.substr(Directory(part).size()) + ".rels";
  std::string text;
  if (!ReadEntry(zf, relsPart, text)) return rels;
  pugi::xml_document doc;
  Parse(doc, text, relsPart);
  for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    if (!Is(r, "Relationship")) continue;
    const char* id = Attr(r, "Id");
    const char* type = Attr(r, "Type");
    const char* target = Attr(r, "Target");
    // Relationships lacking an Id or a Target are skipped; of two with one Id, the later wins.
    if (id && target) rels[id] = {type ? type : "", Resolve(Directory(part), target)};
  }
  return rels;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Three bytes suffice because DecodeOoxmlEscapes passes at most four hex digits, i.e. 0xFFFF.
void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of a string item: a plain <t>, or the runs' <t> joined; the
// phonetic guides (<rPh>) are not part of the value.
std::string StringItemText(const pugi::xml_node& item) {
  // Escapes are decoded after the runs are joined.
  std::string out;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    if (Is(c, "t")) {
      out += c.child_value();
    } else if (Is(c, "r")) {
      pugi::xml_node t = Child(c, "t");
      if (t) out += t.child_value();
    }
  }
  return DecodeOoxmlEscapes(out);
}

// Zero-based row and column to a reference such as "A1". Column 27 gives c = 28, letter 'B', then
// c = 1, letter 'A', so "AB"; with row 11 that is "AB12".
std::string CellRef(size_t row, int col) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// A sheet holds a cell element per filled cell, so these two run for each:
// the common unprefixed names are told at a glance.
bool IsCell(const pugi::xml_node& node) {
  // The plain name "c" is compared directly before falling back to the prefix-stripping match.
  const char* name = node.name();
  return (name[0] == 'c' && name[1] == '\0') || Is(node, "c");
}

// The unprefixed attributes "r" and "t" of a cell (the first of each), in
// one pass over its attributes.
void CellAttributes(const pugi::xml_node& cell, const char*& ref, const char*& type) {
  for (pugi::xml_attribute a = cell.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    // Only one-character names can be "r" or "t", so prefixed names such as "r:id" or longer ones
    // are passed over here.
    if (name[0] == '\0' || name[1] != '\0') continue;
    if (name[0] == 'r' && ref == nullptr)
      ref = a.value();
    else if (name[0] == 't' && type == nullptr)
      type = a.value();
  }
}

// Fills `sheet` from one worksheet part: column widths from <cols>, then text cells from
// <sheetData>. Rows and cells without a position follow the previous one.
void ReadSheet(void* zf, const std::string& part, const std::vector<std::string>& shared, TSheet& sheet) {
  std::string text;
  if (!ReadEntry(zf, part, text)) throw std::runtime_error("the workbook names a missing sheet part " + part);
  pugi::xml_document doc;
  Parse(doc, text, part);
  pugi::xml_node ws = Child(doc, "worksheet");
  if (!ws) throw std::runtime_error("no worksheet in " + part);

  if (pugi::xml_node cols = Child(ws, "cols")) {
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
      if (!Is(col, "col")) continue;
      // A missing attribute reads as 0, which the range check below then skips.
      long min = std::strtol(Attr(col, "min") ? Attr(col, "min") : "0", nullptr, 10);
      long max = std::strtol(Attr(col, "max") ? Attr(col, "max") : "0", nullptr, 10);
      double width = std::strtod(Attr(col, "width") ? Attr(col, "width") : "0", nullptr);
      if (min < 1 || max < min || max > kMaxColumns) continue;
      // Tools write one range for every column to the sheet's end; widths
      // matter only for the columns in use.
      max = std::min<long>(max, 256);
      if (sheet.ColumnWidths.size() < static_cast<size_t>(max)) sheet.ColumnWidths.resize(max);
      // Widths are stored zero-based: min = 1 fills index 0.
      for (long c = min; c <= max; ++c) sheet.ColumnWidths[c - 1] = width;
    }
  }

  pugi::xml_node data = Child(ws, "sheetData");
  // A row without "r" is taken as the one after the previous row; cells without "r" advance from
  // nextCol the same way.
  size_t nextRow = 0;
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    if (!Is(row, "row")) continue;
    size_t r = nextRow;
    if (const char* rAttr = Attr(row, "r")) {
      long v = std::strtol(rAttr, nullptr, 10);
      if (v < 1 || static_cast<size_t>(v) > kMaxRows) throw std::runtime_error("bad row number in " + part);
      r = static_cast<size_t>(v - 1);
    }
    nextRow = r + 1;
    int nextCol = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (!IsCell(c)) continue;
      const char* cellRef = nullptr;
      const char* type = nullptr;
      CellAttributes(c, cellRef, type);
      int col = nextCol;
      if (const char* ref = cellRef) {
        col = ColumnOfReference(ref);
        if (col < 0) throw std::runtime_error(std::string("bad cell reference ") + ref + " in " + part);
      }
      if (col >= kMaxColumns) throw std::runtime_error("bad cell reference in " + part);
      nextCol = col + 1;
      // A cell without "t" is a number.
      std::string_view t = type ? type : "n";
      std::string value;
      if (t == "inlineStr") {
        if (pugi::xml_node is = Child(c, "is")) value = StringItemText(is);
      } else {
        pugi::xml_node v = Child(c, "v");
        const char* raw = v ? v.child_value() : "";
        if (t == "s") {
          // A shared-string cell with no <v> holds nothing and is skipped.
          if (!v) continue;
          char* end = nullptr;
          unsigned long index = std::strtoul(raw, &end, 10);
          // The index must be all digits and inside the table: "", "3x" or an index equal to the
          // table's size throws.
          if (end == raw || *end != '\0' || index >= shared.size())
            throw std::runtime_error("cell " + CellRef(r, col) + " of " + part + " names a missing shared string");
          value = shared[index];
        } else if (t == "b") {
          // "1" and "0" become "TRUE" and "FALSE"; any other stored text is kept as it is.
          value = std::strcmp(raw, "1") == 0 ? "TRUE" : std::strcmp(raw, "0") == 0 ? "FALSE" : raw;
        } else if (t == "str") {
          value = DecodeOoxmlEscapes(raw);
        } else if (t == "n") {
          value = NumericCellText(raw);
        } else {
          value = raw;  // "d", "e": the stored text itself
        }
      }
      // Empty values are never stored, so Rows ends at the last row with text; rows in gaps stay
      // empty vectors.
      if (value.empty()) continue;
      if (sheet.Rows.size() <= r) sheet.Rows.resize(r + 1);
      auto& cells = sheet.Rows[r];
      if (cells.size() <= static_cast<size_t>(col)) cells.resize(col + 1);
      cells[col] = std::move(value);
    }
  }
}

}  // namespace

// Only a plain decimal, with an optional minus and at most one dot, is considered. A second dot,
// an exponent or any other character returns the text unchanged. Zeros before the first non-zero
// digit are not counted. "99.900000000000006" has 17 significant digits, reads as 99.9, and
// NumberText's "99.9" is shorter and reads back equal, so it is returned. "0.1" has fewer than 16
// and stays.
std::string NumericCellText(std::string_view stored) {
  // Only a plain decimal of 16 or more significant digits can be a
  // 17-digit rendering of a typed value; anything shorter (leading zeros,
  // exponents included) is what was typed and stays.
  size_t i = stored.empty() || stored[0] != '-' ? 0 : 1;
  int significant = 0;
  bool leading = true, dot = false;
  for (; i < stored.size(); ++i) {
    char c = stored[i];
    if (c == '.' && !dot) {
      dot = true;
      continue;
    }
    if (c < '0' || c > '9') return std::string(stored);
    if (c != '0') leading = false;
    if (!leading) ++significant;
  }
  if (significant < 16) return std::string(stored);
  std::string text(stored);
  // Copied first because strtod needs a NUL-terminated string.
  double value = std::strtod(text.c_str(), nullptr);
  std::string shortest = NumberText(value);
  if (shortest.size() < text.size() && std::strtod(shortest.c_str(), nullptr) == value) return shortest;
  return text;
}

// Letters are upper-cased by clearing bit 0x20, and the characters after the letters are not
// examined. "AB12" gives 1, then 1*26+2 = 28, returned as 27. The loop stops as soon as the value
// passes 16384, so it cannot grow without bound.
int ColumnOfReference(std::string_view ref) {
  int col = 0;
  size_t i = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    char c = static_cast<char>(ref[i] & ~0x20);
    col = col * 26 + (c - 'A' + 1);
    if (col > kMaxColumns) return -1;
    ++i;
  }
  return i == 0 ? -1 : col - 1;
}

// "_x000D_" becomes a carriage return. A sequence whose four characters are not all hex is copied
// literally, one character at a time. Text without "_x" is returned unchanged at once.
std::string DecodeOoxmlEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      int v = 0;
      bool hex = true;
      for (size_t k = 2; k < 6; ++k) {
        int h = HexValue(text[i + k]);
        if (h < 0) hex = false;
        v = v * 16 + h;
      }
      if (hex) {
        AppendUtf8(out, static_cast<unsigned>(v));
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Opens and closes the archive on each call.
std::string ReadZipEntry(const std::string& path, const std::string& entry) {
  TZip zf = OpenZip(path);
  std::string out;
  if (!ReadEntry(zf.get(), entry, out)) throw std::runtime_error("no entry " + entry + " in " + path);
  return out;
}

TWorkbook ReadXlsx(const std::string& path) {
  TZip zf = OpenZip(path);

  std::string workbookPart = "xl/workbook.xml";
  // The root relationship whose type ends in "/officeDocument" names the workbook part; the map is
  // ordered by Id, so if there are several, the last Id wins.
  for (const auto& [id, rel] : ReadRelationships(zf.get(), "")) {
    (void)id;
    if (EndsWith(rel.first, "/officeDocument")) workbookPart = rel.second;
  }

  std::string text;
  if (!ReadEntry(zf.get(), workbookPart, text)) throw std::runtime_error("not an .xlsx workbook (no workbook part): " + path);
  pugi::xml_document workbook;
  Parse(workbook, text, workbookPart);
  auto rels = ReadRelationships(zf.get(), workbookPart);

  std::vector<std::string> shared;
  // Every sharedStrings relationship is read in Id order and appended to one table; a part that is
  // missing ends the loop without error.
  for (const auto& [id, rel] : rels) {
    (void)id;
    if (!EndsWith(rel.first, "/sharedStrings")) continue;
    std::string sst;
    if (!ReadEntry(zf.get(), rel.second, sst)) break;
    pugi::xml_document doc;
    Parse(doc, sst, rel.second);
    for (pugi::xml_node si = Child(doc, "sst").first_child(); si; si = si.next_sibling())
      if (Is(si, "si")) shared.push_back(StringItemText(si));
  }

  TWorkbook book;
  pugi::xml_node sheets = Child(Child(workbook, "workbook"), "sheets");
  for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
    if (!Is(s, "sheet")) continue;
    TSheet sheet;
    sheet.Name = Attr(s, "name") ? Attr(s, "name") : "";
    const char* state = Attr(s, "state");
    // Any state other than "visible", such as "hidden" or "veryHidden", counts as hidden.
    sheet.Hidden = state != nullptr && std::strcmp(state, "visible") != 0;
    // The sheet's relationship Id is the prefixed "id" attribute (normally "r:id"); an unprefixed
    // "id" is not accepted.
    const char* rid = Attr(s, "id", true);
    auto rel = rid ? rels.find(rid) : rels.end();
    if (rel == rels.end()) throw std::runtime_error("sheet \"" + sheet.Name + "\" has no part in " + path);
    ReadSheet(zf.get(), rel->second.second, shared, sheet);
    book.Sheets.push_back(std::move(sheet));
  }
  if (book.Sheets.empty()) throw std::runtime_error("the workbook has no sheet: " + path);
  return book;
}
