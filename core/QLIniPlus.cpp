#include "core/QLIniPlus.h"

#include <cstring>

#include "core/LineForm.h"

namespace {

// A header is a line whose first byte other than blank and tab is "[" and
// whose last "]" stands: a "]" stands until a byte other than blank, tab or
// CR follows it, and that byte is not itself taken as a "]". So "[A]x]" is
// named "A]x", while "[A]]" and "[A] x" are not headers.
bool ParseHeader(std::string_view line, std::string_view& name) {
  size_t open = line.find_first_not_of(" \t");
  if (open == std::string_view::npos || line[open] != '[') return false;
  size_t standing = std::string_view::npos;
  for (size_t i = open + 1; i < line.size(); ++i) {
    char c = line[i];
    if (standing != std::string_view::npos) {
      if (c != ' ' && c != '\t' && c != '\r') standing = std::string_view::npos;
      continue;
    }
    if (c == ']') standing = i;
  }
  if (standing == std::string_view::npos) return false;
  name = line.substr(open + 1, standing - open - 1);
  return true;
}

}  // namespace

// One pass: each line is either a header, which opens its section afresh
// (a repeated name keeps only its last body), or a line of the open
// section's body, read straight into that section's records.
void QLIniPlus::FromString(std::string_view text) {
  clear();
  QLPropertyVector* open = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
    size_t lineEnd = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
    std::string_view line = text.substr(pos, lineEnd - pos);
    std::string_view name;
    if (ParseHeader(line, name)) {
      open = &Section(name);
      open->clear();
    } else if (open != nullptr) {
      // A CR belongs to the line end only where an LF follows it.
      if (lf != nullptr && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (lineform::IsRecordLine(line)) lineform::ReadRecord(line, open->emplace_back());
    }
    pos = lineEnd + 1;
  }
}

QLString QLIniPlus::ToString() const {
  QLStringBuffer out;
  for (const auto& [name, records] : *this) {
    out.Append('[').Append(name).Append(']').Append(kRecordSeparator);
    records.AppendTo(out, kFieldSeparator, kRecordSeparator, true);
  }
  return out.Take();
}

QLPropertyVector& QLIniPlus::Section(std::string_view section) {
  auto it = find(section);
  if (it == end()) it = emplace(QLString(section), QLPropertyVector()).first;
  return it->second;
}

int QLIniPlus::GetRecordCount(std::string_view section) const {
  auto it = find(section);
  return it == end() ? -1 : static_cast<int>(it->second.size());
}

bool QLIniPlus::GetRecord(std::string_view section, int index, QLProperty& record) const {
  auto it = find(section);
  if (it == end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return false;
  record = it->second[index];
  return true;
}

QLString QLIniPlus::GetValue(std::string_view section, std::string_view key, int index) const {
  auto it = find(section);
  if (it == end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return QLString();
  return it->second[index].GetValue(key);
}

void QLIniPlus::SetValue(std::string_view section, std::string_view key, std::string_view value, int index) {
  QLPropertyVector& records = Section(section);
  bool inside = index >= 0 && static_cast<size_t>(index) < records.size();
  QLProperty& record = inside ? records[index] : records.emplace_back();
  record.insert_or_assign(QLString(key), QLString(value));
}

QLPropertyVector QLIniPlus::GetSection(std::string_view section) const {
  auto it = find(section);
  return it == end() ? QLPropertyVector() : it->second;
}

void QLIniPlus::SetSection(std::string_view section, const QLPropertyVector& records) {
  Section(section) = records;
}

void QLIniPlus::SetRecord(std::string_view section, const QLProperty& record, int index) {
  QLPropertyVector& records = Section(section);
  if (index < 0 || static_cast<size_t>(index) >= records.size())
    records.push_back(record);
  else
    records[index] = record;
}
