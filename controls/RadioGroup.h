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

  QLString DataField;  // the record key the chosen button's code goes to
  // The code of each button, in the order of the items; a button without
  // one stands for its index ("0", "1" ...).
  QLStringVector Codes;
  // The chosen button's code; "" when none is chosen.
  QLString Code() const;
  // Chooses the button of `code`; false (choice unchanged) when no button
  // has it.
  bool SelectCode(const QLString& code);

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
