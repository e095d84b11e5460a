/*
 * Keeps the control tree and change notification for every control model. Each control links to
 * its parent and lists its children by pointer, and setters notify listeners only on a real
 * change. Walks up the parent chain answer whether a control is shown and enabled. AttachChild and
 * DetachChild keep both sides of a link in step and notify the parent. MoveFocus checks the target
 * before asking the current control to let go.
 */
#include "controls/Control.h"

#include <algorithm>

const char* ControlKindName(TControlKind kind) {
  switch (kind) {
    case TControlKind::Form: return "Form";
    case TControlKind::Panel: return "Panel";
    case TControlKind::GroupBox: return "GroupBox";
    case TControlKind::PageControl: return "PageControl";
    case TControlKind::TabSheet: return "TabSheet";
    case TControlKind::Label: return "Label";
    case TControlKind::Button: return "Button";
    case TControlKind::Edit: return "Edit";
    case TControlKind::MoneyEdit: return "MoneyEdit";
    case TControlKind::Memo: return "Memo";
    case TControlKind::HtmlView: return "HtmlView";
    case TControlKind::ComboBox: return "ComboBox";
    case TControlKind::CheckComboBox: return "CheckComboBox";
    case TControlKind::CheckBox: return "CheckBox";
    case TControlKind::RadioGroup: return "RadioGroup";
    case TControlKind::ListView: return "ListView";
    case TControlKind::StatusBar: return "StatusBar";
    case TControlKind::Timer: return "Timer";
  }
  return "?";
}

TQLControl::TQLControl(TControlKind kind, QLString name) : kind_(kind), name_(std::move(name)) {}

TQLControl::~TQLControl() {
  // Members of one window go in any order: whoever goes first unlinks.
  if (parent_ != nullptr) parent_->DetachChild(*this);
  // Children are not destroyed here; clearing their parent pointer keeps their own destructors
  // from detaching from this one.
  for (TQLControl* child : children_) child->parent_ = nullptr;
}

void TQLControl::SetCaption(const QLString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Notify(TControlProperty::Caption);
}

void TQLControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Notify(TControlProperty::Visible);
}

void TQLControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Notify(TControlProperty::Enabled);
}

void TQLControl::SetHint(const QLString& hint) {
  if (hint_ == hint) return;
  hint_ = hint;
  Notify(TControlProperty::Hint);
}

// One hidden or disabled container anywhere above makes the control count as hidden or disabled,
// whatever its own flag says.
bool TQLControl::Showing() const {
  for (const TQLControl* c = this; c != nullptr; c = c->parent_)
    if (!c->Visible()) return false;
  return true;
}

bool TQLControl::EffectivelyEnabled() const {
  for (const TQLControl* c = this; c != nullptr; c = c->parent_)
    if (!c->Enabled()) return false;
  return true;
}

TQLControl* TQLControl::Find(const QLString& name) {
  if (Name() == name) return this;
  for (TQLControl* child : children_)
    if (TQLControl* found = child->Find(name)) return found;
  return nullptr;
}

void TQLControl::ForEachDescendant(const std::function<void(TQLControl&)>& visit) {
  // A copy: a visitor may add or remove controls.
  std::vector<TQLControl*> children = children_;
  // The copy is fixed before the loop, so a child removed by an earlier visit is still visited and
  // a child added during the loop is not.
  for (TQLControl* child : children) {
    visit(*child);
    child->ForEachDescendant(visit);
  }
}

int TQLControl::Subscribe(TListener listener) {
  // Ids start at 1 and are never reused, so an old id passed to Unsubscribe erases nothing.
  int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void TQLControl::Unsubscribe(int id) { listeners_.erase(id); }

void TQLControl::Notify(TControlChange change) {
  // A listener may unsubscribe (itself or another) while it runs.
  std::vector<int> ids;
  for (const auto& entry : listeners_) ids.push_back(entry.first);
  for (int id : ids) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    // Copying the listener keeps it alive even if it unsubscribes itself while it runs.
    TListener listener = it->second;
    listener(*this, change);
  }
}

void TQLControl::AttachChild(TQLControl& child) {
  // Attaching to the same parent again keeps the child's place and sends no notification.
  if (child.parent_ == this) return;
  if (child.parent_ != nullptr) child.parent_->DetachChild(child);
  child.parent_ = this;
  children_.push_back(&child);
  Notify(TControlProperty::Children);
}

void TQLControl::DetachChild(TQLControl& child) {
  auto it = std::find(children_.begin(), children_.end(), &child);
  if (it == children_.end()) return;
  children_.erase(it);
  child.parent_ = nullptr;
  Notify(TControlProperty::Children);
}

bool MoveFocus(TQLControl*& active, TQLControl& target) {
  if (&target == active) return true;
  if (!target.Showing() || !target.EffectivelyEnabled()) return false;
  // The target is checked first, so a refused target never causes a FocusExit on the active
  // control.
  if (active != nullptr && !active->FocusExit()) return false;
  active = &target;
  target.FocusEnter();
  return true;
}
