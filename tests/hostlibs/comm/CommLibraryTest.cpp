// The communication library against a scripted HTTP server: what goes on
// the wire, what comes back, and how it fails.
#include <httplib.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/QLIniPlus.h"
#include "tests/hostlibs/comm/CommLibraryTestSupport.h"
#include "tests/hostlibs/comm/ScriptedHttpServer.h"
#include "tests/hostlibs/comm/TestCertificate.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;

namespace {

// Sets SYCOMRETZ/ERRCOD on top of whatever fields `extra` carries and serializes the result as
// XML. `extra` is taken by value, so the caller's packet keeps no ERRCOD.
std::string ReplyPacket(const std::string& errcod, QLIniPlus extra = QLIniPlus()) {
  extra.SetValue("SYCOMRETZ", "ERRCOD", errcod, 0);
  return extra.ToXml();
}

// A successful login reply whose SSNTKN field holds `token`. The library takes the session token
// from this field.
std::string LoginReply(const std::string& token) {
  QLIniPlus p;
  p.SetValue("SYUSRLGNZ", "SSNTKN", token, 0);
  p.SetValue("SYUSRLGNZ", "USRNBR", "K101001", 0);
  return ReplyPacket("0000000", p);
}

class CommLibraryTest : public ::testing::Test {
 protected:
  // Every test starts from isolated settings with the library on the fixture's scripted server, a
  // 2 s read timeout and one retry. Init returns an empty string on success.
  void SetUp() override {
    IsolateCommSettings();
    ASSERT_EQ(lib_.Init("URL=" + server_.Url() + " ;READ_TIMEOUT_MS=2000 ;RETRIES=1"), "");
  }
  QLComLibrary lib_;
  ScriptedHttpServer server_;
};

}  // namespace

TEST_F(CommLibraryTest, ExchangePostsThePacketAndReturnsTheReply) {
  const std::string request = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><elXmlIniPlus/>";
  server_.Reply(ReplyPacket("0000000"));
  auto r = lib_.Send("APPAYSAV", request);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.reply, ReplyPacket("0000000"));

  auto seen = server_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/tx/APPAYSAV");
  EXPECT_EQ(seen[0].body, request);
  EXPECT_EQ(seen[0].Header("authorization"), "");  // nobody logged in
  // Each exchange carries a request id of 32 lowercase hex characters.
  const std::string id = seen[0].Header("x-kv-request-id");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(CommLibraryTest, LoginTokenTravelsWithEveryExchangeUntilLogoff) {
  server_.Reply(LoginReply("tok-123"));
  auto login = lib_.Call(lib_.commLogin, "SYUSRLGN", "<login/>");
  ASSERT_TRUE(login.ok) << login.error;
  // The host gets the token back with the rest of the login reply.
  EXPECT_NE(login.reply.find("tok-123"), std::string::npos);
  EXPECT_NE(lib_.Info().find("SESSION=Y"), std::string::npos);
  // Info reports that a session is open but never shows the token itself.
  EXPECT_EQ(lib_.Info().find("tok-123"), std::string::npos);

  lib_.Send("APPAYSAV", "<a/>");
  // A refused login does not drop the session that is open.
  QLIniPlus refusedToken;
  refusedToken.SetValue("SYUSRLGNZ", "SSNTKN", "never-used", 0);
  server_.Reply(ReplyPacket("SVLGN01", refusedToken));
  // The refused login still counts as ok, because the exchange itself succeeded; its packet with
  // SVLGN01 is the reply, and its token is not taken up.
  EXPECT_TRUE(lib_.Call(lib_.commLogin, "SYUSRLGN", "<login/>").ok);
  lib_.Send("APPAYSAV", "<b/>");
  lib_.Call(lib_.commLogoff, "SYUSRLGF", "<c/>");
  lib_.Send("APPAYSAV", "<d/>");

  auto seen = server_.Requests();
  // Requests in order: the first login, <a/>, the refused login, <b/>, the logoff (still carrying
  // the token), then <d/> after it.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].Header("authorization"), "");
  EXPECT_EQ(seen[1].Header("authorization"), "Bearer tok-123");
  EXPECT_EQ(seen[2].Header("authorization"), "");  // a login never carries a token
  EXPECT_EQ(seen[3].Header("authorization"), "Bearer tok-123");
  EXPECT_EQ(seen[4].Header("authorization"), "Bearer tok-123");
  EXPECT_EQ(seen[5].Header("authorization"), "");
  EXPECT_NE(lib_.Info().find("SESSION=N"), std::string::npos);

  // Release forgets a session too.
  server_.Reply(LoginReply("tok-456"));
  lib_.Call(lib_.commLogin, "SYUSRLGN", "<login/>");
  // release returns 0 and drops the token, so the next exchange goes without authorization.
  EXPECT_EQ(lib_.release(), 0);
  lib_.Send("APPAYSAV", "<e/>");
  EXPECT_EQ(server_.Requests().back().Header("authorization"), "");
}

