// The approval window driven as an approver drives it, against the
// recording communication library: what it lists, what it checks and sends,
// and what the approver reads before and after a decision.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "payment/ApprovalRules.h"
#include "payment/TBussinessAuthFrm.h"
#include "payment/TBussinessAuthFrm_RIDI.h"
#include "payment/TShowAuthInfoFrm.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace {

// Converts a QLString to std::string for comparisons and failure output.
std::string S(const QLString& text) { return std::string(text); }


using kvtest::Record;
// Short alias so SetParams can join parameter groups with +.
constexpr auto Group = kvtest::SysParamGroup;

// A pending business as "APAUTQRY" lists it.
QLProperty Business(int number, const char* amount = "100.00", const char* currency = "10") {
  // Numbers below 10 get a leading zero, so 1 gives "260305000001" and 12 gives "260305000012";
  // tests refer to rows by these numbers.
  const QLString busnbr = "2603050000" + QLString(number < 10 ? "0" : "") + QLString::FromInt(number);
  return Record({{"BUSNBR", busnbr.c_str()},
                 {"CLTACC", "755912345610101"},
                 {"CLACNM", "科维集团有限公司"},
                 {"TRSAMT", amount},
                 {"CCYNBR", currency},
                 {"REVACC", "6222020200112233"},
                 {"REVNAM", "深圳市华南贸易有限公司"},
                 {"OPRTYP", "202"},
                 {"BUSTYP", ""},
                 {"OPTSTU", "PP"}});
}

// One page of the list: `count` businesses from `first`; a continuation
// record when `more`.
QLIniPlus Page(int first, int count, bool more = false) {
  // Records are indexed from 0. For example, Page(3, 1) holds a single record, business
  // "260305000003", at index 0.
  QLIniPlus page;
  for (int i = 0; i < count; ++i) page.SetRecord("APPAYINFZ", Business(first + i), i);
  // The continuation record makes the window ask "APAUTQRY" again. The first test checks that the
  // next request carries this CONPOS "X".
  if (more) page.SetRecord("APCONTRSY", Record({{"CONPOS", "X"}, {"CONTOT", "0"}, {"TRSCOD", "APAUTQRY"}}), 0);
  return page;
}

}  // namespace

class BussinessAuthFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    SetParams("5000");
    // Every modal window is answered by this handler instead of an operator. It records the
    // caption and, for the confirmation form, its text, then returns confirmAnswer_, so a test
    // chooses OK or Cancel before clicking.
    headless_->SetModalHandler([this](TWindowModel& window) {
      confirmations_.push_back(S(window.Caption()));
      if (auto* info = dynamic_cast<TShowAuthInfoFrm*>(&window)) confirmationTexts_.push_back(S(info->reInfo.Text()));
      return confirmAnswer_;
    });
  }

  // The "APAUHRCD" MAXNBR value is the selection limit under test. Tests call this again with
  // another limit before opening a window, so the window reads the new value.
  void SetParams(const char* limit) {
    SetSysParams(Group("APAUHRCD", {{"MAXNBR", limit}}) + Group("APAUHCNT", {{"RECNBR", "2"}}) +
                 Group("APDTETYP", {{"1", "经办日期"}, {"2", "期望日期"}}) +
                 Group("APOPRTY3", {{"202", "对外支付"}}) + Group("APBNKTYP", {{"QOR", "启明银行"}}) +
                 Group("APOPTSTU", {{"PP", "待审批"}}) + Group("APINNPAY", {{"ISINNPAY", "Y"}}) +
                 Group("APREVTYP", {{"1", "个人"}}) + Group("APEXPBUS", {{"1", "理赔"}}));
  }

  void Open(TBussinessAuthFrm& window) {
    window.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  // Queries with `pages` as the server's answers.
  void QueryWith(TBussinessAuthFrm& window, std::initializer_list<QLIniPlus> pages) {
    for (const QLIniPlus& page : pages) Answer(Reply("0000000", page));
    window.btnQuery.Click();
  }

  // Captions of modal windows shown, in order; an empty vector means no confirmation was reached.
  std::vector<std::string> confirmations_;
  // Text of each confirmation form shown.
  std::vector<std::string> confirmationTexts_;
  // What the modal handler returns; IDOK unless a test sets IDCANCEL.
  int confirmAnswer_ = IDOK;
};

