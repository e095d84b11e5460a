/*
 * Checks TSysProperty, which at Init reads the installation's INI files into shared tables and
 * answers currency, branch, district, parameter, menu and pattern lookups from them. For a new
 * client, system parameter groups come instead from the server call SYPAMPRJ; a group is fetched
 * when first asked for and then kept in SysProp::SysParam. The fake records every server call, so
 * an empty call list shows the answers came from the files. Missing files, altered files,
 * translated fields and the crypto library's entry check are covered too.
 */
#include "session/SysProperty.h"

#include <gtest/gtest.h>

#include "core/CodePage.h"
#include "core/TException.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"
#include "tests/support/ModuleHostFixture.h"

namespace {

// Each record line holds key=value pairs separated by " ;". Branch 755 sits at level 2 under 100,
// while 100 has no upper branch, market code or name extension.
constexpr const char* kPubParam =
    "[SYCYNO]\r\n"
    "CcyCcyNbr=10 ;CcyCcyCod=CNY ;CcyCcyNam=人民币 ;CcySgnCod=RMB ;CcyDgtCod=156 ;CcyStsCod=A\r\n"
    "CcyCcyNbr=21 ;CcyCcyCod=HKD ;CcyCcyNam=港币 ;CcySgnCod=HK$ ;CcyDgtCod=344 ;CcyStsCod=A\r\n"
    "[SYBRNNO]\r\n"
    "BrnBrnNbr=755 ;BrnBrnNam=深圳分行 ;BrnNamExt=深圳 ;BrnBrnLvl=2 ;BrnUppBrn=100 ;BrnMktCod=SZ\r\n"
    "BrnBrnNbr=100 ;BrnBrnNam=总行 ;BrnBrnLvl=1\r\n";
// Province 81 belongs to country HK, so a CN filter leaves only 44. City 440305 carries CtyDjsCod
// 4403, which makes it a county of 4403, while both cities still belong to province 44.
constexpr const char* kDistrict =
    "[CNRCOD]\r\nCnrCnrCod=CN ;CnrCnrNam=中国\r\n"
    "[PVCCOD]\r\nPvcPvcCod=44 ;PvcPvcNam=广东 ;PvcCnrCod=CN\r\nPvcPvcCod=81 ;PvcPvcNam=香港 ;PvcCnrCod=HK\r\n"
    "[CTYCOD]\r\nCtyCtyCod=4403 ;CtyCtyNam=深圳 ;CtyPvcCod=44\r\n"
    "CtyCtyCod=440305 ;CtyCtyNam=南山 ;CtyPvcCod=44 ;CtyDjsCod=4403\r\n";
// SPLIT keeps part of its value in PamPamExt, with a trailing blank. In APBNKTYP, CMB names the
// group itself as parent, ICB has none and ICBSZ hangs under ICB; the tree lookups below rely on
// this.
constexpr const char* kSysParam =
    "[APINDFLG]\r\n"
    "PamPamSub=ISANBANG ;PamPamNam=y ;PamPamFat=\r\n"
    "PamPamSub=SPLIT ;PamPamNam=AB ;PamPamExt=CD \r\n"
    "[APBNKTYP]\r\n"
    "PamPamSub=CMB ;PamPamNam=招商银行 ;PamPamRmk=own bank ;PamPamFat=APBNKTYP\r\n"
    "PamPamSub=ICB ;PamPamNam=工商银行\r\n"
    "PamPamSub=ICBSZ ;PamPamNam=工行深圳 ;PamPamFat=ICB ;PamPamRmk=sub\r\n";

class SysPropertyTest : public ModuleHostTest {
 protected:
  // MENU.INI and MENU2.INI carry different menus, so the tests can tell which one a client version
  // reads.
  void WriteInstallationFiles() {
    installation_.WriteSysProp("PUBPARAM.INI", kPubParam);
    installation_.WriteSysProp("DISTRICT.INI", kDistrict);
    installation_.WriteSysProp("SYSPARAM.INI", kSysParam);
    installation_.WriteSysProp("MENU.INI", "[MENU]\r\nMnuMnuDsp=支付经办 ;MnuMnuNbr=1\r\n");
    installation_.WriteSysProp("MENU2.INI", "[MENU]\r\nMnuMnuDsp=新版菜单 ;MnuMnuNbr=2\r\n");
    installation_.WriteSysProp("PATTERN.INI",
                               "[经典配置]\r\nNAME=classic\r\n[control]\r\nwindow=TPaymentFrm ;control=edPTOREVACC\r\n");
  }
  TSysProperty& Prop() { return *Globals().SysProperty; }

