#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "hostlibs/comm/CommSettings.h"

// The communication library's client of the treasury server:
//   POST /tx/<TRANSACTION>, body the request packet's XML form (GBK),
//   "Authorization: Bearer <token>" once logged in,
//   "X-KV-Request-Id: <id>", one fresh random id per submission, repeated
//   unchanged when the client itself sends the submission again after a
//   lost connection, so that the server answers a retry with the stored
//   reply instead of doing the business twice.
// The login's reply carries the session token in "SYUSRLGNZ" `SSNTKN`; the
// client keeps it until the logoff, Release or a new login.
//
// One object serves every thread of the host; each exchange opens its own
// connection, so a slow exchange on one thread never blocks another.
class TreasuryClient {
 public:
  enum class Kind { Business, Login, Logoff };

  // Loads the settings (see CommSettings.h) with `initText` over them.
  // `resetSession` forgets the token. False with a text in `error` when a
  // setting is unusable; the previous settings then stay.
  bool Configure(std::string_view initText, bool resetSession, std::string& error);

  // One submission. True with the server's reply body in `reply` when the
  // server answered with a packet (whatever its result code) or with status
  // 200; false with a text for the operator in `error` otherwise.
  bool Exchange(Kind kind, std::string_view transaction, std::string_view request, std::string& reply,
                std::string& error);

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

  // The id of each new submission; tests may replace the source.
  static std::string NewRequestId();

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

  std::mutex mutex_;
  std::optional<CommSettings> settings_;
  std::string token_;
};

// The process-wide client behind the library's entries.
TreasuryClient& LibraryClient();
