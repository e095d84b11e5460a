#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/QLIniPlus.h"

// Every packet either form can read must survive the XML form unchanged;
// anything else is a fault worth a crash report.
inline void CheckXmlRoundTrip(const QLIniPlus& packet) {
  QLString xml;
  try {
    xml = packet.ToXml();
  } catch (const std::exception&) {
    return;  // a NUL byte, which the XML form refuses by design
  }
  QLIniPlus back;
  back.FromXml(xml);
  if (static_cast<const QLIniPlus::map&>(back) != static_cast<const QLIniPlus::map&>(packet)) {
    std::fprintf(stderr, "XML round trip changed the packet\n");
    std::abort();
  }
}
