/*
 * Each function reads the wrapper pointer from Globals through SysCmd and forwards to the matching
 * wrapper method with unchanged arguments. When the pointer is null, it returns a default-built
 * value instead.
 */
#include "session/Session.h"

#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"

namespace {

TSysCmdWrapper* SysCmd() { return Globals().SysCmd; }

}  // namespace

QLString GetSessionValue(const QLString& key) {
  return SysCmd() != nullptr ? SysCmd()->GetValue(key) : QLString();
}

bool HasSessionValue(const QLString& key) { return SysCmd() != nullptr && SysCmd()->HasValue(key); }

void SetSessionValue(const QLString& key, const QLString& text) {
  if (SysCmd() != nullptr) SysCmd()->SetValue(key, text);
}

// A null wrapper yields a default-built QLIniPlus rather than an error.
QLIniPlus GetSharedTable(const QLString& name) {
  return SysCmd() != nullptr ? SysCmd()->GetTable(name) : QLIniPlus();
}

void SetSharedTable(const QLString& name, const QLIniPlus& packet) {
  if (SysCmd() != nullptr) SysCmd()->SetTable(name, packet);
}

QLPropertyVector GetSharedSection(const QLString& name, const QLString& section) {
  return SysCmd() != nullptr ? SysCmd()->GetSection(name, section) : QLPropertyVector();
}

void SetSharedSection(const QLString& name, const QLString& section, const QLPropertyVector& records) {
  if (SysCmd() != nullptr) SysCmd()->SetSection(name, section, records);
}

// Matching happens in the library; this side only forwards the five names and returns its text.
QLString LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                      const QLString& keyValue, const QLString& resultField) {
  return SysCmd() != nullptr ? SysCmd()->LookupShared(name, section, keyField, keyValue, resultField) : QLString();
}
