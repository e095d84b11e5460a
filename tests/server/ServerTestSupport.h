#pragma once

// An in-process kvtreasury on a free loopback port, with the demo data in
// an in-memory store and a clock the test moves, plus a client that speaks
// the packet contract. Test sources hold GBK literals, as the wire does.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>  // steady_clock; <chrono> itself does not build with a GBK execution set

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

// The bytes of a POST whose headers carry `framing` ("Content-Length: 10",
// "Transfer-Encoding: chunked") and, when given, the token.
inline std::string PostHead(const std::string& path, const std::string& token, const std::string& framing) {
  std::string head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n" + framing + "\r\n";
  if (!token.empty()) head += "Authorization: Bearer " + token + "\r\n";
  return head + "\r\n";
}

inline std::string PostWithLength(const std::string& path, const std::string& token, const std::string& body) {
  return PostHead(path, token, "Content-Length: " + std::to_string(body.size())) + body;
}

// A bare TCP connection from a chosen loopback address, for requests sent
// in pieces, slowly, or not at all.
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    connected_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected_; }

  // False once the server has closed the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // The status of the answer that arrives within `seconds` (its body in
  // `body`), or 0 when none does.
  int Answer(double seconds, std::string* body = nullptr) {
    std::string got;
    const auto until = Until(seconds);
    for (;;) {
      size_t end = got.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t at = got.find("Content-Length: ");
        if (at == std::string::npos) at = got.find("content-length: ");
        size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
        if (got.size() >= end + 4 + length) {
          if (body) *body = got.substr(end + 4, length);
          return got.rfind("HTTP/1.", 0) == 0 && got.size() > 12 ? std::stoi(got.substr(9, 3)) : 0;
        }
      }
      if (!Wait(until)) return 0;
      char buffer[65536];
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return 0;
      got.append(buffer, static_cast<size_t>(n));
    }
  }

  // True when the server closes the connection within `seconds`, whatever
  // it says before that.
  bool ClosedWithin(double seconds) {
    const auto until = Until(seconds);
    for (;;) {
      if (!Wait(until)) return false;
      char buffer[4096];
      if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
    }
  }

 private:
  static std::chrono::steady_clock::time_point Until(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  }

  bool Wait(std::chrono::steady_clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
  }

  int fd_ = -1;
  bool connected_ = false;
};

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

  virtual kvt::ListenOptions Listen() { return kvt::ListenOptions{}; }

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
    server_->Bind(Listen());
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
