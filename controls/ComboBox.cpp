/*
 * Holds items of key, text and data plus one choice: either an item index or, at index -1, a free
 * text. Every change of index or text goes through Choose, which notifies listeners and calls
 * OnChange once. The shown text of an item depends on the show type and link symbol. The check
 * variant keeps one flag per item and shows the checked items, joined by commas, as a free text at
 * index -1.
 */
#include "controls/ComboBox.h"

namespace {

// "202-普通支付" split at the first link symbol; false when there is none.
bool SplitAtLink(const QLString& text, const QLString& link, QLString& code, QLString& rest) {
  // An empty link never splits. For "202-普通支付" with link "-": code "202", rest "普通支付".
  if (link.empty()) return false;
  size_t at = text.find(link);
  if (at == std::string::npos) return false;
  code = QLString(text.substr(0, at)).Trim();
  rest = QLString(text.substr(at + link.size())).Trim();
  return true;
}

}  // namespace

TQLComboBox::TQLComboBox(QLString name, QLString caption)
    : TQLComboBox(TControlKind::ComboBox, std::move(name), std::move(caption)) {}

TQLComboBox::TQLComboBox(TControlKind kind, QLString name, QLString caption) : TQLControl(kind, std::move(name)) {
  if (!caption.empty()) SetCaption(caption);
}

void TQLComboBox::SetShowType(TComboShowType type) {
  if (showType_ == type) return;
  showType_ = type;
  Notify(TControlProperty::Items);
  // Re-shows the chosen item in the new form; with link "-", Both shows "202-普通支付" and Code shows
  // "202".
  if (itemIndex_ >= 0) Choose(itemIndex_, DisplayOf(items_[static_cast<size_t>(itemIndex_)]));
}

void TQLComboBox::SetLinkSymbol(const QLString& link) {
  if (link_ == link) return;
  link_ = link;
  Notify(TControlProperty::Items);
  if (itemIndex_ >= 0) Choose(itemIndex_, DisplayOf(items_[static_cast<size_t>(itemIndex_)]));
}

void TQLComboBox::SetAllowFreeText(bool allow) {
  allowFreeText_ = allow;
  // A free text is dropped, but a chosen item stays.
  if (!allow && itemIndex_ < 0 && !text_.empty()) Choose(-1, QLString());
}

void TQLComboBox::AddItem(const QLString& key, const QLString& text, const QLProperty& data) {
  items_.push_back(TComboItem{key, text, data});
  Notify(TControlProperty::Items, Count() - 1);
}

void TQLComboBox::SetItems(std::vector<TComboItem> items) {
  // The choice survives a new list by key. If "202" was chosen at index 0 and the new list has it
  // at index 3, index 3 is chosen; if it is gone, the choice clears.
  QLString chosenKey = itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)].Key : QLString();
  bool hadChoice = itemIndex_ >= 0;
  items_ = std::move(items);
  // The old index means nothing now; find the code again.
  itemIndex_ = -1;
  // A virtual hook that runs before the notification; the check variant resets its flags there.
  ItemsChanged();
  Notify(TControlProperty::Items);
  if (hadChoice) {
    int index = IndexOfKey(chosenKey);
    if (index >= 0)
      Choose(index, DisplayOf(items_[static_cast<size_t>(index)]));
    else
      Choose(-1, QLString());
  } else if (!text_.empty()) {
    // A free text that now names an item becomes that choice.
    QLString text = text_;
    text_.clear();
    if (!SetText(text)) Choose(-1, QLString());
  }
}

void TQLComboBox::SetItemsFromRecords(const QLPropertyVector& records, const QLString& keyField,
                                      const QLString& textField) {
  std::vector<TComboItem> items;
  items.reserve(records.size());
  for (const QLProperty& record : records)
    items.push_back(TComboItem{record.GetValue(keyField), record.GetValue(textField), record});
  SetItems(std::move(items));
}

void TQLComboBox::SetItemsFromRecord(const QLProperty& record) {
  std::vector<TComboItem> items;
  // Each key/value pair becomes an item without data, in the record's own order.
  for (const auto& [key, text] : record) items.push_back(TComboItem{key, text, QLProperty()});
  SetItems(std::move(items));
}

void TQLComboBox::Clear() { SetItems({}); }

int TQLComboBox::IndexOfKey(const QLString& key) const {
  // With duplicate keys, the first one wins.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Key == key) return static_cast<int>(i);
  return -1;
}

QLString TQLComboBox::DisplayOf(const TComboItem& item) const {
  switch (showType_) {
    case TComboShowType::Code: return item.Key;
    case TComboShowType::Text: return item.Text;
    case TComboShowType::Both: return item.Key + link_ + item.Text;
  }
  // Reached only for a show type outside the three cases, and then the text is shown.
  return item.Text;
}

void TQLComboBox::SetItemIndex(int index) {
  // An index out of range clears both the choice and the text instead of failing.
  if (index < 0 || index >= Count()) {
    Choose(-1, QLString());
    return;
  }
  Choose(index, DisplayOf(items_[static_cast<size_t>(index)]));
}

bool TQLComboBox::SelectKey(const QLString& key) {
  int index = IndexOfKey(key);
  if (index < 0) return false;
  SetItemIndex(index);
  return true;
}

