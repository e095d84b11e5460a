// The re-send windows driven as an operator drives them, against the
// recording communication library: what they ask the server, which buttons
// a selected business allows, and what the three actions send.
#include <string>
#include <vector>

#include "core/QLIniPlus.h"
#include "payment/ResendRules.h"
#include "payment/TReSendBusinessAuthFrm.h"
#include "payment/TReSendBusinessOprFrm.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace {

using kvtest::Record;
// Short alias so SetUp can join several system-parameter groups with + into one SetSysParams call.
constexpr auto Group = kvtest::SysParamGroup;

// Converts a QLString to std::string so EXPECT_EQ can compare it with string literals and print
// both sides when a check fails.
std::string S(const QLString& text) { return std::string(text); }

// A failed business as "APPAYQRY" lists it.
QLProperty Failed(const char* number, const char* type = "202", const char* workflow = "WF01") {
  // Only the number, type and workflow vary. The defaults give a type "202" business with workflow
  // "WF01", status "FF" and an ERRCOD text whose "BK0303" code the window is expected to show when
  // the row is selected.
  return Record({{"BUSNBR", number},
                 {"CLTACC", "755912345610101"},
                 {"TRSAMT", "3456.78"},
                 {"CCYNBR", "10"},
                 {"REVACC", "6222020200445566"},
                 {"OPRTYP", type},
                 {"OPTSTU", "FF"},
                 {"STACOD", "4"},
                 {"WKFNBR", workflow},
                 {"ERRCOD", "BK0303 收款行系统繁忙"}});
}

// Each business becomes an "APPAYINFZ" record, indexed from 0 in the order given. An empty list
// gives a page with no records, which tests use when they expect the list to empty after an
// action.
QLIniPlus Found(std::initializer_list<QLProperty> businesses) {
  QLIniPlus page;
  int i = 0;
  for (const QLProperty& business : businesses) page.SetRecord("APPAYINFZ", business, i++);
  return page;
}

}  // namespace

// Builds on TemplateTest, which supplies the recording library (fake_), the headless clock and
// modal handling (headless_), client values (client_) and the Answer/Reply/Sent/LastSent/Messages
// helpers.
class ResendWindowsTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // The accounting day set here is the BEGDAT each handling query is expected to send:
    // "20261214".
    client_->SetValue("LoginInfo.AccDate", "20261214");
    SetSysParams(Group("APDATFLG", {{"1", "经办日期"}, {"2", "发送日期"}}) +
                 Group("APOPRTY3", {{"202", "对外支付"}, {"205", "代发工资"}, {"215", "联动支付"}, {"225", "集中联动"}}) +
                 Group("APBNKTYP", {{"ICB", "工商银行"}, {"QOR", "启明银行"}}) +
                 Group("APOPTSTU", {{"FF", "支付失败"}}) + Group("DCSTACOD", {{"4", "失败"}}));
  }

  // Shows the window, then advances the headless clock by kInitTimerIntervalMs so whatever the
  // window starts on that interval has run before the test acts.
  template <typename Window>
  void Open(Window& window) {
    window.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  // Transaction codes of every recorded call, in the order sent, so a test can check the whole
  // sequence of exchanges.
  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (const FakeComCall& call : fake_->calls) out.push_back(call.code);
    return out;
  }
};

