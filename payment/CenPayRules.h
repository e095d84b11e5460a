#pragma once

#include <vector>

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"
#include "core/QLStringVector.h"
#include "payment/PaymentRules.h"

// The rules of a centralised payment, without a window: the checks of the
// entry, the record and request the server receives, and what the head
// office's acceptance fills in before passing an application.

// The business type of a centralised payment and the usage code it is
// entered under.
inline constexpr const char* kCentralPayType = "401";
inline constexpr const char* kCentralUseCode = "AP19";

// The dates of a centralised payment against the accounting date: "APPBO53"
// when an inner account pays and the value date is missing, "APPBO52" when
// the value date is earlier than the accounting date, "APPUB99" when the
// expected date is; "" when they pass. The same day passes.
QLString CheckCentralDates(const TPaymentDates& dates);

// Completes an entered record: the business type and its name
// (`typeName`, the words of "APCEN04"), the amount of this payment
// (AMTEX3, the amount itself) and the record number.
void CompleteCentralRecord(QLProperty& record, const QLString& typeName);

// The request of "APCENOPR" (and "APCENUPD"): the payment packet under
// "AP19", and one "APATHINFY" record per uploaded attachment (ATHNBR; the
// business number is the server's to give).
QLIniPlus CentralPacket(const QLProperty& record, const QLStringVector& attachments);

// What a budget leaves after what was paid and this payment, amounts in
// the currency form ("1234.50", empty for none); exact in cents. "" when
// no budget is given or an amount is not one.
QLString RemainingBudget(const QLString& budget, const QLString& paid, const QLString& amount);

// The transfer methods a payer bank offers: "CCB" group APTRAST2, "ZKC"
// APTRAST5, "HXB" APTRAST4, every other bank APTRAST1.
QLString TransferMethodGroup(const QLString& payerBank);

// What the head office gives an application when it passes it.
struct TCompletion {
  QLString PayerAccount;  // CLTACC
  QLString Channel;       // OPRMOD
  QLString BankNumber;    // BNKPRM
  QLString InterbankNumber;  // BRDNBR, 12 digits when given
  QLString TransferMethod;   // TRASTY
  bool Urgent = false, SameCity = false, Directed = false, Landing = false;
  QLString CompanyFlag, Category, PayeeType;  // COPFLG, TRSCAT, REVTYP
};
// "APPUB57" when the payer account or the channel is missing, "APPUB41"
// when an interbank number is given that is not 12 digits; "" otherwise.
QLString CheckCompletion(const TCompletion& completion);
// The record of "APNETCFM" for one application: its number, the record
// number and the completion, the flags as "Y"/"N" (same city "1"/"0"), and
// the reserve flags of the directed (RSVFL3) and landing (RSVFL2) choices.
QLProperty CompletedApplication(const QLProperty& application, const TCompletion& completion, int recordNumber);
