/*
 * Approval window variant for insurance claims, created by the factory under its own class name.
 * It adds the claim's filing dates, pay object and receipt return flag as query criteria, and adds
 * four claim columns to the list. It translates their codes to display names after the base
 * translation. It relabels the period as the handling dates and otherwise reuses the base
 * controls, binding and query.
 */
#include "payment/TBussinessAuthFrm_RIDI.h"

#include "business/CodeNames.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TBussinessAuthFrm_RIDI", [](const QLString&) {
  return std::make_unique<TBussinessAuthFrm_RIDI>();
});

}  // namespace

TBussinessAuthFrm_RIDI::TBussinessAuthFrm_RIDI() {
  dtBEGDAT.SetCaption("经办日期起");
  dtENDDAT.SetCaption("经办日期止");
  dtBegFd1.DataField = "BEGFD1";
  dtBegFd1.SetTextType(ttDate);
  dtEndFd1.DataField = "ENDFD1";
  dtEndFd1.SetTextType(ttDate);
  cbxExpFd2.DataField = "EXPFD2";
  cbxExpFd2.SysParameter = "APREVTYP";
  cbxExpFd3.DataField = "EXPFD3";
  cbxExpFd3.SysParameter = "APBILFLG";
  // Before the query button, after the base criteria.
  pnlQuery.Remove(btnQuery);
  for (TQLControl* c : std::initializer_list<TQLControl*>{&dtBegFd1, &dtEndFd1, &cbxExpFd2, &cbxExpFd3, &btnQuery})
    pnlQuery.Add(*c);

  // The claim's columns follow the batch number.
  QLString keys(kColumnKeys);
  QLStringVector captions = ColumnCaptions();
  // In the base keys, `batch` points just past "EXTTX2;", the 13th key. The four claim keys follow
  // it, and their captions go in at index 13, so keys and captions stay paired.
  const size_t batch = keys.find("EXTTX2;") + std::string("EXTTX2;").size();
  keys = keys.substr(0, batch) + " C_BUSTYP; EXPFD1; C_EXPFD2; C_EXPFD3;" + keys.substr(batch);
  const QLStringVector claim{"子业务类型", "立案日期", "支付对象", "回票标志"};
  captions.insert(captions.begin() + 13, claim.begin(), claim.end());
  lvResult.SetColumns(keys, captions);
}

void TBussinessAuthFrm_RIDI::TranslateRecords(QLPropertyVector& records) const {
  TBussinessAuthFrm::TranslateRecords(records);
  TranslateCodes(records, "BUSTYP", "C_BUSTYP", "APEXPBUS", cnSysParam);
  TranslateCodes(records, "EXPFD2", "C_EXPFD2", "APREVTYP", cnSysParam);
  TranslateCodes(records, "EXPFD3", "C_EXPFD3", "APBILFLG", cnSysParam);
}
