// The voucher printing window with the recording communication library: the
// query it sends, what it asks of a print before anything is recorded, and
// the refusals a print meets (no voucher for the pay type, no layout
// configured, no print library) with nothing recorded at the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/QLIniPlus.h"
#include "print/TPrintPledgeFrm.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHelpers.h"

namespace {

using kvtest::Record;
constexpr auto Group = kvtest::SysParamGroup;

QLProperty Awaiting(const char* number, const char* paytyp, const char* bank = "QOR") {
  return Record({{"BUSNBR", number},
                 {"CLTACC", "755912345610101"},
                 {"CLACNM", "科维集团有限公司"},
                 {"BNKTYP", bank},
                 {"TRSAMT", "1234.50"},
                 {"CCYNBR", "10"},
                 {"REVACC", "6222020200112233"},
                 {"REVNAM", "深圳市华南贸易有限公司"},
                 {"REVBNK", "启明银行深圳分行"},
                 {"TRSUSE", "货款"},
                 {"PAYTYP", paytyp},
                 {"OPRMOD", "1"},
                 {"PRTSTU", "PP"}});
}

class PrintPledgeFrmTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    SetSysParams(Group("APOPTST5", {{"PP", "待打印"}, {"PR", "已打印"}, {"CL", "已取消打印"}}) +
                 Group("APBNKTYP", {{"QOR", "启明银行"}, {"BOC", "中国银行"}}) +
                 Group("APPAYTYP", {{"1", "转账"}, {"2", "支票"}, {"3", "电汇"}}) +
                 Group("APSHWNAM", {{"ERPCM1", "合同号"}}));
    client_->SetValue("LoginInfo.AccDate", "20261214");
    client_->SetValue("LocalFile.RootDir", root_.Path());
    std::filesystem::create_directories(root_ / "SysData");
    std::ofstream(root_ / "SysData/PRINGCFG.INI", std::ios::binary) << "[AP_PRINTCFG]\r\nWARTYP=3 ;PRNTYP=QOR_TT\r\n";
  }

  // The window after its first query answered `rows`.
  std::unique_ptr<TPrintPledgeFrm> Open(std::initializer_list<QLProperty> rows) {
    QLIniPlus page;
    int i = 0;
    for (const QLProperty& r : rows) page.SetRecord("APPAYINFZ", r, i++);
    Answer(Reply("0000000", page));
    auto window = std::make_unique<TPrintPledgeFrm>();
    window->Show();
    headless_->AdvanceTime(kInitTimerIntervalMs);
    return window;
  }

  size_t Sends(const std::string& code) const {
    size_t n = 0;
    for (const auto& call : fake_->calls) n += call.code == code;
    return n;
  }

  kvtest::TTempDir root_;
};

TEST_F(PrintPledgeFrmTest, QueryAsksForThePaymentsAwaitingPrintOfAnyBankUnlessOneIsChosen) {
  auto window = Open({Awaiting("261214000001", "3")});
  const QLIniPlus first = LastSent("APPRTQRY");
  EXPECT_EQ(std::string(first.GetValue("APPRTQRYX", "BNKCOD")), "***");
  EXPECT_EQ(std::string(first.GetValue("APPRTQRYX", "OPTSTU")), "PP");
  EXPECT_EQ(window->lvResult.RowCount(), 1);
  // The remark is named as the customer names it.
  EXPECT_EQ(std::string(window->edErpCm1.Caption()), "合同号:");

  window->cbxBNKTYP.SelectKey("BOC");
  window->edTrdAmt.SetText("1234.50");
  window->cbxOPTSTU.SelectKey("PR");
  Answer(Reply("0000000"));
  window->btnRefresh.Click();
  const QLIniPlus second = LastSent("APPRTQRY");
  EXPECT_EQ(std::string(second.GetValue("APPRTQRYX", "BNKCOD")), "BOC");
  EXPECT_EQ(std::string(second.GetValue("APPRTQRYX", "OPTSTU")), "PR");
  EXPECT_EQ(std::string(second.GetValue("APPRTQRYX", "TRSAMT")), "1234.50");
  EXPECT_EQ(window->lvResult.RowCount(), 0);
  EXPECT_FALSE(window->btnPrint.Enabled());
}

TEST_F(PrintPledgeFrmTest, APrintThatCannotBeMadeIsRefusedBeforeAnythingIsRecorded) {
  struct Case {
    const char* name;
    const char* paytyp;
    const char* bank;
    const char* message;
  };
  const Case cases[] = {
      // A transfer has no voucher; its print button stays disabled.
      {"no voucher", "1", "QOR", "APPTP05"},
      // A cheque: no layout is configured for it.
      {"no layout", "2", "QOR", "APPTP01"},
      // A telegraphic transfer has its layout, and the host has no print library.
      {"no print library", "3", "BOC", "BLPRT01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t shown = Messages().size();
    auto window = Open({Awaiting("261214000001", c.paytyp, c.bank)});
    window->lvResult.SetItemIndex(0);
    EXPECT_EQ(window->btnPrint.Enabled(), std::string(c.paytyp) != "1");
    EXPECT_EQ(window->ckbBig.Enabled(), std::string(c.paytyp) == "2");
    window->btnPrint.Click();
    if (std::string(c.paytyp) == "1") window->btnPrintClick();  // even when called, nothing is recorded
    ASSERT_EQ(Messages().size(), shown + 1);
    EXPECT_NE(Messages().back().find(c.message), std::string::npos) << Messages().back();
    EXPECT_EQ(Sends("APPRTFUN"), 0u);
  }
}

TEST_F(PrintPledgeFrmTest, CancellingThePrintShowsTheServersRefusalAndKeepsTheList) {
  auto window = Open({Awaiting("261214000001", "3")});
  window->lvResult.SetItemIndex(0);
  ASSERT_TRUE(window->btnCanclePrint.Enabled());
  QLIniPlus refusal;
  refusal.SetValue("APPCGSTUZ", "ERRCOD", "SVBUS04");
  refusal.SetValue("APPCGSTUZ", "ERRMSG", "凭证已打印，不能取消打印");
  Answer(Reply("0000000", refusal));
  window->btnCanclePrint.Click();
  const QLIniPlus sent = LastSent("APCHGSTU");
  EXPECT_EQ(std::string(sent.GetValue("APPCGSTUX", "BUSNBR")), "261214000001");
  EXPECT_EQ(std::string(sent.GetValue("APPCGSTUX", "OPTSTU")), "CL");
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("凭证已打印"), std::string::npos);
  EXPECT_EQ(window->lvResult.RowCount(), 1);
  EXPECT_EQ(Sends("APPRTQRY"), 1u);  // not asked again
}

}  // namespace
