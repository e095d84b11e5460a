#pragma once

#include "controls/Control.h"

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
  void Remove(TQLControl& control);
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
