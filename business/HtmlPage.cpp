#include "business/HtmlPage.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/ResourceText.h"
#include "core/CodePage.h"
#include "core/HtmlText.h"
#include "session/Session.h"

namespace {

// A value in the page: escaped, its line breaks kept as "<br>".
QLString Escape(const QLString& text) {
  QLString out;
  for (char c : HtmlEscaped(text)) {
    if (c == '\r') continue;
    if (c == '\n')
      out += "<br>";
    else
      out += c;
  }
  return out;
}

// What a place of the page holds: "@CODE" the words of a message code,
// "@CODE:KEY" those of the code with the value of KEY as its parameter,
// anything else the value of that key.
QLString PlaceValue(const QLString& place, const QLProperty& values) {
  if (place.empty() || place[0] != '@') return values.GetValue(place);
  const size_t colon = place.find(':');
  if (colon == std::string::npos) return MessageWords(place.substr(1));
  return MessageWords(place.substr(1, colon - 1) + "  ;" + values.GetValue(place.substr(colon + 1)));
}

// Fills the "{{KEY}}" places of `page` with the escaped values; `literal`
// turns each piece of the page between the places into the output's text.
template <typename Literal>
QLString Fill(const QLString& page, const QLProperty& values, Literal literal) {
  QLString out;
  size_t at = 0;
  while (at < page.size()) {
    const size_t open = page.find("{{", at);
    if (open == std::string::npos) break;
    const size_t close = page.find("}}", open + 2);
    if (close == std::string::npos) break;
    out += literal(page.substr(at, open - at));
    out += Escape(PlaceValue(page.substr(open + 2, close - open - 2), values));
    at = close + 2;
  }
  out += literal(page.substr(at));
  return out;
}

}  // namespace

QLString FillFormat(const QLString& page, const QLProperty& values) {
  return Fill(page, values, [](const QLString& piece) { return piece; });
}

QLString FillFormatFile(const QLString& fileName, const QLProperty& values) {
  const std::filesystem::path path =
      std::filesystem::path(std::string(GetSessionValue("LocalFile.RootDir"))) / "_formatfile" / std::string(fileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) return QLString();
  std::stringstream text;
  text << in.rdbuf();
  // The format files are UTF-8, where "{{" cannot be part of a character;
  // the values (message words, entered data) are already in the operator's
  // character set, so the page's own text is brought into it piece by piece.
  return Fill(QLString(text.str()), values, [](const QLString& piece) {
    return piece.empty() ? piece : GetMappedString(Utf8ToGbk(piece));
  });
}
