#pragma once

#include <string_view>
#include <vector>

#include "core/QLProperty.h"

// An ordered list of records (a section's body), indices from 0.
class QLPropertyVector : public std::vector<QLProperty> {
 public:
  using std::vector<QLProperty>::vector;

  // Each record's line form followed by `recordSeparator`, also after the
  // last one; an empty list gives the empty text.
  QLString ToString(std::string_view fieldSeparator = kFieldSeparator,
                    std::string_view recordSeparator = kRecordSeparator, bool withKeys = true) const;
  void AppendTo(QLStringBuffer& out, std::string_view fieldSeparator, std::string_view recordSeparator,
                bool withKeys) const;

  // Replaces the list by the records of a section body: one record per line
  // (lines end at LF, a CR before it is dropped), comment lines ("#" or ";"
  // as first byte after blanks and tabs) and lines shorter than two bytes are
  // skipped. Only the default separators are read; any other pair raises
  // TException, since no caller writes bodies with other separators.
  void FromString(std::string_view text, std::string_view fieldSeparator = kFieldSeparator,
                  std::string_view recordSeparator = kRecordSeparator);
};
