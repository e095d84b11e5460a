#pragma once

#include "business/TCapitalSelFrm.h"

// The capital plan query ("资金计划查询"): the plan items of a customer
// the operator sees, of any plan type, to read rather than to choose; the
// customer may be changed. The capital plan selection less its choice.
class TQryCptPlnFrm : public TCapitalSelFrm {
 public:
  TQryCptPlnFrm(const QLString& customer, const QLString& accountingDate);
  QLString ClassName() const override { return "TQryCptPlnFrm"; }

 protected:
  QLString TranslatedAs() const override { return "TCapitalSelFrm"; }
};
