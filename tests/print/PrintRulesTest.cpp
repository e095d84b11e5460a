// What voucher printing decides without a window: the voucher type of a
// payment, the layout the configuration names for it, the print data record
// of a cheque, and the configuration file's export and import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "business/SysParamSource.h"
#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "core/SystemCodePage.h"
#include "core/TException.h"
#include "print/PrintConfig.h"
#include "print/PrintRules.h"
#include <fstream>
#include <functional>

#include "tests/support/TempDir.h"

namespace {

// Names as the demo's tables give them.
class TNames : public TSysParamSource {
 public:
  QLString SysParamValue(const QLString& group, const QLString& code) override {
    return group == "APPAYTYP" && code == "2" ? QLString("支票") : QLString();
  }
  QLString SysParamKey(const QLString&, const QLString&) override { return QLString(); }
  QLPropertyVector SysParamAll(const QLString&) override { return {}; }
  QLString CurrencyName(const QLString& n) override { return n == "10" ? "人民币" : n == "32" ? "美元" : ""; }
  QLString CurrencySign(const QLString& n) override { return n == "10" ? "￥" : n == "32" ? "$" : ""; }
  QLString ProvinceName(const QLString& c) override { return c == "44" ? "广东" : ""; }
  QLString CityName(const QLString& c) override { return c == "0755" ? "深圳" : ""; }
};

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QLString RaisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const TException& e) {
    return e.Message;
  }
  return QLString();
}

QLProperty Config(const char* wartyp, const char* bnktyp, const char* ccynbr, const char* prntyp) {
  QLProperty r;
  r["WARTYP"] = wartyp;
  r["BNKTYP"] = bnktyp;
  r["CCYNBR"] = ccynbr;
  r["PRNTYP"] = prntyp;
  return r;
}

TEST(PrintRulesTest, VoucherTypeFollowsThePayTypeAndTheLargeSameCityOption) {
  struct Case {
    const char* paytyp;
    bool big;
    const char* wartyp;
    const char* section;
  };
  const Case cases[] = {
      {"2", false, "1", "AP_CHECKBILL"},  {"2", true, "2", "AP_CHECKBILL"}, {"3", false, "3", "AP_TTBILL"},
      {"3", true, "3", "AP_TTBILL"},      {"4", false, "4", "AP_DDBILL"},   {"5", false, "5", "AP_INCOMEBILL"},
      {"6", false, "6", "AP_INCOMEBIG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.paytyp) + (c.big ? " big" : ""));
    EXPECT_EQ(std::string(VoucherTypeOf(c.paytyp, c.big, "")), c.wartyp);
    EXPECT_EQ(std::string(VoucherSectionOf(c.wartyp)), c.section);
  }
  EXPECT_EQ(std::string(VoucherSectionOf("7")), "AP_DJPZ");
  // Any other pay type has no voucher: refused with its name.
  EXPECT_EQ(std::string(RaisedBy([] { VoucherTypeOf("1", false, "转账"); })), "APPTP05  ;转账");
  EXPECT_EQ(std::string(RaisedBy([] { VoucherTypeOf("9", true, ""); })), "APPTP05  ;9");
}

TEST(PrintRulesTest, LayoutIsLookedUpByTypeBankAndCurrencyThenTypeAndBankThenTypeAlone) {
  TPrintConfig config;
  config.SetRecords({Config("3", "", "", "QOR_TT"), Config("3", "BOC", "10", "BOC_TT"), Config("1", "ICB", "", "ICB_CHECK"),
                     Config("1", "", "", "QOR_CHECK")});
  struct Case {
    const char *wartyp, *bnktyp, *ccynbr, *layout;
  };
  const Case cases[] = {
      // Only the generic record of a type: every bank and currency.
      {"3", "ICB", "10", "QOR_TT"},
      {"3", "CCB", "32", "QOR_TT"},
      {"3", "", "", "QOR_TT"},
      // The bank and currency's own record wins over the generic one.
      {"3", "BOC", "10", "BOC_TT"},
      {"3", "BOC", "32", "QOR_TT"},
      // A bank's record serves every currency of it.
      {"1", "ICB", "32", "ICB_CHECK"},
      {"1", "QOR", "10", "QOR_CHECK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wartyp) + "/" + c.bnktyp + "/" + c.ccynbr);
    EXPECT_EQ(std::string(config.LayoutFor(c.wartyp, c.bnktyp, c.ccynbr)), c.layout);
  }
  EXPECT_EQ(std::string(RaisedBy([&] { config.LayoutFor("4", "QOR", "10"); })), "APPTP01");
  // A second record of the same identity is refused; changing one in place is not.
  EXPECT_EQ(std::string(RaisedBy([&] { config.Put(Config("3", "BOC", "10", "QOR_TT")); })), "APPTP04");
  EXPECT_EQ(std::string(RaisedBy([&] { config.Put(Config("3", "BOC", "10", "QOR_TT"), 1); })), "");
  EXPECT_EQ(std::string(config.LayoutFor("3", "BOC", "10")), "QOR_TT");
}

TEST(PrintRulesTest, ChequeDataRecordCarriesEveryKeyTheLayoutsPrint) {
  QLProperty business;
  for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
           {"BUSNBR", "261214000001"}, {"CLTACC", "755912345610101"}, {"CLACNM", "科维集团有限公司"},
           {"REVACC", "6222020200112233"}, {"REVNAM", "深圳市华强电子有限公司"}, {"REVBNK", "中国工商银行深圳华强支行"},
           {"REVCIT", "深圳"}, {"REVPRV", "广东"}, {"TRSAMT", "1,234.50"}, {"CCYNBR", "10"}, {"TRSUSE", "三月货款"},
           {"PAYTYP", "2"}})
    business[k] = v;
  QLProperty account;
  account["OPNBNK"] = "启明银行深圳分行营业部";
  account["CTYCOD"] = "0755";
  account["PVCCOD"] = "44";
  TNames names;
  const QLProperty r = PrintDataRecord(business, account, "2026-12-14", "QOR_CHECK", names);
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"PRTDAT", "20261214"},
      {"PRTDAT1", "2026年12月14日"},
      {"PRTDAT2", "贰零贰陆年拾贰月拾肆日"},
      {"PRTDAT3", "2026-12-14"},
      {"PAYNAM", "科维集团有限公司"},
      {"CLACNM", "科维集团有限公司"},
      {"PAYACC", "755912345610101"},
      {"CLTACC", "755912345610101"},
      {"PAYBNK", "启明银行深圳分行营业部"},
      {"OPNBNK", "启明银行深圳分行营业部"},
      {"PAYCTY", "深圳"},
      {"PAYPRV", "广东"},
      {"RECNAM", "深圳市华强电子有限公司"},
      {"REVNAM", "深圳市华强电子有限公司"},
      {"RECACC", "6222020200112233"},
      {"REVACC", "6222020200112233"},
      {"RECBNK", "中国工商银行深圳华强支行"},
      {"REVBNK", "中国工商银行深圳华强支行"},
      {"REVCIT", "深圳"},
      {"REVPRV", "广东"},
      {"TRSAMT", "1234.50"},
      {"TRSAMT1", "1,234.50"},
      {"TRSAMT2", "壹仟贰佰叁拾肆元伍角"},
      {"TRSAMT3", "￥1,234.50"},
      {"C_TRSAMT", "人民币￥1,234.50"},
      {"TRSUSE", "三月货款"},
      {"PAYTYP", "2"},
      {"PAYTYPCNM", "支票"},
      {"PRTNUM", "1"},
      {"CCYNBR", "10"},
      {"BUSNBR", "261214000001"},
      {"PRNTYP", "QOR_CHECK"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(std::string(r.GetValue(key)), value);
  }
  EXPECT_EQ(r.size(), expected.size());
  // The sample of the test print: a cheque of 23456789.21 in Renminbi.
  const QLProperty sample = SamplePrintRecord("20261214", "ICB_CHECK", names);
  EXPECT_EQ(std::string(sample.GetValue("TRSAMT2")), "贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元贰角壹分");
  EXPECT_EQ(std::string(sample.GetValue("C_TRSAMT")), "人民币￥23,456,789.21");
  EXPECT_EQ(std::string(sample.GetValue("PRNTYP")), "ICB_CHECK");
}

