#include "server/TxRegistry.h"

#include <stdexcept>

namespace kvt {

void TxRegistry::Add(std::string code, TxSpec spec) {
  if (spec.right == RightCheck::Undeclared) {
    if (spec.writes) throw std::logic_error("writing transaction " + code + " names no right to check");
    spec.right = RightCheck::None;
  }
  specs_[std::move(code)] = std::move(spec);
}

const TxSpec* TxRegistry::Find(std::string_view code) const {
  auto it = specs_.find(code);
  return it == specs_.end() ? nullptr : &it->second;
}

std::vector<std::string> TxRegistry::Codes() const {
  std::vector<std::string> codes;
  for (const auto& [code, spec] : specs_) codes.push_back(code);
  return codes;
}

TxRegistry BuildTreasuryRegistry() {
  TxRegistry registry;
  RegisterSessionTx(registry);
  RegisterAccountTx(registry);
  RegisterCustomerTx(registry);
  RegisterReferenceTx(registry);
  RegisterPlanTx(registry);
  RegisterPaymentTx(registry);
  RegisterPayerAccountTx(registry);
  RegisterApprovalTx(registry);
  RegisterAttachmentTx(registry);
  RegisterQueryTx(registry);
  RegisterPrintTx(registry);
  return registry;
}

}  // namespace kvt
