/*
 * Serializes a workbook into the little-endian block, and reads one back through TReader. TReader
 * keeps a cursor into the block and throws on any read past its end. Its Count checks a declared
 * count against the bytes left before any vector is sized. Decoding accepts versions 1 and 2 and
 * requires every byte to be used.
 */
#include "hostlibs/excel/WorkbookBlock.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::string_view kMagic("QLWB", 4);
// Version 2 added the amount columns; a version 1 block has none.
constexpr uint8_t kVersion = 2;

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

class TReader {
 public:
  explicit TReader(std::string_view data) : data_(data) {}

  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(data_[pos_++]);
  }
  std::string Text() {
    uint32_t n = U32();
    Need(n);
    std::string s(data_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // A count of items that each take at least `minBytes`: one larger than
  // what is left cannot be right, and must not size a vector.
  uint32_t Count(size_t minBytes) {
    uint32_t n = U32();
    // E.g. with 10 bytes left and 4 bytes per item, a count above 2 is refused.
    if (minBytes > 0 && n > (data_.size() - pos_) / minBytes) Fail();
    return n;
  }
  std::string_view Take(size_t n) {
    Need(n);
    std::string_view s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  bool AtEnd() const { return pos_ == data_.size(); }

 private:
  void Need(size_t n) const {
    // pos_ never passes data_.size(), so the subtraction cannot wrap.
    if (data_.size() - pos_ < n) Fail();
  }
  [[noreturn]] static void Fail() { throw std::runtime_error("damaged workbook block"); }

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeWorkbook(const TWorkbook& book) {
  std::string out(kMagic);
  out.push_back(static_cast<char>(kVersion));
  PutU32(out, static_cast<uint32_t>(book.Sheets.size()));
  for (const TSheet& sheet : book.Sheets) {
    PutText(out, sheet.Name);
    out.push_back(sheet.Hidden ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(sheet.ColumnWidths.size()));
    for (double w : sheet.ColumnWidths)
      PutU32(out, w > 0 && w < 1e6 ? static_cast<uint32_t>(std::lround(w * 100)) : 0);
    PutU32(out, static_cast<uint32_t>(sheet.AmountColumns.size()));
    for (bool amount : sheet.AmountColumns) out.push_back(amount ? 1 : 0);
    PutU32(out, static_cast<uint32_t>(sheet.Rows.size()));
    for (const auto& row : sheet.Rows) {
      PutU32(out, static_cast<uint32_t>(row.size()));
      for (const std::string& cell : row) PutText(out, cell);
    }
  }
  return out;
}

TWorkbook DecodeWorkbook(std::string_view block) {
  TReader in(block);
  if (in.Take(kMagic.size()) != kMagic) throw std::runtime_error("not a workbook block");
  const uint8_t version = in.U8();
  if (version < 1 || version > kVersion) throw std::runtime_error("not a workbook block");
  TWorkbook book;
  // 13 bytes is the least a sheet takes: name length 4, hidden flag 1, width count 4 and row count
  // 4.
  uint32_t sheets = in.Count(13);
  book.Sheets.resize(sheets);
  for (TSheet& sheet : book.Sheets) {
    sheet.Name = in.Text();
    sheet.Hidden = in.U8() != 0;
    uint32_t widths = in.Count(4);
    sheet.ColumnWidths.reserve(widths);
    for (uint32_t i = 0; i < widths; ++i) sheet.ColumnWidths.push_back(in.U32() / 100.0);
    // Version 1 blocks leave AmountColumns empty, so no column is treated as amounts.
    if (version >= 2) {
      uint32_t amounts = in.Count(1);
      sheet.AmountColumns.reserve(amounts);
      for (uint32_t i = 0; i < amounts; ++i) sheet.AmountColumns.push_back(in.U8() != 0);
    }
    // Each row takes at least its 4-byte cell count, and each cell at least its 4-byte text
    // length.
    uint32_t rows = in.Count(4);
    sheet.Rows.resize(rows);
    for (auto& row : sheet.Rows) {
      uint32_t cells = in.Count(4);
      row.reserve(cells);
      for (uint32_t c = 0; c < cells; ++c) row.push_back(in.Text());
    }
  }
  // Trailing bytes mean a block of another form or length, so they are refused like a cut one.
  if (!in.AtEnd()) throw std::runtime_error("damaged workbook block");
  return book;
}
