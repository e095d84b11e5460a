#pragma once

#include "core/QLProperty.h"
#include "core/QLString.h"

// The module's small file and registry functions. File names are passed to
// the operating system as they are (the operator's own choice of file);
// nothing here widens them.

// Opens `fileName` with the fopen mode `mode` ("w+t", "a", "wb" ...), writes
// every byte of `content` and closes it: true only when every byte was
// written and the file closed cleanly; false when it cannot be opened (a
// folder that does not exist, no right to write).
bool WriteToFile(const QLString& fileName, const QLString& content, const QLString& mode);
// Opens `fileName` with `mode` ("rb", "rt" ...) and reads it whole into
// `content`: true only when the whole file was read. On false `content` is
// left as it was.
bool ReadFromFile(const QLString& fileName, QLString& content, const QLString& mode);

// True for an existing file (not a folder).
bool IsFileExist(const QLString& fileName);
// The process's current folder, ending in "/".
QLString GetCurrentDir();
// Removes the folder `path`: with `withFiles`, with everything in it;
// without, only when it is empty. True when the folder is gone afterwards.
bool DeleteDir(const QLString& path, bool withFiles);
// `prefix`, "：" and the operating system's text for the last error (errno).
QLString GetLastErrMsg(const QLString& prefix);

// The registry of platform/Registry.h by root key and sub-key, the two
// joined by "\" ("HKEY_LOCAL_MACHINE", "SOFTWARE\QOR\Counter\Application").
// ReadReg copies every value of the key into `record` by name (fields of
// other names stay) and is false, leaving `record` unchanged, when the key
// cannot be read. WriteReg writes the record's fields as
// values of the key; other values stay.
bool ReadReg(const QLString& rootKey, const QLString& subKey, QLProperty& record);
bool WriteReg(const QLString& rootKey, const QLString& subKey, const QLProperty& record);

// Writes `content` to `fileName` whole, under a temporary name in the same
// folder first, so a failed write leaves the old file untouched. False,
// with the reason in `error`, when the file cannot be written.
bool ReplaceFileContent(const QLString& fileName, const QLString& content, QLString& error);
