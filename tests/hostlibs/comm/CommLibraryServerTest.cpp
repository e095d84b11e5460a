// TQLCom over the real communication library: against kvtreasury (login,
// token, logoff) and against a server that answers garbage.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/TQLCom.h"
#include "core/TException.h"
#include "session/DLLWrapper.h"
#include "session/ModuleGlobals.h"
#include "tests/hostlibs/comm/CommLibraryTestSupport.h"
#include "tests/hostlibs/comm/ScriptedHttpServer.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/TestHelpers.h"

namespace fs = std::filesystem;

namespace {

using kvtest::RaisedBy;

// The module side as InitModule leaves it: a resource library that reports
// simplified Chinese, and TQLCom on the library's handle.
class ModuleOverLibrary {
 public:
  ModuleOverLibrary() {
    IsolateCommSettings();
    ldb_.LoadFile(KV_FAKE_SERVICES);
    Globals().Ldb = &ldb_;
    root_ = fs::path(::testing::TempDir()) / "kv-comm-root";
    fs::remove_all(root_);
    TQLComHooks hooks;
    hooks.Property = [this](const QLString& key) {
      if (key == "LocalFile.RootDir") return QLString(root_.string() + "/");
      if (key == "BaseInfo.VersionID") return QLString("KV");
      return QLString();
    };
    com_ = std::make_unique<TQLCom>(lib_.handle, "KVPayment", hooks);
  }
  ~ModuleOverLibrary() {
    Globals().Ldb = nullptr;
    fs::remove_all(root_);
  }
  TQLCom& Com() { return *com_; }
  const fs::path& Root() const { return root_; }

 private:
  QLComLibrary lib_;
  TDLLWrapper ldb_;
  fs::path root_;
  std::unique_ptr<TQLCom> com_;
};

class CommLibraryServerTest : public kvtest::ServerTest {};

}  // namespace

TEST_F(CommLibraryServerTest, LoginExchangeAndLogoffAgainstTheTreasuryServer) {
  ModuleOverLibrary module;
  TQLCom& com = module.Com();
  com.InitCom(nullptr, true, "URL=" + server_->Url());

  QLIniPlus query;
  query.SetValue("CICLTNBRY", "CLTNBR", "K101", 0);
  EXPECT_NE(RaisedBy([&] { com.CommString("CICLTINF", query, 6); }).find("SVSSN01"), std::string::npos);

  QLIniPlus login;
  login.SetValue("SYUSRLGNX", "USRNBR", "K101001", 0);
  login.SetValue("SYUSRLGNX", "USRPWD", "wrong", 0);
  EXPECT_EQ(RaisedBy([&] { com.CommLogin("SYUSRLGN", login, 6); }).substr(0, 19), "%SERVER%\r\nSVLGN01\r\n");

  login.SetValue("SYUSRLGNX", "USRPWD", "demo123", 0);
  QLIniPlus reply = com.CommLogin("SYUSRLGN", login, 6);
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "USRNBR"), "K101001");
  EXPECT_FALSE(reply.GetValue("SYUSRLGNZ", "SSNTKN").empty());

  QLIniPlus client = com.CommString("CICLTINF", query, 6);
  EXPECT_EQ(client.GetValue("SYCOMRETZ", "ERRCOD"), "0000000");

  com.CommLogoff("SYUSRLGF", QLIniPlus(), 6);
  EXPECT_NE(RaisedBy([&] { com.CommString("CICLTINF", query, 6); }).find("SVSSN01"), std::string::npos);
}

// Connections stay open between exchanges; one the server has closed for
// idleness is replaced without the operator noticing, even with no retries.
class CommLibraryKeepAliveTest : public kvtest::ServerTest {
 protected:
  kvt::ListenOptions Listen() override {
    kvt::ListenOptions options;
    options.headerSeconds = 1;
    return options;
  }
};

TEST_F(CommLibraryKeepAliveTest, AConnectionClosedWhileIdleIsReplacedWithoutAnError) {
  ModuleOverLibrary module;
  TQLCom& com = module.Com();
  com.InitCom(nullptr, true, "URL=" + server_->Url() + " ;RETRIES=0");
  QLIniPlus login;
  login.SetValue("SYUSRLGNX", "USRNBR", "K101001", 0);
  login.SetValue("SYUSRLGNX", "USRPWD", "demo123", 0);
  com.CommLogin("SYUSRLGN", login, 6);
  QLIniPlus query;
  query.SetValue("CICLTNBRY", "CLTNBR", "K101", 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(com.CommString("CICLTINF", query, 6).GetValue("SYCOMRETZ", "ERRCOD"), "0000000");
    EXPECT_EQ(com.CommString("CICLTINF", query, 6).GetValue("SYCOMRETZ", "ERRCOD"), "0000000");
    // Past the server's idle deadline: the kept connection is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
}

TEST(CommLibraryGarbageTest, AnUnreadableReplyIsLoggedAndRaised) {
  ModuleOverLibrary module;
  ScriptedHttpServer server;
  module.Com().InitCom(nullptr, true, "URL=" + server.Url());
  server.Reply("<html>bad gateway</html>");
  EXPECT_EQ(RaisedBy([&] { module.Com().CommString("APPAYSAV", QLIniPlus(), 6); }), "Failure to parse package[xml]!");

  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(module.Root() / "logs" / "errPgk")) logs.push_back(e.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].filename().string().substr(0, 9), "APPAYSAV_");
  std::ifstream in(logs[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("][INFO]<html>bad gateway</html>\r\n"), std::string::npos);

  // A server that is down ends in the library's text.
  int closedPort = 0;
  {
    ScriptedHttpServer gone;
    closedPort = gone.Port();
  }
  module.Com().InitCom(nullptr, true, "URL=http://127.0.0.1:" + std::to_string(closedPort) + " ;RETRIES=0");
  EXPECT_EQ(RaisedBy([&] { module.Com().CommString("APPAYSAV", QLIniPlus(), 6); }).substr(0, 37),
            "Cannot connect to the treasury server");
}
