#pragma once

#include "core/Export.h"
#include "core/QLString.h"

// Checks that name their failure. `bool ok = CheckX(value, code)`: on failure
// `code` receives the message code ("BLPUB" and two digits) and the result is
// false; on success `code` is left as it was. Codes become words through the
// resource library, or through the message pool once "BLPUB" is replaced by
// "FMCOM" in an input field. None of them throws.

// Contains one of the financial-institution words (行, 信用社, 合作社, 联社,
// 信托, 金库; GB or Big5). "BLPUB12".
KV_EXPORT bool CheckBankName(const QLString& s, QLString& code);
// Every byte a digit, an ASCII letter, "*" or "-"; "" is valid. "BLPUB14".
KV_EXPORT bool CheckAccountNo(const QLString& s, QLString& code);
// 8 to 15 digits (mobile and other plain numbers). "BLPUB09".
KV_EXPORT bool CheckMobileNo(const QLString& s, QLString& code);
// "@" neither first nor last, shorter than 36 bytes, and a domain after the
// first "@" that holds a "." with text on both sides and no "..". "BLPUB11".
KV_EXPORT bool CheckEmail(const QLString& s, QLString& code);
// At least 8 digits and not all zeros (identifiers and numeric passwords).
// "BLPUB18".
KV_EXPORT bool CheckIdentifier(const QLString& s, QLString& code);
// 14 digits YYYYMMDDhhmmss: "BLPUB04" for a bad date part, "BLPUB05" for a
// bad time part, "BLPUB16" when the value is not 14 digits.
KV_EXPORT bool CheckDateTime(const QLString& s, QLString& code);
// 8 digits YYYYMMDD with 1900 <= year <= 9999. "BLPUB04".
KV_EXPORT bool CheckDate(const QLString& s, QLString& code);
// 6 digits hhmmss. "BLPUB05".
KV_EXPORT bool CheckTime(const QLString& s, QLString& code);
// As IsCurrency, and a zero amount carries no minus sign. "BLPUB03".
KV_EXPORT bool CheckAmount(const QLString& s, QLString& code);
// Optional leading "-", at most 4 integer and 7 decimal digits, at least one
// digit. "BLPUB17".
KV_EXPORT bool CheckInterestRate(const QLString& s, QLString& code);
// Every byte in the SWIFT X character set: ASCII letters and digits, CR, LF,
// blank and / - ? : ( ) . , ' +. No code: remarks of foreign-exchange
// payments report their own.
KV_EXPORT bool CheckSwift(const QLString& s);
// True when the password is simple (as IsSimplePasswd).
KV_EXPORT bool CheckSimplePasswd(const QLString& s);
// As IsProvince, "BLPUB19"; as IsCity, "BLPUB20".
KV_EXPORT bool CheckProvince(const QLString& s, QLString& code);
KV_EXPORT bool CheckCity(const QLString& s, QLString& code);

// Further checks with the remaining codes of the family.
// No special character of IsName. "BLPUB02".
KV_EXPORT bool CheckName(const QLString& s, QLString& code);
// Not a simple password. "BLPUB07".
KV_EXPORT bool CheckPasswd(const QLString& s, QLString& code);
// As IsTelphone. "BLPUB08".
KV_EXPORT bool CheckTelephone(const QLString& s, QLString& code);
// At least one byte, every byte a digit. "BLPUB15".
KV_EXPORT bool CheckNumber(const QLString& s, QLString& code);
// A payee's province and city together: the province must pass
// CheckProvince; for a municipality the city is empty or the municipality
// itself, and no other province has a municipality as its city; otherwise
// the city must pass CheckCity. "BLPUB19" or "BLPUB20".
KV_EXPORT bool CheckPlace(const QLString& province, const QLString& city, QLString& code);
