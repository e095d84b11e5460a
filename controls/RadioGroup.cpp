/*
 * Keeps the button captions and a chosen index, where -1 means none, and announces each change
 * through Notify. Code and SelectCode map indexes to codes through CodeOf.
 */
#include "controls/RadioGroup.h"

void TQLRadioGroup::SetItems(const QLStringVector& items) {
  items_ = items;
  itemIndex_ = -1;
  Notify(TControlProperty::Items);
}

void TQLRadioGroup::SetItemIndex(int index) {
  // An index outside the items becomes -1, so choosing nothing twice neither notifies nor calls
  // OnClick.
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Notify(TControlProperty::ItemIndex, index);
  if (OnClick) OnClick(*this);
}

QLString TQLRadioGroup::Value() const {
  return itemIndex_ < 0 ? QLString() : items_[static_cast<size_t>(itemIndex_)];
}

namespace {

QLString CodeOf(const QLStringVector& codes, size_t index) {
  // For example, with Codes {"A"} and three items, index 2 gives "2".
  return index < codes.size() ? codes[index] : QLString::FromInt(static_cast<long long>(index));
}

}  // namespace

QLString TQLRadioGroup::Code() const {
  return itemIndex_ < 0 ? QLString() : CodeOf(Codes, static_cast<size_t>(itemIndex_));
}

bool TQLRadioGroup::SelectCode(const QLString& code) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (CodeOf(Codes, i) == code) {
      SetItemIndex(static_cast<int>(i));
      return true;
    }
  }
  return false;
}
