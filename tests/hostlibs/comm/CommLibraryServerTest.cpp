// TQLCom over the real communication library: against kvtreasury (login,
// token, logoff) and against a server that answers garbage.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/OnceSubmission.h"
#include "comm/TQLCom.h"
#include "core/TException.h"
#include "session/DLLWrapper.h"
#include "session/ModuleGlobals.h"
#include "tests/hostlibs/comm/CommLibraryTestSupport.h"
#include "tests/hostlibs/comm/ScriptedHttpServer.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/TempDir.h"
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
  }
  TQLCom& Com() { return *com_; }
  const fs::path& Root() const { return root_; }
  // Logs `user` in with the demo seed's password.
  void LogIn(const char* user) {
    QLIniPlus login;
    login.SetValue("SYUSRLGNX", "USRNBR", user, 0);
    login.SetValue("SYUSRLGNX", "USRPWD", "demo123", 0);
    com_->CommLogin("SYUSRLGN", login, 6);
  }

 private:
  QLComLibrary lib_;
  TDLLWrapper ldb_;
  kvtest::TTempDir rootDir_{"kv-comm-root"};
  fs::path root_ = rootDir_.Path();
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

// The server takes longer to store a payment than the library waits: the
// operator learns that the outcome is unknown, and the unchanged payment
// submitted again (as often as it takes) goes under its first id until the
// server answers with the first outcome. One business is stored, not two.
class CommLibrarySlowCommitTest : public kvtest::ServerTest {
 protected:
  kvt::ServerConfig Config() override {
    kvt::ServerConfig config = ServerTest::Config();
    config.debugRowDelayMicros = 600000;
    return config;
  }
};

TEST_F(CommLibrarySlowCommitTest, APaymentResentAfterAnUnknownOutcomeIsStoredOnce) {
  ModuleOverLibrary module;
  TQLCom& com = module.Com();
  com.InitCom(nullptr, true, "URL=" + server_->Url() + " ;READ_TIMEOUT_MS=200 ;RETRIES=0");
  module.LogIn("K100001");

  QLIniPlus payment;
  payment.SetValue("SYCOMSRCX", "USECOD", "AP14", 0);
  payment.FromString(
      "[APPAYSAVX]\nRECNUM=1 ;CLTACC=755912345620101 ;ACTSEQ=1 ;TRSAMT=1200 ;REVACC=6222020200112233 ;"
      "REVNAM=深圳市华南贸易有限公司 ;REVBNK=中国工商银行深圳福田支行 ;BNKTYP=ICB ;PAYTYP=1 ;TRSUSE=货款 ;"
      "OPRMOD=2 ;TRASTY=0 ;BRDNBR=102584000123 ;INTDAT=2026-12-14 ;SAVFLG=Y\n");
  payment.SetValue("SYCOMSRCX", "USECOD", "AP14", 0);

  const auto businesses = [this](const kvt::Filter& filter) {
    auto tx = store_->Begin(false);
    return tx->Count(kvt::Table::Business, filter);
  };
  const int64_t before = businesses(kvt::Filter());

  TOnceSubmission submission;
  EXPECT_EQ(RaisedBy([&] { submission.Send(com, "APPAYSAV", payment); }).substr(0, 10), "APSUB01  ;");
  const QLString firstId = submission.LastId();
  QLIniPlus reply;
  std::string last;
  for (int attempt = 0; attempt < 100 && reply.GetRecordCount("APPAYSAVZ") <= 0; ++attempt) {
    try {
      reply = submission.Send(com, "APPAYSAV", payment);
    } catch (const TException& e) {
      last = e.Message;
      ASSERT_EQ(e.Message.substr(0, 10), "APSUB01  ;") << e.Message;
    }
    EXPECT_EQ(submission.LastId(), firstId);
  }
  ASSERT_EQ(reply.GetValue("APPAYSAVZ", "ERRCOD"), "0000000") << last << "\n" << std::string(reply.ToXml());
  const std::string busnbr = reply.GetValue("APPAYSAVZ", "BUSNBR");
  EXPECT_FALSE(busnbr.empty());
  EXPECT_EQ(businesses(kvt::Filter()), before + 1);
  EXPECT_EQ(businesses(kvt::Filter().Eq("BUSNBR", busnbr)), 1);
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
  module.LogIn("K101001");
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
  const kvtest::TClosedPort gone;
  module.Com().InitCom(nullptr, true, "URL=http://127.0.0.1:" + std::to_string(gone.Port()) + " ;RETRIES=0");
  EXPECT_EQ(RaisedBy([&] { module.Com().CommString("APPAYSAV", QLIniPlus(), 6); }).substr(0, 37),
            "Cannot connect to the treasury server");
}
