/*
 * Loads a tab-separated UTF-8 table into three maps of per-language texts and answers lookups from
 * them. LoadText converts each line's Chinese fields to GBK and Big5. It files the entry under a
 * message code, a window path or its own GBK text. Message, Mapped and WindowTexts read those maps
 * and pick the language through TTexts::For, so a charset other than 936, 950 or 437 finds
 * nothing.
 */
#include "hostlibs/resource/MessageTexts.h"

#include <fstream>
#include <iterator>

#include "core/CodePage.h"

namespace {

// Accepts seven bytes: two uppercase letters, then three uppercase letters or digits, then two
// digits. "BLCOM01" passes; "BL-OM01" fails at index 2.
bool IsMessageCode(std::string_view key) {
  if (key.size() != 7) return false;
  for (size_t i = 0; i < 7; ++i) {
    char c = key[i];
    bool upper = c >= 'A' && c <= 'Z';
    bool digit = c >= '0' && c <= '9';
    if (i < 2 ? !upper : i < 5 ? !(upper || digit) : !digit) return false;
  }
  return true;
}

// Each tab ends a field, so a line with n tabs gives n + 1 fields, empty ones included. A trailing
// tab adds an empty last field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return fields;
}

}  // namespace

const QLString* TMessageTexts::TTexts::For(int charset) const {
  switch (charset) {
    case 936: return &Gbk;
    case 950: return &Big5;
    case 437: return &English;
    default: return nullptr;
  }
}

bool TMessageTexts::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the message texts " + path;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadText(text, path, error);
}

bool TMessageTexts::LoadText(std::string_view utf8, const std::string& sourceName, std::string& error) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  // Entries go into local maps and reach the members only after every line passes, so any error
  // return keeps the previously loaded texts.
  std::map<QLString, TTexts, QLStringLess> messages, mapped, windows;
  size_t start = 0;
  int lineNumber = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    std::string_view line = utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? utf8.size() : end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    auto where = [&] { return sourceName + ":" + std::to_string(lineNumber) + ": "; };
    std::vector<std::string_view> fields = SplitTabs(line);
    // Exactly four fields are required, so a text cannot contain a tab; empty fields pass.
    if (fields.size() != 4) {
      error = where() + "expected KEY, simplified, traditional and English text separated by tabs";
      return false;
    }
    TTexts texts;
    std::string why;
    std::string converted;
    if (!ConvertCodePage(fields[1], CodePage::Utf8, CodePage::Gbk, converted, why)) {
      error = where() + why;
      return false;
    }
    texts.Gbk = converted;
    if (!ConvertCodePage(fields[2], CodePage::Utf8, CodePage::Big5, converted, why)) {
      error = where() + why;
      return false;
    }
    texts.Big5 = converted;
    for (unsigned char c : fields[3]) {
      if (c >= 0x80) {
        error = where() + "the English text must be plain ASCII";
        return false;
      }
    }
    texts.English = QLString(fields[3]);

    std::string_view key = fields[0];
    // A "-" line overwrites any earlier mapping of the same GBK text, while a window line's
    // emplace adds one only if none exists yet. So "-" lines win over window lines, and among
    // window lines sharing a GBK text the first one wins.
    if (key == "-") {
      mapped[texts.Gbk] = texts;
    } else if (key.starts_with("@") && key.size() > 1) {
      windows[QLString(key.substr(1))] = texts;
      mapped.emplace(texts.Gbk, texts);
    } else if (IsMessageCode(key)) {
      messages[QLString(key)] = texts;
    } else {
      error = where() + "\"" + std::string(key) + "\" is neither a message code, \"-\" nor \"@Window.control.property\"";
      return false;
    }
  }
  messages_ = std::move(messages);
  mapped_ = std::move(mapped);
  windows_ = std::move(windows);
  return true;
}

void SplitMessage(std::string_view text, QLString& code, std::vector<QLString>& parameters) {
  parameters.clear();
  // "BLCOM01  ;abc ;12" gives code "BLCOM01" and the trimmed parameters "abc" and "12". A text of
  // seven bytes or fewer, or one with no ';' from index 7 on, has no parameters.
  code = QLString(text.substr(0, 7));
  size_t semicolon = text.find(';', 7);
  if (text.size() <= 7 || semicolon == std::string_view::npos) return;
  std::string_view rest = text.substr(semicolon + 1);
  while (true) {
    size_t separator = rest.find(" ;");
    parameters.push_back(QLString(rest.substr(0, separator)).Trim());
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 2);
  }
}

QLString TMessageTexts::Substitute(std::string_view pattern, const std::vector<QLString>& parameters) {
  QLString out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    // A GBK or Big5 character is two bytes; its second byte is never read as "%".
    if (c >= 0x81 && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
      continue;
    }
    // "%0", any other "%" pair and a final lone "%" are copied as written. Example: "%1 of %2%%"
    // with parameters "3" and "5" gives "3 of 5%".
    if (c == '%' && i + 1 < pattern.size()) {
      char next = pattern[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '1' && next <= '9') {
        size_t index = static_cast<size_t>(next - '1');
        if (index < parameters.size()) out += parameters[index];
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

bool TMessageTexts::Message(std::string_view text, int charset, QLString& words) const {
  QLString code;
  std::vector<QLString> parameters;
  SplitMessage(text, code, parameters);
  auto it = messages_.find(code);
  if (it == messages_.end()) return false;
  const QLString* pattern = it->second.For(charset);
  if (pattern == nullptr) return false;
  words = Substitute(*pattern, parameters);
  return true;
}

bool TMessageTexts::Mapped(std::string_view gbk, int charset, QLString& text) const {
  auto it = mapped_.find(gbk);
  if (it == mapped_.end()) {
    // Message texts map as well, as long as they take no parameters.
    for (const auto& entry : messages_) {
      // Falls back to message codes in key order and stops at the first whose GBK text matches and
      // holds no '%'. If that entry lacks the charset the answer is false, and no later code is
      // tried.
      if (entry.second.Gbk == gbk && entry.second.Gbk.find('%') == QLString::npos) {
        const QLString* found = entry.second.For(charset);
        if (found == nullptr) return false;
        text = *found;
        return true;
      }
    }
    return false;
  }
  const QLString* found = it->second.For(charset);
  if (found == nullptr) return false;
  text = *found;
  return true;
}

QLPropertyVector TMessageTexts::WindowTexts(std::string_view formName, int charset) const {
  QLPropertyVector records;
  QLString prefix = QLString(formName) + ".";
  // Visits the keys from lower_bound of "Form." for as long as they keep that prefix.
  for (auto it = windows_.lower_bound(prefix); it != windows_.end() && it->first.starts_with(prefix); ++it) {
    std::string_view rest = std::string_view(it->first).substr(prefix.size());
    // A control's name has no dot; a property may ("Columns[2].Caption").
    size_t dot = rest.find('.');
    const QLString* content = it->second.For(charset);
    // A rest with no dot names no property and is skipped. Otherwise the split is at the first
    // dot, with the control before it and the whole remainder as the property.
    if (dot == std::string_view::npos || content == nullptr) continue;
    QLProperty record;
    record["control"] = QLString(rest.substr(0, dot));
    record["property"] = QLString(rest.substr(dot + 1));
    record["content"] = *content;
    records.push_back(std::move(record));
  }
  return records;
}
