/*
 * Adapts the payment query for the RIDI variant. Its constructor adds four claim columns after the
 * batch number. TranslateRecords fills their C_ names from system parameters after the base's
 * names. The advanced search window is built with a true argument. The virtual hooks send detail
 * pages and the save format to the _RIDI files.
 */
#include "payment/TQueryBusinessFrm_RIDI.h"

#include "business/CodeNames.h"
#include "payment/TAdvancedSearchFrm.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TQueryBusinessFrm_RIDI", [](const QLString&) {
  return std::make_unique<TQueryBusinessFrm_RIDI>();
});

}  // namespace

TQueryBusinessFrm_RIDI::TQueryBusinessFrm_RIDI() {
  // Inserted after EXTTX2 at indexes 21 to 24, so USRNAM moves to 25.
  InsertColumns("EXTTX2", "C_BUSTYP; EXPFD1; C_EXPFD2; C_EXPFD3", {"子业务类型", "立案日期", "支付对象", "回票标志"});
}

// The base translation runs first. Each call then maps a raw code field to its C_ display column
// through the named system parameter.
void TQueryBusinessFrm_RIDI::TranslateRecords(QLPropertyVector& records) const {
  TQueryBusinessFrm::TranslateRecords(records);
  TranslateCodes(records, "BUSTYP", "C_BUSTYP", "APEXPBUS", cnSysParam);
  TranslateCodes(records, "EXPFD2", "C_EXPFD2", "APREVTYP", cnSysParam);
  TranslateCodes(records, "EXPFD3", "C_EXPFD3", "APBILFLG", cnSysParam);
}

// Differs from the base only in constructing TAdvancedSearchFrm with true.
bool TQueryBusinessFrm_RIDI::AskAdvancedCriteria(QLProperty& criteria) {
  TAdvancedSearchFrm search(true);
  if (search.ShowModal() != IDOK) return false;
  criteria = search.Criteria();
  return true;
}
