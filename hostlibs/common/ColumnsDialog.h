#pragma once

#include "controls/Button.h"
#include "controls/ListView.h"
#include "core/QLPropertyVector.h"
#include "hostlibs/common/CommonDialogWindow.h"

// The column choice ("TColumnsDlg"): the columns of a list, one row each
// (KEY, NAME) with a check box; the operator checks the columns to show and
// confirms. Rows start checked unless their record says VISIBLE "N". OK
// needs at least one checked column.
class TColumnsDialog : public TCommonDialogWindow {
 public:
  using TNotice = std::function<void(const QLString& text)>;
  TColumnsDialog(const QLPropertyVector& columns, TNotice notice);

  // The checked columns' records, in list order, once OK was given.
  const QLPropertyVector& Chosen() const { return chosen_; }

  TQLListView lvColumns{"lvColumns"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

 private:
  void Confirm();

  TNotice notice_;
  QLPropertyVector chosen_;
};
