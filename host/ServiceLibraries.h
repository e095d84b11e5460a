#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "hostlibs/sysc/SysCmdClient.h"
#include "platform/Library.h"

class TWindowSystem;

// The host's side of the service libraries: the system command library and
// every library a module reaches by key, loaded from one folder and
// registered as "Application.<name>" (docs/system-command-library.md):
//
//   Application.QLCrypt     libQLCrypt.so
//   Application.QLCom       libQLCom.so
//   Application.QLExcel     libQLExcel.so
//   Application.FileManage  libFileManage.so
//   Application.QLPrint     libQLPrint.so
//   Application.CommonDll   libCommonDll.so
//
// A library that is not built is left out; a module that needs it asks for
// it with message 1335 and the main window loads lib<name>.so then. The
// libraries stay loaded for the life of the process: modules keep their
// entries.
class TServiceLibraries {
 public:
  // Loads the system command library (required: std::runtime_error without
  // it) and every library above that exists in `libDir`.
  explicit TServiceLibraries(std::filesystem::path libDir);
  TServiceLibraries(const TServiceLibraries&) = delete;
  TServiceLibraries& operator=(const TServiceLibraries&) = delete;

  void* SysCmdHandle() const { return sysCmd_; }

  // The installation of a traditional-Chinese counter keeps its reference
  // tables in Big5, the operator's code page; the demo installation is
  // written in GBK. Under code page 950 the tables whose names the operator
  // reads (currencies, branches, districts) are turned into traditional
  // Big5 once the module has loaded them, as such an installation would
  // hold them. Nothing happens under another code page.
  void ReferenceTablesInOperatorCodePage() const;
  const TSysCmdClient& SysCmd() const { return *client_; }
  // The handle registered under `key`, or null.
  void* Handle(const std::string& key) const { return client_->GetHandle(key); }

  // Loads lib<name>.so from the folder and registers it under
  // "Application.<name>"; false when there is no such library. `name` is a
  // plain name: letters, digits, "_" and "." only, so that a request
  // cannot name a file outside the folder.
  bool Load(const std::string& name);

  // The main window: `hwnd` is registered under "MainForm.Handle" with a
  // procedure that loads a library on message 1335 and hands every other
  // message to `handler`.
  using TMessageHandler = std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)>;
  void RegisterMainWindow(void* hwnd, TMessageHandler handler);

  // Lends `system` to the libraries and modules initialised after this call
  // (platform/BorrowedWindowSystem.h); it must outlive them.
  void LendWindowSystem(TWindowSystem& system);

  // Initialises the common module with the system command library, when
  // it is loaded; std::runtime_error with its reason when it refuses.
  void InitCommonModule();

 private:
  static intptr_t QL_STDCALL MainWindowProc(void* context, void* hwnd, unsigned message, uintptr_t wParam,
                                            intptr_t lParam);

  std::filesystem::path libDir_;
  void* sysCmd_ = nullptr;
  std::unique_ptr<TSysCmdClient> client_;
  std::map<std::string, void*> loaded_;
  TMessageHandler handler_;
};
