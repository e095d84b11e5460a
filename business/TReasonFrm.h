#pragma once

#include "business/TBaseTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Memo.h"

// Asks the operator why (a refusal's or a cancellation's reason). The
// reason may not be empty and holds at most MaxLength bytes.
class TReasonFrm : public TBaseTemplateFrm {
 public:
  explicit TReasonFrm(const QLString& caption = "请输入原因", const QLString& prompt = "原因", int maxLength = 200);
  QLString ClassName() const override { return "TReasonFrm"; }

  TQLLabel lblReason{"lblReason"};
  TQLMemo mmReason{"mmReason"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

  QLString Reason() const { return mmReason.Text().Trim(); }

  void btnOKClick();
};

// Shows the reason window; true and the reason when the operator confirmed one.
bool AskReason(QLString& reason, const QLString& caption = "请输入原因", const QLString& prompt = "原因",
               int maxLength = 200);
