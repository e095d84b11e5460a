#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// The texts of the resource library, read from a UTF-8 file with one entry
// per line and four fields separated by tabs:
//   KEY <tab> simplified Chinese <tab> traditional Chinese <tab> English
// KEY is a message code ("BLCOM01"), "@Window.control.property" for a text
// of a window, or "-" for a text that is only mapped between languages.
// Message texts take their parameters as %1, %2 ...; "%%" is a "%". Blank
// lines and lines starting with "#" are skipped.
//
// Each text is kept in the code page of its language: GBK (936), Big5
// (950) and, for English (437), plain ASCII as written.
class TMessageTexts {
 public:
  // Replaces the content. False, with the file, line and reason in `error`,
  // when the file cannot be read or a line is malformed; the content is then
  // unchanged.
  bool Load(const std::string& path, std::string& error);
  bool LoadText(std::string_view utf8, const std::string& sourceName, std::string& error);
  bool IsEmpty() const { return messages_.empty() && mapped_.empty() && windows_.empty(); }

  // The words of "CODE" or "CODE  ;p1 ;p2" in `charset`, parameters put in.
  // False for an unknown code or code page.
  bool Message(std::string_view text, int charset, QLString& words) const;
  // The text in `charset` of an entry whose simplified Chinese text is `gbk`.
  bool Mapped(std::string_view gbk, int charset, QLString& text) const;
  // Records "control", "property", "content" of a window in `charset`.
  QLPropertyVector WindowTexts(std::string_view formName, int charset) const;

  // "%1" ... "%9" replaced by the parameters (missing ones by nothing).
  static QLString Substitute(std::string_view pattern, const std::vector<QLString>& parameters);

 private:
  struct TTexts {
    QLString Gbk, Big5, English;
    const QLString* For(int charset) const;
  };
  std::map<QLString, TTexts, QLStringLess> messages_;
  std::map<QLString, TTexts, QLStringLess> mapped_;  // by the GBK text
  std::map<QLString, TTexts, QLStringLess> windows_;  // by "Window.control.property"
};

// Splits "CODE  ;p1 ;p2" into the code (first seven bytes) and parameters.
void SplitMessage(std::string_view text, QLString& code, std::vector<QLString>& parameters);
