/*
 * Builds what the approval window needs without touching a window: limits parsed from system
 * parameters, the duplicate-check request, the CHKMSG and payee fields written from its reply, the
 * decision request and the confirmation text. DuplicateCheckPacket numbers businesses from 1, and
 * ApplyDuplicateCheck finds each reply record by that same RECNUM text. Both calls must therefore
 * see the businesses in the same order, with none added or removed in between. ConfirmationText
 * then reads the CHKMSG, REVCHK and REVKNM fields those writes leave.
 */
#include "payment/ApprovalRules.h"

#include <algorithm>
#include <map>
#include <vector>

#include "business/PublicMethod.h"
#include "comm/ResourceText.h"
#include "controls/DecimalSum.h"
#include "core/TException.h"
#include "format/AmountFormat.h"

namespace {

// An empty ERRCOD is accepted as well as this code.
constexpr const char* kSuccess = "0000000";
constexpr const char* kSeparator = "-------------------------------------";

// At most nine digits keeps std::stoi inside int range, since 999999999 < 2147483647. " 50 " gives
// 50. "0", "-3", "12a" and "" all give the fallback.
int PositiveNumber(const QLString& text, int fallback) {
  const QLString value = text.Trim();
  if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
    return fallback;
  const int number = std::stoi(std::string(value));
  return number > 0 ? number : fallback;
}

// "label：value" with the label in the operator's words.
QLString Line(const char* code, const QLString& value) { return MessageWords(code) + "：" + value; }

// The currency's display name comes first, then the formatted amount. When formatting yields
// nothing, the raw TRSAMT is shown.
QLString AmountOf(const QLProperty& business) {
  const QLString amount = business.GetValue("TRSAMT");
  const QLString shown = CurrencyToStrF(amount);
  return business.GetValue("C_CCYNBR") + " " + (shown.empty() ? amount : shown);
}

}  // namespace

int SelectionLimit(const QLString& maxnbr) { return PositiveNumber(maxnbr, 5000); }
int ListedLimit(const QLString& recnbr) { return PositiveNumber(recnbr, 100); }

QLIniPlus DuplicateCheckPacket(const QLPropertyVector& businesses) {
  QLIniPlus packet;
  for (size_t i = 0; i < businesses.size(); ++i) {
    const QLProperty& business = businesses[i];
    QLProperty record;
    // RECNUM is the 1-based position, and it is the key ApplyDuplicateCheck matches on.
    record["RECNUM"] = QLString::FromInt(static_cast<long long>(i + 1));
    for (const char* key : {"BUSNBR", "TRSAMT", "REVNAM", "OPRTYP", "CLACNM"}) record[key] = business.GetValue(key);
    packet.SetRecord("APCKRPAYX", record, static_cast<int>(i));
  }
  return packet;
}

void ApplyDuplicateCheck(QLPropertyVector& businesses, const QLIniPlus& reply) {
  // The earlier businesses, by the record they belong to.
  std::map<QLString, QLProperty> earlier;
  // Earlier businesses are keyed by the RECNUM of the business they duplicate. With repeated
  // RECNUMs, emplace keeps the first record.
  for (const QLProperty& other : reply.GetSection("APPAYINFZ")) earlier.emplace(other.GetValue("RECNUM"), other);
  std::map<QLString, QLProperty> results;
  for (const QLProperty& result : reply.GetSection("APCKRPAYZ")) {
    const QLString code = result.GetValue("ERRCOD");
    // The throw comes before the write loop below, so on any failing record no business is
    // changed.
    if (!code.empty() && code != kSuccess)
      throw TException(PublicMethod().GetErrorInfo(result.GetValue("BUSNBR"), code, result.GetValue("ERRMSG")));
    results.emplace(result.GetValue("RECNUM"), result);
  }
  for (size_t i = 0; i < businesses.size(); ++i) {
    QLProperty& business = businesses[i];
    const QLString recnum = QLString::FromInt(static_cast<long long>(i + 1));
    auto result = results.find(recnum);
    // A business the reply does not mention is marked as no duplicate.
    if (result == results.end()) {
      business["CHKMSG"] = "APAUT00  ;";
      continue;
    }
    // The payee fields are copied only when the reply record has REVCHK. Otherwise the list's own
    // values stay.
    if (result->second.count("REVCHK") != 0) {
      business["REVCHK"] = result->second.GetValue("REVCHK");
      business["REVKNM"] = result->second.GetValue("REVKNM");
    }
    auto other = earlier.find(recnum);
    // REPEAT is trimmed and upper-cased first, so " true " counts. When no earlier record exists,
    // the number and date parts are left empty.
    if (result->second.GetValue("REPEAT").Trim().UpperCase() == "TRUE")
      business["CHKMSG"] = "APAUT01  ;" + (other == earlier.end() ? QLString() : other->second.GetValue("BUSNBR")) +
                           " ;" + (other == earlier.end() ? QLString() : other->second.GetValue("REQDAT"));
    else
      business["CHKMSG"] = "APAUT00  ;";
  }
}

