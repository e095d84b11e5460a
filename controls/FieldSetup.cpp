/*
 * Binds combo boxes and edits to record keys, system-parameter tables and emptiness; SetUpBox
 * leaves the box's table untouched when none is given, while SetUpCriterionBox always assigns it.
 */
#include "controls/FieldSetup.h"

#include "controls/ComboBox.h"
#include "controls/QLEdit.h"

void SetUpBox(TQLComboBox& box, const char* codeKey, const char* textKey, const char* table, bool required) {
  box.DataField = codeKey;
  box.TextField = textKey;
  if (table != nullptr) box.SysParameter = table;
  box.SetCanBeEmpty(!required);
}

void SetUpCriterionBox(TQLComboBox& box, const char* key, const char* table, bool required) {
  box.DataField = key;
  box.SysParameter = table;
  box.SetCanBeEmpty(!required);
}

void Require(TQLEdit& edit) {
  edit.SetCanBeEmpty(false);
  edit.EmptyOption = epDisplayAsterisk;
}
