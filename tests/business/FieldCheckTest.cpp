/*
 * Tests the field checks and keyboard navigation of a TTemplateFrm through TEntryFrm, a panel with
 * one field of each usual kind and a nested panel. CheckFields throws a TException whose message
 * names the first failing field by its caption, without the trailing colon, and moves the focus to
 * that field. CheckPanel shows that message to the operator and returns false instead of throwing.
 * The navigation tests set session and class-list values on the client, then check that Enter and
 * the arrow keys move the focus only when both allow it.
 */
#include "business/PanelCheck.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/QLMoneyEdit.h"
#include "core/TException.h"
#include "tests/business/TemplateTestSupport.h"

namespace {

// An entry panel of the usual kinds, one nested panel deep.
class TEntryFrm : public TTemplateFrm {
 public:
  // edHidden and edDisabled are required yet left empty, so a passing check shows that they were
  // skipped. The combo's limit of 6 is counted in bytes, as the "usage in bytes" case shows.
  TEntryFrm() {
    SetCaption("支付经办");
    edPTOBNKIAC.SetCanBeEmpty(false);
    edPTOBNKIAC.TextFormat().MaxLength = 35;
    medPTOTRSAMT.SetCanBeEmpty(false);
    edCLTNBR.SetTextType(ttCltnbr);
    cbxUsage.SetAllowFreeText(true);
    cbxUsage.SetCanBeEmpty(false);
    cbxUsage.TextFormat.MaxLength = 6;
    cbxUsage.AddItem("01", "货款");
    edREVEML.SetTextType(ttEmail);
    edHidden.SetCanBeEmpty(false);
    edDisabled.SetCanBeEmpty(false);
    edHidden.SetVisible(false);
    edDisabled.SetEnabled(false);

    // The tab order follows the order of Add: the four top fields, then the inner panel's fields,
    // then btnAdd on the root. The navigation test relies on this order.
    pnlEntry.Add(edPTOBNKIAC);
    pnlEntry.Add(medPTOTRSAMT);
    pnlEntry.Add(edCLTNBR);
    pnlEntry.Add(cbxUsage);
    pnlEntry.Add(pnlInner);
    pnlInner.Add(edREVEML);
    pnlInner.Add(edHidden);
    pnlInner.Add(edDisabled);
    Root().Add(pnlEntry);
    Root().Add(btnAdd);
  }
  QLString ClassName() const override { return "TEntryFrm"; }

