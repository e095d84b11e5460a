/*
 * Tests the account services helpers against a faked server and session: suffix stripping, the
 * requests sent for bank parameters, client lists and client help, code names read from the shared
 * tables, combo boxes filled from them, and attachments written byte for byte or failing with
 * BLFMU01.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "controls/ComboBox.h"
#include "controls/Label.h"
#include "controls/QLEdit.h"
#include "core/TException.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHelpers.h"

using kvtest::Raised;

class AccountServicesTest : public TemplateTest {};

// Only a trailing word is removed, and only when something is left: "市中区" keeps its leading 市, a
// name equal to the word stays whole, and an empty word changes nothing.
TEST(WithoutSuffix, OnlyATrailingWordGoes) {
  struct Case {
    const char* name;
    const char* word;
    const char* bare;
  };
  const Case cases[] = {
      {"江苏省", "省", "江苏"}, {"南京市", "市", "南京"}, {"市中区", "市", "市中区"},
      {"省", "省", "省"},       {"江苏", "", "江苏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(WithoutSuffix(c.name, c.word)), c.bare);
  }
}

// A blank bank, province or city, a single space included, returns false before any request, and
// the box keeps its old item.
TEST_F(AccountServicesTest, BankParametersNeedBankProvinceAndCity) {
  TQLComboBox box("cbxBNKPRM");
  box.AddItem("old", "旧的");
  EXPECT_FALSE(QueryBankParams("", "江苏省", "南京市", box));
  EXPECT_FALSE(QueryBankParams("ICB", " ", "南京市", box));
  EXPECT_FALSE(QueryBankParams("ICB", "江苏省", "", box));
  EXPECT_TRUE(fake_->calls.empty());
  EXPECT_EQ(box.Count(), 1);
}

// The suffix words come from messages APSTM90 and APSTM89, so the test supplies them; the request
// must carry 江苏 and 南京, and each reply record shows as number-name.
TEST_F(AccountServicesTest, BankParametersAreAskedWithoutAdministrativeSuffixes) {
  fake_->messages["APSTM90"] = "省";
  fake_->messages["APSTM89"] = "市";
  QLIniPlus reply;
  reply.SetValue("APBNKPRMO", "BNKPRM", "3601", 0);
  reply.SetValue("APBNKPRMO", "PRMNAM", "中国工商银行南京分行", 0);
  Answer(Reply("0000000", reply));
  TQLComboBox box("cbxBNKPRM");

  EXPECT_TRUE(QueryBankParams("ICB", "江苏省", "南京市", box));
  ASSERT_EQ(fake_->calls.size(), 1u);
  EXPECT_EQ(fake_->calls[0].code, "APBNKPRM");
  EXPECT_EQ(std::string(Sent(0).GetSection("APBNKPRMI")[0].ToString()), "BNKTYP=ICB ;REVCIT=南京 ;REVPRV=江苏");
  ASSERT_EQ(box.Count(), 1);
  EXPECT_EQ(std::string(box.DisplayOf(box.Item(0))), "3601-中国工商银行南京分行");
}

// Two CICLTLSTZ rows come back as two records; a transport failure surfaces as ACCOM00, not as the
// raw message.
TEST_F(AccountServicesTest, ClientListFailuresBecomeACCOM00) {
  QLIniPlus clients;
  clients.SetValue("CICLTLSTZ", "CLTNBR", "C001", 0);
  clients.SetValue("CICLTLSTZ", "CLTNBR", "C002", 1);
  Answer(Reply("0000000", clients));
  QLPropertyVector list = QueryClientList("", "1", "AP14");
  EXPECT_EQ(list.size(), 2u);
  QLIniPlus sent = Sent(0);
  EXPECT_EQ(std::string(sent.GetValue("CICLTLSTX", "CLTTYP")), "1");
  EXPECT_EQ(std::string(sent.GetValue("SYCOMSRCX", "USECOD")), "AP14");

  Fail("connection refused");
  EXPECT_EQ(std::string(Raised([] { QueryClientList("C001", "", "AP14"); })), "ACCOM00");
}

// A reply without a client returns false and leaves the edit's text as it was.
TEST_F(AccountServicesTest, ClientHelpFillsNumberAndName) {
  QLIniPlus reply;
  reply.SetValue("CLTINF", "CLTNBR", "C001", 0);
  reply.SetValue("CLTINF", "CLTNAM", "启明科技", 0);
  fake_->commonReply = reply.ToXml();
  TQLEdit number;
  TQLLabel name("lblCLTNAM");
  EXPECT_TRUE(ClientHelp("AP30", number, name));
  EXPECT_EQ(std::string(number.Text()), "C001");
  EXPECT_EQ(std::string(name.Caption()), "启明科技");
  QLIniPlus request;
  request.FromXml(fake_->commonRequests.at(0));
  EXPECT_EQ(std::string(request.GetValue("INITPARA", "USECOD")), "AP30");

  fake_->commonReply = QLIniPlus().ToXml();
  number.SetText("kept");
  EXPECT_FALSE(ClientHelp("AP30", number, name));
  EXPECT_EQ(std::string(number.Text()), "kept");
}

// Each kind reads its own table, the system-parameter kind by the group passed as table; an
// unknown code still adds the target field, empty.
TEST_F(AccountServicesTest, CodesAreShownByTheirNames) {
  SetSysParams("[APOPTSTU]\r\nPamPamSub=A ;PamPamNam=已审批\r\n");
  client_->SetTable("SysProp::PubParam",
                    "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币\r\n[SYBRNNO]\r\nBrnBrnNbr=755 ;BrnBrnNam=深圳分行\r\n");
  client_->SetTable("SysProp::District",
                    "[CNRCOD]\r\nCnrCnrCod=CHN ;CnrCnrNam=中国\r\n[PVCCOD]\r\nPvcPvcCod=320000 ;PvcPvcNam=江苏省\r\n"
                    "[CTYCOD]\r\nCtyCtyCod=320100 ;CtyCtyNam=南京市\r\n");
  struct Case {
    int kind;
    const char* code;
    const char* table;
    const char* name;
  };
  const Case cases[] = {
      {cnSysParam, "A", "APOPTSTU", "已审批"}, {cnBranch, "755", "", "深圳分行"},
      {cnCurrency, "10", "", "人民币"},        {cnCity, "320100", "", "南京市"},
      {cnProvince, "320000", "", "江苏省"},    {cnCountry, "CHN", "", "中国"},
      {cnCurrency, "99", "", ""},  // unknown code: an empty name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QLPropertyVector records(1);
    records[0]["CODE"] = c.code;
    TranslateCodes(records, "CODE", "C_CODE", c.table, c.kind);
    EXPECT_EQ(std::string(records[0].GetValue("C_CODE")), c.name);
    EXPECT_EQ(records[0].count("C_CODE"), 1u);
  }
  // Kind 7 is checked to add no target field at all.
  QLPropertyVector records(1);
  records[0]["CODE"] = "10";
  TranslateCodes(records, "CODE", "CODECNM", "", 7);
  EXPECT_EQ(records[0].count("CODECNM"), 0u);
}

// The province of another country and the city of another province are left out; parameter items
// keep their whole record as data.
TEST_F(AccountServicesTest, ComboFillersShowCodeAndText) {
  SetSysParams("[APUSAGE]\r\nPamPamSub=01 ;PamPamNam=货款 ;PamPamRmk=常用\r\n");
  client_->SetTable("SysProp::District",
                    "[PVCCOD]\r\nPvcPvcCod=320000 ;PvcPvcNam=江苏省 ;PvcCnrCod=CHN\r\n"
                    "PvcPvcCod=810000 ;PvcPvcNam=香港 ;PvcCnrCod=HKG\r\n"
                    "[CTYCOD]\r\nCtyCtyCod=320100 ;CtyCtyNam=南京市 ;CtyPvcCod=320000\r\n"
                    "CtyCtyCod=330100 ;CtyCtyNam=杭州市 ;CtyPvcCod=330000\r\n");
  TQLComboBox box("cbx");
  FillProvinceBox(box);
  ASSERT_EQ(box.Count(), 1);
  EXPECT_EQ(std::string(box.DisplayOf(box.Item(0))), "320000-江苏省");
  FillCityBox(box, "320000");
  ASSERT_EQ(box.Count(), 1);
  EXPECT_EQ(std::string(box.Item(0).Text), "南京市");
  FillParameterBox(box, "APUSAGE");
  ASSERT_EQ(box.Count(), 1);
  EXPECT_EQ(std::string(box.Item(0).Data.GetValue("PamPamRmk")), "常用");
}

TEST_F(AccountServicesTest, AttachmentsAreWrittenWholeOrReported) {
  // The content holds a NUL byte, so the comparison passes only if every byte is written.
  std::string content("%PDF\0binary", 11);
  Answer(content);
  const kvtest::TTempDir dir("kv-attachment");
  const std::string path = dir / "kv-attachment-test.pdf";
  SaveAttachment("ATT0001", path);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), content);

  Answer(content);
  EXPECT_EQ(std::string(Raised([] { SaveAttachment("ATT0001", "/nonexistent-folder/a.pdf"); })), "BLFMU01");
}
