// The payment query window driven as an operator drives it, against the
// recording communication library: what it asks the server, what it lists
// and in which words, which actions a listed business allows, cancel,
// re-entry, the saved list, and the account summary of the payment window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "business/TReasonFrm.h"
#include "business/THtmlPageFrm.h"
#include "core/QLIniPlus.h"
#include "fileio/FileDialog.h"
#include "fileio/TFileManage.h"
#include "payment/QueryRules.h"
#include "payment/QryRevThread.h"
#include "payment/TAdvancedSearchFrm.h"
#include "payment/TPaymentFrm.h"
#include "payment/TQueryBusinessFrm.h"
#include "payment/TQueryBusinessFrm_RIDI.h"
#include "payment/TQueryBusiness_RUZAFrm.h"
#include "payment/TViewTransactions.h"
#include "session/ModuleGlobals.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Converts to std::string so EXPECT_EQ can compare against literals and print both sides on
// failure.
std::string S(const QLString& text) { return std::string(text); }

using kvtest::Record;
// Builds one system parameter group from key/caption pairs; SetParams joins several with +.
constexpr auto Group = kvtest::SysParamGroup;

// A business as "APPAYQR1" lists it.
QLProperty Business(const char* number, const char* state, const char* type = "202", const char* source = "0") {
  // STACOD is "3" only for state FS, which DCSTACOD turns into "成功" in the list. Every other state
  // leaves it empty. The kind defaults to 202 and the source IPUTYP to "0".
  return Record({{"BUSNBR", number},
                 {"CLTACC", "755912345610101"},
                 {"CLACNM", "科维集团有限公司"},
                 {"BNKCOD", "QOR"},
                 {"TRSAMT", "1234.50"},
                 {"CCYNBR", "10"},
                 {"REVACC", "6222020200112233"},
                 {"REVNAM", "深圳市华南贸易有限公司"},
                 {"REVBNK", "启明银行深圳分行"},
                 {"TRSUSE", "货款"},
                 {"OPRTYP", type},
                 {"PAYTYP", "1"},
                 {"OPTSTU", state},
                 {"STACOD", std::string(state) == "FS" ? "3" : ""},
                 {"IPUTYP", source},
                 {"WKFNBR", "WF01"},
                 {"STPDON", "1"},
                 {"REQDAT", "20260305"}});
}

// Puts each business in APPAYINFZ as rows 0, 1, 2… in the order given, the shape of one page of a
// query reply.
QLIniPlus Found(std::initializer_list<QLProperty> businesses) {
  QLIniPlus page;
  int i = 0;
  for (const QLProperty& business : businesses) page.SetRecord("APPAYINFZ", business, i++);
  return page;
}

}  // namespace

class QueryBusinessFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    // The base setup must run first, since the lines below use client_, headless_ and the code
    // tables it prepares.
    TemplateTest::SetUp();
    // The payment window's start-up look-ups (usage texts, control
    // settings, bank channels) are not what these tests follow.
    AllowUnscripted({"SYTXTLST", "APGETCTL", "ACBNKCFG"});
    // Starts with ERP pretreatment off; the detailed-state test calls SetParams again per case.
    SetParams("N");
    // The accounting date, which the query window takes as its start date.
    client_->SetValue("LoginInfo.AccDate", "20260305");
    client_->SetTable("SysProp::PubParam", "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币\r\n");
    // Records every modal window by class name, then runs the handler registered under that name.
    // A window without a handler is cancelled, so an unscripted dialog never blocks a test.
    headless_->SetModalHandler([this](TWindowModel& window) -> int {
      modals_.push_back(S(window.ClassName()));
      auto handler = handlers_.find(S(window.ClassName()));
      return handler == handlers_.end() ? IDCANCEL : handler->second(window);
    });
  }

  // Loads the code tables the windows translate keys from. erpPretreatment becomes APERPPRE.PRE,
  // which decides whether in-process businesses use APTRSS11 instead of APTRSST1.
  void SetParams(const char* erpPretreatment) {
    SetSysParams(Group("APDATFLG", {{"1", "经办日期"}, {"2", "审批日期"}}) +
                 Group("APDATFG2", {{"1", "经办日期"}}) +
                 Group("APTRSSTU", {{"1", "处理中"}, {"2", "成功"}, {"3", "失败"}}) +
                 Group("APTRSST1", {{"NE", "经办"}, {"PP", "待审批"}}) + Group("APTRSST2", {{"FS", "支付成功"}}) +
                 Group("APTRSS11", {{"EP", "ERP待预处理"}, {"PP", "待审批"}}) +
                 Group("APERPPRE", {{"PRE", erpPretreatment}}) + Group("APOPRTY3", {{"202", "对外支付"}, {"205", "代发工资"}}) +
                 Group("APBNKTYP", {{"QOR", "启明银行"}}) +
                 Group("APOPTSTU", {{"PP", "待审批"}, {"FS", "支付成功"}, {"FF", "支付失败"}, {"SB", "已发送银行"},
                                    {"NE", "经办"}, {"CC", "已撤销"}}) +
                 Group("DCSTACOD", {{"3", "成功"}, {"4", "失败"}}) + Group("DCCHGTYP", {{"1", "状态变更"}}) +
                 Group("APEXPBUS", {{"1", "理赔"}}) + Group("APREVTYP", {{"1", "个人"}}) +
                 // What the single payment window offers on a re-entry.
                 Group("APPAYMOD", {{"202", "对外支付"}}) + Group("APPAYTY2", {{"1", "转账"}}) +
                 Group("APOPRMOD", {{"1", "手工"}, {"3", "银企直连"}}) + Group("APCAPPLN", {{"HASOPR", "N"}}));
  }

  void Open(TQueryBusinessFrm& window) {
    // Shown windows run their start-up work on a timer. Advancing the clock by its interval lets
    // the combos and defaults fill before the test touches any control.
    window.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  void QueryWith(TQueryBusinessFrm& window, const QLIniPlus& found) {
    // The reply is queued before the click because the click consumes it at once.
    Answer(Reply("0000000", found));
    window.btnQuery.Click();
  }

  // The transaction codes of all recorded calls, in the order they were sent.
  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (const FakeComCall& call : fake_->calls) out.push_back(call.code);
    return out;
  }

  // Class names of the modal windows shown, in order; tests clear it before the action they watch.
  std::vector<std::string> modals_;
  // Per-class scripts for modal windows; each returns the modal result the opener sees.
  std::map<std::string, std::function<int(TWindowModel&)>> handlers_;
};