  TQLPanel pnlEntry{"pnlEntry"};
  TQLPanel pnlInner{"pnlInner"};
  TQLEdit edPTOBNKIAC{"edPTOBNKIAC", "付款账号："};
  TQLMoneyEdit medPTOTRSAMT{"medPTOTRSAMT", "金额:"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLComboBox cbxUsage{"cbxUsage", "用途"};
  TQLEdit edREVEML{"edREVEML", "电子邮件"};
  TQLEdit edHidden{"edHidden", "隐藏"};
  TQLEdit edDisabled{"edDisabled", "停用"};
  TQLButton btnAdd{"btnAdd", "经办[&A]"};

  // A panel that passes.
  void FillValid() {
    // edCLTNBR and edREVEML stay empty, which the checks allow for these optional fields.
    edPTOBNKIAC.SetText("755915678910801");
    medPTOTRSAMT.SetText("1,000.00");
    cbxUsage.SelectKey("01");
  }
};

// Returns the message of the first failure, or an empty string when the panel passes. Only
// TException is caught, so any other exception fails the test.
QLString Failure(TEntryFrm& window) {
  try {
    window.CheckFields(window.pnlEntry);
  } catch (const TException& e) {
    return e.Message;
  }
  return QLString();
}

}  // namespace

class FieldCheckTest : public TemplateTest {};

TEST_F(FieldCheckTest, FirstFailureNamesTheFieldByItsCaption) {
  struct Case {
    const char* name;
    std::function<void(TEntryFrm&)> change;
    const char* message;
    const char* failing;
  };
  // The last field of a length message is the byte count over the limit: 37 digits against 35 give
  // 2, and "货款往来" is 8 GBK bytes against 6, also 2. A negative amount has its own code, BLBTP04,
  // while a third decimal fails like a bad e-mail, with BLBTP02.
  const Case cases[] = {
      {"valid", [](TEntryFrm&) {}, "", nullptr},
      {"blank account", [](TEntryFrm& w) { w.edPTOBNKIAC.SetText("   "); }, "BLBTP01  ;付款账号", "edPTOBNKIAC"},
      {"empty amount", [](TEntryFrm& w) { w.medPTOTRSAMT.SetText(""); }, "BLBTP01  ;金额", "medPTOTRSAMT"},
      {"no usage", [](TEntryFrm& w) { w.cbxUsage.SetItemIndex(-1); }, "BLBTP01  ;用途", "cbxUsage"},
      {"short client", [](TEntryFrm& w) { w.edCLTNBR.SetText("AB"); }, "BLBTP03  ;客户号 ;4", "edCLTNBR"},
      {"long account", [](TEntryFrm& w) { w.edPTOBNKIAC.SetText(std::string(37, '1')); }, "BLBTP05  ;付款账号 ;2",
       "edPTOBNKIAC"},
      {"usage in bytes", [](TEntryFrm& w) { w.cbxUsage.SetText("货款往来"); }, "BLBTP05  ;用途 ;2", "cbxUsage"},
      {"negative amount", [](TEntryFrm& w) { w.medPTOTRSAMT.SetText("-5.00"); }, "BLBTP04  ;金额", "medPTOTRSAMT"},
      {"bad e-mail", [](TEntryFrm& w) { w.edREVEML.SetText("abc"); }, "BLBTP02  ;电子邮件", "edREVEML"},
      {"bad amount", [](TEntryFrm& w) { w.medPTOTRSAMT.SetText("12.345"); }, "BLBTP02  ;金额", "medPTOTRSAMT"},
      // An optional field with a minimum length may stay empty.
      {"no client", [](TEntryFrm& w) { w.edCLTNBR.SetText(""); }, "", nullptr},
      // Hidden or disabled fields are not checked, nor those of a hidden panel.
      {"hidden panel", [](TEntryFrm& w) {
         w.edREVEML.SetText("abc");
         // The bad e-mail would fail if its panel were visible, so hiding pnlInner takes it out of
         // the check.
         w.pnlInner.SetVisible(false);
       }, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds a fresh window, so one case's change cannot carry into the next.
    TEntryFrm window;
    window.FillValid();
    c.change(window);
    EXPECT_EQ(std::string(Failure(window)), c.message);
    // On failure the failing field must have received the focus.
    if (c.failing != nullptr) {
      ASSERT_NE(window.ActiveControl(), nullptr);
      EXPECT_EQ(window.ActiveControl()->Name(), c.failing);
    }
  }
}

// The focused edREVEML is reported before the earlier blank account. Once it is corrected, the
// account fails, its whitespace is cleared to an empty text, and the focus moves to it.
TEST_F(FieldCheckTest, TheFocusedFieldIsCheckedFirstAndABlankTextIsCleared) {
  TEntryFrm window;
  window.edPTOBNKIAC.SetText("  ");
  window.edREVEML.SetText("abc");
  ASSERT_TRUE(window.FocusControl(window.edREVEML));
  EXPECT_EQ(std::string(Failure(window)), "BLBTP02  ;电子邮件");
  window.edREVEML.SetText("a@b.cn");
  EXPECT_EQ(std::string(Failure(window)), "BLBTP01  ;付款账号");
  EXPECT_EQ(window.edPTOBNKIAC.DisplayText(), "");
  EXPECT_EQ(window.ActiveControl()->Name(), "edPTOBNKIAC");
}

// The first call fails and shows one box, and the second passes without showing another, so
// exactly one box is recorded.
TEST_F(FieldCheckTest, CheckPanelShowsTheFailureToTheOperator) {
  TEntryFrm window;
  window.Show();
  EXPECT_FALSE(window.CheckPanel(window.pnlEntry));
  window.FillValid();
  EXPECT_TRUE(window.CheckPanel(window.pnlEntry));
  ASSERT_EQ(MessageBoxTexts().size(), 1u);
  EXPECT_EQ(std::string(MessageBoxTexts()[0]), "BLBTP01  ;付款账号");  // the test library has no words for it
  window.Close();
}

// A single colon is dropped, whether ASCII or full-width, and a caption without one comes back
// unchanged.
TEST(CaptionWithoutColon, DropsOneTrailingColonOfEitherWidth) {
  EXPECT_EQ(std::string(CaptionWithoutColon("金额:")), "金额");
  EXPECT_EQ(std::string(CaptionWithoutColon("付款账号：")), "付款账号");
  EXPECT_EQ(std::string(CaptionWithoutColon("用途")), "用途");
}

class NavigationTest : public TemplateTest {
 protected:
  // Returns an empty name when nothing has the focus, so the comparison fails readably instead of
  // dereferencing a null pointer.
  std::string Active(TEntryFrm& w) { return w.ActiveControl() ? std::string(w.ActiveControl()->Name()) : ""; }
};

TEST_F(NavigationTest, EnterAndArrowsMoveOnlyWhereTheSessionAndTheClassListSaySo) {
  // The two session flags are given as "Y" and "y" and both take effect. TQLEdit is listed for
  // Enter and the arrows, TQLComboBox for Enter only, so the money field gets neither.
  client_->SetValue("UserInfo.EnterSimulateTab", "Y");
  client_->SetValue("UserInfo.UpDownSimulateTab", "y");
  client_->SetValue("control.supportenter", "TQLEdit, TQLComboBox");
  client_->SetValue("control.supportupdown", "TQLEdit");
  TEntryFrm window;
  window.FillValid();
  ASSERT_TRUE(window.FocusControl(window.edPTOBNKIAC));

  EXPECT_TRUE(window.KeyDown(VK_RETURN));
  EXPECT_EQ(Active(window), "medPTOTRSAMT");
  EXPECT_FALSE(window.KeyDown(VK_RETURN));  // a money field is not listed
  EXPECT_FALSE(window.KeyDown(VK_DOWN));
  EXPECT_EQ(Active(window), "medPTOTRSAMT");

  ASSERT_TRUE(window.FocusControl(window.edCLTNBR));
  // Up from edCLTNBR goes back one field, to the amount.
  EXPECT_TRUE(window.KeyDown(VK_UP));
  EXPECT_EQ(Active(window), "medPTOTRSAMT");

  ASSERT_TRUE(window.FocusControl(*window.FindControl("cbxUsage")));
  // TQLComboBox is listed for Enter, so the focus moves to the first field of the inner panel.
  EXPECT_TRUE(window.KeyDown(VK_RETURN));
  EXPECT_EQ(Active(window), "edREVEML");
  EXPECT_TRUE(window.KeyDown(VK_DOWN));  // past the hidden and the disabled field
  // The target of a move need not be a listed class, so the focus reaches the button.
  EXPECT_EQ(Active(window), "btnAdd");

  ASSERT_TRUE(window.FocusControl(window.edPTOBNKIAC));
  EXPECT_TRUE(window.KeyDown(VK_UP));  // wraps around
  EXPECT_EQ(Active(window), "btnAdd");
}

// Listing TQLEdit is not enough: without UserInfo.EnterSimulateTab, KeyDown returns false and the
// focus stays.
TEST_F(NavigationTest, WithoutTheSessionSettingsKeysDoNotMoveTheFocus) {
  client_->SetValue("control.supportenter", "TQLEdit");
  TEntryFrm window;
  ASSERT_TRUE(window.FocusControl(window.edPTOBNKIAC));
  EXPECT_FALSE(window.KeyDown(VK_RETURN));
  EXPECT_FALSE(window.KeyDown(VK_DOWN));
  EXPECT_EQ(Active(window), "edPTOBNKIAC");
}

// Leaving a field checks its value first: "abc" in the e-mail field refuses Enter, keeps the focus
// and shows one box whose text starts with FMCOM11.
TEST_F(NavigationTest, AFieldWhoseValueFailsKeepsTheFocus) {
  client_->SetValue("UserInfo.EnterSimulateTab", "Y");
  client_->SetValue("control.supportenter", "TQLEdit");
  TEntryFrm window;
  window.Show();
  ASSERT_TRUE(window.FocusControl(window.edREVEML));
  window.edREVEML.SetText("abc");
  EXPECT_FALSE(window.KeyDown(VK_RETURN));
  EXPECT_EQ(Active(window), "edREVEML");
  ASSERT_EQ(MessageBoxTexts().size(), 1u);
  EXPECT_EQ(MessageBoxTexts()[0].substr(0, 7), "FMCOM11");
  window.Close();
}

// An accelerator matches the letter after & in the caption in either case. An unknown letter does
// nothing, and a disabled button is not clicked, so the button is clicked exactly once.
TEST_F(NavigationTest, AltAndALetterClicksTheButtonOfThatAccelerator) {
  TEntryFrm window;
  int clicks = 0;
  window.btnAdd.OnClick = [&](TQLButton&) { ++clicks; };
  EXPECT_TRUE(window.PressAccelerator('a'));
  EXPECT_FALSE(window.PressAccelerator('Q'));
  window.btnAdd.SetEnabled(false);
  EXPECT_FALSE(window.PressAccelerator('A'));
  EXPECT_EQ(clicks, 1);
}
