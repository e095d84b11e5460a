#pragma once

#include "core/QLString.h"

// Validation predicates: true means the value is valid. They read the bytes
// of GBK or Big5 text, so a length is a byte count and a Chinese character
// counts 2. None of them throws.
//
// Where a rule looks at individual characters (IsName, the place-word
// searches) the second byte of a double-byte character is never taken for an
// ASCII character: in both GBK and Big5 it may fall into the range of "{",
// "|", "@" and the like.

// The system ANSI code page is 936 (GBK). Its Big5 counterpart,
// IsSystemBig5(), lives with the conversions that choose their words by it.
bool IsSystemGB();

bool IsAllDigit(const QLString& s);      // "" is valid
bool IsAlphanumeric(const QLString& s);  // digits and ASCII letters; "" is valid
bool IsAllChar(const QLString& s);       // printable ASCII "!" .. "~"; "" is valid

// No character of the special-character set occurs in `s`.
bool IsName(const QLString& s);
// The special characters, in their fixed order (tilde, back quote, ! @ # $ % ^
// & * ( ) | backslash { } [ ] : ; double quote, single quote, < > , / ?).
const char* NameSpecialChars();

// YYYYMMDD, or YYYY-MM-DD split by "-" into three digit parts.
bool IsDate(const QLString& s);
bool IsDateA(int year, int month, int day);
// HH:MM:SS (8 characters, three parts) or HHMMSS.
bool IsTime(const QLString& s);
// Optional sign, 1 to 13 integer digits, optional "." with up to 2 decimals.
bool IsCurrency(const QLString& s);
bool IsMobil(const QLString& s);     // 11 digits starting with "13"
bool IsTelphone(const QLString& s);  // 6..22 of digits, "-", "(", ")", blank
bool IsEmail(const QLString& s);     // < 36 bytes, an "@" before the last byte
bool IsAccount(const QLString& s);   // 11..35 digits

// At most 20 bytes and the first province (city) ending found in `s` stands
// at its very end. GB and Big5 endings are both accepted.
bool IsProvince(const QLString& s);
bool IsCity(const QLString& s);
// One of the four municipalities (北京市, 上海市, 重庆市, 天津市) in GB or Big5.
bool IsMunicipality(const QLString& s);

bool CheckLength(const QLString& s, int min, int max);

// True when the password is simple: all bytes equal, or an ascending or a
// descending run of byte values; 0 or 1 byte counts as simple.
bool IsSimplePasswd(const QLString& s);
