#include "core/QLProperty.h"

namespace {

void AppendEscapedValue(QLStringBuffer& out, std::string_view v) {
  size_t last = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\n') continue;
    bool crlf = i > 0 && v[i - 1] == '\r';
    out.Append(v.substr(last, (crlf ? i - 1 : i) - last));
    out.Append(crlf ? kCrLfEscape : kLfEscape);
    last = i + 1;
  }
  out.Append(v.substr(last));
}

QLString UnescapeValue(std::string_view v) {
  QLString s(v);
  if (s.find("<+") == std::string::npos) return s;
  return s.Replace(kCrLfEscape, "\r\n").Replace(kLfEscape, "\n");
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
  if (trailingSeparator && !empty()) out.Append(separator);
}

QLString QLProperty::ToString(std::string_view separator, bool trailingSeparator, bool withKeys) const {
  QLStringBuffer out;
  AppendTo(out, separator, trailingSeparator, withKeys);
  return out.Take();
}

void QLProperty::FromString(std::string_view t) {
  clear();
  if (t.empty()) return;

  constexpr long kNone = -1;
  bool keyStarted = false, eqSeen = false, valueStarted = false;
  long keyStart = kNone, keyEnd = kNone, valueStart = kNone, lastNonBlank = kNone;

  auto store = [&]() {
    if (keyStarted && eqSeen) {
      QLString key(t.substr(keyStart, keyEnd - keyStart + 1));
      QLString value = valueStarted ? UnescapeValue(t.substr(valueStart, lastNonBlank - valueStart + 1))
                                    : QLString();
      insert_or_assign(std::move(key), std::move(value));
    }
    keyStarted = eqSeen = valueStarted = false;
    keyStart = keyEnd = valueStart = lastNonBlank = kNone;
  };

  for (long i = 0; i < static_cast<long>(t.size()); ++i) {
    char c = t[i];
    if (c == '=' && !eqSeen) {
      keyEnd = lastNonBlank;
      eqSeen = true;
    } else if (c == ';' && i > 0 && t[i - 1] == ' ') {
      store();
    } else if (c != ' ') {
      lastNonBlank = i;
      if (!keyStarted && !eqSeen) {
        keyStarted = true;
        keyStart = i;
      } else if (eqSeen && !valueStarted) {
        valueStarted = true;
        valueStart = i;
      }
    }
  }
  store();
}
