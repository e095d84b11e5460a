#pragma once

#include <memory>
#include <vector>

#include "controls/Control.h"

class TQLEdit;

// A typed input field (TQLEdit, TQLMoneyEdit) as a node of the control
// tree: name, caption, visibility and enabling are the field's own members,
// read and written through. The node is made and owned by the container the
// field is added to; the field stays the window's member. Changes made on
// the field itself (SetText, Visible = ...) reach a view only when the
// window calls Notify on the node (TQLContainer::NodeOf).
class KV_EXPORT TQLEditNode : public TQLControl {
 public:
  explicit TQLEditNode(TQLEdit& edit);

  QLString ClassName() const override;
  const QLString& Name() const override;
  QLString Caption() const override;
  void SetCaption(const QLString& caption) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  bool TabStop() const override { return true; }

  QLString Text() const override;
  bool FieldState(TFieldState& state) const override;
  void ClearText() override;
  void FocusEnter() override;
  bool FocusExit() override;

  TQLEdit& Edit() const { return edit_; }

 private:
  TQLEdit& edit_;
};

// A control that holds others: panels, group boxes, tab sheets and the
// window itself. Children keep the order they were added in, which is also
// their tab order.
class KV_EXPORT TQLContainer : public TQLControl {
 public:
  TQLContainer(TControlKind kind, QLString name, QLString caption = QLString());
  ~TQLContainer() override;

  QLString ClassName() const override;

  // Adds `control` as the last child (moving it from another container).
  // It must outlive its place here or leave it by Remove or its own end.
  void Add(TQLControl& control);
  // A typed field joins through a node the container makes and owns.
  TQLEditNode& Add(TQLEdit& edit);
  void Remove(TQLControl& control);

  // The node of a typed field anywhere below this container, or nullptr.
  TQLEditNode* NodeOf(const TQLEdit& edit);

 private:
  std::vector<std::unique_ptr<TQLEditNode>> editNodes_;
};

// A plain panel ("TQLPanel"): a container with an optional caption.
class KV_EXPORT TQLPanel : public TQLContainer {
 public:
  explicit TQLPanel(QLString name = QLString(), QLString caption = QLString())
      : TQLContainer(TControlKind::Panel, std::move(name), std::move(caption)) {}
  QLString ClassName() const override { return "TQLPanel"; }
};

// A framed group with a title ("TQLGroupBox").
class KV_EXPORT TQLGroupBox : public TQLContainer {
 public:
  explicit TQLGroupBox(QLString name = QLString(), QLString caption = QLString())
      : TQLContainer(TControlKind::GroupBox, std::move(name), std::move(caption)) {}
  QLString ClassName() const override { return "TQLGroupBox"; }
};

// One page of a page control; its caption is the tab's title.
class KV_EXPORT TQLTabSheet : public TQLContainer {
 public:
  explicit TQLTabSheet(QLString name = QLString(), QLString caption = QLString())
      : TQLContainer(TControlKind::TabSheet, std::move(name), std::move(caption)) {}
  QLString ClassName() const override { return "TTabSheet"; }
};

// Pages, one shown at a time. The pages are its children, in tab order.
class KV_EXPORT TQLPageControl : public TQLControl {
 public:
  explicit TQLPageControl(QLString name = QLString()) : TQLControl(TControlKind::PageControl, std::move(name)) {}
  QLString ClassName() const override { return "TPageControl"; }

  void AddPage(TQLTabSheet& page);
  int PageCount() const { return static_cast<int>(Children().size()); }
  TQLTabSheet* Page(int index) const;

  // -1 when there are no pages. A hidden page cannot become active.
  int ActivePageIndex() const;
  TQLTabSheet* ActivePage() const { return Page(ActivePageIndex()); }
  // False when `index` names no visible page.
  bool SetActivePageIndex(int index);
  bool SetActivePage(const TQLTabSheet& page);

  // After the operator (or code) changed the page.
  std::function<void(TQLPageControl&)> OnChange;

 private:
  int active_ = 0;
};
