/*
 * Serves the query window: it names a status table, checks a date range, decides and builds a
 * cancellation, and prepares a business for re-entry. A re-entry copies the stored record without
 * its companions and settled fields. It then links the copy back to the original through ORGBUS.
 */
#include "payment/QueryRules.h"

#include "format/DateFormat.h"
#include "payment/PaymentRules.h"

namespace {

// What the server settles for a stored business; a re-entry is a new
// business and gets its own.
constexpr const char* kSettledKeys[] = {"BUSNBR", "REQDAT", "REQTIM", "USRNBR", "USRNAM", "USECOD", "OPTSTU",
                                        "STACOD", "WKFNBR", "STPCNT", "STPDON", "REVCHK", "REVKNM", "ERRCOD",
                                        "ERRMSG", "PAYNBR", "AUTNAM", "CHKNAM", "ACCDAT", "AUTDAT", "SETNBR",
                                        "RECNUM", "IPUTYP", "ORGBUS"};

// "C_" prefixes and a "CNM" suffix mark display companions; a key of exactly "CNM" is kept.
bool IsCompanion(const QLString& key) {
  return key.rfind("C_", 0) == 0 || (key.size() > 3 && key.compare(key.size() - 3, 3, "CNM") == 0);
}

}  // namespace

// Status "3" gives "APTRSST3"; status "1" gives "APTRSS11" only under ERP pretreatment.
QLString DetailedStatusTable(const QLString& status, bool erpPretreatment) {
  const QLString key = status.Trim();
  if (key.empty()) return QLString();
  if (key == "1" && erpPretreatment) return "APTRSS11";
  return "APTRSST" + key;
}

bool DatesInOrder(const QLString& begin, const QLString& end) {
  const QLString from = PlainDate(begin.Trim());
  const QLString to = PlainDate(end.Trim());
  // A missing end of the range never fails it, and equal dates pass.
  return from.empty() || to.empty() || from <= to;
}

bool MayCancel(const QLProperty& business) {
  // Only states "NE" and "PP" may be cancelled, in any letter case.
  const QLString state = business.GetValue("OPTSTU").Trim().UpperCase();
  return state == "NE" || state == "PP";
}

QLString CancelUseCode(const QLString& businessType) { return PaymentUseCode(businessType.Trim()); }

QLIniPlus CancelPacket(const QLProperty& business, const QLString& reason) {
  QLIniPlus packet;
  // The use code follows the business's OPRTYP, so a draft (206) is cancelled under "AP11".
  const QLString type = business.GetValue("OPRTYP");
  packet.SetValue("SYCOMSRCX", "USECOD", CancelUseCode(type));
  packet.SetValue("APOPTCANX", "BUSNBR", business.GetValue("BUSNBR"));
  packet.SetValue("APOPTCANX", "OPRTYP", type);
  packet.SetValue("APOPTCANX", "CACRSN", reason);
  return packet;
}

QLString ReEntryWindowOf(const QLString& businessType) {
  const QLString type = businessType.Trim();
  if (type == "202" || type == "204" || type == "206") return "TPaymentFrm";
  return QLString();
}

QLString ReEntryRefusal(const QLProperty& business) {
  const QLString source = business.GetValue("IPUTYP").Trim();
  // Only a business with a blank or "0" IPUTYP may be re-entered.
  return source.empty() || source == "0" ? QLString() : QLString("APPUB55");
}

QLProperty ReEntryRecord(const QLProperty& business) {
  QLProperty record;
  for (const auto& [key, value] : business)
    if (!IsCompanion(key)) record[key] = value;
  for (const char* key : kSettledKeys) record.erase(key);
  // ORGBUS is set after the settled keys are erased, since ORGBUS is one of them.
  record["ORGBUS"] = business.GetValue("BUSNBR");
  return record;
}