TEST_F(QueryBusinessFrmTest, TheQuerySendsTheCriteriaAndListsEachBusinessInWords) {
  TQueryBusinessFrm window;
  Open(window);
  EXPECT_EQ(S(window.dtBEGDAT.Text()), "20260305");
  window.cbxTRSSTU.SelectKey("2");
  window.cbxOPTSTU.SelectKey("FS");
  window.edCLTNBR.SetText("K100");
  QLIniPlus first = Found({Business("260305000001", "FS"), Business("260305000002", "PP")});
  // The first page carries a continuation record. Its CONPOS "X" makes the window send APPAYQR1
  // again with that position, so two replies are queued and the rows of both pages are appended: 2
  // + 1 = 3.
  first.SetRecord("APCONTRSY", Record({{"CONPOS", "X"}, {"CONTOT", "0"}, {"TRSCOD", "APPAYQR1"}}), 0);
  first.SetRecord("APATHINFY", Record({{"BUSNBR", "260305000001"}, {"ATHNBR", "F1"}, {"ATHNAM", "合同.pdf"}}), 0);
  Answer(Reply("0000000", first));
  Answer(Reply("0000000", Found({Business("260305000003", "FF")})));
  window.btnQuery.Click();

  ASSERT_EQ(Exchanges("APPAYQR1"), 2u);
  const QLProperty criteria = Sent(0).GetSection("APPAYQRYX").at(0);
  // The criteria carry the date with dashes although the picker shows 20260305. DATTYP goes out as
  // "1" without being chosen.
  EXPECT_EQ(S(criteria.GetValue("BEGDAT")), "2026-03-05");
  EXPECT_EQ(S(criteria.GetValue("DATTYP")), "1");
  EXPECT_EQ(S(criteria.GetValue("TRSSTU")), "2");
  EXPECT_EQ(S(criteria.GetValue("OPTSTU")), "FS");
  EXPECT_EQ(S(criteria.GetValue("CLTNBR")), "K100");
  EXPECT_EQ(criteria.count("EXTTX2"), 0u);  // criteria left empty are not sent
  EXPECT_EQ(S(Sent(1).GetValue("APCONTRSY", "CONPOS")), "X");

  ASSERT_EQ(window.lvResult.RowCount(), 3);
  const QLProperty& paid = window.lvResult.Row(0);
  EXPECT_EQ(S(paid.GetValue("C_OPTSTU")), "支付成功");
  // STACOD "3" from Business, translated through DCSTACOD.
  EXPECT_EQ(S(paid.GetValue("C_STACOD")), "成功");
  EXPECT_EQ(S(paid.GetValue("BNKCODCNM")), "启明银行");
  EXPECT_EQ(S(paid.GetValue("OPRTYPCNM")), "对外支付");
  EXPECT_EQ(S(paid.GetValue("C_CCYNBR")), "人民币");
  EXPECT_EQ(S(window.lvResult.Row(2).GetValue("C_OPTSTU")), "支付失败");
  // Attachment records are kept per business number, not added to the rows.
  EXPECT_EQ(window.AttachmentsOf("260305000001").size(), 1u);
  EXPECT_TRUE(window.btnSaveAs.Enabled());
  window.Close();
}

