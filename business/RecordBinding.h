#pragma once

#include <map>
#include <set>
#include <vector>

#include "core/QLProperty.h"
#include "core/QLStringVector.h"

class TQLControl;
class TQLComboBox;

// How a bound field that is not showing (hidden itself or inside a hidden
// container) reads into a record.
enum class THiddenField {
  Value,  // as if it were showing: hiding a field does not change what it holds
  Empty,  // its keys are there with the empty text
  Omit,   // its keys are left out
};

// The record key `control` is bound to: the DataField of a typed field,
// combo box, check box or radio group; for a combo box that carries only
// its text, its TextField. Empty for a control bound to no key.
QLString BoundKeyOf(const TQLControl& control);

// A record bound to the entry fields of a container: every control below
// the container that names a record key is a field of the record, in tab
// order. A window builds its request record from the fields and fills the
// fields from a record it was given; it maps by hand only what no field
// holds.
//
// | Control | Build: record <- field | Fill: field <- record |
// |---|---|---|
// | typed field, money field | DataField: the value, trimmed (an amount without separators) | the text, shown as after leaving the field (an amount with separators) when the value passes the field's check |
// | typed field of ttDate | DataField: "yyyy-mm-dd" ("yyyymmdd" with PlainDates) | "yyyymmdd" from either form |
// | typed field of ttTime | DataField: "hhnnss" | "hhnnss" from "hh:nn:ss" too |
// | combo box | DataField: the code (Key); TextField: the text (Value) | the item of the code, else the item of the text, else the text as typed (free text where allowed) |
// | check combo box | DataField: the checked codes joined by "," | exactly those codes checked |
// | check box | DataField: "Y" or "N" | checked for "Y" |
// | radio group | DataField: the chosen button's code ("" for none) | the button of the code |
//
// Values are trimmed. Filling, an empty value gives the field its default
// (SetDefault) when it has one; a combo box or radio group then keeps its
// choice when there is still no value (a choice the window made, such as
// the first pay channel, stays), while a typed field is emptied and a check
// box unchecked. A field is filled whether it shows or not.
//
// Disabled fields read and fill as any other: disabling a field keeps the
// operator from changing its value, not the record from carrying it.
//
// The binding reads the tree when it builds or fills, so fields added later
// count; the container and the controls named in settings must outlive it.
class TRecordBinding {
 public:
  explicit TRecordBinding(TQLControl& container);
  TRecordBinding(const TRecordBinding&) = delete;
  TRecordBinding& operator=(const TRecordBinding&) = delete;

  // ---- Settings of the whole record.

  // How fields that are not showing read, unless a field (or a container
  // above it) says otherwise.
  THiddenField Hidden = THiddenField::Value;
  // Leaves out keys whose value is empty, as a query takes only the
  // criteria the operator gave.
  bool OmitEmpty = false;
  // Dates as "yyyymmdd" rather than as a record carries them ("yyyy-mm-dd").
  bool PlainDates = false;

  // ---- Settings of a field, or of a container: then for every field below it.

  void SetHidden(const TQLControl& control, THiddenField hidden);
  // A control that is not bound is no field of the record: it shows
  // something the window maps itself (its DataField may still name the
  // key a control-info rule governs it by).
  void SetBound(const TQLControl& control, bool bound);
  // The value a field takes from a record that carries none for it.
  void SetDefault(const TQLControl& field, const QLString& value);
  // A combo box filled from a record that names a code the box does not
  // offer adds that code, with the record's text under its TextField.
  void SetAddsRecordItem(const TQLComboBox& box, bool adds);

  // ---- The record.

  // The bound fields, in tab order.
  std::vector<TQLControl*> Fields() const;
  // The record of the fields as they stand.
  QLProperty Build() const;
  // Writes the fields' keys into `record`; its other keys stay.
  void Build(QLProperty& record) const;
  // Every field from `record`.
  void Fill(const QLProperty& record);
  // One field from `record` (a field whose value decides what the others
  // offer may be filled first).
  void Fill(TQLControl& field, const QLProperty& record);

  // The keys `field` writes: its DataField, and the TextField of a combo box.
  QLStringVector KeysOf(const TQLControl& field) const;
  // The value `record` holds for `field`: under its DataField, or for a
  // combo box that carries only its text, under its TextField.
  QLString ValueOf(const TQLControl& field, const QLProperty& record) const;
  // Gives `to` the keys of `field` as `from` has them: copied where `from`
  // has the key, removed where it has not. A window keeps a field's value
  // of a record it was given this way while the field cannot stand for it.
  void CopyKeys(const TQLControl& field, const QLProperty& from, QLProperty& to) const;

 private:
  // The setting of the nearest of `control` and the controls above it
  // (up to the container) that has one.
  template <typename T>
  const T* Nearest(const std::map<const TQLControl*, T>& settings, const TQLControl& control) const;
  bool IsBound(const TQLControl& control) const;
  THiddenField HiddenOf(const TQLControl& field) const;
  // The field's keys and values as it stands.
  std::vector<std::pair<QLString, QLString>> Read(const TQLControl& field) const;

  TQLControl& container_;
  std::map<const TQLControl*, THiddenField> hidden_;
  std::map<const TQLControl*, bool> bound_;
  std::map<const TQLControl*, QLString> defaults_;
  std::set<const TQLControl*> addsRecordItem_;
};
