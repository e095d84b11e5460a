#pragma once

#include "business/ControlInfo.h"

class TQLControl;
class TSysParamSource;

// The control-info target of a window's control tree, nested panels
// included. A field's controls are those bound to it (BoundKeyOf: the
// DataField of a typed field, combo box, check box or radio group, the
// TextField of a combo box that carries only its text) and those named by
// a lower-case kind prefix followed by the field ("edBRDNBR", "cbxCTYFLG",
// "lblBRDNBR").
//
// Applying a state shows or hides and enables or disables the control; an
// entry field also becomes required or optional, takes the rule's length
// limits (where the rule sets them) and its value; a combo box whose rule
// names a table is filled with that table's top codes first. The tree must
// outlive the target.
class TControlTreeCtrlTarget : public TCtrlStateTarget {
 public:
  // `params` fills combo boxes from their tables; null takes the module's.
  explicit TControlTreeCtrlTarget(TQLControl& root, TSysParamSource* params = nullptr);

  QLStringVector ControlsOfField(const QLString& field) override;
  bool ApplyCtrlState(const QLString& control, const TCtrlState& state) override;

 private:
  TQLControl& root_;
  TSysParamSource* params_;
};
