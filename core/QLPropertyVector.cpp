/*
 * Writes a list of records as lines and reads section bodies back into it. AppendTo hands each
 * record to QLProperty::AppendTo and adds the record separator after every record. FromString
 * splits the text at LF and passes each line that lineform::IsRecordLine accepts to
 * lineform::ReadRecord on a newly appended record.
 */
#include "core/QLPropertyVector.h"

#include <cstring>

#include "core/LineForm.h"
#include "core/TException.h"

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
  // The check comes before clear(), so an unsupported pair throws with the list unchanged.
  if (fieldSeparator != kFieldSeparator || recordSeparator != kRecordSeparator)
    throw TException("unsupported separators for a section body");
  clear();
  size_t start = 0;
  for (;;) {
    // When the text ends in LF, the last pass sees start equal to the size, an empty line and a
    // null lf, and then returns.
    const void* lf = start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
    size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR belongs to the line end only where an LF follows it.
    if (lf != nullptr && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A record is appended only for an accepted line, so skipped lines leave no empty entries.
    if (lineform::IsRecordLine(line)) lineform::ReadRecord(line, emplace_back());
    if (lf == nullptr) return;
    start = end + 1;
  }
}
