#pragma once

#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// Session values and shared property tables, read (and in a few cases
// written) through the host's system command library. Values are not cached:
// every call asks the host, so a change the host makes shows at once.
//
// Before InitModule has built the system command wrapper, and after unload,
// every getter answers the empty text (or an empty container) and the
// setters do nothing. Failures of the library itself raise TException.
// Safe to call from the payee look-up worker thread.

QLString GetSessionValue(const QLString& key);
bool HasSessionValue(const QLString& key);
void SetSessionValue(const QLString& key, const QLString& text);

// A system property such as "BaseInfo.VersionID", "BaseInfo.Version",
// "CLINTVER.ISNEWVER" or "BaseInfo.AppName": the session value of that key.
inline QLString GetSysProperty(const QLString& key) { return GetSessionValue(key); }

QLIniPlus GetSharedTable(const QLString& name);
void SetSharedTable(const QLString& name, const QLIniPlus& packet);
QLPropertyVector GetSharedSection(const QLString& name, const QLString& section);
void SetSharedSection(const QLString& name, const QLString& section, const QLPropertyVector& records);

// The `resultField` of the record of `section` in table `name` whose
// `keyField` equals `keyValue`; the empty text when there is none.
QLString LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                      const QLString& keyValue, const QLString& resultField);
