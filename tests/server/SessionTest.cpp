// Login, tokens and their expiry, over HTTP.
#include <filesystem>

#include "server/Secrets.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

// Adds nothing to ServerTest; the tests below work through its Client(), Token(), Packet(),
// Errcod(), store_ and now_ members.
class SessionTest : public ServerTest {};

// Logs in and checks the SYUSRLGNZ record of the reply field by field. It then shows that a second
// login for the same operator opens a separate session, and that both tokens are accepted. SSNSEC
// of 28800 equals 8 * 3600, the lifetime the expiry test steps through.
TEST_F(SessionTest, LoginReturnsTokenAndTheOperatorsSessionValues) {
  std::string token = Client().Login("K101001");
  ASSERT_FALSE(token.empty());
  const QLIniPlus& reply = Client().LastLogin();
  EXPECT_EQ(Errcod(reply), "0000000");
  // The test only sets a lower bound of 40 characters on the token's length; it does not inspect
  // the token's content.
  EXPECT_GE(token.size(), 40u);
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "USRNBR"), "K101001");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "USRNAM"), "王芳");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "CLTNBR"), "K101");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "CLTNAM"), "科维华南贸易有限公司");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "HEDFLG"), "N");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "GRPNBR"), "K100");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "ACCDAT"), "20261214");
  EXPECT_EQ(reply.GetValue("SYUSRLGNZ", "SSNSEC"), "28800");
  // Exactly one customer record is expected for this operator.
  EXPECT_EQ(reply.GetRecordCount("SYUSRCLTZ"), 1);
  // A member holds no rights of centralised business.
  bool centralised = false;
  // The |= folds every SYUSRRHTZ record into one flag, so any record with USECOD AP19 makes it
  // true. An empty section leaves it false.
  for (const QLProperty& r : reply.GetSection("SYUSRRHTZ")) centralised |= r.GetValue("USECOD") == "AP19";
  EXPECT_FALSE(centralised);

  // Two logins give two different sessions, both usable.
  std::string second = Client().Login("K101001");
  // The tokens differ, so the second login opened a new session instead of handing back the first.
  EXPECT_NE(second, token);
  // The same packet q is sent with each token. Both must succeed, so the second login did not end
  // the first session.
  QLIniPlus q = Packet("[CICLTNBRY]\nCLTNBR=K101\n");
  EXPECT_EQ(Errcod(Client().Send("CICLTINF", q, token)), "0000000");
  EXPECT_EQ(Errcod(Client().Send("CICLTINF", q, second)), "0000000");
}

// Each refusal is checked for its code and for the absence of a SYUSRLGNZ section, so a refused
// reply carries no session values. A wrong password, an unknown user and a password that differs
// only in letter case all get SVLGN01, so the code does not show which field was wrong. Empty
// fields get SVREQ03 instead.
TEST_F(SessionTest, RefusedLoginsDoNotTellWhichPartWasWrong) {
  struct Case {
    const char* name;
    const char* usrnbr;
    const char* password;
    const char* errcod;
  } cases[] = {
      {"wrong password", "K100001", "demo124", "SVLGN01"},
      {"unknown user", "K999999", "demo123", "SVLGN01"},
      {"password of another case", "K100001", "DEMO123", "SVLGN01"},
      {"empty password", "K100001", "", "SVREQ03"},
      {"empty user", "", "demo123", "SVREQ03"},
  };
  // SCOPED_TRACE adds the case name to any failure, because every case otherwise reports the same
  // source line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", c.usrnbr);
    request.SetValue("SYUSRLGNX", "USRPWD", c.password);
    // The login is sent as a plain SYUSRLGN transaction. Client().Login takes only the user
    // number, and this way both fields, including empty ones, are set by the case.
    QLIniPlus reply = Client().Send("SYUSRLGN", request);
    EXPECT_EQ(Errcod(reply), c.errcod);
    EXPECT_FALSE(reply.HasSection("SYUSRLGNZ"));
  }
}

