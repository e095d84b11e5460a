#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "controls/Control.h"
#include "controls/LanguageType.h"
#include "controls/TextFormat.h"
#include "core/QLPropertyVector.h"
#include "core/QLStringVector.h"

// One column of a list: the record key it shows and its title.
struct TListColumn {
  QLString Key;
  QLString Caption;
  int Width = 100;
  TAlignment Alignment = taLeftJustify;
  bool Visible = true;
  // What the column's values are, so that a view sorts and shows them by
  // value: ttCurrency (amounts as the module formats them), ttDate
  // ("yyyymmdd" or "yyyy-mm-dd"), ttAccountNo; ttAny for plain text.
  TTextType Type = ttAny;
};

// The rows of one currency in a list's summary.
struct TCurrencyTotal {
  QLString Currency;   // the currency column's value ("人民币")
  int Count = 0;       // rows
  QLString Amount;     // exact sum in currency form ("1234.50")
  int Unreadable = 0;  // rows counted whose amount is no amount (not summed)
};

// The entries of a list's pop-up menu.
enum class TListAction {
  CopySelected,
  CopyAll,
  CheckAll,
  UncheckAll,
  PrintAll,
  SaveAll,
  PrintChecked,
  SaveChecked,
  AdjustColumns,
};

// A list of records, one row per record (a QLProperty holding at least the
// keys of the columns), each row with an optional check box. Columns come
// from a key list ("REVNAM; REVACC; WAGMNY"); a cell shows the record's
// value under its column's key. The summary line totals an amount column
// per currency, for all rows and for the checked rows, with exact decimal
// sums.
//
// The pop-up actions copy, check, print and save rows; what they need of
// the screen goes through ControlScreen() (controls/ControlScreen.h).
class KV_EXPORT TQLListView : public TQLControl {
 public:
  explicit TQLListView(QLString name = QLString());
  QLString ClassName() const override { return "TQLListView"; }
  bool TabStop() const override { return true; }

  // The list's title, used for printing and required for adjusting the
  // columns.
  QLString Title;
  TLanguageType Language = ltGB;
  bool MultiSelect = false;

  bool CheckBoxes() const { return checkBoxes_; }
  void SetCheckBoxes(bool on);

