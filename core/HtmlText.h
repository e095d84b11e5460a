#pragma once

#include "core/QLString.h"

// `text` with the characters that mean something in HTML ("&", "<", ">",
// '"') written as entities, for a page built around texts of the operator
// or the server. Bytes above 127 stay as they are, so GBK and Big5 texts
// pass unchanged.
QLString HtmlEscaped(const QLString& text);

// The readable text of a page: tags dropped, "<br>", "</p>", "</tr>",
// "</li>", "</div>" and "</h1>".."</h3>" as line breaks (CR LF), cells
// separated by a blank, a few entities decoded, blank lines collapsed.
// For views that cannot show HTML and for the scripted driver's dump.
QLString HtmlToText(const QLString& page);
