// The single payment window driven as an operator drives it, against the
// recording communication library: what it checks, what it sends, what it
// asks and what it keeps.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "business/HtmlPage.h"
#include "payment/PaymentRules.h"
#include "payment/QryRevThread.h"
#include "payment/TPaymentFrm.h"
#include "payment/TShowPayInfoFrm.h"
#include "session/ModuleApplication.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace {

// Converts a QLString to std::string so that gtest can compare it and print it on failure.
std::string S(const QLString& text) { return std::string(text); }

using kvtest::Section;

using kvtest::Record;
// Builds one system-parameter group as text; groups are joined with + into params_.
constexpr auto Group = kvtest::SysParamGroup;

// A usage of `bytes` bytes: Chinese characters, two bytes each in GBK, and
// one letter when the count is odd.
QLString UsageOfBytes(int bytes) {
  QLString text;
  for (int i = 0; i < bytes / 2; ++i) text += "款";
  if (bytes % 2 != 0) text += "A";
  return text;
}

}  // namespace

// Each test drives a TPaymentFrm against the recording library. Questions shown as modal windows
// are answered by the operator recorded in confirmations_, and records the window hands to its
// opener are caught in openerMessages_ and openerRecords_.
class PaymentFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // The payment window's start-up look-ups (usage texts, control
    // settings, bank channels) are not what these tests follow.
    AllowUnscripted({"SYTXTLST", "APGETCTL", "ACBNKCFG"});
    // params_ holds every group except APCAPPLN, so a test can append its own APCAPPLN, as the
    // capital-plan test does with HASOPR=Y.
    params_ = (Group("APPAYMOD", {{"202", "对外支付"}, {"204", "集团内部调拨"}, {"206", "银行汇票"}}) +
                 Group("APPAYTY2", {{"1", "转账"}, {"2", "电汇"}}) +
                 Group("APBNKTYP", {{"QOR", "启明银行"}, {"ICB", "中国工商银行"}, {"PDB", "浦发银行"},
                                    {"ZKC", "中科银行"}}) +
                 Group("APOPRMOD", {{"1", "手工"}, {"2", "网银"}, {"3", "银企直连"}}) +
                 Group("APPAYCHL", {{"0", "异地"}, {"1", "同城"}}) + Group("APCOPFLG", {{"1", "对公"}, {"2", "对私"}}) +
                 Group("APRECTYP", {{"1", "对公账户"}, {"2", "个人账户"}}) +
                 Group("APRECTP2", {{"1", "集团成员账户"}, {"3", "内部户"}}) +
                 Group("APTRAST2", {{"0", "普通"}, {"1", "实时"}, {"9", "其他"}}) +
                 Group("APEXPBUS", {{"0", "普通"}, {"1", "理赔"}}) + Group("APINNPAY", {{"ISINNPAY", "Y"}}) +
                 Group("APCENFLG", {{"REFNEED", "N"}}));
    // By default HASOPR is N, so no capital plan item is asked for.
    SetSysParams(params_ + Group("APCAPPLN", {{"HASOPR", "N"}}));
    client_->SetValue("LoginInfo.AccDate", "20090305");
    // Every message the window sends to its opener is recorded, together with a copy of the
    // QLProperty passed by pointer in wParam. Returning 1 tells the window the message was taken.
    headless_->SetHostHandler(&opener_, [this](unsigned message, uintptr_t wParam, intptr_t) -> intptr_t {
      openerMessages_.push_back(message);
      openerRecords_.push_back(*reinterpret_cast<const QLProperty*>(wParam));
      return 1;  // taken
    });
    // The confirmation is answered by the operator: OK unless a test says.
    headless_->SetModalHandler([this](TWindowModel& window) {
      confirmations_.push_back(S(window.Caption()));
      return confirmAnswer_;
    });
  }

  // TearDown waits up to 60 s for the payee look-up worker to go idle, so that no exchange of this
  // test is still running when the next test's critical section and replies are set up.
  void TearDown() override {
    // Typing in the payee fields starts background look-ups; one still
    // running would take the next test's critical section and replies.
    EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
    // The host handler is removed before the base TearDown, while opener_ is still alive.
    headless_->RemoveHostHandler(&opener_);
    TemplateTest::TearDown();
  }

  // Shows the window in `mode` and runs its initialisation (whose
  // exchanges take the library's empty success replies).
  void Open(TPaymentFrm& window, TPaymentMode mode = TPaymentMode::Entry, const QLProperty& record = QLProperty()) {
    window.SetOpener(mode, &opener_, record);
    window.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  // The payer account, its details answered by the server.
  void ChoosePayer(TPaymentFrm& window, const char* bank = "QOR") {
    QLProperty details = Record({{"BACNBR", "755900000001"}, {"ACTNAM", "科维集团有限公司"}, {"BLGBNK", bank},
                                 {"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"AVLBAL", "1000000.00"}});
    Answer(Reply("0000000", Section("ACBNKQYRZ", details)));
    window.edPTOBNKIAC.SetText("755900000001");
    // Calling the exit handler directly sends ACBNKQYR with no focus change needed.
    window.edPTOBNKIACExit();
  }

  // After a saved or handed-over payment the window clears: the control
  // information of the pay type, then the payer's details once more.
  void AnswerClearing(const char* bank = "QOR") {
    Answer(Reply("0000000"));
    QLProperty details = Record({{"BACNBR", "755900000001"}, {"BLGBNK", bank}, {"CCYNBR", "10"}, {"ACTSEQ", "1"},
                                 {"CLTNBR", "C001"}});
    Answer(Reply("0000000", Section("ACBNKQYRZ", details)));
  }

  // A payment that passes every check.
  void EnterPayment(TPaymentFrm& window) {
    window.cbxPTOPAYTYP.SelectKey("1");
    window.edPTOREVACC.SetText("6222000011112222");
    window.edPTOREVNAM.SetText("启明科技");
    window.edREVBNK.SetText("中国工商银行深圳分行");
    window.cbxBNKTYP.SelectKey("ICB");
    window.medPTOTRSAMT.SetText("1234.50");
    window.cbxUsage.SetText("货款");
  }

  // The duplicate-check reply. With repeat, APPAYINFZ names the earlier business B0000001 and its
  // date 20090305, which appear in the APPUB31 question as "B0000001 ;20090305".
  static QLIniPlus Duplicate(bool repeat) {
    QLIniPlus reply = Section("APCKRPAYZ", Record({{"ERRCOD", "0000000"}, {"REPEAT", repeat ? "TRUE" : "FALSE"}}));
    if (repeat) reply.SetRecord("APPAYINFZ", Record({{"BUSNBR", "B0000001"}, {"REQDAT", "20090305"}}), 0);
    return reply;
  }
  static QLIniPlus Saved(const char* code, const char* busnbr = "", const char* message = "") {
    return Section("APPAYSAVZ", Record({{"ERRCOD", code}, {"BUSNBR", busnbr}, {"ERRMSG", message}}));
  }

  std::string params_;  // the groups every test has, without APCAPPLN
  // Only the address of opener_ is used, as the opener the headless screen routes host messages
  // to.
  int opener_ = 0;
  std::vector<unsigned> openerMessages_;
  std::vector<QLProperty> openerRecords_;
  std::vector<std::string> confirmations_;
  // The operator confirms by default; set to IDCANCEL to stop at the confirmation.
  int confirmAnswer_ = IDOK;
};

// ---------------------------------------------------------------------------
// The checks before anything is sent, each in its place in the order.

struct TSubmitCase {
  const char* Name;
  // Applied after EnterPayment, so each row tests a single departure from a valid payment.
  std::function<void(TPaymentFrm&)> Change;
  const char* Message;  // the first message shown; "" when the payment passes
};

// Each row opens a fresh window with a valid payment and one change, then clicks the add button.
// The checks run in a fixed order and only the first failing one is shown, which is why a
// value-date error wins over an expected-date error.
TEST_F(PaymentFrmTest, EachSubmissionCheckStopsWithItsMessage) {
  const std::vector<TSubmitCase> cases = {
      {"valid payment", [](TPaymentFrm&) {}, ""},
      {"payee account empty", [](TPaymentFrm& w) { w.edPTOREVACC.SetText(""); }, "BLBTP01  ;对方账号"},
      {"amount empty", [](TPaymentFrm& w) { w.medPTOTRSAMT.SetText(""); }, "BLBTP01  ;金额"},
      // Nothing is paid with zero, however it is written.
      {"amount zero", [](TPaymentFrm& w) { w.medPTOTRSAMT.SetText("0"); }, "BLBTP02  ;金额"},
      {"amount zero with decimals", [](TPaymentFrm& w) { w.medPTOTRSAMT.SetText("0.00"); }, "BLBTP02  ;金额"},
      {"amount zero with separators", [](TPaymentFrm& w) { w.medPTOTRSAMT.SetText("000.0"); }, "BLBTP02  ;金额"},
      {"amount of one fen", [](TPaymentFrm& w) { w.medPTOTRSAMT.SetText("0.01"); }, ""},
      {"payee account is the payer account", [](TPaymentFrm& w) { w.edPTOREVACC.SetText("755900000001"); },
       "APPAY25"},
      {"payee account is the payer account with blanks around",
       [](TPaymentFrm& w) { w.edPTOREVACC.SetText(" 755900000001 "); }, "APPAY25"},
      {"usage of exactly 60 bytes", [](TPaymentFrm& w) { w.cbxUsage.SetText(UsageOfBytes(60)); }, ""},
      {"usage one byte too long", [](TPaymentFrm& w) { w.cbxUsage.SetText(UsageOfBytes(61)); },
       "BLBTP05  ;用途 ;1"},
      {"ZKC to ZKC by a method they do not share",
       [](TPaymentFrm& w) {
         // The ZKC payer gets a payee at ZKC and method 2, which is added to the list here; ZKC to
         // ZKC by that method is refused with APPUB52.
         w.cbxBNKTYP.SelectKey("ZKC");
         w.cbxTRASTY.AddItem("2", "次日");
         w.cbxTRASTY.SelectKey("2");
       },
       "APPUB52"},
      {"ZKC to ZKC in real time",
       [](TPaymentFrm& w) {
         w.cbxBNKTYP.SelectKey("ZKC");
         w.cbxTRASTY.SelectKey("1");
       },
       ""},
      {"bank draft without value date",
       [](TPaymentFrm& w) {
         // Pay mode 206 fills the value date with the accounting date, so emptying it afterwards
         // is what gives APPUB60.
         w.cbxPayMod.SelectKey("206");
         w.edtIntDat.SetText("");
       },
       "APPUB60"},
      {"bank draft on the accounting date", [](TPaymentFrm& w) { w.cbxPayMod.SelectKey("206"); }, ""},
      {"inner account without value date", [](TPaymentFrm& w) { w.edInnerAccount.SetText("NB0001"); }, "APPUB60"},
      {"value date before the accounting date", [](TPaymentFrm& w) { w.edtIntDat.SetText("20090304"); }, "APPUB59"},
      {"value date on the accounting date", [](TPaymentFrm& w) { w.edtIntDat.SetText("20090305"); }, ""},
      {"urgent same-city PDB without interbank number",
       [](TPaymentFrm& w) {
         // An urgent same-city payment to PDB needs an interbank number and none is given; the
         // same payment to ICB in the next row passes.
         w.cbxBNKTYP.SelectKey("PDB");
         w.cbPAYSON.SetChecked(true);
         w.cbxCTYFLG.SelectKey("1");
       },
       "APPUB63"},
      {"urgent same-city ICB without interbank number",
       [](TPaymentFrm& w) {
         w.cbPAYSON.SetChecked(true);
         w.cbxCTYFLG.SelectKey("1");
       },
       ""},
      {"expected date before the accounting date", [](TPaymentFrm& w) { w.dtEPTDAT.SetText("20090304"); }, "APPUB99"},
      {"expected date on the accounting date with a time",
       [](TPaymentFrm& w) {
         w.dtEPTDAT.SetText("20090305");
         w.dtEPTTIM.SetText("000000");
       },
       ""},
      {"value date checked before the expected date",
       [](TPaymentFrm& w) {
         // Both dates are before the accounting date, and only the value-date message is shown.
         w.edtIntDat.SetText("20090301");
         w.dtEPTDAT.SetText("20090301");
       },
       "APPUB59"},
  };
  for (const TSubmitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake_->Reset();
    headless_->ClearEvents();
    confirmations_.clear();
    // A payment that passes every check then stops at the confirmation, so no row sends anything.
    confirmAnswer_ = IDCANCEL;  // a payment that passes stops at the confirmation
    TPaymentFrm window;
    Open(window);
    // Rows whose name mentions ZKC get a ZKC payer, so the rule for transfers within that bank
    // applies to them.
    ChoosePayer(window, std::string(c.Name).find("ZKC") != std::string::npos ? "ZKC" : "QOR");
    EnterPayment(window);
    c.Change(window);
    const size_t before = fake_->calls.size();
    window.btnAdd.Click();

    std::vector<std::string> messages = Messages();
    // An empty Message means the row passed every check: no message shown and exactly one
    // confirmation asked.
    if (*c.Message == '\0') {
      EXPECT_TRUE(messages.empty()) << messages.front();
      EXPECT_EQ(confirmations_.size(), 1u);
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.Message);
      EXPECT_TRUE(confirmations_.empty());
    }
    // Cancelled or refused, nothing goes to the server.
    EXPECT_EQ(fake_->calls.size(), before);
    window.Close();
  }
}

// ---------------------------------------------------------------------------
// Confirmation, duplicate check and saving.

TEST_F(PaymentFrmTest, ASavedPaymentShowsItsNumberAndKeepsThePayer) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  window.cbxEXTTX1.SetText("三月货款");
  // Replies are taken in order: duplicate check, save, then the two exchanges of the clearing.
  Answer(Reply("0000000", Duplicate(false)));
  Answer(Reply("0000000", Saved("0000000", "B0000002")));
  AnswerClearing();
  window.btnAdd.Click();

  ASSERT_EQ(confirmations_.size(), 1u);
  // The confirmation caption carries the name of pay type 202 from APPAYMOD.
  EXPECT_EQ(confirmations_[0], "APSPI08  ;对外支付");
  QLIniPlus check = LastSent("APCKRPAY");
  QLIniPlus save = LastSent("APPAYSAV");
  // The duplicate check sees the very packet that is saved.
  EXPECT_EQ(S(check.ToString()), S(save.ToString()));
  // Use code AP14 is the one PaymentUseCode gives for pay type 202.
  EXPECT_EQ(S(save.GetValue("SYCOMSRCX", "USECOD")), "AP14");
  QLProperty sent;
  ASSERT_TRUE(save.GetRecord("APPAYSAVX", 0, sent));
  EXPECT_EQ(S(sent.GetValue("TRSAMT")), "1234.50");
  EXPECT_EQ(S(sent.GetValue("CLTACC")), "755900000001");
  EXPECT_EQ(S(sent.GetValue("CCYNBR")), "10");
  EXPECT_EQ(S(sent.GetValue("ACTSEQ")), "1");
  EXPECT_EQ(S(sent.GetValue("CLTNBR")), "C001");
  EXPECT_EQ(S(sent.GetValue("REVACC")), "6222000011112222");
  EXPECT_EQ(S(sent.GetValue("TRSUSE")), "货款");
  EXPECT_EQ(S(sent.GetValue("EXTTX1")), "三月货款");
  EXPECT_EQ(S(sent.GetValue("OPRTYP")), "202");
  // A payment saved from this window goes with SAVFLG=Y.
  EXPECT_EQ(S(sent.GetValue("SAVFLG")), "Y");
  EXPECT_EQ(S(sent.GetValue("RECNUM")), "1");
  for (const auto& [key, value] : sent) EXPECT_NE(key.compare(0, 2, "C_"), 0) << key;
  // No warning was confirmed, so the sent record has no SETNBR at all.
  EXPECT_EQ(sent.count("SETNBR"), 0u);

  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB38  ;B0000002"});
  // Ready for the next payment from the same payer.
  EXPECT_EQ(S(window.edPTOBNKIAC.Text()), "755900000001");
  EXPECT_EQ(S(window.PayerBankType()), "QOR");
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "");
  EXPECT_EQ(S(window.medPTOTRSAMT.Text()), "");
  EXPECT_EQ(S(window.cbxUsage.Text()), "");
  EXPECT_EQ(S(window.cbxPayMod.Key()), "202");
  window.Close();
}

