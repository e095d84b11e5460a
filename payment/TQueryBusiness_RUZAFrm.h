#pragma once

#include "payment/TQueryBusinessFrm.h"

// The payment query of the customers with flag "Z": the same criteria and
// pages as TQueryBusinessFrm; its list ends with the first remark and
// names the state column 结算状态, and it has no form-print buttons.
class TQueryBusiness_RUZAFrm : public TQueryBusinessFrm {
 public:
  TQueryBusiness_RUZAFrm();
  QLString ClassName() const override { return "TQueryBusiness_RUZAFrm"; }

 protected:
  QLString TranslatedAs() const override { return "TQueryBusinessFrm"; }
  QLString SaveFormat() const override { return "QRY_PAYLIST_RUZA"; }
};
