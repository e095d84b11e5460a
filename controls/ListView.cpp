/*
 * Keeps a list's columns and rows in plain vectors and reports each change through Notify with the
 * property and, where one row or column changed, its index, so a renderer can redraw just that
 * part. Each row carries its record with check, selection and highlight flags, and itemIndex_
 * follows the focused record as rows are inserted, deleted or replaced. Column types come first
 * from keyTypes_, set per key, then from a fixed table of system record keys. Totals feed
 * SummaryText, and the pop-up actions build tab-separated text or an HTML table from the same
 * visible columns and hand it to ControlScreen() for the clipboard, printing and saving.
 */
#include "controls/ListView.h"

#include <fstream>

#include "controls/ControlScreen.h"
#include "controls/DecimalSum.h"
#include "core/HtmlText.h"
#include "controls/MessagePool.h"
#include "core/NeverDestroyed.h"
#include "format/AmountFormat.h"

namespace {

// Puts the count in place of each "%d" of a message text: "%d rows" with 3 becomes "3 rows".
QLString WithCount(const QLString& text, int count) { return text.Replace("%d", QLString::FromInt(count)); }

// A cell holding a tab or a line break would shift the columns of the
// copied text; those become blanks.
QLString FlatCell(const QLString& text) {
  QLString out = text;
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// Record keys that mean the same in every window and every reply: what their
// values are decides how a list sorts and shows them.
TTextType RecordKeyType(const QLString& key) {
  // Keys are matched by equality with the whole key; any key not in the table is plain text
  // (ttAny).
  static const std::pair<const char*, TTextType> kKeys[] = {
      {"TRSAMT", ttCurrency},  {"TRSAMTNM", ttCurrency}, {"WAGMNY", ttCurrency},  {"CDCAMT", ttCurrency},
      {"CDCTAM", ttCurrency},  {"PLNAMTNM", ttCurrency}, {"OPRDAT", ttDate},      {"REQDAT", ttDate},
      {"INTDAT", ttDate},      {"TRSDAT", ttDate},       {"CLTACC", ttAccountNo}, {"INNACC", ttAccountNo},
      {"REVACC", ttAccountNo}, {"OTHACC", ttAccountNo},  {"BACNBR", ttAccountNo}, {"ACTNBR", ttAccountNo},
  };
  for (const auto& [name, type] : kKeys)
    if (key == name) return type;
  return ttAny;
}

}  // namespace

TQLListView::TQLListView(QLString name) : TQLControl(TControlKind::ListView, std::move(name)) {}

void TQLListView::SetCheckBoxes(bool on) {
  if (checkBoxes_ == on) return;
  checkBoxes_ = on;
  // Turning check boxes off clears every row's check so Checked and the checked totals report
  // none; OnItemChecked is not called for these rows.
  if (!on)
    for (TRow& row : rows_) row.Checked = false;
  Notify(TControlProperty::Rows);
}

void TQLListView::SetColumns(const QLString& keys, const QLStringVector& captions) {
  columns_.clear();
  size_t start = 0;
  // The loop runs while start <= size so that a key after the last ";" is still read; an empty
  // text gives one empty key, which is skipped, leaving no columns.
  while (start <= keys.size()) {
    size_t at = keys.find(';', start);
    QLString key = QLString(keys.substr(start, at == std::string::npos ? std::string::npos : at - start)).Trim();
    if (!key.empty()) {
      TListColumn column;
      column.Key = key;
      size_t index = columns_.size();
      // Captions go by the count of columns made so far, not by position in `keys`: "A;;B" with
      // captions {"x","y"} titles A with x and B with y.
      column.Caption = index < captions.size() ? captions[index] : key;
      // The type comes from the key, so a type set earlier by SetColumnType carries over to
      // columns made anew.
      column.Type = TypeOfKey(key);
      columns_.push_back(column);
    }
    if (at == std::string::npos) break;
    start = at + 1;
  }
  Notify(TControlProperty::Columns);
}

// The first column with the key wins when a key is shown twice.
int TQLListView::ColumnIndex(const QLString& key) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].Key == key) return static_cast<int>(i);
  return -1;
}

void TQLListView::SetColumnCaption(int column, const QLString& caption) {
  // Out-of-range indices are ignored; each change notifies with the column's index.
  if (column < 0 || column >= ColumnCount()) return;
  columns_[static_cast<size_t>(column)].Caption = caption;
  Notify(TControlProperty::Columns, column);
}

void TQLListView::SetColumnVisible(int column, bool visible) {
  if (column < 0 || column >= ColumnCount()) return;
  columns_[static_cast<size_t>(column)].Visible = visible;
  Notify(TControlProperty::Columns, column);
}

