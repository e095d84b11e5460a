#pragma once

#include "core/QLProperty.h"

// The header record of a batch file: VERSION "2.0", TYPE the format name,
// FILE the file's type (its extension in capitals), RECORDCOUNT the number
// of data records, CORPNAME "CorpInfo.RelNbr", OPERATOR
// "LoginInfo.LoginName", GROUPNAME "CorpInfo.GrpRelNbr" for a group
// ("CorpInfo.CorpType" "G", in any case) and otherwise empty, MAKETIME the
// local time of writing as "yyyy-mm-dd hh:nn:ss". The session values are
// read through the system command library.
QLProperty MakeFileHeader(const QLString& formatName, const QLString& fileType, size_t recordCount);

// Why `header` is not that of a file of `formatName` (VERSION not "2.0",
// TYPE another format); the empty text when it is.
QLString FileHeaderMismatch(const QLProperty& header, const QLString& formatName);
