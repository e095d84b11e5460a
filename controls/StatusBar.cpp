/*
 * Holds one text per panel, and a negative count means no panels. Each setter notifies only when
 * the count or a panel's text really changes; SetPanelText also passes the panel's index.
 */
#include "controls/StatusBar.h"

TQLStatusBar::TQLStatusBar(QLString name, int panels) : TQLControl(TControlKind::StatusBar, std::move(name)) {
  panels_.resize(static_cast<size_t>(panels < 0 ? 0 : panels));
}

void TQLStatusBar::SetPanelCount(int count) {
  if (count < 0) count = 0;
  if (count == PanelCount()) return;
  panels_.resize(static_cast<size_t>(count));
  Notify(TControlProperty::Panels);
}

QLString TQLStatusBar::PanelText(int index) const {
  if (index < 0 || index >= PanelCount()) return QLString();
  return panels_[static_cast<size_t>(index)];
}

void TQLStatusBar::SetPanelText(int index, const QLString& text) {
  if (index < 0 || index >= PanelCount()) return;
  QLString& panel = panels_[static_cast<size_t>(index)];
  // An unchanged text is not announced again.
  if (panel == text) return;
  panel = text;
  Notify(TControlProperty::Panels, index);
}