  // A reply of "SYPAMPRJ" with the records of one group in the server's keys.
  static std::string ParamReply(const std::vector<std::pair<const char*, const char*>>& codeAndValue) {
    // Mirrors a successful answer: an ERRCOD header and one SYPAMDTAY row per pair, all in group
    // APINDFLG, with the remark "from server" that the tests find again as PamPamRmk.
    QLIniPlus reply;
    reply.SetValue("SYCOMRETZ", "ERRCOD", "0000000", 0);
    int row = 0;
    for (const auto& [code, value] : codeAndValue) {
      reply.SetValue("SYPAMDTAY", "PAMROT", "APINDFLG", row);
      reply.SetValue("SYPAMDTAY", "PAMSUB", code, row);
      reply.SetValue("SYPAMDTAY", "PAMNAM", value, row);
      reply.SetValue("SYPAMDTAY", "PAMEXT", "", row);
      reply.SetValue("SYPAMDTAY", "PAMRMK", "from server", row);
      ++row;
    }
    return reply.ToXml();
  }
};

// An unknown currency and a branch name asked at the wrong level give empty strings rather than an
// error.
TEST_F(SysPropertyTest, InitFillsTheTablesTheGettersRead) {
  WriteInstallationFiles();
  Init();
  struct Case {
    const char* name;
    QLString got;
    const char* want;
  } cases[] = {
      {"currency name", Prop().GetCurrencyName("10"), "人民币"},
      {"currency sign", Prop().GetCurrencySign("21"), "HK$"},
      {"currency code", Prop().GetCurrencyCode("21"), "HKD"},
      {"currency number", Prop().GetCurrencyNumber("CNY"), "10"},
      {"currency by digits", Prop().GetCurrencyCodeByDgtCod("344"), "HKD"},
      {"unknown currency", Prop().GetCurrencyName("99"), ""},
      {"branch name", Prop().GetBranchName("755"), "深圳分行"},
      {"branch name ext", Prop().GetBranchNameExt("755"), "深圳"},
      {"branch level", Prop().GetBranchLevel("100"), "1"},
      {"branch market", Prop().GetBranchMarketCode("755"), "SZ"},
      {"upper branch", Prop().GetUpperBranch("755"), "100"},
      {"branch number", Prop().GetBranchNumber("深圳分行", "2"), "755"},
      {"branch number, other level", Prop().GetBranchNumber("深圳分行", "1"), ""},
      {"country name", Prop().GetCountryName("CN"), "中国"},
      {"country code", Prop().GetCountryCode("中国"), "CN"},
      {"province name", Prop().GetProvinceName("44"), "广东"},
      {"province code", Prop().GetProvinceCode("香港"), "81"},
      {"city name", Prop().GetCityName("4403"), "深圳"},
      {"city code", Prop().GetCityCode("南山"), "440305"},
      {"param key", Prop().GetSysParamKey("APBNKTYP", "工商银行"), "ICB"},
      {"param remark", Prop().GetSysParamRmk("APBNKTYP", "CMB"), "own bank"},
      {"param ext", Prop().GetSysParamExt("APINDFLG", "SPLIT"), "CD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  QLIniPlus menu;
  Prop().GetMenu(menu);
  EXPECT_EQ(menu.GetValue("MENU", "MnuMnuDsp"), "支付经办") << "the old client's menu";
  EXPECT_TRUE(Fake().calls.empty()) << "everything came from the files";
}

// The same vector goes to every call and its size moves from 2 to 1 and back, so each call
// replaces the list instead of appending. The county of 4403 is 440305 alone.
TEST_F(SysPropertyTest, ListsAndTheirFilters) {
  WriteInstallationFiles();
  Init();
  QLPropertyVector list;
  Prop().GetCurrency(list);
  EXPECT_EQ(list.size(), 2u);
  Prop().GetProvince(list, "CN");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].GetValue("PvcPvcCod"), "44");
  Prop().GetCity("44", list);
  EXPECT_EQ(list.size(), 2u);
  Prop().GetCounty("4403", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].GetValue("CtyCtyNam"), "南山");
  // Level 2 keeps branch 755 only; with no level both branches come back.
  Prop().GetBranch(list, "2");
  ASSERT_EQ(list.size(), 1u);
  Prop().GetBranch(list);
  EXPECT_EQ(list.size(), 2u);
  // Cached lists go with Clear.
  EXPECT_FALSE(GetSharedSection("SysProp::Currency", "SYCYNO").empty());
  Prop().Clear();
  EXPECT_TRUE(GetSharedSection("SysProp::Currency", "SYCYNO").empty());
  EXPECT_TRUE(GetSharedTable("SysProp::SysParam").empty());
  EXPECT_FALSE(GetSharedTable("SysProp::PubParam").empty()) << "not one of the tables Clear empties";
}

