/*
 * Turns a TWorkbook into the bytes of a BIFF8 ".xls" file and writes them to disk. BuildXls first
 * checks every sheet and sorts each filled cell into a number cell or an entry of the shared
 * string table. Only then does it write the workbook globals, because the SST must hold every
 * sheet's strings before it is written. The globals are BOF, code page, window, date mode, fonts,
 * XFs, style, one BOUNDSHEET per sheet, the SST and EOF. Each sheet's substream follows, and its
 * position is patched into the BOUNDSHEET placeholder written earlier. The whole stream is wrapped
 * as the "Workbook" stream of a compound file.
 */
#include "hostlibs/excel/XlsWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "hostlibs/excel/AtomicFile.h"
#include "hostlibs/excel/CompoundFile.h"

namespace {

// The largest data part Record accepts; TSstBuilder splits the string table into records so that
// none exceeds it.
constexpr size_t kMaxRecordData = 8224;

// Record numbers of BIFF8.
enum : uint16_t {
  kBof = 0x0809,
  kEof = 0x000A,
  kCodePage = 0x0042,
  kWindow1 = 0x003D,
  kDateMode = 0x0022,
  kFont = 0x0031,
  kXf = 0x00E0,
  kStyle = 0x0293,
  kBoundSheet = 0x0085,
  kSst = 0x00FC,
  kContinue = 0x003C,
  kExtSst = 0x00FF,
  kColInfo = 0x007D,
  kDimensions = 0x0200,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kWindow2 = 0x023E,
};

// FreeXL reads a shared string back only while it spans at most two
// records: longer cells come back cut short or not at all. Up to this many
// characters a string always fits in two.
constexpr size_t kMaxXlsCellChars = 4000;

// These indexes follow the order BuildXls writes XF records: fifteen style XFs at 0 to 14, then
// the plain cell XF at 15, the text XF at 16 and the amount XF at 17; changing that order breaks
// them.
constexpr uint16_t kTextXf = 16;    // the cell format of every text cell
constexpr uint16_t kAmountXf = 17;  // the cell format of amounts
constexpr uint16_t kFormatText = 49;    // the built-in number format "@"
constexpr uint16_t kFormatAmount = 2;   // the built-in number format "0.00"

// Little-endian, low byte first: 0x0809 becomes the bytes 09 08.
void Le16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Overwrites four bytes already in `s` starting at `at`; it is used to fill the BOUNDSHEET offsets
// once each sheet's position is known.
void Patch32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each record is a 4-byte header (type, then data length) followed by the data, so an empty EOF
// record is just 0A 00 00 00.
void Record(std::string& out, uint16_t type, std::string_view data) {
  if (data.size() > kMaxRecordData) throw std::logic_error("BIFF record too long");
  Le16(out, type);
  Le16(out, static_cast<uint16_t>(data.size()));
  out.append(data);
}

// Decodes UTF-8 into UTF-16 units. Code points from 0x10000 up become a surrogate pair: U+1F600
// leaves 0xF600 after the subtraction, giving 0xD83D and 0xDE00. A lead byte of unknown form, a
// sequence cut off at the end, or a continuation byte without the 10xxxxxx pattern throws.
std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (b < 0x80) {
      cp = b;
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      n = 4;
    } else {
      throw std::runtime_error("text is not UTF-8");
    }
    if (i + n > utf8.size()) throw std::runtime_error("text is not UTF-8");
    for (size_t k = 1; k < n; ++k) {
      unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) throw std::runtime_error("text is not UTF-8");
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

// True when every unit fits in one byte, so the text can be stored compressed (flags 0, one byte
// per character); an empty string counts as compressible.
bool Compressible(const std::u16string& s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x100; });
}

// Writes units [from, from+count) of `s`, two little-endian bytes each when `high`, otherwise only
// the low byte; the caller keeps the range inside `s`.
void AppendChars(std::string& out, const std::u16string& s, size_t from, size_t count, bool high) {
  for (size_t i = from; i < from + count; ++i) {
    if (high)
      Le16(out, static_cast<uint16_t>(s[i]));
    else
      out.push_back(static_cast<char>(s[i]));
  }
}

// ShortXLUnicodeString: 8-bit count, flags, characters.
std::string ShortString(const std::u16string& s) {
  // The count is a single byte, so callers pass at most 255 units; sheet names reach here only
  // after CheckSheetName has limited them to 31.
  std::string out;
  out.push_back(static_cast<char>(s.size()));
  bool high = !Compressible(s);
  out.push_back(high ? 1 : 0);
  AppendChars(out, s, 0, s.size(), high);
  return out;
}