void TQLListView::SetColumnAlignment(int column, TAlignment alignment) {
  if (column < 0 || column >= ColumnCount()) return;
  columns_[static_cast<size_t>(column)].Alignment = alignment;
  Notify(TControlProperty::Columns, column);
}

TTextType TQLListView::TypeOfKey(const QLString& key) const {
  // Settings made through SetColumnType take precedence over the fixed record-key table.
  for (const auto& [typed, type] : keyTypes_)
    if (typed == key) return type;
  return RecordKeyType(key);
}

void TQLListView::SetColumnType(const QLString& key, TTextType type) {
  bool known = false;
  // Every stored entry for the key is updated, or one is added, so the type also reaches columns
  // made later.
  for (auto& [typed, was] : keyTypes_)
    if (typed == key) {
      was = type;
      known = true;
    }
  if (!known) keyTypes_.emplace_back(key, type);
  const int column = ColumnIndex(key);
  // Only the first column showing the key is retyped, and nothing is notified when no column shows
  // the key or its type is already `type`.
  if (column < 0 || columns_[static_cast<size_t>(column)].Type == type) return;
  columns_[static_cast<size_t>(column)].Type = type;
  Notify(TControlProperty::Columns, column);
}

TTextType TQLListView::ColumnType(int column) const {
  if (column < 0 || column >= ColumnCount()) return ttAny;
  const TListColumn& c = columns_[static_cast<size_t>(column)];
  // An untyped column showing the summary's amount key answers ttCurrency while its stored Type
  // stays ttAny, so a later SetSummary changes the answer without touching the column.
  if (c.Type == ttAny && !amountKey_.empty() && c.Key == amountKey_) return ttCurrency;
  return c.Type;
}

QLString TQLListView::ColumnKeys() const {
  QLString out;
  for (const TListColumn& column : columns_) {
    if (!out.empty()) out += "; ";
    out += column.Key;
  }
  return out;
}

QLPropertyVector TQLListView::Rows() const {
  QLPropertyVector out;
  out.reserve(rows_.size());
  for (const TRow& row : rows_) out.push_back(row.Record);
  return out;
}

int TQLListView::AddRow(const QLProperty& record, bool checked) {
  // Appending goes through InsertRow so the same notification and focus handling apply.
  InsertRow(RowCount(), record, checked);
  return RowCount() - 1;
}

void TQLListView::InsertRow(int row, const QLProperty& record, bool checked) {
  // Positions are clamped: -5 inserts first, RowCount()+3 appends.
  if (row < 0) row = 0;
  if (row > RowCount()) row = RowCount();
  // A row is stored checked only while check boxes are on.
  rows_.insert(rows_.begin() + row, TRow{record, checkBoxes_ && checked, false, false});
  // The focus stays on its record: focus on 2, insert at 1, focus becomes 3; no focus (-1) stays
  // -1.
  if (itemIndex_ >= row) ++itemIndex_;
  Notify(TControlProperty::RowInserted, row);
}

void TQLListView::SetRow(int row, const QLProperty& record) {
  if (row < 0 || row >= RowCount()) return;
  // Only the record is replaced; the row's check, selection and highlight flags stay.
  rows_[static_cast<size_t>(row)].Record = record;
  Notify(TControlProperty::RowChanged, row);
}

void TQLListView::SetCell(int row, const QLString& key, const QLString& value) {
  if (row < 0 || row >= RowCount()) return;
  rows_[static_cast<size_t>(row)].Record[key] = value;
  Notify(TControlProperty::RowChanged, row);
}

void TQLListView::DeleteRow(int row) {
  if (row < 0 || row >= RowCount()) return;
  rows_.erase(rows_.begin() + row);
  // Deleting the focused row leaves no focus rather than moving it to a neighbour; a focus below
  // the deleted row shifts up by one.
  if (itemIndex_ == row)
    itemIndex_ = -1;
  else if (itemIndex_ > row)
    --itemIndex_;
  Notify(TControlProperty::RowRemoved, row);
}

void TQLListView::SetRows(const QLPropertyVector& records, bool checked) {
  rows_.clear();
  rows_.reserve(records.size());
  // All flags and the focus are dropped, and one Rows notification replaces one per row.
  for (const QLProperty& record : records) rows_.push_back(TRow{record, checkBoxes_ && checked, false, false});
  itemIndex_ = -1;
  Notify(TControlProperty::Rows);
}

void TQLListView::Clear() { SetRows({}); }

QLString TQLListView::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return QLString();
  // Hidden columns still answer; the value is looked up under the column's key in the row's
  // record.
  return Row(row).GetValue(columns_[static_cast<size_t>(column)].Key);
}

