#include "core/LineForm.h"

#include <cstring>
#include <tuple>
#include <utility>

namespace lineform {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

const char* Find(std::string_view s, size_t from, char c) {
  return from >= s.size() ? nullptr : static_cast<const char*>(std::memchr(s.data() + from, c, s.size() - from));
}

// The end of the field starting at `from`: the first ";" whose preceding
// byte is a blank (a ";" at the very start of the line has none).
size_t FieldEnd(std::string_view line, size_t from) {
  for (const char* semi = Find(line, from, ';'); semi != nullptr;) {
    size_t i = static_cast<size_t>(semi - line.data());
    if (i > 0 && line[i - 1] == ' ') return i;
    semi = Find(line, i + 1, ';');
  }
  return line.size();
}

void StoreField(std::string_view field, QLProperty& record) {
  const char* eq = Find(field, 0, '=');
  if (eq == nullptr) return;
  size_t at = static_cast<size_t>(eq - field.data());
  std::string_view key = TrimBlanks(field.substr(0, at));
  if (key.empty()) return;
  std::string_view value = TrimBlanks(field.substr(at + 1));
  // Only a value holding "<" can hold an escape.
  QLString unescaped;
  if (Find(value, 0, '<') != nullptr) {
    unescaped = QLString(value).Replace(kCrLfEscape, "\r\n").Replace(kLfEscape, "\n");
    value = unescaped;
  }
  // Writers put keys in ascending order, so the end is the right hint and
  // the insert is an append; any other order still lands in its place.
  size_t before = record.size();
  auto it = record.emplace_hint(record.end(), std::piecewise_construct, std::forward_as_tuple(key.data(), key.size()),
                                std::forward_as_tuple(value.data(), value.size()));
  if (record.size() == before) it->second.assign(value.data(), value.size());
}

}  // namespace

void ReadRecord(std::string_view line, QLProperty& record) {
  size_t start = 0;
  for (;;) {
    size_t end = FieldEnd(line, start);
    StoreField(line.substr(start, end - start), record);
    if (end >= line.size()) return;
    start = end + 1;
  }
}

bool IsRecordLine(std::string_view line) {
  if (line.size() < 2) return false;
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return i == line.size() || (line[i] != '#' && line[i] != ';');
}

}  // namespace lineform
