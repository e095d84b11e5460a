#pragma once

#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// What the approval window decides without a window: its limits, the
// packets of the duplicate check and of the decision, the check messages
// and the confirmation text. The records are those of the pending list
// ("APPAYINFZ" with their display names).

// How many businesses one decision may take: "MAXNBR" of "APAUHRCD";
// 5000 when it is empty or no positive number.
int SelectionLimit(const QLString& maxnbr);
// How many businesses the confirmation lists one by one: "RECNBR" of
// "APAUHCNT"; 100 when it is empty or no positive number.
int ListedLimit(const QLString& recnbr);

// "APCKRPA1": one "APCKRPAYX" record per business, RECNUM from 1 in the
// order given.
QLIniPlus DuplicateCheckPacket(const QLPropertyVector& businesses);
// Writes CHKMSG into each business from the reply: "APAUT01  ;" with the
// earlier business's number and request date where REPEAT is "TRUE",
// "APAUT00  ;" otherwise; the payee check (REVCHK, REVKNM) of the reply
// replaces the list's. A record of the reply whose ERRCOD is not "0000000"
// raises its error line (business number, code, message): the approval
// does not go on with a business the check could not read.
void ApplyDuplicateCheck(QLPropertyVector& businesses, const QLIniPlus& reply);

// "APOPTCHK": one "APOPTCHKX" record per business with BUSNBR, OPRTYP,
// BUSTYP, the opinion as CACRSN and PRCFLG "Y" (approve) or "N" (reject).
QLIniPlus DecisionPacket(const QLPropertyVector& businesses, const QLString& opinion, bool approve);

// The confirmation's text (CR LF lines): the title with the count, the
// totals per currency, then up to `listed` businesses one by one, each
// after a line of dashes, with its check message and, when the server
// knows another name for the payee account, the payee-check line.
QLString ConfirmationText(const QLPropertyVector& businesses, bool approve, int listed);
