#pragma once

#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "core/QLString.h"
#include "format/DateFormat.h"

// The rules of a payment record that every payment window shares: the
// account right a pay type is sent under, the dates and lengths checked
// before sending, the packet the server receives and how its reply reads.
// No window, no server: the windows call these and show what they raise.

// The longest usage (and summary) a payment takes where the control
// information sets no limit, in bytes.
inline constexpr int kUsageMaxLength = 60;

// The usage code (SYCOMSRCX USECOD) of a pay type: "AP10" for internal
// transfers (204), "AP11" for bank drafts (206), "AP14" otherwise (202).
QLString PaymentUseCode(const QLString& payType);

// "BLBTP05  ;caption ;excess" when `text` is longer than `maxLength` bytes
// (GBK: a Chinese character counts 2), else "". `caption` loses a trailing
// colon. A maximum of 0 or less means no limit.
QLString LengthError(const QLString& text, int maxLength, const QLString& caption);

// The dates of a payment, checked against the accounting date ("yyyymmdd").
struct TPaymentDates {
  QLString PayType;
  bool InnerAccountGiven = false;  // the inner account field is shown and filled
  QLString ValueDate;              // INTDAT
  QLString ExpectedDate;           // EPTDAT
  QLString ExpectedTime;           // EPTTIM, "hhnnss"
  QLString AccountingDate;         // the session's LoginInfo.AccDate
};
// The value date: "APPUB60" when it is needed and missing (bank draft 206,
// or 202 with an inner account given), "APPUB59" when it is earlier than
// the accounting date; "" when it passes. The same day passes.
QLString CheckValueDate(const TPaymentDates& dates);
// The expected date, alone and with its time: "APPUB99" when it is earlier
// than the accounting date; "" when it passes or is empty.
QLString CheckExpectedDate(const TPaymentDates& dates);

// The transfer-method rule between two "ZKC" banks: only methods "0", "1"
// and "9" cross; "APPUB52" otherwise (or "").
QLString CheckTransferMethod(const QLString& payerBank, const QLString& payeeBank,
                             const QLString& method);

// "APPUB63" when an urgent same-city payment (CTYFLG "1") to or from a bank
// of type "PDB" or of no known type lacks its interbank number, else "".
// The payee's bank type is the one compared: it is the bank the interbank
// number routes to.
QLString CheckUrgentSameCity(bool urgent, const QLString& sameCityFlag, const QLString& payeeBank,
                             const QLString& interbankNumber);

// The request of "APPAYSAV" and "APCKRPAY": SYCOMSRCX with the usage code
// and APPAYSAVX with the record, without its display companions ("C_...")
// and without an empty SETNBR.
QLIniPlus PaymentPacket(const QLProperty& record, const QLString& useCode);

// The server's answer to one payment record, as a window acts on it.
struct TPaymentAnswer {
  QLString Code;     // ERRCOD of the record ("0000000" stored)
  QLString Message;  // ERRMSG
  QLString BusNbr;   // the new business number
  bool Stored() const { return Code == "0000000"; }
  // "APPSA85"/"APPSA86": a warning the operator may confirm; confirmed, the
  // record goes again with SETNBR "1".
  bool Confirmable() const { return Code == "APPSA85" || Code == "APPSA86"; }
  // The error text a window shows for any other code.
  QLString ErrorText() const;
};
TPaymentAnswer ReadPaymentAnswer(const QLIniPlus& reply);

// The duplicate check's answer: REPEAT "TRUE" and the business that exists.
struct TDuplicateAnswer {
  QLString Code = "0000000";
  bool Repeat = false;
  QLString BusNbr;
  QLString ReqDat;
  // "APPUB31  ;BUSNBR  ;REQDAT", the question put to the operator.
  QLString Question() const;
};
TDuplicateAnswer ReadDuplicateAnswer(const QLIniPlus& reply);
