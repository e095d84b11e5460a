#pragma once

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"

// Requests handled by the host's common module (contracts/CommonModuleContract.h).

// The command of the account information query.
inline constexpr int kCommonCommandAccountInfo = 17;

// Sets record 0 of "COMMAND" in `request` to `COMMAND` = the decimal
// command number (replacing what was there), hands the request to the
// common module's CallFunc and puts its reply into `reply`, replacing it.
// Returns 0, or -1 without touching either packet when the common module or
// its entry is missing. A reply that is not a packet raises
// TException("Failure to parse package[xml]!").
int CallCommon(void* commonModule, int command, QLIniPlus& request, QLIniPlus& reply);
// The same with the module registered under "Application.CommonDll".
int CallCommon(int command, QLIniPlus& request, QLIniPlus& reply);

struct TAccountQueryOptions {
  QLString StatusCode = "D";        // "D" sends no status
  unsigned char ShowMultiple = 0;   // 1: the common module may offer several matches
  QLString AccountSequence;         // sent when not empty
  QLString UseCode;                 // sent as "SYCOMSRCX" USECOD when not empty
};

// The record of "ACACTINFY" for an account, through command 17. Raises
// TException with the module's ERRMSG when it answers "SYSERR", and
// "BLAPI06" when it answers "FALSE", when no account record or one without
// a name comes back, or when there is no common module at all.
QLProperty GetAccountInfo(void* commonModule, const QLString& accountNumber, const TAccountQueryOptions& options);
QLProperty GetAccountInfo(const QLString& accountNumber, const TAccountQueryOptions& options);

// The handle registered under "Application.CommonDll", or null; a missing
// one is first asked of the host (session/LibraryHandles.h).
void* CommonModuleHandle();
