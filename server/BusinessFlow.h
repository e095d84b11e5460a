#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "server/Store.h"
#include "server/TxContext.h"

namespace kvt {

// The life of a business:
//   entered -> awaiting approval -> approved -> sent to bank -> succeeded
//                               \-> refused               \-> failed -> sent to bank (re-send)
//   entered, awaiting approval  -> cancelled
// A centralised payment starts as an application that the head office
// accepts (completing the payer) or refuses before any approval:
//   applied -> awaiting approval | refused | cancelled
// Refused, cancelled and succeeded are final.
enum class BusinessState { Entered, AwaitingApproval, Approved, Refused, Cancelled, SentToBank, Succeeded, Failed,
                           Applied };
// The last state of the enumeration, for loops over all of them.
inline constexpr BusinessState kLastBusinessState = BusinessState::Applied;

// Stored form ("AWAITING" ...) and the status code shown to operators
// (group "APOPTSTU").
std::string_view StateName(BusinessState state);
std::string_view StateDisplayCode(BusinessState state);
std::optional<BusinessState> StateFromName(std::string_view name);

bool TransitionAllowed(BusinessState from, BusinessState to);

struct NewBusiness {
  std::string cltnbr, oprtyp, usecod, ccynbr, cltacc, revacc, revnam, refnbr, dupkey, reqkey;
  std::string bnktyp;  // bank type of the payer account
  int64_t amountCents = 0;
  Row fields;  // the submitted record as it came
};

// Business rules over the store, shared by every transaction that creates
// or moves a business.
class BusinessFlow {
 public:
  explicit BusinessFlow(TxContext& ctx) : ctx_(ctx) {}

  // A new business number: the accounting date as "yymmdd" and a six-digit
  // sequence of that day. Raises TxFailure when the day's numbers run out.
  std::string NewNumber();

  // Stores a business in `initial` state under a new number, entered by the
  // operator, and returns the number. The approval flow of its customer and
  // business type settles how many approvals it needs.
  std::string Create(const NewBusiness& business, BusinessState initial);

  // One approver's decision on a business awaiting approval: an approval
  // completes one step (the last one approves the business), a refusal
  // ends it. Raises TxFailure, nothing written, when the operator may not
  // decide it: not visible (kNotFound), no longer awaiting (kStateConflict),
  // entered by him (kSameOperator), an earlier step his (kApprovedBefore),
  // or he does not approve under the business's usage code
  // (kNoApprovalRight). Returns the state the business is in afterwards.
  BusinessState Decide(const std::string& busnbr, bool approve, std::string_view opinion);

  // Moves a business the operator may see. Refuses transitions the life
  // cycle does not allow and, for approval and refusal, an approver who
  // entered the business himself.
  void Move(const std::string& busnbr, BusinessState to, std::string_view note = {});

 private:
  TxContext& ctx_;
};

// Businesses the operator may see of the same content (`dupkey`) entered on
// `reqdat` that still stand (not refused, cancelled or failed), other than
// `except`.
Rows StandingDuplicates(TxContext& ctx, const std::string& dupkey, const std::string& reqdat,
                        const std::string& except = std::string());

// One step of a business's workflow log, by `usrnbr` at the moment `now`.
void RecordBusinessEvent(StoreTransaction& store, const std::string& busnbr, std::string_view usrnbr,
                         std::string_view action, std::string_view from, std::string_view to, std::string_view note,
                         int64_t now);

// The approvals a business of `amountCents` needs under the flow of its
// customer and business type (one when there is none), and that flow's number.
std::pair<int, std::string> RequiredApprovals(StoreTransaction& store, const std::string& cltnbr,
                                              const std::string& oprtyp, int64_t amountCents);

}  // namespace kvt
