#pragma once

#include "core/QLString.h"

// Checks that name their failure. `bool ok = CheckX(value, code)`: on failure
// `code` receives the message code ("BLPUB" and two digits) and the result is
// false; on success `code` is left as it was. Codes become words through the
// resource library, or through the message pool once "BLPUB" is replaced by
// "FMCOM" in an input field. None of them throws.

// Contains one of the financial-institution words (行, 信用社, 合作社, 联社,
// 信托, 金库; GB or Big5). "BLPUB12".
bool CheckBankName(const QLString& s, QLString& code);
// Every byte a digit, an ASCII letter, "*" or "-"; "" is valid. "BLPUB14".
bool CheckAccountNo(const QLString& s, QLString& code);
// 8 to 15 digits (mobile and other plain numbers). "BLPUB09".
bool CheckMobileNo(const QLString& s, QLString& code);
// "@" neither first nor last, shorter than 36 bytes, and a domain after the
// first "@" that holds a "." with text on both sides and no "..". "BLPUB11".
bool CheckEmail(const QLString& s, QLString& code);
// At least 8 digits and not all zeros (identifiers and numeric passwords).
// "BLPUB18".
bool CheckIdentifier(const QLString& s, QLString& code);
// 14 digits YYYYMMDDhhmmss: "BLPUB04" for a bad date part, "BLPUB05" for a
// bad time part, "BLPUB16" when the value is not 14 digits.
bool CheckDateTime(const QLString& s, QLString& code);
// 8 digits YYYYMMDD with 1900 <= year <= 9999. "BLPUB04".
bool CheckDate(const QLString& s, QLString& code);
// 6 digits hhmmss. "BLPUB05".
bool CheckTime(const QLString& s, QLString& code);
// As IsCurrency, and a zero amount carries no minus sign. "BLPUB03".
bool CheckAmount(const QLString& s, QLString& code);
// Whether an amount that passed IsCurrency is zero ("0", "-0.00", "000.0").
bool IsZeroAmount(const QLString& amount);
// Optional leading "-", at most 4 integer and 7 decimal digits, at least one
// digit. "BLPUB17".
bool CheckInterestRate(const QLString& s, QLString& code);
// Every byte in the SWIFT X character set: ASCII letters and digits, CR, LF,
// blank and / - ? : ( ) . , ' +. No code: remarks of foreign-exchange
// payments report their own.
bool CheckSwift(const QLString& s);
// True when the password is simple (as IsSimplePasswd).
bool CheckSimplePasswd(const QLString& s);
// As IsProvince, "BLPUB19"; as IsCity, "BLPUB20".
bool CheckProvince(const QLString& s, QLString& code);
bool CheckCity(const QLString& s, QLString& code);

// Further checks with the remaining codes of the family.
// No special character of IsName. "BLPUB02".
bool CheckName(const QLString& s, QLString& code);
// Not a simple password. "BLPUB07".
bool CheckPasswd(const QLString& s, QLString& code);
// As IsTelphone. "BLPUB08".
bool CheckTelephone(const QLString& s, QLString& code);
// At least one byte, every byte a digit. "BLPUB15".
bool CheckNumber(const QLString& s, QLString& code);
// A payee's province and city together: the province must pass
// CheckProvince; for a municipality the city is empty or the municipality
// itself, and no other province has a municipality as its city; otherwise
// the city must pass CheckCity. "BLPUB19" or "BLPUB20".
bool CheckPlace(const QLString& province, const QLString& city, QLString& code);