// The shared string table, cut into SST and CONTINUE records as the format
// demands: a string's count and flags never split; characters that do not
// fit continue in the next record after a fresh flags byte.
class TSstBuilder {
 public:
  // Equal UTF-8 texts share one index, assigned in first-seen order, while every call counts
  // toward the SST's total. For example, adding "a", "b", "a" returns 0, 1, 0 and leaves 3
  // references and 2 unique strings.
  uint32_t Add(const std::string& utf8) {
    auto [it, inserted] = index_.try_emplace(utf8, static_cast<uint32_t>(strings_.size()));
    if (inserted) strings_.push_back(Utf16(utf8));
    ++references_;
    return it->second;
  }

  // Appends SST, its CONTINUE records and EXTSST to `out`.
  void Write(std::string& out) const {
    // Strings per EXTSST bucket: at least 8, otherwise enough to keep the table to 128 buckets,
    // e.g. 3000 strings give (3000+127)/128 = 24.
    const uint16_t perBucket = static_cast<uint16_t>(std::max<size_t>(8, (strings_.size() + 127) / 128));
    // The first record starts with the 8-byte header of total references and unique count.
    std::vector<std::string> records(1);
    struct TBucket {
      size_t Record, Offset;
    };
    std::vector<TBucket> buckets;
    Le32(records[0], references_);
    Le32(records[0], static_cast<uint32_t>(strings_.size()));
    for (size_t i = 0; i < strings_.size(); ++i) {
      const std::u16string& s = strings_[i];
      bool high = !Compressible(s);
      size_t charSize = high ? 2 : 1;
      // A string's 3-byte count and flags cannot split, and at least one character must follow
      // them in the same record, so a record without that much room is closed first; an empty
      // string needs only the 3 bytes.
      if (records.back().size() + 3 + (s.empty() ? 0 : charSize) > kMaxRecordData) records.emplace_back();
      // Every perBucket-th string records where its header starts: the record index and the offset
      // inside that record's data.
      if (i % perBucket == 0) buckets.push_back({records.size() - 1, records.back().size()});
      Le16(records.back(), static_cast<uint16_t>(s.size()));
      records.back().push_back(high ? 1 : 0);
      size_t done = 0;
      while (done < s.size()) {
        // Room counted in characters; with two-byte characters an odd leftover byte stays unused,
        // e.g. 8223 bytes filled leaves (1)/2 = 0.
        size_t space = (kMaxRecordData - records.back().size()) / charSize;
        if (space == 0) {
          records.emplace_back();
          // A continuation record restarts with the string's flags byte before its remaining
          // characters; the loop then recomputes the room in the new record.
          records.back().push_back(high ? 1 : 0);
          continue;
        }
        size_t n = std::min(space, s.size() - done);
        AppendChars(records.back(), s, done, n, high);
        done += n;
      }
    }
    // Positions in `out` of each record's header. They are also stream positions because the
    // globals start at byte 0 of the stream.
    std::vector<size_t> starts;
    for (size_t r = 0; r < records.size(); ++r) {
      starts.push_back(out.size());
      Record(out, r == 0 ? kSst : kContinue, records[r]);
    }
    std::string ext;
    Le16(ext, perBucket);
    for (const TBucket& b : buckets) {
      // Absolute stream position of the string is the record start plus its 4-byte header plus the
      // offset; the next field is the same offset counted from the record's start, and the last
      // field is written as zero.
      Le32(ext, static_cast<uint32_t>(starts[b.Record] + 4 + b.Offset));
      Le16(ext, static_cast<uint16_t>(4 + b.Offset));
      Le16(ext, 0);
    }
    Record(out, kExtSst, ext);
  }

 private:
  std::unordered_map<std::string, uint32_t> index_;
  std::vector<std::u16string> strings_;
  uint32_t references_ = 0;
};

std::string Bof(uint16_t type) {
  std::string d;
  Le16(d, 0x0600);  // BIFF8
  Le16(d, type);
  Le16(d, 0x0DBB);  // build
  Le16(d, 0x07CC);  // year
  Le32(d, 0);
  Le32(d, 0x06);    // lowest version that may read it
  return d;
}

std::string Font() {
  std::string d;
  Le16(d, 220);     // 11 pt
  Le16(d, 0);
  Le16(d, 0x7FFF);  // automatic colour
  Le16(d, 400);     // normal weight
  Le16(d, 0);
  d.push_back(0);             // no underline
  d.push_back(0);             // family
  d.push_back(static_cast<char>(134));  // GB2312 character set
  d.push_back(0);
  d += ShortString(u"\u5B8B\u4F53");  // SimSun, which shows Chinese text
  return d;
}

