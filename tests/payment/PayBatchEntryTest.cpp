// The batch payment window and the single payment window together, as the
// operator uses them: rows entered through the real single payment window
// (增加), one changed through it (修改), and the list submitted. The
// recording communication library stands for the server.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "payment/QryRevThread.h"
#include "payment/TConfirmFrm.h"
#include "payment/TPayBatchFrm.h"
#include "payment/TPaymentFrm.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace {

std::string S(const QLString& text) { return std::string(text); }

using kvtest::Record;
constexpr auto Group = kvtest::SysParamGroup;

using kvtest::Section;

QLIniPlus Rows(const char* section, const std::vector<QLProperty>& rows) {
  QLIniPlus packet;
  packet.SetSection(section, QLPropertyVector(rows.begin(), rows.end()));
  return packet;
}

// Two payer accounts of the company: one in yuan, one in dollars.
struct TPayer {
  const char* Account;
  const char* Currency;
  const char* Bank;
};
constexpr TPayer kYuan{"755900000001", "10", "QOR"};
constexpr TPayer kDollar{"755900000032", "32", "QOR"};

// What the operator types for one payment.
struct TEntry {
  const char* PayeeAccount;
  const char* PayeeName;
  const char* Amount;
  const char* Usage;
};

}  // namespace

class PayBatchEntryTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    SetSysParams(Group("APPAYMOD", {{"202", "对外支付"}, {"204", "集团内部调拨"}}) +
                 Group("APOPRTY3", {{"202", "对外支付"}, {"204", "集团内部调拨"}}) +
                 Group("APPAYTY2", {{"1", "转账"}, {"2", "电汇"}}) +
                 Group("APBNKTYP", {{"QOR", "启明银行"}, {"ICB", "中国工商银行"}, {"CCB", "中国建设银行"}}) +
                 Group("APOPRMOD", {{"1", "手工"}, {"3", "银企直连"}}) +
                 Group("APPAYCHL", {{"0", "异地"}, {"1", "同城"}}) + Group("APCOPFLG", {{"1", "对公"}, {"2", "对私"}}) +
                 Group("APRECTYP", {{"1", "对公账户"}, {"2", "个人账户"}}) +
                 Group("APTRASTY", {{"0", "普通"}, {"1", "实时"}}) +
                 Group("APTRAST3", {{"0", "普通"}, {"1", "实时"}}) + Group("APVALFLG", {{"Y", "是"}, {"N", "否"}}) +
                 Group("APEXPBUS", {{"0", "普通"}, {"1", "理赔"}}) + Group("APINNPAY", {{"ISINNPAY", "N"}}) +
                 Group("APCENFLG", {{"REFNEED", "N"}}) + Group("APINPSUM", {{"SUM", "100"}}) +
                 Group("APCAPPLN", {{"HASOPR", "N"}}));
    client_->SetTable("SysProp::PubParam",
                      "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币\r\nCcyCcyNbr=32 ;CcyCcyNam=美元\r\n");
    client_->SetValue("LoginInfo.AccDate", "20090305");
    // Each entry window's start-up look-ups (usage texts, control settings,
    // bank channels) and its payer account look-up are not what these tests
    // follow.
    AllowUnscripted({"SYTXTLST", "APGETCTL", "ACBNKCFG", "ACBNKQYR"});
    headless_->SetModalHandler([this](TWindowModel& window) -> int {
      modalClasses_.push_back(S(window.ClassName()));
      auto handler = modalHandlers_.find(S(window.ClassName()));
      return handler == modalHandlers_.end() ? IDCANCEL : handler->second(window);
    });
    modalHandlers_["TConfirmFrm"] = [](TWindowModel&) { return IDOK; };
    batch_.Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
  }

  void TearDown() override {
    batch_.Close();
    // A look-up the single payment window started must not outlive the test.
    EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
    TemplateTest::TearDown();
  }

  // The single payment window, as the batch window opens it, is worked by
  // `operate`; its modal run ends when the window closes.
  void WhenPaymentWindowOpens(std::function<void(TPaymentFrm&)> operate) {
    modalHandlers_["TPaymentFrm"] = [this, operate](TWindowModel& w) {
      auto& payment = dynamic_cast<TPaymentFrm&>(w);
      headless_->AdvanceTime(kInitTimerIntervalMs);  // its initialisation
      operate(payment);
      return IDCANCEL;
    };
  }

  // The operator chooses the payer and leaves the field; the server
  // answers with the account's details.
  void ChoosePayer(TPaymentFrm& window, const TPayer& payer) {
    AnswerPayerDetails(payer);
    window.FocusControl(window.edPTOBNKIAC);
    window.edPTOBNKIAC.SetText(payer.Account);
    window.FocusControl(window.edPTOREVACC);
    headless_->AdvanceTime(20);  // the look-up runs once the focus has landed
  }

  void AnswerPayerDetails(const TPayer& payer) {
    Answer(Reply("0000000", Section("ACBNKQYRZ", Record({{"BACNBR", payer.Account}, {"ACTNAM", "科维集团有限公司"},
                                                         {"BLGBNK", payer.Bank}, {"CCYNBR", payer.Currency},
                                                         {"ACTSEQ", "1"}, {"CLTNBR", "C001"},
                                                         {"AVLBAL", "1000000.00"}}))));
  }

  void Enter(TPaymentFrm& window, const TEntry& entry) {
    window.cbxPTOPAYTYP.SelectKey("1");
    window.edPTOREVACC.SetText(entry.PayeeAccount);
    window.edPTOREVNAM.SetText(entry.PayeeName);
    window.edREVBNK.SetText("中国工商银行深圳分行");
    window.cbxBNKTYP.SelectKey("ICB");
    window.medPTOTRSAMT.SetText(entry.Amount);
    window.cbxUsage.SetText(entry.Usage);
  }

  // Hands the entered payment to the batch window. The window then clears
  // and asks the control information and the payer's details again.
  void HandOver(TPaymentFrm& window, const TPayer& payer) {
    Answer(Reply("0000000"));
    AnswerPayerDetails(payer);
    window.btnAdd.Click();
  }

  std::vector<std::string> Column(const char* key) const {
    std::vector<std::string> out;
    for (int i = 0; i < batch_.lvResult.RowCount(); ++i) out.push_back(S(batch_.lvResult.Row(i).GetValue(key)));
    return out;
  }

  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (const FakeComCall& call : fake_->calls) out.push_back(call.code);
    return out;
  }

  std::map<std::string, std::function<int(TWindowModel&)>> modalHandlers_;
  std::vector<std::string> modalClasses_;
  TPayBatchFrm batch_;
};