TEST_F(QueryBusinessFrmTest, AServerErrorLeavesTheListAsItWas) {
  TQueryBusinessFrm window;
  Open(window);
  QueryWith(window, Found({Business("260305000001", "FS"), Business("260305000002", "PP")}));
  window.lvResult.SetItemIndex(1);
  // A refusing reply: neither the rows nor the selection may change, and the message must carry
  // the server's code.
  Answer(Reply("SVREQ06"));
  window.btnQuery.Click();
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  EXPECT_EQ(window.lvResult.ItemIndex(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("SVREQ06"), std::string::npos);
  window.Close();
}

// The detailed states offered follow the business state; in-process
// businesses of a customer who pretreats ERP data have their own table.
TEST_F(QueryBusinessFrmTest, TheDetailedStatesFollowTheBusinessState) {
  struct TCase {
    const char* Pre;
    const char* Status;
    const char* FirstKey;  // "" for an empty list
  } cases[] = {{"N", "1", "NE"}, {"Y", "1", "EP"}, {"Y", "2", "FS"}, {"N", "", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("PRE ") + c.Pre + ", state " + c.Status);
    SetParams(c.Pre);
    TQueryBusinessFrm window;
    Open(window);
    window.cbxTRSSTU.SelectKey("2");
    // Index -1 clears the business state, the case where no detailed states are offered.
    if (*c.Status == '\0')
      window.cbxTRSSTU.SetItemIndex(-1);
    else
      window.cbxTRSSTU.SelectKey(c.Status);
    if (*c.FirstKey == '\0') {
      EXPECT_EQ(window.cbxOPTSTU.Count(), 0);
    } else {
      ASSERT_GT(window.cbxOPTSTU.Count(), 0);
      EXPECT_EQ(S(window.cbxOPTSTU.Items()[0].Key), c.FirstKey);
    }
    window.Close();
  }
}

// A period that ends before it starts is refused before anything is sent,
// in the criteria panel and in the advanced criteria alike.
TEST_F(QueryBusinessFrmTest, AnEndDateBeforeTheStartSendsNothing) {
  TQueryBusinessFrm window;
  Open(window);
  window.dtBEGDAT.SetText("20260306");
  window.dtENDDAT.SetText("20260305");
  window.btnQuery.Click();
  // Refused with APPUB03 before any call. Focus returns to the start date so the operator can
  // correct it.
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB03"});
  EXPECT_EQ(window.ActiveControl(), &window.dtBEGDAT);

  bool focused = false;
  handlers_["TAdvancedSearchFrm"] = [&](TWindowModel& shown) {
    auto& search = dynamic_cast<TAdvancedSearchFrm&>(shown);
    // The search window has its own start-up timer, which has to fire before its fields are set.
    headless_->AdvanceTime(kInitTimerIntervalMs);
    search.dtBEGDAT.SetText("20260310");
    search.dtENDDAT.SetText("20260301");
    search.btnOK.Click();
    // The reversed period is refused inside the search window, focus goes back to its start date,
    // and the window stays open until the handler cancels it.
    focused = search.ActiveControl() == &search.dtBEGDAT;
    return IDCANCEL;  // the operator gives up
  };
  // The search window asks for the operator list at start-up. Without a scripted reply that call
  // has to be allowed, or it would fail the test.
  AllowUnscripted({"APUSRQRY"});  // the search window's start-up look-up of the operators
  window.btnAdvancedSearch.Click();
  EXPECT_TRUE(focused);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APPUB03", "APPUB03"}));
  // Neither refusal may reach the server with a query.
  EXPECT_EQ(Exchanges("APPAYQR1"), 0u);
  window.Close();
}

TEST_F(QueryBusinessFrmTest, TheAdvancedCriteriaOfferTheUsersAndRunTheQuery) {
  TQueryBusinessFrm_RIDI window;
  Open(window);
  handlers_["TAdvancedSearchFrm"] = [&](TWindowModel& shown) {
    auto& search = dynamic_cast<TAdvancedSearchFrm&>(shown);
    QLIniPlus users;
    users.SetRecord("APUSRQRYO", Record({{"USRNBR", "K100001"}, {"USRNAM", "张伟"}}), 0);
    // Queued before the timer is advanced, because the search window's start-up query consumes it.
    Answer(Reply("0000000", users));
    headless_->AdvanceTime(kInitTimerIntervalMs);
    // The insurance panel is shown for this variant of the query window.
    EXPECT_TRUE(search.pnlInsurance.Visible());
    EXPECT_TRUE(search.cbxUSRNBR.SelectKey("K100001"));
    search.edREVNAM.SetText("华南贸易");
    search.cbxExpFd2.SelectKey("1");
    // The reply for the query that OK sends from inside the search window.
    Answer(Reply("0000000", Found({Business("260305000001", "FS")})));
    search.btnOK.Click();
    return IDOK;
  };
  window.btnAdvancedSearch.Click();
  ASSERT_EQ(Exchanges("APPAYQR1"), 1u);
  const QLProperty criteria = LastSent("APPAYQR1").GetSection("APPAYQRYX").at(0);
  EXPECT_EQ(S(criteria.GetValue("USRNBR")), "K100001");
  EXPECT_EQ(S(criteria.GetValue("REVNAM")), "华南贸易");
  EXPECT_EQ(S(criteria.GetValue("EXPFD2")), "1");
  // The advanced criteria keep the default date type.
  EXPECT_EQ(S(criteria.GetValue("DATTYP")), "1");
  EXPECT_EQ(window.lvResult.RowCount(), 1);
  window.Close();
}

// What a listed business allows is decided by its own state and kind, not
// refused after a click.
TEST_F(QueryBusinessFrmTest, TheActionsFollowTheSelectedBusiness) {
  struct TCase {
    const char* State;
    const char* Type;
    bool Cancel;
    bool ReEnter;
  } cases[] = {{"PP", "202", true, true},  {"NE", "202", true, true},   {"AP", "202", false, true},
               {"SB", "202", false, true}, {"FS", "202", false, true},  {"FF", "202", false, true},
               {"CC", "202", false, true}, {"PP", "205", true, false},  {"FS", "231", false, false}};
  TQueryBusinessFrm window;
  Open(window);
  // Nothing is selected before a query, so neither action is open.
  EXPECT_FALSE(window.btnDel.Enabled());
  EXPECT_FALSE(window.btnOperate.Enabled());
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.State) + " " + c.Type);
    // Each row queries again with one business of that state and kind, then selects it so the
    // buttons follow it.
    QueryWith(window, Found({Business("260305000001", c.State, c.Type)}));
    window.lvResult.SetItemIndex(0);
    EXPECT_EQ(window.btnDel.Enabled(), c.Cancel);
    EXPECT_EQ(window.btnOperate.Enabled(), c.ReEnter);
    // Vouchers print in their own window; the list prints once it has rows.
    EXPECT_FALSE(window.btnPrint.Enabled());
    EXPECT_TRUE(window.btnPrintList.Enabled());
  }
  window.Close();
}

