#pragma once

#include <vector>

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "core/QLPropertyVector.h"

// The confirmation of a batch before it is sent ("经办结果确认"): every row
// about to go out, each with a check box, the rows for which the server
// already holds a business of the same content marked as repeated. OK goes
// on with the rows left checked (at least one); Cancel stops the
// submission. Shown modally.
class TConfirmFrm : public TTemplateFrm {
 public:
  TConfirmFrm();
  QLString ClassName() const override { return "TConfirmFrm"; }

  TQLLabel lblNote{"lblNote", "红色字体说明该记录有重复!"};
  TQLListView lvConfirm{"lvConfirm"};
  TQLCheckBox cbSelectAll{"cbSelectAll", "全选/全不选"};
  TQLButton btnOK{"btnOK", "确定"};
  TQLButton btnCancel{"btnCancel", "取消"};

  // The rows, all checked; `repeated[i]` marks row i as repeated.
  void SetRecords(const QLPropertyVector& records, const std::vector<bool>& repeated);
  bool Repeated(int row) const;
  // The rows still checked, in list order.
  std::vector<int> CheckedRows() const { return lvConfirm.CheckedIndices(); }

  void btnOKClick();
  void btnCancelClick();
};
