#pragma once

// One-line set-ups that every business window gives its fields, kept here
// so that a change of what "required" shows reaches every window at once.

class TQLComboBox;
class TQLEdit;

// An entry window's combo box bound to its record: the code under
// `codeKey`, the text under `textKey` (none when null), filled from the
// system-parameter `table` when one is named; `required` refuses it empty.
void SetUpBox(TQLComboBox& box, const char* codeKey, const char* textKey, const char* table = nullptr,
              bool required = false);

// A query window's criterion: the code under `key`, the items from the
// system-parameter `table`; `required` refuses it empty.
void SetUpCriterionBox(TQLComboBox& box, const char* key, const char* table, bool required = false);

// A field the business cannot go without, marked so beside its caption.
void Require(TQLEdit& edit);
