/*
 * Serialises a record of key/value pairs into the line form and reads it back. AppendTo walks the
 * map in key order and escapes line breaks in each value through AppendEscapedValue. ToString runs
 * AppendTo into a fresh buffer. FromString clears the record before lineform::ReadRecord fills it.
 */
#include "core/QLProperty.h"

#include "core/LineForm.h"

namespace {

void AppendEscapedValue(QLStringBuffer& out, std::string_view v) {
  size_t last = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\n') continue;
    // A CR directly before the LF is folded into the CR LF escape, and any other CR is copied as
    // it is, so "a\r\nb\nc" becomes a, the CR LF escape, b, the LF escape, c.
    bool crlf = i > 0 && v[i - 1] == '\r';
    out.Append(v.substr(last, (crlf ? i - 1 : i) - last));
    out.Append(crlf ? kCrLfEscape : kLfEscape);
    last = i + 1;
  }
  out.Append(v.substr(last));
}

}  // namespace

QLString QLProperty::GetValue(std::string_view key) const {
  auto it = find(key);
  return it == end() ? QLString() : it->second;
}

void QLProperty::AppendTo(QLStringBuffer& out, std::string_view separator, bool trailingSeparator,
                          bool withKeys) const {
  bool first = true;
  for (const auto& [key, value] : *this) {
    if (!first) out.Append(separator);
    first = false;
    if (withKeys) {
      out.Append(key);
      out.Append('=');
    }
    AppendEscapedValue(out, value);
  }
  // The trailing separator is added only when at least one field was written, so an empty record
  // gives the empty text.
  if (trailingSeparator && !empty()) out.Append(separator);
}

QLString QLProperty::ToString(std::string_view separator, bool trailingSeparator, bool withKeys) const {
  QLStringBuffer out;
  AppendTo(out, separator, trailingSeparator, withKeys);
  return out.Take();
}

void QLProperty::FromString(std::string_view t) {
  clear();
  lineform::ReadRecord(t, *this);
}
