#pragma once

#include <functional>

#include "controls/Control.h"
#include "core/QLStringVector.h"

// A group of radio buttons, one chosen at a time; the group's caption is its
// title and the items are the buttons' captions.
class KV_EXPORT TQLRadioGroup : public TQLControl {
 public:
  explicit TQLRadioGroup(QLString name = QLString(), QLString caption = QLString())
      : TQLControl(TControlKind::RadioGroup, std::move(name)) {
    if (!caption.empty()) SetCaption(caption);
  }
  QLString ClassName() const override { return "TQLRadioGroup"; }
  bool TabStop() const override { return true; }

  const QLStringVector& Items() const { return items_; }
  // Replaces the buttons; the choice is cleared (-1).
  void SetItems(const QLStringVector& items);
  int Columns = 1;

  // -1 when nothing is chosen.
  int ItemIndex() const { return itemIndex_; }
  // Calls OnClick when the choice changes; an index outside the items
  // chooses nothing (-1).
  void SetItemIndex(int index);
  // The caption of the chosen button, empty when none is chosen.
  QLString Value() const;

  std::function<void(TQLRadioGroup&)> OnClick;

 private:
  QLStringVector items_;
  int itemIndex_ = -1;
};
