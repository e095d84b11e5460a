#pragma once

#include "controls/TextFormat.h"
#include "core/QLString.h"

// The rules a typed field applies, as plain functions of the field's state,
// so that a window, a view and the tests can ask them without a field.

// Applies the defaults of `type` to the settings it decides: the alignment is
// set to left first, then the classes of characters allowed, the extra
// characters and the lengths of the type; every type but ttAny switches
// CanBeNegative off; ttPassword masks with "*". What a type leaves
// unchanged keeps its value.
void ApplyTextTypeDefaults(TTextType type, TTextFormat& format, TAlignment& alignment, char& passwordChar);

// The state a key is judged against: the text, the caret (a byte offset) and
// the length of the selection that starts at the caret.
struct TEditState {
  QLString text;
  int selStart = 0;
  int selLength = 0;
};

// Whether a field of `type` and `format` accepts the typed byte `key` in
// `state`. Control characters 1 to 31 are always accepted. A double-byte
// character is judged byte by byte: every rule answers the same for both.
// An integer field takes no point, typed or pasted.
bool AcceptsKey(TTextType type, const TTextFormat& format, const TEditState& state, unsigned char key);

// The value check of the type on a trimmed value without display formatting.
// Returns false and sets `code` to the "BLPUB" code when the value fails;
// types without a value check accept everything.
bool CheckTypedValue(TTextType type, const QLString& value, QLString& code);

// Whether the type has a value check on leaving the field.
bool HasValueCheck(TTextType type);
