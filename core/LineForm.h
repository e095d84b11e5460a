#pragma once

#include <string_view>

#include "core/QLProperty.h"

// The readers of the line form share these steps, so a packet, a section
// body and a single record read the same bytes the same way, each in one
// pass over the text.
namespace lineform {

// Adds the fields of one record line to `record` (normally empty): fields
// end at a ";" preceded by a blank, keys and values are trimmed of blanks,
// a field without "=" or without a key is dropped, the last of a repeated
// key wins, and the value escapes are undone.
void ReadRecord(std::string_view line, QLProperty& record);

// Whether a line of a section body (its LF and the CR before it removed)
// is a record: at least two bytes and not a comment ("#" or ";" as the
// first byte other than blank and tab).
bool IsRecordLine(std::string_view line);

}  // namespace lineform
