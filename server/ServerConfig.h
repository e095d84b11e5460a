#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/PacketLimits.h"
#include "server/Secrets.h"

namespace kvt {

// Settings of one running server; main() fills them from the command line,
// tests set them directly.
struct ServerConfig {
  PacketLimits limits;
  // Records per page of the lists that page through "SYCONTRSY".
  int pageSize = 20;
  int64_t sessionSeconds = 8 * 3600;
  // How long an instance reuses the operator it loaded for a session (his
  // rights and group scope) at most; 0 loads him on every request. Any
  // change of operators, customers or rights in the store, and the session
  // row itself, are checked on every request regardless.
  int64_t sessionCacheSeconds = 30;
  // Replies kept for idempotent retries; at least a day.
  int64_t replySeconds = 48 * 3600;
  // Fixed accounting date "yyyymmdd"; empty: the server's local date.
  std::string accountingDate;
  // Seconds since the epoch; tests replace it to move time.
  std::function<int64_t()> clock;
  PasswordCost passwordCost = PasswordCost::Interactive;
  // Pause after each stored business row, in microseconds: lets a test stop
  // the process in the middle of a large write. Zero in normal use.
  int debugRowDelayMicros = 0;
  bool accessLog = true;
  // Seconds the bank simulator takes to settle a direct-link payment; zero
  // settles it in the request that hands it over.
  int bankDelaySeconds = 0;

  int64_t Now() const;
};

}  // namespace kvt
