/*
 * Escapes text for HTML and turns a page back into plain text. HtmlToText first skips past a
 * closing head tag, then walks the bytes. It drops tags, turns some closing tags into CR LF or a
 * blank, and decodes five entities. A second pass rejoins the trimmed, non-empty lines with CR LF.
 */
#include "core/HtmlText.h"

#include <sstream>
#include <string>
#include <utility>

QLString HtmlEscaped(const QLString& text) {
  QLString out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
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
      // A "<" with no ">" after it ends the walk, and the rest of the page is dropped.
      if (close == std::string::npos) break;
      QLString tag = QLString(page.substr(at + 1, close - at - 1)).Trim().LowerCase();
      const size_t blank = tag.find(' ');
      // Cutting at the first blank makes "<br class=x>" and "<br />" both count as br.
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
      // An unknown entity leaves "&" to be copied as an ordinary byte.
      if (done) continue;
    }
    // Raw line ends in the source are dropped, so breaks come only from tags.
    if (c != '\r' && c != '\n') out += c;
    ++at;
  }
  // Blank lines and blanks at line ends collapse.
  QLString text;
  std::stringstream lines{std::string(out)};
  std::string line;
  // getline splits at each LF of the CR LF pairs written above.
  while (std::getline(lines, line)) {
    QLString trimmed = QLString(line).Trim();
    if (trimmed.empty()) continue;
    if (!text.empty()) text += "\r\n";
    text += trimmed;
  }
  return text;
}
