#pragma once

#include "business/TBaseTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Label.h"
#include "controls/Memo.h"

// The result of a batch of submitted business: a title ("共 5 笔 ...") and
// the detail lines (successes, failures), shown modally until the operator
// closes it.
class TResultDetailFrm : public TBaseTemplateFrm {
 public:
  TResultDetailFrm(const QLString& title = QLString(), const QLString& detail = QLString());
  QLString ClassName() const override { return "TResultDetailFrm"; }

  TQLLabel lblTitle{"lblTitle"};
  TQLMemo mmDetail{"mmDetail"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
};

// Opens the result window with `title` and `detail` (lines separated by
// CR LF) and returns when the operator has closed it.
void ShowResultFrm(const QLString& title, const QLString& detail);
