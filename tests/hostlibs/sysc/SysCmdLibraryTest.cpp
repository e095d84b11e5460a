// The reference system command library through its entries, as the host
// (TSysCmdClient) and the module (TSysCmdWrapper) reach it.
#include <gtest/gtest.h>

#include "core/CodePage.h"
#include "core/TException.h"
#include "hostlibs/sysc/SysCmdStore.h"
#include "platform/TickCount.h"
#include "session/SysCmdWrapper.h"
#include "tests/support/ModuleTestSupport.h"

namespace {

using kvtest::TMessageRecorder;
using kvtest::TScopedEnv;
using kvtest::TTempDir;

class SysCmdLibraryTest : public ::testing::Test {
 protected:
  TTempDir dir_;
  // Members are built in declaration order, so dir_ exists before library_ loads into its path,
  // and the handle exists before host_ and module_ are built from it. Both wrappers share this one
  // handle, which is how the tests see a write through one side in a read through the other.
  QLLibrary library_ = kvtest::LoadFreshCopy(KV_SYSC_LIBRARY, dir_.Path());
  TSysCmdClient host_{library_.Handle()};
  TSysCmdWrapper module_{library_.Handle()};
};

TEST_F(SysCmdLibraryTest, SessionValuesAreByteExactAndSharedBetweenHostAndModule) {
  // The explicit length of 11 keeps the embedded NUL, which the literal alone would cut off after
  // "a\r\nb". The CR/LF, space, ';' and '=' would also show up in the comparison if the store
  // split or escaped values.
  QLString value("a\r\nb\0c ;d=e", 11);
  host_.SetValue("LoginInfo.UserNbr", value);
  EXPECT_TRUE(module_.HasValue("LoginInfo.UserNbr"));
  EXPECT_EQ(module_.GetValue("LoginInfo.UserNbr"), value);

  module_.SetValue("SrvDateTime", "");
  EXPECT_TRUE(module_.HasValue("SrvDateTime")) << "an empty value is a value";
  // An absent key reads as "" through GetValue, so only HasValue tells absent from empty.
  EXPECT_FALSE(module_.HasValue("LoginInfo.AccDate"));
  EXPECT_EQ(module_.GetValue("LoginInfo.AccDate"), "");

  module_.DeleteValue("SrvDateTime");
  EXPECT_FALSE(module_.HasValue("SrvDateTime"));
  // An empty key is rejected with TException, not stored.
  EXPECT_THROW(module_.SetValue("", "x"), TException);
}

TEST_F(SysCmdLibraryTest, ClearValuesDropsOnlyTheKeysUnderThePrefix) {
  host_.SetValue("LoginInfo.UserNbr", "1");
  host_.SetValue("LoginInfo.AccDate", "20240105");
  host_.SetValue("LoginInfoX", "kept");
  host_.SetValue("BaseInfo.AppName", "Counter");
  // Keys are matched by plain string prefix. With the trailing dot, "LoginInfoX" survives, and the
  // empty prefix used below matches every key.
  host_.ClearValues("LoginInfo.");
  EXPECT_FALSE(module_.HasValue("LoginInfo.UserNbr"));
  EXPECT_FALSE(module_.HasValue("LoginInfo.AccDate"));
  EXPECT_EQ(module_.GetValue("LoginInfoX"), "kept");
  EXPECT_EQ(module_.GetValue("BaseInfo.AppName"), "Counter");
  host_.ClearValues("");
  EXPECT_FALSE(module_.HasValue("BaseInfo.AppName"));
}

TEST_F(SysCmdLibraryTest, SharedTablesSectionsAndLookup) {
  QLIniPlus pub;
  pub.SetValue("SYCYNO", "CcyCcyNbr", "10", 0);
  pub.SetValue("SYCYNO", "CcyCcyNam", "人民币", 0);
  pub.SetValue("SYCYNO", "CcyCcyNbr", "21", 1);
  pub.SetValue("SYCYNO", "CcyCcyNam", "港币\r\n第二行", 1);
  // Row 1 holds a CR/LF value, so the ToString comparison shows that multi-line values survive the
  // round trip.
  module_.SetTable("SysProp::PubParam", pub);

  EXPECT_EQ(module_.GetTable("SysProp::PubParam").ToString(), pub.ToString());
  // The lookup finds the SYCYNO row whose CcyCcyNbr is "21" (row 1) and returns its CcyCcyNam. An
  // unmatched value or an unknown table gives "" instead of throwing.
  EXPECT_EQ(module_.LookupShared("SysProp::PubParam", "SYCYNO", "CcyCcyNbr", "21", "CcyCcyNam"), "港币\r\n第二行");
  EXPECT_EQ(module_.LookupShared("SysProp::PubParam", "SYCYNO", "CcyCcyNbr", "99", "CcyCcyNam"), "");
  EXPECT_EQ(module_.LookupShared("SysProp::Absent", "SYCYNO", "CcyCcyNbr", "10", "CcyCcyNam"), "");

  QLPropertyVector group(1);
  group[0]["PamPamSub"] = "ISANBANG";
  group[0]["PamPamNam"] = "Y";
  module_.SetSection("SysProp::SysParam", "APINDFLG", group);
  EXPECT_EQ(module_.GetSection("SysProp::SysParam", "APINDFLG").ToString(), group.ToString());
  EXPECT_TRUE(module_.GetSection("SysProp::SysParam", "ININDFLG").empty());
  EXPECT_TRUE(module_.GetTable("SysProp::Nothing").empty());
}

TEST_F(SysCmdLibraryTest, HandlesByKeyAndOnlyOperationNine) {
  int library = 0;
  host_.RegisterHandle("Application.QLCom", &library);
  EXPECT_EQ(module_.GetHandle("Application.QLCom"), &library);
  EXPECT_EQ(module_.GetHandle("Application.QLPrint"), nullptr);
  // The raw command entry is fetched by ordinal. Operation 1 on a registered key yields nullptr,
  // while GetHandle resolves that key.
  auto command = reinterpret_cast<QLSysCmdCommand>(GetProcAddressByOrdinal(library_.Handle(), kSysCmdCommand));
  EXPECT_EQ(command(1, "Application.QLCom"), nullptr);
  // Registering nullptr overwrites the key, which then reads like an unknown one.
  host_.RegisterHandle("Application.QLCom", nullptr);
  EXPECT_EQ(module_.GetHandle("Application.QLCom"), nullptr);
}

TEST_F(SysCmdLibraryTest, MessagesReachTheRegisteredWindowProcedure) {
  int mainForm = 0;
  TMessageRecorder recorder;
  // The recorder returns 7 only for message 1335, so a 7 from SendMessage proves the call reached
  // this procedure.
  recorder.OnMessage = [](unsigned message, const std::string&) { return message == 1335 ? 7 : 0; };
  host_.RegisterWindowProc(&mainForm, &TMessageRecorder::Proc, &recorder);
  QLString name = "QLCom";
  // lParam carries the address of name's characters, and the recorded Text "QLCom" shows the
  // procedure read it as a C string.
  EXPECT_EQ(module_.SendMessage(&mainForm, 1335, 0, reinterpret_cast<intptr_t>(name.c_str())), 7);
  int otherWindow = 0;
  EXPECT_EQ(module_.SendMessage(&otherWindow, 1335, 0, 0), 0) << "a window without procedure answers 0";
  ASSERT_EQ(recorder.Taken().size(), 1u);
  EXPECT_EQ(recorder.Taken()[0].Text, "QLCom");

  // Null procedure and context unregister the window: the next send answers 0, and the recorder
  // stays at one message.
  host_.RegisterWindowProc(&mainForm, nullptr, nullptr);
  EXPECT_EQ(module_.SendMessage(&mainForm, 1335, 0, 0), 0);
  EXPECT_EQ(recorder.Taken().size(), 1u);
}

TEST_F(SysCmdLibraryTest, InstallationConfigurationIsReadAsUtf8IntoGbkValues) {
  // The text mixes LF and CRLF endings, spaces around '=', ';' and '#' comment lines, and a key
  // placed before any section header.
  kvtest::WriteFile(dir_ / "install.ini",
                    "\xEF\xBB\xBF" + GbkToUtf8("; the counter's installation\n"
                    "SrvDateTime = 2024-01-05 08:00:00\n"
                    "[BaseInfo]\r\n"
                    "AppName = Counter\r\n"
                    "Version=3.1.0\n"
                    "# a comment\n"
                    "[LocalFile]\n"
                    "RootDir=/opt/柜台/\n"));
  host_.LoadInstallConfig(dir_ / "install.ini");
  // Section keys become "Section.Key", a key outside any section is stored bare, surrounding
  // spaces are trimmed, and values are converted back from UTF-8.
  EXPECT_EQ(module_.GetValue("BaseInfo.AppName"), "Counter");
  EXPECT_EQ(module_.GetValue("BaseInfo.Version"), "3.1.0");
  EXPECT_EQ(module_.GetValue("LocalFile.RootDir"), "/opt/柜台/") << "stored in GBK";
  EXPECT_EQ(module_.GetValue("SrvDateTime"), "2024-01-05 08:00:00");
}

TEST_F(SysCmdLibraryTest, BadInstallationConfigurationChangesNothing) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"line without =", "[BaseInfo]\nAppName=Counter\nnonsense\n"},
      {"unclosed header", "[BaseInfo\nAppName=Counter\n"},
      {"not UTF-8", "[BaseInfo]\nAppName=\xD6\xD0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::WriteFile(dir_ / "bad.ini", c.content);
    EXPECT_THROW(host_.LoadInstallConfig(dir_ / "bad.ini"), std::runtime_error);
    // The store persists across loop iterations. In the first case AppName=Counter parses before
    // the bad line, so its absence shows that nothing from a failed load is kept.
    EXPECT_FALSE(module_.HasValue("BaseInfo.AppName"));
  }
  EXPECT_THROW(host_.LoadInstallConfig(dir_ / "missing.ini"), std::runtime_error);
}

