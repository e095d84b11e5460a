/*
 * Builds the re-send window's request packets and answers its business-type questions without any
 * window. The three packet builders share PerBusiness: it walks the chosen rows in order, copies
 * each BUSNBR into a fresh record, lets the caller's lambda add the action's own fields, and
 * stores the record at the next index of one section. An empty selection yields an empty packet.
 * The type checks trim the code first, so a padded code still matches.
 */
#include "payment/ResendRules.h"

#include <algorithm>
#include <array>

namespace {

// One record per business in `section`: its number, completed by `complete`.
template <typename Complete>
QLIniPlus PerBusiness(const char* section, const QLPropertyVector& businesses, Complete complete) {
  QLIniPlus packet;
  int index = 0;
  for (const QLProperty& business : businesses) {
    QLProperty record;
    record["BUSNBR"] = business.GetValue("BUSNBR");
    complete(record);
    // Indexes follow the order of `businesses`: three rows give records 0, 1 and 2.
    packet.SetRecord(section, record, index++);
  }
  return packet;
}

}  // namespace

bool IsAgentBusinessType(const QLString& oprtyp) {
  static const std::array<const char*, 7> kAgent = {"201", "203", "205", "207", "220", "221", "222"};
  const QLString code = oprtyp.Trim();
  return std::any_of(kAgent.begin(), kAgent.end(), [&](const char* c) { return code == c; });
}

bool NeedsLinkedQuery(const QLString& oprtyp) {
  const QLString code = oprtyp.Trim();
  return code == "215" || code == "225";
}

QLString BankCondition(const QLString& bankType) {
  const QLString bank = bankType.Trim();
  // A blank or all-space bank type becomes "***"; " 03 " gives "03".
  return bank.empty() ? QLString("***") : bank;
}

QLIniPlus ResendPacket(const QLPropertyVector& businesses, const QLString& reason) {
  return PerBusiness("APRSDOPRX", businesses, [&](QLProperty& r) { r["CACRSN"] = reason; });
}

QLIniPlus CloseFailedPacket(const QLPropertyVector& businesses) {
  return PerBusiness("APPCGSTUX", businesses, [](QLProperty& r) { r["OPTSTU"] = "AF"; });
}

QLIniPlus ResendDecisionPacket(const QLPropertyVector& businesses, const QLString& opinion, bool approve) {
  return PerBusiness("APRSDCHKX", businesses, [&](QLProperty& r) {
    r["CACRSN"] = opinion;
    r["PRCFLG"] = approve ? "Y" : "N";
  });
}
