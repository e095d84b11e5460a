/*
 * Parses field-control texts and records into per-field rules and derives a field's display state.
 * ParseCtrlInfo turns one control text into name/value entries. CtrlRules builds one TCtrlRule per
 * field from item records, taking the entries either from CTLINF text or from the record's
 * non-placement keys; it merges items for the same field and then fills gaps from detail records.
 * CtrlStateOf first applies the "#" conditional entries against the current values, then reads the
 * entries into a TCtrlState in which SHOW and ENABLE default on and REQUIRE defaults off.
 */
#include "business/ControlInfo.h"

#include <algorithm>

namespace {

// Text before and after the first `mark`; `found` tells whether it was there.
struct TCut {
  QLString Before;
  QLString After;
  // Found tells a mark at the very end, which gives an empty After, apart from no mark at all.
  bool Found = false;
};

TCut CutAt(const QLString& text, std::string_view mark) {
  const size_t at = text.find(mark);
  if (at == QLString::npos) return {text, QLString(), false};
  // Only the first mark splits: "a-b-c" at "-" gives "a" and "b-c".
  return {text.substr(0, at), text.substr(at + mark.size()), true};
}

// "A|B-2": A = "Y", B = "2".
void StoreAlternatives(const QLString& item, QLProperty& rule) {
  for (const QLString& alternative : SplitText(item, "|")) {
    const TCut cut = CutAt(alternative, "-");
    const QLString name = cut.Before.Trim();
    // An alternative such as "-5" has no name and is skipped; "C-" stores empty text for C.
    if (name.empty()) continue;
    rule[name] = cut.Found ? cut.After.Trim() : QLString("Y");
  }
}

// Default-on flags turn off only with "N"; default-off flags on only with "Y".
bool IsOff(const QLString& flag) { return flag.Trim().UpperCase() == "N"; }
bool IsOn(const QLString& flag) { return flag.Trim().UpperCase() == "Y"; }

int Length(const QLString& text) {
  const long long n = text.ToIntDef(0);
  // Non-numeric text, zero, negatives and values of a million or more all give 0, which keeps the
  // int cast in range.
  return n > 0 && n < 1000000 ? static_cast<int>(n) : 0;
}

// The value of `record` under `key`; `present` tells whether the key exists.
bool Lookup(const QLProperty& record, std::string_view key, QLString& value) {
  // Using find lets a key that is present with an empty value count as present.
  auto it = record.find(key);
  if (it == record.end()) return false;
  value = it->second;
  return true;
}

// The keys of a detail-control record that say where it applies, not what.
bool IsPlacementKey(const QLString& key) {
  return key == "BNKNBR" || key == "OPRTYP" || key == "FLDNAM" || key == "CTLNAM" || key == "PREFIX" ||
         key == "BUSINF" || key == "CTLDSC";
}

}  // namespace

