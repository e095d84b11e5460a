#pragma once

#include <functional>
#include <vector>

#include "controls/Control.h"
#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"

// What a combo box shows of an item.
enum class TComboShowType { Code, Text, Both };

// One choice: the code that goes into a packet, the text the operator
// reads, and whatever else the filler kept (a parameter's remark ...).
struct TComboItem {
  QLString Key;
  QLString Text;
  QLProperty Data;
};

// A combo box of coded choices, shown as code, link symbol and text
// ("202-普通支付") or as one of the two. Where free text is allowed the
// operator may also type a value that is not in the list (a province name,
// a usage); otherwise only the items can be chosen.
//
// `SysParameter` names a system-parameter table ("APPAYTY2"); the form
// template fills every visible combo box that names one when the window is
// initialised.
class KV_EXPORT TQLComboBox : public TQLControl {
 public:
  explicit TQLComboBox(QLString name = QLString(), QLString caption = QLString());
  QLString ClassName() const override { return "TQLComboBox"; }
  bool TabStop() const override { return true; }

  QLString SysParameter;
  // The record keys the box is bound to (business/RecordBinding.h): the
  // code goes under DataField, the text under TextField ("C_PAYTYP"). A box
  // whose record carries only the text (a province's name) has a TextField
  // and no DataField.
  QLString DataField;
  QLString TextField;
  // Limits of a free text; a choice from the list is not measured.
  TTextFormat TextFormat;

  // False: the window's field check refuses the box empty.
  bool CanBeEmpty() const { return canBeEmpty_; }
  void SetCanBeEmpty(bool canBeEmpty);

  TComboShowType ShowType() const { return showType_; }
  void SetShowType(TComboShowType type);
  const QLString& LinkSymbol() const { return link_; }
  void SetLinkSymbol(const QLString& link);
  bool AllowFreeText() const { return allowFreeText_; }
  void SetAllowFreeText(bool allow);

  // Items.
  int Count() const { return static_cast<int>(items_.size()); }
  const TComboItem& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  const std::vector<TComboItem>& Items() const { return items_; }
  void AddItem(const QLString& key, const QLString& text, const QLProperty& data = QLProperty());
  // Replaces the items; the choice (and a free text) is kept when its code
  // is still offered, else cleared.
  void SetItems(std::vector<TComboItem> items);
  // One item per record: the code under `keyField`, the text under
  // `textField`, the whole record as the item's data.
  void SetItemsFromRecords(const QLPropertyVector& records, const QLString& keyField, const QLString& textField);
  // One item per code of `record`, in key order, its value the text.
  void SetItemsFromRecord(const QLProperty& record);
  void Clear();
  // The index of the item with `key`, or -1.
  int IndexOfKey(const QLString& key) const;
  // How an item is shown under the present ShowType.
  QLString DisplayOf(const TComboItem& item) const;

  // The choice: -1 when nothing is chosen or a free text stands.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // Chooses the item of `key`; false (choice unchanged) when there is none.
  bool SelectKey(const QLString& key);

  // What the box shows: the chosen item's display, a free text, or "".
  QLString Text() const override { return text_; }
  // What the operator types or pastes. A text matching an item's display,
  // or its code, chooses that item; any other text stands as free text when
  // that is allowed, and is refused (false, nothing changed) when it is not.
  bool SetText(const QLString& text);

  // The code: the chosen item's key; for a free text in a box that shows
  // code and text, the part before the link symbol when the text has one
  // ("202-普通支付" reads "202"), else the whole text, trimmed.
  QLString Key() const;
  // The text part: the chosen item's text; for a free text in a box that
  // shows code and text, the part after the link symbol when it has one,
  // else the whole text, trimmed. A box that shows only its texts (a usage)
  // takes a free text whole: "3-4月货款" is no code and a text.
  QLString Value() const;
  // The chosen item's data; empty for a free text or no choice.
  QLProperty Data() const;

  bool FieldState(TFieldState& state) const override;
  void ClearText() override;
  void FocusEnter() override {
    if (OnEnter) OnEnter(*this);
  }
  bool FocusExit() override {
    if (OnExit) OnExit(*this);
    return true;
  }

  // After every change of the choice or the text.
  std::function<void(TQLComboBox&)> OnChange;
  std::function<void(TQLComboBox&)> OnEnter;
  std::function<void(TQLComboBox&)> OnExit;

 protected:
  TQLComboBox(TControlKind kind, QLString name, QLString caption);
  // Sets choice and text, notifies and calls OnChange when either changed.
  void Choose(int index, const QLString& text);
  // After the items were added to, replaced or cleared.
  virtual void ItemsChanged() {}

 private:
  std::vector<TComboItem> items_;
  bool canBeEmpty_ = true;
  TComboShowType showType_ = TComboShowType::Both;
  QLString link_ = "-";
  bool allowFreeText_ = false;
  int itemIndex_ = -1;
  QLString text_;
};

// A combo box whose items each carry a check; several may be checked. Its
// text is the checked items' displays joined by ",".
class KV_EXPORT TQLCheckComboBox : public TQLComboBox {
 public:
  explicit TQLCheckComboBox(QLString name = QLString(), QLString caption = QLString());
  QLString ClassName() const override { return "TQLCheckComboBox"; }

  bool Checked(int index) const;
  void SetChecked(int index, bool checked);
  void CheckAll(bool checked);
  // The checked items' codes joined by `separator`, in item order.
  QLString CheckedKeys(const QLString& separator = ",") const;
  // Checks exactly the items whose codes `keys` lists (split at `separator`).
  void SetCheckedKeys(const QLString& keys, const QLString& separator = ",");

 protected:
  void ItemsChanged() override;

 private:
  void Refresh();
  std::vector<bool> checked_;
};
