#pragma once

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"

// What the payment query window decides without a window: which detailed
// states a business state offers, which actions a listed business allows,
// the cancel request, and the record a re-entry starts from. No server.

// The system-parameter table of the detailed states of business state
// `status` ("APTRSST" + status); state "1" takes "APTRSS11" when ERP data
// are pretreated ("PRE" of "APERPPRE" set). "" for no state.
QLString DetailedStatusTable(const QLString& status, bool erpPretreatment);

// The end date ("yyyymmdd" or "yyyy-mm-dd") is not before the start date;
// an empty date does not count.
bool DatesInOrder(const QLString& begin, const QLString& end);

// A business may be cancelled while nobody has decided it: entered (NE) or
// waiting for approval (PP). Once approved it is on its way to the bank,
// and a decided one has its outcome.
bool MayCancel(const QLProperty& business);

// The usage code (SYCOMSRCX USECOD) a cancel of a business of type
// `businessType` is made under: the right the business was entered under.
QLString CancelUseCode(const QLString& businessType);

// "APOPTCAN" for `business` with the operator's reason.
QLIniPlus CancelPacket(const QLProperty& business, const QLString& reason);

// The window that re-enters a business of type OPRTYP: the single payment
// window for the kinds it enters (202, 204, 206); "" for a kind whose
// window the module does not have yet.
QLString ReEntryWindowOf(const QLString& businessType);

// Re-entry needs a business entered in a window (IPUTYP "0"; an empty
// source counts as one); "APPUB55" otherwise, "" when allowed.
QLString ReEntryRefusal(const QLProperty& business);

// The record the single payment window starts a re-entry from: the stored
// business without what the server settled for it (number, dates, states,
// maker, workflow, display names), with the old number kept as ORGBUS so
// that the new business stays linked to the one it was copied from.
QLProperty ReEntryRecord(const QLProperty& business);