// Types "215" and "225" make the query send a second "APPAYQRY" with OPTSTU "LD" after the "BF"
// one; any other type, or no type, sends only "BF".
TEST_F(ResendWindowsTest, TheHandlingQueryAsksForLinkedPaymentsASecondTime) {
  struct Case {
    const char* type;
    std::vector<std::string> optstu;  // of each "APPAYQRY" sent
  } cases[] = {
      {"", {"BF"}}, {"202", {"BF"}}, {"215", {"BF", "LD"}}, {"225", {"BF", "LD"}}, {"205", {"BF"}},
  };
  // Each case opens a fresh window. Clearing the recorded calls first makes Sent(i) and the call
  // count refer to this case only.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    fake_->calls.clear();
    TReSendBusinessOprFrm window;
    Open(window);
    // An empty type leaves the combo unselected, so OPRTYP is expected to go out as "".
    if (*c.type) ASSERT_TRUE(window.cbxOPRTYP.SelectKey(c.type));
    for (size_t i = 0; i < c.optstu.size(); ++i) Answer(Reply("0000000", Found({Failed(i ? "261214000002" : "261214000001")})));
    window.btnQuery.Click();
    // Asserting the exact count also catches an extra query that no reply was queued for.
    ASSERT_EQ(fake_->calls.size(), c.optstu.size());
    for (size_t i = 0; i < c.optstu.size(); ++i) {
      const QLIniPlus sent = Sent(i);
      EXPECT_EQ(fake_->calls[i].code, "APPAYQRY");
      EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "OPTSTU")), c.optstu[i]);
      // No bank chosen: any bank; the period is the accounting day.
      EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "BNKCOD")), "***");
      EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "BEGDAT")), "20261214");
      EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "DATTYP")), "1");
      EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "OPRTYP")), c.type);
    }
    EXPECT_EQ(window.lvResult.RowCount(), static_cast<int>(c.optstu.size()));
    EXPECT_EQ(S(window.lvResult.Row(0).GetValue("C_OPTSTU")), "支付失败");
  }
}

// Bank, amount and client number typed by the operator replace the defaults. The client account,
// left empty, goes out as an empty value.
TEST_F(ResendWindowsTest, ACriterionTheOperatorGaveNarrowsTheQuery) {
  TReSendBusinessOprFrm window;
  Open(window);
  ASSERT_TRUE(window.cbxBNKTYP.SelectKey("ICB"));
  window.edTrdAmt.SetText("3456.78");
  window.edCLTNBR.SetText("K100");
  Answer(Reply("0000000", Found({})));
  window.btnQuery.Click();
  const QLIniPlus sent = LastSent("APPAYQRY");
  EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "BNKCOD")), "ICB");
  EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "TRSAMT")), "3456.78");
  EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "CLTNBR")), "K100");
  EXPECT_EQ(S(sent.GetValue("APPAYQRYX", "CLTACC")), "");
}

// Row 0 is a type "202" payment and row 1 a type "205" payroll; the detail buttons follow
// IsAgentBusinessType of the selected row.
TEST_F(ResendWindowsTest, TheSelectedRowShowsTheBanksCodeAndItsDetailButtonsByType) {
  TReSendBusinessOprFrm window;
  Open(window);
  Answer(Reply("0000000", Found({Failed("261214000001", "202"), Failed("261214000002", "205")})));
  window.btnQuery.Click();
  ASSERT_EQ(window.lvResult.RowCount(), 2);
  // With no row selected yet, the detail button starts disabled.
  EXPECT_FALSE(window.btnPrintDetail.Enabled());
  window.lvResult.SetItemIndex(0);
  EXPECT_NE(S(window.lbErrCod.Caption()).find("BK0303"), std::string::npos);
  EXPECT_FALSE(window.btnPrintDetail.Enabled()) << "a single payment has no detail list";
  EXPECT_FALSE(window.btnSaveList.Enabled());
  window.lvResult.SetItemIndex(1);
  EXPECT_TRUE(window.btnPrintDetail.Enabled());
  EXPECT_TRUE(window.btnSaveList.Enabled());

  struct Case {
    const char* type;
    bool agent;
  } cases[] = {{"201", true}, {"203", true}, {"205", true}, {"207", true}, {"220", true}, {"221", true},
               {"222", true}, {"202", false}, {"215", false}, {" 205 ", true}, {"", false}};
  // IsAgentBusinessType is expected to trim its argument (" 205 " counts as agent) and to return
  // false for an empty type.
  for (const Case& c : cases) EXPECT_EQ(IsAgentBusinessType(c.type), c.agent) << c.type;
}