  // Columns. `keys` is split at ";" and each key trimmed; empty keys are
  // skipped. Captions go to the columns by position; a column without one
  // is titled by its key.
  void SetColumns(const QLString& keys, const QLStringVector& captions = {});
  const std::vector<TListColumn>& Columns() const { return columns_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // -1 when no column shows `key`.
  int ColumnIndex(const QLString& key) const;
  void SetColumnCaption(int column, const QLString& caption);
  void SetColumnVisible(int column, bool visible);
  void SetColumnAlignment(int column, TAlignment alignment);
  // The kind of value under `key`. It stays with the key when the columns
  // are set anew (the operator's column choice). Without a setting a column
  // takes the type the system's record keys have (TRSAMT an amount, OPRDAT
  // a date, REVACC an account ...), and the summary's amount column is an
  // amount.
  void SetColumnType(const QLString& key, TTextType type);
  TTextType ColumnType(int column) const;
  // The keys of the columns joined by "; " (the form SetColumns reads).
  QLString ColumnKeys() const;

  // Rows.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  const QLProperty& Row(int row) const { return rows_.at(static_cast<size_t>(row)).Record; }
  QLPropertyVector Rows() const;
  // Returns the new row's index.
  int AddRow(const QLProperty& record, bool checked = false);
  void InsertRow(int row, const QLProperty& record, bool checked = false);
  void SetRow(int row, const QLProperty& record);
  // Sets one value of a row's record.
  void SetCell(int row, const QLString& key, const QLString& value);
  void DeleteRow(int row);
  void SetRows(const QLPropertyVector& records, bool checked = false);
  void Clear();
  // The text of a cell; empty outside the list.
  QLString CellText(int row, int column) const;

  // Checks. Without check boxes no row is checked.
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  void CheckAll(bool checked);
  int CheckedCount() const;

  // A row the operator must notice (a payment that may be a duplicate):
  // drawn in red. Replacing the rows clears it.
  bool Highlighted(int row) const;
  void SetHighlighted(int row, bool highlighted);
  std::vector<int> CheckedIndices() const;
  QLPropertyVector CheckedRows() const;

  // Selection: ItemIndex is the focused row (-1: none). Without
  // MultiSelect, selecting a row deselects the others.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int row);
  // The focused row's record; null when no row is focused.
  const QLProperty* FocusedRow() const {
    return itemIndex_ >= 0 && itemIndex_ < RowCount() ? &rows_[static_cast<size_t>(itemIndex_)].Record : nullptr;
  }
  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  std::vector<int> SelectedIndices() const;

  // The summary: the column key of the amount and of the currency. Without
  // an amount key there are no totals.
  void SetSummary(const QLString& amountKey, const QLString& currencyKey);
  const QLString& AmountKey() const { return amountKey_; }
  const QLString& CurrencyKey() const { return currencyKey_; }
  // Totals per currency, in the order the currencies first appear.
  std::vector<TCurrencyTotal> Totals(bool checkedOnly) const;
  // The summary line in the list's language: "共 3 笔 人民币:1,234.50 ..."
  // for all rows, "选中 2 笔（笔数/金额） 人民币:2/1,234.50 ..." for the
  // checked ones.
  QLString SummaryText(bool checkedOnly) const;

  // How the print actions print `rows` of a list: the module's list
  // printer sets this (print/ListPrinter.h); without one the list prints
  // its own table page (RowsHtml) through ControlScreen().
  using TPrintHook = std::function<void(const TQLListView& list, const std::vector<int>& rows)>;
  static void SetPrintHook(TPrintHook hook);
  // The rows the print actions would print: every row, or the checked ones.
  std::vector<int> PrintRows(bool checkedOnly) const { return checkedOnly ? CheckedIndices() : AllIndices(); }

  // Pop-up menu.
  static const std::vector<TListAction>& PopupActions();
  QLString ActionCaption(TListAction action) const;
  // Runs an entry of the pop-up menu. False when it did nothing (nothing
  // selected to copy, a save cancelled or failed, no title to adjust by).
  bool RunAction(TListAction action);
  // Tab-separated lines with CR LF: a title line of the visible columns'
  // captions, then one line per row.
  QLString RowsText(const std::vector<int>& rows) const;
  // An HTML page of a table of those rows, GBK.
  QLString RowsHtml(const std::vector<int>& rows) const;
  // Writes RowsText(rows) to `path`, created anew. False when it cannot.
  bool SaveRows(const std::vector<int>& rows, const QLString& path) const;

  // The operator double-clicks the focused row; nothing without one.
  bool DblClick();

  // After the focused row changed; -1 when no row is selected any more.
  std::function<void(TQLListView&, int row)> OnSelectItem;
  std::function<void(TQLListView&, int row)> OnItemChecked;
  std::function<void(TQLListView&)> OnDblClick;
  // "Adjust columns": the window offers the column choice (the common
  // module's column dialog) and calls SetColumns with the result.
  std::function<void(TQLListView&)> OnAdjustColumns;

 private:
  struct TRow {
    QLProperty Record;
    bool Checked = false;
    bool Selected = false;
    bool Highlighted = false;
  };
  static TPrintHook& PrintHook();
  std::vector<int> AllIndices() const;
  bool SaveThroughScreen(const std::vector<int>& rows);

  TTextType TypeOfKey(const QLString& key) const;

  bool checkBoxes_ = false;
  std::vector<TListColumn> columns_;
  std::vector<std::pair<QLString, TTextType>> keyTypes_;
  std::vector<TRow> rows_;
  int itemIndex_ = -1;
  QLString amountKey_;
  QLString currencyKey_;
};
