#pragma once

#include <functional>

#include "controls/Control.h"

// A check box. A packet carries its state as a flag text: "Y" checked,
// "N" not (FlagText).
class KV_EXPORT TQLCheckBox : public TQLControl {
 public:
  explicit TQLCheckBox(QLString name = QLString(), QLString caption = QLString())
      : TQLControl(TControlKind::CheckBox, std::move(name)) {
    if (!caption.empty()) SetCaption(caption);
  }
  QLString ClassName() const override { return "TQLCheckBox"; }
  bool TabStop() const override { return true; }

  QLString DataField;  // the record key the flag text goes to ("PAYSON")

  bool Checked() const { return checked_; }
  // Calls OnClick when the state changes, whoever changes it.
  void SetChecked(bool checked);
  // The operator clicks: toggles when the box is showing and enabled.
  bool Click();

  QLString FlagText() const { return checked_ ? "Y" : "N"; }
  // Checked when `flag`, trimmed and in capitals, is "Y".
  void SetFlagText(const QLString& flag) { SetChecked(flag.Trim().UpperCase() == "Y"); }

  std::function<void(TQLCheckBox&)> OnClick;

 private:
  bool checked_ = false;
};