// Sends the same SYPAMPRJ query with each token of the table. Only the genuine token gets the
// success code; each other token gets SVSSN01.
TEST_F(SessionTest, EveryOtherTransactionNeedsAValidToken) {
  std::string token = Token("K100001");
  QLIniPlus q = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  // The one-character case replaces the last character with 'A', or with 'B' when it already is
  // 'A', so the token always differs in exactly one place. The TokenHash case shows that the form
  // kept in the store is not accepted as a token.
  struct Case {
    const char* name;
    std::string token;
    const char* errcod;
  } cases[] = {
      {"no token", "", "SVSSN01"},
      {"forged token", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "SVSSN01"},
      {"token with one character changed", token.substr(0, token.size() - 1) + (token.back() == 'A' ? "B" : "A"),
       "SVSSN01"},
      {"the token's stored hash used as a token", kvt::TokenHash(token), "SVSSN01"},
      {"valid token", token, "0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, c.token)), c.errcod);
  }
}

// Posts the packet's XML straight to /tx/SYPAMPRJ, once with the token as an Authorization bearer
// value and once in an X-KV-Session header. Both must succeed.
TEST_F(SessionTest, TokenTravelsInEitherHeader) {
  std::string token = Token("K100001");
  std::string body = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n").ToXml();
  // Each element holds a single header, so header.begin()->first names that header in the failure
  // message.
  for (const auto& header : {httplib::Headers{{"Authorization", "Bearer " + token}},
                             httplib::Headers{{"X-KV-Session", token}}}) {
    auto res = Client().Post("/tx/SYPAMPRJ", body, header);
    // ASSERT stops the test when no response arrived, before res is dereferenced.
    ASSERT_TRUE(res);
    QLIniPlus reply;
    reply.FromXml(res->body);
    EXPECT_EQ(Errcod(reply), "0000000") << header.begin()->first;
  }
}

// now_ is moved forward by hand, so expiry is tested without waiting. At 8 * 3600 - 1 = 28799
// seconds the token still works. One more second, reaching 28800, gives SVSSN02, which differs
// from the SVSSN01 given for unknown tokens.
TEST_F(SessionTest, SessionExpiresAfterItsLifetime) {
  std::string token = Token("K100001");
  QLIniPlus q = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  now_ += 8 * 3600 - 1;
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, token)), "0000000");
  now_ += 1;
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, token)), "SVSSN02");
  // A new login works again.
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, Token("K100001"))), "0000000");
}

// Opens two sessions for one operator. Logging off the first with SYUSRLGF and an empty packet
// makes that token get SVSSN01, like an unknown token, while the second session keeps working.
TEST_F(SessionTest, LogoffEndsOnlyThatSession) {
  std::string first = Token("K100001");
  std::string second = Token("K100001");
  QLIniPlus q = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, first)), "0000000");
  EXPECT_EQ(Errcod(Client().Send("SYUSRLGF", QLIniPlus(), first)), "0000000");
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, first)), "SVSSN01");
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", q, second)), "0000000");
}

