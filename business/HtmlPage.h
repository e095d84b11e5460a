#pragma once

#include "core/QLProperty.h"
#include "core/QLString.h"

// Pages of the HTML views (help pages, the detail of a business) come from
// HTML format files of the installation (the folder "_formatfile" under the
// session's "LocalFile.RootDir"), UTF-8 on disk. A page names its places
// as "{{KEY}}": filling puts the value of KEY there (HTML-escaped, line
// breaks as "<br>"), the empty text for a key without a value. A place
// "{{@CODE}}" takes the words of a message code (a title, a label), and
// "{{@CODE:KEY}}" those of "CODE  ;" with the value of KEY as parameter.

// The filled page in the operator's character set (GBK; Big5 under 950),
// or "" when the file cannot be read.
QLString FillFormatFile(const QLString& fileName, const QLProperty& values);
// The same for a page already read (GBK).
QLString FillFormat(const QLString& page, const QLProperty& values);
