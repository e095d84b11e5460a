#pragma once

#include "core/QLProperty.h"
#include "core/QLString.h"
#include "payment/PaymentMessages.h"

// The pay type a payment has unless it says otherwise: a payment to
// another company ("202").
inline constexpr const char* kDefaultPayType = "202";

// The keys of a capital plan item, as a payment record and a batch row
// carry them.
inline constexpr const char* kCapitalPlanKeys[] = {"PLNNBR", "ITMNBR", "ITMNAM", "PLCNBR", "PLCNAM"};

// What a single payment record holds beside its entry fields, and how the
// record is completed from it. The window binds its fields to the record
// (business/RecordBinding.h); this class keeps the rest: the record an
// opener gave to change, the payer account's details, the saved payee the
// payee came from and the capital plan item. No window, no server.
class TPaymentRecord {
 public:
  // The mode the window runs in; `opened` is the record an opener gave to
  // change (modes Change and BatchEdit) and is ignored in the others.
  void Open(TPaymentMode mode, const QLProperty& opened);
  // A record given to change: its own keys (a batch row's number, a stored
  // business's number) stay in every record built from it.
  bool Changes() const { return mode_ == TPaymentMode::Change || mode_ == TPaymentMode::BatchEdit; }
  const QLProperty& Opened() const { return opened_; }
  // What the fields are written over: the record to change, or nothing.
  QLProperty Base() const { return Changes() ? opened_ : QLProperty(); }

  // The payer account's details (ACBNKQYRZ: number, currency, sequence,
  // client ...); empty until the account was looked up.
  QLProperty Payer;
  // The sequence (RCTSEQ) of the saved payee the payee fields came from.
  QLString PayeeSequence;

  // The capital plan: whether plans are in use, and whether a combo box
  // chooses the item (the item is then a field of the record, not Plan).
  bool PlanInUse = false;
  bool PlanCombo = false;
  // The chosen item, under kCapitalPlanKeys.
  QLProperty Plan;
  // The item as the plan field shows it: "name (code)"; "" without one.
  QLString PlanText() const;
  // An item chosen from the customer's items, known by code and name.
  void ChoosePlanItem(const QLString& code, const QLString& name);

  // Adds to `record` what no field holds: the payer's currency (CCYNBR),
  // account sequence (ACTSEQ) and client (CLTNBR), where the record to
  // change fills the gaps when the payer is that record's own account
  // (`openersAccount`); the payee's sequence; the plan item when plans are
  // in use without the combo box; an empty SETNBR (the operator has
  // confirmed no warning yet); RECNUM "1" unless the record has one.
  void Complete(QLProperty& record, bool openersAccount) const;
  // Takes from a record to change what no field holds: the payer's
  // currency, sequence and client, the payee's sequence, the plan item.
  void TakeFrom(const QLProperty& record);
  // Forgets the payee and the plan item, for the next payment.
  void ClearPayee();

 private:
  TPaymentMode mode_ = TPaymentMode::Entry;
  QLProperty opened_;
};
