/*
 * Changing the check state notifies and calls OnClick only when the state actually differs.
 */
#include "controls/CheckBox.h"

void TQLCheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Notify(TControlProperty::Checked);
  if (OnClick) OnClick(*this);
}

bool TQLCheckBox::Click() {
  if (!Showing() || !EffectivelyEnabled()) return false;
  SetChecked(!checked_);
  return true;
}
