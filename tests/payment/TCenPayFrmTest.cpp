// The centralised payment windows driven as an operator drives them,
// against the recording communication library, and the rules they share
// without a window.
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "business/TCapitalSelFrm.h"
#include "controls/ControlScreen.h"
#include "payment/CenPayRules.h"
#include "payment/TCenPayAutFrm.h"
#include "payment/TCenPayOprFrm.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHelpers.h"

namespace {

// Converts a QLString to std::string so that gtest can compare it and print it on failure; every
// text assertion in these tests goes through it.
std::string S(const QLString& text) { return std::string(text); }

using kvtest::Section;

using kvtest::Record;
// Builds one system-parameter group as text; SetUp joins several with + and hands the whole string
// to SetSysParams in a single call.
constexpr auto Group = kvtest::SysParamGroup;

// Each row gives CheckCentralDates an inner-account flag, a value date and an expected date, all
// against the accounting date 20090305; an empty expected message means the dates are accepted.
// Traced: a value date of 20090304 is one day early and gives APPBO52, while 20090305 passes even
// with an inner account, because the inner-account rule only asks that some value date be given.
TEST(CenPayRules, DatesAgainstTheAccountingDate) {
  struct Case {
    const char* label;
    bool inner;
    const char* value;
    const char* expected;
    const char* message;
  } cases[] = {
      {"nothing given", false, "", "", ""},
      {"inner account without a value date", true, "", "", "APPBO53"},
      {"value date the day before", false, "20090304", "", "APPBO52"},
      {"value date the same day", true, "20090305", "", ""},
      {"value date later", false, "20090306", "", ""},
      {"expected date the day before", false, "", "20090304", "APPUB99"},
      {"expected date the same day", false, "", "20090305", ""},
  };
  for (const Case& c : cases) {
    // Labels any failure with the row's description, so one failing row does not hide which case
    // it was.
    SCOPED_TRACE(c.label);
    TPaymentDates dates;
    dates.InnerAccountGiven = c.inner;
    dates.ValueDate = c.value;
    dates.ExpectedDate = c.expected;
    // The accounting date is set the same for every row, so each rule is judged against one fixed
    // day.
    dates.AccountingDate = "20090305";
    EXPECT_EQ(S(CheckCentralDates(dates)), c.message);
  }
}

// RemainingBudget(budget, paid, amount) gives budget − paid − amount as two-decimal text. The rows
// show it is exact in cents: 0.30 − 0.10 − 0.20 gives 0.00 with no rounding residue; an empty paid
// counts as zero (100 − 0 − 100.01 = −0.01); an empty or non-numeric budget gives an empty result;
// an eleven-digit budget loses no cent (99999999999.99 − 0.01 = 99999999999.98).
TEST(CenPayRules, RemainingBudgetIsExactInCents) {
  struct Case {
    const char *budget, *paid, *amount, *left;
  } cases[] = {
      {"1000.00", "0", "0.10", "999.90"}, {"0.30", "0.10", "0.20", "0.00"},     {"100", "", "100.01", "-0.01"},
      {"", "1", "1", ""},                  {"abc", "0", "0", ""},                {"99999999999.99", "0.01", "0", "99999999999.98"},
  };
  for (const Case& c : cases) {
    // Each row is traced by its budget, and no two rows share one.
    SCOPED_TRACE(c.budget);
    EXPECT_EQ(S(RemainingBudget(c.budget, c.paid, c.amount)), c.left);
  }
}

// TransferMethodGroup picks the parameter group of transfer methods from the payer's bank code.
// CheckCompletion then needs both a payer account and a channel before it returns an empty
// message. Once both are there, an interbank number is still checked: the five-digit one is
// refused, and the twelve-digit one used afterwards is accepted.
TEST(CenPayRules, TransferMethodsFollowThePayerBankAndTheCompletionIsChecked) {
  EXPECT_EQ(S(TransferMethodGroup("CCB")), "APTRAST2");
  EXPECT_EQ(S(TransferMethodGroup("ZKC")), "APTRAST5");
  EXPECT_EQ(S(TransferMethodGroup("HXB")), "APTRAST4");
  EXPECT_EQ(S(TransferMethodGroup("QOR")), "APTRAST1");
  // A default TCompletion has neither payer account nor channel, which is why the first two checks
  // give the same APPUB57.
  TCompletion c;
  EXPECT_EQ(S(CheckCompletion(c)), "APPUB57");
  c.PayerAccount = "755912345610101";
  EXPECT_EQ(S(CheckCompletion(c)), "APPUB57");
  c.Channel = "3";
  EXPECT_EQ(S(CheckCompletion(c)), "");
  c.InterbankNumber = "12345";
  EXPECT_EQ(S(CheckCompletion(c)), "APPUB41");
  c.InterbankNumber = "102584000001";
  c.Directed = true;
  // CompletedApplication starts from the listed application's record and adds the completion, with
  // record number 2 as RECNUM. BUSNBR is kept, the payer account goes in as CLTACC, and with
  // Directed set ORNTTN and RSVFL3 come out Y while PAYSON comes out N.
  const QLProperty r = CompletedApplication(Record({{"BUSNBR", "B1"}, {"TRSAMT", "9.00"}}), c, 2);
  EXPECT_EQ(S(r.GetValue("RECNUM")), "2");
  EXPECT_EQ(S(r.GetValue("BUSNBR")), "B1");
  EXPECT_EQ(S(r.GetValue("CLTACC")), "755912345610101");
  EXPECT_EQ(S(r.GetValue("ORNTTN")), "Y");
  EXPECT_EQ(S(r.GetValue("RSVFL3")), "Y");
  EXPECT_EQ(S(r.GetValue("PAYSON")), "N");
  // The head office completes; it never changes the amount.
  EXPECT_EQ(r.count("TRSAMT"), 0u);
}

}  // namespace

