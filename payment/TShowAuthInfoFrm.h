#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Memo.h"

// The confirmation of a decision in the approval window ("支付审批确认"):
// the businesses to approve or reject, their totals per currency, each one
// with its duplicate check and payee check (ConfirmationText), read-only.
// 确定 ends the modal run with IDOK, 取消 with IDCANCEL.
class TShowAuthInfoFrm : public TTemplateFrm {
 public:
  explicit TShowAuthInfoFrm(const QLString& text = QLString());
  QLString ClassName() const override { return "TShowAuthInfoFrm"; }

  TQLMemo reInfo{"reInfo"};
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&X]"};
};
