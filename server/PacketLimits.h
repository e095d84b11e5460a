#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// Bounds on what a request may carry. The packet form nests four levels
// (elXmlIniPlus / Section / elXmlProperty / Attribute); the counts leave room
// for a 9,999-row batch with its header sections.
struct PacketLimits {
  size_t maxBodyBytes = 32u * 1024 * 1024;
  // A request that has no session yet (the login, or no token at all) is
  // small; anyone can send one, so it gets far less room.
  size_t maxOpenBodyBytes = 64u * 1024;
  int maxDepth = 4;
  size_t maxSections = 1000;
  size_t maxRecords = 20000;
  size_t maxFieldsPerRecord = 500;
};

// Checks the element structure of an XML text before any document is built,
// so that a deeply nested or huge body costs no memory. Returns the empty
// text when the shape is within the limits, otherwise the reason. Texts
// that are not well-formed in other ways are left to the parser.
std::string CheckPacketShape(std::string_view xml, const PacketLimits& limits);

}  // namespace kvt