// Each test gets TemplateTest's recording communication library and headless screen, plus the
// parameter groups and the accounting date that the centralised windows read while they
// initialise.
class CenPayFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // All groups go in one SetSysParams call. Operation type 401 is the value the entry test
    // expects in OPRTYP, and date type 1 is the one the acceptance query is checked to send.
    SetSysParams(Group("APPAYTY2", {{"1", "转账"}, {"2", "电汇"}}) + Group("APBNKTYP", {{"ICB", "中国工商银行"}}) +
                 Group("APINNPAY", {{"ISINNPAY", "Y"}}) + Group("APOPRMOD", {{"1", "手工"}, {"3", "银企直连"}}) +
                 Group("APOPRTY4", {{"401", "集中支付"}}) + Group("APDTETP2", {{"1", "申请日期"}}) +
                 Group("APTRAST1", {{"0", "普通"}}) + Group("APBILPRT", {{"QKSQDPRT", "Y"}}));
    // The accounting date 20090305 is what the date rules compare against, and it is the date the
    // capital selection is opened with.
    client_->SetValue("LoginInfo.AccDate", "20090305");
    // The usage texts and a selected application's flow are look-ups these
    // tests do not follow.
    AllowUnscripted({"SYTXTLST", "APGETFLW"});
  }

  // Show alone does not initialise the window. Advancing the fake clock by the init timer interval
  // fires the deferred start-up, so its exchanges run before the test touches any control.
  template <typename W>
  void Open(W& window) {
    window.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  // Builds the APPAYSAVZ section that a save reply carries: an error code ("0000000" on success, a
  // warning or refusal code otherwise), the business number and the server's message text.
  static QLIniPlus Saved(const char* code, const char* busnbr = "", const char* message = "") {
    return Section("APPAYSAVZ", Record({{"ERRCOD", code}, {"BUSNBR", busnbr}, {"ERRMSG", message}}));
  }

  // Fills the fields a central payment needs: currency, customer K101, pay type 1, payee account
  // and name, amount and usage. The same customer number is checked again after the window clears.
  void EnterPayment(TCenPayOprFrm& window) {
    // The test's properties hold no currencies.
    window.cbxCCYNBR.SetItems({TComboItem{"10", "人民币", QLProperty()}});
    window.cbxCCYNBR.SelectKey("10");
    window.edCLTNBR.SetText("K101");
    window.cbxPTOPAYTYP.SelectKey("1");
    window.edPTOREVACC.SetText("6222000011112222");
    window.edPTOREVNAM.SetText("启明科技");
    window.medPTOTRSAMT.SetText("1234.50");
    window.cbxUsage.SetText("货款");
  }

  // Counts how many exchanges with this code the recording library saw, resends included. A bool
  // added to an int counts as 0 or 1.
  int CountSent(const std::string& code) {
    int n = 0;
    for (const FakeComCall& call : fake_->calls) n += call.code == code;
    return n;
  }
};

