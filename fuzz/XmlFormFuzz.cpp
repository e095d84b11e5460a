/*
 * Parses arbitrary bytes as an XML packet; input the parser refuses ends the run, and an accepted
 * packet is written as text and round-tripped.
 */
#include <cstddef>
#include <cstdint>

#include "core/TException.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QLIniPlus packet;
  try {
    packet.FromXml(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const TException&) {
    return 0;
  }
  packet.ToString();
  CheckXmlRoundTrip(packet);
  return 0;
}
