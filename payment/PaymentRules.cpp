/*
 * Checks a payment record's use code, text lengths, dates, transfer method and urgent same-city
 * routing, and builds and reads the server exchanges for storing it. Each check returns an error
 * code, sometimes followed by its arguments after " ;", or an empty text when it passes.
 * PaymentPacket turns a record into the request. ReadPaymentAnswer and ReadDuplicateAnswer turn
 * the reply into the structs the windows act on.
 */
#include "payment/PaymentRules.h"

QLString PaymentUseCode(const QLString& payType) {
  // The type is trimmed first, so " 204" gives "AP10"; an empty or unknown type falls through to
  // "AP14".
  const QLString type = payType.Trim();
  if (type == "204") return "AP10";
  if (type == "206") return "AP11";
  return "AP14";
}

QLString LengthError(const QLString& text, int maxLength, const QLString& caption) {
  // Example: a text of length 65 against a maximum of 60 gives "BLBTP05  ;Usage ;5" for the
  // caption "Usage:".
  if (maxLength <= 0 || text.Length() <= maxLength) return QLString();
  QLString name = caption.Trim();
  // The full-width colon is tried first, then the ASCII one; each is stripped at most once.
  for (const char* colon : {"：", ":"}) {
    const QLString c(colon);
    if (name.Length() >= c.Length() && name.compare(name.size() - c.size(), c.size(), c) == 0)
      name = name.substr(0, name.size() - c.size());
  }
  return "BLBTP05  ;" + name + " ;" + QLString::FromInt(text.Length() - maxLength);
}

QLString CheckValueDate(const TPaymentDates& dates) {
  const QLString payType = dates.PayType.Trim();
  const QLString value = PlainDate(dates.ValueDate);
  const QLString accounting = PlainDate(dates.AccountingDate);
  // A bank draft, and a payment from an inner account, take effect on a
  // date the operator must give.
  if (value.empty() && ((payType == "202" && dates.InnerAccountGiven) || payType == "206")) return "APPUB60";
  // Dates of one form compare as texts: "yyyymmdd" sorts by date.
  if (!value.empty() && !accounting.empty() && value < accounting) return "APPUB59";
  return QLString();
}

QLString CheckExpectedDate(const TPaymentDates& dates) {
  const QLString expected = PlainDate(dates.ExpectedDate);
  const QLString accounting = PlainDate(dates.AccountingDate);
  // An empty expected date, or no accounting date, is not checked at all.
  if (expected.empty() || accounting.empty()) return QLString();
  if (expected < accounting) return "APPUB99";
  // With its time the expected moment is compared with the start of the
  // accounting day.
  const QLString time = dates.ExpectedTime.Trim().Replace(":", "");
  if (!time.empty() && expected + time < accounting + "000000") return "APPUB99";
  return QLString();
}

QLString CheckTransferMethod(const QLString& payerBank, const QLString& payeeBank, const QLString& method) {
  // The rule applies only when both trimmed bank types are "ZKC"; any other pair passes.
  if (payerBank.Trim() != "ZKC" || payeeBank.Trim() != "ZKC") return QLString();
  const QLString m = method.Trim();
  // An empty method between two "ZKC" banks fails with "APPUB52".
  return m == "0" || m == "1" || m == "9" ? QLString() : QLString("APPUB52");
}

QLString CheckUrgentSameCity(bool urgent, const QLString& sameCityFlag, const QLString& payeeBank,
                             const QLString& interbankNumber) {
  // Only an urgent payment with flag "1" and a blank interbank number goes on to the bank test.
  if (!urgent || sameCityFlag.Trim() != "1" || !interbankNumber.Trim().empty()) return QLString();
  const QLString bank = payeeBank.Trim();
  return bank.empty() || bank == "PDB" ? QLString("APPUB63") : QLString();
}

QLIniPlus PaymentPacket(const QLProperty& record, const QLString& useCode) {
  QLProperty sent;
  for (const auto& [key, value] : record) {
    // Display companions stay in the window; a key shorter than two characters compares unequal
    // and is kept.
    if (key.compare(0, 2, "C_") == 0) continue;
    // A non-empty SETNBR is sent, which is how a confirmed warning reaches the server.
    if (key == "SETNBR" && value.empty()) continue;
    sent[key] = value;
  }
  QLIniPlus packet;
  packet.SetValue("SYCOMSRCX", "USECOD", useCode, 0);
  packet.SetRecord("APPAYSAVX", sent, 0);
  return packet;
}

QLString TPaymentAnswer::ErrorText() const {
  return "%SERVER%\r\n" + Code + "\r\n" + Message + "\r\n";
}

TPaymentAnswer ReadPaymentAnswer(const QLIniPlus& reply) {
  TPaymentAnswer answer;
  QLProperty record;
  if (!reply.GetRecord("APPAYSAVZ", 0, record)) {
    // A reply without the record's result cannot count as stored.
    answer.Code = "APPAYSAVZ";
    answer.Message = "no result for the payment";
    return answer;
  }
  // Code is trimmed so that Stored and Confirmable compare exact codes; the message is kept as
  // sent.
  answer.Code = record.GetValue("ERRCOD").Trim();
  answer.Message = record.GetValue("ERRMSG");
  answer.BusNbr = record.GetValue("BUSNBR").Trim();
  return answer;
}

QLString TDuplicateAnswer::Question() const { return "APPUB31  ;" + BusNbr + " ;" + ReqDat; }

TDuplicateAnswer ReadDuplicateAnswer(const QLIniPlus& reply) {
  TDuplicateAnswer answer;
  QLProperty result;
  // When APCKRPAYZ is missing or its ERRCOD is blank, the default "0000000" stays and Repeat stays
  // false.
  if (reply.GetRecord("APCKRPAYZ", 0, result)) {
    const QLString code = result.GetValue("ERRCOD").Trim();
    if (!code.empty()) answer.Code = code;
    // REPEAT is compared case-insensitively, so "true" also counts.
    answer.Repeat = result.GetValue("REPEAT").Trim().UpperCase() == "TRUE";
  }
  QLProperty existing;
  // The existing business is read on its own, whether or not the check record came back.
  if (reply.GetRecord("APPAYINFZ", 0, existing)) {
    answer.BusNbr = existing.GetValue("BUSNBR").Trim();
    answer.ReqDat = existing.GetValue("REQDAT").Trim();
  }
  return answer;
}