TEST_F(CommLibraryTest, ARetryRepeatsTheRequestIdAndANewSubmissionDoesNot) {
  // The first attempt is closed unanswered, so the single retry sends it again. The second Send is
  // a new submission, which makes three requests in all.
  server_.Push({ScriptedHttpServer::Action::Close});
  server_.Reply(ReplyPacket("0000000"));
  auto r = lib_.Send("APPAYSAV", "<a/>");
  ASSERT_TRUE(r.ok) << r.error;
  lib_.Send("APPAYSAV", "<a/>");

  auto seen = server_.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Header("x-kv-request-id"), seen[1].Header("x-kv-request-id"));
  EXPECT_EQ(seen[0].body, seen[1].body);
  EXPECT_NE(seen[1].Header("x-kv-request-id"), seen[2].Header("x-kv-request-id"));

  // Ids of many submissions never repeat.
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) lib_.Send("APPAYSAV", "<a/>");
  for (const auto& s : server_.Requests()) ids.insert(s.Header("x-kv-request-id"));
  // The 2 ids seen above plus 20 new submissions give 22 distinct ids.
  EXPECT_EQ(ids.size(), 22u);
}

// A submission whose reply did not come in time may have been done: it goes
// again under the same id, which the server answers with the first outcome.
// The caller may name the id of its next submission (a resend after an
// unknown outcome); that id serves that submission only.
TEST_F(CommLibraryTest, ATimedOutSubmissionGoesAgainUnderItsIdAndTheCallerMayNameTheNextId) {
  ScriptedHttpServer slow;
  // The first request gets no answer. With a 300 ms timeout and one retry, the second attempt goes
  // under the same id and receives the queued reply.
  slow.Push({ScriptedHttpServer::Action::Silent});
  slow.Reply(ReplyPacket("0000000"));
  ASSERT_EQ(lib_.Init("URL=" + slow.Url() + " ;READ_TIMEOUT_MS=300 ;RETRIES=1"), "");
  auto r = lib_.Send("APPAYSAV", "<a/>");
  ASSERT_TRUE(r.ok) << r.error;
  auto seen = slow.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header("x-kv-request-id"), seen[1].Header("x-kv-request-id"));

  // requestExt with kQLComExtNextRequestId names the id of the next submission only and returns 0
  // when the id is taken.
  EXPECT_EQ(lib_.requestExt(true, kQLComExtNextRequestId, "resend-0001", "", "", "", "", "", 0, nullptr, nullptr), 0);
  ASSERT_TRUE(lib_.Send("APPAYSAV", "<a/>").ok);
  ASSERT_TRUE(lib_.Send("APPAYSAV", "<a/>").ok);
  seen = slow.Requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].Header("x-kv-request-id"), "resend-0001");
  // The submission after that gets a fresh id again.
  EXPECT_NE(seen[3].Header("x-kv-request-id"), "resend-0001");

  // Only ids the server's header takes; an empty one forgets a given id.
  for (const char* bad : {"short", "has blank 0001", "x\r\nX-Evil: 1", "semi;colon-0001"})
    EXPECT_EQ(lib_.requestExt(true, kQLComExtNextRequestId, bad, "", "", "", "", "", 0, nullptr, nullptr), -1) << bad;
  EXPECT_EQ(lib_.requestExt(true, kQLComExtNextRequestId, "forgotten-0001", "", "", "", "", "", 0, nullptr, nullptr), 0);
  // An empty id clears the one named just before, so the next submission gets a generated id.
  EXPECT_EQ(lib_.requestExt(true, kQLComExtNextRequestId, "", "", "", "", "", "", 0, nullptr, nullptr), 0);
  ASSERT_TRUE(lib_.Send("APPAYSAV", "<a/>").ok);
  EXPECT_NE(slow.Requests().back().Header("x-kv-request-id"), "forgotten-0001");
}