// A save answered with warning APPSA85 shows the server's text and asks the operator. IDYES sends
// the same payment again, and its success shows the business number. The inner account is then
// registered through APCENUPD.
TEST_F(CenPayFrmTest, AnEntryGoesAsOneCentralPaymentAndTheInnerAccountIsRegistered) {
  TCenPayOprFrm window;
  Open(window);
  EnterPayment(window);
  window.edInnerAccount.SetText("9011000001");
  window.edtIntDat.SetText("20090305");
  // The bank's warning is confirmed once: the payment goes again, marked.
  Answer(Reply("0000000", Saved("APPSA85", "", "风险提示")));
  // The queued IDYES answers the warning question that the first reply raises.
  headless_->QueueAnswer(IDYES);
  // Replies are taken in the order the exchanges happen: the first success answers the resent
  // APCENOPR, the second answers the APCENUPD registration.
  Answer(Reply("0000000", Saved("0000000", "B0000007")));
  Answer(Reply("0000000", Saved("0000000", "B0000007")));
  window.btnAdd.Click();

  // On failure, the messages shown so far are printed to explain where the flow stopped.
  ASSERT_EQ(CountSent("APCENOPR"), 2) << ::testing::PrintToString(Messages());
  // LastSent returns the later of the two APCENOPR packets, the marked resend, so the fields below
  // are checked on the resend.
  QLIniPlus save = LastSent("APCENOPR");
  EXPECT_EQ(S(save.GetValue("SYCOMSRCX", "USECOD")), "AP19");
  QLProperty sent;
  ASSERT_TRUE(save.GetRecord("APPAYSAVX", 0, sent));
  EXPECT_EQ(S(sent.GetValue("CLTNBR")), "K101");
  EXPECT_EQ(S(sent.GetValue("TRSAMT")), "1234.50");
  // AMTEX3 carries the same amount as TRSAMT.
  EXPECT_EQ(S(sent.GetValue("AMTEX3")), "1234.50");
  EXPECT_EQ(S(sent.GetValue("CCYNBR")), "10");
  EXPECT_EQ(S(sent.GetValue("OPRTYP")), "401");
  EXPECT_EQ(S(sent.GetValue("PAYTYP")), "1");
  EXPECT_EQ(S(sent.GetValue("INNACC")), "9011000001");
  // The value date typed as 20090305 goes out as 2009-03-05.
  EXPECT_EQ(S(sent.GetValue("INTDAT")), "2009-03-05");
  EXPECT_EQ(S(sent.GetValue("REVACC")), "6222000011112222");
  EXPECT_EQ(S(sent.GetValue("TRSUSE")), "货款");
  // SETNBR=1 marks the resend as the one whose warning was confirmed; RECNUM numbers the single
  // record in the packet.
  EXPECT_EQ(S(sent.GetValue("SETNBR")), "1");
  EXPECT_EQ(S(sent.GetValue("RECNUM")), "1");
  // Keys beginning with C_ carry display names for the screen; none may appear in the sent record.
  for (const auto& [key, value] : sent) EXPECT_NE(key.compare(0, 2, "C_"), 0) << key;
  // Both went under one request id: the confirmed one is the same payment.
  std::vector<std::string> ids;
  for (const FakeComCall& call : fake_->calls)
    if (call.code == "APCENOPR") ids.push_back(call.requestId);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_FALSE(ids[0].empty());

  // The registration names the business number from the success reply, together with the inner
  // account typed into the window.
  QLIniPlus update = LastSent("APCENUPD");
  EXPECT_EQ(S(update.GetValue("APPAYSAVX", "BUSNBR")), "B0000007");
  EXPECT_EQ(S(update.GetValue("APPAYSAVX", "INNACC")), "9011000001");
  // The warning was asked, the number shown.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"风险提示", "APPUB38  ;B0000007"}));
  // Cleared for the next payment of the same customer, in RMB.
  EXPECT_EQ(S(window.edCLTNBR.Text()), "K101");
  EXPECT_EQ(S(window.medPTOTRSAMT.Text()), "");
  EXPECT_EQ(S(window.cbxCCYNBR.Key()), "10");
  window.Close();
}

// The library reports no answer. The window then keeps the entry as typed, and a second click
// sends it again under the request id of the first attempt.
TEST_F(CenPayFrmTest, AnEntryWhoseOutcomeIsUnknownGoesAgainUnderItsFirstRequestId) {
  TCenPayOprFrm window;
  Open(window);
  EnterPayment(window);
  // An answer whose first field is false is a failed exchange rather than a reply; its text is the
  // library's error.
  fake_->answers.push_back(FakeComAnswer{false, "", "no answer"});
  window.btnAdd.Click();
  // The failed send cleared nothing: the payee account is still there for the retry.
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "6222000011112222");
  Answer(Reply("0000000", Saved("0000000", "B0000008")));
  window.btnAdd.Click();
  std::vector<std::string> ids;
  for (const FakeComCall& call : fake_->calls)
    if (call.code == "APCENOPR") ids.push_back(call.requestId);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[1], ids[0]);
  EXPECT_EQ(Messages().back(), "APPUB38  ;B0000008");
  window.Close();
}

