#pragma once

#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// The module's calls that translate and convert texts through the resource
// library (session/DLLWrapper.h). Translations ask the library for the
// current character set first; conversions and images do not need it.

inline constexpr int kCharsetGbk = 936;
inline constexpr int kCharsetBig5 = 950;
inline constexpr int kCharsetEnglish = 437;

// The code page of the operator's language: 936, 950 or 437. Raises
// TException("Get current charset failed.") when the library cannot tell
// (also when no resource library is loaded).
int GetCurrentCharset();

// The words of a message: `text` is a seven-character code, optionally
// followed by two blanks, ";" and parameters ("BLAPI06", "APCHK01  ;Amount").
// A text shorter than seven bytes, or longer with anything but a blank at
// its eighth byte, is no code and comes back unchanged; so does a code the
// library does not know. `flag` is handed to the library (non-zero: the
// code is put in front of the words).
QLString GetMessageText(const QLString& text, unsigned char flag = 0);
// The same for what the operator reads, which must never fail: the text
// itself where the resource library cannot be reached either.
QLString MessageWords(const QLString& text);

// A text of the module in the operator's language: unchanged with 936;
// otherwise the library's mapping, and without one the text itself,
// converted to Big5 under 950.
QLString GetMappedString(const QLString& text);

// Whole-text conversions; a text the library cannot convert (or no loaded
// library) gives the empty text.
QLString GB2Big5(const QLString& text);
QLString Big52GB(const QLString& text);

// The translated texts of a window: records of "control", "property" and
// "content". Empty when the library has none.
QLPropertyVector GetVCLString(const QLString& formName);

// An image (menu icons) by name; false when the library has none.
bool GetImage(const QLString& name, QLString& content);
