/*
 * Code-name look-ups and combo-box fillers built on the system-property object reached through
 * Globals(). TranslateCodes resolves each distinct code once per call and writes the name into
 * every record. The fillers read a list, FillCurrencyBox also filters it, and all of them pass
 * through Fill, which sets the display style before loading items. When SysProperty is null, the
 * fillers still call Fill, with an empty list.
 */
#include "business/CodeNames.h"

#include <map>

#include "controls/ComboBox.h"
#include "session/ModuleGlobals.h"
#include "session/SysProperty.h"

void TranslateCodes(QLPropertyVector& records, const QLString& sourceKey, const QLString& destinationKey,
                    const QLString& table, int kind) {
  TSysProperty* p = Globals().SysProperty;
  // The kinds run 1 to 6 without gaps, so this range check guarantees that one case of the switch
  // below assigns the name.
  if (p == nullptr || kind < cnSysParam || kind > cnCountry) return;
  // Each look-up reads a shared table through the host's library; a long
  // list holds few distinct codes, so each is looked up once.
  std::map<QLString, QLString> names;
  for (QLProperty& record : records) {
    const QLString code = record.GetValue(sourceKey);
    auto known = names.find(code);
    if (known == names.end()) {
      QLString name;
      switch (kind) {
        case cnSysParam: name = p->GetSysParamValue(table, code); break;
        case cnBranch: name = p->GetBranchName(code); break;
        case cnCurrency: name = p->GetCurrencyName(code); break;
        case cnCity: name = p->GetCityName(code); break;
        case cnProvince: name = p->GetProvinceName(code); break;
        case cnCountry: name = p->GetCountryName(code); break;
      }
      // Empty names are cached as well, so a code without a name is looked up only once.
      known = names.emplace(code, name).first;
    }
    // For records with codes "01", "02", "01" there are two look-ups, and the first and third
    // records get the same name.
    record[destinationKey] = known->second;
  }
}

namespace {

void Fill(TQLComboBox& box, const QLPropertyVector& records, const char* keyField, const char* textField) {
  // Show type and link symbol are set before the items are loaded.
  box.SetShowType(TComboShowType::Both);
  box.SetLinkSymbol("-");
  box.SetItemsFromRecords(records, keyField, textField);
}

}  // namespace

void FillCurrencyBox(TQLComboBox& box) {
  QLPropertyVector currencies;
  if (TSysProperty* p = Globals().SysProperty) p->GetCurrency(currencies);
  QLPropertyVector inUse;
  for (const QLProperty& currency : currencies)
    if (currency.GetValue("CcyStsCod").Trim().UpperCase() == "A") inUse.push_back(currency);
  Fill(box, inUse, "CcyCcyNbr", "CcyCcyNam");
}

void FillProvinceBox(TQLComboBox& box, const QLString& country) {
  QLPropertyVector provinces;
  if (TSysProperty* p = Globals().SysProperty) p->GetProvince(provinces, country);
  Fill(box, provinces, "PvcPvcCod", "PvcPvcNam");
}

void FillCityBox(TQLComboBox& box, const QLString& province) {
  QLPropertyVector cities;
  if (TSysProperty* p = Globals().SysProperty) p->GetCity(province, cities);
  Fill(box, cities, "CtyCtyCod", "CtyCtyNam");
}

void FillParameterBox(TQLComboBox& box, const QLString& group) {
  QLPropertyVector params;
  if (TSysProperty* p = Globals().SysProperty) p->GetSysParamAll(group, params);
  Fill(box, params, "PamPamSub", "PamPamNam");
}