// Tried in order: an exact shown text, then a key after trimming, then a free text if allowed. In
// Both mode, typing "202" finds the item by key and shows "202-普通支付". An empty text always
// succeeds.
bool TQLComboBox::SetText(const QLString& text) {
  if (text.empty()) {
    Choose(-1, QLString());
    return true;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (DisplayOf(items_[i]) == text) {
      Choose(static_cast<int>(i), text);
      return true;
    }
  }
  int byKey = IndexOfKey(text.Trim());
  if (byKey >= 0) {
    SetItemIndex(byKey);
    return true;
  }
  if (!allowFreeText_) return false;
  Choose(-1, text);
  return true;
}

QLString TQLComboBox::Key() const {
  if (itemIndex_ >= 0) return items_[static_cast<size_t>(itemIndex_)].Key;
  QLString code, rest;
  // With no chosen item, a free text "301 - 退款" in Both mode with link "-" gives "301"; in other
  // modes, the trimmed text.
  if (showType_ == TComboShowType::Both && SplitAtLink(text_, link_, code, rest)) return code;
  return text_.Trim();
}

QLString TQLComboBox::Value() const {
  if (itemIndex_ >= 0) return items_[static_cast<size_t>(itemIndex_)].Text;
  QLString code, rest;
  if (showType_ == TComboShowType::Both && SplitAtLink(text_, link_, code, rest)) return rest;
  return text_.Trim();
}

void TQLComboBox::SetCanBeEmpty(bool canBeEmpty) {
  if (canBeEmpty_ == canBeEmpty) return;
  canBeEmpty_ = canBeEmpty;
  Notify(TControlProperty::Required);
}

QLProperty TQLComboBox::Data() const {
  return itemIndex_ >= 0 ? items_[static_cast<size_t>(itemIndex_)].Data : QLProperty();
}

bool TQLComboBox::FieldState(TFieldState& state) const {
  state.CanBeEmpty = canBeEmpty_;
  // A chosen item reports its key, a free text is reported raw, and only a free text is
  // length-checked.
  state.Text = itemIndex_ >= 0 ? Key() : text_;
  state.Type = ttString;
  state.Format = TextFormat;
  state.CheckLength = itemIndex_ < 0;
  state.ValueCheckCode.clear();
  return true;
}

void TQLComboBox::ClearText() { Choose(-1, QLString()); }

// Notifies the index before the text, and calls OnChange once per call, only when something
// changed.
void TQLComboBox::Choose(int index, const QLString& text) {
  bool indexChanged = index != itemIndex_;
  bool textChanged = text != text_;
  if (!indexChanged && !textChanged) return;
  itemIndex_ = index;
  text_ = text;
  if (indexChanged) Notify(TControlProperty::ItemIndex, index);
  if (textChanged) Notify(TControlProperty::Text);
  if (OnChange) OnChange(*this);
}

TQLCheckComboBox::TQLCheckComboBox(QLString name, QLString caption)
    : TQLComboBox(TControlKind::CheckComboBox, std::move(name), std::move(caption)) {}

bool TQLCheckComboBox::Checked(int index) const {
  return index >= 0 && index < static_cast<int>(checked_.size()) && checked_[static_cast<size_t>(index)];
}

void TQLCheckComboBox::SetChecked(int index, bool checked) {
  // The flags may be shorter than the items after AddItem; Checked counts a missing flag as false,
  // and the resize below fills the gap.
  if (index < 0 || index >= Count() || Checked(index) == checked) return;
  checked_.resize(static_cast<size_t>(Count()), false);
  checked_[static_cast<size_t>(index)] = checked;
  Notify(TControlProperty::Checked, index);
  Refresh();
}

void TQLCheckComboBox::CheckAll(bool checked) {
  checked_.assign(static_cast<size_t>(Count()), checked);
  Notify(TControlProperty::Checked);
  Refresh();
}

QLString TQLCheckComboBox::CheckedKeys(const QLString& separator) const {
  QLString out;
  for (int i = 0; i < Count(); ++i) {
    if (!Checked(i)) continue;
    if (!out.empty()) out += separator;
    out += Item(i).Key;
  }
  return out;
}

void TQLCheckComboBox::SetCheckedKeys(const QLString& keys, const QLString& separator) {
  std::vector<QLString> wanted;
  size_t start = 0;
  // For "01, 02,,x" with ",": wanted "01", "02", "" and "x". Empty pieces and unknown keys check
  // nothing. An empty separator leaves every item unchecked.
  while (!separator.empty()) {
    size_t at = keys.find(separator, start);
    wanted.push_back(QLString(keys.substr(start, at == std::string::npos ? std::string::npos : at - start)).Trim());
    if (at == std::string::npos) break;
    start = at + separator.size();
  }
  checked_.assign(static_cast<size_t>(Count()), false);
  for (int i = 0; i < Count(); ++i)
    for (const QLString& key : wanted)
      if (!key.empty() && Item(i).Key == key) checked_[static_cast<size_t>(i)] = true;
  Notify(TControlProperty::Checked);
  Refresh();
}

void TQLCheckComboBox::ItemsChanged() {
  // A new list unchecks everything.
  checked_.assign(static_cast<size_t>(Count()), false);
  Refresh();
}

// With items "01 A" and "02 B" checked and show type Text, the shown text is "A,B", set as a free
// text at index -1.
void TQLCheckComboBox::Refresh() {
  QLString text;
  for (int i = 0; i < Count(); ++i) {
    if (!Checked(i)) continue;
    if (!text.empty()) text += ",";
    text += DisplayOf(Item(i));
  }
  Choose(-1, text);
}
