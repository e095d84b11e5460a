#include "core/QLPropertyVector.h"

#include "core/TException.h"

namespace {

bool IsComment(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  return i != std::string_view::npos && (line[i] == '#' || line[i] == ';');
}

}  // namespace

void QLPropertyVector::AppendTo(QLStringBuffer& out, std::string_view fieldSeparator,
                                std::string_view recordSeparator, bool withKeys) const {
  for (const QLProperty& record : *this) {
    record.AppendTo(out, fieldSeparator, false, withKeys);
    out.Append(recordSeparator);
  }
}

QLString QLPropertyVector::ToString(std::string_view fieldSeparator, std::string_view recordSeparator,
                                    bool withKeys) const {
  QLStringBuffer out;
  AppendTo(out, fieldSeparator, recordSeparator, withKeys);
  return out.Take();
}

void QLPropertyVector::FromString(std::string_view text, std::string_view fieldSeparator,
                                  std::string_view recordSeparator) {
  if (fieldSeparator != kFieldSeparator || recordSeparator != kRecordSeparator)
    throw TException("unsupported separators for a section body");
  clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t lf = text.find('\n', start);
    bool last = lf == std::string_view::npos;
    std::string_view line = text.substr(start, last ? std::string_view::npos : lf - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && !IsComment(line)) {
      emplace_back();
      back().FromString(line);
    }
    if (last) break;
    start = lf + 1;
  }
}
