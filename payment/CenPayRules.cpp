/*
 * The rules of a centralised payment, without a window: the date checks, which end in the shared
 * expected-date check, the completion of an entered record, the request with one attachment record
 * per uploaded file, a budget remainder computed exactly in cents, the transfer-method group of a
 * payer bank, and the head office's completion check and record. Every function works only on its
 * arguments and the constants of the header; none of them talks to the server.
 */
#include "payment/CenPayRules.h"

#include <algorithm>

QLString CheckCentralDates(const TPaymentDates& dates) {
  const QLString value = dates.ValueDate.Trim();
  // A missing value date is only an error when an inner account pays; otherwise an empty value
  // date skips the order check below.
  if (dates.InnerAccountGiven && value.empty()) return "APPBO53";
  // Dates are compared in their plain form "yyyymmdd".
  if (!value.empty() && !dates.AccountingDate.empty() && value < dates.AccountingDate) return "APPBO52";
  return CheckExpectedDate(dates);
}

void CompleteCentralRecord(QLProperty& record, const QLString& typeName) {
  record["OPRTYP"] = kCentralPayType;
  record["C_OPRTYP"] = typeName;
  record["OPRNAM"] = typeName;
  // The amount of this payment (AMTEX3) is the whole transaction amount (TRSAMT).
  record["AMTEX3"] = record.GetValue("TRSAMT");
  if (record.GetValue("RECNUM").empty()) record["RECNUM"] = "1";
}

QLIniPlus CentralPacket(const QLProperty& record, const QLStringVector& attachments) {
  QLProperty withFiles = record;
  QLString numbers;
  // Numbers are joined with ";", so {"A1", "A2"} gives "A1;A2"; ATHNBR is only set when at least
  // one file was uploaded.
  for (const QLString& number : attachments) numbers += (numbers.empty() ? "" : ";") + number;
  if (!numbers.empty()) withFiles["ATHNBR"] = numbers;
  QLIniPlus packet = PaymentPacket(withFiles, kCentralUseCode);
  int index = 0;
  for (const QLString& number : attachments) {
    QLProperty file;
    file["ATHNBR"] = number;
    file["BUSNBR"] = QLString();
    // Attachment records are numbered 0, 1, … in the order the numbers were given.
    packet.SetRecord("APATHINFY", file, index++);
  }
  return packet;
}

namespace {

// Cents of an amount in the currency form; false for anything else.
bool Cents(const QLString& text, long long& cents) {
  const std::string s(text.Trim());
  cents = 0;
  // An empty amount counts as zero cents and is valid, so an empty paid or payment amount adds
  // nothing.
  if (s.empty()) return true;
  size_t i = 0;
  const bool negative = s[0] == '-';
  if (negative) ++i;
  long long whole = 0;
  int decimals = -1;
  long long fraction = 0;
  bool digits = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    // Digits are refused once the whole part passes fourteen nines, which keeps whole * 100 far
    // inside long long.
    if (c < '0' || c > '9' || whole > 99999999999999LL) return false;
    digits = true;
    if (decimals < 0) {
      whole = whole * 10 + (c - '0');
    } else if (decimals < 2) {
      fraction = fraction * 10 + (c - '0');
      ++decimals;
    } else {
      // A third decimal digit makes the text no amount.
      return false;
    }
  }
  // A lone "-" or "." has no digits and is refused.
  if (!digits) return false;
  // One decimal is tenths: "12.5" gives whole 12, fraction 5 → 50, cents 1250.
  if (decimals == 1) fraction *= 10;
  cents = whole * 100 + fraction;
  if (negative) cents = -cents;
  return true;
}

}  // namespace

QLString RemainingBudget(const QLString& budget, const QLString& paid, const QLString& amount) {
  long long b = 0, p = 0, a = 0;
  // Only an empty budget yields ""; empty paid or amount texts count as 0.
  if (budget.Trim().empty() || !Cents(budget, b) || !Cents(paid, p) || !Cents(amount, a)) return QLString();
  const long long left = b - p - a;
  const long long magnitude = left < 0 ? -left : left;
  const long long fraction = magnitude % 100;
  // Example: budget "1000.00", paid "250.50", amount "800" give left = 100000 − 25050 − 80000 =
  // −5050, printed "-50.50"; a fraction under 10 gets its leading zero ("5" → "05").
  return QLString(std::string(left < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + (fraction < 10 ? "0" : "") +
                  std::to_string(fraction));
}

QLString TransferMethodGroup(const QLString& payerBank) {
  const QLString bank = payerBank.Trim();
  if (bank == "CCB") return "APTRAST2";
  if (bank == "ZKC") return "APTRAST5";
  if (bank == "HXB") return "APTRAST4";
  return "APTRAST1";
}

QLString CheckCompletion(const TCompletion& c) {
  if (c.PayerAccount.Trim().empty() || c.Channel.Trim().empty()) return "APPUB57";
  const QLString brd = c.InterbankNumber.Trim();
  // The interbank number is optional; when given it must be exactly twelve ASCII digits.
  if (!brd.empty() && (brd.size() != 12 || !std::all_of(brd.begin(), brd.end(), [](char ch) { return ch >= '0' && ch <= '9'; })))
    return "APPUB41";
  return QLString();
}

QLProperty CompletedApplication(const QLProperty& application, const TCompletion& c, int recordNumber) {
  // The record is built fresh: only BUSNBR comes from the application, everything else from the
  // completion, trimmed.
  QLProperty r;
  r["RECNUM"] = QLString::FromInt(recordNumber);
  r["BUSNBR"] = application.GetValue("BUSNBR");
  r["CLTACC"] = c.PayerAccount.Trim();
  r["OPRMOD"] = c.Channel.Trim();
  r["BNKPRM"] = c.BankNumber.Trim();
  r["BRDNBR"] = c.InterbankNumber.Trim();
  r["TRASTY"] = c.TransferMethod.Trim();
  r["PAYSON"] = c.Urgent ? "Y" : "N";
  // Same city is the one flag written as "1"/"0"; the others are "Y"/"N".
  r["CTYFLG"] = c.SameCity ? "1" : "0";
  r["ORNTTN"] = c.Directed ? "Y" : "N";
  r["GRDFLG"] = c.Landing ? "Y" : "N";
  r["RSVFL3"] = c.Directed ? "Y" : "N";
  r["RSVFL2"] = c.Landing ? "Y" : "N";
  // RCDBRD says whether an interbank number was given.
  r["RCDBRD"] = c.InterbankNumber.Trim().empty() ? "N" : "Y";
  r["COPFLG"] = c.CompanyFlag.Trim();
  r["TRSCAT"] = c.Category.Trim();
  r["REVTYP"] = c.PayeeType.Trim();
  return r;
}
