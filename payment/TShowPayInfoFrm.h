#pragma once

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "core/QLProperty.h"

// The confirmation of one payment before it is sent: the operator reads
// payer account, amount, payee name, bank and account and the usage once
// more and confirms (IDOK) or cancels. Shown modally by the payment windows.
class TShowPayInfoFrm : public TTemplateFrm {
 public:
  // `payTypeName` goes into the title ("APSPI08  ;" with it, in words);
  // `record` is the payment record (CLTACC, CCYNBR, TRSAMT, REVNAM, REVBNK,
  // REVACC, TRSUSE).
  TShowPayInfoFrm(const QLString& payTypeName = QLString(), const QLProperty& record = QLProperty());
  QLString ClassName() const override { return "TShowPayInfoFrm"; }

  TQLLabel lblPrompt{"lblPrompt", "请检查您的付款资料，无误请点击[确定]。"};
  TQLPanel pnlInfo{"pnlInfo"};
  TQLLabel lblPayAcc{"lblPayAcc"};
  TQLLabel lblAmount{"lblAmount"};
  TQLLabel lblRevNam{"lblRevNam"};
  TQLLabel lblRevBnk{"lblRevBnk"};
  TQLLabel lblRevAcc{"lblRevAcc"};
  TQLLabel lblUsage{"lblUsage"};
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnOK{"btnOK", "确定"};
  TQLButton btnCancel{"btnCancel", "取消"};

  // The words shown for a record, for the labels and for tests.
  static QLString AmountText(const QLProperty& record);
};