// Each row gets a fresh server, with its own settings appended after the defaults. The
// expectations (a 300 ms message, one request under RETRIES=0, a closed port replacing URL) rely
// on the later value taking effect. Requests counted: none when the server is down or the code is
// refused before sending, two when one retry follows.
TEST_F(CommLibraryTest, FailuresGiveAClearTextAndNoReply) {
  const kvtest::TClosedPort closed;
  struct Row {
    const char* label;
    std::vector<ScriptedHttpServer::Step> script;
    std::string settings;
    std::string code;
    std::string error;
    size_t requests;
  } rows[] = {
      {"server down", {}, "URL=http://127.0.0.1:" + std::to_string(closed.Port()), "APPAYSAV",
       "Cannot connect to the treasury server http://127.0.0.1:", 0},
      {"server never answers", {{ScriptedHttpServer::Action::Silent}, {ScriptedHttpServer::Action::Silent}},
       "READ_TIMEOUT_MS=300", "APPAYSAV", "did not answer APPAYSAV within 300 ms.", 2},
      {"connection dropped twice", {{ScriptedHttpServer::Action::Close}, {ScriptedHttpServer::Action::Close}}, "",
       "APPAYSAV", "closed the connection before answering APPAYSAV.", 2},
      {"no retry when switched off", {{ScriptedHttpServer::Action::Close}}, "RETRIES=0", "APPAYSAV",
       "closed the connection before answering APPAYSAV.", 1},
      {"status without a packet", {{ScriptedHttpServer::Action::Reply, 404, "Not Found"}}, "", "APPAYSAV",
       "answered APPAYSAV with HTTP status 404.", 1},
      {"code that is no path", {}, "", "../admin", "Invalid transaction code \"../admin\".", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ScriptedHttpServer server;
    for (const auto& step : row.script) server.Push(step);
    ASSERT_EQ(lib_.Init("URL=" + server.Url() + " ;READ_TIMEOUT_MS=2000 ;RETRIES=1 ;" + row.settings), "");
    auto r = lib_.Send(row.code, "<a/>");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(row.error), std::string::npos) << r.error;
    EXPECT_TRUE(r.reply.empty());
    EXPECT_EQ(server.Requests().size(), row.requests);
  }
}

// ok means only that an answer arrived. A status-200 body is returned verbatim even when it is
// empty or not XML, and a packet comes back as the reply even under another status such as 401.
TEST_F(CommLibraryTest, WhateverTheServerAnswersWithAPacketOrStatus200IsTheReply) {
  struct Row {
    const char* label;
    int status;
    std::string body;
  } rows[] = {
      {"garbage", 200, "garbage \x01\xff"},
      {"empty", 200, ""},
      {"packet with another status", 401, ReplyPacket("SVSSN01")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    server_.Reply(row.body, row.status);
    auto r = lib_.Send("APPAYSAV", "<a/>");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.reply, row.body);
  }
}

TEST_F(CommLibraryTest, SettingsThatWouldExposeTheSessionAreRefused) {
  std::string error = lib_.Init("URL=http://10.1.2.3:8380");
  EXPECT_NE(error.find("must be reached with https://"), std::string::npos) << error;
  // The settings before stay in force.
  server_.Reply(ReplyPacket("0000000"));
  EXPECT_TRUE(lib_.Send("APPAYSAV", "<a/>").ok);
  EXPECT_EQ(lib_.Init("URL=https://treasury.example:8443"), "");
}

