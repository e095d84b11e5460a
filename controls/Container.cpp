#include "controls/Container.h"

#include <algorithm>

#include "controls/QLMoneyEdit.h"

namespace {

TControlKind EditKind(TQLEdit& edit) {
  return dynamic_cast<TQLMoneyEdit*>(&edit) != nullptr ? TControlKind::MoneyEdit : TControlKind::Edit;
}

}  // namespace

TQLEditNode::TQLEditNode(TQLEdit& edit) : TQLControl(EditKind(edit), QLString()), edit_(edit) {}

QLString TQLEditNode::ClassName() const {
  return Kind() == TControlKind::MoneyEdit ? QLString("TQLMoneyEdit") : QLString("TQLEdit");
}

const QLString& TQLEditNode::Name() const { return edit_.CtrlName; }
QLString TQLEditNode::Caption() const { return edit_.Caption; }

void TQLEditNode::SetCaption(const QLString& caption) {
  if (edit_.Caption == caption) return;
  edit_.Caption = caption;
  Notify(TControlProperty::Caption);
}

bool TQLEditNode::Visible() const { return edit_.Visible; }

void TQLEditNode::SetVisible(bool visible) {
  if (edit_.Visible == visible) return;
  edit_.Visible = visible;
  Notify(TControlProperty::Visible);
}

bool TQLEditNode::Enabled() const { return edit_.Enabled; }

void TQLEditNode::SetEnabled(bool enabled) {
  if (edit_.Enabled == enabled) return;
  edit_.Enabled = enabled;
  Notify(TControlProperty::Enabled);
}

QLString TQLEditNode::Text() const { return edit_.Text(); }

bool TQLEditNode::FieldState(TFieldState& state) const {
  state.CanBeEmpty = edit_.CanBeEmpty;
  state.Text = edit_.Text();
  state.Type = edit_.TextType();
  state.Format = edit_.TextFormat();
  state.CheckLength = true;
  state.ValueCheckCode = edit_.ValueCheckCode();
  return true;
}

void TQLEditNode::ClearText() {
  if (edit_.DisplayText().empty()) return;
  edit_.SetText(QLString());
  Notify(TControlProperty::Text);
}

void TQLEditNode::FocusEnter() {
  edit_.Enter();
  Notify(TControlProperty::Focus);
}

bool TQLEditNode::FocusExit() {
  if (!edit_.Focused()) return true;
  bool left = edit_.Exit();
  Notify(TControlProperty::Text);
  return left;
}

TQLContainer::TQLContainer(TControlKind kind, QLString name, QLString caption) : TQLControl(kind, std::move(name)) {
  if (!caption.empty()) SetCaption(caption);
}

TQLContainer::~TQLContainer() = default;

QLString TQLContainer::ClassName() const {
  switch (Kind()) {
    case TControlKind::Form: return "TForm";
    case TControlKind::GroupBox: return "TQLGroupBox";
    case TControlKind::TabSheet: return "TTabSheet";
    default: return "TQLPanel";
  }
}

void TQLContainer::Add(TQLControl& control) { AttachChild(control); }

TQLEditNode& TQLContainer::Add(TQLEdit& edit) {
  // A field that already has a node elsewhere in this tree moves with it.
  for (auto& node : editNodes_) {
    if (&node->Edit() == &edit) {
      AttachChild(*node);
      return *node;
    }
  }
  editNodes_.push_back(std::make_unique<TQLEditNode>(edit));
  AttachChild(*editNodes_.back());
  return *editNodes_.back();
}

void TQLContainer::Remove(TQLControl& control) {
  DetachChild(control);
  auto it = std::find_if(editNodes_.begin(), editNodes_.end(), [&](const auto& n) { return n.get() == &control; });
  if (it != editNodes_.end()) editNodes_.erase(it);
}

TQLEditNode* TQLContainer::NodeOf(const TQLEdit& edit) {
  TQLEditNode* found = nullptr;
  ForEachDescendant([&](TQLControl& c) {
    if (found != nullptr) return;
    auto* node = dynamic_cast<TQLEditNode*>(&c);
    if (node != nullptr && &node->Edit() == &edit) found = node;
  });
  return found;
}

void TQLPageControl::AddPage(TQLTabSheet& page) { AttachChild(page); }

TQLTabSheet* TQLPageControl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return static_cast<TQLTabSheet*>(Children()[static_cast<size_t>(index)]);
}

int TQLPageControl::ActivePageIndex() const {
  if (PageCount() == 0) return -1;
  return std::min(active_, PageCount() - 1);
}

bool TQLPageControl::SetActivePageIndex(int index) {
  TQLTabSheet* page = Page(index);
  if (page == nullptr || !page->Visible()) return false;
  if (index == ActivePageIndex()) return true;
  active_ = index;
  Notify(TControlProperty::ActivePage, index);
  if (OnChange) OnChange(*this);
  return true;
}

bool TQLPageControl::SetActivePage(const TQLTabSheet& page) {
  for (int i = 0; i < PageCount(); ++i)
    if (Page(i) == &page) return SetActivePageIndex(i);
  return false;
}