QLStringVector SplitText(const QLString& text, const QLString& separator) {
  QLStringVector parts;
  // An empty separator gives the whole text as a single part.
  if (separator.empty()) {
    parts.push_back(text);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == QLString::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    // "a;;b" splits into "a", "", "b"; a trailing separator adds a final empty part, and empty
    // text gives one empty part.
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

void ParseCtrlInfo(const QLString& text, const QLString& separator, QLProperty& rule) {
  QLString itemsText = text;
  // The comma form is "bank,version,items": "B1,V2,SHOW=N" sets BNKVAL "B1", VERSON "V2" and items
  // "SHOW=N". With fewer than three parts the rule is left untouched, and only the third part is
  // read as items.
  if (text.find(',') != QLString::npos) {
    const QLStringVector parts = SplitText(text, ",");
    if (parts.size() <= 2) return;
    rule["BNKVAL"] = parts[0].Trim();
    rule["VERSON"] = parts[1].Trim();
    itemsText = parts[2];
  }
  for (const QLString& raw : SplitText(itemsText, separator)) {
    const QLString item = raw.Trim();
    if (item.empty()) continue;
    // '=' is tested first, so "A-1=2" stores 2 under the name "A-1" instead of being read as
    // alternatives.
    if (item.find('=') != QLString::npos) {
      const TCut cut = CutAt(item, "=");
      QLString name = cut.Before.Trim();
      const QLString value = cut.After.Trim();
      if (name.empty()) continue;
      const TCut hash = CutAt(value, "#");
      // "STATUS=01#SHOW-N" is stored under "STATUS_01" with the whole value "01#SHOW-N", which
      // CtrlStateOf later reads as a condition.
      if (hash.Found) name += "_" + hash.Before.Trim();
      rule[name] = value;
    } else if (item.find('|') != QLString::npos || item.find('-') != QLString::npos) {
      StoreAlternatives(item, rule);
    } else {
      // A bare item becomes RELVAL, and a later bare item overwrites an earlier one.
      rule["RELVAL"] = item;
    }
  }
}

bool HasBusinessCode(const QLString& busInf, const QLString& codes) {
  QLStringVector wanted;
  for (const QLString& code : SplitText(codes, ";"))
    if (!code.Trim().empty()) wanted.push_back(code.Trim());
  // With no wanted codes every item passes; busInf "A;B" and codes "B" match on "B".
  if (wanted.empty()) return true;
  for (const QLString& code : SplitText(busInf, ";"))
    if (std::find(wanted.begin(), wanted.end(), code.Trim()) != wanted.end()) return true;
  return false;
}

TCtrlState CtrlStateOf(const QLString& field, const QLProperty& rule, const QLProperty& values) {
  // Conditions become plain entries of a working copy, so that one reading
  // below serves both.
  QLProperty entries = rule;
  // Iteration runs over `rule`, not `entries`, so entries added by conditions do not disturb the
  // loop.
  for (const auto& [name, value] : rule) {
    const TCut hash = CutAt(value, "#");
    if (!hash.Found) continue;
    const QLString suffix = "_" + hash.Before.Trim();
    // For "STATUS_01" = "01#SHOW-N" the suffix is "_01" and the condition field is "STATUS".
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const QLString conditionField = name.substr(0, name.size() - suffix.size());
    // If values holds STATUS "01", SHOW becomes "N", overriding any plain SHOW entry.
    if (values.GetValue(conditionField).Trim() == hash.Before.Trim()) StoreAlternatives(hash.After, entries);
  }

  TCtrlState state;
  state.Field = field;
  // CTRL lists control names separated by ':', for example "edA:edB"; blank names are dropped.
  for (const QLString& control : SplitText(entries.GetValue("CTRL"), ":"))
    if (!control.Trim().empty()) state.Controls.push_back(control.Trim());
  state.Visible = !IsOff(entries.GetValue("SHOW"));
  state.Enabled = !IsOff(entries.GetValue("ENABLE"));
  // A hidden or disabled field is never required, whatever REQUIRE says.
  state.Required = state.Visible && state.Enabled && IsOn(entries.GetValue("REQUIRE"));
  state.HasValue = Lookup(entries, "VALUE", state.Value);
  QLString text;
  // LENGTH sets both bounds and MINLEN or MAXLEN then override, so LENGTH 8 with MAXLEN 10 gives 8
  // to 10.
  if (Lookup(entries, "LENGTH", text)) state.MinLength = state.MaxLength = Length(text);
  if (Lookup(entries, "MINLEN", text)) state.MinLength = Length(text);
  if (Lookup(entries, "MAXLEN", text)) state.MaxLength = Length(text);
  // Only the text before the first ':' is kept: "T1:x" gives "T1".
  state.Table = CutAt(entries.GetValue("TABLE"), ":").Before.Trim();
  state.Caption = entries.GetValue("CAPTION");
  // The case marks are matched case-insensitively, so "#u" also gives 'U'.
  const QLString relation = entries.GetValue("RELVAL").Trim().UpperCase();
  if (relation == "#U") state.CharCase = 'U';
  if (relation == "#L") state.CharCase = 'L';
  return state;
}

std::vector<TCtrlRule> CtrlRules(const QLPropertyVector& items, const QLPropertyVector& details,
                                 const QLString& prefix, const QLString& busCodes) {
  std::vector<TCtrlRule> rules;
  for (const QLProperty& item : items) {
    QLString field = item.GetValue("CTLNAM").Trim();
    // CTLNAM takes precedence, and FLDNAM is used only when CTLNAM is blank.
    if (field.empty()) field = item.GetValue("FLDNAM").Trim();
    if (field.empty()) continue;
    const QLString itemPrefix = item.GetValue("PREFIX").Trim();
    // An item without a prefix applies under any prefix, and an empty requested prefix accepts
    // every item.
    if (!prefix.empty() && !itemPrefix.empty() && itemPrefix != prefix) continue;
    const QLString busInf = item.GetValue("BUSINF");
    // An item with BUSINF applies only when one of its codes is wanted; empty busCodes accept all.
    if (!busInf.Trim().empty() && !HasBusinessCode(busInf, busCodes)) continue;

    QLProperty entries;
    // Presence of the CTLINF key decides the format, even when its value is empty.
    if (item.count("CTLINF") != 0) {
      ParseCtrlInfo(item.GetValue("CTLINF"), ";", entries);
    } else {
      for (const auto& [key, value] : item)
        if (!IsPlacementKey(key)) entries[key] = value.Trim();
    }

    auto same = std::find_if(rules.begin(), rules.end(), [&](const TCtrlRule& r) { return r.Field == field; });
    if (same == rules.end()) {
      // The prefix and description recorded are those of the first item for the field.
      rules.push_back(TCtrlRule{field, itemPrefix, item.GetValue("CTLDSC"), std::move(entries)});
    } else {
      // A later item for the same field overrides matching entries; the description changes only
      // when the new one is non-empty.
      for (auto& [key, value] : entries) same->Entries[key] = value;
      if (!item.GetValue("CTLDSC").empty()) same->Description = item.GetValue("CTLDSC");
    }
  }
  for (const QLProperty& detail : details) {
    const QLString field = detail.GetValue("CTLNAM").Trim();
    const QLString key = detail.GetValue("DTLKEY").Trim();
    if (field.empty() || key.empty()) continue;
    for (TCtrlRule& rule : rules)
      if (rule.Field == field && rule.Entries.count(key) == 0) rule.Entries[key] = detail.GetValue("DTLVAL").Trim();
  }
  return rules;
}

const TCtrlRule* FindCtrlRule(const std::vector<TCtrlRule>& rules, const QLString& field) {
  for (const TCtrlRule& rule : rules)
    if (rule.Field == field) return &rule;
  return nullptr;
}

QLString CtrlDetailValue(const QLPropertyVector& details, const QLString& field, const QLString& key) {
  for (const QLProperty& detail : details)
    if (detail.GetValue("CTLNAM").Trim() == field && detail.GetValue("DTLKEY").Trim() == key)
      return detail.GetValue("DTLVAL").Trim();
  // An absent detail and one with an empty DTLVAL both give empty text.
  return QLString();
}
