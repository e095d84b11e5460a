#pragma once

#include "controls/Control.h"
#include "core/QLString.h"

// The field check a window runs on its entry panel before it builds a
// request. `focused` (when it lies inside `container`) is checked first,
// then every control below `container` in order; controls that are hidden
// or disabled, themselves or through a container, are skipped, and so is
// every control that is no entry field. For each field, in this order:
//   1. "BLBTP01  ;caption": it may not be empty and its trimmed text is
//      (the field's text is cleared);
//   2. "BLBTP03  ;caption ;min": shorter than TextFormat.MinLength;
//   3. "BLBTP05  ;caption ;excess": longer than a MaxLength above 0, in
//      bytes, with the number of bytes too many;
//   4. "BLBTP04  ;caption": a negative value in an integer, number,
//      currency or rate field that may not be negative;
//   5. "BLBTP02  ;caption": the value check of the field's type fails.
// Lengths are measured on the trimmed text, and an empty text, allowed by
// step 1, is not measured: an optional field with a minimum length may be
// left empty. A choice taken from a combo box's list is not measured. The
// caption is taken without a trailing colon (":" or "：").
//
// Returns the message of the first failure and sets `failing` to its
// control, or returns the empty text when every field passes.
QLString PanelCheckMessage(TQLControl& container, TQLControl* focused, TQLControl*& failing);

// "付款账号：" -> "付款账号".
QLString CaptionWithoutColon(const QLString& caption);
