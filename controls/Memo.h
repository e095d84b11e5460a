#pragma once

#include <functional>

#include "controls/Control.h"

// A multi-line text: a reason, an opinion, the detail of a result. Lines
// are separated by CR LF. As an entry field it is checked for emptiness and
// length like a text field (MaxLength in bytes, 0 = no limit).
class KV_EXPORT TQLMemo : public TQLControl {
 public:
  explicit TQLMemo(QLString name = QLString()) : TQLControl(TControlKind::Memo, std::move(name)) {}
  QLString ClassName() const override { return "TQLMemo"; }
  bool TabStop() const override { return !readOnly_; }

  QLString Text() const override { return text_; }
  void SetText(const QLString& text);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  // False: the window's field check refuses the memo empty.
  bool CanBeEmpty() const { return canBeEmpty_; }
  void SetCanBeEmpty(bool canBeEmpty);
  int MaxLength = 0;

  bool FieldState(TFieldState& state) const override;
  void ClearText() override { SetText(QLString()); }

  std::function<void(TQLMemo&)> OnChange;

 private:
  QLString text_;
  bool readOnly_ = false;
  bool canBeEmpty_ = true;
};