// Redo and Cancel with nothing checked each show "APRS001" and send nothing. The approval window's
// Approve shows "APSTM92".
TEST_F(ResendWindowsTest, AnActionWithNoRowCheckedSendsNothing) {
  TReSendBusinessOprFrm handling;
  Open(handling);
  Answer(Reply("0000000", Found({Failed("261214000001")})));
  handling.btnQuery.Click();
  // Snapshot after the query, so only calls made by the actions are counted.
  const size_t asked = fake_->calls.size();
  handling.btnRedo.Click();
  handling.btnCancel.Click();
  EXPECT_EQ(fake_->calls.size(), asked);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APRS001", "APRS001"}));

  TReSendBusinessAuthFrm approval;
  Open(approval);
  approval.btnApprove.Click();
  EXPECT_EQ(fake_->calls.size(), asked);
  EXPECT_EQ(Messages().back(), "APSTM92");
}

// Rows 0 and 2 are checked. The reply to "APRSDOPR" succeeds for the first business and fails for
// the third with "SVBUS04".
TEST_F(ResendWindowsTest, TheActionsSendTheCheckedBusinessesAndAskAgain) {
  TReSendBusinessOprFrm window;
  Open(window);
  Answer(Reply("0000000", Found({Failed("261214000001"), Failed("261214000002"), Failed("261214000003")})));
  window.btnQuery.Click();
  window.lvResult.SetChecked(0, true);
  window.lvResult.SetChecked(2, true);
  window.edCACRSN.SetText("收款行已恢复");
  QLIniPlus result;
  result.SetRecord("APRSDOPRZ", Record({{"BUSNBR", "261214000001"}, {"ERRCOD", "0000000"}}), 0);
  result.SetRecord("APRSDOPRZ", Record({{"BUSNBR", "261214000003"}, {"ERRCOD", "SVBUS04"}, {"ERRMSG", "业务已申请重发"}}), 1);
  // Replies are used in the order queued: first the answer to "APRSDOPR", then the answer to the
  // re-query that follows it.
  Answer(Reply("0000000", result));
  Answer(Reply("0000000", Found({Failed("261214000002"), Failed("261214000003")})));
  window.btnRedo.Click();

  const QLIniPlus resend = LastSent("APRSDOPR");
  ASSERT_EQ(resend.GetRecordCount("APRSDOPRX"), 2);
  EXPECT_EQ(S(resend.GetValue("APRSDOPRX", "BUSNBR", 0)), "261214000001");
  EXPECT_EQ(S(resend.GetValue("APRSDOPRX", "BUSNBR", 1)), "261214000003");
  EXPECT_EQ(S(resend.GetValue("APRSDOPRX", "CACRSN", 1)), "收款行已恢复");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"APPAYQRY", "APRSDOPR", "APPAYQRY"}));
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  // After the action, the reason field is expected to be empty again.
  EXPECT_TRUE(window.edCACRSN.Text().empty());
  // The result shows the failure with the server's reason.
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("SVBUS04"), std::string::npos) << Messages().back();

  // The close and refuse packets are built directly from a business list, without a window.
  // Closing sets OPTSTU "AF", and a refused decision carries PRCFLG "N" with the given reason.
  const QLIniPlus close = CloseFailedPacket({Failed("261214000002")});
  EXPECT_EQ(S(close.GetValue("APPCGSTUX", "BUSNBR")), "261214000002");
  EXPECT_EQ(S(close.GetValue("APPCGSTUX", "OPTSTU")), "AF");
  const QLIniPlus refuse = ResendDecisionPacket({Failed("261214000002")}, "不同意", false);
  EXPECT_EQ(S(refuse.GetValue("APRSDCHKX", "PRCFLG")), "N");
  EXPECT_EQ(S(refuse.GetValue("APRSDCHKX", "CACRSN")), "不同意");
}

