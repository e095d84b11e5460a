#pragma once

#include "controls/Control.h"

// A caption beside a field or a line of text on a panel. A label shows the
// name of a code (the client name beside a client number ...), so its
// caption is the only state it has.
class KV_EXPORT TQLLabel : public TQLControl {
 public:
  explicit TQLLabel(QLString name = QLString(), QLString caption = QLString())
      : TQLControl(TControlKind::Label, std::move(name)) {
    if (!caption.empty()) SetCaption(caption);
  }
  QLString ClassName() const override { return "TQLLabel"; }
};