TEST_F(BussinessAuthFrmTest, TheQuerySendsTheGivenCriteriaAndGathersEveryPage) {
  TBussinessAuthFrm window;
  Open(window);
  // The button caption carries the limit after the message code, here the default "5000" from
  // SetUp.
  EXPECT_EQ(S(window.btnTopSelect.Caption()), "APSTM93  ;5000");
  window.edCLTNBR.SetText("K100");
  window.cbxDatTyp.SelectKey("2");
  // The first page carries a continuation and an attachment for business 1 only, so two exchanges
  // are expected and only that business has an attachment.
  QLIniPlus first = Page(1, 2, true);
  first.SetRecord("APATHINFY", Record({{"BUSNBR", "260305000001"}, {"ATHNBR", "F2603050001"}, {"ATHNAM", "合同.pdf"}}),
                  0);
  QueryWith(window, {first, Page(3, 1)});

  ASSERT_EQ(Exchanges("APAUTQRY"), 2u);
  const QLIniPlus request = Sent(0);
  EXPECT_EQ(S(request.GetValue("APAUTQRYX", "CLTNBR")), "K100");
  EXPECT_EQ(S(request.GetValue("APAUTQRYX", "DATTYP")), "2");
  // Criteria left empty are not sent.
  EXPECT_EQ(request.GetSection("APAUTQRYX")[0].count("BUSNBR"), 0u);
  // The second page asks with the first page's continuation.
  EXPECT_EQ(S(Sent(1).GetValue("APCONTRSY", "CONPOS")), "X");

  ASSERT_EQ(window.lvResult.RowCount(), 3);
  EXPECT_EQ(S(window.lvResult.Row(0).GetValue("C_OPRTYP")), "对外支付");
  EXPECT_EQ(S(window.lvResult.Row(0).GetValue("C_OPTSTU")), "待审批");
  EXPECT_EQ(window.AttachmentsOf("260305000001").size(), 1u);
  EXPECT_TRUE(window.AttachmentsOf("260305000002").empty());
  window.Close();
}

TEST_F(BussinessAuthFrmTest, AServerErrorLeavesTheListAsItWas) {
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 2)});
  ASSERT_EQ(window.lvResult.RowCount(), 2);
  window.lvResult.SetChecked(1, true);

  // A reply with only an error code: the rows and the check on row 1 are expected to survive, and
  // one message names the code.
  Answer(Reply("SVREQ06"));
  window.btnQuery.Click();
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  EXPECT_TRUE(window.lvResult.Checked(1));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("SVREQ06"), std::string::npos);
  window.Close();
}

// The selection limit of "APAUHRCD": the first rows up to it are checked,
// whatever was checked before; checking all of a longer list warns.
TEST_F(BussinessAuthFrmTest, TopSelectChecksExactlyTheFirstRowsUpToTheLimit) {
  struct TCase {
    const char* Limit;
    int Rows;
    int Expected;
  } cases[] = {{"3", 5, 3}, {"3", 2, 2}, {"", 5001, 5000}, {"5000", 5001, 5000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("limit ") + c.Limit + ", rows " + std::to_string(c.Rows));
    SetParams(c.Limit);
    TBussinessAuthFrm window;
    Open(window);
    QueryWith(window, {Page(1, c.Rows)});
    ASSERT_EQ(window.lvResult.RowCount(), c.Rows);
    // Checking the last row first shows that TopSelect drops earlier checks: with limit 3 and 5
    // rows, row 4 starts checked but is expected unchecked afterwards.
    window.lvResult.SetChecked(c.Rows - 1, true);
    window.btnTopSelect.Click();
    EXPECT_EQ(window.lvResult.CheckedCount(), c.Expected);
    EXPECT_TRUE(window.lvResult.Checked(c.Expected - 1));
    // Only a list longer than the limit has a row just past it to check.
    if (c.Rows > c.Expected) {
      EXPECT_FALSE(window.lvResult.Checked(c.Expected));
    }
    window.Close();
  }
}

