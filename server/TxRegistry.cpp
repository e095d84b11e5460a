/*
 * Holds the table from transaction code to spec: Add checks and stores each spec, Find looks one
 * up, and Codes lists them. BuildTreasuryRegistry fills one registry from every group's register
 * function, so a writing spec that names no right, or a code registered twice, makes the build
 * throw std::logic_error.
 */
#include "server/TxRegistry.h"

#include <stdexcept>

namespace kvt {

void TxRegistry::Add(std::string code, TxSpec spec) {
  if (spec.right == RightCheck::Undeclared) {
    if (spec.writes) throw std::logic_error("writing transaction " + code + " names no right to check");
    // A reading transaction left undeclared is stored as needing no right.
    spec.right = RightCheck::None;
  }
  // Two files registering one code would leave whichever ran last; a
  // transaction has one handler.
  if (specs_.count(code) != 0) throw std::logic_error("transaction " + code + " is registered twice");
  specs_[std::move(code)] = std::move(spec);
}

const TxSpec* TxRegistry::Find(std::string_view code) const {
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  auto it = specs_.find(code);
  return it == specs_.end() ? nullptr : &it->second;
}

std::vector<std::string> TxRegistry::Codes() const {
  std::vector<std::string> codes;
  // The codes come out sorted, since specs_ is a std::map.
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
  RegisterCentralTx(registry);
  RegisterResendTx(registry);
  RegisterPrintTx(registry);
  return registry;
}

}  // namespace kvt
