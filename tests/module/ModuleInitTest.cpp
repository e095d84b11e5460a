// InitModule's sequence with the reference libraries, the host's library
// loading on request, and the failures of each wrapper.
#include <gtest/gtest.h>

#include "core/TException.h"
#include "session/CryptWrapper.h"
#include "session/DLLWrapper.h"
#include "session/ModuleSettings.h"
#include "session/Session.h"
#include "session/SysCmdWrapper.h"
#include "tests/support/ModuleHostFixture.h"

namespace {

// True when all seven module globals are null, which a release and every failed initialisation
// must both leave behind.
bool NoObjects() {
  const TModuleGlobals& g = Globals();
  return g.SysCmd == nullptr && g.Crypt == nullptr && g.Ldb == nullptr && g.SysProperty == nullptr &&
         g.FileManage == nullptr && g.QLCom == nullptr && g.Settings == nullptr;
}

// Runs an initialisation and returns the text of the TException it throws. The sentinel for a
// clean return never equals an expected code, so a step that should fail but does not shows up as
// a mismatch.
std::string InitFailure(const std::function<void()>& init) {
  try {
    init();
  } catch (const TException& e) {
    return e.Message;
  }
  return "(no failure)";
}

using ModuleInitTest = ModuleHostTest;

TEST_F(ModuleInitTest, BuildsEveryObjectFromTheRegisteredLibraries) {
  Init();
  const TModuleGlobals& g = Globals();
  EXPECT_NE(g.SysCmd, nullptr);
  EXPECT_NE(g.Crypt, nullptr);
  ASSERT_NE(g.Ldb, nullptr);
  EXPECT_TRUE(g.Ldb->IsLoaded());
  EXPECT_NE(g.SysProperty, nullptr);
  EXPECT_NE(g.FileManage, nullptr);
  EXPECT_NE(g.QLCom, nullptr);
  ASSERT_NE(g.Settings, nullptr);
  EXPECT_EQ(g.Settings->AppName(), "Counter");
  EXPECT_EQ(g.Settings->InstallPath(), installation_.Root());
  EXPECT_EQ(NumberFormat().ThousandSeparator, ',');
  EXPECT_EQ(NumberFormat().DecimalSeparator, '.');
  EXPECT_EQ(NumberFormat().CurrencyDecimals, 2);
  EXPECT_EQ(NumberFormat().CurrencyString, "");
  EXPECT_TRUE(messages_.Taken().empty()) << "nothing to ask of the host";
  EXPECT_TRUE(waits_.empty());
  // The property is read through the session the initialisation opened; after release the same
  // read gives an empty string.
  EXPECT_EQ(GetSysProperty("BaseInfo.VersionID"), "CBS01");

  ReleaseModuleObjects();
  EXPECT_TRUE(NoObjects());
  EXPECT_EQ(GetSysProperty("BaseInfo.VersionID"), "") << "no session after unload";
}

TEST_F(ModuleInitTest, AMissingLibraryIsRequestedFromTheHostFourTimesThenFails) {
  // Registering null makes the crypto library look absent, so initialisation has to turn to the
  // host.
  host_.RegisterHandle("Application.QLCrypt", nullptr);
  EXPECT_EQ(InitFailure([&] { Init(); }), "BLCPT01");
  EXPECT_TRUE(NoObjects()) << "nothing stays half-built";
  std::vector<kvtest::TMessageRecorder::TMessage> sent = messages_.Taken();
  ASSERT_EQ(sent.size(), 1u);
  // Only one request message is sent, carrying the library name without its Application. prefix.
  // The four 500 ms waits then look again without asking again.
  EXPECT_EQ(sent[0].Message, 1335u);
  EXPECT_EQ(sent[0].WParam, 0u);
  EXPECT_EQ(sent[0].Text, "QLCrypt");
  EXPECT_EQ(waits_, (std::vector<int>{500, 500, 500, 500}));
}

TEST_F(ModuleInitTest, ALibraryTheHostLoadsOnRequestIsUsed) {
  host_.RegisterHandle("Application.QLCrypt", nullptr);
  int asked = 0;
  // The host loads late: the library is there at the third question.
  messages_.OnMessage = [&](unsigned message, const std::string& name) -> intptr_t {
    if (message == 1335 && name == "QLCrypt") ++asked;
    return 0;
  };
  // Replaces the real sleep: each wait is recorded. After the second wait the handle is
  // registered, so the lookup that follows succeeds and no further wait happens.
  SetLibraryLoadWait([&](int ms) {
    waits_.push_back(ms);
    if (waits_.size() == 2) host_.RegisterHandle("Application.QLCrypt", crypt_.Handle());
  });
  Init();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(waits_, (std::vector<int>{500, 500}));
  EXPECT_NE(Globals().Crypt, nullptr);
}

TEST_F(ModuleInitTest, OnlyApplicationKeysAreRequestedFromTheHost) {
  Init();
  waits_.clear();
  // A key outside the Application. prefix is never asked of the host: there is no wait and no
  // message, just null.
  EXPECT_EQ(GetLibraryHandle("Other.Key"), nullptr);
  EXPECT_TRUE(waits_.empty());
  EXPECT_TRUE(messages_.Taken().empty());
  EXPECT_EQ(GetLibraryHandle("Application.QLCom"), com_.Handle());
  EXPECT_TRUE(waits_.empty()) << "a registered library needs no request";
}

TEST_F(ModuleInitTest, EachMissingPieceFailsWithItsOwnText) {
  using Breaker = std::function<void(TSysCmdClient&, kvtest::TTestInstallation&)>;
  struct Case {
    const char* name;
    Breaker breakIt;
    const char* failure;
  } cases[] = {
      {"communication library", [](TSysCmdClient& h, auto&) { h.RegisterHandle("Application.QLCom", nullptr); },
       "BLCOM01"},
      {"file manager library",
       [](TSysCmdClient& h, auto&) { h.RegisterHandle("Application.FileManage", nullptr); }, "BLFMG01"},
      {"spreadsheet library", [](TSysCmdClient& h, auto&) { h.RegisterHandle("Application.QLExcel", nullptr); },
       "BLFMG02"},
      {"application name", [](TSysCmdClient& h, auto&) { h.SetValue("BaseInfo.AppName", ""); },
       "appName is NULL at TDLLWrapper::LoadDLLs."},
      {"registry key", [](TSysCmdClient& h, auto&) { h.SetValue("BaseInfo.AppName", "Elsewhere"); },
       "can't read registry at TDLLWrapper::LoadDLLs."},
      {"install path", [](TSysCmdClient&, auto& i) { i.SetRegistryValue("InstallPath", " "); },
       "registry is not valid at TDLLWrapper::LoadDLLs."},
      {"resource library file",
       [](TSysCmdClient&, auto& i) { std::filesystem::remove(i.Path("Bin/libldb.so")); },
       "Load library for LDB failed."},
  };
  // Each case starts from a complete set of registrations and breaks exactly one of them, so the
  // failure text shows which check InitModuleObjects reached.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvtest::TTestInstallation installation;  // current for this case only
    // A fresh copy of the system command library for each case, so handles and values set for the
    // fixture's host or an earlier case do not carry over.
    QLLibrary sysc = kvtest::LoadFreshCopy(KV_SYSC_LIBRARY, libs_.Path());
    TSysCmdClient host(sysc.Handle());
    host.RegisterHandle("Application.QLCrypt", crypt_.Handle());
    host.RegisterHandle("Application.QLCom", com_.Handle());
    host.RegisterHandle("Application.QLExcel", excel_.Handle());
    host.RegisterHandle("Application.FileManage", fileManage_.Handle());
    host.SetValue("BaseInfo.AppName", "Counter");
    c.breakIt(host, installation);
    EXPECT_EQ(InitFailure([&] { InitModuleObjects(sysc.Handle()); }), c.failure);
    EXPECT_TRUE(NoObjects());
  }
}