// Select-all checks every row even past the limit, and warns once with the limit; unselect-all
// clears them.
TEST_F(BussinessAuthFrmTest, CheckingAllOfALongerListWarnsOfTheLimit) {
  SetParams("3");
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 5)});
  window.btnECSelectAll.Click();
  EXPECT_EQ(window.lvResult.CheckedCount(), 5);
  EXPECT_EQ(Messages(), std::vector<std::string>{"APSTM94  ;3"});
  window.btnECUnSelectAll.Click();
  EXPECT_EQ(window.lvResult.CheckedCount(), 0);
  window.Close();
}

// Nothing reaches the server when no row, or more rows than the limit, are
// checked.
TEST_F(BussinessAuthFrmTest, ADecisionOnNoRowOrTooManyRowsSendsNothing) {
  SetParams("3");
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 5)});
  const size_t before = fake_->calls.size();

  // Deal and Refuse with nothing checked each show "APSTM92". Select-all on 5 rows warns with
  // "APSTM94". Deal on 5 checked rows then shows "APSTM95". No confirmation opens in any of these.
  window.btnDeal.Click();
  window.btnRefuse.Click();
  window.btnECSelectAll.Click();  // 5 of at most 3
  window.btnDeal.Click();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"APSTM92", "APSTM92", "APSTM94  ;3", "APSTM95"}));
  EXPECT_EQ(fake_->calls.size(), before);
  EXPECT_TRUE(confirmations_.empty());
  window.Close();
}

