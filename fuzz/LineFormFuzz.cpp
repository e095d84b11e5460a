/*
 * Feeds arbitrary bytes to the packet's text parser, parses its own text output again, then checks
 * the XML round trip.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QLIniPlus packet;
  packet.FromString(std::string_view(reinterpret_cast<const char*>(data), size));
  QLIniPlus again;
  again.FromString(packet.ToString());
  CheckXmlRoundTrip(packet);
  return 0;
}