// The reply to a saved payment never came: the operator is told the outcome
// is unknown, the payment stays on screen, and pressing 经办 again sends it
// under its first request id, which the server answers with the first
// outcome rather than paying twice.
TEST_F(PaymentFrmTest, APaymentWhoseOutcomeIsUnknownGoesAgainUnderItsFirstRequestId) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  Answer(Reply("0000000", Duplicate(false)));
  // A failed exchange carrying the library's timeout text; the window shows it after APSUB01 and
  // keeps the payment.
  fake_->answers.push_back(FakeComAnswer{false, "", "The treasury server did not answer APPAYSAV within 300 ms."});
  window.btnAdd.Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"APSUB01  ;The treasury server did not answer APPAYSAV within 300 ms."});
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "6222000011112222");

  // The second attempt's duplicate check now reports the first as possibly stored, and the
  // operator goes on with IDYES.
  Answer(Reply("0000000", Duplicate(true)));
  headless_->QueueAnswer(IDYES);  // the first one may well be stored: go on
  Answer(Reply("0000000", Saved("0000000", "B0000002")));
  AnswerClearing();
  window.btnAdd.Click();
  EXPECT_EQ(Messages().back(), "APPUB38  ;B0000002");
  std::vector<std::string> saves;
  for (const FakeComCall& call : fake_->calls)
    if (call.code == "APPAYSAV") saves.push_back(call.requestId);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_FALSE(saves[0].empty());
  // Both saves carry the same non-empty request id, so the server sees one payment sent twice.
  EXPECT_EQ(saves[1], saves[0]);
  window.Close();
}

