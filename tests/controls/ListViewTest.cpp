/*
 * Tests the list view. Columns come from a key list with stray separators, and rows are property
 * records. Per-currency totals are built from exact decimal sums, row changes keep the focused
 * row, and popup actions copy, check, print and save. The fixture installs a recording screen, so
 * the clipboard, save-file choice, printed HTML and messages can be inspected, and restores the
 * previous screen in TearDown. TDecimalSum is also tested on its own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "controls/ControlScreen.h"
#include "controls/DecimalSum.h"
#include "controls/ListView.h"
#include "tests/support/TempDir.h"

namespace {

// Builds one row with the three keys that the fixture's columns and summary use.
QLProperty Payment(const char* account, const char* amount, const char* currency) {
  QLProperty record;
  record["REVACC"] = account;
  record["TRSAMT"] = amount;
  record["CCYNAM"] = currency;
  return record;
}

// A screen that records what the list asked of it.
class TRecordingScreen : public TControlScreen {
 public:
  void SetClipboardText(const QLString& text) override { clipboard = text; }
  QLString ClipboardText() override { return clipboard; }
  // An empty savePath makes the file choice fail the way a cancelled dialog would.
  bool ChooseSaveFile(const QLString&, const QLString&, QLString& path) override {
    if (savePath.empty()) return false;
    path = savePath;
    return true;
  }
  void PrintHtml(const QLString& title, const QLString& html) override { printed.push_back(html); }
  void ShowMessage(const QLString& text, bool error) override { messages.push_back({text, error}); }

  QLString clipboard;
  QLString savePath;
  std::vector<QLString> printed;
  std::vector<std::pair<QLString, bool>> messages;
};

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto screen = std::make_unique<TRecordingScreen>();
    screen_ = screen.get();
    previous_ = SetControlScreen(std::move(screen));
    list_.SetCheckBoxes(true);
    list_.Title = "支付列表";
    // The key list has blanks and a trailing ';', which are trimmed and skipped, giving three
    // columns.
    list_.SetColumns("REVACC; TRSAMT ;CCYNAM;", {"收款人账号", "金额", "币种"});
    // Totals sum TRSAMT separately for each CCYNAM value.
    list_.SetSummary("TRSAMT", "CCYNAM");
  }
  void TearDown() override { SetControlScreen(std::move(previous_)); }

  TQLListView list_{"lvResult"};
  TRecordingScreen* screen_ = nullptr;
  std::unique_ptr<TControlScreen> previous_;
};

}  // namespace

TEST(DecimalSum, AddsExactlyWhateverTheMagnitude) {
  struct Case {
    std::vector<const char*> amounts;
    const char* sum;
  };
  // Sums are exact decimals, so 0.1 plus 0.2 is 0.3. Grouping commas and blanks are ignored and an
  // empty string adds nothing. The results keep decimals as shown, e.g. "-5" + "2.5" + "2.5" gives
  // "0.0".
  const Case cases[] = {
      {{"0.1", "0.2"}, "0.3"},
      {{"9,999,999,999,999.99", "9999999999999.99", "9999999999999.99"}, "29999999999999.97"},
      {{"100.00", "-100.01"}, "-0.01"},
      {{"-5", "2.5", "2.5"}, "0.0"},
      {{"1.005", "1"}, "2.005"},
      {{}, "0"},
      {{" 12 ", ""}, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sum);
    TDecimalSum sum;
    for (const char* amount : c.amounts) EXPECT_TRUE(sum.Add(amount)) << amount;
    EXPECT_EQ(sum.Currency(), c.sum);
  }
  TDecimalSum sum;
  // Unreadable amounts are refused and leave the sum at "0".
  EXPECT_FALSE(sum.Add("12a"));
  EXPECT_FALSE(sum.Add("1.2.3"));
  EXPECT_EQ(sum.Currency(), "0");
  sum.Add("1234567.891");
  EXPECT_EQ(sum.StrF(2), "1,234,567.89");  // cut, not rounded
}

TEST_F(ListViewTest, ColumnsComeFromTheKeyList) {
  ASSERT_EQ(list_.ColumnCount(), 3);
  EXPECT_EQ(list_.Columns()[1].Key, "TRSAMT");
  EXPECT_EQ(list_.Columns()[2].Caption, "币种");
  // ColumnKeys joins the trimmed keys with "; ".
  EXPECT_EQ(list_.ColumnKeys(), "REVACC; TRSAMT; CCYNAM");
  list_.SetColumns("REVNAM;REVACC", {"收款人名称"});
  EXPECT_EQ(list_.Columns()[1].Caption, "REVACC");  // no caption: titled by its key

  list_.AddRow(Payment("6222", "10.00", "人民币"));
  EXPECT_EQ(list_.CellText(0, 1), "6222");
  // Both an out-of-range column and an out-of-range row read as an empty string.
  EXPECT_EQ(list_.CellText(0, 5), "");
  EXPECT_EQ(list_.CellText(3, 0), "");
}

TEST_F(ListViewTest, TotalsPerCurrencyForAllAndForCheckedRows) {
  list_.AddRow(Payment("1", "9,999,999,999,999.99", "人民币"), true);
  list_.AddRow(Payment("2", "0.01", "美元"), false);
  list_.AddRow(Payment("3", "9,999,999,999,999.99", "人民币"), true);
  list_.AddRow(Payment("4", "0.10", "美元"), true);
  list_.AddRow(Payment("5", "-0.05", "人民币"), false);

  // The first currency here has three rows: 2 × 9,999,999,999,999.99 − 0.05 = 19999999999999.93.
  // The other currency's two rows give 0.01 + 0.10 = 0.11.
  std::vector<TCurrencyTotal> all = list_.Totals(false);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Currency, "人民币");
  EXPECT_EQ(all[0].Count, 3);
  EXPECT_EQ(all[0].Amount, "19999999999999.93");
  EXPECT_EQ(all[1].Currency, "美元");
  EXPECT_EQ(all[1].Amount, "0.11");

  // Only the checked rows 1, 3 and 4 count, giving 19999999999999.98 and 0.10.
  std::vector<TCurrencyTotal> checked = list_.Totals(true);
  ASSERT_EQ(checked.size(), 2u);
  EXPECT_EQ(checked[0].Count, 2);
  EXPECT_EQ(checked[0].Amount, "19999999999999.98");
  EXPECT_EQ(checked[1].Count, 1);
  EXPECT_EQ(checked[1].Amount, "0.10");

  // The summary starts with a lead phrase holding the row count in the list's language, then lists
  // count/amount per currency with grouping commas.
  EXPECT_EQ(list_.SummaryText(false), "共 5 笔 人民币:3/19,999,999,999,999.93 美元:2/0.11");
  EXPECT_EQ(list_.SummaryText(true), "选中 3 笔（笔数/金额） 人民币:2/19,999,999,999,999.98 美元:1/0.10");
  list_.Language = ltAnsi;
  EXPECT_EQ(list_.SummaryText(true), "Checked 3 records(records/amount) 人民币:2/19,999,999,999,999.98 美元:1/0.10");
}

TEST_F(ListViewTest, AnUnreadableAmountIsCountedButNotSummed) {
  list_.AddRow(Payment("1", "12.50", "人民币"));
  list_.AddRow(Payment("2", "abc", "人民币"));
  std::vector<TCurrencyTotal> totals = list_.Totals(false);
  ASSERT_EQ(totals.size(), 1u);
  // The unreadable row still counts toward Count and is tallied in Unreadable, but is left out of
  // Amount.
  EXPECT_EQ(totals[0].Count, 2);
  EXPECT_EQ(totals[0].Unreadable, 1);
  EXPECT_EQ(totals[0].Amount, "12.50");
}

TEST_F(ListViewTest, RowChangesKeepTheFocusedRowAndTellViewsWhere) {
  std::vector<TControlChange> changes;
  list_.Subscribe([&](TQLControl&, const TControlChange& c) { changes.push_back(c); });
  list_.AddRow(Payment("A", "1", "人民币"));
  list_.AddRow(Payment("B", "2", "人民币"));
  // Row B is focused at index 1. Inserting at 0 shifts it to 2, deleting row 0 brings it back to
  // 1, and deleting row 1 clears the focus to -1.
  list_.SetItemIndex(1);
  list_.InsertRow(0, Payment("Z", "3", "人民币"));
  EXPECT_EQ(list_.ItemIndex(), 2);
  EXPECT_EQ(list_.Row(list_.ItemIndex()).GetValue("REVACC"), "B");
  list_.DeleteRow(0);
  EXPECT_EQ(list_.ItemIndex(), 1);
  list_.DeleteRow(1);
  EXPECT_EQ(list_.ItemIndex(), -1);

  // The two appends report inserts at 0 and 1. The InsertRow comes fourth, so exactly one other
  // change lies between them. The last report is the removal at index 1.
  ASSERT_GE(changes.size(), 5u);
  EXPECT_EQ(changes[0].Property, TControlProperty::RowInserted);
  EXPECT_EQ(changes[1].Index, 1);
  EXPECT_EQ(changes[3].Property, TControlProperty::RowInserted);
  EXPECT_EQ(changes[3].Index, 0);
  EXPECT_EQ(changes.back().Property, TControlProperty::RowRemoved);
  EXPECT_EQ(changes.back().Index, 1);
}

TEST_F(ListViewTest, WithoutCheckBoxesNoRowIsChecked) {
  list_.AddRow(Payment("A", "1", "人民币"), true);
  EXPECT_EQ(list_.CheckedCount(), 1);
  // Turning check boxes off hides the earlier check: CheckedCount drops to 0, and both SetChecked
  // and CheckAll are refused.
  list_.SetCheckBoxes(false);
  EXPECT_EQ(list_.CheckedCount(), 0);
  list_.SetChecked(0, true);
  EXPECT_FALSE(list_.Checked(0));
  EXPECT_FALSE(list_.RunAction(TListAction::CheckAll));
}

TEST_F(ListViewTest, PopupActionsCopyCheckPrintAndSave) {
  list_.AddRow(Payment("A", "1.00", "人民币"));
  list_.AddRow(Payment("B\tC", "2.00", "美元"));
  EXPECT_EQ(list_.ActionCaption(TListAction::SaveAll), "保存列表到文件(&S)     Ctrl-S");

  // Nothing is focused yet (index -1), so there is no row to copy.
  EXPECT_FALSE(list_.RunAction(TListAction::CopySelected));  // nothing selected
  list_.SetItemIndex(1);
  EXPECT_TRUE(list_.RunAction(TListAction::CopySelected));
  // Copying writes a header of captions and then the selected row, separated by tabs and ended by
  // CRLF. A tab inside a cell becomes a blank so the columns stay aligned.
  EXPECT_EQ(screen_->clipboard, "收款人账号\t金额\t币种\r\nB C\t2.00\t美元\r\n");

  EXPECT_TRUE(list_.RunAction(TListAction::CheckAll));
  EXPECT_EQ(list_.CheckedCount(), 2);
  list_.SetChecked(0, false);
  // The print holds only checked rows, and the HTML cell keeps the tab as it is.
  EXPECT_TRUE(list_.RunAction(TListAction::PrintChecked));
  ASSERT_EQ(screen_->printed.size(), 1u);
  EXPECT_NE(screen_->printed[0].find("<td>B\tC</td>"), std::string::npos);
  EXPECT_EQ(screen_->printed[0].find("<td>A</td>"), std::string::npos);

  // savePath is still empty, so the file choice fails, nothing is written and no message is shown.
  EXPECT_FALSE(list_.RunAction(TListAction::SaveAll));  // the operator cancels
  EXPECT_TRUE(screen_->messages.empty());

  const kvtest::TTempDir dir("kv-listview");
  const std::string path = dir / "kv-listview-save.txt";
  screen_->savePath = path;
  // The saved file has the same layout as the copy, with all rows.
  EXPECT_TRUE(list_.RunAction(TListAction::SaveAll));
  std::ifstream in(path, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "收款人账号\t金额\t币种\r\nA\t1.00\t人民币\r\nB C\t2.00\t美元\r\n");
  ASSERT_EQ(screen_->messages.size(), 1u);
  EXPECT_EQ(screen_->messages[0].first, "保存成功!");

  // A path in a missing folder makes the write fail, so the error flag is set and the failure text
  // is shown.
  screen_->savePath = "/nonexistent-folder/list.txt";
  EXPECT_FALSE(list_.RunAction(TListAction::SaveChecked));
  ASSERT_EQ(screen_->messages.size(), 2u);
  EXPECT_TRUE(screen_->messages[1].second);
  EXPECT_EQ(screen_->messages[1].first, "保存失败!请检查是否有权限写入该文件!");
}

TEST_F(ListViewTest, AdjustingColumnsNeedsATitle) {
  int asked = 0;
  list_.OnAdjustColumns = [&](TQLListView&) { ++asked; };
  // With a title the action calls OnAdjustColumns. Without one it refuses, shows the message and
  // leaves the handler uncalled.
  EXPECT_TRUE(list_.RunAction(TListAction::AdjustColumns));
  list_.Title.clear();
  EXPECT_FALSE(list_.RunAction(TListAction::AdjustColumns));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(screen_->messages.size(), 1u);
  EXPECT_EQ(screen_->messages[0].first, "未设置菜单标题, 不允许调整列.");
}
