#pragma once

#include "core/QLString.h"

// `text` with the characters that mean something in HTML ("&", "<", ">",
// '"') written as entities, for a page built around texts of the operator
// or the server. Bytes above 127 stay as they are, so GBK and Big5 texts
// pass unchanged.
QLString HtmlEscaped(const QLString& text);
