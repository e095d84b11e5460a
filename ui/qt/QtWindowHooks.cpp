#include "ui/qt/QtWindowHooks.h"

#include "controls/Form.h"

bool TQtRootHooks::FocusControl(TQLControl& control) {
  if (&control == active_) return true;
  if (!control.Showing() || !control.EffectivelyEnabled()) return false;
  if (active_ != nullptr && !active_->FocusExit()) return false;
  active_ = &control;
  control.FocusEnter();
  return true;
}
