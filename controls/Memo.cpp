/*
 * Holds a multi-line text with read-only and required flags, notifying each real change, and
 * describes the text as an entry field for checking.
 */
#include "controls/Memo.h"

void TQLMemo::SetText(const QLString& text) {
  if (text_ == text) return;
  text_ = text;
  Notify(TControlProperty::Text);
  if (OnChange) OnChange(*this);
}

void TQLMemo::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Notify(TControlProperty::ReadOnly);
}

void TQLMemo::SetCanBeEmpty(bool canBeEmpty) {
  if (canBeEmpty_ == canBeEmpty) return;
  canBeEmpty_ = canBeEmpty;
  Notify(TControlProperty::Required);
}

// A read-only memo offers no field state; otherwise its text is checked as a plain string against
// MaxLength.
bool TQLMemo::FieldState(TFieldState& state) const {
  if (readOnly_) return false;  // a shown text, not an entry
  state.CanBeEmpty = canBeEmpty_;
  state.Text = text_;
  state.Type = ttString;
  state.Format = TTextFormat();
  state.Format.MaxLength = MaxLength;
  state.CheckLength = true;
  state.ValueCheckCode.clear();
  return true;
}
