#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/ServerConfig.h"
#include "server/SessionCache.h"
#include "server/Store.h"
#include "server/TxRegistry.h"

namespace kvt {

// What the HTTP layer hands over from one POST /tx/<TRANSACTION>.
struct TxRequest {
  std::string transaction;
  std::string_view body;       // the XML form, GBK
  std::string token;           // from the Authorization or X-KV-Session header; may be empty
  std::string requestId;       // from X-KV-Request-Id; may be empty
  std::string address;         // the client's network address, for the login's guard
};

struct TxOutcome {
  std::string body;    // the reply's XML form, GBK
  std::string errcod;  // for the access log
  // For the access log: the operator of a valid token (on a failure too),
  // or the user number a login tried; empty otherwise.
  std::string usrnbr;
  bool replayed = false;
};

// Runs one request from bytes to reply bytes: checks the shape, parses,
// converts GBK to UTF-8, then in one store transaction checks the session
// and the usage code, replays a stored reply for a repeated request id of a
// writing transaction, runs the handler and stores the reply with it. A
// writing request is answered only once that transaction is durable. Never
// throws: every failure becomes a reply with a non-zero ERRCOD.
class Dispatcher {
 public:
  Dispatcher(TreasuryStore& store, const TxRegistry& registry, const ServerConfig& config)
      : store_(store), registry_(registry), config_(config), sessions_(config.sessionCacheSeconds) {}

  TxOutcome Handle(const TxRequest& request);

  // Drops expired sessions and stored replies older than the retention.
  void Housekeeping();

 private:
  void Run(const TxRequest& request, TxOutcome& outcome);
  // The operator of the request's token, read in `tx`; raises TxFailure
  // for a missing, expired or unusable session.
  std::shared_ptr<const SessionInfo> Authenticate(StoreTransaction& tx, const std::string& tokenHash, int64_t now,
                                                  TxOutcome& outcome);

  TreasuryStore& store_;
  const TxRegistry& registry_;
  const ServerConfig& config_;
  SessionCache sessions_;
};

// The reply text of a failure, for callers outside a transaction.
std::string FailureReplyXml(std::string_view code, std::string_view messageUtf8, std::string_view detailUtf8);

}  // namespace kvt