TEST_F(PayBatchEntryTest, EnteredRowsAreChangedInPlaceAndGoOutTogether) {
  // Two payments entered one after the other in one single payment window,
  // the second from the dollar account.
  WhenPaymentWindowOpens([this](TPaymentFrm& w) {
    EXPECT_EQ(w.Mode(), TPaymentMode::BatchAdd);
    ChoosePayer(w, kYuan);
    Enter(w, {"6222000011112222", "启明科技", "1234.50", "三月货款"});
    HandOver(w, kYuan);
    EXPECT_EQ(batch_.lvResult.RowCount(), 1) << "the row is there while the window is still open";
    EXPECT_EQ(S(w.edPTOBNKIAC.Text()), kYuan.Account) << "the payer stays for the next row";
    EXPECT_EQ(S(w.medPTOTRSAMT.Text()), "");
    ChoosePayer(w, kDollar);
    Enter(w, {"6222000033334444", "华南贸易", "0.10", "服务费"});
    HandOver(w, kDollar);
    w.btnExit.Click();
  });
  batch_.btnAdd.Click();

  ASSERT_EQ(batch_.lvResult.RowCount(), 2) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Column("TRSAMT"), (std::vector<std::string>{"1234.50", "0.10"}));
  EXPECT_EQ(Column("REVACC"), (std::vector<std::string>{"6222000011112222", "6222000033334444"}));
  EXPECT_EQ(Column("REVNAM"), (std::vector<std::string>{"启明科技", "华南贸易"}));
  EXPECT_EQ(Column("CLTACC"), (std::vector<std::string>{kYuan.Account, kDollar.Account}));
  EXPECT_EQ(Column("CCYNAM"), (std::vector<std::string>{"人民币", "美元"}));
  EXPECT_EQ(Column("TRSUSE"), (std::vector<std::string>{"三月货款", "服务费"}));
  EXPECT_TRUE(batch_.lvResult.Checked(0));
  EXPECT_TRUE(batch_.lvResult.Checked(1));
  for (bool checkedOnly : {false, true}) {
    const auto totals = batch_.lvResult.Totals(checkedOnly);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(S(totals[0].Currency), "人民币");
    EXPECT_EQ(S(totals[0].Amount), "1234.50");
    EXPECT_EQ(S(totals[1].Currency), "美元");
    EXPECT_EQ(S(totals[1].Amount), "0.10");
  }
  EXPECT_EQ(Exchanges("APCKRPAY") + Exchanges("APPAYSAV"), 0u) << "entry sends no payment";
  EXPECT_EQ(modalClasses_, std::vector<std::string>{"TPaymentFrm"}) << "and shows no confirmation";
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());

  // Row 2 changed through the single payment window.
  const QLProperty first = batch_.lvResult.Row(0);
  WhenPaymentWindowOpens([this](TPaymentFrm& w) {
    EXPECT_EQ(w.Mode(), TPaymentMode::BatchEdit);
    EXPECT_EQ(S(w.edPTOREVACC.Text()), "6222000033334444");
    EXPECT_EQ(S(w.medPTOTRSAMT.Text()), "0.10");
    w.medPTOTRSAMT.SetText("2000.00");
    w.btnAdd.Click();
    EXPECT_FALSE(headless_->IsOpen(w)) << "the window closes with the change";
  });
  batch_.lvResult.SetItemIndex(1);
  batch_.btnModify.Click();
  ASSERT_EQ(batch_.lvResult.RowCount(), 2) << "replaced, not appended";
  EXPECT_EQ(batch_.lvResult.Row(0), first) << "row 1 untouched";
  EXPECT_EQ(Column("TRSAMT"), (std::vector<std::string>{"1234.50", "2000.00"}));
  EXPECT_EQ(Column("REVNAM"), (std::vector<std::string>{"启明科技", "华南贸易"}));
  EXPECT_EQ(Column("CCYNAM"), (std::vector<std::string>{"人民币", "美元"}));
  EXPECT_TRUE(batch_.lvResult.Checked(1));
  EXPECT_EQ(S(batch_.lvResult.Totals(true)[1].Amount), "2000.00");
  EXPECT_EQ(Exchanges("APCKRPAY") + Exchanges("APPAYSAV"), 0u);

  // Both rows in one request, numbered by their rows.
  fake_->calls.clear();
  Answer(Reply("0000000", Rows("APCKRPAYZ", {})));
  Answer(Reply("0000000", Rows("APPAYSAVZ", {Record({{"RECNUM", "1"}, {"ERRCOD", "0000000"}, {"BUSNBR", "B0001"}}),
                                              Record({{"RECNUM", "2"}, {"ERRCOD", "0000000"}, {"BUSNBR", "B0002"}})})));
  batch_.btnApply.Click();
  EXPECT_EQ(Codes(), (std::vector<std::string>{"APCKRPAY", "APPAYSAV"}));
  const QLIniPlus sent = LastSent("APPAYSAV");
  ASSERT_EQ(sent.GetRecordCount("APPAYSAVX"), 2);
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "RECNUM", 0)), "1");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "RECNUM", 1)), "2");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "TRSAMT", 0)), "1234.50");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "TRSAMT", 1)), "2000.00");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "CCYNBR", 1)), "32");
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "CLTACC", 1)), kDollar.Account);
  EXPECT_EQ(S(sent.GetValue("APPAYSAVX", "REVACC", 1)), "6222000033334444");
  EXPECT_EQ(S(sent.GetValue("SYCOMSRCX", "USECOD")), "AP14");
  EXPECT_EQ(Column("C_REFNBR"), (std::vector<std::string>{"B0001", "B0002"}));
  EXPECT_EQ(batch_.lvResult.CheckedCount(), 0);
}