TEST_F(SysCmdLibraryTest, DefaultInstallationConfigurationComesFromTheSetting) {
  kvtest::WriteFile(dir_ / "chosen.ini", "[BaseInfo]\nAppName=FromSetting\n");
  TScopedEnv setting("KV_INSTALL_CONFIG", dir_ / "chosen.ini");
  // An empty path makes LoadInstallConfig read the file named by KV_INSTALL_CONFIG.
  host_.LoadInstallConfig("");
  EXPECT_EQ(module_.GetValue("BaseInfo.AppName"), "FromSetting");
}

TEST_F(SysCmdLibraryTest, ServerTimeIsStoredWithTheCurrentTickCount) {
  uint32_t before = GetTickCount();
  host_.SetServerTime("2024-01-05 08:07:06");
  uint32_t after = GetTickCount();
  EXPECT_EQ(module_.GetValue("SrvDateTime"), "2024-01-05 08:07:06");
  // ToIntDef(-1) turns a missing or non-numeric value into -1, which fails the lower bound. A
  // value between the two readings shows the count was taken during SetServerTime.
  long long ticks = module_.GetValue("SrvDateTimeTickCount").ToIntDef(-1);
  // A wrap between the two readings is possible in principle; then skip.
  if (before <= after) {
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
  }
  // A wrongly formatted time throws and leaves the earlier SrvDateTime in place.
  EXPECT_THROW(host_.SetServerTime("05.01.2024"), std::runtime_error);
  EXPECT_EQ(module_.GetValue("SrvDateTime"), "2024-01-05 08:07:06");
}

}  // namespace
