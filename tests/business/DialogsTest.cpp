/*
 * Drives the reason, password and result dialogs through the headless host. Each test installs a
 * modal handler that fills in and clicks the shown window, then checks what the calling function
 * returns and which message boxes or host messages were raised. Each handler returns the opposite
 * of the expected outcome, so the result must come from the button that was pressed, not from the
 * modal return value.
 */
#include "business/TPasswdFrm.h"
#include "business/TReasonFrm.h"
#include "business/TResultDetailFrm.h"
#include "tests/business/TemplateTestSupport.h"

class DialogsTest : public TemplateTest {};

TEST_F(DialogsTest, AReasonMustBeGivenAndFitItsLength) {
  struct Case {
    const char* name;
    const char* typed;
    bool confirmed;
    const char* message;  // shown when OK is refused
  };
  // The reason is trimmed before it is handed back, and whitespace alone counts as empty. Six
  // characters of two GBK bytes each make 12 bytes against the limit of 10, which is 2 over, the
  // last field of the message.
  const Case cases[] = {
      {"given", " 金额有误 ", true, ""},
      {"empty", "   ", false, "BLBTP01  ;否决原因"},
      {"too long", "一二三四五六", false, "BLBTP05  ;否决原因 ;2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Events are cleared for each case so that MessageBoxTexts sees only this case's boxes.
    headless_->ClearEvents();
    headless_->SetModalHandler([&](TWindowModel& shown) {
      auto& window = static_cast<TReasonFrm&>(shown);
      window.mmReason.SetText(c.typed);
      window.btnOK.Click();
      return IDCANCEL;  // the operator gives up when OK was refused
    });
    QLString reason = "unchanged";
    EXPECT_EQ(AskReason(reason, "否决", "否决原因", 10), c.confirmed);
    // A refused or cancelled dialog leaves the caller's string as it was.
    EXPECT_EQ(std::string(reason), c.confirmed ? "金额有误" : "unchanged");
    std::vector<QLString> shown = MessageBoxTexts();
    if (*c.message == '\0') {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(std::string(shown[0]), c.message);
    }
  }
}

TEST_F(DialogsTest, APasswordIsHandedBackOnlyWhenConfirmed) {
  headless_->SetModalHandler([&](TWindowModel& shown) {
    auto& window = static_cast<TPasswdFrm&>(shown);
    window.edPasswd.SetText("12345678");
    // The 'O' accelerator confirms the dialog just as the OK button does.
    window.PressAccelerator('O');
    return IDCANCEL;
  });
  QLString password;
  EXPECT_TRUE(AskPassword(password));
  EXPECT_EQ(std::string(password), "12345678");

  headless_->SetModalHandler([&](TWindowModel& shown) {
    auto& window = static_cast<TPasswdFrm&>(shown);
    window.edPasswd.SetText("12345678");
    window.btnCancel.Click();
    return IDOK;
  });
  password.clear();
  EXPECT_FALSE(AskPassword(password));
  // A cancelled dialog must not hand back the text that was typed.
  EXPECT_TRUE(password.empty());
}

TEST_F(DialogsTest, TheResultWindowShowsTitleAndDetail) {
  QLString title, detail;
  headless_->SetModalHandler([&](TWindowModel& shown) {
    auto& window = static_cast<TResultDetailFrm&>(shown);
    title = window.lblTitle.Caption();
    detail = window.mmDetail.Text();
    EXPECT_TRUE(window.mmDetail.ReadOnly());
    window.btnOK.Click();
    return IDCANCEL;
  });
  ShowResultFrm("共 2 笔", "成功:\r\nB001\r\n");
  EXPECT_EQ(std::string(title), "共 2 笔");
  EXPECT_EQ(std::string(detail), "成功:\r\nB001\r\n");
  // The three host message numbers are expected in exactly this order.
  EXPECT_EQ(HostMessageNumbers(), (std::vector<unsigned>{1326, 1330, 1327}));
}