TEST_F(PaymentFrmTest, ClearReturnsToTheInitialStateOfTheMode) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  window.cbxPayMod.SelectKey("206");  // a bank draft takes the accounting date as its value date
  ASSERT_EQ(S(window.edtIntDat.Text()), "20090305");
  // Clearing the window asks the pay type's control information and the payer's details again, so
  // both replies are queued first.
  AnswerClearing();
  window.btnDelList.Click();

  // Unlike the clearing after a save, the clear button also empties the payer account; the pay
  // type returns to 202 and the value date set by 206 is removed.
  EXPECT_EQ(S(window.cbxPayMod.Key()), "202");
  EXPECT_EQ(S(window.edtIntDat.Text()), "");
  EXPECT_EQ(S(window.edPTOBNKIAC.Text()), "");
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "");
  EXPECT_EQ(S(window.medPTOTRSAMT.Text()), "");
  EXPECT_EQ(Messages(), std::vector<std::string>());
  window.Close();
}

TEST_F(PaymentFrmTest, TheDuplicateQuestionAnsweredNoSendsNothingFurther) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  // A snapshot of the record taken before the click, compared afterwards to show nothing on screen
  // changed.
  const QLProperty entered = window.BuildRecord();
  Answer(Reply("0000000", Duplicate(true)));
  headless_->QueueAnswer(IDNO);
  const size_t before = fake_->calls.size();
  window.btnAdd.Click();

  // APPUB31 names the earlier business and its date from the duplicate reply.
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB31  ;B0000001 ;20090305"});
  // Only the duplicate check was sent; the IDNO answer stopped the save.
  ASSERT_EQ(fake_->calls.size(), before + 1);
  EXPECT_EQ(fake_->calls.back().code, "APCKRPAY");
  EXPECT_EQ(window.BuildRecord(), entered);
  window.Close();
}

TEST_F(PaymentFrmTest, TheDuplicateQuestionAnsweredYesSaves) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  Answer(Reply("0000000", Duplicate(true)));
  Answer(Reply("0000000", Saved("0000000", "B0000003")));
  AnswerClearing();
  // The IDYES answers the duplicate question. It waits in the headless screen's own queue, apart
  // from the library replies, so its place in the test does not matter.
  headless_->QueueAnswer(IDYES);
  window.btnAdd.Click();

  // Exchanges counts calls with this code, so exactly one save went out after the yes.
  EXPECT_EQ(Exchanges("APPAYSAV"), 1u);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APPUB31  ;B0000001 ;20090305", "APPUB38  ;B0000003"}));
  window.Close();
}

TEST_F(PaymentFrmTest, ACancelledConfirmationSendsNothing) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  // With the confirmation cancelled, neither the duplicate check nor the save is sent, since both
  // come after it.
  confirmAnswer_ = IDCANCEL;
  window.btnAdd.Click();
  EXPECT_EQ(Exchanges("APCKRPAY") + Exchanges("APPAYSAV"), 0u);
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "6222000011112222");
  window.Close();
}

