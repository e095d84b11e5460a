/*
 * Moves values between a record and the data-bound controls below one container. Fields walks the
 * container's descendants on each call and keeps every control that names a key and is not
 * switched off by SetBound. Build reads each field through Read and writes its keys, and Fill
 * writes values back through the helpers for each control type. Settings are kept in maps keyed by
 * control address, and Nearest lets a setting on a container apply to every field below it unless
 * a nearer control has its own.
 */
#include "business/RecordBinding.h"

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/QLEdit.h"
#include "controls/RadioGroup.h"
#include "format/DateFormat.h"

namespace {

using TKeyValues = std::vector<std::pair<QLString, QLString>>;

void Add(TKeyValues& out, const QLString& key, const QLString& value) {
  // A key that is not named writes nothing, so a combo box without a TextField gives only its
  // code.
  if (!key.empty()) out.emplace_back(key, value.Trim());
}

QLString EditValue(const TQLEdit& edit, bool plainDates) {
  if (edit.TextType() == ttDate) return plainDates ? PlainDate(edit.Text()) : RecordDate(edit.Text());
  return edit.Text().Trim();
}

void FillEdit(TQLEdit& edit, const QLString& value) {
  QLString shown = value.Trim();
  if (edit.TextType() == ttDate) shown = PlainDate(shown);
  // A time that comes as "hh:nn:ss" is shown as "hhnnss".
  if (edit.TextType() == ttTime) shown = shown.Replace(":", "");
  edit.SetText(shown);
  // Shown as the operator's own value would be after leaving the field; a
  // value the check refuses stays as it came, for the field check to find.
  if (!shown.empty() && edit.ValueCheckCode().empty()) edit.CheckSelf();
}

int IndexOfText(const TQLComboBox& box, const QLString& text) {
  for (int i = 0; i < box.Count(); ++i)
    if (box.Item(i).Text.Trim() == text) return i;
  return -1;
}

// `value` is the code, or for a box that carries only its text, the text;
// `text` is the record's text under the TextField.
void FillCombo(TQLComboBox& box, const QLString& given, const QLString& text, bool addsRecordItem) {
  const QLString value = given.Trim();
  // An empty value leaves the box as it stands, so a choice the window made survives filling.
  if (value.empty()) return;
  // Adds an item only to a box that has a code key, and only when the setting asks for it and the
  // code is not yet offered.
  if (!box.DataField.empty() && addsRecordItem && box.IndexOfKey(value) < 0) box.AddItem(value, text.Trim());
  // First a match on the code, then an item whose trimmed text equals the value, and last the
  // value set as typed text.
  if (box.SelectKey(value)) return;
  const int byText = IndexOfText(box, value);
  if (byText >= 0) {
    box.SetItemIndex(byText);
    return;
  }
  box.SetText(value);
}

}  // namespace

QLString BoundKeyOf(const TQLControl& control) {
  if (auto* edit = dynamic_cast<const TQLEdit*>(&control)) return edit->DataField;
  if (auto* box = dynamic_cast<const TQLComboBox*>(&control))
    return box->DataField.empty() ? box->TextField : box->DataField;
  if (auto* check = dynamic_cast<const TQLCheckBox*>(&control)) return check->DataField;
  if (auto* radio = dynamic_cast<const TQLRadioGroup*>(&control)) return radio->DataField;
  return QLString();
}

TRecordBinding::TRecordBinding(TQLControl& container) : container_(container) {}

void TRecordBinding::SetHidden(const TQLControl& control, THiddenField hidden) { hidden_[&control] = hidden; }

void TRecordBinding::SetBound(const TQLControl& control, bool bound) { bound_[&control] = bound; }

void TRecordBinding::SetDefault(const TQLControl& field, const QLString& value) { defaults_[&field] = value; }

void TRecordBinding::SetAddsRecordItem(const TQLComboBox& box, bool adds) {
  if (adds)
    addsRecordItem_.insert(&box);
  else
    addsRecordItem_.erase(&box);
}

template <typename T>
const T* TRecordBinding::Nearest(const std::map<const TQLControl*, T>& settings, const TQLControl& control) const {
  // Walks up through the parents and takes the first setting it meets, so a field's own setting
  // beats its container's; the walk stops at the container, so settings on controls above it never
  // apply.
  for (const TQLControl* c = &control; c != nullptr; c = c->Parent()) {
    auto it = settings.find(c);
    if (it != settings.end()) return &it->second;
    if (c == &container_) break;
  }
  return nullptr;
}

