#pragma once

#include <cstddef>
#include <string_view>

// The menu the module hands the host through GetConfig: the packet
// "[ONLINE-MENU]" in the line form, one record per line, CR LF after every
// line, 2198 bytes of GBK. It is a fixed text that hosts parse as it
// stands, irregular lines included: line 1 has no " ;" before "STATUS" (so
// its NAME reads "Menu11 STATUS=ENABLED") and line 24 says "ENABLE".
inline constexpr std::size_t kMenuTextLength = 2198;
std::string_view MenuText();