bool TQLListView::Checked(int row) const {
  return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].Checked;
}

bool TQLListView::Highlighted(int row) const {
  return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].Highlighted;
}

void TQLListView::SetHighlighted(int row, bool highlighted) {
  if (row < 0 || row >= RowCount() || rows_[static_cast<size_t>(row)].Highlighted == highlighted) return;
  rows_[static_cast<size_t>(row)].Highlighted = highlighted;
  Notify(TControlProperty::RowChanged, row);
}

void TQLListView::SetChecked(int row, bool checked) {
  // Refused while check boxes are off; OnItemChecked runs after the notification and only when the
  // check really changed.
  if (!checkBoxes_ || row < 0 || row >= RowCount()) return;
  TRow& r = rows_[static_cast<size_t>(row)];
  if (r.Checked == checked) return;
  r.Checked = checked;
  Notify(TControlProperty::RowChecked, row);
  if (OnItemChecked) OnItemChecked(*this, row);
}

void TQLListView::CheckAll(bool checked) {
  if (!checkBoxes_) return;
  // Each row goes through SetChecked, so every changed row notifies and fires OnItemChecked on its
  // own.
  for (int row = 0; row < RowCount(); ++row) SetChecked(row, checked);
}

int TQLListView::CheckedCount() const { return static_cast<int>(CheckedIndices().size()); }

std::vector<int> TQLListView::CheckedIndices() const {
  std::vector<int> out;
  for (int row = 0; row < RowCount(); ++row)
    if (rows_[static_cast<size_t>(row)].Checked) out.push_back(row);
  return out;
}

QLPropertyVector TQLListView::CheckedRows() const {
  QLPropertyVector out;
  for (int row : CheckedIndices()) out.push_back(Row(row));
  return out;
}

void TQLListView::SetItemIndex(int row) {
  // Any index outside -1..RowCount()-1 becomes -1. Without MultiSelect only `row` ends selected;
  // with it, rows already selected stay so while some row is focused, and -1 deselects every row.
  if (row < -1 || row >= RowCount()) row = -1;
  // Flag changes also count, so focusing the same row again still notifies when other selections
  // were cleared.
  bool changed = row != itemIndex_;
  for (int i = 0; i < RowCount(); ++i) {
    TRow& r = rows_[static_cast<size_t>(i)];
    bool selected = i == row || (MultiSelect && r.Selected && row >= 0);
    if (r.Selected != selected) {
      r.Selected = selected;
      changed = true;
    }
  }
  itemIndex_ = row;
  if (!changed) return;
  Notify(TControlProperty::Selection, row);
  if (OnSelectItem) OnSelectItem(*this, row);
}

bool TQLListView::Selected(int row) const {
  return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].Selected;
}

void TQLListView::SetSelected(int row, bool selected) {
  if (row < 0 || row >= RowCount()) return;
  if (!MultiSelect) {
    // Without MultiSelect this defers to SetItemIndex: selecting focuses the row, deselecting the
    // focused row clears the focus, deselecting another row re-applies the current focus.
    SetItemIndex(selected ? row : (row == itemIndex_ ? -1 : itemIndex_));
    return;
  }
  TRow& r = rows_[static_cast<size_t>(row)];
  if (r.Selected == selected) return;
  r.Selected = selected;
  // With MultiSelect the row last selected becomes the focus; deselecting the focused row leaves
  // none even while other rows stay selected.
  if (selected) itemIndex_ = row;
  else if (itemIndex_ == row) itemIndex_ = -1;
  Notify(TControlProperty::Selection, row);
  // OnSelectItem runs only for a row being selected, not for one being deselected.
  if (OnSelectItem && selected) OnSelectItem(*this, row);
}

std::vector<int> TQLListView::SelectedIndices() const {
  std::vector<int> out;
  for (int row = 0; row < RowCount(); ++row)
    if (rows_[static_cast<size_t>(row)].Selected) out.push_back(row);
  return out;
}

void TQLListView::SetSummary(const QLString& amountKey, const QLString& currencyKey) {
  amountKey_ = amountKey;
  currencyKey_ = currencyKey;
  // Rows is notified so views redraw the amount column and the summary line.
  Notify(TControlProperty::Rows);
}

