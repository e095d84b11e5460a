/*
 * Tests the combo box controls by filling them with three coded items and checking what they
 * display, which key and value they report, and how typed text, refilling and check marks behave.
 * Each test builds its own box, so no selection carries over between tests. The single-choice
 * cases change the box through SelectKey, SetText or SetItems and then read Text, Key, Value and
 * ItemIndex. The check combo box cases read the checked keys as one comma-joined string.
 */
#include <gtest/gtest.h>

#include "controls/ComboBox.h"

namespace {

// Adds the items in the code order 202, 204, 206, so their indexes are 0, 1 and 2. Cases below
// rely on those indexes, for example index 2 for code 206.
void FillPayTypes(TQLComboBox& box) {
  box.AddItem("202", "普通支付");
  box.AddItem("204", "集团支付");
  box.AddItem("206", "代理支付");
}

}  // namespace

TEST(ComboBox, ShowsCodeAndTextJoinedByTheLinkSymbol) {
  TQLComboBox box("cbxPayMod", "支付类型");
  FillPayTypes(box);
  EXPECT_TRUE(box.SelectKey("204"));
  // With the default show type the display is the code, the link symbol '-' and the text.
  EXPECT_EQ(box.Text(), "204-集团支付");
  EXPECT_EQ(box.Key(), "204");
  EXPECT_EQ(box.Value(), "集团支付");

  box.SetShowType(TComboShowType::Text);
  EXPECT_EQ(box.Text(), "集团支付");
  box.SetShowType(TComboShowType::Code);
  EXPECT_EQ(box.Text(), "204");
  box.SetShowType(TComboShowType::Both);
  // The link symbol is read when Text() is called, so setting it after the show type still gives
  // "204=..." on the next read.
  box.SetLinkSymbol("=");
  EXPECT_EQ(box.Text(), "204=集团支付");
  // An unknown key is refused, and the next check shows that the current selection stays in place.
  EXPECT_FALSE(box.SelectKey("999"));
  EXPECT_EQ(box.Key(), "204");
}

TEST(ComboBox, TypedTextChoosesAnItemOrStandsAsFreeTextWhereAllowed) {
  // Each case gives the typed text, whether free text is allowed, whether SetText accepts it, and
  // the index, key and value expected afterwards. The show type defaults to Both.
  struct Case {
    const char* typed;
    bool freeText;
    bool taken;
    int index;
    const char* key;
    const char* value;
    TComboShowType show = TComboShowType::Both;
  };
  // Blanks around " 202 " are trimmed before it is matched against an item's code. An empty text
  // is accepted even without free text and clears the selection to -1. A free text with a link
  // symbol, such as "301-...", is split into key and value.
  const Case cases[] = {
      {"206-代理支付", false, true, 2, "206", "代理支付"},  // an item's display
      {" 202 ", false, true, 0, "202", "普通支付"},         // an item's code
      {"江苏", false, false, -1, "", ""},                   // refused: list only
      {"江苏", true, true, -1, "江苏", "江苏"},
      {"301-自定义", true, true, -1, "301", "自定义"},       // free text with a link
      {"", false, true, -1, "", ""},
      // A box that shows only texts (a usage) or only codes has no code in
      // front of a link symbol: a free text is taken whole.
      {"3-4月货款", true, true, -1, "3-4月货款", "3-4月货款", TComboShowType::Text},
      {"普通支付", true, true, 0, "202", "普通支付", TComboShowType::Text},
      {"12-34", true, true, -1, "12-34", "12-34", TComboShowType::Code},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh box for each case keeps one case's selection from leaking into the next.
    TQLComboBox box("cbxPTOREVPRV");
    FillPayTypes(box);
    box.SetShowType(c.show);
    box.SetAllowFreeText(c.freeText);
    EXPECT_EQ(box.SetText(c.typed), c.taken);
    EXPECT_EQ(box.ItemIndex(), c.index);
    EXPECT_EQ(box.Key(), c.key);
    EXPECT_EQ(box.Value(), c.value);
  }
}

TEST(ComboBox, RefillingKeepsTheChoiceByItsCode) {
  TQLComboBox box("cbxBNKTYP");
  FillPayTypes(box);
  box.SelectKey("206");
  int changes = 0;
  box.OnChange = [&](TQLComboBox&) { ++changes; };

  // Code 206 is still present, so the choice follows it to its new index 0 even though the order
  // changed.
  box.SetItems({{"206", "代理支付", {}}, {"202", "普通支付", {}}});
  EXPECT_EQ(box.ItemIndex(), 0);
  EXPECT_EQ(box.Key(), "206");
  // Once 206 is gone the box has no selection and displays an empty text.
  box.SetItems({{"202", "普通支付", {}}});
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "");
  // Exactly two OnChange calls are expected in total across the two refills.
  EXPECT_EQ(changes, 2);
}

TEST(ComboBox, ItemsFromRecordsKeepTheRecordAsData) {
  TQLComboBox box("cbxUsage");
  QLPropertyVector records(2);
  records[0]["PamPamSub"] = "01";
  records[0]["PamPamNam"] = "货款";
  records[0]["PamPamRmk"] = "常用";
  records[1]["PamPamSub"] = "02";
  records[1]["PamPamNam"] = "工资";
  // Each record becomes an item with PamPamSub as its code and PamPamNam as its text. The whole
  // record stays reachable through Data(), so a field that is neither, such as PamPamRmk, can
  // still be read.
  box.SetItemsFromRecords(records, "PamPamSub", "PamPamNam");
  box.SelectKey("01");
  EXPECT_EQ(box.Data().GetValue("PamPamRmk"), "常用");
}

TEST(ComboBox, FieldStateMeasuresOnlyFreeText) {
  TQLComboBox box("cbxUsage", "用途");
  FillPayTypes(box);
  box.SetAllowFreeText(true);
  box.TextFormat.MaxLength = 4;
  box.SelectKey("202");
  TFieldState state;
  ASSERT_TRUE(box.FieldState(state));
  EXPECT_EQ(state.Text, "202");
  // A chosen list item is not length-checked, and the state's text is the key, not the
  // code-and-text display.
  EXPECT_FALSE(state.CheckLength);
  box.SetText("一二三");
  ASSERT_TRUE(box.FieldState(state));
  EXPECT_TRUE(state.CheckLength);
  EXPECT_EQ(state.Format.MaxLength, 4);
}

TEST(CheckComboBox, CheckedCodesAndText) {
  TQLCheckComboBox box("ccbStatus");
  FillPayTypes(box);
  // Checking index 2 before index 0 still yields the keys in list order, "202,206".
  box.SetChecked(2, true);
  box.SetChecked(0, true);
  EXPECT_EQ(box.CheckedKeys(), "202,206");
  EXPECT_EQ(box.Text(), "202-普通支付,206-代理支付");
  // Here the separator is ';' and the blank after it is trimmed. The unknown key 999 is dropped,
  // and the earlier checks are replaced rather than added to.
  box.SetCheckedKeys("204; 999", ";");
  EXPECT_EQ(box.CheckedKeys(), "204");
  box.AddItem("208", "其他");
  EXPECT_EQ(box.CheckedKeys(), "204");  // adding keeps the checks
  box.SetItems({{"204", "集团支付", {}}});
  EXPECT_EQ(box.CheckedKeys(), "");  // new items start unchecked
}
