#pragma once

#include "core/QLProperty.h"
#include "core/QLString.h"

// The help pages of the payment windows come from HTML format files of the
// installation (the folder "_formatfile" under the session's
// "LocalFile.RootDir"), UTF-8 on disk. A page names its places as
// "{{KEY}}"; filling puts the value of KEY there (HTML-escaped, line breaks
// as "<br>"), and the empty text for a key without a value.

// The filled page in the operator's character set (GBK; Big5 under 950),
// or "" when the file cannot be read.
QLString FillFormatFile(const QLString& fileName, const QLProperty& values);
// The same for a page already read (GBK).
QLString FillFormat(const QLString& page, const QLProperty& values);
// The readable text of a page: tags dropped, "<br>", "</p>", "</tr>",
// "</li>" and "</h1>".."</h3>" as line breaks, a few entities decoded, blank
// lines collapsed. For views that cannot show HTML.
QLString HtmlToText(const QLString& page);
