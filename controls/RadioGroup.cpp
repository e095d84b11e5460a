#include "controls/RadioGroup.h"

void TQLRadioGroup::SetItems(const QLStringVector& items) {
  items_ = items;
  itemIndex_ = -1;
  Notify(TControlProperty::Items);
}

void TQLRadioGroup::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Notify(TControlProperty::ItemIndex, index);
  if (OnClick) OnClick(*this);
}

QLString TQLRadioGroup::Value() const {
  return itemIndex_ < 0 ? QLString() : items_[static_cast<size_t>(itemIndex_)];
}