// A style XF carries the 0xFFF5 word; a cell XF refers to XF 0. Only a cell XF with a non-zero
// format is marked as carrying its own number format, so XF 15 keeps Normal's.
std::string Xf(bool style, uint16_t format) {
  std::string d;
  Le16(d, 0);                          // font
  Le16(d, format);
  Le16(d, style ? 0xFFF5 : 0x0001);    // locked; style XF or cell XF of Normal
  d.push_back(0x20);                   // bottom aligned
  d.push_back(0);
  d.push_back(0);
  d.push_back(static_cast<char>(!style && format != 0 ? 0x04 : 0x00));  // the number format is the cell's own
  Le32(d, 0);                          // no borders
  Le32(d, 0);
  Le16(d, 0x20C0);                     // default pattern colours
  return d;
}

// Rejects empty names, names over 31 UTF-16 units, and the forbidden characters. Duplicates are
// found after upper-casing ASCII letters only, so "Data" and "DATA" clash; `seen` collects the
// names across all sheets.
void CheckSheetName(const std::string& name, const std::u16string& wide, std::set<std::u16string>& seen) {
  if (wide.empty() || wide.size() > 31) throw std::runtime_error("bad sheet name \"" + name + "\"");
  for (char16_t c : wide)
    if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']')
      throw std::runtime_error("bad sheet name \"" + name + "\"");
  std::u16string folded = wide;
  for (char16_t& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 'a' + 'A');
  if (!seen.insert(folded).second) throw std::runtime_error("two sheets named \"" + name + "\"");
}

}  // namespace