// Reads the store directly in a read-only transaction, Begin(false). The password hash must carry
// the argon2id prefix and must not contain the demo password in plain text. The session must be
// found by TokenHash(token) and not by the raw token.
TEST_F(SessionTest, StoreKeepsNeitherPasswordsNorTokens) {
  std::string token = Token("K100001");
  auto tx = store_->Begin(false);
  std::optional<kvt::OperatorRecord> op = tx->FindOperator("K100001");
  ASSERT_TRUE(op);
  // rfind from position 0 tests only for a prefix: it returns 0 when pwdhash starts with
  // "$argon2id$" and npos otherwise.
  EXPECT_EQ(op->pwdhash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(op->pwdhash.find("demo123"), std::string::npos);
  EXPECT_FALSE(tx->FindSession(token));
  EXPECT_TRUE(tx->FindSession(kvt::TokenHash(token)));
  // The generic read never hands out the hash.
  kvt::Rows ops = tx->Select(kvt::Table::Operator, kvt::Filter().Eq("USRNBR", "K100001"));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_FALSE(ops[0].count("PWDHASH"));
}

// After the session has been used once, STSCOD is set to "C" directly in the store. From then on
// the open session and a new login both get SVLGN02.
TEST_F(SessionTest, DisabledOperatorCanNeitherLogInNorUseAnOpenSession) {
  std::string token = Token("K102001");
  // Used once, so that the server has the operator at hand.
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n"), token)), "0000000");
  {
    // The braces end the write transaction after Commit, before the next request reaches the
    // server.
    auto tx = store_->Begin(true);
    tx->Update(kvt::Table::Operator, kvt::Filter().Eq("USRNBR", "K102001"), kvt::Row{{"STSCOD", "C"}});
    tx->Commit();
  }
  EXPECT_EQ(Errcod(Client().Send("SYPAMPRJ", Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n"), token)), "SVLGN02");
  // Login returns an empty token on refusal, and LastLogin keeps the reply that carries the code.
  EXPECT_TRUE(Client().Login("K102001").empty());
  EXPECT_EQ(Errcod(Client().LastLogin()), "SVLGN02");
}

// Two instances on one store file: what one of them knows of a session
// never outlives what the store says.
class SharedStoreSessionTest : public SessionTest {
 protected:
  // Returns path_, the file that the second store in SetUp also opens, so both instances share one
  // database.
  std::string DbPath() override { return path_; }
  // The base SetUp runs first. A second SqliteStore and TreasuryServer are then opened on path_,
  // bound and started on their own port, and otherClient_ talks to that port.
  void SetUp() override {
    SessionTest::SetUp();
    otherStore_ = std::make_unique<kvt::SqliteStore>(path_);
    other_ = std::make_unique<kvt::TreasuryServer>(*otherStore_, Config());
    other_->Bind(Listen());
    other_->Start();
    otherClient_ = std::make_unique<TreasuryClientForTest>(other_->Port());
  }
  // Stops the second server before the base teardown. It then resets server_, store_ and
  // otherStore_ so that no handle on the file is left open when the database and its -wal and -shm
  // files are removed.
  void TearDown() override {
    other_->Stop();
    SessionTest::TearDown();
    server_.reset();
    store_.reset();
    otherStore_.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  }

  // The process id in the file name keeps test processes running in parallel from sharing one
  // file.
  std::string path_ = (std::filesystem::temp_directory_path() / ("kvsession-" + std::to_string(::getpid()) + ".db"))
                          .string();
  // otherStore_ is the second connection to path_, other_ is the server built on it, and
  // otherClient_ sends requests to other_.
  std::unique_ptr<kvt::SqliteStore> otherStore_;
  std::unique_ptr<kvt::TreasuryServer> other_;
  std::unique_ptr<TreasuryClientForTest> otherClient_;
};

// Each token is first used on the other instance. The change is then made through the first server
// or directly in the store, and the other instance must apply it on its next request. A logged-off
// token gets SVSSN01, a disabled operator SVLGN02, a renamed right SVAUT01, and exactly 8 * 3600
// seconds later SVSSN02.
TEST_F(SharedStoreSessionTest, ALogoffADisabledOperatorOrARightTakenAwayHoldsOnTheOtherInstanceAtOnce) {
  QLIniPlus q = Packet("[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  // Each token is used on the other instance first, so that it keeps the
  // session's operator.
  std::string leaving = Token("K100001");
  std::string staying = Token("K100001");
  std::string disabled = Token("K102001");
  for (const std::string& token : {leaving, staying, disabled})
    EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", q, token)), "0000000");

  // The logoff goes to the first server; the refusal is checked on the other.
  EXPECT_EQ(Errcod(Client().Send("SYUSRLGF", QLIniPlus(), leaving)), "0000000");
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", q, leaving)), "SVSSN01");
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", q, staying)), "0000000");

  {
    auto tx = store_->Begin(true);
    tx->Update(kvt::Table::Operator, kvt::Filter().Eq("USRNBR", "K102001"), kvt::Row{{"STSCOD", "C"}});
    tx->Commit();
  }
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", q, disabled)), "SVLGN02");

  // A right taken away holds at once too.
  QLIniPlus underAp14 = Packet("[SYCOMSRCX]\nUSECOD=AP14\n[SYPAMNBRY]\nPAMROT=APBNKTYP\n");
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", underAp14, staying)), "0000000");
  {
    auto tx = store_->Begin(true);
    // The right row is not deleted. Its USECOD is changed to AP14X, so the operator no longer
    // holds AP14.
    tx->Update(kvt::Table::OperatorRight, kvt::Filter().Eq("USRNBR", "K100001").Eq("USECOD", "AP14"),
               kvt::Row{{"USECOD", "AP14X"}});
    tx->Commit();
  }
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", underAp14, staying)), "SVAUT01");

  // A session past its lifetime is refused even where it was used a moment ago.
  now_ += 8 * 3600;
  EXPECT_EQ(Errcod(otherClient_->Send("SYPAMPRJ", q, staying)), "SVSSN02");
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// With the server's real password cost, many operators logging in at once
// all get in: each verification needs much memory, so they take turns.
class ConcurrentLoginTest : public ServerTest {
 protected:
  // Seeds an in-memory store with PasswordCost::Interactive before Start. ASSERT_TRUE ends SetUp
  // if the seed fails to load.
  void SetUp() override {
    store_ = std::make_unique<kvt::SqliteStore>(":memory:");
    ASSERT_TRUE(kvt::LoadSeed(*store_, DemoDir(), kvt::PasswordCost::Interactive));
    Start();
  }
};

// 16 threads each build their own client on server_->Port() and log in. Odd i uses K100001 and
// even i uses K101002. Each thread writes only tokens[i], so the vector needs no lock.
TEST_F(ConcurrentLoginTest, SimultaneousLoginsAllSucceed) {
  constexpr int kClients = 16;
  std::vector<std::string> tokens(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      TreasuryClientForTest client(server_->Port());
      tokens[i] = client.Login(i % 2 ? "K100001" : "K101002");
    });
  // Every thread is joined before the check, so each slot has been written.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kClients; ++i) EXPECT_FALSE(tokens[i].empty()) << "client " << i;
}

}  // namespace
}  // namespace kvtest
