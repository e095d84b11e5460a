#pragma once

#include "core/QLString.h"

// Interest rates: shown as entered, sent to the server in a fixed-width form.

// `rate` followed by "%" when `withPercent` is set and `rate` is not empty.
QLString FormatINRT(const QLString& rate, bool withPercent);

// Server form of a rate: 4 integer digits zero-padded on the left and 7
// decimal digits zero-padded on the right, no point ("3.25" ->
// "00032500000"). Further decimals are cut. A negative rate has its last
// digit folded with the sign as in the As400 amount form ("-3.25" ->
// "0003250000}"), so the field keeps its width. More than 4 integer digits
// or a text that is not a number give ""; "" reads as 0.
QLString INRTToAs400(const QLString& rate);