std::vector<TCurrencyTotal> TQLListView::Totals(bool checkedOnly) const {
  std::vector<TCurrencyTotal> totals;
  std::vector<TDecimalSum> sums;
  // Rows are grouped by the currency column's value in order of first appearance, with each exact
  // sum kept in `sums` at the same index; without a currency key all rows form one group with an
  // empty currency.
  if (amountKey_.empty()) return totals;
  for (const TRow& row : rows_) {
    if (checkedOnly && !row.Checked) continue;
    QLString currency = currencyKey_.empty() ? QLString() : row.Record.GetValue(currencyKey_);
    size_t index = 0;
    while (index < totals.size() && totals[index].Currency != currency) ++index;
    if (index == totals.size()) {
      totals.push_back(TCurrencyTotal{currency, 0, QLString(), 0});
      sums.emplace_back();
    }
    ++totals[index].Count;
    // A row whose amount cannot be read still counts in Count, adds nothing, and is counted in
    // Unreadable.
    if (!sums[index].Add(row.Record.GetValue(amountKey_))) ++totals[index].Unreadable;
  }
  for (size_t i = 0; i < totals.size(); ++i) {
    // Two decimals at least, as amounts are shown; more when a row had more.
    QLString exact = sums[i].Currency();
    size_t point = exact.find('.');
    size_t decimals = point == std::string::npos ? 0 : exact.size() - point - 1;
    // "1234.5" has one decimal and becomes "1234.50"; "-3" has none and becomes "-3.00";
    // "1234.505" keeps its three.
    if (decimals < 2) {
      if (point == std::string::npos) exact += ".";
      exact.append(2 - decimals, '0');
    }
    totals[i].Amount = exact;
  }
  return totals;
}

QLString TQLListView::SummaryText(bool checkedOnly) const {
  // The count comes from CheckedCount or RowCount, not from the totals, so rows with unreadable
  // amounts are included.
  int count = checkedOnly ? CheckedCount() : RowCount();
  // Message FMCOM31 serves checked rows and FMCOM32 all rows; its "%d" takes the count.
  QLString text = WithCount(GetMessage(checkedOnly ? "FMCOM31" : "FMCOM32", Language), count);
  for (const TCurrencyTotal& total : Totals(checkedOnly)) {
    text += " ";
    if (!total.Currency.empty()) text += total.Currency + ":";
    // Each currency group adds " currency:count/amount", the amount formatted by CurrencyToStrF
    // with two decimals; an empty currency drops the "currency:" part.
    text += QLString::FromInt(total.Count) + "/" + CurrencyToStrF(total.Amount, 2);
  }
  return text;
}

const std::vector<TListAction>& TQLListView::PopupActions() {
  // One list shared by every view, in menu order; the check actions stay listed even without check
  // boxes, and RunAction returns false for them.
  static const std::vector<TListAction> actions = {
      TListAction::CopySelected, TListAction::CopyAll,  TListAction::CheckAll,
      TListAction::UncheckAll,   TListAction::PrintAll, TListAction::SaveAll,
      TListAction::PrintChecked, TListAction::SaveChecked, TListAction::AdjustColumns};
  return actions;
}

QLString TQLListView::ActionCaption(TListAction action) const {
  const char* code = "";
  // Each action maps to a message code looked up in the list's language.
  switch (action) {
    case TListAction::CopySelected: code = "FMCOM56"; break;
    case TListAction::CopyAll: code = "FMCOM57"; break;
    case TListAction::CheckAll: code = "FMCOM58"; break;
    case TListAction::UncheckAll: code = "FMCOM59"; break;
    case TListAction::PrintAll: code = "FMCOM60"; break;
    case TListAction::SaveAll: code = "FMCOM61"; break;
    case TListAction::PrintChecked: code = "FMCOM64"; break;
    case TListAction::SaveChecked: code = "FMCOM65"; break;
    case TListAction::AdjustColumns: code = "FMCOM66"; break;
  }
  return GetMessage(code, Language);
}

std::vector<int> TQLListView::AllIndices() const {
  std::vector<int> out;
  for (int row = 0; row < RowCount(); ++row) out.push_back(row);
  return out;
}

TQLListView::TPrintHook& TQLListView::PrintHook() {
  // One hook shared by every list, held in a function-local static created on first use.
  static TNeverDestroyed<TPrintHook> hook;
  return *hook;
}

void TQLListView::SetPrintHook(TPrintHook hook) { PrintHook() = std::move(hook); }

