#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/TxContext.h"

namespace kvt {

using TxHandler = std::function<void(TxContext&)>;

struct TxSpec {
  TxHandler handler;
  // False only for the login: everything else needs a valid session token.
  bool needsSession = true;
  // True when the transaction writes, so its store transaction is opened
  // for writing from the start.
  bool writes = false;
  // Slow checks run first, in a read-only transaction of their own, so that
  // they do not hold the store's write lock (the login's password check);
  // they hand their findings to the handler through TxContext::Scratch().
  TxHandler prepare;
};

// Transaction code to handler.
class TxRegistry {
 public:
  void Add(std::string code, TxSpec spec);
  const TxSpec* Find(std::string_view code) const;
  std::vector<std::string> Codes() const;

 private:
  std::map<std::string, TxSpec, std::less<>> specs_;
};

// Every transaction this server answers.
TxRegistry BuildTreasuryRegistry();

// The groups of transactions, one source file each.
void RegisterSessionTx(TxRegistry& registry);
void RegisterAccountTx(TxRegistry& registry);
void RegisterCustomerTx(TxRegistry& registry);
void RegisterReferenceTx(TxRegistry& registry);
void RegisterPlanTx(TxRegistry& registry);
void RegisterPaymentTx(TxRegistry& registry);
void RegisterPayerAccountTx(TxRegistry& registry);

}  // namespace kvt