std::string BuildXls(const TWorkbook& book) {
  if (book.Sheets.empty()) throw std::runtime_error("a workbook needs a sheet");
  std::set<std::u16string> names;
  TSstBuilder sst;
  // Cells of each sheet as (row, column, string index or amount), in row
  // order.
  struct TCell {
    uint16_t Row, Col;
    uint32_t Sst;
    bool IsAmount;
    double Amount;
  };
  std::vector<std::vector<TCell>> cells(book.Sheets.size());
  // Per sheet, the larger of its width count and its longest row, capped below; this sets the
  // COLINFO records and the DIMENSIONS column bound.
  std::vector<size_t> columns(book.Sheets.size());
  for (size_t s = 0; s < book.Sheets.size(); ++s) {
    const TSheet& sheet = book.Sheets[s];
    CheckSheetName(sheet.Name, Utf16(sheet.Name), names);
    // Checked before any row index is cast to uint16_t for a cell.
    if (sheet.Rows.size() > kMaxSheetRows) throw std::runtime_error("sheet \"" + sheet.Name + "\" has too many rows");
    columns[s] = sheet.ColumnWidths.size();
    for (size_t r = 0; r < sheet.Rows.size(); ++r) {
      const auto& row = sheet.Rows[r];
      if (row.size() > kMaxSheetColumns)
        throw std::runtime_error("sheet \"" + sheet.Name + "\" has too many columns");
      columns[s] = std::max(columns[s], row.size());
      for (size_t c = 0; c < row.size(); ++c) {
        // Empty texts yield neither a cell record nor a string table entry.
        if (row[c].empty()) continue;
        // The limit counts UTF-16 units, so a character outside the basic plane counts as two.
        if (Utf16(row[c]).size() > kMaxXlsCellChars)
          throw std::runtime_error("cell " + std::to_string(c + 1) + " of row " + std::to_string(r + 1) + " of sheet \"" +
                                   sheet.Name + "\" is longer than 4000 characters, more than .xls files hold here");
        double amount = 0;
        // A cell becomes a number only when its column is flagged in AmountColumns and
        // AmountCellValue returns true for its text, leaving the number in `amount`; every other
        // cell goes into the string table.
        if (c < sheet.AmountColumns.size() && sheet.AmountColumns[c] && AmountCellValue(row[c], amount))
          cells[s].push_back({static_cast<uint16_t>(r), static_cast<uint16_t>(c), 0, true, amount});
        else
          cells[s].push_back({static_cast<uint16_t>(r), static_cast<uint16_t>(c), sst.Add(row[c]), false, 0});
      }
    }
    // Rows were already checked, but ColumnWidths alone may exceed the column limit.
    columns[s] = std::min(columns[s], kMaxSheetColumns);
  }

  std::string out;
  Record(out, kBof, Bof(0x0005));
  std::string d;
  Le16(d, 1200);  // texts are UTF-16
  Record(out, kCodePage, d);
  d.clear();
  for (uint16_t v : {360, 270, 14940, 9150, 0x0038, 0, 0, 1, 600}) Le16(d, v);
  Record(out, kWindow1, d);
  d.clear();
  Le16(d, 0);  // dates count from 1900
  Record(out, kDateMode, d);
  for (int i = 0; i < 4; ++i) Record(out, kFont, Font());
  // Fifteen style XFs occupy indexes 0 to 14, so the three cell XFs that follow land on 15,
  // kTextXf and kAmountXf.
  for (int i = 0; i < 15; ++i) Record(out, kXf, Xf(true, 0));
  Record(out, kXf, Xf(false, 0));
  Record(out, kXf, Xf(false, kFormatText));
  Record(out, kXf, Xf(false, kFormatAmount));
  d.clear();
  Le16(d, 0x8000);  // built-in style on XF 0
  d.push_back(0);   // Normal
  d.push_back(static_cast<char>(0xFF));
  Record(out, kStyle, d);
  std::vector<size_t> sheetOffsetAt;
  for (const TSheet& sheet : book.Sheets) {
    d.clear();
    Le32(d, 0);  // patched below
    d.push_back(sheet.Hidden ? 1 : 0);
    d.push_back(0);  // worksheet
    d += ShortString(Utf16(sheet.Name));
    // Points past the 4-byte record header at the zero placeholder that starts this BOUNDSHEET's
    // data.
    sheetOffsetAt.push_back(out.size() + 4);
    Record(out, kBoundSheet, d);
  }
  // Must come after every Add, and must be written straight into `out`, since the EXTSST offsets
  // are taken from `out.size()` as it is written.
  sst.Write(out);
  Record(out, kEof, {});

  // Only the first visible sheet is written as selected; when all sheets are hidden, none is.
  bool first = true;
  for (size_t s = 0; s < book.Sheets.size(); ++s) {
    const TSheet& sheet = book.Sheets[s];
    // The sheet's BOF starts at the current end of the stream, so that position fills the
    // placeholder before the BOF is written.
    Patch32(out, sheetOffsetAt[s], static_cast<uint32_t>(out.size()));
    Record(out, kBof, Bof(0x0010));
    // Each column gets its own COLINFO with the text XF, so what is later typed there stays text.
    // The width is in 1/256 of a character, capped at 255, defaulting to 10: a width of 12.5
    // becomes 3200.
    for (size_t c = 0; c < columns[s]; ++c) {
      double width = c < sheet.ColumnWidths.size() && sheet.ColumnWidths[c] > 0 ? sheet.ColumnWidths[c] : 10;
      d.clear();
      Le16(d, static_cast<uint16_t>(c));
      Le16(d, static_cast<uint16_t>(c));
      Le16(d, static_cast<uint16_t>(std::min(255.0, width) * 256));
      Le16(d, kTextXf);
      Le16(d, 0);
      Le16(d, 0);
      Record(out, kColInfo, d);
    }
    d.clear();
    // Cells were collected in row order, so the last one has the highest row; both bounds are one
    // past the last row and column used, and a sheet without cells gets zeros.
    uint32_t lastRow = cells[s].empty() ? 0 : cells[s].back().Row + 1u;
    Le32(d, 0);
    Le32(d, lastRow);
    Le16(d, 0);
    Le16(d, static_cast<uint16_t>(cells[s].empty() ? 0 : columns[s]));
    Le16(d, 0);
    Record(out, kDimensions, d);
    for (const TCell& cell : cells[s]) {
      d.clear();
      Le16(d, cell.Row);
      Le16(d, cell.Col);
      if (cell.IsAmount) {
        Le16(d, kAmountXf);
        uint64_t bits = 0;
        // The double's bits go out low word first through shifts, so the bytes are little-endian
        // whatever the host's byte order.
        std::memcpy(&bits, &cell.Amount, sizeof bits);
        Le32(d, static_cast<uint32_t>(bits));
        Le32(d, static_cast<uint32_t>(bits >> 32));
        Record(out, kNumber, d);
        continue;
      }
      Le16(d, kTextXf);
      Le32(d, cell.Sst);
      Record(out, kLabelSst, d);
    }
    d.clear();
    bool selected = first && !sheet.Hidden;
    if (selected) first = false;
    // The two values differ only in bits 0x0200 and 0x0400, which are set for the selected sheet
    // alone.
    Le16(d, selected ? 0x06B6 : 0x00B6);
    Le16(d, 0);
    Le16(d, 0);
    Le16(d, 0x40);
    Le16(d, 0);
    Le16(d, 0);
    Le16(d, 0);
    Le32(d, 0);
    Record(out, kWindow2, d);
    Record(out, kEof, {});
  }
  return BuildCompoundFile("Workbook", out);
}

// All bytes are built, and every check has thrown if it will, before the file is opened. Commit is
// called only after the whole buffer is written.
void WriteXls(const std::string& path, const TWorkbook& book) {
  std::string bytes = BuildXls(book);
  TAtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}
