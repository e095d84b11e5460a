#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "contracts/SysCmdContract.h"
#include "core/QLIniPlus.h"
#include "core/QLString.h"

// What the reference system command library keeps for a host: session
// values, shared tables, registered handles and window procedures. One
// instance per loaded library; every operation locks, so any thread may
// call. Texts are GBK.
class TSysCmdStore {
 public:
  bool GetValue(const QLString& key, QLString& value) const;
  bool HasValue(const QLString& key) const;
  // False for an empty key.
  bool SetValue(const QLString& key, const QLString& value);
  void DeleteValue(const QLString& key);
  // Drops every value whose key begins with `prefix` (all for "").
  void ClearValues(const QLString& prefix);
  // "KEY=VALUE" lines (record form, CR LF after each) of the keys under `prefix`.
  QLString ListValues(const QLString& prefix) const;

  // An absent table reads as an empty packet.
  QLIniPlus GetTable(const QLString& name) const;
  bool HasTable(const QLString& name) const;
  void SetTable(const QLString& name, const QLIniPlus& packet);
  QLPropertyVector GetSection(const QLString& name, const QLString& section) const;
  void SetSection(const QLString& name, const QLString& section, const QLPropertyVector& records);
  QLString LookupShared(const QLString& name, const QLString& section, const QLString& keyField,
                        const QLString& keyValue, const QLString& resultField) const;
  QLString ListTables() const;

  void* GetHandle(const QLString& key) const;
  // A null handle drops the key; false for an empty key.
  bool RegisterHandle(const QLString& key, void* handle);

  bool RegisterWindowProc(void* hwnd, QLWindowProc proc, void* context);
  // Calls the window's procedure without holding the lock, so it may call
  // back into the library; 0 when the window has none.
  intptr_t SendMessage(void* hwnd, unsigned message, uintptr_t wParam, intptr_t lParam) const;

  // Reads an installation configuration file (UTF-8): "[Group]" headers,
  // "Name=Value" lines (blanks around both trimmed), ";" or "#" comments.
  // A value before any header is stored under its bare name. All values go
  // in at once, or none: false with the reason in `error`.
  bool LoadInstallConfig(const std::string& path, std::string& error);
  // The file read when the host names none: $KV_INSTALL_CONFIG, else
  // $XDG_CONFIG_HOME/kvpayment/install.ini, else ~/.config/kvpayment/install.ini.
  static std::string DefaultInstallConfigPath();

  // SrvDateTime := dateTime, SrvDateTimeTickCount := `tickCount`, together.
  bool SetServerTime(const QLString& dateTime, uint32_t tickCount);

 private:
  struct TWindowProc {
    QLWindowProc Proc = nullptr;
    void* Context = nullptr;
  };

  mutable std::mutex mutex_;
  std::map<QLString, QLString, QLStringLess> values_;
  std::map<QLString, QLIniPlus, QLStringLess> tables_;
  std::map<QLString, void*, QLStringLess> handles_;
  std::map<void*, TWindowProc> windowProcs_;
};
