/*
 * Applies control-info states to a window's control tree. ControlsOfField walks every descendant
 * of the root and collects the names of controls bound to the field or named for it.
 * ApplyCtrlState later finds each of those names under the same root and sets visibility and
 * enabling; for an edit or combo box it also sets the required flag, length limits and value.
 */
#include "business/ControlTreeTarget.h"

#include "business/RecordBinding.h"
#include "business/SysParamSource.h"
#include "controls/ComboBox.h"
#include "controls/QLEdit.h"

namespace {

// "edBRDNBR", "cbxBRDNBR", "lblBRDNBR" … show BRDNBR.
bool NamedForField(const QLString& name, const QLString& field) {
  // The name must be longer than the field and end with it, so "edBRDNBR" passes but "BRDNBR"
  // alone, having no prefix, does not.
  if (name.size() <= field.size() || name.compare(name.size() - field.size(), field.size(), field) != 0)
    return false;
  // Each character before the field must be a to z: "cbx" passes, "Ed" or "ed1" fails.
  for (size_t i = 0; i < name.size() - field.size(); ++i)
    if (name[i] < 'a' || name[i] > 'z') return false;
  return true;
}

void ApplyLimits(TTextFormat& format, const TCtrlState& state) {
  // A limit of 0 in the state leaves the format's current limit in place.
  if (state.MaxLength > 0) format.MaxLength = state.MaxLength;
  if (state.MinLength > 0) format.MinLength = state.MinLength;
}

void FillFromTable(TQLComboBox& box, const QLString& table, TSysParamSource& params) {
  std::vector<TComboItem> items;
  for (const QLProperty& param : params.SysParamAll(table)) {
    const QLString parent = param.GetValue("PamPamFat").Trim();
    // Only top-level codes are listed: entries whose parent is empty or the table itself.
    if (!parent.empty() && parent != table) continue;
    items.push_back(TComboItem{param.GetValue("PamPamSub"),
                               QLString(param.GetValue("PamPamNam") + param.GetValue("PamPamExt")).Trim(), param});
  }
  box.SetItems(std::move(items));
}

}  // namespace

TControlTreeCtrlTarget::TControlTreeCtrlTarget(TQLControl& root, TSysParamSource* params)
    : root_(root), params_(params) {}

QLStringVector TControlTreeCtrlTarget::ControlsOfField(const QLString& field) {
  QLStringVector names;
  root_.ForEachDescendant([&](TQLControl& control) {
    // Unnamed controls are skipped, since ApplyCtrlState can find a control only by name.
    if (control.Name().empty()) return;
    if (BoundKeyOf(control) == field || NamedForField(control.Name(), field)) names.push_back(control.Name());
  });
  return names;
}

bool TControlTreeCtrlTarget::ApplyCtrlState(const QLString& name, const TCtrlState& state) {
  TQLControl* control = root_.Find(name);
  if (control == nullptr) return false;
  control->SetVisible(state.Visible);
  control->SetEnabled(state.Enabled);
  if (auto* edit = dynamic_cast<TQLEdit*>(control)) {
    edit->SetCanBeEmpty(!state.Required);
    ApplyLimits(edit->TextFormat(), state);
    if (state.HasValue) edit->SetText(state.Value);
  } else if (auto* box = dynamic_cast<TQLComboBox*>(control)) {
    box->SetCanBeEmpty(!state.Required);
    ApplyLimits(box->TextFormat, state);
    // The list is refilled before the value is chosen, so SelectKey sees the table's codes; a
    // value that is no key becomes the box's text.
    if (!state.Table.empty())
      FillFromTable(*box, state.Table, params_ != nullptr ? *params_ : ModuleSysParamSource());
    if (state.HasValue && !box->SelectKey(state.Value)) box->SetText(state.Value);
  }
  return true;
}
