#pragma once

#include <vector>

#include "core/QLProperty.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"
#include "core/QLStringVector.h"

// Control information: per bank and operation the server says which fields
// a window shows, enables and requires and what it fills in. Records come
// in "APCTLINFZ" (PREFIX, CTLNAM, CTLINF, BUSINF, CTLDSC), "APCTLDTLZ"
// (CTLNAM, DTLKEY, DTLVAL) and, for batch details, "DCDTLCTL" (FLDNAM and
// the entries as plain keys). How a control text reads is described in
// docs/control-info.md; the functions here are that reading.

// Adds the entries of a control text to `rule` (an entry already there is
// replaced):
// - "BANK,VERSION,ITEMS": BNKVAL and VERSON, then only ITEMS is read; a text
//   with "," but fewer than three parts gives no entries.
// - items are split at `separator`; blank items are skipped;
// - "NAME=VALUE": VALUE (everything after the first "=", trimmed) under
//   NAME; a VALUE holding "#" is stored under NAME "_" and its part before
//   the first "#" ("ACC=1#2" stores "1#2" under ACC_1); no NAME, no entry;
// - "A|B-2": alternatives at "|", each "NAME" (stores "Y") or "NAME-VALUE";
// - anything else is stored as RELVAL, the last one winning.
void ParseCtrlInfo(const QLString& text, const QLString& separator, QLProperty& rule);

// Splits `text` at every `separator` (kept parts may be empty).
QLStringVector SplitText(const QLString& text, const QLString& separator);

// True when `busInf` ("LC;PM;") and `codes` (one code or several joined by
// ";") share a business code; an empty `codes` matches everything.
bool HasBusinessCode(const QLString& busInf, const QLString& codes);

// The state of one governed field.
struct TCtrlState {
  QLString Field;           // the governed field (CTLNAM or FLDNAM)
  QLStringVector Controls;  // the CTRL entry split at ":"; empty: the window's controls of Field
  bool Visible = true;      // SHOW is not "N"
  bool Enabled = true;      // ENABLE is not "N"
  bool Required = false;    // REQUIRE is "Y" on a visible, enabled field
  bool HasValue = false;    // a VALUE entry is present
  QLString Value;           // what to fill in when HasValue
  int MinLength = 0;        // bytes; LENGTH sets both limits, MINLEN and MAXLEN one each
  int MaxLength = 0;        // 0: no limit
  QLString Table;           // the code table filling a combo (TABLE, part before ":")
  QLString Caption;         // CAPTION: the field's caption or column title
  char CharCase = 0;        // RELVAL "#U": 'U' (capital letters), "#L": 'L', else 0

  bool operator==(const TCtrlState&) const = default;
};

// The state a rule gives `field`. `values` holds the window's present field
// values: a conditional entry FIELD_VALUE = "VALUE#FLAGS" applies FLAGS
// (read as alternatives, "REQUIRE|ENABLE-N") when the field FIELD holds
// VALUE; conditions apply in entry-name order, after the plain entries.
TCtrlState CtrlStateOf(const QLString& field, const QLProperty& rule,
                       const QLProperty& values = QLProperty());

// One governed field with its entries.
struct TCtrlRule {
  QLString Field;
  QLString Prefix;
  QLString Description;  // CTLDSC
  QLProperty Entries;
};

// The rules of the items whose PREFIX equals `prefix` (every prefix when
// `prefix` is empty; an item without PREFIX always applies) and whose
// BUSINF shares a code with `busCodes` (every item when empty; an item
// without BUSINF always applies), one per field in
// the order the fields first appear; a later item for the same field adds
// to and overrides the earlier. Detail records add DTLKEY = DTLVAL for their
// CTLNAM where the control text has not set that entry itself. A field that
// only detail records name gets no rule: it is governed by nothing, and
// its entries are read with CtrlDetailValue.
std::vector<TCtrlRule> CtrlRules(const QLPropertyVector& items, const QLPropertyVector& details,
                                 const QLString& prefix = QLString(), const QLString& busCodes = QLString());

// DTLVAL of the detail record of `field` and `key` ("TABLE"), or "".
QLString CtrlDetailValue(const QLPropertyVector& details, const QLString& field, const QLString& key);

// The rule of `field` among `rules`, or nullptr.
const TCtrlRule* FindCtrlRule(const std::vector<TCtrlRule>& rules, const QLString& field);

// A window as the control-info rules see it. The window resolves names
// through its nested panels itself.
class TCtrlStateTarget {
 public:
  virtual ~TCtrlStateTarget() = default;
  // The names of the controls that show `field` (its edit or combo and its
  // label), searched through every nested panel; empty when it has none.
  virtual QLStringVector ControlsOfField(const QLString& field) = 0;
  // Shows or hides, enables or disables and marks as required the control
  // named `control`, and fills in the state's value when it has one. False
  // when the window has no such control.
  virtual bool ApplyCtrlState(const QLString& control, const TCtrlState& state) = 0;
};
