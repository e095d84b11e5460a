#include "payment/PaymentHelp.h"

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
    out += Escape(values.GetValue(page.substr(open + 2, close - open - 2)));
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

QLString HtmlToText(const QLString& page) {
  QLString out;
  size_t at = 0;
  // Nothing of a head or a style block is text.
  for (const char* block : {"</head>", "</HEAD>"}) {
    const size_t end = page.find(block);
    if (end != std::string::npos) at = end + std::string(block).size();
  }
  while (at < page.size()) {
    const char c = page[at];
    if (c == '<') {
      const size_t close = page.find('>', at);
      if (close == std::string::npos) break;
      QLString tag = QLString(page.substr(at + 1, close - at - 1)).Trim().LowerCase();
      const size_t blank = tag.find(' ');
      if (blank != std::string::npos) tag = tag.substr(0, blank);
      if (tag == "br" || tag == "br/" || tag == "/p" || tag == "/tr" || tag == "/li" || tag == "/h1" ||
          tag == "/h2" || tag == "/h3" || tag == "/div")
        out += "\r\n";
      else if (tag == "/td" || tag == "/th")
        out += " ";
      at = close + 1;
      continue;
    }
    if (c == '&') {
      static const std::pair<const char*, const char*> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}};
      bool done = false;
      for (const auto& [entity, text] : kEntities)
        if (page.compare(at, std::string(entity).size(), entity) == 0) {
          out += text;
          at += std::string(entity).size();
          done = true;
          break;
        }
      if (done) continue;
    }
    if (c != '\r' && c != '\n') out += c;
    ++at;
  }
  // Blank lines and blanks at line ends collapse.
  QLString text;
  std::stringstream lines{std::string(out)};
  std::string line;
  while (std::getline(lines, line)) {
    QLString trimmed = QLString(line).Trim();
    if (trimmed.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += trimmed;
  }
  return text;
}
