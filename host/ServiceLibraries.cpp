/*
 * Loads the system command library and the service libraries from one folder, then publishes their
 * handles, the main window and a lent window system through the system command client under string
 * keys. The constructor has to come first: it builds client_ from the system command handle, and
 * Load registers every later library through that client. Load also records each library in
 * loaded_, so a name is opened only once. The main window's procedure sends message 1335 back into
 * Load, and InitCommonModule later finds CommonDll in loaded_ to start it.
 */
#include "host/ServiceLibraries.h"

#include <algorithm>
#include <stdexcept>

#include "contracts/CommonInit.h"
#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "platform/BorrowedWindowSystem.h"

namespace {

// Library names after "Application.", as the module asks for them.
const char* const kServiceLibraries[] = {"QLCrypt", "QLCom", "QLExcel", "FileManage", "QLPrint", "CommonDll"};

constexpr unsigned kMsgLoadLibrary = 1335;

// Keeps requested names inside the folder: 1 to 64 characters, only letters, digits, '_' and '.',
// and no "..". So "Foo.Bar" passes, while "../x", "a/b" and "" fail.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= 64 && name.find("..") == std::string::npos &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
         });
}

}  // namespace

TServiceLibraries::TServiceLibraries(std::filesystem::path libDir) : libDir_(std::move(libDir)) {
  std::string error;
  const std::filesystem::path sysCmdPath = libDir_ / "libQLSysCmd.so";
  // The client and every registration depend on this handle, so it is loaded before anything else
  // and its absence ends construction.
  sysCmd_ = LoadLibraryFile(sysCmdPath.string(), error);
  if (sysCmd_ == nullptr) throw std::runtime_error("cannot load the system command library: " + error);
  client_ = std::make_unique<TSysCmdClient>(sysCmd_);
  // Libraries whose file is absent are skipped here, because Load returns false for them; a module
  // can still ask for one later through message 1335.
  for (const char* name : kServiceLibraries) Load(name);
}

bool TServiceLibraries::Load(const std::string& name) {
  if (!IsPlainName(name)) return false;
  auto known = loaded_.find(name);
  // A name already in loaded_ answers true without opening its file again, so a repeated request
  // from a module is harmless.
  if (known != loaded_.end()) return true;
  const std::filesystem::path path = libDir_ / ("lib" + name + ".so");
  std::error_code exists;
  // An error while checking existence counts as "no such library" and gives false, not an
  // exception.
  if (!std::filesystem::exists(path, exists)) return false;
  std::string error;
  void* handle = LoadLibraryFile(path.string(), error);
  // A file that exists but will not load is an error, unlike a missing one, which only gives
  // false.
  if (handle == nullptr) throw std::runtime_error("cannot load the service library: " + error);
  loaded_[name] = handle;
  client_->RegisterHandle("Application." + name, handle);
  return true;
}

intptr_t QL_STDCALL TServiceLibraries::MainWindowProc(void* context, void* hwnd, unsigned message, uintptr_t wParam,
                                                      intptr_t lParam) {
  // context is the object that RegisterMainWindow passed to RegisterWindowProc, so this static
  // procedure reaches that instance's Load and handler_.
  auto* self = static_cast<TServiceLibraries*>(context);
  if (message == kMsgLoadLibrary) {
    const char* name = reinterpret_cast<const char*>(lParam);
    try {
      // Load's exceptions are caught here so that none crosses back into the module's window
      // procedure; the module sees 0.
      return name != nullptr && self->Load(name) ? 1 : 0;
    } catch (const std::exception&) {
      return 0;  // the module reports the library as missing
    }
  }
  return self->handler_ ? self->handler_(message, wParam, lParam) : 0;
}

void TServiceLibraries::RegisterMainWindow(void* hwnd, TMessageHandler handler) {
  handler_ = std::move(handler);
  client_->RegisterHandle("MainForm.Handle", hwnd);
  client_->RegisterWindowProc(hwnd, &MainWindowProc, this);
}

void TServiceLibraries::LendWindowSystem(TWindowSystem& system) {
  client_->RegisterHandle(kHostWindowSystemKey, &system);
}

void TServiceLibraries::InitCommonModule() {
  auto known = loaded_.find("CommonDll");
  if (known == loaded_.end()) return;
  auto init = reinterpret_cast<QLCommonInitFn>(GetProcAddressByName(known->second, "QLCommonInit"));
  if (init == nullptr) return;  // a common module that needs no set-up
  // Zero-filled, so a buffer that init leaves unwritten reads as an empty reason.
  char err[QL_ERROR_TEXT_SIZE] = {};
  if (!init(sysCmd_, err)) throw std::runtime_error(std::string("the common module refuses to start: ") + err);
}

void TServiceLibraries::ReferenceTablesInOperatorCodePage() const {
  if (GetSystemCodePage() != 950) return;
  for (const char* name : {"SysProp::PubParam", "SysProp::District"}) {
    const QLString table = client_->GetTable(name);
    std::string big5;
    std::string error;
    // A table that is empty or fails to convert is left as the module loaded it.
    if (!table.empty() && GbkToTraditionalBig5(table, big5, error)) client_->SetTable(name, QLString(big5));
  }
}
