#pragma once

#include "controls/ComboBox.h"
#include "controls/QLMoneyEdit.h"
#include "payment/TReSendBusinessBaseFrm.h"

// The re-send approval window ("直联支付重发审批", menu command 10): lists the
// re-send requests waiting for the approver ("APRSDQRY", one exchange) and
// agrees to or refuses the checked ones with an opinion ("APRSDCHK" with
// PRCFLG "Y" or "N"). The server refuses a decision on a request the
// approver asked for himself, and a second decision on one request.
// docs/resend.md.
class TReSendBusinessAuthFrm : public TReSendBusinessBaseFrm {
 public:
  TReSendBusinessAuthFrm();
  QLString ClassName() const override { return "TReSendBusinessAuthFrm"; }

  // ---- Controls of this window (in pnlFields, then pnlActions).
  TQLComboBox cbxBNKCOD{"cbxBNKCOD", "银行类型:"};
  TQLEdit edBUSNBR{"edBUSNBR", "业务流水号:"};
  TQLEdit edREFNBR{"edREFNBR", "业务参考号:"};
  TQLMoneyEdit edMINAMT{"edMINAMT", "最小金额:"};
  TQLMoneyEdit edMAXAMT{"edMAXAMT", "最大金额:"};
  TQLButton btnApprove{"btnApprove", "同意[&O]"};
  TQLButton btnRefuse{"btnRefuse", "否决[&R]"};

  // ---- Handlers.
  void btnApproveClick() { Decide(true); }
  void btnRefuseClick() { Decide(false); }

 protected:
  QLString TranslatedAs() const override { return "TReSendBusinessBaseFrm"; }
  QLPropertyVector QueryRows(const QLProperty& criteria) override;
  QLProperty Criteria() const override;

 private:
  void Decide(bool approve);
};
