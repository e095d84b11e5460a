#pragma once

#include <functional>

#include "controls/Control.h"

// A push button. Its caption carries the accelerator letter after "&",
// usually in square brackets ("查询[&Q]"); "&&" stands for "&" itself.
class KV_EXPORT TQLButton : public TQLControl {
 public:
  explicit TQLButton(QLString name = QLString(), QLString caption = QLString())
      : TQLControl(TControlKind::Button, std::move(name)) {
    if (!caption.empty()) SetCaption(caption);
  }
  QLString ClassName() const override { return "TQLButton"; }
  bool TabStop() const override { return true; }

  // The accelerator letter in capitals, or 0 when the caption has none.
  char Accelerator() const;

  // A result other than 0 ends the window's modal run with it once the
  // click handler has run (IDOK, IDCANCEL ...).
  int ModalResult = 0;

  // The operator clicks: nothing happens unless the button is showing and
  // enabled. Returns whether the click was taken.
  bool Click();

  std::function<void(TQLButton&)> OnClick;
};

// The accelerator letter of a caption, in capitals; 0 when there is none.
char AcceleratorOf(const QLString& caption);
// The caption without its accelerator mark: "查询[&Q]" -> "查询", "&Exit" -> "Exit".
KV_EXPORT QLString CaptionWithoutAccelerator(const QLString& caption);