// Keys are trimmed before lookup, and an empty key gives an empty value. The top level holds
// entries whose parent is empty or the group's own name. GetSysParamAll returns all three records.
TEST_F(SysPropertyTest, ParameterValuesAndTheirTree) {
  WriteInstallationFiles();
  Init();
  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "  ISANBANG "), "y");
  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "SPLIT"), "ABCD") << "value and continuation, trimmed";
  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", ""), "");

  QLProperty top;
  Prop().GetSysParam("APBNKTYP", top);
  EXPECT_EQ(top.size(), 2u) << "CMB (parent = group) and ICB (no parent), not ICBSZ";
  EXPECT_EQ(top.GetValue("CMB"), "招商银行");
  QLStringVector codes;
  Prop().GetSysParam("APBNKTYP", codes);
  EXPECT_EQ(codes, (QLStringVector{"CMB", "ICB"}));
  QLPropertyVector all;
  Prop().GetSysParamAll("APBNKTYP", all);
  EXPECT_EQ(all.size(), 3u);
  QLPropertyVector subs;
  Prop().GetSubParam("APBNKTYP", "ICB", subs);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(Prop().GetSubParamValue("APBNKTYP", "ICB", "ICBSZ"), "工行深圳");
  EXPECT_EQ(Prop().GetSubParamRmk("APBNKTYP", "ICB", "ICBSZ"), "sub");
  EXPECT_TRUE(Fake().calls.empty());
}

// A new client skips SYSPARAM.INI and reads MENU2.INI. The first lookup of a group sends SYPAMPRJ
// with the group in PAMROT and project CBS01, and stores the reply's rows under the local key
// names.
TEST_F(SysPropertyTest, NewClientFetchesAMissingGroupFromTheServerOnce) {
  WriteInstallationFiles();
  host_.SetValue("CLINTVER.ISNEWVER", "y");
  // Queued before Init, yet the only recorded call is the group lookup, so Init itself asks the
  // server nothing.
  Fake().answers.push_back({true, ParamReply({{"ISANBANG", "Y"}, {"ISZONGYI", "N"}}), ""});
  Init();
  EXPECT_TRUE(GetSharedSection("SysProp::SysParam", "APINDFLG").empty()) << "SYSPARAM.INI is not read";
  QLIniPlus menu;
  Prop().GetMenu(menu);
  EXPECT_EQ(menu.GetValue("MENU", "MnuMnuDsp"), "新版菜单");

  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "ISANBANG"), "Y");
  ASSERT_EQ(Fake().calls.size(), 1u);
  EXPECT_EQ(Fake().calls[0].code, "SYPAMPRJ");
  QLIniPlus request;
  request.FromXml(Fake().calls[0].request);
  EXPECT_EQ(request.GetValue("SYPAMNBRY", "PAMROT"), "APINDFLG");
  EXPECT_EQ(request.GetValue("SYPAMNBRY", "PRJCOD"), "CBS01");

  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "ISZONGYI"), "N");
  EXPECT_EQ(Fake().calls.size(), 1u) << "the group is in the table now";
  QLPropertyVector stored = GetSharedSection("SysProp::SysParam", "APINDFLG");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].GetValue("PamPamRot"), "APINDFLG");
  EXPECT_EQ(stored[0].GetValue("PamPamRmk"), "from server");

  // Asked again on request, and the answer replaces the group.
  Fake().answers.push_back({true, ParamReply({{"ISANBANG", "N"}}), ""});
  QLPropertyVector fresh;
  // The true argument forces a new SYPAMPRJ call although the group is stored. Its one-row reply
  // replaces both stored rows, so ISANBANG now reads N.
  Prop().GetSysParamVectorFormSC("APINDFLG", fresh, true);
  EXPECT_EQ(Fake().calls.size(), 2u);
  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "ISANBANG"), "N");
  EXPECT_EQ(GetSharedSection("SysProp::SysParam", "APINDFLG").size(), 1u);
}

TEST_F(SysPropertyTest, ServerFailureLeavesTheGroupMissing) {
  // An upper-case Y also marks a new client, since the lookup below goes to the server.
  host_.SetValue("CLINTVER.ISNEWVER", "Y");
  Init();
  Fake().answers.push_back({false, "", "treasury server not reachable"});
  try {
    // The server's error text reaches the caller as the exception message, and nothing is stored
    // for the group.
    Prop().GetSysParamValue("APINDFLG", "ISANBANG");
    FAIL() << "the failure is reported";
  } catch (const TException& e) {
    EXPECT_EQ(e.Message, "treasury server not reachable");
  }
  EXPECT_FALSE(GetSharedTable("SysProp::SysParam").HasSection("APINDFLG"));
  // A reply without the group's records leaves the value empty.
  EXPECT_EQ(Prop().GetSysParamValue("APINDFLG", "ISANBANG"), "");
}

