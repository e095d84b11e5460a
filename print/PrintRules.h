#pragma once

#include "core/QLProperty.h"
#include "core/QLString.h"

class TSysParamSource;

// What bank voucher printing decides without a window: the voucher type of
// a payment, the print library's section of a voucher type, and the print
// data record handed to the library.

// The voucher type (group "APWARTYP") of a payment type `paytyp`: "2"
// cheque ("1", or "2" when `largeSameCity`), "3" telegraphic transfer, "4"
// draft, "5" and "6" the deposit slips. Any other payment type raises
// "APPTP05  ;" with its name `paytypName` (the code when it has none).
QLString VoucherTypeOf(const QLString& paytyp, bool largeSameCity, const QLString& paytypName);

// Whether a payment type has a voucher at all.
bool HasVoucher(const QLString& paytyp);

// The print library's section of a voucher type ("AP_CHECKBILL" ...); empty
// for a type that is none of the seven.
QLString VoucherSectionOf(const QLString& wartyp);

// The print data record of a business (a record of the awaiting list) for
// a voucher printed on `printDate` ("yyyymmdd") with the layout `layout`:
// the date in its written forms, payer (with `payerAccount`, a record of
// "ACBNKQYRZ", for the bank and the account's CTYCOD and PVCCOD), payee,
// the amount in figures, in words and with the currency's name and sign,
// usage, voucher kind, one copy. Names come from `names`.
QLProperty PrintDataRecord(const QLProperty& business, const QLProperty& payerAccount, const QLString& printDate,
                           const QLString& layout, TSysParamSource& names);

// The fixed sample voucher of the configuration window's test print: a
// cheque of 23456789.21 in currency "10" between sample parties.
QLProperty SamplePrintRecord(const QLString& printDate, const QLString& layout, TSysParamSource& names);
