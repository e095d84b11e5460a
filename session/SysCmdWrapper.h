#pragma once

#include <cstdint>

#include "contracts/SysCmdContract.h"
#include "core/QLIniPlus.h"
#include "core/QLString.h"

// The module's side of the host's system command library: every entry of
// ordinals 1 to 22, resolved once when the wrapper is built. A library
// missing any of them raises TException("BLSCM01") and no wrapper exists.
//
// The library handle stays owned by the host; the wrapper never frees it.
// Entries that fail raise TException with the library's error text.
class TSysCmdWrapper {
 public:
  explicit TSysCmdWrapper(void* handle);
  ~TSysCmdWrapper();
  TSysCmdWrapper(const TSysCmdWrapper&) = delete;
  TSysCmdWrapper& operator=(const TSysCmdWrapper&) = delete;

  void* Handle() const { return handle_; }

  // Announces the module; Stop is sent by the destructor once Start ran.
  void Start(const QLString& moduleName);

  QLString GetValue(const QLString& key) const;
  bool HasValue(const QLString& key) const;
  void SetValue(const QLString& key, const QLString& value) const;
  void DeleteValue(const QLString& key) const;

  QLIniPlus GetTable(const QLString& name) const;
  void SetTable(const QLString& name, const QLIniPlus& packet) const;
  QLPropertyVector GetSection(const QLString& name, const QLString& section) const;
  void SetSection(const QLString& name, const QLString& section, const QLPropertyVector& records) const;
  QLString LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                        const QLString& keyValue, const QLString& resultField) const;

  // The handle registered under `key` (ordinal 11, operation 9), or null.
  void* GetHandle(const QLString& key) const;

  // A blocking send to a host window; 0 when nobody receives it.
  intptr_t SendMessage(void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) const;

 private:
  QLString TakeBlock(bool ok, char* block, int length, const char* err) const;

  void* handle_;
  QLString startedAs_;
  QLSysCmdStart start_;
  QLSysCmdStop stop_;
  QLSysCmdGetValue getValue_;
  QLSysCmdFreeBlock freeBlock_;
  QLSysCmdHasValue hasValue_;
  QLSysCmdSetValue setValue_;
  QLSysCmdGetTable getTable_;
  QLSysCmdSetTable setTable_;
  QLSysCmdGetSection getSection_;
  QLSysCmdSetSection setSection_;
  QLSysCmdCommand command_;
  QLSysCmdLookupShared lookupShared_;
  QLSysCmdSendMessage sendMessage_;
  QLSysCmdDeleteValue deleteValue_;
};