TEST_F(QueryBusinessFrmTest, CancellingTheReasonWindowSendsNothing) {
  TQueryBusinessFrm window;
  Open(window);
  QueryWith(window, Found({Business("260305000001", "PP")}));
  window.lvResult.SetItemIndex(0);
  // The call count before the click, to prove that cancelling the reason window sends nothing.
  const size_t before = fake_->calls.size();
  std::string caption;
  handlers_["TReasonFrm"] = [&](TWindowModel& shown) {
    caption = S(shown.Caption());
    return IDCANCEL;
  };
  window.btnDel.Click();
  EXPECT_EQ(caption, "撤单");
  EXPECT_EQ(fake_->calls.size(), before);
  EXPECT_TRUE(Messages().empty());
  window.Close();
}

// A cancel the server accepts is announced and the list queried again; a
// refusal is shown and the list stays as it was.
TEST_F(QueryBusinessFrmTest, ACancelIsSentWithItsReasonAndTheListFollowsTheOutcome) {
  struct TCase {
    const char* Label;
    const char* Code;
    bool Accepted;
  } cases[] = {{"accepted", "0000000", true}, {"refused", "SVBUS04", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TQueryBusinessFrm window;
    Open(window);
    QueryWith(window, Found({Business("260305000001", "PP"), Business("260305000002", "PP")}));
    window.lvResult.SetItemIndex(1);
    // Clears the query's events so the single message checked below is the cancel's own.
    headless_->ClearEvents();
    handlers_["TReasonFrm"] = [&](TWindowModel& shown) {
      auto& reason = dynamic_cast<TReasonFrm&>(shown);
      EXPECT_EQ(S(reason.lblReason.Caption()), "请在下框录入撤单原因");
      EXPECT_EQ(reason.mmReason.MaxLength, 60);  // 30 characters
      reason.mmReason.SetText("重复录入");
      reason.btnOK.Click();
      // The window's own modal result after OK is what the query window acts on.
      return reason.ModalResult();
    };
    QLIniPlus answer;
    // The outer code is success, so the cancel's outcome is decided by ERRCOD inside APOPTCANZ.
    answer.SetRecord("APOPTCANZ", Record({{"ERRCOD", c.Code}, {"ERRMSG", "已审批"}}), 0);
    Answer(Reply("0000000", answer));
    // Only an accepted cancel triggers a second query, so only then is a list reply queued.
    if (c.Accepted) Answer(Reply("0000000", Found({Business("260305000001", "PP")})));
    window.btnDel.Click();

    // The cancel names the selected row 260305000002 and its kind, with the typed reason and use
    // code AP14.
    const QLIniPlus sent = LastSent("APOPTCAN");
    EXPECT_EQ(S(sent.GetValue("SYCOMSRCX", "USECOD")), "AP14");
    EXPECT_EQ(S(sent.GetValue("APOPTCANX", "BUSNBR")), "260305000002");
    EXPECT_EQ(S(sent.GetValue("APOPTCANX", "OPRTYP")), "202");
    EXPECT_EQ(S(sent.GetValue("APOPTCANX", "CACRSN")), "重复录入");
    ASSERT_EQ(Messages().size(), 1u);
    if (c.Accepted) {
      EXPECT_EQ(Messages()[0], "APPUB01");
      // Accepted: APPUB01 is shown and the list is replaced by the second query's single row.
      EXPECT_EQ(Exchanges("APPAYQR1"), 2u);
      EXPECT_EQ(window.lvResult.RowCount(), 1);
    } else {
      EXPECT_NE(Messages()[0].find("SVBUS04"), std::string::npos);
      EXPECT_EQ(Exchanges("APPAYQR1"), 1u);
      EXPECT_EQ(window.lvResult.RowCount(), 2);
    }
    window.Close();
    // Clears the recorded calls so each case counts its own exchanges from zero.
    fake_->calls.clear();
  }
}

// Re-entry is for businesses entered in a window; the single payment
// window opens with the business to enter again.
TEST_F(QueryBusinessFrmTest, ReEntryOpensTheWindowOfTheKindForBusinessesEnteredInAWindow) {
  struct TCase {
    const char* Source;
    const char* Message;  // "" when the payment window opens
  } cases[] = {{"0", ""}, {"", ""}, {"2", "APPUB55"}, {"3", "APPUB55"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("IPUTYP ") + c.Source);
    TQueryBusinessFrm window;
    Open(window);
    QueryWith(window, Found({Business("260305000001", "FF", "202", c.Source)}));
    window.lvResult.SetItemIndex(0);
    headless_->ClearEvents();
    modals_.clear();
    window.btnOperate.Click();
    if (*c.Message == '\0') {
      EXPECT_EQ(modals_, std::vector<std::string>{"TPaymentFrm"});
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_TRUE(modals_.empty());
      EXPECT_EQ(Messages(), std::vector<std::string>{c.Message});
    }
    window.Close();
  }
  // Waits for QryRevThread to go idle, with 60000 as its limit, before the fixture tears down.
  EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
}

// The operator re-enters a failed payment with another amount: the single
// payment window saves it as a new business that names the old one, and
// the list is queried again.
TEST_F(QueryBusinessFrmTest, AReEnteredPaymentIsSavedAsANewBusinessLinkedToTheOldOne) {
  TQueryBusinessFrm window;
  Open(window);
  QLProperty failed = Business("260305000001", "FF");
  failed["ACTSEQ"] = "1";
  failed["CLTNBR"] = "K100";
  failed["BNKTYP"] = "QOR";
  failed["OPRMOD"] = "3";
  QueryWith(window, Found({failed}));
  window.lvResult.SetItemIndex(0);
  // The confirmation window shown before saving is accepted.
  handlers_["TShowPayInfoFrm"] = [](TWindowModel&) { return IDOK; };
  handlers_["TPaymentFrm"] = [&](TWindowModel& shown) {
    auto& payment = dynamic_cast<TPaymentFrm&>(shown);
    // The payment window opens in Change mode and, after its start-up timer, already holds the
    // payee account of the failed business.
    EXPECT_EQ(payment.Mode(), TPaymentMode::Change);
    headless_->AdvanceTime(kInitTimerIntervalMs);
    EXPECT_EQ(S(payment.edPTOREVACC.Text()), "6222020200112233");
    payment.medPTOTRSAMT.SetText("1300.00");
    // Replies are queued in the order Add consumes them: the duplicate check with REPEAT "FALSE",
    // the save returning the new number, then the query window's re-query.
    QLIniPlus check;
    check.SetRecord("APCKRPAYZ", Record({{"ERRCOD", "0000000"}, {"REPEAT", "FALSE"}}), 0);
    Answer(Reply("0000000", check));
    QLIniPlus saved;
    saved.SetRecord("APPAYSAVZ", Record({{"ERRCOD", "0000000"}, {"BUSNBR", "260305000009"}}), 0);
    Answer(Reply("0000000", saved));
    Answer(Reply("0000000", Found({failed, Business("260305000009", "PP")})));
    payment.btnAdd.Click();
    return payment.ModalResult();
  };
  window.btnOperate.Click();
  EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
  // One message: APPUB38 with the new business number.
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB38  ;260305000009"});

  QLProperty sent;
  ASSERT_TRUE(LastSent("APPAYSAV").GetRecord("APPAYSAVX", 0, sent));
  EXPECT_EQ(S(sent.GetValue("TRSAMT")), "1300.00");
  EXPECT_EQ(S(sent.GetValue("REVACC")), "6222020200112233");
  EXPECT_EQ(S(sent.GetValue("CLTACC")), "755912345610101");
  // A new business: no number, state or source of the old one, but its link.
  EXPECT_EQ(S(sent.GetValue("ORGBUS")), "260305000001");
  // Fields the server set on the old business must not be sent with the new one.
  for (const char* settled : {"BUSNBR", "OPTSTU", "STACOD", "WKFNBR", "REQDAT", "IPUTYP"}) {
    SCOPED_TRACE(settled);
    EXPECT_EQ(sent.count(settled), 0u);
  }
  EXPECT_EQ(Exchanges("APPAYQR1"), 2u);
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  window.Close();
}

TEST_F(QueryBusinessFrmTest, TheReEntryRecordDropsWhatTheServerSettled) {
  QLProperty stored = Business("260305000001", "FF");
  stored["C_OPTSTU"] = "支付失败";
  stored["OPRTYPCNM"] = "对外支付";
  // ReEntryRecord drops the server-settled fields and the display fields such as C_OPTSTU and
  // OPRTYPCNM, keeps the entered ones, and links the old number in ORGBUS.
  const QLProperty record = ReEntryRecord(stored);
  EXPECT_EQ(S(record.GetValue("ORGBUS")), "260305000001");
  EXPECT_EQ(S(record.GetValue("TRSAMT")), "1234.50");
  for (const char* key : {"BUSNBR", "OPTSTU", "C_OPTSTU", "OPRTYPCNM", "STPDON", "REQDAT"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(record.count(key), 0u);
  }
}

TEST_F(QueryBusinessFrmTest, F5ShowsTheWorkflowAndDirectLinkHistoryOfTheSelectedBusiness) {
  // The window reads its page format from _formatfile under LocalFile.RootDir, so the template is
  // copied into a temporary root named by process id.
  const fs::path root = fs::temp_directory_path() / ("kv-query-pages-" + std::to_string(::getpid()));
  fs::create_directories(root / "_formatfile");
  fs::copy_file(fs::path(std::getenv("KV_SOURCE_DIR")) / "data/formats/_PaymentFormat.html", root / "_formatfile/_PaymentFormat.html",
                fs::copy_options::overwrite_existing);
  client_->SetValue("LocalFile.RootDir", root.string());
  TQueryBusinessFrm window;
  Open(window);
  QueryWith(window, Found({Business("260305000001", "FS")}));
  window.lvResult.SetItemIndex(0);
  EXPECT_EQ(Exchanges("SYWKFLST"), 0u);  // selecting asks the server nothing
  // Selecting fills the page from the row alone; no SYWKFLST call is made.
  EXPECT_NE(S(window.cppWebBrowser.Html()), "");

  QLIniPlus log;
  log.SetRecord("SYWKFLSTZ", Record({{"USRNAM", "王芳"}, {"OPRSTP", "2"}, {"OPRTXT", "审批通过"}}), 0);
  // F5 consumes three replies in this order: the workflow log, the direct-link change history,
  // then an empty customs reply.
  Answer(Reply("0000000", log));
  QLIniPlus history;
  history.SetRecord("DCPAYCHGZ", Record({{"BUSREF", "260305000001"}, {"CHGTYP", "1"}, {"STACOD", "3"}, {"OLDCOD", "2"}}),
                    0);
  Answer(Reply("0000000", history));
  Answer(Reply("0000000"));  // no customs declarations
  EXPECT_FALSE(window.KeyDown(VK_F5 + 1));  // F6 does nothing
  // KeyDown returns whether the key was handled.
  EXPECT_TRUE(window.KeyDown(VK_F5));
  EXPECT_EQ(S(LastSent("DCPAYCHG").GetValue("DCPAYCHGX", "BUSREF")), "260305000001");
  ASSERT_EQ(window.lvWorkflow.RowCount(), 1);
  ASSERT_EQ(window.lvDirectLink.RowCount(), 1);
  EXPECT_EQ(S(window.lvDirectLink.Row(0).GetValue("C_STACOD")), "成功");
  // The history row's codes are translated through DCSTACOD and DCCHGTYP.
  EXPECT_EQ(S(window.lvDirectLink.Row(0).GetValue("C_CHGTYP")), "状态变更");

  // Ctrl+F does the same.
  Answer(Reply("0000000", log));
  Answer(Reply("0000000", history));
  Answer(Reply("0000000"));
  // The second argument marks Ctrl held.
  EXPECT_TRUE(window.KeyDown('F', true));
  EXPECT_EQ(Exchanges("DCPAYCHG"), 2u);
  window.Close();
  // Removes the copied format tree.
  fs::remove_all(root);
}

TEST_F(QueryBusinessFrmTest, ADoubleClickShowsTheApprovalFlowOrSaysThereIsNone) {
  TQueryBusinessFrm window;
  Open(window);
  QueryWith(window, Found({Business("260305000001", "FS")}));
  window.lvResult.SetItemIndex(0);
  // An empty reply to the flow look-up gives APPUB49, and the flow steps are never asked for.
  Answer(Reply("0000000"));  // SYWKFRTV knows no such flow
  window.lvResult.DblClick();
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB49"});
  EXPECT_EQ(Exchanges("APGETFLW"), 0u);

  QLIniPlus known;
  known.SetRecord("SYWKFINFY", Record({{"WKFNBR", "WF01"}}), 0);
  // A known flow: its number WF01 is sent with APGETFLW, and the steps reply is shown in
  // THtmlPageFrm.
  Answer(Reply("0000000", known));
  QLIniPlus steps;
  steps.SetRecord("APGETFLWZ", Record({{"WKFNBR", "WF01"}, {"WKFNAM", "付款审批"}}), 0);
  steps.SetRecord("SYWKFLSTZ", Record({{"STPNBR", "0"}, {"STPNAM", "经办"}, {"USRNAM", "张伟"}}), 0);
  steps.SetRecord("SYWKFLSTZ", Record({{"STPNBR", "1"}, {"STPNAM", "第1级审批"}, {"USRLST", "王芳"}}), 1);
  Answer(Reply("0000000", steps));
  window.lvResult.DblClick();
  EXPECT_EQ(S(LastSent("APGETFLW").GetValue("APGETFLWX", "WKFNBR")), "WF01");
  EXPECT_EQ(modals_, std::vector<std::string>{"THtmlPageFrm"});
  window.Close();
}

// The saved .xlsx, read back by another program, holds the list as shown.
TEST_F(QueryBusinessFrmTest, TheListSavedAsXlsxReadsBackWithItsWords) {
  std::string error;
  // Saving as a spreadsheet goes through the real file-management and Excel libraries, loaded
  // here. A missing library stops the test with the loader's error.
  void* excel = LoadLibraryFile(KV_EXCEL_LIBRARY, error);
  ASSERT_NE(excel, nullptr) << error;
  void* fileManage = LoadLibraryFile(KV_FILEMANAGE_LIBRARY, error);
  ASSERT_NE(fileManage, nullptr) << error;
  auto files = std::make_unique<TFileManage>(fileManage, excel);
  // The window saves through the global FileManage, set for this test and cleared at its end.
  Globals().FileManage = files.get();
  const fs::path dir = fs::temp_directory_path() / ("kv-query-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "list").string();

  TQueryBusinessFrm window;
  Open(window);
  QueryWith(window, Found({Business("260305000001", "FS"), Business("260305000002", "FF")}));
  int filterIndex = 0;
  handlers_["TSaveDialog"] = [&](TWindowModel& shown) {
    auto& dialog = dynamic_cast<TFileDialog&>(shown);
    EXPECT_EQ(S(dialog.Filter), kSpreadsheetFilter);
    dialog.FileName = path;
    // The dialog's file name has no extension. Filter 2 selects .xlsx, which the window appends,
    // hence the check on path + ".xlsx".
    dialog.FilterIndex = 2;  // .xlsx
    filterIndex = dialog.FilterIndex;
    return IDOK;
  };
  window.btnSaveAs.Click();
  EXPECT_EQ(filterIndex, 2);
  EXPECT_TRUE(Messages().empty());
  ASSERT_TRUE(fs::exists(path + ".xlsx"));

  // openpyxl: every non-empty cell, tab-separated, one line per row.
  const std::string command =
      "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
      "[print('\\t'.join(str(c) for c in r if c is not None)) for r in ws.iter_rows(values_only=True)]\" '" +
      path + ".xlsx'";
  // Runs the python3 script and collects all its output; a non-zero pclose status means the script
  // failed, and the output is printed.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0) << text;
  // UTF-8 from the oracle.
  // The amount as text or as a number: "1234.50" or 1234.5.
  for (const char* expected : {"260305000001", "260305000002", "6222020200112233", "1234.5"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(text.find(expected), std::string::npos) << text;
  }
  EXPECT_NE(text.find("\xe6\x94\xaf\xe4\xbb\x98\xe6\x88\x90\xe5\x8a\x9f"), std::string::npos) << text;  // 支付成功
  EXPECT_NE(text.find("\xe4\xb8\x9a\xe5\x8a\xa1\xe7\x8a\xb6\xe6\x80\x81"), std::string::npos) << text;  // 业务状态

  window.Close();
  // Clears the global before TFileManage is destroyed, and destroys it before the libraries it was
  // given are freed.
  Globals().FileManage = nullptr;
  files.reset();
  FreeLibraryHandle(fileManage);
  FreeLibraryHandle(excel);
  fs::remove_all(dir);
}

TEST_F(QueryBusinessFrmTest, TheVariantsChangeOnlyTheirColumns) {
  TQueryBusinessFrm_RIDI insurance;
  // In the RIDI variant, C_BUSTYP follows EXTTX2 directly and C_EXPFD3 sits four columns after it.
  const int batch = insurance.lvResult.ColumnIndex("EXTTX2");
  EXPECT_EQ(insurance.lvResult.ColumnIndex("C_BUSTYP"), batch + 1);
  EXPECT_EQ(insurance.lvResult.ColumnIndex("C_EXPFD3"), batch + 4);
  EXPECT_EQ(S(insurance.Caption()), "结算业务查询");

  TQueryBusiness_RUZAFrm other;
  EXPECT_EQ(S(other.lvResult.Columns().back().Key), "ERPCM1");
  // ColumnIndex is negative for a column the variant does not have.
  EXPECT_LT(other.lvResult.ColumnIndex("FATPAC"), 0);
  EXPECT_EQ(S(other.lvResult.Columns()[other.lvResult.ColumnIndex("C_OPTSTU")].Caption), "结算状态");
  EXPECT_EQ(S(other.ClassName()), "TQueryBusiness_RUZAFrm");
}

// The account summary of the payment window: amounts by state, the
// balance and its time in the tip line.
TEST_F(QueryBusinessFrmTest, TheAccountSummaryListsTheAccountsBusinessAndItsBalance) {
  QLIniPlus found;
  found.SetRecord("APPAYINFZ", Record({{"CCYNBR", "10"}, {"OPTSTU", "PP"}, {"TRSAMT", "300.00"}}), 0);
  found.SetRecord("APPAYINFZ", Record({{"CCYNBR", "10"}, {"OPTSTU", "FS"}, {"TRSAMT", "1234.50"}}), 1);
  found.SetRecord("APMNYQRYZ",
                  Record({{"AVLBAL", "98765.40"}, {"LUPDAT", "20260305"}, {"LUPTIM", "10:30:00"}}), 0);
  // One reply carries both the business rows and the APMNYQRYZ balance record. The window consumes
  // it at start-up.
  Answer(Reply("0000000", found));
  TViewTransactions view("755912345610101");
  view.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);
  EXPECT_EQ(S(LastSent("APMNYQRY").GetValue("APMNYQRYX", "BACNBR")), "755912345610101");
  ASSERT_EQ(view.lvResult.RowCount(), 2);
  EXPECT_EQ(S(view.lvResult.Row(0).GetValue("C_OPTSTU")), "待审批");
  EXPECT_EQ(S(view.lvResult.Row(1).GetValue("C_CCYNBR")), "人民币");
  // The tip is APVTR01 with the account, the balance 98765.40 shown as 98,765.40, and the update
  // date and time joined as "2026-03-05 10:30:00".
  EXPECT_EQ(S(view.lblTip.Caption()), "APVTR01  ;755912345610101 ;98,765.40 ;2026-03-05 10:30:00");
  EXPECT_TRUE(Messages().empty());
  view.Close();

  // An empty reply gives APPUB48 instead of an empty summary.
  Answer(Reply("0000000"));
  TViewTransactions empty("755912345610101");
  empty.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);
  EXPECT_EQ(Messages(), std::vector<std::string>{"APPUB48"});
  empty.Close();
}

TEST_F(QueryBusinessFrmTest, ThePaymentWindowsViewButtonOpensTheSummaryOfItsPayerAccount) {
  TPaymentFrm payment;
  payment.Show();
  headless_->AdvanceTime(kInitTimerIntervalMs);
  std::string account;
  handlers_["TViewTransactions"] = [&](TWindowModel& shown) {
    account = S(dynamic_cast<TViewTransactions&>(shown).Account());
    return IDCANCEL;
  };
  // Without a payer account no summary window opens, so the handler never runs.
  payment.btnView.Click();  // no payer yet: nothing to show
  EXPECT_TRUE(account.empty());

  QLIniPlus details;
  details.SetRecord("ACBNKQYRZ",
                    Record({{"BACNBR", "755912345610101"}, {"BLGBNK", "QOR"}, {"CCYNBR", "10"}, {"ACTSEQ", "1"}}), 0);
  // Leaving the payer field looks up the account with the reply queued here; after that, View
  // opens the summary for that account.
  Answer(Reply("0000000", details));
  payment.edPTOBNKIAC.SetText("755912345610101");
  payment.edPTOBNKIACExit();
  payment.btnView.Click();
  EXPECT_EQ(account, "755912345610101");
  payment.Close();
  // Waits for QryRevThread to go idle before the fixture tears down.
  EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
}
