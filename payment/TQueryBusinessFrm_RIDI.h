#pragma once

#include "payment/TQueryBusinessFrm.h"

// The payment query of the insurance customers (customer flag "A"): the
// claim's columns after the batch number with their names, the claim's
// criteria in the advanced query, and the claim's detail pages. Everything
// else is TQueryBusinessFrm's.
class TQueryBusinessFrm_RIDI : public TQueryBusinessFrm {
 public:
  TQueryBusinessFrm_RIDI();
  QLString ClassName() const override { return "TQueryBusinessFrm_RIDI"; }

 protected:
  void TranslateRecords(QLPropertyVector& records) const override;
  bool AskAdvancedCriteria(QLProperty& criteria) override;
  QLString FormatSuffix() const override { return "_RIDI"; }
  QLString SaveFormat() const override { return "QRY_PAYLIST_RIDI"; }
  QLString TranslatedAs() const override { return "TQueryBusinessFrm"; }
};
