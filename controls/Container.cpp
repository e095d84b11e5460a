/*
 * Builds the container classes' trees through the base control's attach and detach calls. A page
 * control keeps its active page as a stored index, which is clamped to the pages present and can
 * only be moved onto a visible page.
 */
#include "controls/Container.h"

#include <algorithm>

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

void TQLContainer::Remove(TQLControl& control) { DetachChild(control); }

void TQLPageControl::AddPage(TQLTabSheet& page) { AttachChild(page); }

TQLTabSheet* TQLPageControl::Page(int index) const {
  if (index < 0 || index >= PageCount()) return nullptr;
  return static_cast<TQLTabSheet*>(Children()[static_cast<size_t>(index)]);
}

// A stored index past the end reads as the last page: active_ 3 with two pages gives 1.
int TQLPageControl::ActivePageIndex() const {
  if (PageCount() == 0) return -1;
  return std::min(active_, PageCount() - 1);
}

bool TQLPageControl::SetActivePageIndex(int index) {
  TQLTabSheet* page = Page(index);
  if (page == nullptr || !page->Visible()) return false;
  // Choosing the page that is already active succeeds without notifying or calling OnChange.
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
