/*
 * Fills a payment window's payee fields from a saved payee, and offers two look-ups: the saved
 * payees of an account with their code names added, and a branch search that answers with a
 * message code instead of raising.
 */
#include "payment/PayeeFields.h"

#include "business/CodeNames.h"
#include "business/PublicMethod.h"
#include "comm/PagedQuery.h"
#include "core/TException.h"

void TPayeeFields::Fill(const QLProperty& payee) const {
  Account.SetText(payee.GetValue("OTHACC"));
  Name.SetText(payee.GetValue("OTHNAM"));
  Bank.SetText(payee.GetValue("OTHBNK"));
  // Without a bank type in the payee, the current choice of the combo box stays.
  if (!payee.GetValue("BNKTYP").empty()) BankType.SelectKey(payee.GetValue("BNKTYP").Trim());
  const QLString province = payee.GetValue("OTHPVC").Trim();
  // A value the list does not hold is typed into the box instead.
  if (!Province.SelectKey(province)) Province.SetText(province);
  const QLString city = payee.GetValue("OTHCTY").Trim();
  if (!City.SelectKey(city)) City.SetText(city);
  // The optional fields are only filled when the window has them.
  if (InterbankNumber != nullptr) InterbankNumber->SetText(payee.GetValue("BRDNBR"));
  if (CompanyFlag != nullptr && !payee.GetValue("COPFLG").empty()) CompanyFlag->SelectKey(payee.GetValue("COPFLG").Trim());
  Email.SetText(payee.GetValue("OTHEML"));
  Mobile.SetText(payee.GetValue("OTHPHN"));
}

QLPropertyVector SavedPayees(const QLProperty& query) {
  QLProperty request = query;
  request["OTHQTY"] = "B";
  QLPropertyVector payees;
  PublicMethod().GetThirdPartyInfo(request, payees);
  // The name columns are added next to the codes for the list to show.
  TranslateCodes(payees, "BNKTYP", "BNKTYPNM", "APBNKTYP", cnSysParam);
  TranslateCodes(payees, "COPFLG", "C_COPFLG", "APCOPFLG", cnSysParam);
  return payees;
}

QLString FindPayeeBanks(const QLString& keyword, const QLString& city, QLPropertyVector& banks) {
  banks.clear();
  // The list is emptied first, so a caller sees no branches on every error code.
  if (keyword.Trim().empty()) return "APPBO43";
  try {
    QLProperty request;
    request["WHLNAM"] = keyword.Trim();
    if (!city.empty()) request["CTYCOD"] = city;
    CommQuerySection("SYBRAQRY", "SYBRAQRYX", "SYBRADTAY", request, banks);
  } catch (const TException&) {
    return "APPBO41";
  }
  return banks.empty() ? QLString("APPBO42") : QLString();
}