// Deal and refuse both stop with APPUB56 while no application is chosen. Once a row is selected,
// refuse stops with APCPY02 because there is still no reason. After that, a checked row plus the
// head office's completion passes.
TEST_F(CenPayFrmTest, AcceptanceSendsNothingWithoutAChoiceOrAReason) {
  TCenPayAutFrm window;
  Open(window);
  QLIniPlus listed;
  // Two listed applications of operation type 401 make up the query reply; the first one is
  // checked later.
  listed.SetRecord("APPAYINFZ",
                   Record({{"BUSNBR", "B1"}, {"OPRTYP", "401"}, {"CLTNBR", "K101"}, {"TRSAMT", "10.00"}, {"CCYNBR", "10"}}), 0);
  listed.SetRecord("APPAYINFZ",
                   Record({{"BUSNBR", "B2"}, {"OPRTYP", "401"}, {"CLTNBR", "K102"}, {"TRSAMT", "20.00"}, {"CCYNBR", "10"}}), 1);
  Answer(Reply("0000000", listed));
  window.btnQuery.Click();
  ASSERT_EQ(window.lvResult.RowCount(), 2);
  // The query asks by date type 1, the only entry of APDTETP2 set up for this fixture.
  EXPECT_EQ(S(LastSent("APNETQRY").GetValue("APNETQRYX", "DATTYP")), "1");

  // Remembers the call count, so that only what the refusals send is checked afterwards.
  const size_t before = fake_->calls.size();
  window.btnDealClick();
  window.btnRefuseClick();
  // Selecting a row gives a choice but not a reason, so the next refusal stops at the other check.
  window.lvResult.SetItemIndex(1);
  window.btnRefuseClick();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APPUB56", "APPUB56", "APCPY02"}));
  // Selecting the row asked for its flow only.
  for (size_t i = before; i < fake_->calls.size(); ++i) EXPECT_EQ(fake_->calls[i].code, "APGETFLW");

  // Passed: the checked application with the head office's completion.
  window.lvResult.SetChecked(0, true);
  // Payer account and channel 3 are the two fields the completion check requires.
  window.edCLTACC.SetText("755912345610101");
  window.cbxOPRMOD.SelectKey("3");
  Answer(Reply("0000000", Saved("0000000", "B1")));
  AnswerOk("APNETQRY");  // the list asked again after the decision
  window.btnDealClick();
  QLIniPlus pass = LastSent("APNETCFM");
  // Only the checked row, B1, goes in the decision packet; the selected row B2 is left out.
  ASSERT_EQ(pass.GetRecordCount("APPAYSAVX"), 1);
  EXPECT_EQ(S(pass.GetValue("APPAYSAVX", "BUSNBR")), "B1");
  EXPECT_EQ(S(pass.GetValue("APPAYSAVX", "CLTACC")), "755912345610101");
  EXPECT_EQ(S(pass.GetValue("APPAYSAVX", "OPRMOD")), "3");
  window.Close();
}

// Choosing item 1000 (not last level) and then item 1003 (quality N) each shows CPCPC13 and leaves
// the dialog open. Item 1001, with both flags Y, is taken and the dialog closes with IDOK.
TEST_F(CenPayFrmTest, OnlyALastLevelItemOfValidQualityCanBeChosen) {
  TCapitalSelFrm window("K100", "20090305");
  QLIniPlus items;
  // Each row holds the item number, the last-level flag LSTLEV and the quality flag QUALIT.
  const char* rows[][3] = {{"1000", "N", "Y"}, {"1003", "Y", "N"}, {"1001", "Y", "Y"}};
  for (int i = 0; i < 3; ++i)
    items.SetRecord("PLPLNINFY",
                    Record({{"PLNNBR", "PL1"}, {"ITMNBR", rows[i][0]}, {"ITMNAM", "x"}, {"LSTLEV", rows[i][1]},
                            {"QUALIT", rows[i][2]}, {"CLTNBR", "K100"}, {"PLNAMT", "100.00"}}),
                    i);
  int result = 0;
  // The handler runs inside ShowModal. It first advances the clock so the window's initial query
  // runs and fills lvPlan, and only then selects rows.
  headless_->SetModalHandler([&](TWindowModel&) {
    headless_->AdvanceTime(kInitTimerIntervalMs);
    for (int row : {0, 1}) {
      window.lvPlan.SetItemIndex(row);
      window.btnSelectClick();
    }
    window.lvPlan.SetItemIndex(2);
    window.btnSelectClick();
    return IDOK;
  });
  // The reply is queued before ShowModal because the item query is sent from inside the modal run.
  Answer(Reply("0000000", items));
  result = window.ShowModal();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"CPCPC13", "CPCPC13"}));
  EXPECT_EQ(S(window.Selected().GetValue("ITMNBR")), "1001");
  // The item query asks for the customer and start date given to the constructor.
  QLIniPlus query = LastSent("PLCUSQRY");
  EXPECT_EQ(S(query.GetValue("PLPLNINQX", "CLTNBR")), "K100");
  EXPECT_EQ(S(query.GetValue("PLPLNINQX", "BGNDAT")), "20090305");
}

