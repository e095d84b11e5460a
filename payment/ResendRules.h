#pragma once

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// What the re-send windows decide without a window: which businesses have
// agent detail lists, when the failed list is asked a second time, and the
// packets of the three actions. The records are rows of the failed or
// pending list ("APPAYINFZ").

// True for the agent business types whose detail list can be printed or
// saved (salary, disbursement, checkoff ...): "201", "203", "205", "207",
// "220", "221", "222".
bool IsAgentBusinessType(const QLString& oprtyp);

// True when the business type chosen (its code, trimmed) is a linked
// payment ("215", "225"), whose failures are asked for a second time with
// OPTSTU "LD".
bool NeedsLinkedQuery(const QLString& oprtyp);

// The bank condition of a query: the bank type, or "***" (any bank) when
// none is chosen.
QLString BankCondition(const QLString& bankType);

// "APRSDOPR": one "APRSDOPRX" record per business with BUSNBR and the
// re-send reason as CACRSN.
QLIniPlus ResendPacket(const QLPropertyVector& businesses, const QLString& reason);
// "APCHGST1": one "APPCGSTUX" record per business with BUSNBR and OPTSTU
// "AF" (closed for good).
QLIniPlus CloseFailedPacket(const QLPropertyVector& businesses);
// "APRSDCHK": one "APRSDCHKX" record per business with BUSNBR, the opinion
// as CACRSN and PRCFLG "Y" (agree) or "N" (refuse).
QLIniPlus ResendDecisionPacket(const QLPropertyVector& businesses, const QLString& opinion, bool approve);
