#include "hostlibs/filemanage/BatchWorkbook.h"

#include <stdexcept>

#include "contracts/FileManageContract.h"
#include "core/FieldOrder.h"
#include "hostlibs/excel/Spreadsheet.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return QLString(a).Trim().UpperCase() == QLString(b).Trim().UpperCase();
}

// A spreadsheet keeps an amount as a number, which reads back as its
// shortest text ("1234.5", "12"): the amount's two decimals are put back.
// Any other text is left as the operator wrote it, for the import's checks.
std::string AmountText(const std::string& cell) {
  double value = 0;
  if (!AmountCellValue(cell, value)) return cell;
  const size_t dot = cell.find('.');
  if (dot == std::string::npos) return cell + ".00";
  return cell.size() - dot == 2 ? cell + "0" : cell;
}

bool IsEmptyRow(const std::vector<std::string>& row) {
  for (const std::string& cell : row)
    if (!cell.empty()) return false;
  return true;
}

}  // namespace

TWorkbook BuildBatchWorkbook(const TFormatLayout& layout, const QLProperty& header, const QLPropertyVector& records) {
  TWorkbook book;
  TSheet data;
  data.Name = layout.Sheet.empty() ? layout.Name : layout.Sheet;
  std::vector<std::string> heading;
  for (const TFormatColumn& column : layout.Columns) {
    heading.push_back(column.Caption.empty() ? column.Field : column.Caption);
    data.ColumnWidths.push_back(column.Width);
    data.AmountColumns.push_back(column.Amount);
  }
  data.Rows.reserve(records.size() + 1);
  data.Rows.push_back(std::move(heading));
  for (const QLProperty& record : records) {
    std::vector<std::string> row;
    row.reserve(layout.Columns.size());
    for (const TFormatColumn& column : layout.Columns) row.push_back(record.GetValue(column.Field));
    data.Rows.push_back(std::move(row));
  }
  book.Sheets.push_back(std::move(data));

  TSheet head;
  head.Name = kHeaderSheet;
  head.Hidden = true;
  head.ColumnWidths = {14, 30};
  for (const auto& [key, value] : header) head.Rows.push_back({key, value});
  book.Sheets.push_back(std::move(head));
  return book;
}

void ReadBatchWorkbook(TWorkbook book, const TFormatLayout& layout, QLProperty& header, QLPropertyVector& records) {
  TSheet* data = nullptr;
  const TSheet* head = nullptr;
  for (TSheet& sheet : book.Sheets) {
    if (SameName(sheet.Name, kHeaderSheet)) {
      if (head == nullptr) head = &sheet;
    } else if (!layout.Sheet.empty() && SameName(sheet.Name, layout.Sheet)) {
      data = &sheet;
    }
  }
  if (data == nullptr)
    for (TSheet& sheet : book.Sheets)
      if (!SameName(sheet.Name, kHeaderSheet)) {
        data = &sheet;
        break;
      }
  if (data == nullptr) throw std::runtime_error("the workbook has no data sheet");

  QLProperty readHeader;
  if (head != nullptr)
    for (const auto& row : head->Rows) {
      if (row.empty()) continue;
      QLString key = QLString(row[0]).Trim();
      if (!key.empty()) readHeader[key] = row.size() > 1 ? row[1] : std::string();
    }

  size_t first = 0;
  while (first < data->Rows.size() && IsEmptyRow(data->Rows[first])) ++first;
  // For each cell of the heading row, the column of the layout it names.
  std::vector<int> columnOf;
  bool anyColumn = false;
  if (first < data->Rows.size())
    for (const std::string& heading : data->Rows[first]) {
      columnOf.push_back(layout.ColumnOf(heading));
      anyColumn = anyColumn || columnOf.back() >= 0;
    }
  if (!anyColumn)
    throw std::runtime_error("the first row of sheet \"" + data->Name + "\" names no column of format " + layout.Name);
  // A column the operator filled in is never dropped in silence: the
  // headings that name no column of the layout are listed in the header
  // (KV_FM_IGNORED_HEADINGS), with their cells, for the caller to tell.
  QLString ignored;
  for (size_t c = 0; c < columnOf.size(); ++c) {
    const QLString heading = QLString(data->Rows[first][c]).Trim();
    if (columnOf[c] >= 0 || heading.empty()) continue;
    if (!ignored.empty()) ignored += "，";
    ignored += "单元格" + CellName(first, c) + "“" + heading + "”";
  }

  TFieldOrder order;
  for (size_t c = 0; c < columnOf.size(); ++c)
    if (columnOf[c] >= 0) order.Add(layout.Columns[columnOf[c]].Field, c);
  order.Sort();
  QLPropertyVector read;
  read.reserve(data->Rows.size() - first);
  for (size_t r = first + 1; r < data->Rows.size(); ++r) {
    auto& row = data->Rows[r];
    bool any = false;
    order.ForEach(row.size(), [&](const QLString&, size_t c) { any = any || !row[c].empty(); });
    if (!any) continue;
    // The cells move into the record: the workbook is ours.
    order.Fill(read.emplace_back(), row.size(), [&](size_t c) {
      return layout.Columns[columnOf[c]].Amount ? QLString(AmountText(row[c])) : QLString(std::move(row[c]));
    });
  }
  if (!ignored.empty()) readHeader[KV_FM_IGNORED_HEADINGS] = ignored;
  header = std::move(readHeader);
  records = std::move(read);
}
