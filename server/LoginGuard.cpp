/*
 * Keeps failed-login counters in the store under two keys, one for the user number and one for the
 * client address. AdmitLogin refuses while either key is inside its wait, and RecordLoginFailure
 * counts against both keys, each under its own policy.
 */
#include "server/LoginGuard.h"

#include <algorithm>

#include "server/ServerCodes.h"
#include "server/TxContext.h"

namespace kvt {
namespace {

std::string UserKey(const std::string& usrnbr) { return "U:" + usrnbr; }
std::string AddressKey(const std::string& address) { return "A:" + address; }

// A missing record never makes a login wait.
bool Waiting(StoreTransaction& store, const std::string& key, int64_t now) {
  std::optional<LoginGuardRecord> r = store.FindLoginGuard(key);
  return r && now < r->lockedUntil;
}

void Count(StoreTransaction& store, const std::string& key, const LoginPolicy& policy, int64_t now) {
  LoginGuardRecord r = store.FindLoginGuard(key).value_or(LoginGuardRecord{});
  // The count resets only when no wait is running and the last failure is older than forgetAfter.
  if (now >= r.lockedUntil && now - r.lastFailure > policy.forgetAfter) r.failures = 0;
  ++r.failures;
  r.lastFailure = now;
  int64_t wait = 0;
  // Under the user policy, failures 3 to 8 wait 1, 2, 4, 8, 16 and 32 seconds, failure 9 is capped
  // at 60, and failure 10 locks for 1800 seconds.
  if (r.failures >= policy.lockAfter) {
    wait = policy.lockSeconds;
  } else if (r.failures >= policy.freeFailures) {
    // The shift is capped at 30 so that a large count cannot overflow it.
    wait = std::min<int64_t>(policy.maxWait, int64_t{1} << std::min<int64_t>(r.failures - policy.freeFailures, 30));
  }
  r.lockedUntil = now + wait;
  store.SaveLoginGuard(key, r);
}

}  // namespace

void AdmitLogin(StoreTransaction& store, int64_t now, const std::string& usrnbr, const std::string& address) {
  if (Waiting(store, UserKey(usrnbr), now) || Waiting(store, AddressKey(address), now))
    throw TxFailure(codes::kLoginLocked, "密码错误次数过多，请稍后再试或联系管理员解除锁定");
}

void RecordLoginFailure(StoreTransaction& store, int64_t now, const std::string& usrnbr, const std::string& address) {
  Count(store, UserKey(usrnbr), kUserLoginPolicy, now);
  Count(store, AddressKey(address), kAddressLoginPolicy, now);
}

void RecordLoginSuccess(StoreTransaction& store, const std::string& usrnbr) { store.DeleteLoginGuard(UserKey(usrnbr)); }

// Both deletes always run, because the argument is tried as a user number and as an address.
bool LiftLoginLock(StoreTransaction& store, const std::string& userOrAddress) {
  bool user = store.DeleteLoginGuard(UserKey(userOrAddress));
  bool address = store.DeleteLoginGuard(AddressKey(userOrAddress));
  return user || address;
}

void ForgetLoginFailures(StoreTransaction& store, int64_t now) {
  // The cutoff uses the longer forgetAfter of the two policies, 24 * 3600 seconds.
  store.DeleteLoginGuardsBefore(now - std::max(kUserLoginPolicy.forgetAfter, kAddressLoginPolicy.forgetAfter), now);
}

}  // namespace kvt