TEST_F(BussinessAuthFrmTest, AnApprovalIsCheckedConfirmedSentAndTheListQueriedAgain) {
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 3)});
  window.lvResult.SetChecked(0, true);
  window.lvResult.SetChecked(2, true);
  window.edCACRSN.SetText("同意");

  // The second checked business repeats an earlier one.
  QLIniPlus check;
  // RECNUM ties each check result to a checked row. Record 2 reports a repeat, and the "APPAYINFZ"
  // record with RECNUM 2 gives the earlier business number and date that the confirmation is
  // expected to show.
  check.SetRecord("APCKRPAYZ", Record({{"RECNUM", "1"}, {"ERRCOD", "0000000"}, {"REPEAT", "FALSE"}}), 0);
  check.SetRecord("APCKRPAYZ",
                  Record({{"RECNUM", "2"}, {"ERRCOD", "0000000"}, {"REPEAT", "TRUE"}, {"REVCHK", "Y"},
                          {"REVKNM", "华南贸易"}}),
                  1);
  check.SetRecord("APPAYINFZ", Record({{"RECNUM", "2"}, {"BUSNBR", "260304000009"}, {"REQDAT", "20260304"}}), 0);
  // Queued in the order the approval asks: duplicate check, then decision, then the list again.
  Answer(Reply("0000000", check));
  QLIniPlus decided;
  decided.SetRecord("APOPTCHKZ", Record({{"BUSNBR", "260305000001"}, {"ERRCOD", "0000000"}, {"OPTSTU", "SB"}}), 0);
  decided.SetRecord("APOPTCHKZ", Record({{"BUSNBR", "260305000003"}, {"ERRCOD", "SVBUS05"}, {"ERRMSG", "经办人"}}), 1);
  Answer(Reply("0000000", decided));
  Answer(Reply("0000000", Page(2, 2)));  // the list afterwards
  window.btnDeal.Click();

  const QLIniPlus checkRequest = LastSent("APCKRPA1");
  ASSERT_EQ(checkRequest.GetSection("APCKRPAYX").size(), 2u);
  // Check records are numbered from 1 over the checked rows, so the second checked row, business
  // 3, carries RECNUM "2".
  EXPECT_EQ(S(checkRequest.GetValue("APCKRPAYX", "RECNUM", 1)), "2");
  EXPECT_EQ(S(checkRequest.GetValue("APCKRPAYX", "BUSNBR", 1)), "260305000003");
  EXPECT_EQ(S(checkRequest.GetValue("APCKRPAYX", "TRSAMT", 1)), "100.00");
  EXPECT_EQ(S(checkRequest.GetValue("APCKRPAYX", "CLACNM", 1)), "科维集团有限公司");

  ASSERT_EQ(confirmations_, std::vector<std::string>{"支付审批确认"});
  const std::string& text = confirmationTexts_.at(0);
  EXPECT_NE(text.find("APAUT00  ;"), std::string::npos) << text;
  EXPECT_NE(text.find("APAUT01  ;260304000009 ;20260304"), std::string::npos) << text;
  EXPECT_NE(text.find("APAUT02  ;华南贸易"), std::string::npos) << text;

  const QLIniPlus decision = LastSent("APOPTCHK");
  ASSERT_EQ(decision.GetSection("APOPTCHKX").size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(S(decision.GetValue("APOPTCHKX", "PRCFLG", i)), "Y");
    EXPECT_EQ(S(decision.GetValue("APOPTCHKX", "CACRSN", i)), "同意");
    EXPECT_EQ(S(decision.GetValue("APOPTCHKX", "OPRTYP", i)), "202");
  }
  EXPECT_EQ(S(decision.GetValue("APOPTCHKX", "BUSNBR", 0)), "260305000001");

  // The result, then a new list without the business decided.
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  // The result message is expected to start with "APSTM91", a line break and the successful
  // business, and to also name the failed one's "SVBUS05".
  EXPECT_NE(messages[0].find("APSTM91\r\n260305000001"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("SVBUS05"), std::string::npos) << messages[0];
  EXPECT_EQ(Exchanges("APAUTQRY"), 2u);
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  EXPECT_EQ(S(window.lvResult.Row(0).GetValue("BUSNBR")), "260305000002");
  EXPECT_EQ(S(window.edCACRSN.Text()), "");
  window.Close();
}

TEST_F(BussinessAuthFrmTest, ARejectionMakesNoDuplicateCheck) {
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 2)});
  window.lvResult.SetChecked(1, true);
  // The decision reply is built inline by an immediately invoked lambda.
  Answer(Reply("0000000", [] {
    QLIniPlus r;
    r.SetRecord("APOPTCHKZ", Record({{"BUSNBR", "260305000002"}, {"ERRCOD", "0000000"}, {"OPTSTU", "RF"}}), 0);
    return r;
  }()));
  AnswerOk("APAUTQRY");  // the list asked again after the decision
  window.btnRefuse.Click();
  // A refusal skips the duplicate check but still shows a confirmation, without any "APAUT0"
  // lines.
  EXPECT_EQ(Exchanges("APCKRPA1"), 0u);
  ASSERT_EQ(Exchanges("APOPTCHK"), 1u);
  EXPECT_EQ(S(LastSent("APOPTCHK").GetValue("APOPTCHKX", "PRCFLG")), "N");
  ASSERT_EQ(confirmationTexts_.size(), 1u);
  EXPECT_EQ(confirmationTexts_[0].find("APAUT0"), std::string::npos);  // no check messages
  EXPECT_EQ(Exchanges("APAUTQRY"), 2u);
  window.Close();
}

