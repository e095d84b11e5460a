#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/Store.h"
#include "server/TxContext.h"

namespace kvt {

// The demo bank behind the direct link. A business approved for the last
// time goes to the bank when its payer account takes direct-link submission
// and its channel is the direct link (or not given); any other business
// waits for its voucher to be printed and carried to the bank by hand.
// The bank settles a payment after the configured delay: it fails when the
// demo's bank rules list the payee account (closed, frozen ...), with the
// bank's code and reason, and succeeds otherwise. Every direct-link status
// change (group DCSTACOD) is kept for the history "DCPAYCHG" lists.

// Who the workflow log and the history name for the bank's own steps.
inline constexpr std::string_view kBankUser = "BANK";

// Direct-link statuses of group "DCSTACOD".
namespace dcstatus {
inline constexpr const char* kWaiting = "0";
inline constexpr const char* kSent = "1";
inline constexpr const char* kAtBank = "2";
inline constexpr const char* kSucceeded = "3";
inline constexpr const char* kFailed = "4";
}  // namespace dcstatus

// True when the approved business goes to the bank over the direct link.
bool GoesOverDirectLink(StoreTransaction& store, const Row& business);

// After the last approval, in the approving request's transaction: hands a
// direct-link business to the bank (settled at once when the delay is
// zero); leaves any other business approved, waiting for its voucher.
void HandToBank(TxContext& ctx, const std::string& busnbr);

// Sends a business the bank reported as failed (state failed, direct-link
// status "4") to the bank again under its own number, as its next attempt
// (direct-link sequence number + two-digit attempt), recording the re-send
// in its direct-link history. False, nothing written, when the business is
// in any other state: a re-send never pays twice.
bool ResendToBank(TxContext& ctx, const Row& business, std::string_view note);

// The attempt a business is at (SNDCNT, at least 1), and the direct-link
// sequence of an attempt: the business number and the attempt in two digits.
int AttemptOf(const Row& business);
std::string AttemptSequence(const std::string& busnbr, int attempt);

// Whether the demo bank fails attempt `attempt` under `rule` (a row of the
// bank rules): a rule ending in failure fails every attempt, or, when FAILS
// is a number above 0, only the first FAILS attempts.
bool BankFails(const Row& rule, int attempt);

// Settles every business at the bank whose time has come, each in a write
// transaction of its own; returns how many were settled.
int SettleDue(TreasuryStore& store, int64_t now);

}  // namespace kvt