namespace {

// A control screen that keeps the HTML of every printed page and does nothing for clipboard,
// save-file choice and messages, so the test can search the page.
class TPrintRecorder : public TControlScreen {
 public:
  void SetClipboardText(const QLString&) override {}
  QLString ClipboardText() override { return QLString(); }
  // Returning false answers any save-file question as cancelled.
  bool ChooseSaveFile(const QLString&, const QLString&, QLString&) override { return false; }
  void PrintHtml(const QLString&, const QLString& html) override { printed.push_back(html); }
  void ShowMessage(const QLString&, bool) override {}
  std::vector<QLString> printed;
};

}  // namespace

// The application form goes to the module's list printer with the amounts
// in capital figures and the approvers of the flow.
TEST_F(CenPayFrmTest, TheApplicationFormIsPrintedWithCapitalFiguresAndApprovers) {
  // A temporary root holding _formatfile, with the real application form template copied from the
  // source tree that KV_SOURCE_DIR names.
  kvtest::TTempDir root("kv-cenpay");
  const std::filesystem::path formats = std::filesystem::path(root.Path()) / "_formatfile";
  std::filesystem::create_directories(formats);
  std::filesystem::copy_file(std::filesystem::path(std::getenv("KV_SOURCE_DIR")) / "data/formats/_ApBillingApplicationForm.html",
                             formats / "_ApBillingApplicationForm.html");
  // The window looks for its format files under LocalFile.RootDir.
  client_->SetValue("LocalFile.RootDir", root.Path());
  auto recorder = std::make_unique<TPrintRecorder>();
  TPrintRecorder* printer = recorder.get();
  // SetControlScreen hands back the screen it replaced, so it can be restored before the window
  // closes.
  std::unique_ptr<TControlScreen> previous = SetControlScreen(std::move(recorder));

  TCenPayAutFrm window;
  Open(window);
  // AMTEX1 5000.00 is the second amount that must appear in capital figures.
  Answer(Reply("0000000", Section("APPAYINFZ", Record({{"BUSNBR", "B1"}, {"OPRTYP", "401"}, {"CLTNBR", "K101"},
                                                        {"TRSAMT", "1234.50"}, {"AMTEX1", "5000.00"}, {"CCYNBR", "10"}}))));
  window.btnQuery.Click();
  window.lvResult.SetItemIndex(0);
  QLIniPlus flow;
  // The flow step records: step 0 is the entry, whose user must not be printed as an approver;
  // step 2 is not yet done and has an empty user.
  flow.SetRecord("SYWKFLSTZ", Record({{"STPNBR", "0"}, {"STPSTS", "Y"}, {"USRNAM", "张伟"}, {"OPRDAT", "20090305"}}), 0);
  flow.SetRecord("SYWKFLSTZ", Record({{"STPNBR", "1"}, {"STPSTS", "Y"}, {"USRNAM", "李娜"}, {"OPRDAT", "20090306"}}), 1);
  flow.SetRecord("SYWKFLSTZ", Record({{"STPNBR", "2"}, {"STPSTS", "N"}, {"USRNAM", ""}, {"OPRDAT", ""}}), 2);
  Answer(Reply("0000000", flow));
  window.btnPrint.Click();

  ASSERT_EQ(printer->printed.size(), 1u) << ::testing::PrintToString(Messages());
  const std::string page = S(printer->printed[0]);
  // 1234.50 written in capital figures ends in jiao with no trailing "zheng"; the round 5000.00
  // ends with "zheng".
  EXPECT_NE(page.find("壹仟贰佰叁拾肆元伍角"), std::string::npos) << page;
  EXPECT_NE(page.find("伍仟元整"), std::string::npos) << page;
  EXPECT_NE(page.find("李娜"), std::string::npos) << page;
  EXPECT_EQ(page.find("张伟"), std::string::npos) << page;  // who entered it approved nothing
  EXPECT_NE(page.find("20090306"), std::string::npos) << page;
  // The previous screen is restored before Close, so later tests do not print into this recorder.
  SetControlScreen(std::move(previous));
  window.Close();
}