// A refusal of any kind leaves the payment on screen as entered.
TEST_F(PaymentFrmTest, AServerErrorLeavesEveryEnteredFieldInPlace) {
  // Each refusal queues its replies and names the one message expected. Server refusals show
  // "%SERVER%" with the code and text on separate lines; a broken connection shows APSUB01 with
  // the library's text.
  struct TRefusal {
    const char* Name;
    std::function<void()> Answers;
    const char* Shown;
  };
  const std::vector<TRefusal> refusals = {
      {"refused record",
       [this] {
         Answer(Reply("0000000", Duplicate(false)));
         Answer(Reply("0000000", Saved("APPSA20", "", "付款账号不存在或不可用")));
       },
       "%SERVER%\r\nAPPSA20\r\n付款账号不存在或不可用\r\n"},
      {"refused request", [this] { Answer(Reply("0000000", Duplicate(false))); Answer(Reply("SVSSN01")); },
       "%SERVER%\r\nSVSSN01\r\n\r\n"},
      {"refused duplicate check", [this] { Answer(Reply("SVSSN01")); }, "%SERVER%\r\nSVSSN01\r\n\r\n"},
      {"lost connection",
       [this] {
         Answer(Reply("0000000", Duplicate(false)));
         Fail("connection reset");
       },
       "APSUB01  ;connection reset"},
  };
  for (const TRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Name);
    headless_->ClearEvents();
    TPaymentFrm window;
    Open(window);
    ChoosePayer(window);
    EnterPayment(window);
    window.cbxEXTTX1.SetText("三月货款");
    window.edPTOREVEML.SetText("pay@example.com");
    window.cbPAYSON.SetChecked(true);
    window.edBRDNBR.SetText("102584000002");
    // The snapshot also covers the optional fields set just above, so losing any of them after a
    // refusal would fail.
    const QLProperty entered = window.BuildRecord();
    refusal.Answers();
    window.btnAdd.Click();

    std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], refusal.Shown);
    // Guards against a refusal being followed by the success message.
    EXPECT_EQ(messages[0].find("APPUB38"), std::string::npos);
    EXPECT_EQ(window.BuildRecord(), entered);
    window.Close();
  }
}

// Warning APPSA85 shows the server's text; IDYES sends the save once more with SETNBR=1. The
// duplicate check is not repeated for the resend.
TEST_F(PaymentFrmTest, AConfirmedWarningGoesAgainOnceWithSetnbr) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  window.medPTOTRSAMT.SetText("6000000.00");
  Answer(Reply("0000000", Duplicate(false)));
  Answer(Reply("0000000", Saved("APPSA85", "", "金额达到大额提醒限额")));
  Answer(Reply("0000000", Saved("0000000", "B0000004")));
  AnswerClearing();
  headless_->QueueAnswer(IDYES);
  window.btnAdd.Click();

  ASSERT_EQ(Exchanges("APPAYSAV"), 2u);
  EXPECT_EQ(Exchanges("APCKRPAY"), 1u);
  EXPECT_EQ(S(LastSent("APPAYSAV").GetValue("APPAYSAVX", "SETNBR")), "1");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"金额达到大额提醒限额", "APPUB38  ;B0000004"}));
  window.Close();
}

TEST_F(PaymentFrmTest, ADeclinedWarningSendsNothingFurtherAndKeepsThePayment) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  Answer(Reply("0000000", Duplicate(false)));
  // With an empty server text the warning code itself is shown, and IDNO leaves the single save as
  // the last exchange.
  Answer(Reply("0000000", Saved("APPSA86", "", "")));
  headless_->QueueAnswer(IDNO);
  window.btnAdd.Click();
  EXPECT_EQ(Exchanges("APPAYSAV"), 1u);
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPSA86"});
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "6222000011112222");
  window.Close();
}

TEST_F(PaymentFrmTest, UsageCodeFollowsThePayType) {
  // Each pay type has its own use code: 202 gives AP14, 204 gives AP10, 206 gives AP11.
  for (const auto& [payType, useCode] : {std::pair{"202", "AP14"}, {"204", "AP10"}, {"206", "AP11"}}) {
    EXPECT_EQ(S(PaymentUseCode(payType)), useCode);
  }
  TPaymentFrm window;
  Open(window);
  AllowUnscripted({"ACBNKQYR"});  // the payer's account look-up is not what this test follows
  ChoosePayer(window);
  window.cbxPayMod.SelectKey("204");
  EnterPayment(window);
  // Pay type 204 uses the payee account type from APRECTP2, and its key is sent as REVTYP.
  window.cbxRevTyp.SelectKey("1");
  Answer(Reply("0000000", Duplicate(false)));
  Answer(Reply("0000000", Saved("0000000", "B0000005")));
  window.btnAdd.Click();
  EXPECT_EQ(S(LastSent("APPAYSAV").GetValue("SYCOMSRCX", "USECOD")), "AP10");
  EXPECT_EQ(S(LastSent("APPAYSAV").GetValue("APPAYSAVX", "REVTYP")), "1");
  window.Close();
}

// ---------------------------------------------------------------------------
// The record: every key the server and the batch list receive.

namespace {

// Joins every pair as "key=value; ", so that a whole record, empty values and C_ keys included, is
// compared in one string in the order the record yields its keys.
std::string Keys(const QLProperty& record) {
  std::string out;
  for (const auto& [key, value] : record) out += std::string(key) + "=" + std::string(value) + "; ";
  return out;
}

}  // namespace

TEST_F(PaymentFrmTest, ANewPaymentsRecordCarriesEveryKey) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  window.cbxEXTTX1.SetText("三月货款");
  window.edPTOREVEML.SetText("pay@example.com");
  window.edPTOREVMOB.SetText("13912345678");
  window.cbPAYSON.SetChecked(true);
  window.cbOrnTtn.SetChecked(true);
  window.cbxCTYFLG.SelectKey("1");
  window.cbxCopFlg.SelectKey("2");
  window.edBRDNBR.SetText("102584000002");
  window.edtIntDat.SetText("20090306");
  window.dtEPTDAT.SetText("20090307");
  window.dtEPTTIM.SetText("101500");
  window.cbxPTOREVPRV.SetText("广东");
  window.cbxPTOREVCIT.SetText("深圳");
  window.edInnerAccount.SetText("NB0001");
  window.edPTOREFNBR.SetText("REF001");
  window.cbxBusType.SelectKey("1");
  // The transfer method, the business kind, the payee's account type and
  // the inner-transfer flag are hidden: they carry nothing. The insurance
  // fields stay hidden until the control information shows the sub-type.
  EXPECT_EQ(Keys(window.BuildRecord()),
            "ACTSEQ=1; BNKPRM=; BNKTYP=ICB; BRDNBR=102584000002; BUSTYP=1; CCYNBR=10; CLTACC=755900000001; "
            "CLTNBR=C001; COPFLG=2; CRSITF=; CTYFLG=1; C_BNKTYP=中国工商银行; C_BUSTYP=理赔; C_EXPFD2=; "
            "C_EXPFD3=; C_OPRMOD=手工; C_PAYTYP=转账; C_REVTYP=; C_TRASTY=; C_TRSCAT=; EPTDAT=2009-03-07; "
            "EPTTIM=101500; EXPFD1=; EXPFD2=; EXPFD3=; EXTTX1=三月货款; GRDFLG=N; INNACC=NB0001; "
            "INTDAT=2009-03-06; OPRMOD=1; OPRNAM=对外支付; OPRTYP=202; ORNTTN=Y; PAYSON=Y; PAYTYP=1; RCTSEQ=; "
            "RECNUM=1; REFNBR=REF001; REVACC=6222000011112222; REVARE=; REVBNK=中国工商银行深圳分行; REVCIT=深圳; "
            "REVEML=pay@example.com; REVMOB=13912345678; REVNAM=启明科技; REVPRV=广东; REVTYP=; SAVFLG=Y; "
            "SETNBR=; TRASTY=; TRSAMT=1234.50; TRSCAT=; TRSUSE=货款; ");
  window.Close();
}