TEST_F(PayBatchEntryTest, ClosingTheChangeWindowLeavesTheRowAsItWas) {
  QLProperty row = Record({{"REFNBR", "R1"}, {"OPRTYP", "202"}, {"PAYTYP", "1"}, {"CLTACC", kYuan.Account},
                           {"CCYNBR", "10"}, {"ACTSEQ", "1"}, {"CLTNBR", "C001"}, {"TRSAMT", "88.80"},
                           {"TRSUSE", "货款"}, {"REVACC", "6222000011112222"}, {"REVNAM", "启明科技"},
                           {"REVBNK", "中国工商银行深圳分行"}, {"BNKTYP", "ICB"}, {"OPRMOD", "1"}});
  ASSERT_EQ(batch_.WndProc(WM_PAYMENT_RECORD_ADDED, reinterpret_cast<uintptr_t>(&row), 0), 1);
  batch_.lvResult.SetChecked(0, false);  // the operator keeps it back for now
  const QLPropertyVector before = batch_.lvResult.Rows();

  struct TCase {
    const char* Name;
    std::function<void(TPaymentFrm&)> Operate;
  };
  const std::vector<TCase> cases = {
      {"exit at once", [](TPaymentFrm& w) { w.btnExit.Click(); }},
      {"amount typed, then exit",
       [](TPaymentFrm& w) {
         w.medPTOTRSAMT.SetText("99999.00");
         w.btnExit.Click();
       }},
      {"cleared back to the row, then exit",
       [](TPaymentFrm& w) {
         w.medPTOTRSAMT.SetText("99999.00");
         w.btnDelList.Click();
         EXPECT_EQ(S(w.medPTOTRSAMT.Text()), "88.80");
         w.btnExit.Click();
       }},
      {"a check fails, then exit",
       [](TPaymentFrm& w) {
         w.medPTOTRSAMT.SetText("");
         w.btnAdd.Click();
         w.btnExit.Click();
       }},
      {"closed by the host", [this](TPaymentFrm& w) { SendFromHost(w.Handle(), kMsgCloseShowModalForm); }},
      {"ended by the window system", [](TPaymentFrm&) {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake_->calls.clear();
    WhenPaymentWindowOpens([&](TPaymentFrm& w) {
      EXPECT_EQ(S(w.medPTOTRSAMT.Text()), "88.80");
      c.Operate(w);
    });
    batch_.lvResult.SetItemIndex(0);
    batch_.btnModify.Click();
    EXPECT_EQ(batch_.lvResult.Rows(), before);
    EXPECT_FALSE(batch_.lvResult.Checked(0));
    EXPECT_EQ(Exchanges("APCKRPAY") + Exchanges("APPAYSAV"), 0u);
  }
}

TEST_F(PayBatchEntryTest, APayerTypedAndSubmittedWithoutLeavingTheFieldIsLookedUpFirst) {
  // The operator types the dollar account over the yuan one and presses
  // the button's accelerator: the focus never leaves the field.
  WhenPaymentWindowOpens([this](TPaymentFrm& w) {
    ChoosePayer(w, kYuan);
    w.FocusControl(w.edPTOBNKIAC);
    headless_->AdvanceTime(20);
    w.edPTOBNKIAC.SetText(kDollar.Account);
    Enter(w, {"6222000011112222", "启明科技", "5.00", "服务费"});
    AnswerPayerDetails(kDollar);  // asked before the record is built
    Answer(Reply("0000000"));     // its bank's settings
    Answer(Reply("0000000"));     // its control information
    HandOver(w, kDollar);
    ASSERT_EQ(batch_.lvResult.RowCount(), 1);

    // An account the server does not know: nothing is handed over, the
    // entry stays.
    w.FocusControl(w.edPTOBNKIAC);
    headless_->AdvanceTime(20);
    w.edPTOBNKIAC.SetText("755900000077");
    Enter(w, {"6222000011112222", "启明科技", "6.00", "服务费"});
    Answer(Reply("ACERR01"));
    w.btnAdd.Click();
    EXPECT_EQ(batch_.lvResult.RowCount(), 1);
    EXPECT_EQ(S(w.medPTOTRSAMT.Text()), "6.00");
    w.btnExit.Click();
  });
  batch_.btnAdd.Click();
  ASSERT_EQ(batch_.lvResult.RowCount(), 1) << ::testing::PrintToString(Codes());
  EXPECT_EQ(Column("CLTACC")[0], kDollar.Account);
  EXPECT_EQ(Column("CCYNBR")[0], "32");
  EXPECT_EQ(Column("CCYNAM")[0], "美元");
  EXPECT_EQ(S(LastSent("ACBNKQYR").GetValue("ACBNKQYRX", "BACNBR")), "755900000077");
}

TEST_F(PayBatchEntryTest, AZeroAmountNeverReachesTheBatchAndTheEntryStays) {
  // The single payment window refuses a zero amount itself: the batch
  // window never sees it, the operator sees why and the entry stays to be
  // corrected.
  WhenPaymentWindowOpens([this](TPaymentFrm& w) {
    ChoosePayer(w, kYuan);
    Enter(w, {"6222000011112222", "启明科技", "0.00", "货款"});
    w.btnAdd.Click();
    EXPECT_EQ(batch_.lvResult.RowCount(), 0);
    EXPECT_EQ(S(w.edPTOREVACC.Text()), "6222000011112222");
    EXPECT_EQ(S(w.cbxUsage.Text()), "货款");
    w.medPTOTRSAMT.SetText("10.00");
    HandOver(w, kYuan);
    w.btnExit.Click();
  });
  batch_.btnAdd.Click();
  EXPECT_EQ(Column("TRSAMT"), std::vector<std::string>{"10.00"});
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages()[0], "BLBTP02  ;金额");

  // A change to zero keeps the change window open, the row as it was.
  WhenPaymentWindowOpens([this](TPaymentFrm& w) {
    w.medPTOTRSAMT.SetText("0.00");
    w.btnAdd.Click();
    EXPECT_TRUE(headless_->IsOpen(w));
    w.btnExit.Click();
  });
  batch_.lvResult.SetItemIndex(0);
  batch_.btnModify.Click();
  EXPECT_EQ(Column("TRSAMT"), std::vector<std::string>{"10.00"});
}

TEST_F(PayBatchEntryTest, AChangeKeepsWhatTheWindowCannotShow) {
  // A row from a CCB account with the real-time transfer method: the
  // change window does not know the payer's bank, the method stays.
  constexpr TPayer ccb{"755900000099", "10", "CCB"};
  WhenPaymentWindowOpens([this, ccb](TPaymentFrm& w) {
    ChoosePayer(w, ccb);
    ASSERT_TRUE(w.cbxTRASTY.Visible());
    w.cbxTRASTY.SelectKey("1");
    Enter(w, {"6222000011112222", "启明科技", "1234.50", "三月货款"});
    HandOver(w, ccb);
    w.btnExit.Click();
  });
  batch_.btnAdd.Click();
  ASSERT_EQ(Column("TRASTY"), std::vector<std::string>{"1"});
  WhenPaymentWindowOpens([](TPaymentFrm& w) {
    w.medPTOTRSAMT.SetText("1234.56");
    w.btnAdd.Click();
  });
  batch_.lvResult.SetItemIndex(0);
  batch_.btnModify.Click();
  EXPECT_EQ(Column("TRSAMT"), std::vector<std::string>{"1234.56"});
  EXPECT_EQ(Column("TRASTY"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("C_TRASTY"), std::vector<std::string>{"实时"});
}

TEST_F(PayBatchEntryTest, ARecordedRowCannotBeChanged) {
  QLProperty row = Record({{"REFNBR", "R1"}, {"OPRTYP", "202"}, {"PAYTYP", "1"}, {"CLTACC", kYuan.Account},
                           {"CCYNBR", "10"}, {"TRSAMT", "88.80"}, {"TRSUSE", "货款"},
                           {"REVACC", "6222000011112222"}, {"REVNAM", "启明科技"}, {"BNKTYP", "ICB"}});
  batch_.WndProc(WM_PAYMENT_RECORD_ADDED, reinterpret_cast<uintptr_t>(&row), 0);
  Answer(Reply("0000000", Rows("APCKRPAYZ", {})));
  Answer(Reply("0000000", Rows("APPAYSAVZ", {Record({{"RECNUM", "1"}, {"ERRCOD", "0000000"}, {"BUSNBR", "B0001"}})})));
  batch_.btnApply.Click();
  const QLPropertyVector recorded = batch_.lvResult.Rows();
  ASSERT_EQ(Column("C_REFNBR"), std::vector<std::string>{"B0001"});

  WhenPaymentWindowOpens([](TPaymentFrm& w) {
    w.medPTOTRSAMT.SetText("2000.00");
    w.btnAdd.Click();
  });
  headless_->ClearEvents();
  batch_.lvResult.SetItemIndex(0);
  batch_.btnModify.Click();
  batch_.lvResult.DblClick();
  EXPECT_EQ(modalClasses_, std::vector<std::string>{"TConfirmFrm"}) << "no change window opened";
  EXPECT_EQ(batch_.lvResult.Rows(), recorded);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[0].find("B0001"), std::string::npos);
}