TEST_F(ModuleInitTest, ASystemCommandLibraryWithoutEveryOrdinalIsRefused) {
  // The partial build answers only ordinals 1 to 21, so the wrapper refuses it. A null handle
  // fails with the same code.
  QLLibrary partial = kvtest::LoadFreshCopy(KV_PARTIAL_SYSC_LIBRARY, libs_.Path());
  EXPECT_EQ(InitFailure([&] { InitModuleObjects(partial.Handle()); }), "BLSCM01");
  EXPECT_EQ(InitFailure([&] { InitModuleObjects(nullptr); }), "BLSCM01");
  EXPECT_TRUE(NoObjects());
}

TEST_F(ModuleInitTest, CryptoWrapperWithoutItsEntriesIsRefused) {
  QLLibrary partial = kvtest::LoadFreshCopy(KV_PARTIAL_CRYPT_LIBRARY, libs_.Path());
  // Construction resolves only entries 1 to 4 and calls entry 1 as its Init, which the partial
  // build answers with true.
  EXPECT_NO_THROW(TCryptWrapper(partial.Handle(), "Counter")) << "entries 1 to 4 are all it needs";
  EXPECT_EQ(InitFailure([&] { TCryptWrapper(nullptr, "Counter"); }), "BLCPT01");
  // The reference library's data files round-trip.
  TCryptWrapper crypt(crypt_.Handle(), "Counter");
  // Encrypt must change the text and Decrypt must restore it. Text that was never sealed makes
  // Decrypt throw.
  QLString sealed = crypt.Encrypt("OTHINF=1 ;REVACC=6225");
  EXPECT_NE(sealed, "OTHINF=1 ;REVACC=6225");
  EXPECT_EQ(crypt.Decrypt(sealed), "OTHINF=1 ;REVACC=6225");
  EXPECT_THROW(crypt.Decrypt("not sealed"), TException);
  // The password entries are looked up only when a file needs them.
  QLString byPassword = crypt.EncryptWithPassword("pw", "REVACC=6225");
  EXPECT_EQ(crypt.DecryptWithPassword("pw", byPassword), "REVACC=6225");
  EXPECT_THROW(crypt.DecryptWithPassword("other", byPassword), TException);
  TCryptWrapper withoutPasswords(partial.Handle(), "Counter");
  // The partial build lacks entry 29, so the lookup happens at the first password call and fails
  // there with the crypto library's code.
  EXPECT_EQ(InitFailure([&] { withoutPasswords.DecryptWithPassword("pw", byPassword); }), "BLCPT01");
}

}  // namespace
