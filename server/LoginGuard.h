#pragma once

#include <cstdint>
#include <string>

#include "server/Store.h"

namespace kvt {

// Wrong passwords slow down further attempts, per user number and per
// client address, and enough of them lock the login until the lock ends or
// an administrator lifts it (kvtreasury --unlock). A refused attempt costs
// no password check. The records live in the store, so that a restart does
// not forgive them and the command line can lift them while the server runs.
struct LoginPolicy {
  int64_t freeFailures;  // failures before any wait
  int64_t lockAfter;     // failures that lock for lockSeconds
  int64_t maxWait;       // longest wait before the lock, in seconds (it doubles with each failure)
  int64_t lockSeconds;
  int64_t forgetAfter;   // seconds after the last failure that clear the count
};

// A user number: three tries, then 1, 2, 4 ... seconds, locked at the tenth.
inline constexpr LoginPolicy kUserLoginPolicy{3, 10, 60, 30 * 60, 24 * 3600};
// An address (a branch's counters may share one): more room, and the count
// is forgotten sooner.
inline constexpr LoginPolicy kAddressLoginPolicy{10, 50, 60, 30 * 60, 3600};

// Raises TxFailure (SVLGN03) while the user number or the address has to wait.
void AdmitLogin(StoreTransaction& store, int64_t now, const std::string& usrnbr, const std::string& address);
// Counts a wrong password (or an unknown user number) against both.
void RecordLoginFailure(StoreTransaction& store, int64_t now, const std::string& usrnbr, const std::string& address);
// A right password clears the user number's count; the address keeps its
// own, so that one good account cannot reset a guesser's address.
void RecordLoginSuccess(StoreTransaction& store, const std::string& usrnbr);
// Lifts the lock and clears the count of a user number or an address;
// false when nothing was kept for it.
bool LiftLoginLock(StoreTransaction& store, const std::string& userOrAddress);
// Drops records that no longer hold anything back.
void ForgetLoginFailures(StoreTransaction& store, int64_t now);

}  // namespace kvt