TEST_F(PaymentFrmTest, ARowToChangeGoesBackWithEveryKeyItCameWith) {
  QLProperty row = Record({{"BUSNBR", "B0000009"}, {"OPRTYP", "202"}, {"PAYTYP", "2"}, {"CLTACC", "755900000001"},
                           {"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"TRSAMT", "100.00"},
                           {"TRSUSE", "货款"}, {"REVACC", "6222000011112222"}, {"REVNAM", "启明科技"},
                           {"REVBNK", "工行深圳分行"}, {"BNKTYP", "ICB"}, {"C_BNKTYP", "x"}, {"OPRMOD", "7"},
                           {"C_OPRMOD", "特别渠道"}, {"TRASTY", "1"}, {"C_TRASTY", "实时"}, {"BUSTYP", "1"},
                           {"EXPFD1", "2009-03-01"}, {"EXPFD2", "9"}, {"INTDAT", "2009-03-06"},
                           {"EPTDAT", "20090307"}, {"EPTTIM", "10:15:00"}, {"BNKPRM", "B77"}, {"REVARE", "某地区"},
                           {"REVPRV", "广东省"}, {"REVCIT", "深圳市"}, {"SAVFLG", ""}, {"PAYSON", "Y"},
                           {"ORNTTN", "N"}, {"RCTSEQ", "8"}, {"INNACC", "NB0002"}, {"RECNUM", "3"},
                           {"SETNBR", "1"}, {"ITMNBR", "P01"}, {"ITMNAM", "采购支出"}, {"CTYFLG", "0"},
                           {"COPFLG", "1"}, {"REVEML", "a@b.cn"}, {"TRSCAT", "00500"}, {"CRSITF", "Y"}});
  TPaymentFrm window;
  Open(window, TPaymentMode::BatchEdit, row);
  window.medPTOTRSAMT.SetText("300.00");
  // The row's own keys stay; its channel and bank number stay offered; its
  // transfer method stays until the payer's bank is known; a confirmed
  // warning is not carried over.
  auto expected = [](const char* channel, const char* channelName, const char* method, const char* methodName) {
    // Traced from the row to the record: EPTDAT 20090307 becomes 2009-03-07, EPTTIM 10:15:00
    // becomes 101500, C_BNKTYP x is replaced by the group's name, and SAVFLG "" becomes Y. EXPFD2
    // 9, TRSCAT 00500, CRSITF Y and SETNBR 1 come out empty, while BUSNBR, ITMNBR, ITMNAM and
    // RCTSEQ are kept.
    return std::string("ACTSEQ=1; BNKPRM=B77; BNKTYP=ICB; BRDNBR=; BUSNBR=B0000009; BUSTYP=1; CCYNBR=10; "
                       "CLTACC=755900000001; CLTNBR=C001; COPFLG=1; CRSITF=; CTYFLG=0; C_BNKTYP=中国工商银行; "
                       "C_BUSTYP=理赔; C_EXPFD2=; C_EXPFD3=; C_OPRMOD=") +
           channelName + "; C_PAYTYP=电汇; C_REVTYP=; C_TRASTY=" + methodName +
           "; C_TRSCAT=; EPTDAT=2009-03-07; EPTTIM=101500; EXPFD1=2009-03-01; EXPFD2=; EXPFD3=; EXTTX1=; "
           "GRDFLG=N; INNACC=NB0002; INTDAT=2009-03-06; ITMNAM=采购支出; ITMNBR=P01; OPRMOD=" +
           channel +
           "; OPRNAM=对外支付; OPRTYP=202; ORNTTN=N; PAYSON=Y; PAYTYP=2; RCTSEQ=8; RECNUM=3; REFNBR=; "
           "REVACC=6222000011112222; REVARE=某地区; REVBNK=工行深圳分行; REVCIT=深圳市; REVEML=a@b.cn; REVMOB=; "
           "REVNAM=启明科技; REVPRV=广东省; REVTYP=; SAVFLG=Y; SETNBR=; TRASTY=" +
           method + "; TRSAMT=300.00; TRSCAT=; TRSUSE=货款; ";
  };
  // Before the payer is looked up, channel 7 with its row name and method 1 are kept as they came.
  EXPECT_EQ(Keys(window.BuildRecord()), expected("7", "特别渠道", "1", "实时"));
  // The payer's bank known, its channels and transfer methods rule.
  ChoosePayer(window, "ZKC");
  // After the ZKC payer is chosen, the channel becomes 1 and the method 0, with names from
  // APOPRMOD and APTRAST2.
  EXPECT_EQ(Keys(window.BuildRecord()), expected("1", "手工", "0", "普通"));
  window.Close();
}

// ---------------------------------------------------------------------------
// Modes of the batch window.

TEST_F(PaymentFrmTest, BatchEditHandsTheChangedRecordBackAndSendsNothing) {
  QLProperty row = Record({{"OPRTYP", "202"}, {"PAYTYP", "1"}, {"CLTACC", "755900000001"}, {"CCYNBR", "10"},
                           {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"TRSAMT", "100.00"}, {"TRSUSE", "货款"},
                           {"REVACC", "6222000011112222"}, {"REVNAM", "启明科技"}, {"REVBNK", "工行深圳分行"},
                           {"BNKTYP", "ICB"}, {"OPRMOD", "1"}, {"RECNUM", "7"}, {"INTDAT", "2009-03-06"}});
  TPaymentFrm window;
  // In BatchEdit the window opens with the row's values; the value date stored as 2009-03-06 is
  // shown as 20090306.
  Open(window, TPaymentMode::BatchEdit, row);
  EXPECT_EQ(S(window.btnAdd.Caption()), "APPBO00");
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "6222000011112222");
  EXPECT_EQ(S(window.medPTOTRSAMT.Text()), "100.00");
  EXPECT_EQ(S(window.edtIntDat.Text()), "20090306");
  window.medPTOTRSAMT.SetText("250.00");
  const size_t before = fake_->calls.size();
  // In this mode the add button hands the record to the opener instead of sending it: no
  // confirmation, no exchange, one WM_PAYMENT_RECORD_CHANGED.
  window.btnAdd.Click();

  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(fake_->calls.size(), before);
  EXPECT_TRUE(confirmations_.empty());
  ASSERT_EQ(openerMessages_, std::vector<unsigned>{WM_PAYMENT_RECORD_CHANGED});
  const QLProperty& changed = openerRecords_[0];
  EXPECT_EQ(S(changed.GetValue("TRSAMT")), "250.00");
  EXPECT_EQ(S(changed.GetValue("RECNUM")), "7");
  EXPECT_EQ(S(changed.GetValue("INTDAT")), "2009-03-06");
  // The handed-back record carries the display name of BNKTYP looked up from APBNKTYP, along with
  // the row's own RECNUM and INTDAT.
  EXPECT_EQ(S(changed.GetValue("C_BNKTYP")), "中国工商银行");
  // The window closes itself after handing back the change.
  EXPECT_FALSE(window.IsShowing());
}

