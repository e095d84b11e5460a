/*
 * Scans the request XML once, before full parsing, and counts elements by nesting level: 1 is the
 * root, 2 the sections, 3 the records and 4 the fields. It returns an empty string when every
 * limit holds, or else a message for the first limit exceeded.
 */
#include "server/PacketLimits.h"

namespace kvt {

std::string CheckPacketShape(std::string_view xml, const PacketLimits& limits) {
  int depth = 0;
  size_t sections = 0, records = 0, fields = 0;
  size_t i = 0;
  const size_t n = xml.size();
  // When the end marker is missing, i moves to the end and the scan stops.
  auto skipPast = [&](std::string_view end) {
    size_t at = xml.find(end, i);
    i = at == std::string_view::npos ? n : at + end.size();
  };
  while (i < n) {
    size_t lt = xml.find('<', i);
    if (lt == std::string_view::npos) break;
    i = lt + 1;
    if (i >= n) break;
    char c = xml[i];
    if (c == '?') {
      skipPast("?>");
      continue;
    }
    if (c == '!') {
      if (xml.substr(i, 3) == "!--") {
        skipPast("-->");
      } else if (xml.substr(i, 8) == "![CDATA[") {
        skipPast("]]>");
      } else {
        // Every "<!" other than a comment or CDATA is refused.
        return "document type declarations are not part of the packet form";
      }
      continue;
    }
    if (c == '/') {
      // Closing tags only reduce the depth; they are not matched against their names.
      --depth;
      skipPast(">");
      continue;
    }
    // A start tag: find its end outside quoted attribute values.
    char quote = 0;
    size_t j = i;
    for (; j < n; ++j) {
      char d = xml[j];
      if (quote) {
        if (d == quote) quote = 0;
      } else if (d == '"' || d == '\'') {
        quote = d;
      } else if (d == '>') {
        break;
      }
    }
    // An unterminated tag ends the scan with no complaint.
    if (j >= n) break;  // unterminated: the parser reports it
    bool selfClosing = j > i && xml[j - 1] == '/';
    int level = depth + 1;
    if (level > limits.maxDepth) return "elements nested deeper than " + std::to_string(limits.maxDepth) + " levels";
    if (level == 2 && ++sections > limits.maxSections)
      return "more than " + std::to_string(limits.maxSections) + " sections";
    if (level == 3) {
      if (++records > limits.maxRecords) return "more than " + std::to_string(limits.maxRecords) + " records";
      // The field count restarts with each record, so the limit applies per record.
      fields = 0;
    }
    if (level == 4 && ++fields > limits.maxFieldsPerRecord)
      return "more than " + std::to_string(limits.maxFieldsPerRecord) + " fields in one record";
    // A self-closing element is counted but does not deepen; for example, in <P><S><R><F/>, F is
    // field 1 at level 4, and the depth stays at 3.
    if (!selfClosing) depth = level;
    i = j + 1;
  }
  return std::string();
}

}  // namespace kvt