TEST_F(SysPropertyTest, MissingFilesGiveEmptyTablesAndAChangedFileIsReported) {
  // Missing files are not an error: lookups give empty strings and the tables stay empty.
  Init();  // no file at all
  EXPECT_EQ(Prop().GetCurrencyName("10"), "");
  EXPECT_TRUE(GetSharedTable("SysProp::PubParam").empty());

  installation_.WriteSysProp("PUBPARAM.INI", kPubParam);
  std::string path = installation_.Path("SysProp/PUBPARAM.INI");
  std::string sealed = kvtest::ReadFile(path);
  // Flipping one bit of a byte near the end makes the content differ from what WriteSysProp wrote.
  // Init must then throw a message that names the file.
  sealed[sealed.size() - 3] ^= 0x20;
  kvtest::WriteFile(path, sealed);
  try {
    Prop().Init();
    FAIL() << "a changed installation file is not silently empty";
  } catch (const TException& e) {
    EXPECT_NE(e.Message.find("PUBPARAM.INI"), std::string::npos) << e.Message;
  }
}

TEST_F(SysPropertyTest, TranslatedFieldsFollowTheOperatorsLanguage) {
  // Each message line gives a simplified, traditional and English form. KV_CHARSET 437 selects the
  // English one, and only MnuMnuDsp and DISPLAY are translated.
  kvtest::WriteFile(installation_.Path("Data/messages.tsv"),
                    GbkToUtf8("-\t支付经办\t支付經辦\tPayment entry\n-\t报表\t報表\tReport\n"));
  installation_.WriteSysProp("MENU.INI", "[MENU]\r\nMnuMnuDsp=支付经办 ;MnuMnuNbr=支付经办\r\n");
  installation_.WriteSysProp("REPCONTENT.INI", "[R]\r\nDISPLAY=报表 ;OTHER=报表\r\n");
  kvtest::TScopedEnv english("KV_CHARSET", "437");
  Init();
  QLIniPlus menu = GetSharedTable("SysProp::Menu");
  EXPECT_EQ(menu.GetValue("MENU", "MnuMnuDsp"), "Payment entry");
  EXPECT_EQ(menu.GetValue("MENU", "MnuMnuNbr"), "支付经办") << "only the listed fields";
  QLIniPlus report = GetSharedTable("SysProp::RepContent");
  EXPECT_EQ(report.GetValue("R", "DISPLAY"), "Report");
  EXPECT_EQ(report.GetValue("R", "OTHER"), "报表");
}

// An empty name picks the one pattern 经典配置. The control section is not listed as a pattern but
// answers GetCtrlPattern by window name. A pattern saved under a new name reads back by that name.
TEST_F(SysPropertyTest, PatternsByName) {
  WriteInstallationFiles();
  Init();
  QLPropertyVector pattern;
  Prop().GetPattern(pattern, "");
  ASSERT_EQ(pattern.size(), 1u) << "an empty name is the default pattern";
  EXPECT_EQ(pattern[0].GetValue("NAME"), "classic");
  QLStringVector names;
  Prop().GetPatternList(names);
  EXPECT_EQ(names, QLStringVector{"经典配置"});
  QLProperty control;
  Prop().GetCtrlPattern("TPaymentFrm", control);
  EXPECT_EQ(control.GetValue("control"), "edPTOREVACC");
  Prop().SavePattern(QLPropertyVector{QLProperty{{"NAME", "mine"}}}, "我的");
  Prop().GetPattern(pattern, "我的");
  EXPECT_EQ(pattern[0].GetValue("NAME"), "mine");
}

TEST(SysPropertyEntries, ACryptoLibraryWithoutEntry29IsRefused) {
  kvtest::TTempDir dir;
  // Both the fresh copy's handle, which lacks entry 29, and a null handle make the constructor
  // throw BLSPT01.
  QLLibrary partial = kvtest::LoadFreshCopy(KV_PARTIAL_CRYPT_LIBRARY, dir.Path());
  for (void* handle : {partial.Handle(), static_cast<void*>(nullptr)}) {
    try {
      TSysProperty property("Counter", handle);
      FAIL() << "built without its decryption entry";
    } catch (const TException& e) {
      EXPECT_EQ(e.Message, "BLSPT01");
    }
  }
}

}  // namespace
