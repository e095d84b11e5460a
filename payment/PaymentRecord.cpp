/*
 * What a payment record holds beside its entry fields: Open keeps the mode and the record an
 * opener gave, Complete writes the payer, payee and plan item into an outgoing record, TakeFrom
 * reads them back out of a record to change, and ClearPayee forgets the payee between payments.
 */
#include "payment/PaymentRecord.h"

namespace {

// The payer's details a payment record carries.
constexpr const char* kPayerKeys[] = {"CCYNBR", "ACTSEQ", "CLTNBR"};

}  // namespace

void TPaymentRecord::Open(TPaymentMode mode, const QLProperty& opened) {
  mode_ = mode;
  opened_ = opened;
}

QLString TPaymentRecord::PlanText() const {
  const QLString code = Plan.GetValue("ITMNBR");
  return code.empty() ? QLString() : Plan.GetValue("ITMNAM") + " (" + code + ")";
}

void TPaymentRecord::ChoosePlanItem(const QLString& code, const QLString& name) {
  // Clearing first leaves PLNNBR, PLCNBR and PLCNAM empty for an item known only by code and name.
  Plan.clear();
  Plan["ITMNBR"] = code;
  Plan["ITMNAM"] = name;
}

void TPaymentRecord::Complete(QLProperty& record, bool openersAccount) const {
  for (const char* key : kPayerKeys) {
    QLString value = Payer.GetValue(key);
    if (value.empty() && openersAccount) value = opened_.GetValue(key);
    // Each payer key is written even when empty, overwriting what the record held.
    record[key] = value;
  }
  record["RCTSEQ"] = PayeeSequence;
  // With the combo box the plan item is a field of the record and is left as it is.
  if (PlanInUse && !PlanCombo)
    for (const char* key : kCapitalPlanKeys) record[key] = Plan.GetValue(key);
  // SETNBR is always reset, so every completed record starts with no warning confirmed.
  record["SETNBR"] = QLString();
  if (record.GetValue("RECNUM").empty()) record["RECNUM"] = "1";
}

void TPaymentRecord::TakeFrom(const QLProperty& record) {
  Payer.clear();
  for (const char* key : kPayerKeys) Payer[key] = record.GetValue(key);
  PayeeSequence = record.GetValue("RCTSEQ");
  for (const char* key : kCapitalPlanKeys) Plan[key] = record.GetValue(key);
}

void TPaymentRecord::ClearPayee() {
  PayeeSequence.clear();
  Plan.clear();
}
