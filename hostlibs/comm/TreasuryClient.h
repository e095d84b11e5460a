#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hostlibs/comm/CommSettings.h"

namespace httplib {
class Client;
}

// The communication library's client of the treasury server:
//   POST /tx/<TRANSACTION>, body the request packet's XML form (GBK),
//   "Authorization: Bearer <token>" once logged in,
//   "X-KV-Request-Id: <id>", one fresh random id per submission (or the one
//   the caller gives for a resend), repeated unchanged when the client
//   itself sends the submission again after a lost connection or a read
//   that timed out, so that the server answers a retry with the stored
//   reply instead of doing the business twice.
// The login's reply carries the session token in "SYUSRLGNZ" `SSNTKN`; the
// client keeps it until the logoff, Release or a new login.
//
// One object serves every thread of the host; each exchange has a
// connection of its own while it runs, so a slow exchange on one thread
// never blocks another. Connections are kept open (keep-alive, with
// TCP_NODELAY so that a request written in two parts is not held back) and
// reused by later exchanges; one that the server has closed meanwhile is
// replaced, and a request lost with it is sent again under the same id.
class TreasuryClient {
 public:
  enum class Kind { Business, Login, Logoff };

  TreasuryClient();
  ~TreasuryClient();
  TreasuryClient(const TreasuryClient&) = delete;
  TreasuryClient& operator=(const TreasuryClient&) = delete;

  // Loads the settings (see CommSettings.h) with `initText` over them.
  // `resetSession` forgets the token. False with a text in `error` when a
  // setting is unusable; the previous settings then stay.
  bool Configure(std::string_view initText, bool resetSession, std::string& error);

  // One submission. True with the server's reply body in `reply` when the
  // server answered with a packet (whatever its result code) or with status
  // 200; false with a text for the operator in `error` otherwise.
  // `requestId` is the id to send the submission under (a resend of one
  // whose outcome stayed unknown); empty for a fresh one.
  bool Exchange(Kind kind, std::string_view transaction, std::string_view request, std::string& reply,
                std::string& error, const std::string& requestId = std::string());

  // A free-form request to the same server with the session token:
  // `method` GET or POST, `path` starting with "/". Returns the HTTP status,
  // or -1 with the error text in `body`.
  int Raw(std::string_view method, std::string_view path, std::string_view requestBody, std::string& body);

  // True when the server's GET /health answers 200.
  bool Test(std::string& error);

  // Forgets the session token.
  void Release();

  // "URL=... ;CONNECT_TIMEOUT_MS=... ;READ_TIMEOUT_MS=... ;RETRIES=... ;SESSION=Y|N";
  // never the token itself.
  std::string Info();

  bool HasSession();

 private:
  struct Answer {
    int status = 0;
    std::string body;
  };
  // Sends with the configured retries; false with the operator's text.
  bool Send(const CommSettings& settings, const std::string& method, const std::string& path,
            std::string_view body, const std::string& token, const std::string& requestId,
            const std::string& what, Answer& answer, std::string& error);
  bool Current(CommSettings& settings, std::string& token, std::string& error);
  // An idle connection made with these settings, or a new one.
  std::unique_ptr<httplib::Client> TakeConnection(const CommSettings& settings, bool& reused);
  void KeepConnection(const CommSettings& settings, std::unique_ptr<httplib::Client> client);

  std::mutex mutex_;
  std::optional<CommSettings> settings_;
  std::string token_;

  // Open connections between exchanges, each with the settings it was made
  // with (a change of settings leaves the older ones unused).
  struct Idle;
  static constexpr size_t kMaxIdle = 8;
  std::mutex idleMutex_;
  std::vector<Idle> idle_;
};

// The process-wide client behind the library's entries.
TreasuryClient& LibraryClient();