// The approval window queries with "APRSDQRY". With no bank chosen, BNKCOD is "***", and the
// minimum amount typed is passed on as it was entered.
TEST_F(ResendWindowsTest, TheApproverDecidesThePendingRequests) {
  TReSendBusinessAuthFrm window;
  Open(window);
  window.edMINAMT.SetText("100.00");
  Answer(Reply("0000000", Found({Failed("261214000001")})));
  window.btnQuery.Click();
  const QLIniPlus query = LastSent("APRSDQRY");
  EXPECT_EQ(S(query.GetValue("APRSDQRYX", "BNKCOD")), "***");
  EXPECT_EQ(S(query.GetValue("APRSDQRYX", "MINAMT")), "100.00");
  // The request is expected to carry no "APCONTRSY" continuation record.
  EXPECT_LT(query.GetRecordCount("APCONTRSY"), 1) << "the approval list comes in one exchange";
  window.lvResult.SetChecked(0, true);
  window.edCACRSN.SetText("同意重发");
  QLIniPlus result;
  result.SetRecord("APRSDCHKZ", Record({{"BUSNBR", "261214000001"}, {"ERRCOD", "0000000"}}), 0);
  Answer(Reply("0000000", result));
  // An empty re-query reply, so the list is expected to be empty after the approval.
  Answer(Reply("0000000", Found({})));
  window.btnApprove.Click();
  const QLIniPlus decision = LastSent("APRSDCHK");
  EXPECT_EQ(S(decision.GetValue("APRSDCHKX", "BUSNBR")), "261214000001");
  EXPECT_EQ(S(decision.GetValue("APRSDCHKX", "PRCFLG")), "Y");
  EXPECT_EQ(S(decision.GetValue("APRSDCHKX", "CACRSN")), "同意重发");
  EXPECT_EQ(window.lvResult.RowCount(), 0);
}

TEST_F(ResendWindowsTest, AFailedQueryLeavesTheListAndADoubleClickShowsTheHistory) {
  TReSendBusinessOprFrm window;
  Open(window);
  // The second business has an empty workflow number, which the double-click below relies on.
  Answer(Reply("0000000", Found({Failed("261214000001"), Failed("261214000002", "202", "")})));
  window.btnQuery.Click();
  // A reply with only an error code. The rows from the earlier query are expected to stay.
  Answer(Reply("SVREQ06"));
  window.btnQuery.Click();
  EXPECT_EQ(window.lvResult.RowCount(), 2);

  // No workflow: "APPUB49", nothing asked.
  const size_t asked = fake_->calls.size();
  window.lvResult.SetItemIndex(1);
  window.lvResult.DblClick();
  EXPECT_EQ(fake_->calls.size(), asked);
  EXPECT_EQ(Messages().back(), "APPUB49");
  // With one: its log from "SYWKFLST".
  QLIniPlus log;
  // The log reply is keyed by the business number; its OPRTXT is expected in the workflow list's
  // single row.
  log.SetRecord("SYWKFLSTZ", Record({{"KEYVAL", "261214000001"}, {"USRNAM", "李娜"}, {"OPRTXT", "审批通过"}}), 0);
  Answer(Reply("0000000", log));
  window.lvResult.SetItemIndex(0);
  window.lvResult.DblClick();
  EXPECT_EQ(S(LastSent("SYWKFLST").GetValue("SYWKFLSTX", "KEYVAL")), "261214000001");
  ASSERT_EQ(window.lvWorkflow.RowCount(), 1);
  EXPECT_EQ(S(window.lvWorkflow.Row(0).GetValue("OPRTXT")), "审批通过");
}

// A type "205" business enables the detail print, which asks "APSALQRY" for the selected business
// and shows no message when that succeeds.
TEST_F(ResendWindowsTest, AnAgentBusinessPrintsItsDetailList) {
  TReSendBusinessOprFrm window;
  Open(window);
  Answer(Reply("0000000", Found({Failed("261214000005", "205")})));
  window.btnQuery.Click();
  window.lvResult.SetItemIndex(0);
  QLIniPlus details;
  details.SetRecord("APSALQRYZ", Record({{"REVACC", "6222000011112222"}, {"REVNAM", "王小明"}, {"WAGMNY", "5000.00"}}), 0);
  Answer(Reply("0000000", details));
  window.btnPrintDetail.Click();
  EXPECT_EQ(S(LastSent("APSALQRY").GetValue("APSALQRYX", "BUSNBR")), "261214000005");
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}
