#pragma once

#include <stdexcept>
#include <string>

#include "contracts/KVPayment.h"
#include "core/QLString.h"
#include "platform/Library.h"

// libKVPayment.so as a host loads it: dlopen of the file and its five
// exports, nothing else (contracts/KVPayment.h, docs/module-contract.md).
class TModuleLoader {
 public:
  // Loads the module file; std::runtime_error naming the file and the
  // missing export when it is not a module.
  explicit TModuleLoader(const std::string& path);
  TModuleLoader(const TModuleLoader&) = delete;
  TModuleLoader& operator=(const TModuleLoader&) = delete;

  // The menu text (GBK, line form of "[ONLINE-MENU]").
  QLString Menu() const;
  // InitModule with the system command library; false when the module
  // refuses (its reason is in the session value "KVPayment.InitError").
  bool InitModule(void* sysCmdHandle) const { return initModule_(sysCmdHandle) == 0; }
  void SetAppHandle(void* hwnd) const { setAppHandle_(hwnd); }
  // CallFunc with "COMMAND=n".
  void OpenCommand(int command) const;
  void CallFunc(const QLString& text) const { callFunc_(text.c_str(), 0); }

  void* Handle() const { return library_.Handle(); }

 private:
  template <typename Fn>
  Fn Export(const char* name);

  QLLibrary library_;
  std::string path_;
  void(QL_STDCALL* getConfig_)(char**) = nullptr;
  int(QL_STDCALL* freeBuffer_)(char*) = nullptr;
  int(QL_STDCALL* initModule_)(void*) = nullptr;
  void(QL_STDCALL* setAppHandle_)(void*) = nullptr;
  void(QL_STDCALL* callFunc_)(const char*, uint32_t) = nullptr;
};