bool TRecordBinding::IsBound(const TQLControl& control) const {
  const bool* bound = Nearest(bound_, control);
  // A field with no setting anywhere in its chain counts as bound.
  return bound == nullptr || *bound;
}

THiddenField TRecordBinding::HiddenOf(const TQLControl& field) const {
  const THiddenField* hidden = Nearest(hidden_, field);
  return hidden != nullptr ? *hidden : Hidden;
}

std::vector<TQLControl*> TRecordBinding::Fields() const {
  std::vector<TQLControl*> fields;
  container_.ForEachDescendant([&](TQLControl& control) {
    // A control that names no key is never a field, whatever SetBound says about it.
    if (!BoundKeyOf(control).empty() && IsBound(control)) fields.push_back(&control);
  });
  return fields;
}

TKeyValues TRecordBinding::Read(const TQLControl& field) const {
  TKeyValues out;
  if (auto* edit = dynamic_cast<const TQLEdit*>(&field)) {
    Add(out, edit->DataField, EditValue(*edit, PlainDates));
  } else if (auto* checks = dynamic_cast<const TQLCheckComboBox*>(&field)) {
    Add(out, checks->DataField, checks->CheckedKeys(","));
  } else if (auto* box = dynamic_cast<const TQLComboBox*>(&field)) {
    Add(out, box->DataField, box->Key());
    Add(out, box->TextField, box->Value());
  } else if (auto* check = dynamic_cast<const TQLCheckBox*>(&field)) {
    Add(out, check->DataField, check->FlagText());
  } else if (auto* radio = dynamic_cast<const TQLRadioGroup*>(&field)) {
    Add(out, radio->DataField, radio->Code());
  }
  return out;
}

QLProperty TRecordBinding::Build() const {
  QLProperty record;
  Build(record);
  return record;
}

void TRecordBinding::Build(QLProperty& record) const {
  for (const TQLControl* field : Fields()) {
    // A showing field always reads its value; only a field that is not showing looks at the hidden
    // setting.
    const THiddenField hidden = field->Showing() ? THiddenField::Value : HiddenOf(*field);
    if (hidden == THiddenField::Omit) continue;
    for (auto& [key, value] : Read(*field)) {
      if (hidden == THiddenField::Empty) value.clear();
      // When Empty and OmitEmpty are both set, a hidden field's keys end up left out, because its
      // cleared values are then skipped.
      if (OmitEmpty && value.empty()) continue;
      // Fields that share a key overwrite each other, so the one visited last wins.
      record[key] = value;
    }
  }
}

void TRecordBinding::Fill(const QLProperty& record) {
  for (TQLControl* field : Fields()) Fill(*field, record);
}

void TRecordBinding::Fill(TQLControl& field, const QLProperty& record) {
  QLString value = ValueOf(field, record);
  if (value.Trim().empty()) {
    // The default is looked up for this exact control only, not through its containers.
    auto given = defaults_.find(&field);
    if (given != defaults_.end()) value = given->second;
  }
  if (auto* edit = dynamic_cast<TQLEdit*>(&field)) {
    FillEdit(*edit, value);
  } else if (auto* checks = dynamic_cast<TQLCheckComboBox*>(&field)) {
    checks->SetCheckedKeys(value.Trim(), ",");
  } else if (auto* box = dynamic_cast<TQLComboBox*>(&field)) {
    const QLString text = box->TextField.empty() ? QLString() : record.GetValue(box->TextField);
    FillCombo(*box, value, text, addsRecordItem_.count(&field) != 0);
  } else if (auto* check = dynamic_cast<TQLCheckBox*>(&field)) {
    check->SetFlagText(value);
  } else if (auto* radio = dynamic_cast<TQLRadioGroup*>(&field)) {
    // An empty value leaves the radio group's choice as it is.
    if (!value.Trim().empty()) radio->SelectCode(value.Trim());
  }
}

QLStringVector TRecordBinding::KeysOf(const TQLControl& field) const {
  QLStringVector keys;
  for (const auto& [key, value] : Read(field)) keys.push_back(key);
  return keys;
}

QLString TRecordBinding::ValueOf(const TQLControl& field, const QLProperty& record) const {
  const QLString key = BoundKeyOf(field);
  return key.empty() ? QLString() : record.GetValue(key);
}

void TRecordBinding::CopyKeys(const TQLControl& field, const QLProperty& from, QLProperty& to) const {
  for (const QLString& key : KeysOf(field)) {
    // Trace: for a field with keys A and B, when from holds only A=1, to gets A=1 and loses any B
    // it had.
    auto it = from.find(key);
    if (it != from.end())
      to[key] = it->second;
    else
      to.erase(key);
  }
}