TEST(PrintRulesTest, ExportWritesOnlyTheConfigurationAndImportReplacesTheList) {
  kvtest::TTempDir dir;
  const std::string file = dir / "PRINGCFG.INI";
  // The module's file holds another section of the module's, kept by Save.
  WriteText(file, "[SHORTCUT]\r\nCMD=4\r\n[AP_PRINTCFG]\r\nWARTYP=1 ;PRNTYP=QOR_CHECK\r\n");
  TPrintConfig config;
  config.Load(file);
  ASSERT_EQ(config.Records().size(), 1u);
  config.Put(Config("3", "", "", "QOR_TT"));
  config.Save(file);
  QLIniPlus saved;
  saved.FromString(ReadText(file));
  EXPECT_EQ(saved.GetRecordCount("SHORTCUT"), 1);
  EXPECT_EQ(saved.GetRecordCount("AP_PRINTCFG"), 2);

  const std::string exported = dir / "export.ini";
  config.Export(exported);
  QLIniPlus out;
  out.FromString(ReadText(exported));
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(out.GetRecordCount("AP_PRINTCFG"), 2);

  // Importing replaces what the list holds, whatever else the file carries.
  const std::string other = dir / "other.ini";
  WriteText(other, "[SHORTCUT]\r\nCMD=9\r\n[AP_PRINTCFG]\r\nWARTYP=4 ;PRNTYP=QOR_DD\r\n");
  config.Import(other);
  ASSERT_EQ(config.Records().size(), 1u);
  EXPECT_EQ(std::string(config.LayoutFor("4", "", "")), "QOR_DD");
  // A file without the section leaves the list as it was.
  WriteText(other, "[SHORTCUT]\r\nCMD=9\r\n");
  EXPECT_EQ(std::string(RaisedBy([&] { config.Import(other); })), "BLFMG09  ;AP_PRINTCFG");
  EXPECT_EQ(config.Records().size(), 1u);
  // No file yet: an empty configuration.
  TPrintConfig fresh;
  fresh.Load(dir / "none.ini");
  EXPECT_TRUE(fresh.Records().empty());
}

}  // namespace

namespace {

// A traditional Chinese operator reads and keeps the same GBK file.
TEST(PrintRulesTest, ConfigurationFileStaysGbkForATraditionalChineseOperator) {
  kvtest::TTempDir dir;
  const std::string file = dir / "PRINGCFG.INI";
  WriteText(file, "[AP_PRINTCFG]\r\nWARTYP=3 ;C_WARTYP=电汇凭证 ;PRNTYP=QOR_TT\r\n");
  SetSystemCodePage(950);
  TPrintConfig config;
  config.Load(file);
  config.Save(file);
  SetSystemCodePage(936);
  ASSERT_EQ(config.Records().size(), 1u);
  // Shown in traditional characters, kept as their GBK form.
  EXPECT_EQ(std::string(config.Records()[0].GetValue("C_WARTYP")), std::string(GbkToBig5("電匯憑證")));
  EXPECT_NE(ReadText(file).find("C_WARTYP=電匯憑證"), std::string::npos);
}

}  // namespace