// Nothing is decided when the approver cancels, nor when the duplicate
// check cannot be read.
TEST_F(BussinessAuthFrmTest, ACancelledOrUncheckedApprovalSendsNoDecision) {
  TBussinessAuthFrm window;
  Open(window);
  QueryWith(window, {Page(1, 2)});
  window.lvResult.SetChecked(0, true);

  // First attempt: the check succeeds but the approver cancels, so one confirmation is shown and
  // no decision is sent.
  confirmAnswer_ = IDCANCEL;
  Answer(Reply("0000000"));
  window.btnDeal.Click();
  EXPECT_EQ(confirmations_.size(), 1u);

  confirmAnswer_ = IDOK;
  QLIniPlus check;
  // Second attempt: a record-level error from the check. Third attempt: a whole-reply error.
  // Neither opens a confirmation, which is why the count stays at 1.
  check.SetRecord("APCKRPAYZ", Record({{"RECNUM", "1"}, {"BUSNBR", "260305000001"}, {"ERRCOD", "SVBUS01"}}), 0);
  Answer(Reply("0000000", check));
  window.btnDeal.Click();
  Answer(Reply("SVSYS01"));
  window.btnDeal.Click();
  EXPECT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(Exchanges("APCKRPA1"), 3u);
  EXPECT_EQ(Exchanges("APOPTCHK"), 0u);
  EXPECT_EQ(window.lvResult.RowCount(), 2);
  window.Close();
}

TEST_F(BussinessAuthFrmTest, SelectingARowFillsItsPages) {
  // A per-process temporary root, with both page formats copied under "_formatfile" from the
  // source tree named by KV_SOURCE_DIR. LocalFile.RootDir points the window at it.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("kv-auth-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "_formatfile");
  for (const char* name : {"_PaymentFormat.html", "_PaymentInnerAccFormat.html"})
    std::filesystem::copy_file(std::filesystem::path(std::getenv("KV_SOURCE_DIR")) / "data/formats" / name,
                               root / "_formatfile" / name, std::filesystem::copy_options::overwrite_existing);
  client_->SetValue("LocalFile.RootDir", root.string());

  TBussinessAuthFrm window;
  Open(window);
  QLIniPlus page = Page(1, 2);
  // Row 1 gets an inner account and a large amount, so its page uses the inner-account format and
  // is expected to show the amount grouped as "1,234,567.80".
  page.SetValue("APPAYINFZ", "INNACC", "INN0001", 1);
  page.SetValue("APPAYINFZ", "TRSAMT", "1234567.80", 1);
  QueryWith(window, {page});

  QLIniPlus log;
  log.SetRecord("SYWKFLSTZ", Record({{"OPRSQN", "1"}, {"KEYVAL", "260305000002"}, {"USRNAM", "张伟"}, {"OPRSTP", "1"}}),
                0);
  // Selecting a row asks "SYWKFLST" and then "APCDCQRY"; the second reply is empty.
  Answer(Reply("0000000", log));
  Answer(Reply("0000000"));
  window.lvResult.SetItemIndex(1);

  EXPECT_EQ(S(LastSent("SYWKFLST").GetValue("SYWKFLSTX", "KEYVAL")), "260305000002");
  EXPECT_EQ(S(LastSent("APCDCQRY").GetValue("APCDCINFX", "BUSNBR")), "260305000002");
  EXPECT_EQ(window.lvWorkflow.RowCount(), 1);
  const std::string text = S(window.cppWebBrowser.Text());
  // The inner account's page, with the record's values and the labels'
  // words (the fake resource library answers a code with itself).
  EXPECT_NE(text.find("INN0001"), std::string::npos) << text;
  EXPECT_NE(text.find("APQBS47"), std::string::npos) << text;
  EXPECT_NE(text.find("1,234,567.80"), std::string::npos) << text;
  EXPECT_NE(text.find("260305000002"), std::string::npos) << text;
  EXPECT_NE(S(window.cppWebBrowser.Html()).find("<table>"), std::string::npos);

  // A business without inner account has the payment's page.
  Answer(Reply("0000000"));
  Answer(Reply("0000000"));
  window.lvResult.SetItemIndex(0);
  EXPECT_EQ(S(window.cppWebBrowser.Text()).find("APQBS47"), std::string::npos);
  window.Close();
  // Removes the temporary root once the window is closed.
  std::filesystem::remove_all(root);
}