TEST_F(PaymentFrmTest, BatchAddHandsEachRecordOverAndClearsWithThePayerKept) {
  TPaymentFrm window;
  Open(window, TPaymentMode::BatchAdd);
  EXPECT_EQ(S(window.btnAdd.Caption()), "APPBO01");
  ChoosePayer(window);
  EnterPayment(window);
  const size_t before = fake_->calls.size();
  AnswerClearing();
  // In BatchAdd each click hands one record to the opener with WM_PAYMENT_RECORD_ADDED. The window
  // stays open, keeps the payer, clears the payee and bank type, and leaves the save flag checked.
  window.btnAdd.Click();

  ASSERT_EQ(openerMessages_, std::vector<unsigned>{WM_PAYMENT_RECORD_ADDED});
  EXPECT_EQ(S(openerRecords_[0].GetValue("TRSAMT")), "1234.50");
  EXPECT_EQ(S(openerRecords_[0].GetValue("REVACC")), "6222000011112222");
  EXPECT_EQ(Exchanges("APCKRPAY") + Exchanges("APPAYSAV"), 0u);
  EXPECT_GT(fake_->calls.size(), before);  // only the payer's details, asked again
  EXPECT_TRUE(window.IsShowing());
  EXPECT_EQ(S(window.edPTOBNKIAC.Text()), "755900000001");
  EXPECT_EQ(S(window.PayerBankType()), "QOR");
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "");
  EXPECT_EQ(S(window.edPTOREVNAM.Text()), "");
  EXPECT_EQ(S(window.medPTOTRSAMT.Text()), "");
  EXPECT_EQ(S(window.cbxBNKTYP.Key()), "");
  EXPECT_TRUE(window.cbSAVFLG.Checked());
  window.Close();
}

