#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ListView.h"

// The choice of a capital plan item for the checked rows of a batch
// ("选择预算项"). With plan type "0" ("APCAPPLN" "PLANTYPE") the items are
// the entries of table "APOTHPLN"; otherwise the outgoing items of the
// customer's active plans ("PLCUIQRY"). Shown modally; OK needs a row.
class TPayBatchPlanFrm : public TTemplateFrm {
 public:
  TPayBatchPlanFrm();
  QLString ClassName() const override { return "TPayBatchPlanFrm"; }

  // The customer whose plans are offered; empty: the operator's own.
  QLString Customer;

  TQLListView lvPlan{"lvPlan"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

  // Fills the list; raises what the query raises.
  void LoadItems();
  // The chosen item: PLNNBR, ITMNBR, ITMNAM, PLCNBR, PLCNAM.
  const QLProperty& Selected() const { return selected_; }

  void btnOKClick();

 private:
  QLProperty selected_;
};