bool TQLListView::RunAction(TListAction action) {
  switch (action) {
    case TListAction::CopySelected: {
      std::vector<int> rows = SelectedIndices();
      // Only selected rows are copied; with none, nothing reaches the clipboard.
      if (rows.empty()) return false;
      ControlScreen().SetClipboardText(RowsText(rows));
      return true;
    }
    case TListAction::CopyAll:
      // The caption line is copied even from an empty list.
      ControlScreen().SetClipboardText(RowsText(AllIndices()));
      return true;
    case TListAction::CheckAll:
    case TListAction::UncheckAll:
      if (!checkBoxes_) return false;
      CheckAll(action == TListAction::CheckAll);
      return true;
    case TListAction::PrintAll:
    case TListAction::PrintChecked: {
      const std::vector<int> rows = PrintRows(action == TListAction::PrintChecked);
      // A set hook takes over printing entirely; RowsHtml is built only without one. Printing
      // reports true even with no rows to print.
      if (PrintHook())
        PrintHook()(*this, rows);
      else
        ControlScreen().PrintHtml(Title, RowsHtml(rows));
      return true;
    }
    // Saving asks the screen for a file and reports the outcome in a message.
    case TListAction::SaveAll: return SaveThroughScreen(AllIndices());
    case TListAction::SaveChecked: return SaveThroughScreen(CheckedIndices());
    case TListAction::AdjustColumns:
      // Column choices are remembered under the list's title; without one
      // there is nothing to remember them by.
      if (Title.empty()) {
        ControlScreen().ShowMessage(GetMessage("FMCOM67", Language), false);
        return false;
      }
      if (!OnAdjustColumns) return false;
      OnAdjustColumns(*this);
      return true;
  }
  return false;
}

QLString TQLListView::RowsText(const std::vector<int>& rows) const {
  QLString out;
  bool first = true;
  // Title line and cells use the same visibility filter and column order, so captions stay over
  // their values.
  for (const TListColumn& column : columns_) {
    if (!column.Visible) continue;
    if (!first) out += "\t";
    out += FlatCell(column.Caption);
    first = false;
  }
  out += "\r\n";
  for (int row : rows) {
    // Indices outside the list are skipped, not reported.
    if (row < 0 || row >= RowCount()) continue;
    first = true;
    for (int c = 0; c < ColumnCount(); ++c) {
      if (!columns_[static_cast<size_t>(c)].Visible) continue;
      if (!first) out += "\t";
      out += FlatCell(CellText(row, c));
      first = false;
    }
    out += "\r\n";
  }
  return out;
}

QLString TQLListView::RowsHtml(const std::vector<int>& rows) const {
  // The page declares GBK because its texts are in the operator's character set; the title,
  // captions and cells are all escaped with HtmlEscaped.
  QLString out = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\"><title>";
  out += HtmlEscaped(Title) + "</title></head><body>";
  if (!Title.empty()) out += "<h3>" + HtmlEscaped(Title) + "</h3>";
  out += "<table border=\"1\" cellspacing=\"0\"><tr>";
  for (const TListColumn& column : columns_)
    if (column.Visible) out += "<th>" + HtmlEscaped(column.Caption) + "</th>";
  out += "</tr>";
  for (int row : rows) {
    if (row < 0 || row >= RowCount()) continue;
    out += "<tr>";
    for (int c = 0; c < ColumnCount(); ++c) {
      const TListColumn& column = columns_[static_cast<size_t>(c)];
      if (!column.Visible) continue;
      // Right-justified columns keep their alignment in the printed table; other alignments use
      // the table's default.
      out += column.Alignment == taRightJustify ? "<td align=\"right\">" : "<td>";
      out += HtmlEscaped(CellText(row, c)) + "</td>";
    }
    out += "</tr>";
  }
  out += "</table></body></html>";
  return out;
}

bool TQLListView::SaveRows(const std::vector<int>& rows, const QLString& path) const {
  // Binary mode writes the CR LF of RowsText unchanged; trunc replaces any existing file.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  QLString text = RowsText(rows);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  // The stream is checked after close so that a failed write or flush also returns false.
  return static_cast<bool>(file);
}

bool TQLListView::SaveThroughScreen(const std::vector<int>& rows) {
  QLString path;
  // The suggested name is Title + ".txt", or "list.txt" without a title; a cancelled chooser
  // returns false with no message.
  if (!ControlScreen().ChooseSaveFile("Text files (*.txt)|*.txt", Title.empty() ? QLString("list.txt") : Title + ".txt",
                                      path))
    return false;
  bool saved = SaveRows(rows, path);
  ControlScreen().ShowMessage(GetMessage(saved ? "FMCOM62" : "FMCOM63", Language), !saved);
  return saved;
}

bool TQLListView::DblClick() {
  // Hidden or disabled lists and lists without a focused row refuse the double-click.
  if (!Showing() || !EffectivelyEnabled() || itemIndex_ < 0) return false;
  if (OnDblClick) OnDblClick(*this);
  // True once accepted, whether or not an OnDblClick handler is set.
  return true;
}
