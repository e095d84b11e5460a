// PublicMethod: result and error displays, batch totals and small helpers.
#include "business/PublicMethod.h"
#include "business/ResultDisplay.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"

namespace {

// The error code of a record that went through; in ShowResult any ERRCOD other than this and
// kFurtherApproval counts as a failure.
constexpr const char* kSuccess = "0000000";
// A business that went on to the next approval step; not a failure.
constexpr const char* kFurtherApproval = "APAUT99";

// A message code with parameters: "CODE  ;p1 ;p2".
QLString WithParameters(const QLString& code, const QLStringVector& parameters) {
  // Two blanks and a semicolon follow the code even with no parameters: "APSTM04" with {"3"} gives
  // "APSTM04  ;3", and with {"a","b"} gives "CODE  ;a ;b".
  QLString text = code + "  ;";
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) text += " ;";
    text += parameters[i];
  }
  return text;
}

QLString JoinLines(const QLStringVector& lines) {
  QLString text;
  for (const QLString& line : lines) {
    // Lines are separated by CR LF but not ended by it, so {"a","b"} gives "a" CR LF "b".
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// Amounts are summed in hundredths, exactly: no floating point, extra
// decimals cut. False when the text is no amount.
bool ToHundredths(const QLString& amount, __int128& hundredths) {
  const QLString text = amount.Trim();
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  __int128 value = 0;
  int digits = 0;
  for (; i < text.size() && text[i] != '.'; ++i) {
    // Thousands separators are skipped anywhere in the whole part. For "1,234.567" the whole part
    // gives 1234, the decimals 5 and 6 are added, and the 7 is counted but cut, giving 123456.
    if (text[i] == ',') continue;
    if (text[i] < '0' || text[i] > '9' || digits >= 30) return false;
    value = value * 10 + (text[i] - '0');
    ++digits;
  }
  int decimals = 0;
  if (i < text.size()) {
    for (++i; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      if (decimals < 2) value = value * 10 + (text[i] - '0');
      ++decimals;
      ++digits;
    }
  }
  // Rejects "", "-" and "."; "1." passes with no decimals and is scaled up to 100.
  if (digits == 0) return false;
  for (; decimals < 2; ++decimals) value *= 10;
  hundredths = negative ? -value : value;
  return true;
}

QLString HundredthsText(__int128 value) {
  const bool negative = value < 0;
  if (negative) value = -value;
  QLString digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value > 0);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return (negative ? "-" : "") + digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

}  // namespace

bool PublicMethod::IsIdentityCardID(const QLString& text) {
  // Only the length and the characters are checked: 15 or 18 characters, each a digit or a capital
  // X, in any position.
  if (text.size() != 15 && text.size() != 18) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != 'X') return false;
  return true;
}

int PublicMethod::IndexOf(const QLPropertyVector& records, const QLString& key, const QLProperty& record, int start) {
  const QLString wanted = record.GetValue(key);
  // A negative start searches from 0, and the result is -1 when no record has the same value under
  // key.
  for (int i = start < 0 ? 0 : start; i < static_cast<int>(records.size()); ++i)
    if (records[i].GetValue(key) == wanted) return i;
  return -1;
}

void PublicMethod::StatisticsAgentCollect(QLProperty& out, QLPropertyVector& records) {
  long long count = 0, successes = 0, failures = 0;
  __int128 total = 0, successSum = 0, failureSum = 0;
  for (QLProperty& record : records) {
    __int128 amount = 0;
    // An amount that does not parse adds nothing to the sums, but the record still counts in
    // TCOUNT.
    if (!ToHundredths(record.GetValue("WAGMNY"), amount)) amount = 0;
    const QLString status = record.GetValue("STSCOD").Trim().UpperCase();
    ++count;
    total += amount;
    if (status == "S") {
      ++successes;
      successSum += amount;
    } else if (status == "F") {
      ++failures;
      failureSum += amount;
      // Marks a failed record's amount text red in the caller's own records, which is why they are
      // taken by non-const reference.
      record["WAGMNYNM"] = "<font color=\"red\">" + record.GetValue("WAGMNYNM") + "</font>";
    }
  }
  out["TCOUNT"] = QLString::FromInt(count);
  out["TOTAL_SUM"] = HundredthsText(total);
  out["SCOUNT"] = QLString::FromInt(successes);
  out["STOTAL_SUM"] = HundredthsText(successSum);
  out["FCOUNT"] = QLString::FromInt(failures);
  out["FTOTAL_SUM"] = HundredthsText(failureSum);
}

QLString PublicMethod::GetErrorInfo(const QLString& code, const QLString& message) { return message; }

QLString PublicMethod::GetErrorInfo(const QLString& code, const QLString& message, const QLString& detail) {
  // The label texts of APPBM01 to APPBM03 come before the code, the message and the detail, all
  // joined by single blanks.
  return GetMessageText("APPBM01") + " " + code + " " + GetMessageText("APPBM02") + " " + message + " " +
         GetMessageText("APPBM03") + " " + detail;
}

void PublicMethod::ShowErrorInfo(const QLString& code, const QLString& message, const QLString& detail) {
  Display().ShowErrorText(GetErrorInfo(code, message, detail));
}

void PublicMethod::ShowResult(const QLIniPlus& reply, const QLString& sections) {
  QLStringVector successes, failures;
  long long count = 0;
  // Section names are split on "|" and trimmed, and blank ones are skipped; every record of each
  // section counts once toward the total in the title.
  for (const QLString& name : SplitText(sections, "|")) {
    const QLString section = name.Trim();
    if (section.empty()) continue;
    for (const QLProperty& record : reply.GetSection(section)) {
      ++count;
      const QLString code = record.GetValue("ERRCOD");
      const QLString business = record.GetValue("BUSNBR");
      if (code == kSuccess) {
        const QLString batch = record.GetValue("EXTTX2");
        // A success line is the business number, with EXTTX2 after it when the record has one.
        successes.push_back(batch.empty() ? business : QLString(business + " " + batch));
      } else if (code == kFurtherApproval) {
        QLStringVector parameters{business};
        // The business number is the first parameter, followed by each non-blank ";"-separated
        // part of ERRMSG, trimmed.
        for (const QLString& part : SplitText(record.GetValue("ERRMSG"), ";"))
          if (!part.Trim().empty()) parameters.push_back(part.Trim());
        successes.push_back(GetMessageText(WithParameters(kFurtherApproval, parameters)));
      } else {
        // The business number fills the code slot of the three-part error text, and the record's
        // ERRCOD fills the message slot.
        failures.push_back(GetErrorInfo(business, code, record.GetValue("ERRMSG")));
      }
    }
  }
  QLStringVector lines;
  // A group gets its heading only when it has lines; with no records at all the detail is empty
  // and the title reports 0.
  if (!successes.empty()) {
    lines.push_back(GetMessageText("APSTM91"));
    lines.insert(lines.end(), successes.begin(), successes.end());
  }
  if (!failures.empty()) {
    lines.push_back(GetMessageText("APSTM03"));
    lines.insert(lines.end(), failures.begin(), failures.end());
  }
  Display().ShowResultFrm(GetMessageText(WithParameters("APSTM04", {QLString::FromInt(count)})), JoinLines(lines));
}
