#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/TxContext.h"

namespace kvt {

using TxHandler = std::function<void(TxContext&)>;

// The right a transaction checks before it may change anything. Every
// writing transaction names one; reading ones check the usage code only
// when the request carries one.
enum class RightCheck {
  Undeclared,
  // Changes nothing an operator is accountable for: the login, the logoff
  // (it ends the caller's own session), and every reading transaction.
  None,
  // The usage code of "SYCOMSRCX": the request must carry one, and the
  // operator must hold it.
  RequestUsage,
  // The usage code each business named in the request was entered under;
  // the handler checks it per business (TxContext::RequireRight).
  BusinessUsage,
  // The approval right on each business the request names: an approver
  // (user type 2) holding the usage code the business was entered under;
  // the handler checks it per business (BusinessFlow::Decide).
  Approval,
  // Writes only data of the operator's own that no business uses yet (an
  // uploaded attachment); the business that takes it up checks its right.
  OwnData,
};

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
  TxHandler prepare{};
  RightCheck right = RightCheck::Undeclared;
};

// Transaction code to handler.
class TxRegistry {
 public:
  // Raises std::logic_error for a writing transaction that names no right,
  // so that none can be added without one.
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
void RegisterApprovalTx(TxRegistry& registry);
void RegisterAttachmentTx(TxRegistry& registry);
void RegisterQueryTx(TxRegistry& registry);
void RegisterCentralTx(TxRegistry& registry);
void RegisterResendTx(TxRegistry& registry);
void RegisterPrintTx(TxRegistry& registry);

}  // namespace kvt