// Every record carries the same opinion and the same approve flag. Records are indexed from 0 in
// the given order.
QLIniPlus DecisionPacket(const QLPropertyVector& businesses, const QLString& opinion, bool approve) {
  QLIniPlus packet;
  for (size_t i = 0; i < businesses.size(); ++i) {
    const QLProperty& business = businesses[i];
    QLProperty record;
    for (const char* key : {"BUSNBR", "OPRTYP", "BUSTYP"}) record[key] = business.GetValue(key);
    record["CACRSN"] = opinion;
    record["PRCFLG"] = approve ? "Y" : "N";
    packet.SetRecord("APOPTCHKX", record, static_cast<int>(i));
  }
  return packet;
}

QLString ConfirmationText(const QLPropertyVector& businesses, bool approve, int listed) {
  const QLString count = QLString::FromInt(static_cast<long long>(businesses.size()));
  QLStringVector lines;
  // The message code is followed by its argument after "  ;", the same form the CHKMSG values
  // take.
  lines.push_back(MessageWords(QLString(approve ? "APSAI01" : "APSAI02") + "  ;" + count));

  // Totals per currency, in the order the currencies first come, exact.
  std::vector<QLString> currencies;
  // The map gives exact totals per currency, and the vector keeps first-seen order. For example,
  // USD, CNY, USD totals USD first, then CNY. The key falls back to CCYNBR when the display name
  // is empty.
  std::map<QLString, TDecimalSum> sums;
  for (const QLProperty& business : businesses) {
    const QLString currency = business.GetValue("C_CCYNBR").empty() ? business.GetValue("CCYNBR")
                                                                      : business.GetValue("C_CCYNBR");
    if (sums.find(currency) == sums.end()) currencies.push_back(currency);
    sums[currency].Add(business.GetValue("TRSAMT"));
  }
  lines.push_back(MessageWords("APSAI15"));
  for (const QLString& currency : currencies)
    lines.push_back(MessageWords("APSAI16  ;" + currency + " ;" + sums[currency].StrF(2)));

  // For example, with listed = 100 and 250 businesses, 100 are shown and the closing line reports
  // 150.
  const size_t shown = std::min(businesses.size(), static_cast<size_t>(listed));
  for (size_t i = 0; i < shown; ++i) {
    const QLProperty& business = businesses[i];
    lines.push_back(kSeparator);
    lines.push_back(Line("APSAI05", business.GetValue("CLTACC")));
    lines.push_back(Line("APSAI06", business.GetValue("CLACNM")));
    lines.push_back(Line("APSAI07", business.GetValue("OPNBNK")));
    lines.push_back(Line("APSAI08", business.GetValue("REVACC")));
    lines.push_back(Line("APSAI09", business.GetValue("REVNAM")));
    lines.push_back(Line("APSAI10", business.GetValue("REVBNK")));
    lines.push_back(Line("APSAI11", AmountOf(business)));
    lines.push_back(Line("APSAI12", business.GetValue("TRSUSE")));
    lines.push_back(Line("APSAI13", business.GetValue("EXTTX2")));
    lines.push_back(Line("APSAI14", business.GetValue("C_OPRTYP").empty() ? business.GetValue("OPRTYP")
                                                                         : business.GetValue("C_OPRTYP")));
    // CHKMSG is the "code  ;arguments" text written by ApplyDuplicateCheck, turned into words
    // here.
    if (!business.GetValue("CHKMSG").empty()) lines.push_back(MessageWords(business.GetValue("CHKMSG")));
    // Nothing is refused for it; the approver reads it before deciding.
    if (business.GetValue("REVCHK").Trim().UpperCase() == "Y")
      lines.push_back(MessageWords("APAUT02  ;" + business.GetValue("REVKNM")));
  }
  if (shown < businesses.size()) {
    lines.push_back(kSeparator);
    lines.push_back(MessageWords("APAUT03  ;" + QLString::FromInt(static_cast<long long>(businesses.size() - shown))));
  }
  // Lines are joined with CR LF between them, with none after the last.
  QLString text;
  for (const QLString& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}
