#pragma once

#include <vector>

#include "controls/Control.h"

// The status bar at the foot of a window: a row of panels, each a text.
class KV_EXPORT TQLStatusBar : public TQLControl {
 public:
  explicit TQLStatusBar(QLString name = QLString(), int panels = 1);
  QLString ClassName() const override { return "TStatusBar"; }

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // Adds or drops panels at the end; new panels are empty.
  void SetPanelCount(int count);
  // The empty text for a panel that does not exist.
  QLString PanelText(int index) const;
  // A panel that does not exist is ignored.
  void SetPanelText(int index, const QLString& text);

 private:
  std::vector<QLString> panels_;
};
