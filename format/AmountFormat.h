#pragma once

#include "core/QLString.h"

// The three text forms of an amount:
// - As400 (server) form: 15 zoned digits, 13 integer and 2 decimal, no point;
//   a negative amount has its last digit replaced, 0 by "}", 1..9 by "J".."R"
//   (-123.40 is "00000000001234}").
// - currency form: [-]integer.decimals, no leading zeros ("0" for none).
// - StrF (display) form: the currency form with "," every three integer digits.
//
// Extra decimals are always cut, never rounded, and no conversion to a text
// goes through floating point. None of these functions raises: a text that
// is not of the form a function reads gives the empty text, so that no
// invented amount ever reaches a request or a voucher.

// As400 form to currency form with two decimals ("00000000001234}" ->
// "-123.40"). A text shorter than 15 is read right-aligned.
QLString As400ToCurrency(const QLString& as400);

// Currency form ("+" or "-", digits, optional point and decimals) to As400
// form. "" reads as 0. More than 13 integer digits do not fit the server
// field and give "".
QLString CurrencyToAs400(const QLString& amount);

// As400 form to display form with two decimals.
QLString As400ToStrF(const QLString& as400);

// Currency form to display form with `decimals` decimals (cut or padded);
// "" reads as 0, a "," already present is ignored. `decimals` 0 gives no point.
QLString CurrencyToStrF(const QLString& amount, int decimals = 2);

// Display or currency form to currency form: separators and leading zeros
// removed, decimals kept as given ("0,000.50" -> "0.50", "" -> "0").
QLString StrFToCurrency(const QLString& text);

// Display form to As400 form.
QLString StrFToAs400(const QLString& text);

// Display or currency form to currency form with exactly two decimals;
// "" stays "".
QLString StrToCurrency(const QLString& text);

// The number for sums and comparisons on screen, never for a request.
// Reads the longest leading number as strtod does, independent of the
// process locale; 0 when there is none.
double CurrencyToDouble(const QLString& amount);
double StrFToDouble(const QLString& text);
