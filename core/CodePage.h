#pragma once

#include <string>
#include <string_view>

#include "core/QLString.h"

// The code pages the module meets: GBK for everything the operator sees and
// the server receives, Big5 when the resource library reports traditional
// Chinese, UTF-8 at the edges towards Qt, data files and the command line.
enum class CodePage { Gbk = 936, Big5 = 950, Utf8 = 65001 };

// Whole-text conversion; returns false and leaves `out` untouched when any
// byte sequence of `text` is invalid in `from` or has no equivalent in `to`;
// an empty text converts to an empty text. Nothing is ever dropped or
// replaced by a substitute character. Safe to call from any thread.
bool ConvertCodePage(std::string_view text, CodePage from, CodePage to, std::string& out);

// The same, telling why it failed: `error` receives a text such as
// "invalid UTF-8 text at byte 12" or "GBK text at byte 4 has no Big5
// equivalent" and `out` stays untouched.
bool ConvertCodePage(std::string_view text, CodePage from, CodePage to, std::string& out, std::string& error);

// Whether `text` converts from `codePage` without error: the answer
// ConvertCodePage would give, found for GBK and Big5 without converting
// (the double-byte pairs are looked up in a table the converter itself
// filled once), so a large file is checked at memory speed.
bool IsValidText(std::string_view text, CodePage codePage);

// Throwing forms: raise TException with the text described above.
QLString GbkToUtf8(std::string_view text);
QLString Utf8ToGbk(std::string_view text);
QLString GbkToBig5(std::string_view text);
QLString Big5ToGbk(std::string_view text);

// GBK text, simplified or traditional, as traditional Chinese in Big5, as a
// traditional-Chinese operator must read it: Big5 has no simplified
// characters, so they first become their traditional forms (the Taiwan
// standard, by OpenCC's "s2tw" tables). A character that still has no Big5
// form becomes "?", so a text never comes out empty or shorter for it.
// Fails (with `error`, `out` untouched) only for a text that is not GBK.
// Safe to call from any thread.
bool GbkToTraditionalBig5(std::string_view text, std::string& out, std::string& error);

// "GBK", "Big5", "UTF-8": the name used in error texts.
const char* CodePageName(CodePage codePage);