TEST_F(CommLibraryTest, TestComAndTheExtensionCallReachTheServer) {
  char error[kQLComErrorTextSize] = {};
  server_.Reply("ok\n");
  // testCom sends GET /health and writes any failure text into `error`, a buffer of
  // kQLComErrorTextSize.
  EXPECT_TRUE(lib_.testCom("", 0, error)) << error;
  EXPECT_EQ(server_.Requests().back().path, "/health");
  EXPECT_EQ(server_.Requests().back().method, "GET");

  server_.Reply("pong", 200);
  char* reply = nullptr;
  int length = 0;
  const std::string body = "x";
  // Without the extension flag, requestExt sends the given method, path and body as they stand and
  // returns the HTTP status. The reply block it allocates goes back through freeBlock.
  EXPECT_EQ(lib_.requestExt(false, 0, "POST", "/echo", "", "", "", body.c_str(), 1, &reply, &length), 200);
  EXPECT_EQ(std::string(reply, length), "pong");
  lib_.freeBlock(reply);
  EXPECT_EQ(server_.Requests().back().body, "x");

  const kvtest::TClosedPort closed;
  ASSERT_EQ(lib_.Init("URL=http://127.0.0.1:" + std::to_string(closed.Port())), "");
  // The buffer is cleared so that the check reads only this call's text.
  std::memset(error, 0, sizeof error);
  EXPECT_FALSE(lib_.testCom("", 0, error));
  EXPECT_NE(std::string(error).find("Cannot connect"), std::string::npos);

  char number[kQLComAttachNumberSize] = {};
  std::memset(error, 0, sizeof error);
  // The attachment upload against the closed port fails and leaves some text in `error`.
  EXPECT_FALSE(lib_.uploadAttachFile("a.pdf", "x", 1, number, error));
  EXPECT_NE(std::string(error), "");
}

class CommLibraryTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolateCommSettings();
  }
  // The server is stopped and its thread joined only when Start ran, since server_ stays null
  // otherwise.
  void TearDown() override {
    if (server_) {
      server_->stop();
      thread_.join();
    }
  }
  // A TLS server on loopback whose certificate names `altName`.
  std::string Start(const std::string& altName) {
    const std::string cert = dir_ / "cert.pem", key = dir_ / "key.pem";
    EXPECT_TRUE(WriteTestCertificate(cert, key, altName));
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    server_->Post(R"(/tx/(\w+))", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(ReplyPacket("0000000"), "text/xml");
    });
    // bind_to_any_port picks a free port on loopback; listening runs on its own thread. WaitFor
    // keeps a test from connecting before the server runs.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    EXPECT_TRUE(kvtest::WaitFor([&] { return server_->is_running(); })) << "the TLS server did not start";
    return cert;
  }
  kvtest::TTempDir dir_{"kv-comm-tls"};
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  QLComLibrary lib_;
};

// Without CA_FILE the test certificate is not trusted. Naming it as CA_FILE makes the same server
// trusted, and the reply comes through.
TEST_F(CommLibraryTlsTest, CertificatesAreVerified) {
  const std::string cert = Start("IP:127.0.0.1");
  const std::string url = "URL=https://127.0.0.1:" + std::to_string(port_) + " ;RETRIES=0";

  ASSERT_EQ(lib_.Init(url), "");
  auto untrusted = lib_.Send("APPAYSAV", "<a/>");
  EXPECT_FALSE(untrusted.ok);
  EXPECT_NE(untrusted.error.find("is not trusted"), std::string::npos) << untrusted.error;

  ASSERT_EQ(lib_.Init(url + " ;CA_FILE=" + cert), "");
  auto trusted = lib_.Send("APPAYSAV", "<a/>");
  EXPECT_TRUE(trusted.ok) << trusted.error;
  EXPECT_EQ(trusted.reply, ReplyPacket("0000000"));
}

// Even a trusted certificate is refused when its name differs from the host in the URL.
TEST_F(CommLibraryTlsTest, ACertificateForAnotherNameIsRefused) {
  const std::string cert = Start("DNS:treasury.example");
  ASSERT_EQ(lib_.Init("URL=https://127.0.0.1:" + std::to_string(port_) + " ;RETRIES=0 ;CA_FILE=" + cert), "");
  auto r = lib_.Send("APPAYSAV", "<a/>");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("is not issued for 127.0.0.1"), std::string::npos) << r.error;
}
