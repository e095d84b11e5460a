#pragma once

#include <functional>

#include "controls/Container.h"

// The root of a window's control tree. A window (the form template) owns
// one and learns through it what its controls ask of the window itself.
class KV_EXPORT TQLFormRoot : public TQLContainer {
 public:
  explicit TQLFormRoot(QLString name = QLString()) : TQLContainer(TControlKind::Form, std::move(name)) {}
  QLString ClassName() const override { return "TForm"; }

  // A button with a modal result was clicked: the window ends its modal
  // run with that result.
  std::function<void(int modalResult)> OnModalResult;
};

// The root above `control`, or nullptr when it is in no window.
TQLFormRoot* FormRootOf(TQLControl& control);
