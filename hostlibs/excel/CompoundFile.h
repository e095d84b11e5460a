#pragma once

#include <string>
#include <string_view>

// A compound file (the container of 97-2003 documents, version 3 with
// 512-byte sectors) holding one stream under the root storage. A stream
// shorter than 4096 bytes goes to the mini stream, as the format requires;
// files too large for the header's 109 allocation-table sectors get the
// extra sectors that list the rest.
std::string BuildCompoundFile(std::string_view streamName, std::string_view stream);