// The variant's criteria are read from QueryPacket without sending. The date typed as "20260301"
// is expected as "2026-03-01", and the claim columns are expected at fixed places next to EXTTX2
// and USRNAM.
TEST_F(BussinessAuthFrmTest, TheVariantAddsTheClaimCriteriaAndColumns) {
  TBussinessAuthFrm_RIDI window;
  Open(window);
  EXPECT_EQ(S(window.dtBEGDAT.Caption()), "经办日期起");
  window.cbxExpFd2.SelectKey("1");
  window.dtBegFd1.SetText("20260301");
  const QLProperty criteria = window.QueryPacket().GetSection("APAUTQRYX")[0];
  EXPECT_EQ(S(criteria.GetValue("EXPFD2")), "1");
  EXPECT_EQ(S(criteria.GetValue("BEGFD1")), "2026-03-01");

  QLIniPlus page = Page(1, 1);
  page.SetValue("APPAYINFZ", "BUSTYP", "1", 0);
  QueryWith(window, {page});
  EXPECT_EQ(window.lvResult.ColumnIndex("C_BUSTYP"), window.lvResult.ColumnIndex("EXTTX2") + 1);
  EXPECT_EQ(window.lvResult.ColumnIndex("C_EXPFD3"), window.lvResult.ColumnIndex("USRNAM") - 1);
  EXPECT_EQ(S(window.lvResult.Row(0).GetValue("C_BUSTYP")), "理赔");
  window.Close();
}

// The confirmation text without a window: totals per currency exact to the
// cent, and at most the listed number of businesses one by one.
TEST(ApprovalRulesTest, TheConfirmationTotalsEachCurrencyAndListsUpToItsLimit) {
  QLPropertyVector businesses;
  // The first two amounts add up to 10,000,000,000,000.00, with grouping and without loss of the
  // cent. The third is in another currency and gets a total of its own.
  for (const auto& [amount, currency] : std::vector<std::pair<const char*, const char*>>{
           {"9999999999999.99", "人民币"}, {"0.01", "人民币"}, {"12.50", "美元"}}) {
    QLProperty b = Business(1, amount);
    // The totals are labelled by C_CCYNBR, the display text, rather than the code.
    b["C_CCYNBR"] = currency;
    businesses.push_back(b);
  }
  // With three businesses and a listed limit of 2, the count line is expected to read 3, the
  // "APAUT03" line to carry 1, and two payer lines to appear.
  const std::string text = S(ConfirmationText(businesses, true, 2));
  EXPECT_EQ(text.find("APSAI01  ;3"), 0u) << text;
  EXPECT_NE(text.find("APSAI16  ;人民币 ;10,000,000,000,000.00"), std::string::npos) << text;
  EXPECT_NE(text.find("APSAI16  ;美元 ;12.50"), std::string::npos) << text;
  EXPECT_NE(text.find("APAUT03  ;1"), std::string::npos) << text;
  // Two businesses listed: two payer lines.
  size_t lines = 0;
  for (size_t at = text.find("APSAI05"); at != std::string::npos; at = text.find("APSAI05", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);

  struct TLimit {
    const char* Text;
    int Selection;
    int Listed;
  } limits[] = {{"", 5000, 100}, {"3", 3, 3}, {"0", 5000, 100}, {"x1", 5000, 100}, {" 7 ", 7, 7}};
  for (const TLimit& l : limits) {
    SCOPED_TRACE(l.Text);
    EXPECT_EQ(SelectionLimit(l.Text), l.Selection);
    EXPECT_EQ(ListedLimit(l.Text), l.Listed);
  }
}
