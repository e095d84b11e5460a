#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "core/QLIniPlus.h"

// The capital plan selection ("资金计划选择"): the outgoing items of the
// plans of one customer ("PLCUSQRY" for the plan type the system parameter
// USEPLN of group PLITMDIR names, running on the accounting date), from
// which the operator chooses one. Only an item at its last level (LSTLEV)
// and of a valid quality (QUALIT) can be chosen; any other gives
// "CPCPC13". Opened modally (PublicMethod::ShowCapitalForm); choosing ends
// the run with IDOK and Selected() holds PLNNBR, PLNNAM, CLTNBR, CLTNAM,
// ITMNBR, ITMNAM and PLNAMT.
class TCapitalSelFrm : public TTemplateFrm {
 public:
  TCapitalSelFrm(const QLString& customer, const QLString& accountingDate);
  QLString ClassName() const override { return "TCapitalSelFrm"; }

  const QLProperty& Selected() const { return selected_; }

  TQLPanel pnlQuery{"pnlQuery"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLComboBox cbxPLNTYP{"cbxPLNTYP", "计划类型"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};
  TQLListView lvPlan{"lvPlan"};
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnSelect{"btnSelect", "选择[&S]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  void btnQueryClick();
  void btnSelectClick();
  void btnExitClick() { Close(); }

  // The request of the query, from the fields as they stand.
  QLIniPlus QueryPacket() const;
  // True when the item may be booked against.
  static bool Usable(const QLProperty& item);

 protected:
  void InitFormData() override;

 private:
  QLString accountingDate_;
  QLProperty selected_;
};