TEST_F(PaymentFrmTest, ChangeSavesTheStoredBusinessAndEndsWithOk) {
  QLProperty stored = Record({{"BUSNBR", "B0000009"}, {"OPRTYP", "202"}, {"PAYTYP", "2"}, {"CLTACC", "755900000001"},
                              {"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"TRSAMT", "100.00"},
                              {"TRSUSE", "货款"}, {"REVACC", "6222000011112222"}, {"REVNAM", "启明科技"},
                              {"REVBNK", "工行深圳分行"}, {"BNKTYP", "ICB"}, {"OPRMOD", "1"}});
  TPaymentFrm window;
  // No opener is given; the result comes back through ShowModal.
  window.SetOpener(TPaymentMode::Change, nullptr, stored);
  // The handler is called for the payment window itself and for its confirmation. The confirmation
  // is answered IDOK, while the call for the window itself drives the whole change while the
  // window is modal.
  headless_->SetModalHandler([&](TWindowModel& shown) {
    if (&shown != &window) {
      confirmations_.push_back(S(shown.Caption()));
      return IDOK;
    }
    headless_->AdvanceTime(kInitTimerIntervalMs);
    EXPECT_EQ(S(window.cbxPTOPAYTYP.Key()), "2");
    window.medPTOTRSAMT.SetText("300.00");
    Answer(Reply("0000000", Duplicate(false)));
    Answer(Reply("0000000", Saved("0000000", "B0000010")));
    window.btnAdd.Click();
    // ShowModal is expected to return IDOK even though the handler returns 0, as the expectation
    // after it checks.
    return 0;
  });
  EXPECT_EQ(window.ShowModal(), IDOK);
  EXPECT_EQ(confirmations_.size(), 1u);
  QLProperty sent;
  ASSERT_TRUE(LastSent("APPAYSAV").GetRecord("APPAYSAVX", 0, sent));
  EXPECT_EQ(S(sent.GetValue("TRSAMT")), "300.00");
  EXPECT_EQ(S(sent.GetValue("PAYTYP")), "2");
  // The save goes with the stored business number B0000009, while the reply's B0000010 is the one
  // shown to the operator.
  EXPECT_EQ(S(sent.GetValue("BUSNBR")), "B0000009");
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB38  ;B0000010"});
}

TEST_F(PaymentFrmTest, ARequiredCapitalPlanItemIsChosenFromTheCustomersItems) {
  // HASOPR=Y with CANEMPTY=N makes a capital plan item required: the add button stops with BLBTP01
  // naming the field until one is chosen.
  SetSysParams(params_ + Group("APCAPPLN", {{"HASOPR", "Y"}, {"PLANTYPE", "1"}, {"CANEMPTY", "N"}}));
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  confirmAnswer_ = IDCANCEL;
  ASSERT_TRUE(window.btnPlnHelp.Visible());
  window.btnAdd.Click();
  EXPECT_EQ(Messages(), std::vector<std::string>{"BLBTP01  ;资金预算编号"});

  QLIniPlus items;
  items.SetSection("PLPLNPARY", QLPropertyVector{Record({{"ITMNBR", "P01"}, {"ITMNAM", "采购支出"}}),
                                                 Record({{"ITMNBR", "P02"}, {"ITMNAM", "工程支出"}})});
  Answer(Reply("0000000", items));
  window.btnPlnHelp.Click();
  // The item list is asked for the payer's customer C001, taken from the payer details.
  EXPECT_EQ(S(LastSent("PLCUIQRY").GetValue("PLCUIQRYI", "CLTNBR")), "C001");
  ASSERT_EQ(window.cbxRATCOD.Count(), 2);
  window.cbxRATCOD.SelectKey("P02");
  // The chosen item is shown as "name (number)", and its number and name go into ITMNBR and
  // ITMNAM.
  EXPECT_EQ(S(window.edRATCOD.Text()), "工程支出 (P02)");
  const QLProperty record = window.BuildRecord();
  EXPECT_EQ(S(record.GetValue("ITMNBR")), "P02");
  EXPECT_EQ(S(record.GetValue("ITMNAM")), "工程支出");
  window.btnAdd.Click();
  EXPECT_EQ(confirmations_.size(), 1u);
  window.Close();
}

// ---------------------------------------------------------------------------
// Payer and payee look-ups.

TEST_F(PaymentFrmTest, ThePayerAccountBringsItsDetailsAndChannels) {
  TPaymentFrm window;
  Open(window);
  QLProperty details = Record({{"BACNBR", "755900000009"}, {"ACTNAM", "科维集团"}, {"BLGBNK", "ZKC"},
                               {"CCYNBR", "10"}, {"ACTSEQ", "2"}, {"AVLBAL", "88.50"}, {"BCPFLG", "N"},
                               {"LUPDAT", "20090305"}, {"LUPTIM", "101500"}});
  Answer(Reply("0000000", Section("ACBNKQYRZ", details)));
  QLIniPlus settings;
  // The bank settings name APTRAST2 as the transfer-method table, giving the three methods
  // offered, and set URGENT=N, which disables the urgent box.
  settings.SetSection("ACBNKCFGY", QLPropertyVector{Record({{"PARCOD", "TRASTYTBL"}, {"BNKINF", "APTRAST2"}}),
                                                    Record({{"PARCOD", "URGENT"}, {"BNKINF", "N"}})});
  Answer(Reply("0000000", settings));
  window.edPTOBNKIAC.SetText("755900000009");
  window.edPTOBNKIACExit();

  QLIniPlus request = LastSent("ACBNKQYR");
  EXPECT_EQ(S(request.GetValue("ACBNKQYRX", "BACNBR")), "755900000009");
  // The account look-up is sent with QRYFLG=Y.
  EXPECT_EQ(S(request.GetValue("ACBNKQYRX", "QRYFLG")), "Y");
  EXPECT_EQ(S(LastSent("ACBNKCFG").GetValue("ACBNKCFGX", "ACTNBR")), "755900000009");
  EXPECT_EQ(S(window.PayerBankType()), "ZKC");
  // The label shows the available balance and the last update time from the details.
  EXPECT_NE(S(window.lblAccInfo.Caption()).find("88.50"), std::string::npos);
  EXPECT_NE(S(window.lblAccInfo.Caption()).find("101500"), std::string::npos);
  // No direct link for this account; a ZKC account chooses its transfer method.
  EXPECT_EQ(window.cbxOPRMOD.IndexOfKey("3"), -1);
  EXPECT_GE(window.cbxOPRMOD.IndexOfKey("1"), 0);
  EXPECT_TRUE(window.cbxTRASTY.Visible());
  EXPECT_EQ(window.cbxTRASTY.Count(), 3);  // the table the bank's setting names
  // The bank takes no urgent payments for this account.
  EXPECT_FALSE(window.cbPAYSON.Enabled());
  EXPECT_EQ(S(window.BuildRecord().GetValue("ACTSEQ")), "2");
  window.Close();
}

TEST_F(PaymentFrmTest, LeavingForTheExitOrClearButtonAsksNothing) {
  TPaymentFrm window;
  Open(window);
  for (TQLButton* button : {&window.btnExit, &window.btnDelList}) {
    ASSERT_TRUE(window.FocusControl(window.edPTOBNKIAC));
    window.edPTOBNKIAC.SetText("755900000001");
    ASSERT_TRUE(window.FocusControl(*button));
    // Focus changes are handled on a timer, so the clock is advanced before counting look-ups.
    headless_->AdvanceTime(100);
    EXPECT_EQ(Exchanges("ACBNKQYR"), 0u);
  }
  // Leaving for any other field asks for the account's details.
  ASSERT_TRUE(window.FocusControl(window.edPTOBNKIAC));
  Answer(Reply("0000000", Section("ACBNKQYRZ", Record({{"BACNBR", "755900000001"}, {"BLGBNK", "QOR"}}))));
  ASSERT_TRUE(window.FocusControl(window.cbxPTOPAYTYP));
  headless_->AdvanceTime(100);
  EXPECT_EQ(Exchanges("ACBNKQYR"), 1u);
  EXPECT_EQ(S(window.PayerBankType()), "QOR");
  window.Close();
}

TEST_F(PaymentFrmTest, SavedPayeesFillThePayeeOrOfferTheList) {
  TPaymentFrm window;
  Open(window);
  QLProperty payee = Record({{"OTHACC", "6222000011112222"}, {"OTHNAM", "启明科技"}, {"OTHBNK", "工行深圳分行"},
                             {"BNKTYP", "ICB"}, {"COPFLG", "1"}, {"OTHEML", "a@b.cn"}, {"ACTSEQ", "3"},
                             {"OTHCLT", "C009"}});
  Answer(Reply("0000000", Section("CICLTOTHY", payee)));
  window.edPTOREVACC.SetText("6222000011112222");
  window.edPTOREVACCExit();
  // A payee account leads to CIOTHLS1 with OTHQTY=B. One match fills the payee fields directly,
  // with its ACTSEQ going into RCTSEQ; two matches open lvThirdPart instead, and a double click
  // fills the chosen payee and hides the list.
  QLIniPlus request = LastSent("CIOTHLS1");
  EXPECT_EQ(S(request.GetValue("CIOTHLSTX", "OTHACC")), "6222000011112222");
  EXPECT_EQ(S(request.GetValue("CIOTHLSTX", "OTHQTY")), "B");
  EXPECT_EQ(S(window.edPTOREVNAM.Text()), "启明科技");
  EXPECT_EQ(S(window.cbxBNKTYP.Key()), "ICB");
  EXPECT_EQ(S(window.edPTOREVEML.Text()), "a@b.cn");
  EXPECT_EQ(S(window.BuildRecord().GetValue("RCTSEQ")), "3");
  EXPECT_FALSE(window.lvThirdPart.Visible());

  QLIniPlus two;
  QLPropertyVector payees{payee, Record({{"OTHACC", "6222000011112222"}, {"OTHNAM", "启明科技二部"}})};
  two.SetSection("CICLTOTHY", payees);
  Answer(Reply("0000000", two));
  window.edPTOREVACCExit();
  ASSERT_TRUE(window.lvThirdPart.Visible());
  EXPECT_EQ(window.lvThirdPart.RowCount(), 2);
  window.lvThirdPart.SetItemIndex(1);
  window.lvThirdPart.DblClick();
  EXPECT_EQ(S(window.edPTOREVNAM.Text()), "启明科技二部");
  EXPECT_FALSE(window.lvThirdPart.Visible());
  window.Close();
}

TEST_F(PaymentFrmTest, TypingAPayeeListsTheBackgroundLookUpsMatches) {
  // The background worker needs the module critical section; it is deleted only after the worker
  // is idle again, after Close.
  CreateModuleCriticalSection();
  TPaymentFrm window;
  Open(window);
  ASSERT_TRUE(window.FocusControl(window.edPTOREVACC));
  // The replies are queued in the order the worker sends: its start-up, an empty inner-account
  // answer, own accounts matching the typed digits, then saved payees.
  Answer("");  // the worker's InitThreadGlobalData
  Answer(Reply("0000000"));  // no inner account
  Answer(Reply("0000000", Section("ACACTINFY", Record({{"BACNBR", "62220202000001"}, {"ACTNAM", "科维集团"},
                                                       {"BLGBNK", "QOR"}}))));
  Answer(Reply("0000000", Section("CICLTOTHY", Record({{"OTHACC", "62220202000002"}, {"OTHNAM", "华南贸易"},
                                                       {"BNKTYP", "ICB"}, {"BRDNBR", "102584000123"}}))));
  window.edPTOREVACC.SetText("62220202");
  // The worker's results arrive as posted messages, so they are delivered only after it is idle.
  ASSERT_TRUE(QryRevThread::WaitUntilIdle(60000));
  headless_->DeliverPostedMessages();

  EXPECT_EQ(Exchanges("CIOTHLS1"), 1u);
  ASSERT_TRUE(window.lvThirdPart.Visible());
  ASSERT_EQ(window.lvThirdPart.RowCount(), 2);
  // The list names the payee's bank from the APBNKTYP group, not from the reply.
  EXPECT_EQ(S(window.lvThirdPart.Row(1).GetValue("BNKTYPNM")), "中国工商银行");
  window.lvThirdPart.SetItemIndex(1);
  window.lvThirdPart.DblClick();
  EXPECT_EQ(S(window.edPTOREVACC.Text()), "62220202000002");
  EXPECT_EQ(S(window.edPTOREVNAM.Text()), "华南贸易");
  EXPECT_EQ(S(window.edBRDNBR.Text()), "102584000123");
  EXPECT_FALSE(window.lvThirdPart.Visible());
  window.Close();
  // Waiting again after Close lets any look-up started by the double click finish before the
  // critical section is deleted.
  EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
  headless_->DeliverPostedMessages();
  DeleteModuleCriticalSection();
}

TEST_F(PaymentFrmTest, TheInterbankNumberIsLookedUp) {
  TPaymentFrm window;
  Open(window);
  // A found interbank number fills the payee bank's name. An empty reply then shows APPUB61 and a
  // failed look-up shows APPUB62.
  Answer(Reply("0000000", Section("SYBRADTAY", Record({{"BRDNBR", "102584000002"}, {"BNKNBR", "ICB"},
                                                       {"WHLNAM", "中国工商银行深圳分行"}, {"PVCCOD", "44"},
                                                       {"CTYCOD", "5840"}}))));
  window.edBRDNBR.SetText("102584000002");
  window.edBRDNBRExit();
  EXPECT_EQ(S(LastSent("SYBRAQRY").GetValue("SYBRAQRYX", "BRDNBR")), "102584000002");
  EXPECT_EQ(S(window.edREVBNK.Text()), "中国工商银行深圳分行");
  EXPECT_TRUE(Messages().empty());

  Answer(Reply("0000000"));  // no such number
  window.edBRDNBRExit();
  Answer(Reply("SVSSN01"));  // the look-up itself fails
  window.edBRDNBRExit();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APPUB61", "APPUB62"}));
  window.Close();
}

TEST_F(PaymentFrmTest, ThePayeeBankIsSearchedByKeyword) {
  TPaymentFrm window;
  Open(window);
  // Searching with an empty keyword shows APPBO43, the first of the three messages checked at the
  // end.
  window.btnSearchRevBnkClick();  // no keyword
  window.edREVBNK.SetText("深圳");
  QLIniPlus banks;
  banks.SetSection("SYBRADTAY", QLPropertyVector{Record({{"WHLNAM", "中国工商银行深圳分行"}, {"BRDNBR", "102584000002"}}),
                                                 Record({{"WHLNAM", "中国银行深圳分行"}, {"BRDNBR", "104584000003"}})});
  Answer(Reply("0000000", banks));
  window.btnSearchRevBnkClick();
  // The keyword goes as WHLNAM, and a double-clicked row fills both the bank name and the
  // interbank number.
  EXPECT_EQ(S(LastSent("SYBRAQRY").GetValue("SYBRAQRYX", "WHLNAM")), "深圳");
  ASSERT_EQ(window.lvBankName.RowCount(), 2);
  window.lvBankName.SetItemIndex(1);
  window.lvBankName.DblClick();
  EXPECT_EQ(S(window.edREVBNK.Text()), "中国银行深圳分行");
  EXPECT_EQ(S(window.edBRDNBR.Text()), "104584000003");

  Answer(Reply("0000000"));
  window.btnSearchRevBnkClick();
  Answer(Reply("SVSSN01"));
  window.btnSearchRevBnkClick();
  // The order is empty keyword, no match and failed search, matching the three clicks.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APPBO43", "APPBO42", "APPBO41"}));
  window.Close();
}

// ---------------------------------------------------------------------------
// Traditional Chinese: the operator's Big5 reaches the server as GB, and the
// server's GB reply is shown in Big5.

TEST_F(PaymentFrmTest, ABig5PaymentTravelsAsGbAndItsRefusalShowsInBig5) {
  TPaymentFrm window;
  Open(window);
  ChoosePayer(window);
  EnterPayment(window);
  // From here the operator's character set is Big5 (code page 950); the fields are typed in Big5,
  // the packet is checked in GB, and the refusal text comes back in Big5.
  fake_->charset = 950;
  window.edPTOREVNAM.SetText(GbkToBig5("啟明科技發展"));
  window.cbxUsage.SetText(GbkToBig5("購買設備"));
  Answer(Reply("0000000", Duplicate(false)));
  Answer(Reply("0000000", Saved("APPSA20", "", "付款帳號不存在")));
  window.btnAdd.Click();

  QLIniPlus save = LastSent("APPAYSAV");
  EXPECT_EQ(S(save.GetValue("APPAYSAVX", "REVNAM")), "啟明科技發展");
  EXPECT_EQ(S(save.GetValue("APPAYSAVX", "TRSUSE")), "購買設備");
  std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(S(GbkToBig5("付款帳號不存在"))), std::string::npos);
  // The payment stays as the operator typed it.
  EXPECT_EQ(S(window.edPTOREVNAM.Text()), S(GbkToBig5("啟明科技發展")));
  window.Close();
}

// The help pages: the format file's own text and the values filled in reach
// the operator in one character set.
TEST_F(PaymentFrmTest, AHelpPageIsInTheOperatorsCharacterSet) {
  // The process id in the directory name keeps concurrent runs apart.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kv-help-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "_formatfile");
  // The template is written in UTF-8 with the placeholder {{RULE}}.
  std::ofstream(root / "_formatfile" / "_Probe.html", std::ios::binary)
      << std::string(GbkToUtf8("<p>填寫規則：{{RULE}}</p>"));
  client_->SetValue("LocalFile.RootDir", root.string());

  QLProperty values;
  values["RULE"] = "联行号只能为数字";
  // With the default character set the template's own text comes out unchanged and the value is
  // placed as given.
  EXPECT_EQ(S(FillFormatFile("_Probe.html", values)), "<p>填寫規則：联行号只能为数字</p>");
  fake_->charset = 950;
  values["RULE"] = GbkToBig5("聯行號只能為數字");
  // Under code page 950 both the template text and the Big5 value come out in Big5.
  EXPECT_EQ(S(FillFormatFile("_Probe.html", values)), S(GbkToBig5("<p>填寫規則：聯行號只能為數字</p>")));
  std::filesystem::remove_all(root);
}
