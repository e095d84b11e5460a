#pragma once

// An in-process kvtreasury on a free loopback port, with the demo data in
// an in-memory store and a clock the test moves, plus a client that speaks
// the packet contract. Test sources hold GBK literals, as the wire does.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/QLIniPlus.h"
#include "server/DemoSeed.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"

namespace kvtest {

// The store holds UTF-8; ordinary literals of these sources are GBK.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

inline std::string DemoDir() { return std::string(KV_SERVER_DATA_DIR) + "/demo"; }

// A packet from line-form text ("[S]\nK=V ;K2=V2\n").
inline QLIniPlus Packet(std::string_view lines) {
  QLIniPlus p;
  p.FromString(lines);
  return p;
}

class TreasuryClientForTest {
 public:
  explicit TreasuryClientForTest(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(120, 0); }

  httplib::Result Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
    return http_.Post(path.c_str(), headers, body, "text/xml");
  }

  // Sends a packet; the reply parsed (an empty packet when the body is not one).
  QLIniPlus Send(const std::string& transaction, const QLIniPlus& request, const std::string& token = "",
                 const std::string& requestId = "") {
    return SendRaw(transaction, request.ToXml(), token, requestId);
  }

  QLIniPlus SendRaw(const std::string& transaction, const std::string& body, const std::string& token = "",
                    const std::string& requestId = "") {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    if (!requestId.empty()) headers.emplace("X-KV-Request-Id", requestId);
    auto res = Post("/tx/" + transaction, body, headers);
    QLIniPlus reply;
    if (!res) {
      ADD_FAILURE() << "no answer to " << transaction;
      return reply;
    }
    EXPECT_EQ(res->status, 200) << transaction;
    lastBody_ = res->body;
    try {
      reply.FromXml(res->body);
    } catch (...) {
      ADD_FAILURE() << "reply to " << transaction << " is not a packet";
    }
    return reply;
  }

  // Logs in and returns the token (empty when the login failed).
  std::string Login(const std::string& usrnbr, const std::string& password = "demo123") {
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", usrnbr);
    request.SetValue("SYUSRLGNX", "USRPWD", password);
    QLIniPlus reply = Send("SYUSRLGN", request);
    lastLogin_ = reply;
    return reply.GetValue("SYUSRLGNZ", "SSNTKN");
  }

  const QLIniPlus& LastLogin() const { return lastLogin_; }
  const std::string& LastBody() const { return lastBody_; }
  httplib::Client& Http() { return http_; }

 private:
  httplib::Client http_;
  QLIniPlus lastLogin_;
  std::string lastBody_;
};

inline std::string Errcod(const QLIniPlus& reply) { return reply.GetValue("SYCOMRETZ", "ERRCOD"); }

// One server per test: fresh demo data, a movable clock, small pages.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<kvt::SqliteStore>(DbPath());
    ASSERT_TRUE(kvt::LoadSeed(*store_, DemoDir(), kvt::PasswordCost::Minimal));
    Start();
  }

  void TearDown() override {
    if (server_) server_->Stop();
  }

  virtual std::string DbPath() { return ":memory:"; }

  virtual kvt::ServerConfig Config() {
    kvt::ServerConfig config;
    config.clock = [this] { return now_.load(); };
    config.accountingDate = "20261214";
    config.pageSize = 5;
    config.passwordCost = kvt::PasswordCost::Minimal;
    config.accessLog = false;
    return config;
  }

  void Start() {
    server_ = std::make_unique<kvt::TreasuryServer>(*store_, Config());
    server_->Bind(kvt::ListenOptions{});
    server_->Start();
    client_ = std::make_unique<TreasuryClientForTest>(server_->Port());
  }

  TreasuryClientForTest& Client() { return *client_; }

  // Logs in, failing the test when that does not work.
  std::string Token(const std::string& usrnbr) {
    std::string token = client_->Login(usrnbr);
    EXPECT_FALSE(token.empty()) << "login of " << usrnbr;
    return token;
  }

  QLIniPlus Call(const std::string& transaction, const QLIniPlus& request, const std::string& usrnbr = "K100001") {
    auto it = tokens_.find(usrnbr);
    if (it == tokens_.end()) it = tokens_.emplace(usrnbr, Token(usrnbr)).first;
    return client_->Send(transaction, request, it->second);
  }

  std::atomic<int64_t> now_{1797235200};  // 2026-12-14 08:00 UTC
  std::unique_ptr<kvt::SqliteStore> store_;
  std::unique_ptr<kvt::TreasuryServer> server_;
  std::unique_ptr<TreasuryClientForTest> client_;
  std::map<std::string, std::string> tokens_;
};

}  // namespace kvtest
