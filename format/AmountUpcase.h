#pragma once

#include "core/QLString.h"

// Amounts in words, as printed on bank notes and shown beside a money field.
// The Chinese words are GB, or Big5 when IsSystemBig5(); the currency code is
// the server's ("10" or "" Renminbi, "32" US dollars ...), which chooses the
// units. The digits are those of the amount cut to two decimals. A text that
// is not an amount of the expected form gives "".

// Currency form to capital amount, 负 in front of a negative amount
// ("-5" -> 负伍元整). A zero amount is 零元整 whatever its sign.
QLString AmountToUpcase(const QLString& amount, const QLString& currencyCode = QLString());

// Currency form to capital amount of its digits; the sign is ignored.
QLString StrToUpcase(const QLString& amount, const QLString& currencyCode = QLString());

// As400 form to capital amount of its digits; the sign is ignored.
QLString As400ToUpcase(const QLString& as400, const QLString& currencyCode = QLString());

// One digit character to its capital (壹) or plain (一) numeral; "" for a
// character that is not a digit.
QLString Change_to_Ucase(char digit, bool capital);

// An integer in numerals with place units: capital as on vouchers
// (12 -> 壹拾贰), plain as in running text (12 -> 十二, 105 -> 一百零五).
// Negative values get 负; values of 10^13 and beyond give "".
QLString IntToUpcase(long long value, bool capital = true);

// Currency form to the English amount of its digits for foreign-exchange
// vouchers: "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 56/100 ONLY",
// "TEN ONLY", "56/100 ONLY", "ZERO ONLY". The sign is ignored.
QLString StrToEngUpcase(const QLString& amount);
